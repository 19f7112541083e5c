/*
 * Reads the V3.2 school settings into the run state and writes the settings targets of the
 * basic-data step. The school target is built from the old text file or the edit boxes, while the
 * system and terminal targets get fixed default lines. ConvertBasicData hands the four conversions
 * to RunBasicData in order, each returning 0 or an error code.
 */
#include "convert/v32/steps.h"

#include "convert/core/settings_conversion.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "settings/files/free_text.h"

namespace convert::v32 {

int ReadV32SchoolSettings(RunState& state) {
  constexpr std::u16string_view kPath = u"\\BIBGYO\\BXI\\school.bxi";
  if (!fs::FileExists(kPath)) return -1;
  text::StringList lines;
  (void)fs::LoadStringList(kPath, lines);
  // Each field is guarded by the line count, so a short file still fills what it has. A missing
  // name or year count leaves the old value, but missing classes and students become 0.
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
  // Adding 1000 keeps the leading zeros: 7 becomes 1007, and three characters from the second on
  // give "007".
  state.SchoolNumberText = text::Copy(text::IntToText(static_cast<int64_t>(state.SchoolNumber) + 1000), 2, 3);
  return 0;
}

int ConvertSchoolSettings(const RunState& state) {
  text::StringList lines;
  bool exists = false;
  if (ReadPlainLines(u"\\BIBGYO\\BXI\\school.txt", lines, exists) != 0) return -1;
  text::StringList out;
  // The name is stored so that the comma-text readers get it back whole.
  if (!exists) {
    const RunState::SchoolBoxes& b = state.schoolBoxes;
    for (const std::u16string& l : {u"1," + b.number, u"2," + settings::StoreFreeText(b.name), u"3," + b.grades,
                                    u"4," + b.classes, u"5," + b.students, std::u16string(u"8,0")})
      out.Add(l);
    return WriteTarget(kSchool41, out);
  }
  // The index is the line position in school.txt. Position 2 has no key and is dropped, so
  // position 3 is written under key 3.
  constexpr std::u16string_view kKeys[] = {u"1,", u"2,", {}, u"3,", u"4,", u"5,"};
  for (int p = 0; p < lines.Count() && p < 6; ++p) {
    if (lines[p].empty() || kKeys[p].empty()) continue;
    out.Add(std::u16string(kKeys[p]) + (p == 1 ? settings::StoreFreeText(lines[p]) : lines[p]));
  }
  // A source without a usable line leaves the target alone and counts as success.
  return out.Count() > 0 ? WriteTarget(kSchool41, out) : 0;
}

int ConvertSystemSettings() { return WriteTarget(kSysenv41, kDefaultSystemLines); }

int ConvertLendingSettings() {
  const int counter = WriteCounterSettings();
  const int lending = WriteTarget(kKasienv41, kDefaultLendingLines);
  // Both files are written before either result is looked at; the counter's error wins.
  return counter != 0 ? counter : lending;
}

int ConvertTerminalSettings() {
  const int rc[] = {
      WriteTarget(kTanmatu, kDefaultTerminalLines),
      WriteTarget(kTanmatuZousyo,
                  {u"1,1", u"2,1", u"3,0", u"4,1", u"5,0", u"6,1", u"7,0", u"8,1", u"9,3", u"10,2", u"11,0"}),
      WriteTarget(kTanmatuSkensaku, {u"1,1000", u"2,30", u"3,0", u"4,0", u"5,0", u"6,0", u"7,1", u"8,0", u"9,0",
                                     u"10,0", u"11,0", u"12,0"})};
  // All three writes have already run here, so one failure does not hold back the others.
  for (int r : rc)
    if (r != 0) return r;
  return 0;
}

StepResult Steps::ConvertBasicData(StepContext& c) {
  const RunState& state = c.state;
  return RunBasicData(c.log, {[&state] { return ConvertSchoolSettings(state); }, ConvertSystemSettings,
                              ConvertLendingSettings, ConvertTerminalSettings});
}

StepResult Steps::ReadV32LendingFlags(StepContext& c, int32_t mode) {
  V32FlagsScan scan;
  V32LendingFlags flags;
  // The local scan and flags are dropped; the caller gets the code alone.
  return {v32::ReadV32LendingFlags(c.state, mode, scan, flags)};
}

}  // namespace convert::v32
