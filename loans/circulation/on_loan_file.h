// The on-loan files of the loan desk: \BXGYO\KASIDASI\相互41\<barcode>.txt
// exists while a borrowed item is lent to a user, and its return leaves it
// there under a dated name. Names follow the drive's one case rule. Paths
// are built only from IsItemBarcode barcodes; nothing is shown.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/text/date_time.h"
#include "runtime/files/result.h"

namespace loans {

inline constexpr std::u16string_view kOnLoanFolder = u"\\BXGYO\\KASIDASI\\相互41";

// <folder>\<barcode>.txt; empty for a barcode that is not IsItemBarcode.
std::u16string OnLoanPath(std::u16string_view barcode);

// The ten lines of an on-loan file; lines 3 ("1") and 4 ("0") are constant.
struct OnLoanRecord {
  std::u16string barcode;       // 1
  std::u16string acceptNumber;  // 2
  std::u16string userId;        // 5, as entered
  std::u16string userText;      // 6, as the lending panel shows it
  int32_t userKind = 1;         // 7
  std::u16string dueBack;       // 8, yyyymmdd: back to the lending school
  std::u16string loanDate;      // 9, yyyymmdd
  std::u16string userDue;       // 10, yyyymmdd: back from the user

  // The ten lines, each value without control characters (one line each).
  std::vector<std::u16string> Lines() const;
};

inline constexpr int kOnLoanBadBarcode = -1;
inline constexpr int kOnLoanTaken = runtime::kExists;  // the item is on loan already

// Writes the file (CP932, CR LF) by exclusive creation, so a lend never
// replaces a live loan: 0; kOnLoanBadBarcode; kOnLoanTaken (also for a
// folder in its place), or another fs code when it cannot be made.
int CreateOnLoanFile(const OnLoanRecord& record);

struct OnLoanFile {
  bool exists = false;               // the item is on loan
  std::vector<std::u16string> lines;
  std::u16string userId;             // lines 5 and 6, only when there are exactly ten
  std::u16string userText;
};
// The state of one item; a barcode that is not IsItemBarcode is not on loan.
OnLoanFile ReadOnLoanFile(std::u16string_view barcode);

// <barcode>-<yyyymmddhhmmss>.txt; empty for a bad barcode.
std::u16string ReturnedName(std::u16string_view barcode, const text::DateTime& time);

// Renames the on-loan file to its dated name at `time`, never over another
// file: when that name is taken, the next free second's is used. 0 with
// `datedName` set; kOnLoanBadBarcode; fs::kNotFound when the item is not
// on loan; any other failure leaves the on-loan file as it was and gives
// its code.
int MarkReturned(std::u16string_view barcode, const text::DateTime& time, std::u16string* datedName = nullptr);

// One listing of the on-loan folder, for a whole list load.
class OnLoanListing {
 public:
  // Whether <barcode>.txt was there, by the drive's case rule.
  bool IsOnLoan(std::u16string_view barcode) const;
  int Count() const { return static_cast<int>(names_.size()); }

 private:
  friend OnLoanListing ListOnLoanFolder();
  std::unordered_set<std::u16string> names_;  // folded names of the files
};
OnLoanListing ListOnLoanFolder();

}  // namespace loans
