// The lend of a borrowed item to a user and its return: the on-loan file,
// then the school's and the user's counters and the month's histories.
// No window; the form shows the messages of the results.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loans/circulation/circulation_files.h"
#include "platform/text/date_time.h"
#include "runtime/files/result.h"

namespace loans::sougo {

inline constexpr std::u16string_view kNoItemMessage = u"資料が指定されていません！";
inline constexpr std::u16string_view kBadUserIdMessage = u"利用者IDが正しくありません！";
inline constexpr std::u16string_view kOnLoanNotWrittenMessage = u"貸出ファイルが作成できません！";
inline constexpr std::u16string_view kNotLentMessage = u"この資料は貸し出されていません！";
inline constexpr std::u16string_view kNotReturnedMessage = u"返却処理ができませんでした！";
inline constexpr std::u16string_view kAlreadyOnLoanMessage = u"この資料は既に貸出中です！";
inline constexpr std::u16string_view kNotYetLentMessage = u"この資料は未貸出です！";
inline constexpr std::u16string_view kChooseEntryMessage = u"借受資料リストから、処理する資料を指定して下さい。";

struct LendRequest {
  std::u16string barcode;       // Ebookbar
  std::u16string acceptNumber;  // Lukeirenum
  std::u16string userId;        // Euserid
  std::u16string userText;      // Luserinfo
  std::u16string dueBack;       // Ekarikigen
  std::u16string userDue;       // Ehenkigen
  std::u16string classText;     // Ebunrui, for the class group
  int16_t grade = 0;            // of the borrower record, 0 when there is none
  int16_t classNumber = 0;
};

inline constexpr int kLendBadUser = -10;     // no user id, or not of the id form
inline constexpr int kLendOnLoan = runtime::kExists;  // the on-loan file is there already
inline constexpr int kLendNotWritten = -11;  // the on-loan file could not be made
// Written, but the drive did not confirm it on its disk: told as not done.
inline constexpr int kLendNotDurable = -12;

// Creates the on-loan file exclusively (loan date `date`, yyyymmdd), then
// records the lend; the writers' results are not part of the result.
// 0 once everything written is on the disk (one sync of the drive), or a
// code above, with nothing written but for kLendNotDurable.
int LendItem(const CirculationPaths& paths, const LendRequest& request, int32_t date);

// Who a return records: lines 5 and 7 of the on-loan file when it has ten
// lines, else the id the panel shows and its kind.
struct Borrower {
  std::u16string userId;
  int32_t kind = 1;
};
Borrower BorrowerOfReturn(const std::vector<std::u16string>& onLoanLines, std::u16string_view shownUserId);

inline constexpr int kReturnNotOnLoan = -20;
inline constexpr int kReturnFailed = -21;  // the rename failed: still on loan, nothing recorded
inline constexpr int kReturnNotDurable = -22;  // recorded, but the drive did not confirm its disk

// Renames the on-loan file to its dated name at `time` (the next free
// second when taken), then records the return for its borrower. 0 with
// `datedName` set once it is all on the disk (one sync of the drive), or a
// code above.
int ReturnItem(const CirculationPaths& paths, std::u16string_view barcode, std::u16string_view classText,
               std::u16string_view shownUserId, const text::DateTime& time, std::u16string* datedName = nullptr);

}  // namespace loans::sougo
