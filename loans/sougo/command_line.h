// The loan desk's command line: "35", the mode word and the user id with
// the item barcode. Pure; nothing is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace loans::sougo {

struct LoanDeskCommandLine {
  bool menuOk = false;  // argv[1] is 35
  int32_t mode = 0;     // 0 receive, 1 lend, 2 return
  std::u16string userId;
  std::u16string barcode;
};

// `arguments` without the program name. The mode word is "k" or "h"
// exactly; the third argument is taken only when the comma-text rule gives
// it exactly two fields, "0" reads as empty, and an id or barcode that is
// not of its form reads as empty too (it would name a path). Mode 0 when
// both are empty.
LoanDeskCommandLine ParseLoanDeskCommandLine(const std::vector<std::u16string>& arguments);

// The arguments as the skeleton's start record reads them: the menu number
// and the word of the mode the desk runs in ("k", "h", or "0").
std::vector<std::u16string> StartRecordArguments(const std::vector<std::u16string>& arguments, int32_t mode);

}  // namespace loans::sougo
