#include "loans/sougo/lending.h"

#include "loans/circulation/borrower.h"
#include "loans/circulation/identifiers.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/circulation/school_year.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"

namespace loans::sougo {
namespace {

// The files a lend or return writes, and the folders where it may have
// made one, on the disk before the desk says done.
// The two histories made by this line name their folder too.
struct Written {
  explicit Written(const CirculationPaths& paths) : paths(paths) {
    for (const std::u16string& h : {paths.textHistory, paths.binaryHistory})
      if (!h.empty() && !fs::FileExists(h)) madeHistories.push_back(h.substr(0, h.rfind(u'\\')));
  }
  int Settle(int32_t kind, std::u16string_view userId) const {
    const std::vector<std::u16string> files = {paths.counters, paths.textHistory, paths.binaryHistory,
                                               UserCountersPath(paths.userCountersRoot, kind, userId)};
    std::vector<std::u16string> folders = madeHistories;
    folders.emplace_back(kOnLoanFolder);
    return fs::SyncAll(files, folders);
  }
  const CirculationPaths& paths;
  std::vector<std::u16string> madeHistories;
};

}  // namespace

int LendItem(const CirculationPaths& paths, const LendRequest& request, int32_t date) {
  // The id names the borrower's record and counters' paths.
  if (!IsUserId(request.userId)) return kLendBadUser;
  OnLoanRecord record;
  record.barcode = request.barcode;
  record.acceptNumber = request.acceptNumber;
  record.userId = request.userId;
  record.userText = request.userText;
  record.userKind = UserKindOf(request.userId);
  record.dueBack = request.dueBack;
  record.userDue = request.userDue;
  const std::string d = std::to_string(date);
  record.loanDate.assign(d.begin(), d.end());
  // Exclusive: the grid may be stale, and a second lend must not replace a live loan.
  const int rc = CreateOnLoanFile(record);
  if (rc == kOnLoanTaken) return kLendOnLoan;
  if (rc != 0) return kLendNotWritten;
  const Written written(paths);
  UpdateLoanCounters(paths, 1, date);
  WriteUserLoanFile(paths, record.userKind, request.userId, 1, SchoolMonthOf(date));
  WriteLoanHistory(paths, {kLendEvent, request.barcode, date, request.userId, request.grade, request.classNumber,
                           request.classText});
  // The desk tells the lend done: its files, written in place, appended and
  // created, are on the disk first.
  return written.Settle(record.userKind, request.userId) == fs::kOk ? 0 : kLendNotDurable;
}

Borrower BorrowerOfReturn(const std::vector<std::u16string>& onLoanLines, std::u16string_view shownUserId) {
  if (onLoanLines.size() == 10) {
    const int32_t kind = text::ToIntC(onLoanLines[6]);
    return {onLoanLines[4], kind >= 1 && kind <= 3 ? kind : UserKindOf(onLoanLines[4])};
  }
  return {std::u16string(shownUserId), UserKindOf(shownUserId)};
}

int ReturnItem(const CirculationPaths& paths, std::u16string_view barcode, std::u16string_view classText,
               std::u16string_view shownUserId, const text::DateTime& time, std::u16string* datedName) {
  const OnLoanFile file = ReadOnLoanFile(barcode);
  if (!file.exists) return kReturnNotOnLoan;
  const Borrower borrower = BorrowerOfReturn(file.lines, shownUserId);
  const int rc = MarkReturned(barcode, time, datedName);
  if (rc == fs::kNotFound) return kReturnNotOnLoan;
  // The on-loan file stays, so the loan is not lost.
  if (rc != 0) return kReturnFailed;
  const int32_t date = time.year * 10000 + time.month * 100 + time.day;
  const Written written(paths);
  UpdateLoanCounters(paths, 0, date);
  WriteUserLoanFile(paths, borrower.kind, borrower.userId, 0, SchoolMonthOf(date));
  WriteLoanHistory(paths, {kReturnEvent, std::u16string(barcode), date, borrower.userId, 0, 0,
                           std::u16string(classText)});
  return written.Settle(borrower.kind, borrower.userId) == fs::kOk ? 0 : kReturnNotDurable;
}

}  // namespace loans::sougo
