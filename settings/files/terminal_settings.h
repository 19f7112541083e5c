// The three terminal-local settings files of C:\BX41LENV: the terminal
// settings (bxtanmatu.txt), the counter options (bxtanmatu_counter.txt) and
// the cataloguing options (bxtanmatu_zousyo.txt). Plain values in and out;
// the terminal settings program binds its controls to these structs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"
#include "runtime/files/result.h"
#include "settings/files/backup_set.h"

namespace settings {

inline constexpr std::u16string_view kTerminalSettingsPath = u"C:\\BX41LENV\\bxtanmatu.txt";
inline constexpr std::u16string_view kCounterSettingsPath =
    u"C:\\BX41LENV\\bxtanmatu_counter.txt";
inline constexpr std::u16string_view kCataloguingSettingsPath =
    u"C:\\BX41LENV\\bxtanmatu_zousyo.txt";
inline constexpr std::u16string_view kCounterSettingsLock = u"kasitanmatu";
inline constexpr std::u16string_view kCataloguingSettingsLock = u"bxztanmatu";

inline constexpr std::u16string_view kTerminalInitMessage =
    u"この端末の端末設定ファイルを初期化しました。";
inline constexpr std::u16string_view kTerminalSubInitMessage =
    u"この端末をサブ端末として初期化しました。\n正しい端末番号に変更して下さい。";
inline constexpr std::u16string_view kTerminalInitBySchoolMessage =
    u"この端末の端末設定ファイルを初期化しました。\n設定変更は｛端末設定｝で行って下さい。";
inline constexpr std::u16string_view kCounterLockMessage =
    u"排他抑制により、ファイルを更新できませんでした！";

inline constexpr int kTerminalLockNotObtained = runtime::kLockNotObtained;
inline constexpr int kTerminalUnreadable = -1;

// bxtanmatu.txt, keys 1..9 in order.
struct TerminalSettings {
  int32_t TerminalNumber = 0;
  int32_t StartMenuKind = 0;
  int32_t CategoryFirstPage = 0;
  int32_t TouchMode = 0;
  int32_t TerminalMenuAuthentication = 0;
  int32_t ClockAtStart = 0;
  int32_t ExitBackupOn = 0;
  int32_t ExitBackupSet = 0;
  int32_t SpreadsheetKind = 0;
};

enum class TerminalDefaultWriter { kTerminalProgram, kSchoolProgram };
text::StringList TerminalDefaultLines(TerminalDefaultWriter writer);

// Lines of 2 to 10 fields, key and value read the C way; a later line of a
// key wins, unknown keys are passed over. Starts from `initial`.
TerminalSettings ParseTerminalSettings(const text::StringList& lines,
                                       TerminalSettings initial = {});
text::StringList TerminalSettingsLines(const TerminalSettings& settings);

// What LoadTerminalSettings did about a missing file.
enum class TerminalInit { kNone, kMainTerminal, kSubTerminal };

// The terminal settings program's load. A missing file is written with the
// nine default lines (empty for CallMode 110 and 111) and logged; `init`
// tells the caller which message to show. Fills `settings` and the
// program's terminal values. 0; -2 when the missing file could not be
// written (nothing logged, the defaults are used for this run); -1 when
// the file is there but cannot be read (kTerminalUnreadable: nothing
// written, `settings` and the program's values unchanged, and the caller
// shows its failure message).
int LoadTerminalSettings(runtime::ProgramServices& program, int32_t callMode,
                         TerminalSettings& settings, TerminalInit* init = nullptr);
// The weekday grid of the exit backup set after the load: the set of
// ExitBackupSet when ExitBackupOn is not 0 (LoadBackupSet's result; the grid
// stays empty for a missing or broken set), else seven empty cells and 0.
int LoadExitBackupSet(const TerminalSettings& settings, BackupSet& days);
// Writes the nine lines (no lock: the file is the terminal's own).
// 0 written, -2 the file could not be written or is there but cannot be
// read (left as it is).
int SaveTerminalSettings(const TerminalSettings& settings);
// The school settings program's default file when missing, with its record.
// 1 written (show kTerminalInitBySchoolMessage), 0 already there, -1 failed.
int WriteTerminalDefaultBySchool(runtime::ProgramServices& program);

// bxtanmatu_counter.txt.
struct CounterSettings {
  int32_t CounterTimer = 4;              // 0..8
  std::array<bool, 4> CounterPrivacy{};  // title shown, printed; name shown, printed
  bool CounterLoanStatus = false;
  std::array<bool, 6> CounterChecks{};   // kintai, kyouka, heika, zyoseki, kari, mitouroku
};

text::StringList CounterDefaultLines();
CounterSettings ParseCounterSettings(const text::StringList& lines);
// Fixed field counts; each flag one digit at its place in the template.
text::StringList CounterSettingsLines(const CounterSettings& settings);
// Creates the default file when missing (nothing logged), then reads it.
// 0 read, -1 missing afterwards.
int LoadCounterSettings(CounterSettings& settings);
// Under the lock "kasitanmatu" from ExclusiveMode 2. 0 written; -999 lock
// not obtained (show kCounterLockMessage; file untouched); -2 write failed
// or a file there that cannot be read (left as it is).
int SaveCounterSettings(runtime::ProgramServices& program, const CounterSettings& settings);

// bxtanmatu_zousyo.txt.
struct CataloguingSettings {
  bool LoadOwnLibraryData = true;     // key 1
  bool NdlOpacSearch = true;          // 2
  bool SchoolNumberCheck = false;     // 3
  bool AddToNewArrivals = true;       // 4
  bool OwnDataMissingWarning = true;  // 5
  bool OwnDataAutoFill = true;        // 6
  bool AutoFurigana = false;          // 7
  bool ClassReplacementE = true;      // 8, second digit: Ｅ→726.6
  bool ClassReplacementC = true;      // 8, first digit: Ｃ→726.1
  int32_t WebDataRange = 3;           // 9, always 3
  int32_t BookSymbolAuto = 2;         // 10, the chosen entry
  bool OverwriteConfirm = false;      // 11
};

text::StringList CataloguingDefaultLines();
// Key 8 is read in the order it is written: the C digit, then the E digit.
CataloguingSettings ParseCataloguingSettings(const text::StringList& lines);
text::StringList CataloguingSettingsLines(const CataloguingSettings& settings);
// As LoadCounterSettings. 0 or -1.
int LoadCataloguingSettings(CataloguingSettings& settings);
// Under the lock "bxztanmatu" from ExclusiveMode 1. 0 written; -999 lock not
// obtained (nothing shown, file untouched); -2 write failed or a file there
// that cannot be read.
int SaveCataloguingSettings(runtime::ProgramServices& program,
                            const CataloguingSettings& settings);

}  // namespace settings
