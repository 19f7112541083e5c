/*
 * Carries the V4 settings files over into this version's, renumbering keys and splitting or
 * dropping lines where the two layouts differ. The converters read a whole source first, then
 * collect lines per target and write them; a missing source gives default lines instead. Note lets
 * the remaining targets be written after a failure while keeping the first error code.
 * ReadV4SchoolSettings stands apart, as it fills the run state and writes no file.
 */
#include "convert/v4/steps.h"

#include "convert/core/settings_conversion.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace convert::v4 {

int ReadV4SchoolSettings(RunState& state) {
  constexpr std::u16string_view kPath = u"\\BXGYO\\BXI\\school.txt";
  // Returns before touching the state, so a missing file leaves its earlier values in place.
  if (!fs::FileExists(kPath)) return -1;
  text::StringList lines;
  (void)fs::LoadStringList(kPath, lines);
  // With several key 0 lines the last one wins; with none, the state's number text is replaced by
  // an empty one.
  std::u16string number;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    // Both f[0] and f[1] are read below, so shorter lines, blank ones included, are passed over.
    if (f.size() < 2) continue;
    const int32_t key = text::ToIntC(f[0]);
    if (key == 0) number = f[1];
    // An empty or upside-down range of kept years would convert no history.
    if (key == 2) {
      const int32_t years = text::ToIntC(f[1]);
      // 1 and 12 are kept as they are, while 0 or 13 becomes 6.
      state.YearsKept = years >= 1 && years <= 12 ? years : 6;
    }
  }
  state.SchoolNumberText = number;
  state.SchoolNumber = text::ToIntC(number);
  return 0;
}

namespace {

// The first failure of a conversion's writes, the others still made.
void Note(int& rc, int write) {
  if (write != 0 && rc == 0) rc = write;
}

}  // namespace

int ConvertSchoolSettings() {
  std::vector<KeyLine> lines;
  bool exists = false;
  if (ReadKeyLines(u"\\BXGYO\\BXI\\school.txt", lines, exists) != 0) return -1;
  if (!exists) return WriteTarget(kSchool41, {u"1,---", u"2,-----", u"3,3", u"4,10", u"5,50", u"8,0"});
  text::StringList school, web;
  for (const KeyLine& k : lines) {
    // Keys 0 to 4 move up by one and 9 becomes 8 in the school file. The web file takes the others
    // less 10, so 12 becomes 2 and 17 becomes 7. Further keys are dropped.
    switch (k.key) {
      case 0: case 1: case 2: case 3: case 4: school.Add(text::IntToText(k.key + 1) + u"," + k.values); break;
      case 9: school.Add(u"8," + k.values); break;
      case 12: case 13: case 14: web.Add(text::IntToText(k.key - 10) + u"," + k.value); break;
      case 16: case 17: web.Add(text::IntToText(k.key - 10) + u"," + k.value); break;
      default: break;
    }
  }
  int rc = 0;
  // A source without a matching key leaves that target unwritten; the defaults above serve only a
  // missing source.
  if (school.Count() > 0) Note(rc, WriteTarget(kSchool41, school));
  if (web.Count() > 0) Note(rc, WriteTarget(kWebenv41, web));
  return rc;
}

int ConvertSystemSettings() {
  text::StringList lines;
  bool exists = false;
  if (ReadPlainLines(u"\\BXGYO\\BXI\\bxsysenv.txt", lines, exists) != 0) return -1;
  return exists ? WriteTarget(kSysenv41, lines) : WriteTarget(kSysenv41, kDefaultSystemLines);
}

int ConvertLendingSettings() {
  // Runs before the lending source is read, so the counter settings are attempted even when that
  // read ends in -1. The -1 then takes the place of any failure held in rc.
  int rc = WriteCounterSettings();
  std::vector<KeyLine> lines;
  bool exists = false;
  if (ReadKeyLines(u"\\BXGYO\\KASIDASI\\KASIENV.csv", lines, exists) != 0) return -1;
  if (!exists) {
    Note(rc, WriteTarget(kKasienv41, kDefaultLendingLines));
    return rc;
  }
  text::StringList out;
  for (const KeyLine& k : lines) {
    // Lines up to key 16 pass whole. Old 17 and 18 are dropped, since 17 is refilled from old 19
    // and 18 is set to 0 below; copying them would give these keys twice.
    if (k.key <= 16) out.Add(k.line);
    else if (k.key == 19) out.Add(u"17," + k.value);
  }
  out.Add(u"18,0");
  Note(rc, WriteTarget(kKasienv41, out));
  return rc;
}

int ConvertTerminalSettings() {
  std::vector<KeyLine> lines;
  bool exists = false;
  if (ReadKeyLines(u"C:\\BX4LENV\\bxtanmatu.txt", lines, exists) != 0) return -1;
  if (!exists) return WriteTarget(kTanmatu, kDefaultTerminalLines);
  text::StringList tanmatu, zousyo, skensaku;
  int rc = 0;
  for (const KeyLine& k : lines) {
    const std::u16string& v = k.value;
    // One source feeds three collected files plus the BKset files, and the lines of each follow
    // the source's order, not the new key order.
    switch (k.key) {
      case 0: tanmatu.Add(u"1," + v); break;
      case 21:
        tanmatu.Add(u"2," + v);
        tanmatu.Add(u"3,0");
        break;
      case 19: tanmatu.Add(u"4," + v); break;
      case 20: tanmatu.Add(u"5," + v); break;
      case 22:
        // One old value becomes a switch and a number: 5 gives "7,1" and "8,5", while 0 or a
        // negative value gives 0 for both.
        if (text::ToIntC(v) < 1) {
          tanmatu.Add(u"7,0");
          tanmatu.Add(u"8,0");
        } else {
          tanmatu.Add(u"7,1");
          tanmatu.Add(u"8," + v);
        }
        break;
      case 49: tanmatu.Add(u"9," + v); break;
      case 31: case 32: case 33: case 34: case 35: zousyo.Add(text::IntToText(k.key - 30) + u"," + v); break;
      case 36: zousyo.Add(u"7," + v); break;
      case 37: zousyo.Add(u"8," + v); break;
      case 38: zousyo.Add(u"11," + v); break;
      case 39: zousyo.Add(u"9," + v); break;
      case 40: zousyo.Add(u"6," + v); break;
      default:
        if (k.key >= 41 && k.key <= 48) {
          // Keys 41 to 48 become 1 to 8 in the search file.
          skensaku.Add(text::IntToText(k.key - 40) + u"," + v);
        } else if (k.key >= 62 && k.key <= 66 && k.fields.size() >= 8) {
          // Keys 62 to 66 each fill a file of their own, BKset1 to BKset5, with fields 1 to 7 on
          // separate lines. Index 7 is the reason for asking for 8 fields; a shorter line is
          // skipped.
          text::StringList set;
          for (size_t i = 1; i <= 7; ++i) set.Add(k.fields[i]);
          Note(rc, WriteTarget(u"C:\\BX41LENV\\BKset" + text::IntToText(k.key - 61) + u".txt", set));
        }
        break;
    }
  }
  // Key 10 has no source key. Adding it also means zousyo is never empty, so its write below needs
  // no count check.
  zousyo.Add(u"10,2");
  if (tanmatu.Count() > 0) Note(rc, WriteTarget(kTanmatu, tanmatu));
  if (skensaku.Count() > 0) Note(rc, WriteTarget(kTanmatuSkensaku, skensaku));
  Note(rc, WriteTarget(kTanmatuZousyo, zousyo));
  return rc;
}

StepResult Steps::ConvertBasicData(StepContext& c) {
  return RunBasicData(c.log, {ConvertSchoolSettings, ConvertSystemSettings, ConvertLendingSettings,
                              ConvertTerminalSettings});
}

}  // namespace convert::v4
