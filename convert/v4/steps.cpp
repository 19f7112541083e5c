#include "convert/v4/steps.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace convert::v4 {

int ReadV4SchoolSettings(RunState& state) {
  constexpr std::u16string_view kPath = u"\\BXGYO\\BXI\\school.txt";
  if (!fs::FileExists(kPath)) return -1;
  text::StringList lines;
  (void)fs::LoadStringList(kPath, lines);
  std::u16string number;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    const int32_t key = text::ToIntC(f[0]);
    if (key == 0) number = f[1];
    // An empty or upside-down range of kept years would convert no history.
    if (key == 2) {
      const int32_t years = text::ToIntC(f[1]);
      state.YearsKept = years >= 1 && years <= 12 ? years : 6;
    }
  }
  state.SchoolNumberText = number;
  state.SchoolNumber = text::ToIntC(number);
  return 0;
}

StepResult Steps::ListV4BibFiles(StepContext& c) {
  c.state.LBentoryList.Clear();
  for (int n = 0; n < 1000; ++n)
    if (fs::FileExists(u"\\BXDAT\\ZBDATA\\BSYOSI" + text::IntToText(n))) c.state.LBentoryList.Add(text::IntToText(n));
  return {0};
}

}  // namespace convert::v4
