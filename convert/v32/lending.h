// The V3.2 lending data: the per-book flags of \BIBGYO\BXZflag, the monthly
// lending records of \BIBGYO\貸出\<year>\貸出記録.<MM>, the inspection's
// counts of both, and the two steps that turn them into loan states and
// loan histories. Borrowers are named by user file and record position.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/core/steps.h"
#include "convert/v32/users.h"
#include "loans/circulation/circulation_records.h"
#include "platform/fs/files.h"

namespace convert::v32 {

inline constexpr std::u16string_view kV32FlagsFile = u"\\BIBGYO\\BXZflag";

// \BIBGYO\貸出\<year>\貸出記録.<MM>, month 1..12 in two digits.
std::u16string V32LendingRecordPath(int32_t year, int32_t month);

// The 24-byte flags record of registration number n, at position n - 1.
struct V32LendingFlags {
  static constexpr int kSize = 24;
  int32_t borrower = 0;  // file number x 1000 + position; 0 or less: not lent
  int32_t date = 0;      // yyyymmdd
  uint8_t state = 0;     // the loan state in the high four bits
  uint8_t flags = 0;     // the reservation state in bits 1 and 2

  int32_t LoanState() const { return state >> 4; }
  int32_t ReservationState() const { return (flags >> 1) & 3; }
  static V32LendingFlags Decode(std::string_view bytes);  // kSize bytes
};

// The 16-byte lending record of the monthly files.
struct V32LendingRecord {
  static constexpr int kSize = 16;
  int32_t registration = 0;  // only the value mod 1000000 is used
  int32_t borrower = 0;
  int32_t date = 0;
  int8_t event = 0;  // 0, 2 or another value

  static V32LendingRecord Decode(std::string_view bytes);  // kSize bytes
};

// What the inspection found in the flags file.
struct V32FlagsScan {
  int32_t lent = 0;      // borrower above 0
  int32_t reserved = 0;  // reservation state not 0
};

// The flags file opened once for a run of reads.
class V32FlagsFile {
 public:
  // The flags of registration number n (n > 0): 0 read; -1 n below 1, -2 no
  // file, -3 it cannot be opened, -4 the record lies beyond its end.
  int Read(int32_t n, V32LendingFlags& flags);

 private:
  fs::RecordFile file_;
  int open_ = 1;  // 1 not tried yet, else the result of the open
};

// n > 0: as V32FlagsFile::Read. n = 0: the scan, whole records in blocks
// of 1000: every book lent or reserved is added to LBkasizfzd (emptied
// first) and counted in `scan` and in RunState::lending (the labels
// Lkasizsum and Lyoyakuzsum); the result is the number listed. -1 for
// n < 0, -2 no file, -3 it cannot be opened.
int ReadV32LendingFlags(RunState& state, int32_t n, V32FlagsScan& scan, V32LendingFlags& flags);

// The class group of a classification text: the integer before the first
// "." div 100, "10" for an empty text; a value outside 0..999 is a class
// no group has and gives "10" too.
std::u16string ClassificationMainClass(std::u16string_view classification);

// The inspection's count of whole lending records over the kept years'
// month files; -2 at once for a file there that cannot be opened.
int32_t CountV32LendingRecords(const RunState& state);

// The loan state of a book from its flags record and its copy values.
struct V32LoanState {
  int64_t borrowerId = 0;  // kind x 10^9 + school x 10^6 + year group x 10^4 + position
  int32_t date = 0;        // the flags record's date, also the due date
  int16_t copyGroup = 0;
  uint8_t copyNumber = 0;  // modulo 256
  int8_t loanFlag = 0;
  int8_t reservationFlag = 0;
  uint8_t borrowerKind = 0;  // 1 student, 2 staff (file 88), 3 general user (file 89)
};
// False when the book is not on loan (loan state 0): a book only reserved
// names no one, so it gets no loan state.
bool V32LoanStateOf(const V32LendingFlags& flags, int32_t schoolNumber, V32LoanState& out);

// The history line of one lending record: kind "0", "2" or "1" by the
// event, the six-digit item, the date and its day, the user of the
// borrower's file and position with grade and class, and the class group.
// False when the borrower is no user (a deleted record, position 0, a user
// file missing or unreadable). A general user (file 89) without a
// 名前.89 is the user of 一般 the user step wrote, grade and class 0.
bool V32HistoryLineOf(const V32LendingRecord& record, std::u16string_view schoolText, V32UserFiles& users,
                      std::u16string_view classGroup, loans::LoanHistoryLine& line);

// The lending-data step: every book of LBkasizfzd on loan gets the loan
// state of its flags record with the copy group and number of its
// catalogue record. The value is the number of loan states written; failed
// when one was not written or a source there could not be opened (the
// other books are still converted).
StepResult ConvertLendingData(StepContext& c);

// The lending-record step: the kept years' month files into the loan
// histories kasikirokuA./kasikirokuB. of their school year and month. Every
// month file there is opened before the kept years' histories are cleared:
// when one cannot be, nothing is cleared or written and the step fails with
// -2. Only the years with a V3.2 folder are cleared. A history that could
// not be cleared or appended fails the step.
StepResult ConvertLendingRecords(StepContext& c);

}  // namespace convert::v32
