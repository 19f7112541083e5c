// The menu manager's main form on the headless view: a laid-out drive with
// fixture program files, the maker's web server on 127.0.0.1, a person's
// clicks and answers, and what the form shows, writes and opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "launcher/menu/main_form.h"
#include "launcher/menu/version_archive.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/proc/spawn.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace launcher::menu {
namespace {

namespace sfs = std::filesystem;

// A program file as the build installs it: a bare name holding its stamp.
std::string ProgramBytes(std::string_view stamp) {
  // The stamp sits in the middle of zero bytes, so the form has to search the file for it. It
  // replaces as many bytes as it has, which keeps the size at 3000. BBLD1053,2019/08/30$ is read
  // as build 053 of 2019/08/30.
  std::string bytes(3000, '\0');
  bytes.replace(1500, stamp.size(), stamp);
  return bytes;
}

// Holds what the form meets from outside: a clock that stands still, a drive, a web server and an
// observer for opened targets. Most of this is set for the whole process, so the destructor has to
// undo it for the tests that follow. A test first writes its files and server answers and then
// calls Start, because the form reads them while it comes up.
class MenuForm : public ::testing::Test {
 protected:
  MenuForm()
      : clock(std::make_shared<proc::FakeClock>(text::DateTime{2019, 9, 5, 10, 0, 0, 0})),
        server(drive.Root() / "web") {
    // The fixed day decides the name of the log file that Log reads and the date that a rebuilt
    // menu list carries.
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BX41\\Menu"})
      sfs::create_directories(drive.Host(folder));
    // Every field of the menu's records logged.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "1,1\r\n39,0,111111111,3\r\n");
    sfs::create_directories(drive.Root() / "web");
    // Web communication on, automatic updates off (no build list offer here).
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,1", u"7,0", u"9,1", u"10,0"}));
    base = text::ToUtf8(server.Url(u""));
    // The old value is kept for the destructor. oldHost stays empty when the variable was not set,
    // and the destructor then removes it again.
    if (const char* old = std::getenv("BX41_WEB_HOST")) oldHost = old;
    setenv("BX41_WEB_HOST", base.c_str(), 1);
    // The opener becomes a command that succeeds and does nothing, so no browser starts. What
    // would have been opened is noted by the observer below.
    proc::SetChildVariable("BX41_OPENER", "true");
    shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) { opened.emplace_back(target); });
    const char* argv[] = {"bx41menu", "39", "w"};
    proc::SetArguments(3, argv);
  }
  // The observer captures this fixture, so it is taken away first, while the list it writes to
  // still exists.
  ~MenuForm() override {
    shell::SetOpenObserver(nullptr);
    proc::SetChildVariable("BX41_OPENER", std::nullopt);
    if (oldHost.empty()) unsetenv("BX41_WEB_HOST");
    else setenv("BX41_WEB_HOST", oldHost.c_str(), 1);
    proc::SetClock(nullptr);
  }

  // Three "+" menus: installed builds 30, 40 and none, listed 031, 040, 010.
  void ThreeMenus() {
    // The first line carries the release and the date of the list, and each further line one menu
    // with its listed build. Against the files below, menu 23 has 030 installed for a listed 031,
    // menu 16 has 040 for 040, and menu 24 has a file without a stamp.
    drive.WriteBytes(kMenuListFile, testkit::Cp932Lines({u"R4.1004,2019/08/20",
                                          u"+,23,書誌検索,bx41skensaku.exe,031,説明A,2019/08/15,031",
                                          u"+,16,端末設定,bx41tanmatu.exe,040,説明B,2019/08/08,040",
                                          u"+,24,蔵書目録,bx41siryou.exe,010,説明C,2019/08/01,010"}));
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41skensaku", ProgramBytes("BBLD1030,2019/07/01$"));
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41tanmatu", ProgramBytes("BBLD1040,2019/08/08$"));
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41siryou", ProgramBytes("no stamp here"));
  }

  // Can be called more than once in a test, and each call gives a new application with an empty
  // list of messages. References to the form of an earlier call are dead after it.
  TMainForm& Start(std::initializer_list<const char*> args = {"39"},
                   std::unique_ptr<ui::HeadlessBackend> backend = std::make_unique<ui::HeadlessBackend>()) {
    std::vector<const char*> argv{"bx41menu"};
    argv.insert(argv.end(), args.begin(), args.end());
    proc::SetArguments(int(argv.size()), argv.data());
    form = nullptr;
    // The old application goes before the new one is built, so two never exist at once. The form
    // pointer is cleared first because its form goes with it.
    app.reset();
    // The pointer has to be taken before the move, which leaves backend empty. The application
    // owns the view from then on, so headless is good only as long as app is.
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    form = &app->CreateForm<TMainForm>();
    form->Show();
    return *form;
  }

  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    // Questions and plain messages are in one list in the order they came, back to the start or
    // the last ClearMessages.
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  std::u16string Log() const { return text::FromCp932(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20190905.log")); }
  // Answers wait in a queue, so a test adds one before the action that asks.
  void Answer(ui::Answer a) { headless->QueueAnswer(a); }

  // The drive must stay above the server, which takes its web folder from the drive's root while
  // the members are being built. It is also destroyed last, after the form and the server.
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  testkit::LocalHttpServer server;
  std::string base, oldHost;
  std::vector<std::u16string> opened;
  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
};

TEST_F(MenuForm, ThreeMenusTwoNeedingAnUpdateOneChosenAndDownloaded) {
  ASSERT_TRUE(server.Running()) << server.Error();
  ThreeMenus();
  // Menu 23 is offered by the test's own server, menu 16 by another host, and menu 24 has no line.
  // This decides which of the three chosen rows can be opened further down.
  drive.WriteBytes(kDownloadListFile,
                   testkit::Cp932Lines({u"23,a,b," + server.Url(u"/UpdateMenu/bx41skensaku.exe"),
                         u"16,a,b,http://elsewhere.example/UpdateMenu/bx41tanmatu.exe"}));
  TMainForm& f = Start();
  EXPECT_EQ(f.Caption(), u"BibriumV4.1  メニュー管理");
  // Cells are named by column and then row. Rows 1 and 3 need an update, row 2 has the listed
  // build, and so the count below is 2. A program without a stamp counts as absent and needs an
  // update too.
  EXPECT_EQ(f.SGmenu.Cell(6, 1), u"必要");
  EXPECT_EQ(f.SGmenu.Cell(6, 2), u"");
  EXPECT_EQ(f.SGmenu.Cell(6, 3), u"必要");
  EXPECT_EQ(f.SGmenu.Cell(5, 3).substr(0, 3), u"　不在");
  EXPECT_EQ(f.SGmenu.Cell(0, 0), u" 状態");
  EXPECT_EQ(f.SGmenu.ColWidth(2), 136) << "an eleven-character menu name whole";
  EXPECT_EQ(f.Lkousinnum.Caption(), u"2");
  EXPECT_TRUE(f.Lkousinnum.Visible() && f.Pupdate.Visible() && !f.Lkousinexpnon.Visible());
  EXPECT_FALSE(f.Pkaisi.Visible());
  EXPECT_EQ(f.Ldownpath.Caption(), u"D:\\BX41\\Bin");
  // No release file is written in this test, so the installed release ends in dashes. The release
  // in Erelver comes from the first line of the menu list.
  EXPECT_EQ(f.LinstRel.Caption(), u"R4.1---");
  EXPECT_EQ(f.Erelver.Text(), u"R4.1004");
  for (int row : {1, 3}) {
    EXPECT_EQ(f.SGmenu.StyleOf(2, row).text, ui::kRed);
    EXPECT_TRUE(f.SGmenu.StyleOf(2, row).bold);
  }
  EXPECT_FALSE(f.SGmenu.StyleOf(2, 2).bold);
  // The web copy answered 404: the local list, no copy written.
  EXPECT_TRUE(f.Lgetwebnon.Visible());
  EXPECT_FALSE(f.Lgetweb.Visible());
  EXPECT_FALSE(drive.Exists(kMenuListCopyFile));

  ASSERT_TRUE(f.SGmenu.UserSelectRow(1));
  EXPECT_EQ(f.SGmenu.Cell(7, 1), u"実行");
  EXPECT_EQ(f.SGmenu.StyleOf(2, 1).text, ui::kGreen);
  EXPECT_TRUE(f.SGmenu.StyleOf(2, 1).bold);
  EXPECT_EQ(f.Lznum.Caption(), u"1");
  EXPECT_TRUE(f.Bupdate.Enabled());
  EXPECT_TRUE(f.Pzcount.Visible());
  // The other host's row and the row without a download line are chosen too.
  ASSERT_TRUE(f.SGmenu.UserSelectRow(2));
  ASSERT_TRUE(f.SGmenu.UserSelectRow(3));
  EXPECT_EQ(f.Lznum.Caption(), u"3");
  ASSERT_TRUE(f.Bupdate.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kDownloadEachMessage)}));
  // Three rows were chosen but one address was opened. Row 1 is marked as ended and loses its
  // choice. Rows 2 and 3 stay chosen, which takes the count from 3 to 2.
  EXPECT_EQ(opened, (std::vector<std::u16string>{server.Url(u"/UpdateMenu/bx41skensaku.exe")}));
  EXPECT_EQ(f.SGmenu.Cell(6, 1), u"終了");
  EXPECT_EQ(f.SGmenu.Cell(7, 1), u"");
  EXPECT_EQ(f.SGmenu.Cell(6, 2), u"");
  EXPECT_EQ(f.SGmenu.Cell(6, 3), u"必要");
  EXPECT_EQ(f.Lznum.Caption(), u"2");

  // The select-all label flips between its two captions.
  ASSERT_TRUE(f.Lselall.UserClick());
  // The caption names what the next click will do, so after all rows are chosen it offers to clear
  // them.
  EXPECT_EQ(f.Lselall.Caption(), u"全て解除する");
  ASSERT_TRUE(f.Lselall.UserClick());
  EXPECT_EQ(f.Lselall.Caption(), u"全てアップデートする");
  EXPECT_EQ(f.SGmenu.Cell(7, 3), u"");
}

TEST_F(MenuForm, AWebCopyMarkingAMenuAbsentIsMergedAndCopied) {
  ASSERT_TRUE(server.Running()) << server.Error();
  ThreeMenus();
  // The answer must be in place before Start, because the form asks for the web list while it
  // comes up.
  server.SetResponse("/UpdateBX41/bx41menulist.csv",
                     testkit::LocalHttpServer::Response::Of(200, testkit::Cp932Lines({u"R4.1005,2019/09/01", u"*,16,端末設定,bx41tanmatu.exe,041,説明B,2019/09/01,041"})));
  TMainForm& f = Start();
  EXPECT_TRUE(f.Lgetweb.Visible());
  EXPECT_EQ(f.SGmenu.Cell(0, 2), u"未実装");
  EXPECT_EQ(f.SGmenu.Cell(4, 2), u"不在 *");
  EXPECT_EQ(f.Llistdate.Caption(), u"2019/09/01");
  EXPECT_EQ(drive.ReadBytes(kMenuListCopyFile),
            testkit::Cp932Lines({u"2019/09/01", u"+,23,書誌検索,bx41skensaku.exe,031,説明A,31,030",
                  u"*,16,端末設定,bx41tanmatu.exe,040,説明B,40,040", u"+,24,蔵書目録,bx41siryou.exe,010,説明C,10,　不在"}));
}

TEST_F(MenuForm, TheListCommandsKeepTheOldFileOnA404) {
  ASSERT_TRUE(server.Running()) << server.Error();
  ThreeMenus();
  TMainForm& f = Start({"39", "w"});
  // Read after Start, so a difference further down can come only from the command and not from the
  // form coming up.
  const std::string old = drive.ReadBytes(kMenuListFile);
  ASSERT_TRUE(f.N6->UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kDownloadFailedMessage)}));
  EXPECT_NE(Log().find(u",102,804,メニューリストダウンロード失敗,-1,"), std::u16string::npos) << text::ToUtf8(Log());
  EXPECT_EQ(drive.ReadBytes(kMenuListFile), old);
  EXPECT_EQ(f.SGmenu.Cell(1, 1), u"23") << "the grid rebuilt from the old file";

  server.SetResponse("/UpdateBX41/bx41menudown.txt", testkit::LocalHttpServer::Response::Of(200, testkit::Cp932Lines({u"23,a,b,http://x/y.exe"})));
  // Without this the failure message of the first command would still be in the list compared
  // below.
  app->ClearMessages();
  ASSERT_TRUE(f.URL1->UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kUrlListDownloaded)}));
  EXPECT_EQ(drive.ReadBytes(kDownloadListFile), testkit::Cp932Lines({u"23,a,b,http://x/y.exe"}));
}

TEST_F(MenuForm, TheRebuildWritesBothListsFromTheInstalledStamps) {
  drive.WriteBytes(kMenuListFile, testkit::Cp932Lines({u"R4.1004,2019/08/20",
                                        u"+,23,書誌検索,bx41skensaku.exe,052,説明A,2019/08/15,052",
                                        u"/,16,端末設定,bx41tanmatu.exe,036,説明B,2019/08/08,036"}));
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41skensaku", ProgramBytes("BBLD1053,2019/08/30$"));
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41tanmatu", ProgramBytes("BBLD1036,2019/08/08$"));
  TMainForm& f = Start({"39", "w"});
  ASSERT_TRUE(f.Label2.UserDblClick());
  // Menu 23 takes build 053 and its date from the stamp, in both build fields. Menu 16 already
  // agrees and stays as it was. The release and the marks are kept, and the date in the first line
  // is today's by the fixed clock.
  EXPECT_EQ(drive.ReadBytes(kMenuListFile),
            testkit::Cp932Lines({u"R4.1004,2019/09/05", u"+,23,書誌検索,bx41skensaku.exe,053,説明A,2019/08/30,053",
                  u"/,16,端末設定,bx41tanmatu.exe,036,説明B,2019/08/08,036"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt"), testkit::Cp932Lines({u"23,053", u"16,036"}));
  EXPECT_EQ(f.Llistdate.Caption(), u"2019/09/05");
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kListRebuilt)}));

  // A build list there that cannot be read: neither file is written over.
  const std::string rebuilt = drive.ReadBytes(kMenuListFile);
  sfs::remove(drive.Host(u"D:\\BX41\\Menu\\bx41bldlist.txt"));
  // A folder in the place of the build list cannot be read as a file, whoever runs the test.
  sfs::create_directories(drive.Host(u"D:\\BX41\\Menu\\bx41bldlist.txt"));
  // The day moves on so that a list written again would carry 2019/09/06. On the same day it would
  // come out with the same bytes, and the comparison below could not tell that it had been
  // written.
  clock->Set(text::DateTime{2019, 9, 6, 10, 0, 0, 0});
  app->ClearMessages();
  ASSERT_TRUE(f.Label2.UserDblClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"メニューリストを保存できませんでした！"}));
  EXPECT_EQ(drive.ReadBytes(kMenuListFile), rebuilt);
}

TEST_F(MenuForm, ScrollLabelsAndGesturesMoveTheGrid) {
  TMainForm& f = Start({"39", "w"});
  struct Case {
    ui::Label* label;
    int from, to;
  };
  // Lup goes nine rows up and stops at row 1: 12 gives 3, and 7 gives 1 and not -2.
  const Case cases[] = {{&f.Lup, 12, 3}, {&f.Lup, 7, 1}, {&f.Ldown, 185, 190}};
  for (const Case& c : cases) {
    f.SGmenu.SetTopRow(c.from);
    ASSERT_TRUE(c.label->UserClick());
    EXPECT_EQ(f.SGmenu.TopRow(), c.to) << c.from;
  }
  f.SGmenu.SetLeftCol(20);
  ASSERT_TRUE(f.SGmenu.UserGesture(ui::kGestureLeft));
  EXPECT_EQ(f.SGmenu.LeftCol(), 24);
  // The second gesture changes nothing, which shows that 24 is the limit and not just one step
  // from 20.
  ASSERT_TRUE(f.SGmenu.UserGesture(ui::kGestureLeft));
  EXPECT_EQ(f.SGmenu.LeftCol(), 24);
  f.SGmenu.SetLeftCol(20);
  ASSERT_TRUE(f.SGmenu.UserGesture(ui::kGestureRight));
  EXPECT_EQ(f.SGmenu.LeftCol(), 14);
  f.SGmenu.SetTopRow(5);
  ASSERT_TRUE(f.SGmenu.UserGesture(ui::kGestureUp));
  EXPECT_EQ(f.SGmenu.TopRow(), 1);
  const int width = f.Width();
  ASSERT_TRUE(f.SGmenu.UserGesture(ui::kGestureSemiCircleLeft));
  // The form starts at its design size, so the gesture that would make it smaller has no effect.
  EXPECT_EQ(f.Width(), width) << "not below the design size";
  ASSERT_TRUE(f.SGmenu.UserGesture(ui::kGestureSemiCircleRight));
  // The new width is cut to a whole number and not rounded, and the test computes it the same way.
  EXPECT_EQ(f.Width(), int(width * 1.2));
}

TEST_F(MenuForm, TheInstallationPackageTheManualAndThePanelsOfTheHelpMenu) {
  TMainForm& f = Start({"39", "w"});
  ASSERT_TRUE(f.WEB1->UserClick());
  EXPECT_EQ(opened, (std::vector<std::u16string>{server.Url(u"/Manual41/bx41menu.pdf")}));
  ASSERT_TRUE(f.N14->UserClick());
  EXPECT_TRUE(f.Pkousinrireki.Visible());
  ASSERT_TRUE(f.LclosePrireki.UserClick());
  EXPECT_FALSE(f.Pkousinrireki.Visible());
  bool handled = false;
  // 77 is no gesture the form knows. It answers with a message and does not pass over it in
  // silence.
  f.Image1Gesture(77, handled);
  EXPECT_EQ(Shown().back(), u"Could not translate gesture identifier");
  // The manual opened above is still in this list and would upset the comparison of opened
  // addresses below.
  opened.clear();
  app->ClearMessages();
  ASSERT_TRUE(f.N7->UserClick());
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[0].substr(0, 14), u"全ファイル更新を実行する為に");
  EXPECT_NE(Shown()[1].find(u"\n　　D:\n"), std::u16string::npos);
  EXPECT_EQ(opened, (std::vector<std::u16string>{server.Url(u"/UpdateMenu/bx41install.EXE")}));
  EXPECT_NE(Log().find(u",102,239,全ファイル更新実行,0,"), std::u16string::npos);
  // The manager ends itself once the package has been opened, so nothing can follow this on the
  // same form.
  EXPECT_TRUE(app->Terminated());
}

// Adds a filled program folder to the drive, so that releases can be saved from it and put back
// into it. File dates matter here, because a second save goes by them. The files start out two
// days old, and a test makes one count as changed by installing it again with the date later.
class ArchiveForm : public MenuForm {
 protected:
  ArchiveForm() {
    // The list mixes the marks on purpose. When single programs are offered for restoring, 23 and
    // 16 are to appear, while the manager's own row 39 and row 13, marked *, are to stay out.
    drive.WriteBytes(kMenuListFile, testkit::Cp932Lines({u"R4.1004,2019/09/01",
                                          u"+,23,書誌検索,bx41skensaku.exe,052,説明A,2019/08/15,052",
                                          u"+,39,メニュー管理,bx41menu.exe,028,説明M,2019/06/25,028",
                                          u"*,13,メッセージ,bx41message.exe,016,説明E,2019/06/27,016",
                                          u"/,16,端末設定,bx41tanmatu.exe,036,説明B,2019/08/08,036"}));
    Install(u"bx41skensaku", "BBLD1052,2019/08/15$", old);
    Install(u"bx41tanmatu", "BBLD1036,2019/08/08$", old);
    Install(u"sub\\help.txt", "help", old);
    // The release file says R4.1005 and the menu list R4.1004. A save goes by the release file, so
    // the two differ to show which one is used.
    drive.WriteBytes(kReleaseFile, "R4.1005\r\n");
    sfs::last_write_time(drive.Host(kReleaseFile), old);
  }
  void Install(std::u16string_view name, std::string_view stamp, sfs::file_time_type when) {
    const std::u16string path = u"D:\\BX41\\Bin\\" + std::u16string(name);
    // The bytes go through ProgramBytes, so even help.txt is 3000 bytes long. The date is set
    // after the write, because writing sets it to the present.
    drive.WriteBytes(path, ProgramBytes(stamp));
    sfs::last_write_time(drive.Host(path), when);
  }
  // These two are ready before the constructor's body runs, although they are declared below it,
  // so Install can use them there.
  const sfs::file_time_type old = sfs::file_time_type::clock::now() - std::chrono::hours(48);
  const sfs::file_time_type later = sfs::file_time_type::clock::now() - std::chrono::hours(1);
};

TEST_F(ArchiveForm, SavingCopiesTheProgramFolderAndASecondSaveOnlyWhatChanged) {
  TMainForm& f = Start({"39", "w"});
  ASSERT_TRUE(f.N16->UserClick());
  EXPECT_EQ(f.LcurRel.Caption(), u"R4.1005");
  ASSERT_TRUE(f.BsaveCueVer.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"R4.1005 を「過去のバージョン」に追加しました。"}));
  const std::u16string copy = u"D:\\BX41\\oldBin\\R4.1005";
  EXPECT_EQ(drive.ReadBytes(copy + u"\\bx41skensaku"), ProgramBytes("BBLD1052,2019/08/15$"));
  EXPECT_EQ(drive.ReadBytes(copy + u"\\sub\\help.txt"), ProgramBytes("help"));
  EXPECT_EQ(drive.ReadBytes(copy + u"\\RelNum.txt"), "R4.1005\r\n");
  // This note lies beside the release's folder and holds the date of the menu list. The restore
  // panel builds its lines from these notes.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\oldBin\\R4.1005.txt"), "2019/09/01\r\n");
  EXPECT_FALSE(f.PoldversionSV.Visible());

  // One program changes; the copy of another is marked to see it is left alone.
  Install(u"bx41skensaku", "BBLD1053,2019/08/30$", later);
  // These bytes differ from the installed file in content and in size. If they are still there
  // after the second save, the copy was passed over by its date.
  drive.WriteBytes(copy + u"\\bx41tanmatu", "marked");
  // Writing the mark made the copy new. Setting it back gives it the same date as the installed
  // file, and equal dates count as unchanged.
  sfs::last_write_time(drive.Host(copy + u"\\bx41tanmatu"), old);
  app->ClearMessages();
  ASSERT_TRUE(f.N16->UserClick());
  // The release is already kept, so this save asks first. The answer has to be waiting before the
  // click.
  Answer(ui::Answer::kYes);
  ASSERT_TRUE(f.BsaveCueVer.UserClick());
  ASSERT_EQ(app->Messages().size(), 2u);
  EXPECT_EQ(app->Messages()[0].text, kSaveExistsQuestion);
  EXPECT_EQ(app->Messages()[0].caption, kSaveExistsCaption);
  EXPECT_EQ(drive.ReadBytes(copy + u"\\bx41skensaku"), ProgramBytes("BBLD1053,2019/08/30$"));
  EXPECT_EQ(drive.ReadBytes(copy + u"\\bx41tanmatu"), "marked");
}

// A view whose pending events, while a copy runs, hold a close of the window.
class CloseWhileBusyBackend : public ui::HeadlessBackend {
 public:
  std::function<void()> pending;
  void ProcessMessages() override {
    // The callback is taken out before it runs. The close it makes may pump events again, and the
    // callback must not start a second time from there.
    if (pending) std::exchange(pending, nullptr)();
  }
};

// The copy goes in steps that let the window answer; a close during it asks,
// and Yes stops it between files, says how far it got and then closes.
TEST_F(ArchiveForm, ACloseDuringACopyAsksAndYesStopsItBetweenFiles) {
  // The fixture installs three files and the release file, so these ten make the 14 in the
  // message.
  for (int i = 0; i < 10; ++i) Install(u"more" + text::FromUtf8(std::to_string(i)), "x", old);
  const struct {
    const char* name;
    ui::Answer answer;
    std::u16string_view message;
    bool noted;  // the release's note written
  } cases[] = {
      {"Yes stops", ui::Answer::kYes, u"R4.1005 の保存を中止しました。\nコピー中：4 / 14 ファイル", false},
      {"No lets it end", ui::Answer::kNo, u"R4.1005 を「過去のバージョン」に追加しました。", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A release left by the case before would bring the question about an existing copy and use up
    // an answer.
    sfs::remove_all(drive.Host(u"D:\\BX41\\oldBin"));
    auto backend = std::make_unique<CloseWhileBusyBackend>();
    CloseWhileBusyBackend* view = backend.get();
    TMainForm& f = Start({"39", "w"}, std::move(backend));
    // Set after Start, so events pumped while the form comes up cannot set off the close. The
    // first pumping after this line does, which here is within the copy.
    view->pending = [&] {
      Answer(c.answer);
      f.UserClose();
    };
    ASSERT_TRUE(f.N16->UserClick());
    ASSERT_TRUE(f.BsaveCueVer.UserClick());
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], kStopCopyQuestion);
    // The start of the message is enough, since its end may say more than the case fixes.
    EXPECT_EQ(Shown()[1].substr(0, c.message.size()), c.message);
    // A stopped copy has no note and no RelNum.txt. As the restore panel lists releases by their
    // notes, an unfinished copy is not offered there.
    EXPECT_EQ(drive.Exists(u"D:\\BX41\\oldBin\\R4.1005.txt"), c.noted);
    EXPECT_EQ(drive.Exists(u"D:\\BX41\\oldBin\\R4.1005\\RelNum.txt"), c.noted);
    // No lets the copy end and also takes the close back, so the window is still open.
    EXPECT_EQ(f.Visible(), c.noted) << "closed after the stop";
  }
}

TEST_F(ArchiveForm, AReleaseNameThatIsNoPlainNameIsRefused) {
  // The first name holds path parts and the second a character that the check does not accept.
  // Both end in the same message.
  for (const char* name : {"R4.1005/../x\r\n", "R4&x\r\n"}) {
    SCOPED_TRACE(name);
    drive.WriteBytes(kReleaseFile, name);
    TMainForm& f = Start({"39", "w"});
    ASSERT_TRUE(f.N16->UserClick());
    ASSERT_TRUE(f.BsaveCueVer.UserClick());
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kBadReleaseMessage)}));
    // Not even the archive folder is made, so the name is judged before the first write.
    EXPECT_FALSE(drive.Exists(u"D:\\BX41\\oldBin"));
    EXPECT_FALSE(drive.Exists(u"D:\\BX41\\x"));
  }
}

TEST_F(ArchiveForm, AKeptReleaseIsPutBackWholeOrOneProgramAtATime) {
  const std::u16string copy = u"D:\\BX41\\oldBin\\R4.1000";
  drive.WriteBytes(copy + u"\\bx41skensaku", ProgramBytes("BBLD1050,2019/07/01$"));
  drive.WriteBytes(copy + u"\\sub\\help.txt", "old help");
  drive.WriteBytes(copy + u"\\RelNum.txt", "R4.1000\r\n");
  // The kept files are made older than the installed ones. Putting a release back must therefore
  // copy old over new, the opposite of what a second save does.
  for (const char* file : {"bx41skensaku", "sub/help.txt", "RelNum.txt"})
    sfs::last_write_time(drive.Root() / "D/BX41/oldBin/R4.1000" / file, old - std::chrono::hours(100));
  drive.WriteBytes(u"D:\\BX41\\oldBin\\R4.1000.txt", "2019/08/01\r\n");
  // An empty note has no date to show, so the line is just the file name. Choosing that line is
  // refused and leaves the restore button off.
  drive.WriteBytes(u"D:\\BX41\\oldBin\\R4.0999.txt", "");
  TMainForm& f = Start({"39", "w"});
  ASSERT_TRUE(f.N17->UserClick());
  EXPECT_EQ(f.LBoldver.Items().Lines(), (std::vector<std::u16string>{u"R4.0999.txt", u"R4.1000 : 2019/08/01"}));
  ASSERT_TRUE(f.LBoldver.UserSelect(0));
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kBadReleaseMessage)}));
  EXPECT_FALSE(f.BloadOldVer.Enabled());
  ASSERT_TRUE(f.LBoldver.UserSelect(1));
  EXPECT_TRUE(f.BloadOldVer.Enabled());

  // One program at a time: each installed menu once, never the manager itself.
  for (int opening = 0; opening < 2; ++opening) {
    ASSERT_TRUE(f.BhukkiKobetu.UserClick());
    EXPECT_EQ(f.LBovMname.Items().Lines(), (std::vector<std::u16string>{u"23:書誌検索", u"16:端末設定"}));
  }
  ASSERT_TRUE(f.LBovMname.UserSelect(0));
  // The build and the date come from the stamp in the kept file: BBLD1050 is shown as 50.
  EXPECT_EQ(f.LkobetuBld.Caption(), u"50");
  EXPECT_EQ(f.LkobetuDate.Caption(), u"2019/07/01");
  app->ClearMessages();
  ASSERT_TRUE(f.BkobetuOVok.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"bx41skensaku.exe を復帰させました。"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\bx41skensaku"), ProgramBytes("BBLD1050,2019/07/01$"));
  EXPECT_FALSE(f.BkobetuOVok.Enabled());
  ASSERT_TRUE(f.LBovMname.UserSelect(1));
  EXPECT_EQ(f.LkobetuBld.Caption(), u"-1") << "not in the release";
  app->ClearMessages();
  // The button can still be clicked with -1 shown, so the refusal comes from the restore itself,
  // as a message.
  ASSERT_TRUE(f.BkobetuOVok.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kProgramNotRestored)}));
  ASSERT_TRUE(f.BkobetuOVend.UserClick());
  EXPECT_FALSE(f.PoldVersionLD.Visible());

  // Whole: older copies replace the newer files, RelNum.txt included.
  Install(u"bx41skensaku", "BBLD1053,2019/08/30$", later);
  ASSERT_TRUE(f.N17->UserClick());
  ASSERT_TRUE(f.LBoldver.UserSelect(1));
  app->ClearMessages();
  Answer(ui::Answer::kYes);
  ASSERT_TRUE(f.BloadOldVer.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kRestoreQuestion), u"R4.1000 を復帰させまました。"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\bx41skensaku"), ProgramBytes("BBLD1050,2019/07/01$"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\sub\\help.txt"), "old help");
  EXPECT_EQ(drive.ReadBytes(kReleaseFile), "R4.1000\r\n");

  // A target taken by a folder: the count of failed files, not the success.
  sfs::remove(drive.Host(kReleaseFile));
  // One of the three kept files now has no place to go, which gives the count of 1.
  sfs::create_directories(drive.Host(kReleaseFile));
  ASSERT_TRUE(f.N17->UserClick());
  ASSERT_TRUE(f.LBoldver.UserSelect(1));
  app->ClearMessages();
  Answer(ui::Answer::kYes);
  ASSERT_TRUE(f.BloadOldVer.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kRestoreQuestion),
                                                  u"R4.1000 の復帰で、1 個のファイルをコピーできませんでした。"}));
}

}  // namespace
}  // namespace launcher::menu
