#include "convert/v32/steps.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"

namespace convert::v32 {

int ReadV32SchoolSettings(RunState& state) {
  constexpr std::u16string_view kPath = u"\\BIBGYO\\BXI\\school.bxi";
  if (!fs::FileExists(kPath)) return -1;
  text::StringList lines;
  (void)fs::LoadStringList(kPath, lines);
  const int n = lines.Count();
  const std::u16string number = n > 0 ? lines[0] : std::u16string();
  if (n > 1) state.SchoolName = lines[1];
  if (n > 3) {
    // An empty or upside-down range of kept years would convert no history.
    const int32_t years = text::ToIntC(lines[3]);
    if (years >= 1 && years <= 12) state.YearsKept = years;
  }
  state.Classes = n > 4 ? text::ToIntC(lines[4]) : 0;
  state.Students = n > 5 ? text::ToIntC(lines[5]) : 0;
  state.SchoolNumber = text::ToIntC(number);
  state.SchoolNumberText = text::Copy(text::IntToText(static_cast<int64_t>(state.SchoolNumber) + 1000), 2, 3);
  return 0;
}

}  // namespace convert::v32
