// The borrow request of the page "他館所蔵状況": the group's password, the
// choice of a lending school, the request text, its message file's name,
// the upload (FTP server row or shared drive) and the sent copy that the
// message board's send box keeps. Knows no window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "search/skensaku/other_schools.h"
#include "search/skensaku/sharing_lists.h"

namespace search::skensaku {

inline constexpr std::u16string_view kOwnCopyMessage = u"自館資料です";
inline constexpr std::u16string_view kNotLendableMessage = u"この資料は借り受けできません。";
inline constexpr std::u16string_view kBadDestinationMessage =
    u"貸出館の送信先情報が不正の為、メッセージを送信できません。";
inline constexpr std::u16string_view kBadOwnSchoolMessage = u"学校番号が正しくないため、メッセージを送信できません。";
inline constexpr std::u16string_view kStagingFailedMessage = u"転送のための仮ファイルを作成できませんでした！";
inline constexpr std::u16string_view kNoServerMessage = u"サーバーに接続できませんでした！";
inline constexpr std::u16string_view kUploadFailedMessage = u"メッセージを送信できませんでした！";
inline constexpr std::u16string_view kRequestSentMessage = u"依頼メッセージを送信しました。";
inline constexpr std::u16string_view kCopyFailedMessage = u"送信済みメッセージの控えを保存できませんでした！";

inline constexpr std::u16string_view kRequestStaging = u"C:\\BX41TMP\\ftp_msgkari";
inline constexpr std::u16string_view kSendBoxFolder = u"\\BXGYO\\Message\\SENDbox";

// The group's password opens the request panel; an empty stored one never.
bool BorrowPasswordAccepted(std::u16string_view stored, std::u16string_view typed);

// The school a request goes to, from its row.
struct BorrowTarget {
  std::u16string school;  // three digits
  std::u16string name;
  std::u16string registrationNumber;
  int32_t server = 0;
};

enum class SchoolChoice { kNothing, kOwnCopy, kNotLendable, kBadDestination, kReady };

// SGdataClick on a row: kReady fills `target` and, in FTP mode, makes the
// row's server the current connection (its number must name a filled
// server row). In shared-drive mode a lendable row needs no server row.
SchoolChoice ChooseLendingSchool(SharingState& state, const HoldingRow& row, BorrowTarget& target);
// The message of a choice; empty for kNothing and kReady.
std::u16string_view ChoiceMessage(SchoolChoice choice);

// The four lines of a new request.
std::vector<std::u16string> BorrowRequestLines(std::u16string_view ownName, std::u16string_view schoolName,
                                               std::u16string_view title, std::u16string_view registrationNumber,
                                               std::u16string_view today);

// yymmddhhmmss of a local time.
std::u16string MessageStamp(const text::DateTime& t);
// The own school number as three digits + "msg" + stamp + "Q.txt"; empty
// when the number's value is outside 1..999 (the receiving board names the
// sender by the first three characters).
std::u16string BorrowRequestName(std::u16string_view ownSchoolNumber, std::u16string_view stamp);

// Results of a send.
inline constexpr int kRequestSent = 0;
inline constexpr int kBadOwnSchool = -1;
inline constexpr int kStagingFailed = -2;
inline constexpr int kServerUnreachable = -3;
inline constexpr int kUploadFailed = -4;
inline constexpr int kBadDestination = -5;

struct SendResult {
  int code = kRequestSent;
  bool copySaved = false;  // only after a sent request
  std::u16string name;     // the file name on the server or drive
};

// BiraiClick: stages the lines (CP932, CR LF) in C:\BX41TMP\ftp_msgkari,
// puts them into the school's inbox (FTP: the current connection's
// base/Message/<school>, by a temporary renamed to a name the folder's
// listing shows free; shared drive: <drive>:\Message\<school>, created
// exclusively), then saves the sent copy in the send box (created when
// missing). A request never replaces another: when the name of the send's
// second is taken (in the inbox or as a sent copy), the next free second
// of the stamp names it, up to a minute on.
SendResult SendBorrowRequest(const SharingState& state, const BorrowTarget& target,
                             std::u16string_view ownSchoolNumber, const text::StringList& lines,
                             const text::DateTime& now);
// What the user is shown after a send, in order.
std::vector<std::u16string_view> SendMessages(const SendResult& result);

}  // namespace search::skensaku
