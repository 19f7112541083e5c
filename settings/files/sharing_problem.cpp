/*
 * Builds a message in two steps: the network code selects a sentence, then the server's reply is
 * appended as a bracketed note. Both functions only return text and keep no state.
 */
#include "settings/files/sharing_problem.h"

#include "platform/net/net_result.h"
#include "platform/text/unicode.h"

namespace settings {

std::u16string SharingServerProblem(int netCode, std::u16string_view serverReply) {
  std::u16string text;
  // Each case has to end in break, since falling through would overwrite the sentence with the
  // next one.
  switch (netCode) {
    case net::kLoginFailed: text = u"ユーザーIDまたはパスワードが受け付けられませんでした。"; break;
    case net::kTlsRequired:
      text = u"サーバーは暗号化された接続（FTPS）を求めています。この端末の環境変数 BX41_FTP_TLS=try を設定して"
             u"暗号化を使うようにして下さい（証明書は BX41_FTP_CAFILE または端末の証明書ストアで信頼させます）。";
      break;
    case net::kSecurity: text = u"サーバーの証明書を確認できませんでした（信頼されていない証明書です）。"; break;
    case net::kCertificateName:
      text = u"サーバーの証明書は別の名前に発行されたものです（接続先のアドレスと証明書の名前が一致しません）。";
      break;
    case net::kNoConnection: text = u"サーバーが接続を受け付けませんでした。"; break;
    case net::kHostNotFound: text = u"サーバーのアドレスが見つかりません。"; break;
    case net::kBadAddress: text = u"サーバーのアドレスが正しくありません。"; break;
    case net::kTimeOut: text = u"サーバーが時間内に応答しませんでした。"; break;
    case net::kTransfer: text = u"サーバーとのデータ転送ができませんでした。"; break;
    case net::kNoSession: text = u"通信機能を開始できませんでした。"; break;
    case net::kRefused: text = u"サーバーが要求を受け付けませんでした。"; break;
    case net::kNoSuchFile: text = u"サーバーにファイルがありません。"; break;
    case net::kTooLarge: text = u"サーバーのファイルが大きすぎます。"; break;
    case net::kLocalFile: text = u"この端末のファイルを読み書きできませんでした。"; break;
    // A code without its own sentence is shown by its name, so a new network code still gives a
    // message before a case is added.
    default: text = u"通信エラー（" + text::FromUtf8(net::ErrorName(netCode)) + u"）"; break;
  }
  // The note is empty for an empty reply, so the sentence then stands alone.
  return text + ServerReplyNote(serverReply);
}

std::u16string ServerReplyNote(std::u16string_view serverReply) {
  if (serverReply.empty()) return {};
  return u"（サーバーの応答：" + std::u16string(serverReply) + u"）";
}

}  // namespace settings
