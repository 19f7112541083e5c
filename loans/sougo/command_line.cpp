/*
 * Checks the start arguments down to a mode and two ids, rebuilds the short list for the start
 * record, and does the arithmetic of the window gestures; each function works on its parameters
 * alone.
 */
#include "loans/sougo/command_line.h"

#include "loans/sougo/desk_state.h"

#include "loans/circulation/identifiers.h"
#include "platform/text/comma_text.h"
#include "runtime/frame/program_skeleton.h"

namespace loans::sougo {

LoanDeskCommandLine ParseLoanDeskCommandLine(const std::vector<std::u16string>& arguments) {
  LoanDeskCommandLine c;
  c.menuOk = runtime::ReadMenuNumber(arguments) == 35;
  if (arguments.size() > 1) {
    if (arguments[1] == u"k") c.mode = 1;
    if (arguments[1] == u"h") c.mode = 2;
  }
  if (arguments.size() > 2) {
    const std::vector<std::u16string> fields = text::SplitCommaText(arguments[2]);
    if (fields.size() == 2) {
      if (fields[0] != u"0" && IsUserId(fields[0])) c.userId = fields[0];
      if (fields[1] != u"0" && IsItemBarcode(fields[1])) c.barcode = fields[1];
    }
  }
  // A mode word without a usable id falls back to 0: "k" with "0,0" gives mode 0, not 1.
  if (c.userId.empty() && c.barcode.empty()) c.mode = 0;
  return c;
}

std::vector<std::u16string> StartRecordArguments(const std::vector<std::u16string>& arguments, int32_t mode) {
  std::vector<std::u16string> out;
  // The empty first element keeps the mode word at index 1 when there are no arguments.
  out.push_back(arguments.empty() ? std::u16string() : arguments[0]);
  out.push_back(mode == 1 ? u"k" : mode == 2 ? u"h" : u"0");
  return out;
}

WindowBox GrowWindow(WindowBox box) {
  const int w = box.width * 12 / 10, h = box.height * 12 / 10;
  return {box.left - (w - box.width) / 2, box.top - (h - box.height) / 2, w, h};
}

WindowBox ShrinkWindow(WindowBox box, int createdWidth, int createdHeight) {
  int w = box.width * 8 / 10, h = box.height * 8 / 10;
  // The floor comes before the centring: 1056 x 744 at (112, 58), created as 880 x 620, gives 844
  // x 595, is raised to 880 x 620 and lands at (200, 120).
  if (w < createdWidth) w = createdWidth;
  if (h < createdHeight) h = createdHeight;
  return {box.left + (box.width - w) / 2, box.top + (box.height - h) / 2, w, h};
}

}  // namespace loans::sougo
