// The system settings file \BXGYO\BXI\bxsysenv41.txt as its editor and the
// writers of its default file see it: plain values in, lines out. Knows no
// form; the programs bind their controls to SystemSettings.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"

namespace settings {

inline constexpr std::u16string_view kSystemSettingsPath = u"\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kSystemSettingsLock = u"bxsysenv";

inline constexpr std::u16string_view kSystemDefaultMessage =
    u"システム設定ファイルを初期化しました。";
inline constexpr std::u16string_view kSystemLockMessage = u"他の端末により排他抑制されました！";
inline constexpr std::u16string_view kSystemSavedMessage = u"更新しました。";

// What the editor holds of each key. Texts stay texts where the editor
// shows the file's text (the wait box, the barcode layouts).
struct SystemSettings {
  int32_t MenuAuthentication = 1;      // key 1: 1 on
  int32_t DuplicateStartPolicy = 0;    // key 2: chosen index, -1 none
  int32_t ExclusiveMode = 0;           // key 3 field 1
  std::u16string LockWaitText = u"5";  // key 3 field 2, as typed
  // Before a file is read both layouts are the standard 10-digit ones, with
  // the reserved field 0 and no custom user-kind values.
  int32_t BookBarcodeKind = 0;         // key 4 field 1
  std::array<std::u16string, 8> BookBarcodeFields{  // key 4 fields 2..9
      u"10", u"1", u"1", u"2", u"3", u"5", u"6", u"0"};
  int32_t UserBarcodeKind = 0;         // key 5 field 1
  std::array<std::u16string, 16> UserBarcodeFields{  // key 5 fields 2..17
      u"10", u"1", u"1", u"1", u"1", u"2", u"3", u"5", u"2", u"7", u"4", u"0"};
  int32_t WebDataSource = 3;           // key 6
  bool WebCommunicationDisabled = false;  // key 7
  bool AutoUpdateOff = false;             // key 9
  bool ManualIsLocal = false;             // key 10
  // The "◆" mark shown and the automatic-check buttons enabled: decided when
  // the key 9 line is read, by whether key 7 had turned communication off by
  // then (a key 9 line before key 7 leaves them on).
  bool CommunicationMarkShown = false;
};

// Which program writes a missing file.
enum class SystemDefaultWriter { kSystemProgram, kSchoolProgram };

// The default file's lines as the writer writes them.
text::StringList SystemDefaultLines(SystemDefaultWriter writer);

// The editor's load of the file's lines: lines with a field after the key,
// in file order (a later line wins), an empty field taken as "0", key 6
// forced to 3. Keys the editor does not know are passed over; a layout
// line's fields replace the whole layout (fields it lacks become empty).
SystemSettings ParseSystemSettings(const text::StringList& lines);

// The lines a save writes: keys 1 to 10, every field followed by a comma,
// stopping at the first empty field.
text::StringList SystemSettingsLines(const SystemSettings& settings);

// Writes the default file when the file is missing and logs it as the
// writer does. 1 written, 0 already there, -1 still missing afterwards.
int WriteSystemDefaultFile(runtime::ProgramServices& program, SystemDefaultWriter writer);

// The editor's load: the default file of the system settings program when
// missing (its result tells the caller to show kSystemDefaultMessage), then
// the file. 0 read, -1 missing even after the default write.
int LoadSystemSettings(runtime::ProgramServices& program, SystemSettings& settings,
                       bool* defaultWritten = nullptr);

// Rewrites the file from `settings` under the lock "bxsysenv" when the
// ExclusiveMode read at start is above 0. 0 written; -1 lock not obtained
// (file untouched); -2 the file could not be written, or is there but
// cannot be read (left as it is).
int SaveSystemSettings(runtime::ProgramServices& program, const SystemSettings& settings);

}  // namespace settings
