// What the school settings form decides, with plain values: the start-up
// loaders of the system and terminal settings, the school number and class
// tests, the password confirmation, the master account at 登録, and the save
// of the flagged files with what is to be reported. The form only reads its
// controls, calls these and shows the results.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"
#include "settings/files/school_settings.h"
#include "settings/files/user_files.h"

namespace settings::school {

inline constexpr std::u16string_view kSchoolNeededMessage = u"学校設定が必要です！";
// A program that cannot work says why before it ends.
inline constexpr std::u16string_view kSystemNotMadeMessage =
    u"システム設定ファイルを作成できませんでした！\n学校設定を開始できません。";
inline constexpr std::u16string_view kBadValueMessage = u"設定値が不正です！";
inline constexpr std::u16string_view kSchoolNumberRangeMessage = u"学校番号の範囲が不正です！";
inline constexpr std::u16string_view kPasswordEmptyOnEnterMessage =
    u"半角英数字６文字以上のパスワードを入力して下さい！";
inline constexpr std::u16string_view kPasswordMismatchMessage =
    u"確認入力のパスワードが一致しません！\nパスワードを再度入力して下さい。";
inline constexpr std::u16string_view kPasswordMissingMessage = u"パスワードが未入力です。";
inline constexpr std::u16string_view kSchoolSavedMessage = u"学校設定ファイルを更新しました。";
inline constexpr std::u16string_view kMasterSavedMessage = u"マスターアカウントを更新しました。";
inline constexpr std::u16string_view kLockedMessage = u"排他抑制により、ファイルを更新できませんでした！";
inline constexpr std::u16string_view kWriteFailedMessage = u"保存できませんでした！";
inline constexpr std::u16string_view kPasswordRefusedMessage =
    u"パスワードには半角の英数字と記号（スペースを除く）だけが使えます。";
inline constexpr std::u16string_view kSaveQuestion = u"変更を保存しますか？";
inline constexpr std::u16string_view kSaveCaption = u"保存の確認";

// The text preceded by zeros up to `width`; empty text, width 0 or a text
// as long as the width or longer stays as it is.
std::u16string PadNumber(std::u16string_view text, int width);

// Leaving the school number: nothing for an empty field, the three-digit
// form for 1..999, else `outOfRange` and the text as typed.
struct SchoolNumberExit {
  bool outOfRange = false;
  std::u16string text;
};
SchoolNumberExit LeaveSchoolNumber(std::u16string_view text);

// Enter in 組数: 1..20 by the C-way value.
bool ClassesPerGradeValid(std::u16string_view text);

// The keys this program takes from the system settings file.
struct SystemKeys {
  int32_t ExclusiveMode = 0;
  int32_t LockWaitSeconds = 5;
  bool WebCommunicationDisabled = false;
  bool AutoUpdateOff = false;
  bool ManualIsLocal = false;
};
SystemKeys ReadSystemKeys(const text::StringList& lines);

// Start-up step 3: the program's default system file when missing (its
// record), then the keys into program.values. 0 read (`written` tells the
// caller to show the message), -1 still missing: the failure is logged and
// the program ends without a message.
int InitSystemSettingsFile(runtime::ProgramServices& program, bool& written, SystemKeys& keys);

// The terminal number: field 1 of the first line whose field 0 is "1".
int32_t TerminalNumberOf(const text::StringList& lines);
// Start-up step 4: the default terminal file when missing (`written`: show
// its message; the number stays 0), else the number. Always 0.
int InitTerminalSettingsFile(runtime::ProgramServices& program, bool& written);

// Enter in the confirmation field.
enum class Confirmation { kEmpty, kMismatch, kConfirmed };
Confirmation ConfirmPassword(std::u16string_view password, std::u16string_view confirm);

// The account fields at 登録 or the close. Empty password fields keep the
// stored password; the stored one never passes through a field.
struct AccountInput {
  std::u16string name, password, confirm;
  std::u16string storedPassword;  // of the administrator line loaded, plain
  bool stored = false;            // whether there was one
};
struct AccountCheck {
  std::u16string refusal;  // a message and nothing is saved; empty: go on
  MasterAccountEdit edit;
};
AccountCheck CheckAccount(const AccountInput& input);

// What a save did, file by file, for the messages and the record.
struct SaveReport {
  std::optional<int> school;   // SaveSchoolFiles type 0, when flagged
  std::optional<int> account;  // type 1, when flagged
  bool SchoolSaved() const { return school && *school == 0; }
  bool AccountSaved() const { return account && *account == 0; }
  // Nothing flagged failed or was refused.
  bool AllSaved() const { return (!school || *school == 0) && (!account || *account == 0); }
};
SaveReport SaveFlagged(runtime::ProgramServices& program, bool schoolDirty, bool accountDirty,
                       SchoolTable& table, const SchoolFields& fields, const MasterAccountEdit& account);
// The messages of a report, in order: one per file.
std::vector<std::u16string> ReportMessages(const SaveReport& report);

}  // namespace settings::school
