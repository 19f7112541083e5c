/*
 * Keeps three comma-separated settings files on the local drive in step with plain structs. Each
 * file has a parser, a line builder whose output that parser reads back, and a load and save pair.
 * Loading writes default lines when the file is missing and refuses one that is there but
 * unreadable; saving checks that same condition before it replaces anything. The terminal settings
 * are also copied into the program's shared values and saved without a lock, while the counter and
 * cataloguing options are saved under a named lock.
 */
#include "settings/files/terminal_settings.h"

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

std::u16string Digit(bool on) { return on ? u"1" : u"0"; }

// Field 0 holds the key, so flags start at index 1. A field missing from a short line counts as
// off, and the test is on the text, so "01" is off too.
bool IsOne(const std::vector<std::u16string>& f, size_t i) {
  return i < f.size() && f[i] == u"1";
}

text::StringList ListOf(std::initializer_list<std::u16string_view> lines) {
  text::StringList list;
  for (std::u16string_view line : lines) list.Add(std::u16string(line));
  return list;
}

// Parser and line builder both go through this mapping, so a key means the same field in each. The
// pointer leads into `s` and is good for as long as `s` lives. A key outside 1..9 gives null,
// which a caller taking keys from a file must test.
int32_t* TerminalField(TerminalSettings& s, int32_t key) {
  switch (key) {
    case 1: return &s.TerminalNumber;
    case 2: return &s.StartMenuKind;
    case 3: return &s.CategoryFirstPage;
    case 4: return &s.TouchMode;
    case 5: return &s.TerminalMenuAuthentication;
    case 6: return &s.ClockAtStart;
    case 7: return &s.ExitBackupOn;
    case 8: return &s.ExitBackupSet;
    case 9: return &s.SpreadsheetKind;
    default: return nullptr;
  }
}

// Reads the file, creating it from `defaults` first when it is missing.
int LoadOrCreate(std::u16string_view path, const text::StringList& defaults,
                 text::StringList& lines) {
  lines.Clear();
  // An unreadable file ends the load here, before the defaults could be written over it; a missing
  // one passes and is created next.
  if (runtime::LoadForRewrite(path, lines) < 0) return -1;
  // The result of the write is dropped because the existence test after it decides.
  if (!fs::FileExists(path)) (void)fs::SaveStringList(path, defaults);
  if (!fs::FileExists(path)) return -1;
  return runtime::LoadForRewrite(path, lines) < 0 ? -1 : 0;
}

// A file there that cannot be read is left as it is: -2 as a failed write.
int Save(std::u16string_view path, const text::StringList& lines) {
  if (runtime::CheckRewritable(path) < 0) return -2;
  return fs::SaveStringList(path, lines) < 0 ? -2 : 0;
}

// A local file whose lock still lives on the shared drive.
int SaveUnderLock(runtime::ProgramServices& program, std::u16string_view lock,
                  int32_t threshold, std::u16string_view path, const text::StringList& lines) {
  // Save runs inside the lock, so its readability check and its write are both covered.
  const int rc = runtime::RunLocked(program, lock, threshold, [&] { return Save(path, lines); });
  return rc == runtime::kLockNotObtained ? kTerminalLockNotObtained : rc;
}

}  // namespace

text::StringList TerminalDefaultLines(TerminalDefaultWriter writer) {
  text::StringList lines =
      ListOf({u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"});
  // Index 1 is key 2, so a file created this way starts with StartMenuKind 1 instead of 0.
  if (writer == TerminalDefaultWriter::kSchoolProgram) lines[1] = u"2,1";
  return lines;
}

TerminalSettings ParseTerminalSettings(const text::StringList& lines, TerminalSettings initial) {
  // Keys the file lacks keep the value from `initial`; an empty list gives `initial` back
  // unchanged.
  TerminalSettings s = initial;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2 || f.size() > 10) continue;
    // A key with no leading number reads as 0, gets null from TerminalField and is skipped. The
    // value is stored without a range check.
    if (int32_t* field = TerminalField(s, text::ToIntC(f[0]))) *field = text::ToIntC(f[1]);
  }
  return s;
}

text::StringList TerminalSettingsLines(const TerminalSettings& settings) {
  // TerminalField hands out a writable pointer, so it needs a copy of the const argument.
  TerminalSettings s = settings;
  text::StringList lines;
  for (int32_t key = 1; key <= 9; ++key) {
    // The pointer is used untested because the loop bounds match the cases of TerminalField; a
    // tenth key needs a case there first.
    lines.Add(text::IntToText(key) + u"," + text::IntToText(*TerminalField(s, key)));
  }
  return lines;
}

int LoadTerminalSettings(runtime::ProgramServices& program, int32_t callMode,
                         TerminalSettings& settings, TerminalInit* init) {
  // Set before the first return, so the caller finds kNone also when the file is unreadable.
  if (init) *init = TerminalInit::kNone;
  bool written = true;
  text::StringList lines;
  // A file that is there but cannot be read is neither used nor replaced.
  if (runtime::LoadForRewrite(kTerminalSettingsPath, lines) < 0) return kTerminalUnreadable;
  if (!fs::FileExists(kTerminalSettingsPath)) {
    // For these two modes `lines` stays empty: an empty file is written, and the parse below
    // leaves `settings` as passed in.
    if (callMode != 110 && callMode != 111) {
      lines = TerminalDefaultLines(TerminalDefaultWriter::kTerminalProgram);
    }
    // A file that could not be written is not logged as initialised; this
    // run goes on with the default values all the same.
    written = fs::SaveStringList(kTerminalSettingsPath, lines) >= 0;
    const bool sub = program.values.ReadOnlyTerminal == 1;
    if (written && sub) {
      program.log.WriteLog({5, u"001", u"501", u"端末設定ファイルを初期化",
                            u"端末番号の変更が必要－"});
    } else if (written) {
      program.log.WriteLog({5, u"002", u"501", u"端末設定ファイルを初期化", u"－"});
    }
    // Needs a successful write, so together with -2 the caller still sees kNone and has no
    // initialisation to announce.
    if (init && written) *init = sub ? TerminalInit::kSubTerminal : TerminalInit::kMainTerminal;
  }
  // `settings` is both the starting point and the target, so what the caller passed in survives
  // for keys without a line.
  settings = ParseTerminalSettings(lines, settings);
  runtime::SettingsValues& v = program.values;
  v.TerminalNumber = settings.TerminalNumber;
  v.StartMenuKind = settings.StartMenuKind;
  v.CategoryFirstPage = settings.CategoryFirstPage;
  v.TouchMode = settings.TouchMode;
  v.TerminalMenuAuthentication = settings.TerminalMenuAuthentication;
  v.ClockAtStart = settings.ClockAtStart;
  v.ExitBackupSet = settings.ExitBackupSet;
  v.SpreadsheetKind = settings.SpreadsheetKind;
  return written ? 0 : -2;
}

int LoadExitBackupSet(const TerminalSettings& settings, BackupSet& days) {
  // With the exit backup off the grid is cleared, so cells from an earlier load do not linger.
  if (settings.ExitBackupOn == 0) {
    days = BackupSet{};
    return 0;
  }
  return LoadBackupSet(settings.ExitBackupSet, days);
}

int SaveTerminalSettings(const TerminalSettings& settings) {
  return Save(kTerminalSettingsPath, TerminalSettingsLines(settings));
}

int WriteTerminalDefaultBySchool(runtime::ProgramServices& program) {
  if (fs::FileExists(kTerminalSettingsPath)) return 0;
  // Save reports its failures as -2; this function's callers get -1 for them.
  if (Save(kTerminalSettingsPath, TerminalDefaultLines(TerminalDefaultWriter::kSchoolProgram)) <
      0) {
    return -1;
  }
  program.log.WriteLog({5, u"002", u"501", u"端末設定ファイル", u"初期化"});
  return 1;
}

// Counter options.

text::StringList CounterDefaultLines() {
  return ListOf({u"1,4", u"2,0,0,0,0", u"3,0", u"4,0,0,0,0,0,0"});
}

CounterSettings ParseCounterSettings(const text::StringList& lines) {
  CounterSettings s;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2 || f[0].empty()) continue;
    switch (text::ToIntC(f[0])) {
      case 1: {
        const int32_t timer = text::ToIntC(f[1]);
        // An out-of-range number becomes 0, not the struct's default: "1,9" gives 0, while a file
        // without a line for key 1 leaves 4.
        s.CounterTimer = timer >= 0 && timer <= 8 ? timer : 0;
        break;
      }
      case 2:
        // Every flag is set again from this line, so a short one turns the rest off: "2,1" gives
        // on, off, off, off.
        for (size_t n = 0; n < s.CounterPrivacy.size(); ++n) s.CounterPrivacy[n] = IsOne(f, n + 1);
        break;
      case 3: s.CounterLoanStatus = IsOne(f, 1); break;
      case 4:
        for (size_t n = 0; n < s.CounterChecks.size(); ++n) s.CounterChecks[n] = IsOne(f, n + 1);
        break;
      default: break;
    }
  }
  return s;
}

text::StringList CounterSettingsLines(const CounterSettings& s) {
  text::StringList lines;
  // The same limits as in the parser, so the number written is the number read back.
  const int32_t timer = s.CounterTimer >= 0 && s.CounterTimer <= 8 ? s.CounterTimer : 0;
  lines.Add(u"1," + text::IntToText(timer));
  // Each flag is one digit at 1-based position 3, 5, 7, ... of its template.
  std::u16string privacy = u"2,0,0,0,0";
  for (size_t n = 0; n < s.CounterPrivacy.size(); ++n) {
    // Flag n sits at index 2 + 2n, so the four flags use 2, 4, 6 and 8 of a nine-character
    // template. A larger array needs a longer template, or the write runs past its end.
    if (s.CounterPrivacy[n]) privacy[2 + 2 * n] = u'1';
  }
  lines.Add(privacy);
  lines.Add(s.CounterLoanStatus ? u"3,1" : u"3,0");
  std::u16string checks = u"4,0,0,0,0,0,0";
  for (size_t n = 0; n < s.CounterChecks.size(); ++n) {
    if (s.CounterChecks[n]) checks[2 + 2 * n] = u'1';
  }
  lines.Add(checks);
  return lines;
}

int LoadCounterSettings(CounterSettings& settings) {
  text::StringList lines;
  if (LoadOrCreate(kCounterSettingsPath, CounterDefaultLines(), lines) < 0) return -1;
  // Assigned after the load has succeeded, so a failure leaves the caller's settings as they were.
  settings = ParseCounterSettings(lines);
  return 0;
}

int SaveCounterSettings(runtime::ProgramServices& program, const CounterSettings& settings) {
  return SaveUnderLock(program, kCounterSettingsLock, 2, kCounterSettingsPath,
                       CounterSettingsLines(settings));
}

// Cataloguing options.

text::StringList CataloguingDefaultLines() {
  return ListOf({u"1,1", u"2,1", u"3,0", u"4,1", u"5,1", u"6,1", u"7,0", u"8,11", u"9,3",
                 u"10,2", u"11,0"});
}

CataloguingSettings ParseCataloguingSettings(const text::StringList& lines) {
  CataloguingSettings s;
  // Entry i belongs to key i + 1, and the order must match the array in CataloguingSettingsLines;
  // swapping two entries in one place would exchange the two options on a save and reload.
  bool* flags[] = {&s.LoadOwnLibraryData, &s.NdlOpacSearch,         &s.SchoolNumberCheck,
                   &s.AddToNewArrivals,   &s.OwnDataMissingWarning, &s.OwnDataAutoFill,
                   &s.AutoFurigana};
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    const int32_t key = text::ToIntC(f[0]);
    const int32_t value = text::ToIntC(f[1]);
    if (key >= 1 && key <= 7) {
      *flags[key - 1] = value == 1;
    } else if (key == 8) {
      // "CE" as written: 10 is C alone, 1 (from "01") E alone, 0 neither.
      s.ClassReplacementC = value != 0 && value != 1;
      // The default 11 turns both on, and so does any number other than 0, 1 and 10.
      s.ClassReplacementE = value != 0 && value != 10;
    } else if (key == 10) {
      s.BookSymbolAuto = value;
    } else if (key == 11) {
      s.OverwriteConfirm = value == 1;
    }
  }
  // Key 9 has no branch above: whatever the file says, the range is 3, and the line builder writes
  // a fixed "9,3".
  s.WebDataRange = 3;
  return s;
}

text::StringList CataloguingSettingsLines(const CataloguingSettings& s) {
  const bool flags[] = {s.LoadOwnLibraryData, s.NdlOpacSearch,         s.SchoolNumberCheck,
                        s.AddToNewArrivals,   s.OwnDataMissingWarning, s.OwnDataAutoFill,
                        s.AutoFurigana};
  text::StringList lines;
  for (int32_t key = 1; key <= 7; ++key) {
    lines.Add(text::IntToText(key) + u"," + Digit(flags[key - 1]));
  }
  // Both digits share one field: C on and E off gives "8,10", which the parser reads as the number
  // 10.
  lines.Add(u"8," + Digit(s.ClassReplacementC) + Digit(s.ClassReplacementE));
  lines.Add(u"9,3");
  lines.Add(u"10," + text::IntToText(s.BookSymbolAuto));
  lines.Add(u"11," + Digit(s.OverwriteConfirm));
  return lines;
}

int LoadCataloguingSettings(CataloguingSettings& settings) {
  text::StringList lines;
  if (LoadOrCreate(kCataloguingSettingsPath, CataloguingDefaultLines(), lines) < 0) return -1;
  settings = ParseCataloguingSettings(lines);
  return 0;
}

int SaveCataloguingSettings(runtime::ProgramServices& program,
                            const CataloguingSettings& settings) {
  return SaveUnderLock(program, kCataloguingSettingsLock, 1, kCataloguingSettingsPath,
                       CataloguingSettingsLines(settings));
}

}  // namespace settings
