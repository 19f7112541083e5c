// The group's region and partner-school lists: server copies by FTP (the
// local FTP server) and on a shared folder's drive, the local copies, and
// the conversions of the earlier format.
#include "settings/files/group_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/records/region_list.h"
#include "runtime/files/setting_scramble.h"
#include "settings/files/tests/settings_fixture.h"
#include "testkit/local_server.h"

namespace settings {
namespace {

// Gives a plain vector, so that EXPECT_EQ compares content and order in one step.
std::vector<std::u16string> LinesOf(const text::StringList& list) { return list.Lines(); }

// Sorting is switched on before the lines are added, so each one goes to its place as it arrives;
// without it the order of the argument stays.
text::StringList ListOf(const std::vector<std::u16string>& lines, bool sorted = false) {
  text::StringList list;
  list.SetSorted(sorted);
  for (const std::u16string& line : lines) list.Add(line);
  return list;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because a later setenv may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from one set to an empty text.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Just the pointer is kept, so the name must outlive this object, as a constant does.
  const char* name_;
  std::optional<std::string> old_;
};

// Runs an FTP server over a folder inside the test drive. The connection values are not filled in
// by hand: a settings file is written and loaded, so each fetch also depends on that file being
// read correctly.
class GroupListsFtp : public testing::SettingsFiles {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(FtpRoot());
    server_ = std::make_unique<testkit::LocalFtpServer>(FtpRoot(), "lib", "Pw2024x");
    ASSERT_TRUE(server_->Running()) << server_->Error();
    // The working values as a read of the settings file gives them.
    WriteLines(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
               {u"1,1", u"11," + server_->HostPort(), u"12,lib",
                u"13," + runtime::ScrambleSetting(u"Pw2024x", 1), u"15,area7"});
    WebSharingRead read;
    // The password was written scrambled, so the login succeeds only if this load restores it.
    ASSERT_EQ(LoadWebShareSettings(read), 0);
    // A copy for the tests, which change single values such as the base folder.
    server = read.server;
  }
  std::filesystem::path FtpRoot() const { return drive.Root() / "ftp"; }
  // Writes straight into the server's folder on the host, past the drive letters; `relative` is
  // the path a client sees after login.
  void ServerFile(const std::filesystem::path& relative, const std::vector<std::u16string>& lines) {
    std::filesystem::create_directories((FtpRoot() / relative).parent_path());
    FILE* f = std::fopen((FtpRoot() / relative).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file is opened in binary mode, so the encoded lines and their line ends reach the server
    // unchanged.
    const std::string bytes = Lines(lines);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  std::unique_ptr<testkit::LocalFtpServer> server_;
  SharingServerValues server;
};

TEST_F(GroupListsFtp, RegionListComesFromTheBaseFolderAndLeavesNoTemporaryFile) {
  ASSERT_EQ(server.FtpBaseFolder, u"area7");
  ServerFile("area7/env/tiiki.txt", {u"1,北部", u"3,南部"});
  // A decoy: a fetch that ignored the base folder would return this region instead.
  ServerFile("env/tiiki.txt", {u"9,違う"});
  text::StringList regions = NewGroupList(GroupListKind::kRegions);
  ASSERT_EQ(FetchServerRegions(server, regions), 0);
  EXPECT_EQ(LinesOf(regions), (std::vector<std::u16string>{u"1,北部", u"3,南部"}));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\tiiki.txt"));
}

TEST_F(GroupListsFtp, SchoolListWithoutBaseFolderIsSorted) {
  // With no base folder the path starts at the server's root, so the list is expected directly
  // under env.
  server.FtpBaseFolder.clear();
  ServerFile("env/user.txt", {u"6,西小,1,北部", u"12,東中,2,南部", u"5,北小,1,北部"});
  text::StringList schools = NewGroupList(GroupListKind::kPartnerSchools);
  ASSERT_EQ(FetchServerSchools(server, schools), 0);
  // The order is by text and not by number: 12 comes before 5 and 6, although the file has 6
  // first.
  EXPECT_EQ(LinesOf(schools),
            (std::vector<std::u16string>{u"12,東中,2,南部", u"5,北小,1,北部", u"6,西小,1,北部"}));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\user.txt"));
}

TEST_F(GroupListsFtp, FailedFetchesGiveTheirCodeAndKeepTheList) {
  ServerFile("area7/env/tiiki.txt", {u"1,北部"});
  testkit::RefusingPort refusing;
  testkit::LocalFtpServer::Options noGets;
  noGets.refuse = {"RETR"};
  // Same folder and login as the main server, so the connection succeeds and the file exists; the
  // refused RETR is the one thing that can fail, which keeps this case apart from an absent file.
  testkit::LocalFtpServer refusingGets(FtpRoot(), "lib", "Pw2024x", noGets);
  ASSERT_TRUE(refusingGets.Running()) << refusingGets.Error();
  struct Case {
    const char* name;
    // Changes one value of a fresh copy, so a failure can be traced to that value and does not
    // carry over to the next case.
    std::function<void(SharingServerValues&)> change;
    int expected;
  };
  const Case cases[] = {
      // Only the server's "no such file" says there is no list.
      {"missing server file", [](SharingServerValues& s) { s.FtpBaseFolder = u"other"; }, kFetchFileAbsent},
      {"a get the server refuses", [&](SharingServerValues& s) { s.ftpServer = refusingGets.HostPort(); },
       kFetchFailed},
      {"wrong password", [](SharingServerValues& s) { s.ftpPassword = u"wrong"; }, kFetchNoConnection},
      {"no server there",
       [&](SharingServerValues& s) { s.ftpServer = u"127.0.0.1:" + text::IntToText(refusing.Port()); },
       kFetchNoConnection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharingServerValues values = server;
    c.change(values);
    // Differs from a new list, so the comparison below would also notice a reset to the starting
    // content.
    text::StringList regions = ListOf({u"0,全区域", u"2,東部"});
    EXPECT_EQ(FetchServerRegions(values, regions), c.expected);
    EXPECT_EQ(LinesOf(regions), (std::vector<std::u16string>{u"0,全区域", u"2,東部"}));
  }
}

// The plain server offers no TLS, so the fetch has to carry on without it; a required TLS
// connection would fail here.
TEST_F(GroupListsFtp, TryingTlsStillWorksWithAPlainServer) {
  ScopedEnv tls(kFtpTlsVariable, "try");
  // Confirms that the variable was picked up, as the fetch would also succeed with TLS off.
  ASSERT_EQ(SharingFtpOptions().tls, net::FtpTls::kTry);
  ServerFile("area7/env/tiiki.txt", {u"4,中部"});
  text::StringList regions = NewGroupList(GroupListKind::kRegions);
  ASSERT_EQ(FetchServerRegions(server, regions), 0);
  EXPECT_EQ(LinesOf(regions), (std::vector<std::u16string>{u"4,中部"}));
}

TEST(GroupListsOptions, TlsIsOffUnlessTheInstallationAsks) {
  // The upper-case "TRY" shows that the value is compared exactly; none of these texts switches
  // TLS on.
  for (const char* value : {"", "yes", "TRY", "1"}) {
    ScopedEnv tls(kFtpTlsVariable, value);
    EXPECT_EQ(SharingFtpOptions().tls, net::FtpTls::kOff) << value;
    EXPECT_EQ(SharingFtpOptions().mode, net::FtpMode::kActive);
  }
}

using GroupListsFiles = testing::SettingsFiles;

TEST_F(GroupListsFiles, SharedFolderListsSelectTheOwnLine) {
  drive.AddDrive(u"Y:");
  WriteLines(u"Y:\\env\\tiiki.txt", {u"0,全区域", u"1,北部", u"30,西部", u"3,南部"});
  WriteLines(u"Y:\\env\\user.txt", {u"12,東中,2,南部", u"5,北小,1,北部", u"51,南小,3,南部"});
  SharingServerValues server;
  server.dataDrive = u"Y";
  // Code 3 has to match as a whole: "30" stands before it in the list, so a match on the first
  // characters would select index 2 instead of 3.
  server.OwnRegionCode = 3;

  runtime::PlainChoice regions;
  ASSERT_EQ(LoadSharedFolderRegions(server, regions), 0);
  ASSERT_EQ(regions.Items().size(), 4u);
  EXPECT_EQ(regions.SelectedIndex(), 3);

  runtime::PlainChoice schools;
  ASSERT_EQ(LoadSharedFolderSchools(server, 5, schools), 0);
  // School 5 is the second line; the expected index counts from 0.
  EXPECT_EQ(schools.SelectedIndex(), 1);

  server.dataDrive.clear();  // no drive chosen
  EXPECT_EQ(LoadSharedFolderRegions(server, regions), runtime::kListFileMissing);
}

TEST_F(GroupListsFiles, LocalSavesRefuseEmptyListsAndWriteSchoolsInTextOrder) {
  const std::u16string schoolsPath = u"D:\\BXGYO\\BXI\\sougouser.txt";
  const std::u16string regionsPath = u"D:\\BXGYO\\BXI\\sougotiiki.txt";
  // An earlier file is put in place so that the refused save below can be shown to leave it alone.
  WriteLines(schoolsPath, {u"1,前の学校,1,北部"});

  EXPECT_EQ(SaveLocalSchools(NewGroupList(GroupListKind::kPartnerSchools)), kListEmpty);
  EXPECT_EQ(FilesOf(GroupListKind::kPartnerSchools).emptyMessage,
            u"相互貸借校リストデータ（ローカル）がありません！");
  ExpectFile(schoolsPath, {u"1,前の学校,1,北部"});
  // An explicitly empty list is needed because a new region list already holds the entry for all
  // regions and would be saved.
  EXPECT_EQ(SaveLocalRegions(text::StringList{}), kListEmpty);
  EXPECT_EQ(FilesOf(GroupListKind::kRegions).emptyMessage, u"地域データ（ローカル）がありません！");
  EXPECT_FALSE(drive.Exists(regionsPath));

  // Handed over in typing order, written in text order.
  ASSERT_EQ(SaveLocalSchools(ListOf({u"3,北小,1,北部", u"10,南中,2,南部", u"21,東小,1,北部"})), 0);
  // In text order 21 comes before 3, which is why the school typed first ends up last.
  ExpectFile(schoolsPath, {u"10,南中,2,南部", u"21,東小,1,北部", u"3,北小,1,北部"});
  EXPECT_EQ(FilesOf(GroupListKind::kPartnerSchools).savedMessage,
            u"相互貸借校リストデータ（ローカル）を更新しました。");

  // The untouched region list, then regions in the order they were added.
  ASSERT_EQ(SaveLocalRegions(NewGroupList(GroupListKind::kRegions)), 0);
  ExpectFile(regionsPath, {u"0,全区域"});
  ASSERT_EQ(SaveLocalRegions(ListOf({u"3,西部", u"1,北部"})), 0);
  ExpectFile(regionsPath, {u"3,西部", u"1,北部"});
  EXPECT_EQ(FilesOf(GroupListKind::kRegions).savedMessage, u"地域データ（ローカル）を更新しました。");
}

TEST_F(GroupListsFiles, LocalLoadsReplaceTheListOrKeepItAndUnreadableFilesAreKept) {
  text::StringList regions = NewGroupList(GroupListKind::kRegions);
  EXPECT_EQ(LoadLocalRegions(regions), kListMissing);
  // A missing file leaves the list as NewGroupList made it, with its single starting entry.
  EXPECT_EQ(LinesOf(regions), (std::vector<std::u16string>{u"0,全区域"}));

  WriteLines(u"D:\\BXGYO\\BXI\\sougotiiki.txt", {u"2,東部", u"07,西部"});
  ASSERT_EQ(LoadLocalRegions(regions), 0);
  // The starting entry is gone, so a load replaces rather than appends, and "07" stays text with
  // its zero.
  EXPECT_EQ(LinesOf(regions), (std::vector<std::u16string>{u"2,東部", u"07,西部"}));

  WriteLines(u"D:\\BXGYO\\BXI\\sougouser.txt", {u"6,西小,1,北部", u"12,東中,2,南部"});
  text::StringList schools = NewGroupList(GroupListKind::kPartnerSchools);
  ASSERT_EQ(LoadLocalSchools(schools), 0);
  // The file is not in order; the list made by NewGroupList for schools sorts while loading.
  EXPECT_EQ(LinesOf(schools), (std::vector<std::u16string>{u"12,東中,2,南部", u"6,西小,1,北部"}));

  // A folder in the file's place: neither read nor written over.
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\sougouser.txt"));
  // The subfolder inside gives the later check something to find if the save had removed or
  // replaced the folder.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI\\sougouser.txt") / "keep");
  EXPECT_EQ(LoadLocalSchools(schools), kListUnreadable);
  // A failed load must keep the two schools, which also makes the next save fail for the file and
  // not for an empty list.
  EXPECT_EQ(schools.Count(), 2);
  EXPECT_EQ(SaveLocalSchools(schools), kListUnreadable);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\BXI\\sougouser.txt") / "keep"));
}

TEST(GroupListLines, TypedNamesStayWholeAndSchoolsSortByText) {
  // The blank and the comma become their full-width forms, so the typed name cannot add a field to
  // the line.
  EXPECT_EQ(RegionLine(u"4", u"北 部,東"), u"4,北　部，東");
  text::StringList schools = ListOf({u"12,東中,2,南部", u"6,西小,1,北部"}, true);
  // The last argument is a ready pair of region code and region name, and its comma is kept: the
  // line has four fields in all.
  const std::u16string line = SchoolLine(u"5", u"北 小", u"2,南部");
  EXPECT_EQ(line, u"5,北　小,2,南部");
  EXPECT_EQ(text::SplitCommaText(line).size(), 4u);
  // The list was created sorted, so the new school lands between 12 and 6 instead of at the end.
  schools.Add(line);
  EXPECT_EQ(LinesOf(schools),
            (std::vector<std::u16string>{u"12,東中,2,南部", u"5,北　小,2,南部", u"6,西小,1,北部"}));
}

TEST(GroupListConversions, EarlierFormatLines) {
  struct Case {
    const char* name;
    bool school;
    std::u16string old;
    std::vector<std::u16string> expected;
  };
  // The expected region codes fit adding 1000 and dropping the first digit: 25 gives 1025 and then
  // 025, 1234 gives 2234 and then 234. The oversized number is first held at 2147483647, then
  // gives 2147484647 and so 147484647. The leading field and the trailing comma of an old school
  // line disappear.
  const Case cases[] = {
      {"school line", true, u"0,012,東小,25,南部,", {u"012,東小,025,南部"}},
      {"school region 7", true, u"0,001,学校名,7,地域名,", {u"001,学校名,007,地域名"}},
      {"school region of four digits", true, u"0,001,学校名,1234,地域名,", {u"001,学校名,234,地域名"}},
      {"school region too large for 32 bits", true, u"0,001,A,99999999999,B,",
       {u"001,A,147484647,B"}},
      {"school line of three fields skipped", true, u"012,東小,25", {}},
      {"school line of four fields skipped", true, u"0,012,東小,25", {}},
      {"region line", false, u"3,西部,", {u"3,西部"}},
      {"region code 07 kept as text", false, u"07,西部,", {u"07,西部"}},
      {"region line of one field skipped", false, u"3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text::StringList out;
    // The flag picks the converter, since school and region lines have different layouts and
    // different minimum field counts.
    if (c.school) {
      ConvertOldSchoolList(ListOf({c.old}), out);
    } else {
      ConvertOldRegionFile(ListOf({c.old}), out);
    }
    EXPECT_EQ(LinesOf(out), c.expected);
  }
}

TEST_F(GroupListsFiles, SaversNeverWriteOverWhatTheyCannotRead) {
  struct Saver {
    std::u16string_view path;
    std::function<int()> save;
    // The code each saver returns for an unreadable file; the web sharing settings have their own.
    int refused;
  };
  const Saver savers[] = {
      {u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
       [] { return SaveWebSharingSettings(WebSharingSettings{}); }, kWebSharingUnreadable},
      {u"D:\\BXGYO\\BXI\\sougotiiki.txt",
       [] { return SaveLocalRegions(NewGroupList(GroupListKind::kRegions)); }, kListUnreadable},
      {u"D:\\BXGYO\\BXI\\sougouser.txt",
       [] { return SaveLocalSchools(ListOf({u"1,北小,1,北部"})); }, kListUnreadable},
  };
  struct Content {
    const char* name;
    std::string bytes;  // empty: a folder in the file's place
  };
  // The NUL case passes its length of 9 because a string built from the bare literal would stop at
  // the NUL. In the last case 0x82 opens a two-byte Shift-JIS character, but a line end follows.
  const Content contents[] = {
      {"a folder", ""},
      {"a NUL byte", std::string("1,1\r\n\0\x01\r\n", 9)},
      {"a lead byte without its trail", "1,1\r\n\x82\r\n"},
  };
  for (const Saver& saver : savers) {
    for (const Content& content : contents) {
      SCOPED_TRACE(content.name);
      const std::filesystem::path host = drive.Host(saver.path);
      // remove_all clears a folder as well as a file, so each content starts from an empty place.
      std::filesystem::remove_all(host);
      if (content.bytes.empty()) {
        std::filesystem::create_directories(host / "keep");
      } else {
        drive.WriteBytes(saver.path, content.bytes);
      }
      EXPECT_EQ(saver.save(), saver.refused);
      if (content.bytes.empty()) {
        EXPECT_TRUE(std::filesystem::is_directory(host / "keep"));
      } else {
        // Compared byte for byte, so a save that rewrote the file with the readable part would
        // fail here.
        EXPECT_EQ(drive.ReadBytes(saver.path), content.bytes);
      }
    }
    std::filesystem::remove_all(drive.Host(saver.path));
    EXPECT_EQ(saver.save(), 0);  // and with nothing in the way it writes
  }
}

}  // namespace
}  // namespace settings
