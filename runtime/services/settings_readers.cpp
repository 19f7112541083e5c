/*
 * Reads the system, terminal and school settings files and the read-only flag file into the
 * program's SettingsValues and shows parts of them on its start-up view. The three main readers
 * take their rules from the program's service profile, or the family's reference rules when its
 * row has none, and get their lines from one common loader. The system reader's school label and
 * leading zeros build on the school number and name held in the shared values, so a program using
 * them has to read the school settings first. A missing file is reported by a negative result,
 * except by ReadTerminalNumber, which logs and shows a message, and by the flag reader, which
 * returns the value it holds.
 */
#include "runtime/services/settings_readers.h"

#include <algorithm>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/result.h"

namespace runtime {
namespace {

using Fields = std::vector<std::u16string>;

// The common reading rule: the lines of at least two fields, split by the
// comma-text rule. False when the file is missing or cannot be read; both
// are the reader's missing case, so a broken file never half-starts a
// program on defaults.
bool LoadSettingsLines(std::u16string_view path, std::vector<Fields>& lines) {
  lines.clear();
  if (!fs::FileExists(path)) return false;
  text::StringList list;
  if (fs::LoadStringList(path, list) < 0) return false;
  for (const std::u16string& line : list.Lines()) {
    Fields fields = text::SplitCommaText(line);
    // Dropping shorter lines here is what lets the readers index fields 0 and 1 without a size
    // test. Fields from index 2 on still need one.
    if (fields.size() >= 2) lines.push_back(std::move(fields));
  }
  return true;
}

int32_t Key(const Fields& fields) { return text::ToIntC(fields[0]); }

// A flag counts as set only when its field is exactly "1".
bool IsSet(const std::u16string& field) { return field == u"1"; }

int32_t NotNegative(int32_t value) { return value < 0 ? 0 : value; }

// Zeros in front of the school number when the width asked for exceeds it
// by one to three characters.
void ApplyLeadingZeros(SettingsValues& v, int32_t width) {
  // Subtracts in 64 bits so that an extreme width from the file cannot overflow. With the text
  // "012", width 5 gives 2 missing and "00012"; width 3 gives 0 and width 7 gives 4, and both
  // leave the text alone. A second call with the same width finds 0 missing and adds nothing.
  const int64_t missing = int64_t{width} - static_cast<int64_t>(v.SchoolNumberText.size());
  if (width >= 2 && missing >= 1 && missing <= 3) {
    v.SchoolNumberText.insert(0, static_cast<size_t>(missing), u'0');
  }
}

// An empty result means an unknown policy; ShowStartLabels then leaves the label's caption
// untouched. ExclusiveText follows the same rule.
std::u16string DuplicateStartText(int32_t policy) {
  switch (policy) {
    case 0: return u"メニューの重複起動は全て許可";
    case 1: return u"メニューの重複起動は全て禁止";
    case 2: return u"排他制御メニューのみ重複起動許可";
    case 3: return u"排他制御メニューのみ重複起動禁止";
    default: return {};
  }
}

std::u16string ExclusiveText(int32_t mode) {
  switch (mode) {
    case 0:
    case 1: return u"排他制御しない";
    case 2: return u"自動排他制御有効";
    case 3: return u"排他制御有効";
    default: return {};
  }
}

void ShowStartLabels(const SettingsValues& v, StartUpView& view) {
  view.SetCaption(u"Lschool", v.SchoolNumberText + u"：" + v.SchoolName);
  const std::u16string duplicate = DuplicateStartText(v.DuplicateStartPolicy);
  if (!duplicate.empty()) view.SetCaption(u"Lmenudupri", duplicate);
  const std::u16string exclusive = ExclusiveText(v.ExclusiveMode);
  if (!exclusive.empty()) view.SetCaption(u"Lhaita", exclusive);
  if (v.MenuAuthentication == 0) view.SetCaption(u"Lninsyou", u"メニュー認証無効");
}

// The value that terminal key `key` fills, null for a key with none.
int32_t* TerminalValue(SettingsValues& v, int32_t key) {
  // Key 7 has no value here, so callers must expect null even for a key between 1 and 9.
  switch (key) {
    case 1: return &v.TerminalNumber;
    case 2: return &v.StartMenuKind;
    case 3: return &v.CategoryFirstPage;
    case 4: return &v.TouchMode;
    case 5: return &v.TerminalMenuAuthentication;
    case 6: return &v.ClockAtStart;
    case 8: return &v.ExitBackupSet;
    case 9: return &v.SpreadsheetKind;
    default: return nullptr;
  }
}

// Tells whether every preset key has been read, -1 being the mark for "not yet". Keys without a
// value are passed over, and an empty set counts as complete.
bool AllNotNegative(SettingsValues& v, KeySet keys) {
  for (int32_t key = 1; key < 32; ++key) {
    if (!HasKey(keys, key)) continue;
    int32_t* value = TerminalValue(v, key);
    if (value && *value < 0) return false;
  }
  return true;
}

void ForEachTerminalValue(SettingsValues& v, KeySet keys, void (*apply)(int32_t&)) {
  for (int32_t key = 1; key < 32; ++key) {
    if (!HasKey(keys, key)) continue;
    if (int32_t* value = TerminalValue(v, key)) apply(*value);
  }
}

}  // namespace

// Returns -2 when the file cannot be loaded, before any value or label is touched. Otherwise the
// result follows the profile's SystemResult.
int32_t ReadSystemSettings(ProgramServices& program) {
  const SystemReaderRules& own = program.Profile().system;
  const SystemReaderRules& r = own.present ? own : kSystemReferenceRules;
  SettingsValues& v = program.values;
  StartUpView& view = program.View();

  std::vector<Fields> lines;
  if (!LoadSettingsLines(kSystemSettingsFile, lines)) return -2;

  KeySet seen = 0;
  int32_t keys12 = 0;
  int32_t taken = 0;
  for (const Fields& f : lines) {
    const int32_t key = Key(f);
    // Also turns away keys below 0 or above 31, which keeps the shift into the seen set further
    // down defined.
    if (!HasKey(r.keys, key)) continue;
    switch (key) {
      case 1:
        v.MenuAuthentication = NotNegative(text::ToIntC(f[1]));
        ++keys12, ++taken;
        break;
      case 2:
        v.DuplicateStartPolicy = NotNegative(text::ToIntC(f[1]));
        ++keys12, ++taken;
        break;
      case 3:
        v.ExclusiveMode = NotNegative(text::ToIntC(f[1]));
        // The wait is an optional third field; without it the value already held goes through the
        // same limits. The outcome lies between 1 and 30: "3,2,45" gives 30, and "3,2" on a fresh
        // program turns 0 into 5.
        if (f.size() > 2) v.LockWaitSeconds = text::ToIntC(f[2]);
        if (v.LockWaitSeconds < 1) v.LockWaitSeconds = 5;
        if (v.LockWaitSeconds > 30) v.LockWaitSeconds = 30;
        ++taken;
        break;
      case 4:
        if (r.key4 == Key4Rule::kBarcodeFields) {
          // Field 0 is the key, so field i goes to element i - 1; a short line leaves the
          // remaining elements as they were.
          for (size_t i = 1; i <= 8 && i < f.size(); ++i) {
            if (!f[i].empty()) v.BookBarcodeFormat[i - 1] = text::ToIntC(f[i]);
          }
          ++taken;
        } else if (r.key4 == Key4Rule::kLeadingZero && f.size() >= 5) {
          ApplyLeadingZeros(v, text::ToIntC(f[4]));
          ++taken;
        }
        break;
      case 7:
        if (r.key7 == Key7Rule::kNonZero) {
          // This rule can also clear the flag, so the last key 7 line decides, whereas the exact
          // "1" rule only ever sets it.
          v.WebCommunicationDisabled = text::ToIntC(f[1]) != 0;
        } else if (IsSet(f[1])) {
          v.WebCommunicationDisabled = true;
          if (r.idhttpWhenDisabled) view.SetCaption(u"Lidhttp", u"◇");
        }
        ++taken;
        break;
      case 9:
        if (IsSet(f[1])) v.AutoUpdateOff = true;
        ++taken;
        break;
      case 10:
        // The test of the old value keeps a repeated key 10 line from marking the manual a second
        // time.
        if (IsSet(f[1]) && !v.ManualIsLocal) {
          v.ManualIsLocal = true;
          view.MarkManualLocal();
        }
        ++taken;
        break;
      default:
        break;
    }
    // A key counts as seen even if its line was too short to be taken. For keys 3, 7, 9 and 10 the
    // full set is 8 + 128 + 512 + 1024 = 1672; once it is reached, later lines, repeats included,
    // are not read.
    seen |= KeySet{1} << key;
    if (r.stopWhenAllSeen && (seen & r.keys) == r.keys) break;
  }

  if (r.userLabel) view.SetCaption(u"Luser", v.SchoolNumberText + u"：" + v.SchoolName);
  if (r.startLabels) ShowStartLabels(v, view);
  // Has to wait for the end of the loop, as key 7 may stand on any line or be absent.
  if (r.idhttpWhenEnabled && !v.WebCommunicationDisabled) view.SetCaption(u"Lidhttp", u"◆");

  // The counts are of lines, not distinct keys. With keys 1 and 2 once each, kKeys12MinusOne
  // returns 1, with one of them 0, with neither -1.
  switch (r.result) {
    case SystemResult::kKeys12MinusOne: return keys12 - 1;
    case SystemResult::kTakenMinusOne: return taken - 1;
    case SystemResult::kZero: break;
  }
  return kOk;
}

int32_t ReadTerminalSettings(ProgramServices& program, bool* defaultWritten) {
  const TerminalReaderRules& own = program.Profile().terminal;
  const TerminalReaderRules& r = own.present ? own : kTerminalReferenceRules;
  SettingsValues& v = program.values;
  if (defaultWritten) *defaultWritten = false;

  if (r.createFolder && !fs::DirectoryExists(kTerminalFolder)) {
    (void)fs::CreateDirectories(kTerminalFolder);
  }
  // Only a file that is not there gets the default: one that is there but
  // cannot be read is left as it is and reported missing.
  if (r.writeDefaultWhenMissing && !fs::FileExists(kTerminalSettingsFile)) {
    text::StringList defaults;
    for (int key = 1; key <= 9; ++key) defaults.Add(text::IntToText(key) + u",0");
    if (fs::SaveStringList(kTerminalSettingsFile, defaults) >= 0 && defaultWritten) {
      *defaultWritten = true;
    }
  }

  std::vector<Fields> lines;
  const bool loaded = LoadSettingsLines(kTerminalSettingsFile, lines);
  // Must come before the presets, or a missing file would overwrite the values held with -1.
  if (!loaded && r.missingChangesNothing) return -1;

  ForEachTerminalValue(v, r.presetKeys, [](int32_t& value) { value = -1; });
  if (loaded) {
    for (const Fields& f : lines) {
      const int32_t key = Key(f);
      if (!HasKey(r.keys, key)) continue;
      int32_t* value = TerminalValue(v, key);
      if (!value) continue;
      if (HasKey(r.flagKeys, key)) {
        // A flag is only ever raised here; any other field keeps the earlier value.
        if (IsSet(f[1])) *value = 1;
      } else {
        *value = text::ToIntC(f[1]);
      }
      // A negative number in the file looks unread, so reading goes on and a later line of that
      // key can replace it. Keys outside the preset set are taken only if they stand before the
      // line that completes it.
      if (r.stopWhenPresetsRead && AllNotNegative(v, r.presetKeys)) break;
    }
  }
  // Runs without a file too, turning leftover -1 presets into 0 although the result is then -1.
  ForEachTerminalValue(v, r.clampKeys, [](int32_t& value) { value = NotNegative(value); });

  if (loaded && r.touchImages && v.TouchMode == 1) {
    for (std::u16string_view image : {u"Image1", u"Image2", u"Image3"}) {
      program.View().SetVisible(image, true);
    }
  }
  if (loaded && r.terminalLabel) {
    std::u16string caption = u"端末番号：" + text::IntToText(v.TerminalNumber);
    if (v.TerminalNumber == 0) caption += u"(メイン端末)";
    program.View().SetCaption(u"Ltanmatu", caption);
  }
  return loaded ? kOk : -1;
}

// Uses no profile rules and returns kOk in both cases; a file without a key 1 line ends as
// terminal 0 with no message.
int32_t ReadTerminalNumber(ProgramServices& program) {
  SettingsValues& v = program.values;
  if (!fs::DirectoryExists(kTerminalFolder)) (void)fs::CreateDirectories(kTerminalFolder);
  v.TerminalNumber = -1;

  std::vector<Fields> lines;
  if (LoadSettingsLines(kTerminalSettingsFile, lines)) {
    for (const Fields& f : lines) {
      if (Key(f) == 1) {
        v.TerminalNumber = text::ToIntC(f[1]);
        break;
      }
    }
  } else {
    program.log.WriteLog({6, u"003", u"605", u"設定ファイルリードエラー", u"端末設定ファイル"});
    program.View().ShowMessage(
        u"端末設定ファイルが見つかりません。｛端末設定｝メニューを開いて、設定して下さい。");
  }
  v.TerminalNumber = NotNegative(v.TerminalNumber);
  return kOk;
}

int32_t ReadSchoolSettings(ProgramServices& program) {
  const SchoolReaderRules& own = program.Profile().school;
  const SchoolReaderRules& r = own.present ? own : kSchoolReferenceRules;
  SettingsValues& v = program.values;
  StartUpView& view = program.View();

  std::vector<Fields> lines;
  if (!LoadSettingsLines(kSchoolSettingsFile, lines)) return -1;

  bool numberSeen = false;
  bool nameSeen = false;
  for (const Fields& f : lines) {
    switch (Key(f)) {
      case 1:
        if (!r.numberCaption.empty()) view.SetCaption(r.numberCaption, f[1]);
        if (!r.numberTag.empty()) view.SetTag(r.numberTag, text::ToIntC(f[1]));
        if (r.numberValue) v.SchoolNumber = text::ToIntC(f[1]);
        if (r.textValues) v.SchoolNumberText = f[1];
        numberSeen = true;
        break;
      case 2:
        if (!r.nameCaption.empty()) view.SetCaption(r.nameCaption, f[1]);
        if (r.textValues) v.SchoolName = f[1];
        nameSeen = true;
        break;
      case 3:
        if (r.gradeCount) v.GradeCount = text::ToIntC(f[1]);
        break;
      default:
        break;
    }
    if (r.stopWhenBothSeen && numberSeen && nameSeen) break;
  }

  // Goes through the number to normalise the text: "12" becomes 12 and then "012".
  if (r.textValues) {
    v.SchoolNumber = text::ToIntC(v.SchoolNumberText);
    v.SchoolNumberText = ThreeDigitSchoolNumber(v.SchoolNumber);
  }
  if (!r.joinedLabel.empty()) {
    // The reference rules store no text in the values, so the joined label is built from what the
    // two labels now show.
    if (r.joinFromCaptions) {
      const std::u16string number = view.Caption(r.numberCaption);
      view.SetCaption(r.joinedLabel, number + std::u16string(r.joinSeparator) +
                                         view.Caption(r.nameCaption));
      view.SetTag(r.joinedLabel, text::ToIntC(number));
    } else {
      view.SetCaption(r.joinedLabel,
                      v.SchoolNumberText + std::u16string(r.joinSeparator) + v.SchoolName);
    }
  }
  return kOk;
}

// A missing, unreadable or empty file leaves the flag at its present value, 0 on a fresh program.
int32_t ReadReadOnlyFlag(ProgramServices& program) {
  SettingsValues& v = program.values;
  text::StringList lines;
  if (fs::FileExists(kReadOnlyFlagFile) && fs::LoadStringList(kReadOnlyFlagFile, lines) >= 0 &&
      lines.Count() > 0) {
    v.ReadOnlyTerminal = text::ToIntC(lines[0]);
  }
  if (program.Profile().readOnlyLabel && v.ReadOnlyTerminal > 0) {
    program.View().SetVisible(u"Lreadonly", true);
  }
  return v.ReadOnlyTerminal;
}

// Replaces only the ASCII space; a full-width space stays.
std::u16string SpacesToUnderscores(std::u16string_view text) {
  std::u16string copy(text);
  std::replace(copy.begin(), copy.end(), u' ', u'_');
  return copy;
}

// Adding 1000 and dropping the first character pads with zeros: 7 becomes 1007 and then "007".
// This holds for 0 to 999. The sum is 64-bit so it cannot overflow.
std::u16string ThreeDigitSchoolNumber(int32_t schoolNumber) {
  const std::u16string text = text::IntToText(int64_t{schoolNumber} + 1000);
  return text.substr(1);
}

}  // namespace runtime
