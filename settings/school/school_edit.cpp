/*
 * Holds the decisions behind the form as functions on plain values, so no control is touched here.
 * At start-up the two Init functions read the settings files, writing defaults where they are
 * missing, and copy the keys into program.values for the rest of the program. For a save,
 * CheckAccount turns the typed account into an edit or a refusal, SaveFlagged writes the flagged
 * files, and ReportMessages turns the result codes into text.
 */
#include "settings/school/school_edit.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "settings/files/password_scramble.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "platform/fs/durability.h"
#include "settings/files/school_settings.h"
#include "settings/files/user_files.h"

namespace settings::school {

// The early return also keeps the count of zeros from going negative: for 12 and width 3 one zero
// is added, giving 012.
std::u16string PadNumber(std::u16string_view text, int width) {
  std::u16string t(text);
  if (t.empty() || width <= 0 || static_cast<int>(t.size()) >= width) return t;
  return std::u16string(width - t.size(), u'0') + t;
}

SchoolNumberExit LeaveSchoolNumber(std::u16string_view text) {
  SchoolNumberExit r{false, std::u16string(text)};
  if (text.empty()) return r;
  const int32_t v = text::ToIntC(text);
  if (v < 1 || v > 999) {
    r.outOfRange = true;
    return r;
  }
  // Adding 1000 gives exactly four digits for 1 to 999, so dropping the first leaves the zeros in
  // place: 7 becomes 1007, then 007.
  const std::u16string four = text::IntToText(v + 1000);
  r.text = four.substr(1);
  return r;
}

bool ClassesPerGradeValid(std::u16string_view text) {
  const int32_t v = text::ToIntC(text);
  return v >= 1 && v <= 20;
}

// Lines with fewer than two fields are skipped, unknown keys are ignored, and keys without a line
// keep their defaults. If a key appears twice, the later line wins.
SystemKeys ReadSystemKeys(const text::StringList& lines) {
  SystemKeys k;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    switch (text::ToIntC(f[0])) {
      case 3:
        k.ExclusiveMode = std::max<int32_t>(0, text::ToIntC(f[1]));
        // The wait is held within 1 to 30 seconds: 45 becomes 30, while 0 or less falls back to 5.
        // Without a third field the earlier value stands.
        if (f.size() > 2) k.LockWaitSeconds = text::ToIntC(f[2]);
        if (k.LockWaitSeconds < 1) k.LockWaitSeconds = 5;
        if (k.LockWaitSeconds > 30) k.LockWaitSeconds = 30;
        break;
      case 7: k.WebCommunicationDisabled = f[1] == u"1"; break;
      case 9: k.AutoUpdateOff = f[1] == u"1"; break;
      case 10: k.ManualIsLocal = f[1] == u"1"; break;
      default: break;
    }
  }
  return k;
}

// `keys` and program.values change only when the file was read; on -1 both are left as they were.
// The file is tested after the default writer has run, so a default just written is read like any
// other.
int InitSystemSettingsFile(runtime::ProgramServices& program, bool& written, SystemKeys& keys) {
  written = WriteSystemDefaultFile(program, SystemDefaultWriter::kSchoolProgram) == 1;
  text::StringList lines;
  if (!fs::FileExists(kSystemSettingsPath) || fs::LoadStringList(kSystemSettingsPath, lines) < 0) {
    program.log.WriteLog({6, u"102", u"605", u"設定ファイル不在", u"bxsystem41.csv"});
    return -1;
  }
  keys = ReadSystemKeys(lines);
  runtime::SettingsValues& v = program.values;
  v.ExclusiveMode = keys.ExclusiveMode;
  v.LockWaitSeconds = keys.LockWaitSeconds;
  v.WebCommunicationDisabled = keys.WebCommunicationDisabled;
  v.AutoUpdateOff = keys.AutoUpdateOff;
  v.ManualIsLocal = keys.ManualIsLocal;
  return 0;
}

// The key is compared as text, so a line starting with 01 does not match. Without a match the
// number is 0.
int32_t TerminalNumberOf(const text::StringList& lines) {
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() >= 2 && f[0] == u"1") return text::ToIntC(f[1]);
  }
  return 0;
}

// A file that exists but cannot be read leaves TerminalNumber unchanged and is not replaced by the
// default.
int InitTerminalSettingsFile(runtime::ProgramServices& program, bool& written) {
  written = false;
  if (fs::FileExists(kTerminalSettingsPath)) {
    text::StringList lines;
    if (fs::LoadStringList(kTerminalSettingsPath, lines) >= 0)
      program.values.TerminalNumber = TerminalNumberOf(lines);
    return 0;
  }
  written = WriteTerminalDefaultBySchool(program) == 1;
  return 0;
}

Confirmation ConfirmPassword(std::u16string_view password, std::u16string_view confirm) {
  if (password.empty()) return Confirmation::kEmpty;
  if (password != confirm) return Confirmation::kMismatch;
  return Confirmation::kConfirmed;
}

// The cases depend on their order: a missing name first, then a rename with the stored password,
// then a missing password, then a mismatch. The rename has to precede the missing-password test,
// which would otherwise refuse its empty fields.
AccountCheck CheckAccount(const AccountInput& in) {
  AccountCheck r;
  r.edit.name = in.name;
  if (in.name.empty()) {
    // The writer refuses an incomplete account with its own message.
    r.edit.password = in.password;
    r.edit.confirm = in.confirm;
    if (!in.password.empty() && in.password == in.confirm) r.edit.scrambled = ScramblePassword(in.password);
    return r;
  }
  if (in.password.empty() && in.confirm.empty() && in.stored && !in.storedPassword.empty()) {
    // A new name for the stored password.
    r.edit.password = r.edit.confirm = in.storedPassword;
    r.edit.scrambled = ScramblePassword(in.storedPassword);
    return r;
  }
  if (in.password.empty()) {
    r.refusal = kPasswordMissingMessage;
    return r;
  }
  if (in.password != in.confirm) {
    r.refusal = kPasswordMismatchMessage;
    return r;
  }
  r.edit.password = in.password;
  r.edit.confirm = in.confirm;
  r.edit.scrambled = ScramblePassword(in.password);
  return r;
}

// The form's fields go into the table even when only the account is flagged, since both writes
// receive the same table. An unflagged file leaves its result empty, which AllSaved counts as no
// failure.
SaveReport SaveFlagged(runtime::ProgramServices& program, bool schoolDirty, bool accountDirty,
                       SchoolTable& table, const SchoolFields& fields, const MasterAccountEdit& account) {
  SaveReport r;
  ApplySchoolFields(table, fields);
  if (schoolDirty) {
    r.school = SaveSchoolFiles(program, 0, table, account);
    if (*r.school == 0) program.log.WriteLog({0, u"101", u"011", u"学校設定ファイル更新", u"－"});
  }
  if (accountDirty) r.account = SaveSchoolFiles(program, 1, table, account);
  return r;
}

namespace {

// Turns a non-zero result into the text shown: a held lock names the file, a refused account gives
// its own reason, and other codes are treated as write failures.
std::u16string Failure(int rc, std::u16string_view file, std::u16string_view path) {
  switch (rc) {
    case kSchoolLockNotObtained: return std::u16string(kLockedMessage) + u"\n" + std::u16string(file);
    case kMasterIncomplete: return std::u16string(kMasterIncompleteMessage);
    case kPasswordRefused: return std::u16string(kPasswordRefusedMessage);
    // The drive refuses the lock file: the save failed, and the drive's
    // reason says why (no other terminal holds anything).
    case runtime::kLockNotWritable:
      return std::u16string(kWriteFailedMessage) + u"\n" + std::u16string(file) + u"\n" + runtime::LockRefusalText();
    // A refused data write, in every mode: the drive's reason too.
    default: return fs::WithWriteFailure(std::u16string(kWriteFailedMessage) + u"\n" + std::u16string(file), path);
  }
}

}  // namespace

// An unflagged file adds no message, so the list may be empty; the school file comes before the
// account.
std::vector<std::u16string> ReportMessages(const SaveReport& report) {
  std::vector<std::u16string> m;
  if (report.school)
    m.push_back(*report.school == 0 ? std::u16string(kSchoolSavedMessage) : Failure(*report.school, u"school41.txt", kSchoolSettingsPath));
  if (report.account)
    m.push_back(*report.account == 0 ? std::u16string(kMasterSavedMessage) : Failure(*report.account, u"scrt.bxi", kUserAccountsPath));
  return m;
}

}  // namespace settings::school
