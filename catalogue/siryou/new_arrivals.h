// The new-arrivals list of the holdings catalogue without window code: the
// display lines of the list file's entries, their sort and the grid rows,
// the edits of the grid, the candidates of the add panel, the save that
// keeps what other terminals appended, and the earlier version's import.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/text/string_list.h"
#include "runtime/records/arrival_lists.h"
#include "runtime/services/operation_log.h"
#include "runtime/services/program_services.h"

namespace catalogue::siryou {

inline constexpr int kNewArrivalGridRows = 5010;
inline constexpr int kNewArrivalMaxRows = 5000;
inline constexpr int kNewArrivalColumns = 16;
// Column 0 the running number ("*" in front when marked); 1..14 fields
// 0..13 of the line; 15 field 14 for a row added in the dialog.
using NewArrivalRow = std::array<std::u16string, kNewArrivalColumns>;
using NewArrivalGrid = std::vector<NewArrivalRow>;

inline constexpr std::u16string_view kNewArrivalOverflow =
    u"新着データがオーバーフローしました。\n5000件を超える新着データは表示できません！";
inline constexpr std::u16string_view kNewArrivalStale =
    u"新着データが他の端末で更新されたため、保存できませんでした。\n一覧を開き直してから編集して下さい。";
inline constexpr std::u16string_view kNewArrivalNotSaved = u"新着データを保存できませんでした！";
inline constexpr std::u16string_view kNoBibData = u"この番号に書誌データはありません！";
inline constexpr std::u16string_view kNotFoundInIndex = u"検索できませんでした！";
inline constexpr std::u16string_view kCandidatesLeft =
    u"新着データは5000件までです。追加できなかったデータはリストに残っています。";
inline constexpr std::u16string_view kImportNotWritten = u"新着データファイルに書き込めませんでした！";
inline constexpr std::u16string_view kImportFileMissing = u"V3形式の新着ファイルが見つかりません！";

// The class group of a classification, by the rule of the place that sets
// it. The add panel: E or C 7, K and more than three units its second
// digit, else the leading number / 100; saving: the leading number / 100;
// the import: E or C 7, K and a second unit that unit's number, else the
// first unit's number. An empty text is 10 everywhere.
int AddPanelClassGroup(std::u16string_view classNumber);
int SavingClassGroup(std::u16string_view classNumber);
int ImportClassGroup(std::u16string_view classNumber);
// Kind 0 the import's class group; 1 and 2 the code before ":" of a
// separate-shelving or material value (0 without ":").
int EntryCodeFromText(int kind, std::u16string_view text);

// An entry within the layout's ranges: years 1900..2050 else 0, class
// group 0..10 else 10, separate shelving 0..99 else 0, material in int16
// else 0.
runtime::NewArrivalEntry EntryWithinRanges(int64_t number, int64_t publicationYear, int64_t acceptanceYear,
                                           int64_t classGroup, int64_t shelving, int64_t material);

// The file as loaded: the display lines in file order (LBnbook), the
// bytes, and the entries kept for the save because their records were
// there but could not be read.
struct LoadedNewArrivals {
  std::vector<std::u16string> lines;
  std::string bytes;
  std::vector<runtime::NewArrivalEntry> unreadable;
};
// The entries of \BXDAT\新着41.bxi with a title; a missing or unreadable
// file is an empty list. `progress` is told the entries done now and then.
LoadedNewArrivals LoadNewArrivals(const std::function<void(int done, int total)>& progress = {});

// LBsortnbook of mode 0..7: key "," line, in the sorted list's order.
text::StringList SortNewArrivals(const std::vector<std::u16string>& lines, int mode);
inline bool ShownReversed(int mode) { return mode % 2 == 1; }

struct ShownNewArrivals {
  NewArrivalGrid grid;  // kNewArrivalGridRows rows
  int count = 0;
  bool overflow = false;
};
ShownNewArrivals ShowNewArrivals(const text::StringList& sorted, bool descending);

bool RowFilled(const NewArrivalRow& row);
bool RowMarked(const NewArrivalRow& row);
int FilledRows(const NewArrivalGrid& grid);
// A click on a filled row toggles its mark.
void ToggleMark(NewArrivalGrid& grid, int row);
// Marked rows become blank; the rows left filled.
int BlankMarked(NewArrivalGrid& grid);
int BlankAll(NewArrivalGrid& grid);
// On a grid in number order: every row but the last of a run of equal
// numbers blanked; the rows left.
int BlankDuplicates(NewArrivalGrid& grid);
// On a grid newest first: every filled row after the first n blanked.
int BlankBeyond(NewArrivalGrid& grid, int64_t n);

// Candidates into blank rows while fewer than kNewArrivalMaxRows rows are
// filled; lines of 10 fields or fewer are passed over. `order` indexes
// `candidates`; the ones taken (or passed over) are removed from it. The
// result is the number of the row after the last one written (0 none).
struct AddedCandidates {
  int nextRow = 0;
  int added = 0;
  bool left = false;  // some did not fit and stay in the list
};
AddedCandidates AddCandidates(NewArrivalGrid& grid, std::vector<std::u16string>& candidates,
                              const std::vector<int>& order);

// The entry a filled row saves: column 10 the class group when it holds a
// number, else the saving rule on column 4.
runtime::NewArrivalEntry EntryOfRow(const NewArrivalRow& row);

inline constexpr int kSaved = 0;
inline constexpr int kSaveStale = -1;   // another terminal saved meanwhile
inline constexpr int kSaveFailed = -2;  // logged; the file unchanged
// Rewrites the file whole: the filled rows in grid order (at most 5000),
// the unreadable entries of the load, then what was appended since.
// On kSaveFailed `refusal` (when given) gets the drive's reason for the
// person ("空き容量がありません", ...; empty when it gave none), taken before
// the failure's log record is written.
int SaveNewArrivals(const NewArrivalGrid& grid, const LoadedNewArrivals& loaded, const runtime::OperationLog& log,
                    std::u16string* refusal = nullptr);
// The lock of the new-arrivals file (the file's own name).
inline constexpr std::u16string_view kNewArrivalLock = u"新着41";
// The save as the dialog makes it: when exclusive control is on, the file
// is read, checked against the load and rewritten under its lock, so of two
// terminals saving at once the second finds the first one's file and is
// refused as stale. kSaveFailed, nothing written, when the lock could not
// be had; `refusal` as above, the lock file's refusal too (empty when
// another terminal holds the lock).
int SaveNewArrivals(const NewArrivalGrid& grid, const LoadedNewArrivals& loaded, runtime::ProgramServices& program,
                    std::u16string* refusal = nullptr);

// The add panel's candidate of number n: 1 added to `candidates`, 0 when
// the number is not in use (the message), -1 when its bibliographic record
// could not be read (nothing).
int CandidateByNumber(int32_t n, std::vector<std::u16string>& candidates);
// The candidate line of an entry built from the fields (add panel and
// lookup): field 0 n in plain decimal.
std::u16string CandidateLine(int32_t n, CatalogueFields fields, std::u16string_view holdingClass);

// Appends the earlier version's entries of `oldFile` (8 bytes each, the
// number first) whose records are in use, not withdrawn or lost, in one
// append. The count appended; 0 when the old file cannot be read (and
// `oldFileMissing` set); -1 when the new-arrivals file cannot be written
// (a failed append logged; `refusal` as for the save).
int ImportOldNewArrivals(std::u16string_view oldFile, const runtime::OperationLog& log, bool& oldFileMissing,
                         std::u16string* refusal = nullptr);
// The message of the import's result; a failure's with the drive's reason.
std::u16string ImportMessage(int result, bool oldFileMissing, std::u16string_view refusal = {});

}  // namespace catalogue::siryou
