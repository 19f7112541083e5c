// The terminal settings program's logic without its form: its own system
// settings reader, the change flags, the one save routine and what it
// reports, the backup drive list and presets, and the gesture rules.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/services/program_services.h"
#include "settings/files/backup_set.h"
#include "settings/files/terminal_settings.h"
#include "settings/tanmatu/menu_page.h"

namespace settings::tanmatu {

inline constexpr std::u16string_view kSavedMessage = u"端末設定を更新しました。";
inline constexpr std::u16string_view kSaveQuestion = u"変更を保存しますか?";
inline constexpr std::u16string_view kSaveCaption = u"保存の確認";
inline constexpr std::u16string_view kWriteFailedMessage = u"保存できませんでした！";
inline constexpr std::u16string_view kNoDriveMessage = u"バックアップ先ドライブを指定してください。";
inline constexpr std::u16string_view kNoBackup = u"バックアップしない";
// The event of a failed write; the program's other records leave it free.
inline constexpr std::u16string_view kWriteFailedEvent = u"121";

// What the program's system reader found beside the values it sets.
struct LoginMarks {
  bool systemMenuAuthentication = false;  // key 1 is "1"
  bool userFileConfirmed = false;         // \BXGYO\BXI\scrt.bxi exists
  bool menuLevelFileConfirmed = false;    // \BXGYO\BXI\ninsyou41.bxi exists
};

// Keys 1, 3, 7, 9 and 10 of \BXGYO\BXI\bxsysenv41.txt into program.values
// (the manual mark through the view). 0; -2 the file is missing or unreadable.
int ReadOwnSystemSettings(runtime::ProgramServices& program, LoginMarks& marks);

// The kinds of settings the program saves, in the order it saves them.
enum Kind : int { kTerminalKind, kMenuAssignmentKind, kCounterKind, kCataloguingKind, kKindCount };

// One flag per kind, raised by a person's edits only.
struct ChangeFlags {
  std::array<bool, kKindCount> set{};
  bool Any() const;
  void Mark(Kind k) { set[k] = true; }
};

// What the save routine writes from.
struct TerminalEdits {
  TerminalSettings terminal;
  CounterSettings counter;
  CataloguingSettings cataloguing;
  MenuAssignment assignment;
};

struct SaveReport {
  // Per kind: false when not flagged; the writer's result when it ran.
  std::array<bool, kKindCount> attempted{};
  std::array<int, kKindCount> result{};
  bool AllWritten() const;
  // One message per failed kind, naming its file, in save order.
  std::vector<std::u16string> FailureMessages() const;
};

// The file each kind writes.
std::u16string_view KindFile(Kind k);

// Writes each flagged kind in order and clears the flag of each kind
// written; a failed kind keeps its flag and gets a record of severity 7
// naming its file. The others are written all the same.
SaveReport SaveChangedKinds(runtime::ProgramServices& program, const TerminalEdits& edits, ChangeFlags& flags);

// "バックアップしない", then each letter C to Z whose mapped drive is present.
std::vector<std::u16string> BackupDriveList();

// The schedule presets in list order.
inline constexpr int kPresetCount = 11;
const std::array<std::u16string_view, kPresetCount>& PresetNames();
// Puts `drive` into the preset's cells (an index outside 0..10 counts as
// 0, which empties all seven). False, nothing changed, when `drive` is empty.
bool ApplyPreset(BackupSet& days, int preset, std::u16string_view drive);

// The next page of a cyclic page control, `step` +1 or -1.
int CyclePage(int index, int count, int step);

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};
// The semicircle gestures: width and height times `factor` (truncated, not
// below the design size), about the centre (half the growth, truncated).
Bounds ScaleAboutCentre(Bounds b, double factor, int designWidth, int designHeight);

}  // namespace settings::tanmatu
