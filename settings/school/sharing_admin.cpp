/*
 * Tests the two ways of reaching shared files, a drive letter and an FTP server, by looking for a
 * known test file on each.
 */
#include "settings/school/sharing_admin.h"

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "settings/files/sharing_problem.h"
#include "settings/files/web_sharing_settings.h"

namespace settings::school {

// Only a single letter is accepted; Z looks for Z:\env\test.txt.
bool SharedFolderAnswers(std::u16string_view letter) {
  if (letter.size() != 1) return false;
  return fs::FileExists(std::u16string(letter) + u":\\env\\test.txt");
}

FtpTestResult RunFtpTest(const FtpTestInput& in) {
  // A typed password takes precedence, so a new one can be tried before it is stored.
  const std::u16string& password = in.typedPassword.empty() ? in.storedPassword : in.typedPassword;
  const std::u16string remote = in.subDomain.empty() ? u"test.txt" : in.subDomain + u"/test.txt";
  net::FtpSession session;
  if (const int rc = session.Connect(in.server, in.user, password, SharingFtpOptions()); rc != net::kOk)
    return {false, std::u16string(kFtpTestFailed) + SharingServerProblem(rc, session.ServerReply())};
  (void)fs::CreateDirectories(u"C:\\BX41TMP");
  const int got = session.Get(remote, kFtpTestFile);
  // The reply is copied before Close, while it still belongs to the failed transfer.
  const std::u16string reply = got == net::kOk ? std::u16string() : session.ServerReply();
  session.Close();
  if (got != net::kOk || !fs::FileExists(kFtpTestFile)) {
    // The server's own words say why ("550 Failed to open file."), as
    // every other failure of the test does.
    return {false, std::u16string(kFtpTestNoFile) + ServerReplyNote(reply)};
  }
  return {true, std::u16string(kFtpTestPassed)};
}

}  // namespace settings::school
