// The loan desk's numbered line files (kariuke.txt of the borrowed items,
// kasidasi.txt of the items lent out): the load into the rows a grid shows,
// the save that applies one change to the file as it is now, the next
// number, and the searches over the shown rows. No window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/services/program_services.h"

namespace loans::sougo {

inline constexpr std::u16string_view kBorrowedListFile = u"\\BXGYO\\相互41\\kariuke.txt";
inline constexpr std::u16string_view kLentListFile = u"\\BXGYO\\相互41\\kasidasi.txt";
inline constexpr std::u16string_view kBorrowedLockName = u"kariuke";
inline constexpr std::u16string_view kLentLockName = u"kasidasi";
inline constexpr int kListRows = 1000;
inline constexpr int kLineFields = 9;
inline constexpr std::u16string_view kOnLoanMark = u"貸出中";
// The largest number the lists' number field holds (a 32-bit integer); a
// list whose next number lies beyond it takes no more entries.
inline constexpr int64_t kLargestListNumber = 2147483647;

// One shown row: the nine fields, then the loan mark, the user id and the
// user text of the item's on-loan file (columns 9 to 11).
using ListRow = std::vector<std::u16string>;
inline constexpr int kRowCells = 12;

struct BorrowedList {
  std::vector<ListRow> rows;        // grid rows 1.. in file order, at most 1000
  std::vector<std::u16string> lines;  // the file's non-empty lines as last read
  int activeShown = 0;              // Lukenum
  int deletedCount = 0;             // Ldelnum: deleted lines of the whole file
  int64_t lastAccept = 0;           // the accept value of the last line read
  bool read = false;                // the file was there and could be read
};

// The accept value of a first field: its decimal value, 0 for a deleted
// one ("*12") or one that is no number; a value of more than 18 digits is
// held as 10^18, far past every limit, never wrapped.
int64_t AcceptValue(std::u16string_view field0);
bool IsDeletedField(std::u16string_view field0);

// Reads `path` into `list`. A file that is not there or cannot be read
// leaves `list` as it was and gives 0; else the accept value of the last
// line read. Rows take the active lines, and the deleted ones too when
// `showDeleted`, up to 1000; the loan state comes from one listing of the
// on-loan folder and the on-loan files of the shown rows that exist.
// `withLoans` false (the lent list) leaves columns 9 to 11 empty.
int64_t LoadNumberedList(std::u16string_view path, bool showDeleted, BorrowedList& list, bool withLoans = true);

// The one change a save applies.
struct ListChange {
  enum class Kind { kNone, kAdd, kUpdate, kDelete, kRestore };
  Kind kind = Kind::kNone;
  std::u16string number;              // the accept number, without "*"
  std::vector<std::u16string> fields; // kAdd: all nine or more; kUpdate: fields 1.. at [1]..;
                                      // kRestore: [0], when given, the restored number's text
};

inline constexpr int kSaveNumberTaken = -3;  // kAdd: another terminal used the number
inline constexpr int kSaveNoLine = -4;       // kUpdate/kDelete/kRestore: no line of that number
inline constexpr int kSaveCannotWrite = -1;  // the file cannot be read, or the write failed
inline constexpr int kSaveListFull = -5;     // kAdd: the number lies past kLargestListNumber

// Reads the file again, applies the change to the line of its number, and
// writes the lines in text order (empty lines dropped) in the form the file
// was read in (CP932, or UTF-16LE with its mark and so on), under the lock
// `lockName` from exclusive-control mode 1 (none for an empty name); then
// loads the list again. A changed line is held as the file's form stores
// it, so the order in memory is the order on the drive. An add or update
// of more than nine fields keeps them all.
// 0; runtime::kLockNotObtained (-999) or a code above, with the file as it was.
int SaveNumberedList(runtime::ProgramServices& program, std::u16string_view path, std::u16string_view lockName,
                     const ListChange& change, bool showDeleted, BorrowedList& list, bool withLoans = true);

// The largest number over the lines of at least nine fields (a "*" read as
// "0", so deleted entries keep theirs) plus 1; 1 when there is none. In 64
// bits: past kLargestListNumber the list counts as full.
int64_t NextAcceptNumber(const BorrowedList& list);
// Whether the next number lies past what the number field holds.
bool NumbersExhausted(const BorrowedList& list);

// The first row (1..) whose column 2 is the barcode, or -1; `onLoan` tells
// whether that row is marked on loan.
int FindRowByBarcode(const BorrowedList& list, std::u16string_view barcode, bool* onLoan = nullptr);

// The line of a row's nine fields.
std::u16string LineOf(const ListRow& row);

}  // namespace loans::sougo
