/*
 * Holds the decisions of the terminal settings screen that need no window: reading startup values,
 * saving what changed, filling the backup week, and stepping pages or scaling bounds. Saving runs
 * from ChangeFlags through SaveChangedKinds, which walks the kinds in enum order and returns a
 * SaveReport whose arrays use the same Kind as index. The report then turns its result codes into
 * messages, with KindFile giving the path both there and in the log record. A flag falls only
 * after its write succeeded, so a second save retries just the failures.
 */
#include "settings/tanmatu/terminal_edit.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/services/settings_readers.h"
#include "platform/fs/durability.h"
#include "runtime/services/lock_file.h"

namespace settings::tanmatu {

int ReadOwnSystemSettings(runtime::ProgramServices& program, LoginMarks& marks) {
  // Both file marks are settled before the settings file is looked for, so they hold even when the
  // result is -2.
  if (fs::FileExists(u"\\BXGYO\\BXI\\scrt.bxi")) marks.userFileConfirmed = true;
  if (fs::FileExists(u"\\BXGYO\\BXI\\ninsyou41.bxi")) marks.menuLevelFileConfirmed = true;
  if (!fs::FileExists(runtime::kSystemSettingsFile)) return -2;
  text::StringList lines;
  if (fs::LoadStringList(runtime::kSystemSettingsFile, lines) < 0) return -2;
  runtime::SettingsValues& v = program.values;
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2 || f[0].empty()) continue;
    switch (text::ToIntC(f[0])) {
      case 1:
        if (f[1] == u"1") marks.systemMenuAuthentication = true;
        break;
      case 3:
        // "3,0,5" gives mode 0 and a wait of 5 seconds. Without a third field the earlier wait
        // stays, but it still passes the limits below: 0 or less becomes 5, and 45 becomes 30.
        v.ExclusiveMode = std::max(0, text::ToIntC(f[1]));
        if (f.size() > 2) v.LockWaitSeconds = text::ToIntC(f[2]);
        if (v.LockWaitSeconds <= 0) v.LockWaitSeconds = 5;
        if (v.LockWaitSeconds > 30) v.LockWaitSeconds = 30;
        break;
      case 7:
        // A switch is only raised here: a value other than "1" leaves what was set before, it does
        // not clear it.
        if (f[1] == u"1") v.WebCommunicationDisabled = true;
        break;
      case 9:
        if (f[1] == u"1") v.AutoUpdateOff = true;
        break;
      case 10:
        // The test of the old value means a repeated key 10 line tells the view only once.
        if (f[1] == u"1" && !v.ManualIsLocal) {
          v.ManualIsLocal = true;
          program.View().MarkManualLocal();
        }
        break;
      default:
        break;
    }
  }
  return 0;
}

bool ChangeFlags::Any() const { return std::ranges::any_of(set, [](bool b) { return b; }); }

bool SaveReport::AllWritten() const {
  // Only a negative result of a kind that was tried counts as a failure, so a report with nothing
  // attempted is all written.
  for (int k = 0; k < kKindCount; ++k)
    if (attempted[k] && result[k] < 0) return false;
  return true;
}

std::u16string_view KindFile(Kind k) {
  switch (k) {
    case kTerminalKind: return kTerminalSettingsPath;
    case kCounterKind: return kCounterSettingsPath;
    case kCataloguingKind: return kCataloguingSettingsPath;
    case kMenuAssignmentKind: return kAssignmentPath;
    default: return {};
  }
}

std::vector<std::u16string> SaveReport::FailureMessages() const {
  std::vector<std::u16string> out;
  for (int k = 0; k < kKindCount; ++k) {
    if (!attempted[k] || result[k] >= 0) continue;
    // A lock that was not obtained has its own first line and no reason after it. Other failures
    // start with the write message and end with the lock refusal or the drive's reason.
    const std::u16string named = std::u16string(result[k] == kTerminalLockNotObtained ? kCounterLockMessage
                                                                                      : kWriteFailedMessage) +
                                 u"\n" + std::u16string(KindFile(Kind(k)));
    if (result[k] == runtime::kLockNotWritable) {
      out.push_back(named + u"\n" + runtime::LockRefusalText());
    } else {
      // A refused data write, in every mode: the drive's reason too.
      out.push_back(result[k] == kTerminalLockNotObtained ? named : fs::WithWriteFailure(named, KindFile(Kind(k))));
    }
  }
  return out;
}

SaveReport SaveChangedKinds(runtime::ProgramServices& program, const TerminalEdits& edits, ChangeFlags& flags) {
  SaveReport report;
  for (int k = 0; k < kKindCount; ++k) {
    // A kind passed over keeps attempted false and result 0 from the report's initial values.
    if (!flags.set[k]) continue;
    int rc = 0;
    switch (Kind(k)) {
      case kTerminalKind: rc = SaveTerminalSettings(edits.terminal); break;
      case kMenuAssignmentKind: rc = SaveMenuAssignment(edits.assignment); break;
      case kCounterKind: rc = SaveCounterSettings(program, edits.counter); break;
      case kCataloguingKind: rc = SaveCataloguingSettings(program, edits.cataloguing); break;
      default: break;
    }
    report.attempted[k] = true;
    report.result[k] = rc;
    if (rc >= 0) {
      flags.set[k] = false;
    } else {
      program.log.WriteLog({7, std::u16string(kWriteFailedEvent), u"006", u"設定ファイル更新・失敗",
                            std::u16string(KindFile(Kind(k)))});
    }
  }
  return report;
}

std::vector<std::u16string> BackupDriveList() {
  std::vector<std::u16string> out{std::u16string(kNoBackup)};
  for (char16_t c = u'C'; c <= u'Z'; ++c) {
    std::u16string letter(1, c);
    if (fs::DrivePresent(letter + u":")) out.push_back(letter);
  }
  return out;
}

const std::array<std::u16string_view, kPresetCount>& PresetNames() {
  static constexpr std::array<std::u16string_view, kPresetCount> kNames = {
      u"リセット", u"毎日",     u"月水金曜日（隔日）", u"火木土曜日（隔日）", u"毎月曜日", u"毎火曜日",
      u"毎水曜日", u"毎木曜日", u"毎金曜日",           u"毎土曜日",           u"毎日曜日"};
  return kNames;
}

bool ApplyPreset(BackupSet& days, int preset, std::u16string_view drive) {
  // Tested before the preset, so even the emptying preset 0 does nothing without a drive.
  if (drive.empty()) return false;
  if (preset < 0 || preset >= kPresetCount) preset = 0;
  auto put = [&](std::initializer_list<int> which) {
    for (int d : which) days[d] = std::u16string(drive);
  };
  switch (preset) {
    case 0: days.fill(u""); break;
    case 1: put({0, 1, 2, 3, 4, 5, 6}); break;
    case 2: put({0, 2, 4}); break;
    case 3: put({1, 3, 5}); break;
    // Presets 4 to 10 are single days, Monday first: 4 fills cell 0 and 10 fills cell 6.
    default: put({preset - 4}); break;
  }
  return true;
}

int CyclePage(int index, int count, int step) {
  if (count <= 0) return 0;
  // C++ keeps the sign in a remainder, hence the second count: from page 0 of 5 with step -1, -1 %
  // 5 is -1, and adding 5 gives 4.
  return ((index + step) % count + count) % count;
}

Bounds ScaleAboutCentre(Bounds b, double factor, int designWidth, int designHeight) {
  int w = static_cast<int>(b.width * factor), h = static_cast<int>(b.height * factor);
  w = std::max(w, designWidth);
  h = std::max(h, designHeight);
  // Uses the old width, so it must run before b.width is replaced. Left 50 and width 100 at factor
  // 1.25 give width 125 and left 50 - 12 = 38.
  b.left -= (w - b.width) / 2;
  b.top -= (h - b.height) / 2;
  b.width = w;
  b.height = h;
  return b;
}

}  // namespace settings::tanmatu
