// What the sharing-server administration dialog decides about the server
// itself, with plain values: the two communication tests. The dialog reads
// its controls, calls these and shows the results.
#pragma once
#include <string>
#include <string_view>

namespace settings::school {

inline constexpr std::u16string_view kSharedTestPassed = u"共有サーバーに接続できました。";
inline constexpr std::u16string_view kSharedTestFailed =
    u"共有サーバーに接続できませんでした。正しいドライブではありません！";
inline constexpr std::u16string_view kFtpTestPassed =
    u"通信に成功しました。もし設定を変更した場合は、画面下の＜ローカルにWEB運用設定を保存＞をクリックして設定を保存後、"
    u"このメニューを再起動して下さい。再起動した段階で、変更した設定が有効になります。";
// Followed by why the session could not be opened (SharingServerProblem).
inline constexpr std::u16string_view kFtpTestFailed = u"通信に失敗しました！";
// Followed by the server's refusal, when it gave one, as "（サーバーの応答：...）".
inline constexpr std::u16string_view kFtpTestNoFile = u"通信に失敗しました！(file read err)";
inline constexpr std::u16string_view kFtpTestFile = u"C:\\BX41TMP\\test.txt";

// The shared folder answers when "X:\env\test.txt" is there; nothing is
// written or deleted. An empty letter never answers.
bool SharedFolderAnswers(std::u16string_view letter);

// The FTP test on the values typed in the panel: the typed plain password,
// or the stored one when the edit is empty. The server's "test.txt" (after
// the typed sub-domain when there is one) is fetched to kFtpTestFile.
struct FtpTestInput {
  std::u16string server, user, typedPassword, storedPassword, subDomain;
};
struct FtpTestResult {
  bool passed = false;
  std::u16string message;
};
FtpTestResult RunFtpTest(const FtpTestInput& input);

}  // namespace settings::school
