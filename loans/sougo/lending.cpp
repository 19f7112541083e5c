#include "loans/sougo/lending.h"

#include "loans/circulation/borrower.h"
#include "loans/circulation/identifiers.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/circulation/school_year.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"

namespace loans::sougo {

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
  UpdateLoanCounters(paths, 1, date);
  WriteUserLoanFile(paths, record.userKind, request.userId, 1, SchoolMonthOf(date));
  WriteLoanHistory(paths, {kLendEvent, request.barcode, date, request.userId, request.grade, request.classNumber,
                           request.classText});
  return 0;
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
  UpdateLoanCounters(paths, 0, date);
  WriteUserLoanFile(paths, borrower.kind, borrower.userId, 0, SchoolMonthOf(date));
  WriteLoanHistory(paths, {kReturnEvent, std::u16string(barcode), date, borrower.userId, 0, 0,
                           std::u16string(classText)});
  return 0;
}

}  // namespace loans::sougo
