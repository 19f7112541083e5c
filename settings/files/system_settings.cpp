/*
 * Converts the system settings file between comma lines and a SystemSettings value, and creates,
 * loads and saves it. A load first makes sure a file exists, parses it in file order, and copies
 * some of the values into the running program's own settings. A save regenerates keys 1 to 10 from
 * the struct and replaces the file under a lock, so lines with other keys are not carried over.
 * Parsing and line building touch no disk.
 */
#include "settings/files/system_settings.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"

namespace settings {
namespace {

// key 4's kinds 1..4 and key 5's kinds 1..3 are kept; anything else is the
// standard 10-digit layout.
int32_t BookKindToWrite(int32_t kind) { return kind >= 1 && kind <= 4 ? kind : 0; }
// The limit differs from the book kinds: 4 stays 4 for a book but becomes 0 for a user.
int32_t UserKindToWrite(int32_t kind) { return kind >= 1 && kind <= 3 ? kind : 0; }

std::u16string Flag(bool on) { return on ? u"1" : u"0"; }

// "k," then each field and a comma, up to the first empty field.
std::u16string KeyLine(int key, const std::vector<std::u16string>& fields) {
  std::u16string line = text::IntToText(key) + u",";
  for (const std::u16string& field : fields) {
    // Fields are positional, so nothing may follow a gap: mode 1 with an empty wait text gives
    // "3,1,", and an empty layout field drops those after it.
    if (field.empty()) break;
    line += field;
    line += u',';
  }
  return line;
}

}  // namespace

text::StringList SystemDefaultLines(SystemDefaultWriter writer) {
  const bool system = writer == SystemDefaultWriter::kSystemProgram;
  text::StringList lines;
  // The two writers differ here and in keys 8 and 10, which only the system program's default
  // contains.
  lines.Add(system ? u"1,1," : u"1,0,");
  lines.Add(u"2,0,");
  lines.Add(u"3,0,5,");
  // The parser reads the kind and the eight fields after it; the last four zeros are not read, and
  // a save leaves them out.
  lines.Add(u"4,0,10,1,1,2,3,5,6,0,0,0,0,0");
  lines.Add(u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,");
  lines.Add(u"6,3,");
  lines.Add(u"7,0,");
  if (system) lines.Add(u"8,6,");
  lines.Add(u"9,0,");
  if (system) lines.Add(u"10,0,");
  return lines;
}

SystemSettings ParseSystemSettings(const text::StringList& lines) {
  SystemSettings s;
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    for (size_t i = 1; i < f.size(); ++i) {
      // A field that is present but empty becomes "0", while one beyond the end of the line stays
      // empty through field() below. The difference matters on saving, where an empty field ends
      // the line.
      if (f[i].empty()) f[i] = u"0";
    }
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::u16string(); };
    switch (text::ToIntC(f[0])) {
      // Flags compare the text with "1" exactly, so a value such as "2" or "01" counts as off.
      case 1: s.MenuAuthentication = f[1] == u"1" ? 1 : 0; break;
      case 2: s.DuplicateStartPolicy = text::ToIntC(f[1]); break;
      case 3:
        s.ExclusiveMode = text::ToIntC(f[1]);
        s.LockWaitText = field(2);
        break;
      case 4:
        s.BookBarcodeKind = text::ToIntC(f[1]);
        for (size_t i = 0; i < s.BookBarcodeFields.size(); ++i) {
          s.BookBarcodeFields[i] = field(i + 2);
        }
        break;
      case 5:
        s.UserBarcodeKind = text::ToIntC(f[1]);
        for (size_t i = 0; i < s.UserBarcodeFields.size(); ++i) {
          s.UserBarcodeFields[i] = field(i + 2);
        }
        break;
      case 7: s.WebCommunicationDisabled = f[1] == u"1"; break;
      case 9:
        s.AutoUpdateOff = f[1] == u"1";
        // Depends on line order: with "7,1," before the key 9 line the mark stays off, and with
        // the key 9 line first it is on. Once set, no later line clears it.
        if (!s.WebCommunicationDisabled) s.CommunicationMarkShown = true;
        break;
      case 10: s.ManualIsLocal = f[1] == u"1"; break;
      default: break;  // 6 is forced below; 8, 15 and others are not the editor's
    }
  }
  // Set after the loop so that it wins over whatever the file says; a save then writes "6,3,".
  s.WebDataSource = 3;
  return s;
}

text::StringList SystemSettingsLines(const SystemSettings& s) {
  text::StringList lines;
  lines.Add(KeyLine(1, {Flag(s.MenuAuthentication == 1)}));
  lines.Add(KeyLine(2, {text::IntToText(s.DuplicateStartPolicy)}));
  lines.Add(KeyLine(3, {text::IntToText(s.ExclusiveMode), s.LockWaitText}));
  std::vector<std::u16string> book{text::IntToText(BookKindToWrite(s.BookBarcodeKind))};
  book.insert(book.end(), s.BookBarcodeFields.begin(), s.BookBarcodeFields.end());
  lines.Add(KeyLine(4, book));
  std::vector<std::u16string> user{text::IntToText(UserKindToWrite(s.UserBarcodeKind))};
  user.insert(user.end(), s.UserBarcodeFields.begin(), s.UserBarcodeFields.end());
  lines.Add(KeyLine(5, user));
  lines.Add(KeyLine(6, {text::IntToText(s.WebDataSource)}));
  lines.Add(KeyLine(7, {Flag(s.WebCommunicationDisabled)}));
  // Key 8 has no member in SystemSettings, so a different value in the file is replaced by 6 on
  // saving.
  lines.Add(KeyLine(8, {u"6"}));
  lines.Add(KeyLine(9, {Flag(s.AutoUpdateOff)}));
  lines.Add(KeyLine(10, {Flag(s.ManualIsLocal)}));
  return lines;
}

int WriteSystemDefaultFile(runtime::ProgramServices& program, SystemDefaultWriter writer) {
  if (fs::FileExists(kSystemSettingsPath)) return 0;
  // A failed write returns before the log call, so the log records only defaults that were saved.
  if (fs::SaveStringList(kSystemSettingsPath, SystemDefaultLines(writer)) < 0) return -1;
  if (writer == SystemDefaultWriter::kSystemProgram) {
    program.log.WriteLog({5, u"002", u"502", u"システム設定ファイルを初期化", u"－"});
  } else {
    program.log.WriteLog({5, u"001", u"502", u"システム設定ファイル", u"初期化"});
  }
  return fs::FileExists(kSystemSettingsPath) ? 1 : -1;
}

int LoadSystemSettings(runtime::ProgramServices& program, SystemSettings& settings,
                       bool* defaultWritten) {
  const int written = WriteSystemDefaultFile(program, SystemDefaultWriter::kSystemProgram);
  // Reported before the failure return below, so the caller learns of a new default file even when
  // reading it fails.
  if (defaultWritten) *defaultWritten = written == 1;
  text::StringList lines;
  // On failure `settings` keeps the caller's values, as it is assigned only after the lines were
  // read.
  if (written < 0 || runtime::LoadForRewrite(kSystemSettingsPath, lines) < 0) return -1;
  settings = ParseSystemSettings(lines);
  // The editor's own run works with what it loaded (its lock wait unbounded).
  runtime::SettingsValues& v = program.values;
  // SaveSystemSettings does not refresh these values, so an edited ExclusiveMode reaches this run
  // only with the next load.
  v.ExclusiveMode = settings.ExclusiveMode;
  v.LockWaitSeconds = text::ToIntC(settings.LockWaitText);
  v.WebCommunicationDisabled = settings.WebCommunicationDisabled;
  v.AutoUpdateOff = settings.AutoUpdateOff;
  v.ManualIsLocal = settings.ManualIsLocal;
  return 0;
}

int SaveSystemSettings(runtime::ProgramServices& program, const SystemSettings& settings) {
  const text::StringList lines = SystemSettingsLines(settings);
  const int rc = runtime::RunLocked(program, kSystemSettingsLock, 1, [&] {
    // A refused check gives the same -2 as a failed write, so the caller cannot tell the two
    // apart.
    if (runtime::CheckRewritable(kSystemSettingsPath) < 0) return -2;
    return fs::SaveStringList(kSystemSettingsPath, lines) < 0 ? -2 : 0;
  });
  return rc == runtime::kLockNotObtained ? -1 : rc;
}

}  // namespace settings
