// The page "他館所蔵状況" headless on a form of its own, as a person uses it:
// the region choice, the management mode's password, the choice of a
// lending school and the request sent to a mapped shared drive, and a
// request whose FTP server refuses the connection.
#include "search/skensaku/other_schools_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "runtime/files/setting_scramble.h"
#include "search/skensaku/tests/page_host.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

namespace sfs = std::filesystem;
using Lines = std::vector<std::u16string>;

using testkit::Cp932Lines;

// Creates the missing parent folders first, since an ofstream makes no folders. The stream is a
// temporary, so the file is closed when the statement ends and the page can read it at once.
// Binary mode keeps the line ends as Cp932Lines gives them.
void WriteListFile(const sfs::path& file, const Lines& lines) {
  sfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << Cp932Lines(lines);
}


// The ISBN gives the core key 10109205: drop 978, the 4 and the check digit 8. That key leads to
// the file data/05/92/00, which the fixture writes. No file is written for 20987654, so the hits
// here come from the ISBN.
const BookOnView kGinga{u"銀河鉄道の夜・上", u"20987654", u"978-4-10-109205-8", u""};
const OwnSchool kOwn{u"7", u"第一小学校", u"2024/3/5"};

// The members are built before the constructor body runs, so the files and the clock are ready by
// the time a test calls Open(), but not while sharing and app are being made.
class PageTest : public ::testing::Test {
 protected:
  // The fixed time 2024-03-05 09:15:00 becomes the stamp 240305091500 in the names of the request
  // files.
  PageTest() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2024, 3, 5, 9, 15, 0, 0})) {
    proc::SetClock(clock);
    y = drive.AddDrive(u"Y:");
    // Entry 1 with 0 chooses the shared drive, where 1 would choose FTP. Entry 2 is the drive
    // letter, 5 the own region and 6 the password of the management mode.
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", u"1,0\r\n2,Y\r\n5,1,東部\r\n6,kariuke\r\n");
    WriteListFile(y / "env" / "user.txt",
              {u"7,第一小学校,1,東部", u"27,南中学校,1,東部", u"41,北小学校,1,東部", u"52,西小学校,2,西部"});
    WriteListFile(y / "env" / "tiiki.txt", {u"1,東部", u"2,西部"});
    // The fields are key, registration number, school, server row and public level. Levels 30, 35
    // and 38 can be lent; 21 is for reading on the spot, so school 27 appears but cannot be asked.
    WriteListFile(y / "data" / "05" / "92" / "00",
              {u"10109205,12,7,1,30", u"10109205,3456,27,3,21", u"10109205,88,41,5,38", u"10109205,99,52,5,35"});
  }
  // The clock is shared by the whole process, so it is put back before the next test.
  ~PageTest() override { proc::SetClock(nullptr); }

  // StartSharing must come first: it fills the state that ShowSharingLists puts into the controls.
  // The page keeps working on this same SharingState, so a test may change it after Open() and see
  // the effect. The application owns the form returned.
  TPageHost& Open() {
    StartSharing(*sharing);
    TPageHost& host = app.CreateForm<TPageHost>(*sharing);
    host.Show();
    host.page.ShowSharingLists();
    return host;
  }
  // The messages pile up over a test, so a comparison with the whole list also proves that no
  // other message came before.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }
  // True means that the field took the text and the Enter key (13), not that the password was
  // right; the tests look at the panels for that.
  static bool Password(TPageHost& host, std::u16string_view typed) {
    return host.page.Ewebuserpass.UserSetText(typed) && host.page.Ewebuserpass.UserKey(13, u'\r');
  }

  // The order matters at the end: members are destroyed from the last up, so app and its forms go
  // before the SharingState they refer to, and the drive goes last.
  testkit::TempDrive drive;
  sfs::path y;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<SharingState> sharing = std::make_unique<SharingState>();
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
};

TEST_F(PageTest, TheOwnRegionFirstThenAllRegions) {
  TPageHost& host = Open();
  OtherSchoolsPage& p = host.page;
  EXPECT_EQ(p.CBtiiki.Text(), u"1,東部");
  EXPECT_EQ(p.Ltiiki.Caption(), u"本校の地域　1:東部");
  EXPECT_EQ(p.Lwebmode.Caption(), u"共有サーバー/転送ドライブ Y:");
  // Cell takes the column, then the row. The directory starts at column 6, and its row is the
  // school number.
  EXPECT_EQ(p.SGdata.Cell(6, 41), u"041");
  p.SearchOtherSchools(kGinga, kOwn);
  // The directory keeps its rows below the rows shown: row 7 is school 7.
  EXPECT_EQ(p.SGdata.RowCells(0), (Lines{u"*007", u"第一小学校", u"12", u"貸出可能", u"東部", u"1", u"", u"", u"", u""}));
  EXPECT_EQ(p.SGdata.RowCells(7), (Lines{u"", u"", u"", u"", u"", u"", u"007", u"第一小学校", u"0001", u"東部"}));
  EXPECT_EQ(p.SGdata.Cell(0, 1), u"027");
  EXPECT_EQ(p.SGdata.Cell(0, 2), u"041");
  EXPECT_EQ(p.SGdata.Cell(0, 3), u"");
  // Index 0 stands for all regions, so 2,西部 is at index 2. A change of region fills the rows anew
  // without another call of SearchOtherSchools.
  ASSERT_TRUE(p.CBtiiki.UserSelect(0));  // 全地域
  EXPECT_EQ(p.SGdata.Cell(0, 3), u"052");
  ASSERT_TRUE(p.CBtiiki.UserSelect(2));  // 2,西部
  EXPECT_EQ(p.SGdata.Cell(0, 1), u"052");
  EXPECT_EQ(p.SGdata.Cell(0, 2), u"");

  // With no number to search by, the page shows a message and also clears the rows, so the hits of
  // the book before are not taken for this one.
  p.SearchOtherSchools(BookOnView{u"題名だけ", u"", u"", u""}, kOwn);
  EXPECT_EQ(Shown(), Lines{std::u16string(kNeedKeysMessage)});
  EXPECT_EQ(p.SGdata.Cell(0, 0), u"");
}

TEST_F(PageTest, ThePasswordOpensTheRequestPanel) {
  TPageHost& host = Open();
  OtherSchoolsPage& p = host.page;
  ASSERT_TRUE(p.Bkanrimode.UserClick());
  EXPECT_TRUE(p.Ppass.Visible());
  EXPECT_EQ(p.Ewebuserpass.PasswordChar(), u'*');
  ASSERT_TRUE(Password(host, u"wrong"));
  EXPECT_FALSE(p.Pirai.Visible());
  // No new click on Bkanrimode is needed: the password panel stays open after a wrong entry.
  ASSERT_TRUE(Password(host, u"kariuke"));
  EXPECT_TRUE(p.Pirai.Visible());
  EXPECT_FALSE(p.Ppass.Visible());
  ASSERT_TRUE(p.Bkanrimode.UserClick());
  EXPECT_FALSE(p.Pirai.Visible()) << "the next click closes the request panel";

  // No stored password: an empty entry opens nothing either.
  sharing->borrowRequestPassword.clear();
  ASSERT_TRUE(p.Bkanrimode.UserClick());
  ASSERT_TRUE(Password(host, u""));
  EXPECT_FALSE(p.Pirai.Visible());
  ASSERT_TRUE(p.LwebPcan.UserClick());
  EXPECT_FALSE(p.Ppass.Visible());
}

TEST_F(PageTest, ChoosingASchoolAndSendingTheRequest) {
  TPageHost& host = Open();
  OtherSchoolsPage& p = host.page;
  p.SearchOtherSchools(kGinga, kOwn);
  ASSERT_TRUE(p.SGdata.UserSelectRow(2));
  EXPECT_EQ(p.Mirai.Count(), 0) << "the grid does nothing before the password";
  ASSERT_TRUE(p.Bkanrimode.UserClick());
  ASSERT_TRUE(Password(host, u"kariuke"));
  // Row 0 is the own copy and row 1 has level 21; both are turned down with a message and leave
  // the send button disabled.
  ASSERT_TRUE(p.SGdata.UserSelectRow(0));
  ASSERT_TRUE(p.SGdata.UserSelectRow(1));
  EXPECT_EQ(Shown(), (Lines{u"自館資料です", u"この資料は借り受けできません。"}));
  EXPECT_FALSE(p.Birai.Enabled());

  ASSERT_TRUE(p.SGdata.UserSelectRow(2));
  const Lines request = {u"第一小学校 から 北小学校様への借受依頼です。", u"   対象資料：銀河鉄道の夜・上",
                         u"   登録番号：88", u"   依頼日　：2024/3/5"};
  EXPECT_EQ(p.Mirai.Lines().Lines(), request);
  EXPECT_TRUE(p.Birai.Enabled());
  ASSERT_TRUE(p.Birai.UserClick());
  EXPECT_EQ(Shown().back(), u"依頼メッセージを送信しました。");
  EXPECT_FALSE(p.Pirai.Visible());
  EXPECT_EQ(p.Mirai.Count(), 0);
  EXPECT_FALSE(p.Birai.Enabled());
  // The folder is named after the school asked, 041, and the file after the sender, 007. The sent
  // copy below carries the number of the school asked instead.
  std::ifstream in(y / "Message" / "041" / "007msg240305091500Q.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Cp932Lines(request));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091500Q.txt"));
}

TEST_F(PageTest, ARefusedServerKeepsTheRequest) {
  testkit::RefusingPort refusing;
  const std::u16string server = u"127.0.0.1:" + text::IntToText(refusing.Port());
  TPageHost& host = Open();
  OtherSchoolsPage& p = host.page;
  // The search runs while the state still points to the drive; over the refusing server there
  // would be no row to choose.
  p.SearchOtherSchools(kGinga, kOwn);
  // The same rows, now reached over FTP at a server row that refuses.
  sharing->ftp = true;
  // School 41's holding line names server row 5, so this is the row its request goes to.
  sharing->servers[5] = {true, server, u"group-west", u"lib", u"Pw2024x", u"21"};
  ASSERT_TRUE(p.Bkanrimode.UserClick());
  ASSERT_TRUE(Password(host, u"kariuke"));
  ASSERT_TRUE(p.SGdata.UserSelectRow(2));
  ASSERT_TRUE(p.Birai.UserClick());
  EXPECT_EQ(Shown(), Lines{u"サーバーに接続できませんでした！"});
  // The four lines of the request stay after the failure, so the user can send again without
  // choosing the school anew.
  EXPECT_EQ(p.Mirai.Count(), 4);
  EXPECT_TRUE(p.Pirai.Visible());
  ASSERT_TRUE(p.Bcan.UserClick());
  EXPECT_EQ(p.Mirai.Count(), 0);
  EXPECT_FALSE(p.Birai.Enabled());
}

TEST(FtpPageTest, TheRequestGoesToTheServerRowOfTheSchool) {
  testkit::TempDrive drive;
  auto clock = std::make_shared<proc::FakeClock>(text::DateTime{2024, 3, 5, 9, 15, 0, 0});
  proc::SetClock(clock);
  const sfs::path ftp = drive.Root() / "ftp";
  sfs::create_directories(ftp);
  testkit::LocalFtpServer server(ftp, "lib", "Pw2024x");
  ASSERT_TRUE(server.Running()) << server.Error();
  const std::u16string pw = runtime::ScrambleSetting(u"Pw2024x", 1);
  // Without an entry 15 the base folder is empty, so the lists are read from env directly below
  // the FTP root.
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                   u"1,1\r\n5,1,東部\r\n6,kariuke\r\n11," + server.HostPort() + u"\r\n12,lib\r\n13," + pw + u"\r\n");
  WriteListFile(ftp / "env" / "tiiki.txt", {u"1,東部"});
  WriteListFile(ftp / "env" / "user.txt", {u"7,第一小学校,1,東部", u"41,北小学校,1,東部"});
  // Both rows lead to the same server and differ in the base folder. A request that took the wrong
  // row would land in group-east and fail the check of the file below.
  WriteListFile(ftp / "env" / "TiikiSVlist.txt", {u"1," + server.HostPort() + u",group-east,lib," + pw + u",21",
                                              u"5," + server.HostPort() + u",group-west,lib," + pw + u",21"});
  WriteListFile(ftp / "group-west" / "data" / "05" / "92" / "00", {u"10109205,88,41,5,38"});

  auto sharing = std::make_unique<SharingState>();
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  StartSharing(*sharing);
  TPageHost& host = app.CreateForm<TPageHost>(*sharing);
  host.Show();
  host.page.ShowSharingLists();
  OtherSchoolsPage& p = host.page;
  EXPECT_EQ(p.Lwebmode.Caption(), u"FTPサーバー/URL＝" + server.HostPort());
  p.SearchOtherSchools(kGinga, kOwn);
  // One holding line exists in the group, so school 41 stands in row 0 here, not in row 2 as on
  // the drive.
  EXPECT_EQ(p.SGdata.Cell(0, 0), u"041");
  ASSERT_TRUE(p.Bkanrimode.UserClick());
  ASSERT_TRUE(p.Ewebuserpass.UserSetText(u"kariuke") && p.Ewebuserpass.UserKey(13, u'\r'));
  ASSERT_TRUE(p.SGdata.UserSelectRow(0));
  ASSERT_TRUE(p.Birai.UserClick());
  ASSERT_EQ(app.Messages().size(), 1u);
  EXPECT_EQ(app.Messages()[0].text, u"依頼メッセージを送信しました。");
  EXPECT_FALSE(p.Pirai.Visible());
  std::ifstream in(ftp / "group-west" / "Message" / "041" / "007msg240305091500Q.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            Cp932Lines({u"第一小学校 から 北小学校様への借受依頼です。", u"   対象資料：銀河鉄道の夜・上", u"   登録番号：88",
                        u"   依頼日　：2024/3/5"}));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091500Q.txt"));
  proc::SetClock(nullptr);
}

}  // namespace
}  // namespace search::skensaku
