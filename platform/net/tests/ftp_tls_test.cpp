// FTP against Debian's vsftpd, started by the test with its own
// configuration: explicit TLS with a certificate of the test authority, one
// nobody trusts and none at all; a server that refuses active mode; and the
// size bound of a download.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/net/ftp.h"
#include "platform/net/tests/host_files.h"
#include "platform/text/unicode.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace {

using net::FtpEntry;
using net::FtpSession;
using net::testing::ReadHostFile;
using net::testing::WriteHostFile;
using testkit::LocalVsftpd;

using net::testing::NamesIn;

bool Has(const std::vector<FtpEntry>& entries, std::u16string_view name, bool folder) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const FtpEntry& e) { return e.name == name && e.folder == folder; });
}

// Short limits: a hang shows as a failure within seconds, not 30 s.
net::FtpOptions SuiteOptions(net::FtpTls tls) {
  net::FtpOptions options;
  options.mode = net::FtpMode::kActive;  // what the suite asks for
  options.connectTimeoutMs = 3000;
  options.receiveTimeoutMs = 3000;
  options.tls = tls;
  options.caFile = LocalVsftpd::AuthorityFile();
  return options;
}

class VsftpdTest : public ::testing::Test {
 protected:
  void Start(LocalVsftpd::Options options) {
    std::filesystem::create_directories(Root());
    server_ = std::make_unique<LocalVsftpd>(Root(), options);
    ASSERT_TRUE(server_->Running()) << server_->Error();
  }
  int Connect(FtpSession& session, const net::FtpOptions& options) {
    return session.Connect(server_->HostPort(), text(LocalVsftpd::kUser), text(LocalVsftpd::kPassword), options);
  }
  static std::u16string text(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }
  std::filesystem::path Root() const { return drive_.Root() / "ftp"; }
  std::filesystem::path Local(const char* name) const { return drive_.Root() / "C" / "BX41TMP" / name; }

  // Every kind of transfer the suite makes: folder creation, put (a
  // temporary renamed into place), put of a new name, list, get, delete.
  void RunTheSuitesTransfers(FtpSession& session) {
    const std::string message = "\xFF\xFE" + std::string("h\0i\0\r\0\n\0", 8);
    WriteHostFile(Local("up_msgkari.txt"), message);
    EXPECT_EQ(session.CreateFolder(u"north"), net::kOk);
    EXPECT_EQ(session.CreateFolder(u"north/Message"), net::kOk);
    EXPECT_EQ(session.CreateFolder(u"north/Message/123"), net::kOk);
    ASSERT_EQ(session.PutFromHost(Local("up_msgkari.txt"), u"north/Message/123/045241108164209M.txt"), net::kOk);
    EXPECT_TRUE(ReadHostFile(Root() / "north/Message/123/045241108164209M.txt") == message);
    std::u16string placed;
    const auto second = [](const std::vector<FtpEntry>&) { return std::u16string(u"045241108164210M.txt"); };
    ASSERT_EQ(session.PutNewFromHost(Local("up_msgkari.txt"), u"north/Message/123", second, placed), net::kOk);
    std::vector<FtpEntry> entries;
    ASSERT_EQ(session.List(u"north/Message/123", entries), net::kOk);
    EXPECT_TRUE(Has(entries, u"045241108164209M.txt", false));
    EXPECT_TRUE(Has(entries, u"045241108164210M.txt", false));
    ASSERT_EQ(session.List(u"north/Message", entries), net::kOk);
    EXPECT_TRUE(Has(entries, u"123", true));
    ASSERT_EQ(session.GetToHost(u"north/Message/123/045241108164209M.txt", Local("got.txt")), net::kOk);
    EXPECT_TRUE(ReadHostFile(Local("got.txt")) == message);
    EXPECT_EQ(session.DeleteFile(u"north/Message/123/045241108164209M.txt"), net::kOk);
    EXPECT_EQ(NamesIn(Root() / "north/Message/123"), std::vector<std::string>{"045241108164210M.txt"});
  }

  testkit::TempDrive drive_;
  std::unique_ptr<LocalVsftpd> server_;
};

TEST_F(VsftpdTest, WithTlsInForceEveryTransferGoesPassiveAndCompletes) {
  Start({});
  FtpSession session;
  ASSERT_EQ(Connect(session, SuiteOptions(net::FtpTls::kTry)), net::kOk);
  EXPECT_TRUE(session.Secure());
  EXPECT_TRUE(session.Passive());
  RunTheSuitesTransfers(session);
}

TEST_F(VsftpdTest, ACertificateThatIsNotTrustedIsRefusedAndTold) {
  Start({LocalVsftpd::Certificate::kUntrusted});
  FtpSession session;
  EXPECT_EQ(Connect(session, SuiteOptions(net::FtpTls::kTry)), net::kSecurity);
  EXPECT_FALSE(session.Connected());
  // Nor does the system's store know the test authority: a school's own
  // authority has to be named.
  Start({});
  net::FtpOptions systemStore = SuiteOptions(net::FtpTls::kTry);
  systemStore.caFile.clear();
  EXPECT_EQ(Connect(session, systemStore), net::kSecurity);
}

// A certificate of the trusted authority issued to another name (the
// server's is for 127.0.0.1, reached here as localhost) is told apart from
// an authority nobody trusts.
TEST_F(VsftpdTest, ACertificateForAnotherNameIsToldAsSuch) {
  Start({});
  FtpSession session;
  const std::u16string byName = u"localhost:" + text(std::to_string(server_->Port()).c_str());
  EXPECT_EQ(session.Connect(byName, text(LocalVsftpd::kUser), text(LocalVsftpd::kPassword),
                            SuiteOptions(net::FtpTls::kTry)),
            net::kCertificateName);
  EXPECT_FALSE(session.Connected());
}

// A server that takes logins over TLS only, asked in the clear: told as a
// server that requires TLS with its own words, never as a wrong password;
// with TLS tried the same server logs in.
TEST_F(VsftpdTest, AServerThatRequiresTlsIsToldSo) {
  LocalVsftpd::Options options;
  options.requireTls = true;
  Start(options);
  FtpSession session;
  EXPECT_EQ(Connect(session, SuiteOptions(net::FtpTls::kOff)), net::kTlsRequired);
  EXPECT_NE(session.ServerReply().find(u"encryption"), std::u16string::npos) << text::ToUtf8(session.ServerReply());
  ASSERT_EQ(Connect(session, SuiteOptions(net::FtpTls::kTry)), net::kOk);
  EXPECT_TRUE(session.Secure());
}

TEST_F(VsftpdTest, AServerWithoutTlsStaysPlainAndActiveUnderTry) {
  Start({LocalVsftpd::Certificate::kNone});
  FtpSession session;
  ASSERT_EQ(Connect(session, SuiteOptions(net::FtpTls::kTry)), net::kOk);
  EXPECT_FALSE(session.Secure());
  EXPECT_FALSE(session.Passive());
  RunTheSuitesTransfers(session);
  EXPECT_FALSE(session.Passive());
}

// A server that answers PORT and EPRT with a 5xx: the first transfer is
// made again passive, and the session stays passive; TLS or not.
TEST_F(VsftpdTest, AServerThatRefusesActiveModeIsServedPassive) {
  for (const auto certificate : {LocalVsftpd::Certificate::kNone, LocalVsftpd::Certificate::kTrusted}) {
    SCOPED_TRACE(certificate == LocalVsftpd::Certificate::kNone ? "plain" : "tls");
    std::filesystem::remove_all(Root());
    Start({certificate, /*active=*/false});
    FtpSession session;
    ASSERT_EQ(Connect(session, SuiteOptions(net::FtpTls::kTry)), net::kOk);
    RunTheSuitesTransfers(session);
    EXPECT_TRUE(session.Passive());
  }
}

TEST(FtpActiveRefused, AnUploadFirstRefusedActiveGoesWholePassive) {
  testkit::TempDrive drive;
  const std::filesystem::path root = drive.Root() / "ftp";
  std::filesystem::create_directories(root / "env");
  testkit::LocalFtpServer::Options noActive;
  noActive.active = false;
  testkit::LocalFtpServer server(root, "school", "secret", noActive);
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpSession session;
  ASSERT_EQ(session.Connect(server.HostPort(), u"school", u"secret"), net::kOk);
  EXPECT_FALSE(session.Passive());
  const std::string list(300000, 'u');
  const std::filesystem::path local = drive.Root() / "user.txt";
  WriteHostFile(local, list);
  ASSERT_EQ(session.PutFromHost(local, u"env/user.txt"), net::kOk);
  EXPECT_TRUE(session.Passive());
  EXPECT_TRUE(ReadHostFile(root / "env/user.txt") == list);
  EXPECT_EQ(NamesIn(root / "env"), std::vector<std::string>{"user.txt"});
}

// A download above its bound stops with kTooLarge and leaves the good
// local file, whether the server tells the size first or not.
TEST(FtpDownloadBound, AFileAboveItsBoundNeverReplacesTheGoodOne) {
  for (const bool sizeTold : {true, false}) {
    SCOPED_TRACE(sizeTold ? "SIZE answered" : "no SIZE");
    testkit::TempDrive drive;
    const std::filesystem::path root = drive.Root() / "ftp";
    WriteHostFile(root / "Message/045/123241108164209M.txt", std::string(5000, 'm'));
    testkit::LocalFtpServer::Options options;
    if (!sizeTold) options.refuse = {"SIZE"};
    testkit::LocalFtpServer server(root, "school", "secret", options);
    ASSERT_TRUE(server.Running()) << server.Error();
    FtpSession session;
    ASSERT_EQ(session.Connect(server.HostPort(), u"school", u"secret"), net::kOk);
    const std::filesystem::path local = drive.Root() / "C" / "BX41TMP" / "123241108164209M.txt";
    WriteHostFile(local, "good");
    EXPECT_EQ(session.GetToHost(u"Message/045/123241108164209M.txt", local, 4096), net::kTooLarge);
    EXPECT_EQ(ReadHostFile(local), "good");
    EXPECT_EQ(NamesIn(local.parent_path()), std::vector<std::string>{"123241108164209M.txt"});
    // At its bound the file comes.
    EXPECT_EQ(session.GetToHost(u"Message/045/123241108164209M.txt", local, 5000), net::kOk);
    EXPECT_EQ(ReadHostFile(local), std::string(5000, 'm'));
  }
}

}  // namespace
