// The menu manager's list files, grid rules and archive rules in this
// process: the list formats as tables, the fetches against the local HTTP
// server, the grid over small fixtures with a stand-in stamp scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "launcher/menu/menu_grid.h"
#include "launcher/menu/menu_lists.h"
#include "launcher/menu/version_archive.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace launcher::menu {
namespace {

namespace sfs = std::filesystem;

text::StringList ListOf(std::initializer_list<std::u16string_view> lines) {
  text::StringList list;
  for (std::u16string_view l : lines) list.Add(std::u16string(l));
  return list;
}

// The maker's web server for one test.
class WebHost {
 public:
  explicit WebHost(const std::string& base) {
    if (const char* old = std::getenv("BX41_WEB_HOST")) old_ = old;
    setenv("BX41_WEB_HOST", base.c_str(), 1);
  }
  ~WebHost() {
    if (old_.empty()) unsetenv("BX41_WEB_HOST");
    else setenv("BX41_WEB_HOST", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// A stamp scan over a table of file name -> build (absent: no file).
StampReader StampsOf(std::map<std::u16string, std::pair<std::u16string, std::u16string>> stamps) {
  return [stamps](std::u16string_view file, runtime::BuildStampTexts& texts) -> int32_t {
    texts = {};
    auto it = stamps.find(std::u16string(file));
    if (it == stamps.end()) return -1;
    texts.build = it->second.first;
    texts.date = it->second.second;
    return texts.build == runtime::kNoStampText ? 0 : std::stoi(std::string(texts.build.begin(), texts.build.end()));
  };
}

TEST(MenuListFormat, HeadersAndDownloadLines) {
  struct HeaderCase {
    std::u16string_view line, release, date;
  };
  const HeaderCase headers[] = {
      {u"R4.1002,2019/08/01,3", u"R4.1002", u"2019/08/01"},
      {u"2019/08/01", u"R4.1000", u"2019/08/01"},
      {u"", u"R4.1000", u"\?\?\?\?/\?\?/\?\?"},
  };
  for (const HeaderCase& c : headers) {
    SCOPED_TRACE(text::ToUtf8(std::u16string(c.line)));
    const MenuListHeader h = HeaderOf(c.line);
    EXPECT_EQ(h.release, c.release);
    EXPECT_EQ(h.date, c.date);
  }
  struct UrlCase {
    std::u16string_view line;
    int menu;  // 0: skipped
  };
  const UrlCase urls[] = {
      {u"23,a,b,http://x/bx41skensaku.exe", 23}, {u"1,a,b,http://x/a", 1},   {u"66,a,b,http://x/a", 66},
      {u"23,a,http://x/bx41skensaku.exe", 0},    {u"67,a,b,http://x/a", 0},  {u"0,a,b,http://x/a", 0},
      {u"23,a,b,http://x/a,e", 0},               {u"", 0},
  };
  for (const UrlCase& c : urls) {
    SCOPED_TRACE(text::ToUtf8(std::u16string(c.line)));
    DownloadLine d;
    EXPECT_EQ(ParseDownloadLine(c.line, d), c.menu != 0);
    if (c.menu != 0) {
      EXPECT_EQ(d.menu, c.menu);
    }
  }
  // A five-field menu line reads its sixth field as empty; four fields are no menu line.
  EXPECT_EQ(MenuLineFields(u"+,23,検索,bx41skensaku.exe,052").size(), 8u);
  EXPECT_TRUE(MenuLineFields(u"+,23,検索,bx41skensaku.exe").empty());
}

TEST(MenuListFormat, InstalledReleaseFallsBackToTheListRelease) {
  testkit::TempDrive drive;
  struct Case {
    const char* bytes;  // nullptr: no RelNum.txt
    std::u16string_view shown, installed;
  };
  const Case cases[] = {
      {nullptr, u"R4.1---", u"R4.1004"}, {"", u"R4.1---", u"R4.1004"}, {"R4.1005\r\n", u"R4.1005", u"R4.1005"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes ? c.bytes : "(none)");
    sfs::remove(drive.Host(kReleaseFile));
    if (c.bytes) drive.WriteBytes(kReleaseFile, c.bytes);
    EXPECT_EQ(InstalledReleaseText(), c.shown);
    EXPECT_EQ(GetInstalledRelease(u"R4.1004"), c.installed);
  }
}

TEST(MenuListFormat, OnlyTheMakersOwnAddressesAreOpened) {
  WebHost web("http://127.0.0.1:8080");
  struct Case {
    std::u16string_view address;
    bool opened;
  };
  const Case cases[] = {
      {u"http://127.0.0.1:8080/UpdateMenu/bx41skensaku.exe", true},
      {u"HTTPS://127.0.0.1:8080/x", true},
      {u"http://127.0.0.1:8081/x", false},
      {u"http://evil.example/UpdateMenu/bx41skensaku.exe", false},
      {u"http://127.0.0.1:8080@evil.example/x", false},
      {u"file:///etc/passwd", false},
      {u"", false},
      {u"http://127.0.0.1:8080/a b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(std::u16string(c.address)));
    EXPECT_EQ(IsMakerAddress(c.address), c.opened);
  }
}

class ListFetch : public ::testing::Test {
 protected:
  ListFetch() : server(drive.Root() / "web"), web(text::ToUtf8(server.Url(u""))) {
    sfs::create_directories(drive.Root() / "web");
    drive.WriteBytes(kMenuListFile, old);
    drive.WriteBytes(kDownloadListFile, oldUrls);
  }
  testkit::TempDrive drive;
  testkit::LocalHttpServer server;
  WebHost web;
  const std::string old = testkit::Cp932Lines({u"R4.1004,2019/08/20", u"+,23,書誌検索,bx41skensaku.exe,052,説明A,2019/08/15,052"});
  const std::string oldUrls = testkit::Cp932Lines({u"23,a,b,http://x/bx41skensaku.exe"});
};

TEST_F(ListFetch, OnlyA2xxAnswerOfTheListsFormReplacesTheFile) {
  ASSERT_TRUE(server.Running()) << server.Error();
  struct Case {
    int status;
    std::string body;
    int32_t rc;
  };
  const std::string good = testkit::Cp932Lines({u"R4.1005,2019/09/01", u"+,23,書誌検索,bx41skensaku.exe,053,説明A,2019/08/30,053"});
  const Case cases[] = {
      {200, "<html><body>Not here</body></html>\r\n", -1},
      {404, good, -1},
      {200, "R4.1005,2019/09/01\r\n", -1},
      {200, good, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.substr(0, 20));
    drive.WriteBytes(kMenuListFile, old);
    server.SetResponse("/UpdateBX41/bx41menulist.csv", testkit::LocalHttpServer::Response::Of(c.status, c.body));
    EXPECT_EQ(DownloadMenuList(), c.rc);
    EXPECT_EQ(drive.ReadBytes(kMenuListFile), c.rc == 0 ? good : old);
    text::StringList web;
    EXPECT_EQ(FetchMenuList(false, web), c.rc == 0 ? 1 : 0);
    EXPECT_EQ(web.Count(), c.rc == 0 ? 2 : 0);
  }
  text::StringList web;
  EXPECT_EQ(FetchMenuList(true, web), -1);
}

TEST_F(ListFetch, TheDownloadListNeedsOneValidLine) {
  ASSERT_TRUE(server.Running()) << server.Error();
  server.SetResponse("/UpdateBX41/bx41menudown.txt", testkit::LocalHttpServer::Response::Of(200, testkit::Cp932Lines({u"23,a,http://x/only-three"})));
  EXPECT_EQ(DownloadMenuUrls(), -1);
  EXPECT_EQ(drive.ReadBytes(kDownloadListFile), oldUrls);
  const std::string good = testkit::Cp932Lines({u"23,a,b,http://x/new.exe", u"67,a,b,http://x/never"});
  server.SetResponse("/UpdateBX41/bx41menudown.txt", testkit::LocalHttpServer::Response::Of(200, good));
  EXPECT_EQ(DownloadMenuUrls(), 0);
  EXPECT_EQ(drive.ReadBytes(kDownloadListFile), good);
  UrlTable urls;
  EXPECT_EQ(LoadUrlList(urls), 1);
  EXPECT_EQ(urls[23], u"http://x/new.exe");
  // Missing: fetched first; still missing after a 404: -1.
  sfs::remove(drive.Host(kDownloadListFile));
  server.SetResponse("/UpdateBX41/bx41menudown.txt", testkit::LocalHttpServer::Response::Of(404, "no"));
  EXPECT_EQ(LoadUrlList(urls), -1);
  EXPECT_FALSE(drive.Exists(kDownloadListFile));
}

TEST(MenuGridRules, FillMarksTheProgramsNeedingAnUpdate) {
  const text::StringList list = ListOf({
      u"R4.1004,2019/08/20",
      u"+,23,書誌検索,bx41skensaku.exe,031,説明A,2019/08/15,031",
      u"/,16,端末設定,bx41tanmatu.exe,040,説明B,2019/08/08,040",
      u"+,24,蔵書目録,bx41siryou.exe,010,説明C,2019/08/01,010",
      u"-,35,相互貸借,bx41sougo.exe,028",
      u"*,13,メッセージ,bx41message.exe,016,説明E,2019/06/27,016",
      u"short,line",
  });
  Cells cells = EmptyCells();
  const int filled = FillMenuStatusGrid(
      cells, list, StampsOf({{u"bx41skensaku.exe", {u"030", u"2019/07/01"}},
                             {u"bx41tanmatu.exe", {u"040", u"2019/08/08"}},
                             {u"bx41siryou.exe", {std::u16string(runtime::kNoStampText), u""}}}));
  EXPECT_EQ(filled, 2);
  EXPECT_EQ(FilledRows(cells), 5);
  EXPECT_EQ(cells[1][kNewest], u"031 2019/08/15");
  EXPECT_EQ(cells[1][kInstalledCol], u"030 2019/07/01");
  EXPECT_EQ(cells[3][kInstalledBuild], u"　不在");
  EXPECT_EQ(cells[4][kState], u"抑制");
  EXPECT_EQ(cells[4][kListExplanation], u"") << "the missing sixth field";
  EXPECT_EQ(cells[5][kState], u"未実装");
  // The recheck: the withheld menu needs one too (its build is not read).
  EXPECT_EQ(MarkUpdatesNeeded(cells), 3);
  std::vector<std::u16string> marks;
  for (int r = 1; r <= 5; ++r) marks.push_back(cells[size_t(r)][kUpdate]);
  EXPECT_EQ(marks, (std::vector<std::u16string>{u"必要", u"", u"必要", u"必要", u""}));
  EXPECT_TRUE(RowStyle(cells, 1).bold);
  EXPECT_EQ(RowStyle(cells, 1).text, ui::kRed);
  EXPECT_EQ(RowStyle(cells, 1).fill, kOddRowFill);
  EXPECT_EQ(RowStyle(cells, 2).text, ui::kBlack);
  EXPECT_EQ(RowStyle(cells, 2).fill, ui::kWhite);

  // Choosing: a "必要" row twice is back to nothing; another row shows the panel.
  EXPECT_EQ(ToggleChoice(cells, 1), -1);
  EXPECT_EQ(RowStyle(cells, 1).text, ui::kGreen);
  EXPECT_EQ(CountMarkedUpdates(cells), 1);
  EXPECT_EQ(ToggleChoice(cells, 1), -1);
  EXPECT_EQ(CountMarkedUpdates(cells), 0);
  EXPECT_EQ(ToggleChoice(cells, 2), 1);
  EXPECT_EQ(ToggleChoice(cells, 2), 0);
  EXPECT_EQ(ToggleChoice(cells, 9), -1) << "past the filled rows";
  EXPECT_EQ(CountMarkedUpdates(cells), 0);
  MarkAllUpdates(cells, true);
  EXPECT_EQ(CountMarkedUpdates(cells), 3);
  EXPECT_EQ(ChosenRows(cells), (std::vector<int>{1, 3, 4}));
}

TEST(MenuGridRules, TheWebCopyMarksOnlyListedMenusAndTheCopyFollowsTheGrid) {
  Cells cells = EmptyCells();
  FillMenuStatusGrid(cells,
                     ListOf({u"R4.1004,2019/08/20", u"+,23,書誌検索,bx41skensaku.exe,052,説明A,2019/08/15,052",
                             u"+,16,端末設定,bx41tanmatu.exe,036,説明B,2019/08/08,036"}),
                     StampsOf({{u"bx41skensaku.exe", {u"052", u"2019/08/15"}}}));
  MenuListHeader header;
  MergeWebCopy(cells,
               ListOf({u"R4.1005,2019/09/01", u"*,23,書誌検索,bx41skensaku.exe,053,説明A,2019/08/30,053",
                       u"-,16,端末設定,bx41tanmatu.exe,037,説明B,2019/09/01", u"+,99,新規,bx41new.exe,001,x,2019/09/01,001"}),
               header);
  EXPECT_EQ(header.release, u"R4.1005");
  EXPECT_EQ(cells[1][kState], u"未実装");
  EXPECT_EQ(cells[1][kNewest], u"不在 *");
  EXPECT_EQ(cells[1][kInstalledCopy], u"不在");
  EXPECT_EQ(cells[2][kState], u"実装") << "a line of seven fields is not used";
  EXPECT_EQ(FilledRows(cells), 2) << "menus only the web names are not added";
  EXPECT_EQ(MarkUpdatesNeeded(cells), 1);
  EXPECT_EQ(cells[1][kUpdate], u"") << "a '*' row is never needed";
  EXPECT_EQ(cells[2][kUpdate], u"必要") << "a missing program";
  const text::StringList copy = MenuListCopyLines(cells, header.date);
  EXPECT_EQ(copy.Lines(), (std::vector<std::u16string>{u"2019/09/01", u"*,23,書誌検索,bx41skensaku.exe,052,説明A,52,052",
                                                      u"+,16,端末設定,bx41tanmatu.exe,036,説明B,36,"}));
}

TEST(MenuGridRules, ScrollsGesturesAndScaling) {
  struct Case {
    int (*step)(int);
    int from, to;
  };
  const Case scrolls[] = {{&ScrollUp, 12, 3}, {&ScrollUp, 7, 1}, {&ScrollUp, 10, 1}, {&ScrollDown, 185, 190},
                          {&ScrollDown, 1, 10}};
  for (const Case& c : scrolls) EXPECT_EQ(c.step(c.from), c.to) << c.from;
  EXPECT_EQ(GestureLeftCol(20, ui::kGestureLeft), 24);
  EXPECT_EQ(GestureLeftCol(20, ui::kGestureRight), 14);
  EXPECT_EQ(GestureLeftCol(3, ui::kGestureRight), 0);
  EXPECT_EQ(GestureTopRow(5, ui::kGestureUp), 1);
  EXPECT_EQ(GestureTopRow(20, ui::kGestureUp), 13);
  EXPECT_EQ(GestureTopRow(20, ui::kGestureDown), 27);
  const Bounds bigger = ScaledAboutCentre({100, 100, 800, 600}, 1.2, 800, 600);
  EXPECT_EQ(bigger.width, 960);
  EXPECT_EQ(bigger.left, 20);
  EXPECT_EQ(ScaledAboutCentre(bigger, 0.8, 800, 600).width, 800) << "never below the design size";
  EXPECT_EQ(GestureName(ui::kGestureCheck), u"sgCheck");
  EXPECT_EQ(GestureName(77), u"Could not translate gesture identifier");
}

TEST(VersionArchiveRules, OnlyPlainReleaseNamesAreTaken) {
  struct Case {
    std::u16string_view name;
    bool ok;
  };
  const Case cases[] = {{u"R4.1005", true}, {u"R4.1005-b", true}, {u"R4", true},        {u"R4.1005/../x", false},
                        {u"R4&x", false},   {u"", false},         {u"R5.1000", false},  {u"R4.1 005", false},
                        {u"R4\\x", false},  {u"R4.1005:", false}, {u"r4.1005", false}};
  for (const Case& c : cases) EXPECT_EQ(IsReleaseName(c.name), c.ok) << text::ToUtf8(std::u16string(c.name));
  EXPECT_EQ(ReleaseOfEntry(u"R4.1000 : 2019/08/01"), u"R4.1000");
  EXPECT_EQ(ReleaseOfEntry(u"R4.0999.txt"), u"");
  EXPECT_EQ(ReleaseOfEntry(u"R4&x : 2019/08/01"), u"");
}

}  // namespace
}  // namespace launcher::menu
