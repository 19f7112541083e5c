// Why the group's sharing server could not be used, in the words every
// program that reaches it shows (the search, the message board, the school
// settings): one text per network code, with the server's own reason
// after it when it gave one. Pure text; nothing is logged or shown here.
#pragma once
#include <string>
#include <string_view>

namespace settings {

// The shown text of a failure `netCode` (net::kTimeOut, net::kTlsRequired,
// ...); `serverReply` is the server's refusal line (FtpSession::ServerReply),
// added as "（サーバーの応答：...）" when not empty.
std::u16string SharingServerProblem(int netCode, std::u16string_view serverReply = {});
// "（サーバーの応答：...）" of a refusal line; empty for none.
std::u16string ServerReplyNote(std::u16string_view serverReply);

// What the search and the school settings show while they reach the server.
inline constexpr std::u16string_view kReachingSharingServer = u"共有サーバーに接続しています…";

}  // namespace settings
