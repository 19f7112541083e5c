// The sharing-server dialog headless in the program: the communication
// tests on a mapped drive and on the local FTP server, and the folder
// creation they offer.
#include <filesystem>
#include <fstream>

#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "settings/school/sharing_admin.h"
#include "settings/school/tests/webkanri_fixture.h"
#include "testkit/local_server.h"

namespace settings::school::testing {
namespace {

TEST_F(WebkanriDialogTest, TheSharedFolderTestOffersTheFolderTree) {
  const sfs::path y = drive.AddDrive(u"Y:");
  Open([&](TWebkanriDialog& d) {
    EXPECT_TRUE(d.RBkyouyuu.Checked());
    EXPECT_FALSE(d.Pftp.Visible());
    EXPECT_FALSE(d.BmakeDirSV.Visible());
    EXPECT_TRUE(d.BtestKyouyuu.UserClick());  // no drive chosen yet
    ASSERT_TRUE(ChooseDrive(d, u'y'));
    EXPECT_EQ(d.LdataDRV.Caption(), u"Y");
    EXPECT_EQ(d.Ldatadrive.Caption(), u"Y: ドライブにアクセス");
    EXPECT_TRUE(d.BtestKyouyuu.UserClick());  // no test file there
    EXPECT_FALSE(d.BmakeDirSV.Visible());
    EXPECT_EQ(Count(kSharedTestFailed), 2u);

    sfs::create_directories(y / "env");
    std::ofstream(y / "env" / "test.txt") << "ok";
    EXPECT_TRUE(d.BtestKyouyuu.UserClick());
    EXPECT_TRUE(Shown(kSharedTestPassed));
    ASSERT_TRUE(d.BmakeDirSV.Visible());
    // The tree is there already: nothing is made and the sum says so.
    for (int nn = 0; nn < 100; ++nn) sfs::create_directories(y / "data" / std::to_string(100 + nn).substr(1));
    ASSERT_TRUE(d.BmakeDirSV.UserClick());
    EXPECT_TRUE(Shown(u"作成できなかった部分があります！ err=1001"));
    EXPECT_FALSE(d.BmakeDirSV.Visible());
    EXPECT_FALSE(d.Lmakedir.Visible());
    EXPECT_TRUE(sfs::is_directory(y / "KousinBin"));
    // A new test offers the button again.
    EXPECT_TRUE(d.BtestKyouyuu.UserClick());
    EXPECT_TRUE(d.BmakeDirSV.Visible());
  });
}

TEST_F(WebkanriFtpTest, TheFtpTestAndTheBatches) {
  Open([&](TWebkanriDialog& d) {
    EXPECT_TRUE(d.RBftp.Checked());
    EXPECT_TRUE(d.Pftp.Visible());
    EXPECT_EQ(d.EftpSVadrs.Text(), server->HostPort());
    EXPECT_EQ(d.EftpUSpass.Text(), u"");
    EXPECT_EQ(d.EftpUSpass.PasswordChar(), u'*');

    ASSERT_TRUE(d.EftpUSpass.UserSetText(u"wrong"));
    ASSERT_TRUE(d.BtestFtp.UserClick());
    // The reason and the server's own words, never a bare "(FtpSession)".
    EXPECT_EQ(app->Messages().back().text.substr(0, kFtpTestFailed.size()), kFtpTestFailed);
    EXPECT_NE(app->Messages().back().text.find(u"ユーザーIDまたはパスワード"), std::u16string::npos);
    EXPECT_NE(app->Messages().back().text.find(u"（サーバーの応答：530 "), std::u16string::npos);
    EXPECT_FALSE(d.Lmakedir.Visible());
    EXPECT_FALSE(d.BmakeDirSV.Visible());

    // The typed password, then none typed: the stored one.
    for (std::u16string_view typed : {u"Pw2024x", u""}) {
      ASSERT_TRUE(d.EftpUSpass.UserSetText(typed));
      ASSERT_TRUE(d.BtestFtp.UserClick());
      EXPECT_EQ(app->Messages().back().text, kFtpTestPassed);
      EXPECT_TRUE(d.BmakeDirSV.Visible());
      EXPECT_EQ(drive.ReadBytes(kFtpTestFile), "test");
    }
    // No test file in the login folder: the server's own line after the text.
    d.LnosubdomainClick();
    ASSERT_TRUE(d.BtestFtp.UserClick());
    const std::u16string noFile = std::u16string(kFtpTestNoFile) + u"（サーバーの応答：550 ";
    EXPECT_EQ(app->Messages().back().text.substr(0, noFile.size()), noFile)
        << text::ToUtf8(app->Messages().back().text);
    EXPECT_EQ(app->Messages().back().text.back(), u'）');

    ASSERT_TRUE(d.BmakeDirSV.UserClick());
    EXPECT_EQ(app->Messages().back().text, u"50件 作成しました。");
    EXPECT_TRUE(d.BmakeDirSV.Visible());
    EXPECT_EQ(d.BatchCounter(), 5);
    for (auto f : {"env", "Message", "KousinBin", "data/00/00", "data/04/99"})
      EXPECT_TRUE(sfs::is_directory(FtpRoot() / "area7" / f)) << f;
    EXPECT_FALSE(sfs::exists(FtpRoot() / "area7" / "data" / "05"));
  });
}

// A server that takes the connection and says nothing, and one that wants
// TLS: the test ends within the reply bound and names the reason.
TEST_F(WebkanriFtpTest, TheFtpTestNamesWhyAServerCannotBeUsed) {
  std::filesystem::create_directories(drive.Root() / "vsftpd");
  testkit::SilentPort silent;
  const std::string at = "127.0.0.1:" + std::to_string(silent.Port());
  Open([&](TWebkanriDialog& d) {
    ASSERT_TRUE(d.EftpSVadrs.UserSetText(std::u16string(at.begin(), at.end())));
    ASSERT_TRUE(d.BtestFtp.UserClick());
    EXPECT_EQ(app->Messages().back().text,
              std::u16string(kFtpTestFailed) + u"サーバーが時間内に応答しませんでした。");
    EXPECT_FALSE(d.BmakeDirSV.Visible());
    EXPECT_FALSE(d.Lmakedir.Visible());

    // vsftpd that takes logins over TLS only, the settings not set for TLS.
    testkit::LocalVsftpd::Options tlsOnly;
    tlsOnly.requireTls = true;
    testkit::LocalVsftpd vsftpd(drive.Root() / "vsftpd", tlsOnly);
    ASSERT_TRUE(vsftpd.Running()) << vsftpd.Error();
    ASSERT_TRUE(d.EftpSVadrs.UserSetText(vsftpd.HostPort()));
    ASSERT_TRUE(d.EftpUSid.UserSetText(u"anonymous"));
    ASSERT_TRUE(d.EftpUSpass.UserSetText(u"bx41@example.invalid"));
    ASSERT_TRUE(d.BtestFtp.UserClick());
    const std::u16string told = app->Messages().back().text;
    EXPECT_NE(told.find(u"暗号化された接続"), std::u16string::npos);
    EXPECT_NE(told.find(u"BX41_FTP_TLS=try"), std::u16string::npos);
    EXPECT_NE(told.find(u"encryption"), std::u16string::npos) << "the server's own words";
    EXPECT_EQ(told.find(u"パスワード"), std::u16string::npos);
  });
}

// vsftpd with no test file in the group's folder: the text of the test
// and the server's line, and no folder creation offered.
TEST_F(WebkanriFtpTest, TheFtpTestWithoutItsFileTellsTheServersLine) {
  std::filesystem::create_directories(drive.Root() / "vsftpd" / "area7");
  testkit::LocalVsftpd vsftpd(drive.Root() / "vsftpd", {testkit::LocalVsftpd::Certificate::kNone});
  ASSERT_TRUE(vsftpd.Running()) << vsftpd.Error();
  Open([&](TWebkanriDialog& d) {
    ASSERT_TRUE(d.EftpSVadrs.UserSetText(vsftpd.HostPort()));
    ASSERT_TRUE(d.EftpUSid.UserSetText(u"anonymous"));
    ASSERT_TRUE(d.EftpUSpass.UserSetText(u"bx41@example.invalid"));
    ASSERT_TRUE(d.BtestFtp.UserClick());
    EXPECT_EQ(app->Messages().back().text, u"通信に失敗しました！(file read err)（サーバーの応答：550 Failed to open file.）");
    EXPECT_FALSE(d.BmakeDirSV.Visible());
  });
}

TEST_F(WebkanriFtpTest, ReopeningShowsNoPassword) {
  Open([&](TWebkanriDialog& d) { ASSERT_TRUE(d.EftpUSpass.UserSetText(u"typed")); });
  Open([&](TWebkanriDialog& d) { EXPECT_EQ(d.EftpUSpass.Text(), u""); });
}

}  // namespace
}  // namespace settings::school::testing
