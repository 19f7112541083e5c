// The notices viewer run in this process on a temporary drive, headless,
// driven by a script as a person would: reading, marking read, the past
// notices and the composer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/notice/main_form.h"
#include "platform/fs/files.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui/headless.h"
#include "platform/ui/run_program.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace launcher::notice {
namespace {

namespace sfs = std::filesystem;

using testkit::Cp932Lines;

class NoticeViewer : public ::testing::Test {
 protected:
  void Notice(std::u16string_view name, std::initializer_list<std::u16string_view> lines) {
    drive.WriteBytes(u"D:\\BX41\\Notice\\" + std::u16string(name), Cp932Lines(lines));
  }
  bool Stored(std::u16string_view name) { return drive.Exists(u"D:\\BX41\\Notice\\" + std::u16string(name)); }
  testkit::ProgramRun Run(std::vector<std::string> script) {
    const char* argv[] = {"bx41notice", "66"};
    proc::SetArguments(2, argv);
    sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "t.jsonl";
    sfs::remove(transcript);
    {
      std::ofstream s(scriptFile);
      for (const std::string& l : script) s << l << "\n";
      s << "close TMainForm\n";
    }
    ui::Application app(std::make_unique<ui::HeadlessBackend>());
    ui::ViewChoice choice{true, scriptFile.string(), transcript.string()};
    testkit::ProgramRun r;
    r.exitCode = ui::RunApplication(app, choice, CreateForms);
    r.transcript = testkit::FileLines(transcript);
    return r;
  }
  // The state lines of the controls that show a notice, in order.
  static std::vector<std::string> Look() {
    std::vector<std::string> s;
    for (const char* c : {"Lmidokunum", "Ldate", "Ltitle", "Mnotice", "Bnext", "Lkidoku", "LBnotice", "LdelSel"})
      s.push_back(std::string("state TMainForm.") + c);
    return s;
  }
  static std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // The n-th (from 0) state line of `control`.
  static std::string StateOf(const testkit::ProgramRun& r, const std::string& control, int n) {
    for (const std::string& l : r.transcript)
      if (l.find(R"("event":"state")") != std::string::npos &&
          l.find(R"("control":")" + control + "\"") != std::string::npos && n-- == 0)
        return l;
    return {};
  }
  static bool Shows(const std::string& line, const std::string& fragment) {
    return line.find(fragment) != std::string::npos;
  }

  testkit::TempDrive drive;
};

TEST_F(NoticeViewer, UnreadNoticesShowInTurnAndMarkingMovesThemToThePast) {
  Notice(u"ntc_20191001b.tx", {u"◇二つ目", u"◆本文B"});
  Notice(u"ntc_20190901a.tx", {u"◇一つ目", u"◆本文A1", u"◆本文A2"});
  Notice(u"ntc_20190401c.txt", {u"◇過去", u"◆古い本文"});
  testkit::ProgramRun r =
      Run(Then(Then(Then(Look(), {"click TMainForm.Lkidoku"}), Look()), Then({"click TMainForm.Lkidoku"}, Look())));
  EXPECT_FALSE(r.Errors());
  // At start: the oldest unread notice.
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 0), R"("text":"未読のお知らせが 2 件あります。")"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 0), R"x("text":"2019/09/01(a)")x"));
  EXPECT_TRUE(Shows(StateOf(r, "Ltitle", 0), R"("text":"◇一つ目")"));
  EXPECT_TRUE(Shows(StateOf(r, "Mnotice", 0), R"("lines":["◆本文A1","◆本文A2"])"));
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 0), R"("visible":true)"));
  EXPECT_TRUE(Shows(StateOf(r, "Lkidoku", 0), R"("enabled":true)"));
  EXPECT_TRUE(Shows(StateOf(r, "LBnotice", 0), R"("items":["ntc_20190401c.txt  ◇過去"])"));
  // Marked read: renamed, the second shown, the past list grown.
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 1), R"("text":"未読のお知らせが 1 件あります。")"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 1), R"x("text":"2019/10/01(b)")x"));
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 1), R"("visible":false)"));
  EXPECT_TRUE(Shows(StateOf(r, "LBnotice", 1), R"("items":["ntc_20190401c.txt  ◇過去","ntc_20190901a.txt  ◇一つ目"])"));
  // The last one marked: the window is empty.
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 2), R"("text":"未読のお知らせが 0 件あります。")"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 2), R"("text":"")"));
  EXPECT_TRUE(Shows(StateOf(r, "Ltitle", 2), R"("text":"")"));
  EXPECT_TRUE(Shows(StateOf(r, "Mnotice", 2), R"("lines":[])"));
  EXPECT_FALSE(Stored(u"ntc_20190901a.tx"));
  EXPECT_TRUE(Stored(u"ntc_20190901a.txt"));
  EXPECT_TRUE(Stored(u"ntc_20191001b.txt"));
}

// A host name no path of the drive names back ("\" or ".." in it) could
// be neither read nor marked read: it is no notice, unread or past.
TEST_F(NoticeViewer, ANameThatDoesNotMapToTheDriveIsNoNotice) {
  Notice(u"ntc_20190901a.tx", {u"◇一つ目", u"◆本文A"});
  const sfs::path folder = drive.Host(u"D:\\BX41\\Notice");
  std::ofstream(folder / "ntc_1\\..\\x.tx", std::ios::binary) << Cp932Lines({u"◇偽", u"◆偽"});
  std::ofstream(folder / "ntc_2\\..\\y.txt", std::ios::binary) << Cp932Lines({u"◇偽", u"◆偽"});
  testkit::ProgramRun r = Run(Then(Look(), Then({"click TMainForm.Lkidoku"}, Look())));
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 0), R"("text":"未読のお知らせが 1 件あります。")"));
  EXPECT_TRUE(Shows(StateOf(r, "Ltitle", 0), R"("text":"◇一つ目")"));
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 0), R"("visible":false)"));
  EXPECT_TRUE(Shows(StateOf(r, "LBnotice", 0), R"("items":[])"));
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 1), R"("text":"未読のお知らせが 0 件あります。")"));
  EXPECT_TRUE(Stored(u"ntc_20190901a.txt"));
  EXPECT_TRUE(sfs::exists(folder / "ntc_1\\..\\x.tx")) << "left as it is";
}

TEST_F(NoticeViewer, BnextShowsTheNextAndHidesItselfAtTheLast) {
  Notice(u"ntc_201907181.tx", {u"◇1", u"a"});
  Notice(u"ntc_201907182.tx", {u"◇2", u"b"});
  Notice(u"ntc_201907183.tx", {u"◇3", u"c"});
  testkit::ProgramRun r = Run({"click TMainForm.Bnext", "state TMainForm.Bnext", "click TMainForm.Bnext",
                               "state TMainForm.Ldate", "state TMainForm.Bnext"});
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 0), R"("visible":true)"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 0), R"x("text":"2019/07/18(3)")x"));
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 1), R"("visible":false)"));
}

// A notice that cannot be read (longer than a notice can be) is named when
// 次のお知らせを表示 comes to it, and the title still shown cannot be
// marked read in its place; the person's path of the Qt view's test.
TEST_F(NoticeViewer, ANoticeThatCannotBeReadIsNamedAndCannotBeMarkedUnderAnothersTitle) {
  Notice(u"ntc_20191001a.tx", {u"◇一つ目", u"a"});
  Notice(u"ntc_20191001b.tx", {u"◇二つ目", u"b"});
  const sfs::path big = drive.Host(u"D:\\BX41\\Notice\\ntc_20191101c.tx");
  std::ofstream(big.string()).close();
  sfs::resize_file(big, fs::kNoticeFileLimit + 1);
  testkit::ProgramRun r = Run({"state TMainForm.Lmidokunum", "click TMainForm.Bnext", "state TMainForm.Ldate",
                               "click TMainForm.Bnext", "state TMainForm.Ldate", "state TMainForm.Lkidoku",
                               "state TMainForm.Bnext"});
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 0), "未読のお知らせが 3 件あります。"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 0), R"x("text":"2019/10/01(b)")x"));
  EXPECT_TRUE(r.Shown("ntc_20191101c.tx を表示できませんでした。"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 1), R"x("text":"2019/10/01(b)")x"));
  EXPECT_TRUE(Shows(StateOf(r, "Lkidoku", 0), R"("enabled":false)")) << StateOf(r, "Lkidoku", 0);
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 0), R"("visible":false)"));
}

// A notice that is a link (any terminal writes the folder) is never read
// through: named as one that cannot be shown, the file it leads to unshown,
// also in the list of past notices.
TEST_F(NoticeViewer, ANoticeThatIsALinkIsNamedAndNotReadThrough) {
  drive.WriteBytes(u"D:\\BX41\\secret.txt", Cp932Lines({u"◇秘密", u"ひみつ"}));
  sfs::create_directories(drive.Host(u"D:\\BX41\\Notice"));
  sfs::create_symlink(drive.Host(u"D:\\BX41\\secret.txt"), drive.Host(u"D:\\BX41\\Notice\\ntc_20191001a.tx"));
  sfs::create_symlink(drive.Host(u"D:\\BX41\\secret.txt"), drive.Host(u"D:\\BX41\\Notice\\ntc_20190901a.txt"));
  testkit::ProgramRun r = Run({"state TMainForm.Mnotice", "state TMainForm.LBnotice"});
  EXPECT_TRUE(r.Shown("ntc_20191001a.tx を表示できませんでした。"));
  for (const std::string& l : r.transcript) EXPECT_FALSE(Shows(l, "ひみつ") || Shows(l, "秘密")) << l;
  EXPECT_TRUE(Shows(StateOf(r, "LBnotice", 0), "ntc_20190901a.txt")) << StateOf(r, "LBnotice", 0);
}

// A read notice of the same name is never replaced (it was, by the new text).
TEST_F(NoticeViewer, ANoticeThatCannotBeMarkedStaysUnread) {
  const struct {
    const char* name;
    bool readNoticeThere;  // else a folder stands in the read name's place
  } cases[] = {{"a folder of the read name", false}, {"a read notice of the same name", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sfs::remove_all(drive.Host(u"D:\\BX41\\Notice"));
    Notice(u"ntc_20190901a.tx", {u"◇一つ目", u"本文"});
    if (c.readNoticeThere) {
      Notice(u"ntc_20190901a.txt", {u"◇前の", u"古い本文"});
    } else {
      sfs::create_directories(drive.Host(u"D:\\BX41\\Notice\\ntc_20190901a.txt\\inside"));
    }
    testkit::ProgramRun r = Run(Then({"click TMainForm.Lkidoku"}, Look()));
    EXPECT_TRUE(r.Shown("ntc_20190901a.tx を既読にできませんでした。"));
    EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 0), R"("text":"未読のお知らせが 1 件あります。")"));
    EXPECT_TRUE(Shows(StateOf(r, "Ldate", 0), R"x("text":"2019/09/01(a)")x"));
    EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Notice\\ntc_20190901a.tx"), Cp932Lines({u"◇一つ目", u"本文"}));
    if (c.readNoticeThere) {
      EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Notice\\ntc_20190901a.txt"), Cp932Lines({u"◇前の", u"古い本文"}));
    }
  }
}

TEST_F(NoticeViewer, APastNoticeIsShownAndDeleted) {
  Notice(u"ntc_20190401c.txt", {u"◇過去", u"◆古い本文"});
  Notice(u"ntc_20190501d.txt", {u"一行だけ"});
  testkit::ProgramRun r = Run(Then(Then({"select TMainForm.LBnotice 1"}, Look()),
                                   Then({"click TMainForm.LdelSel"}, Then({"select TMainForm.LBnotice 0"}, Look()))));
  EXPECT_FALSE(r.Errors());
  // The one-line file: listed by its name alone, no title, an empty body.
  EXPECT_TRUE(Shows(StateOf(r, "LBnotice", 0), R"("items":["ntc_20190401c.txt  ◇過去","ntc_20190501d.txt"])"));
  EXPECT_TRUE(Shows(StateOf(r, "Ldate", 0), R"x("text":"2019/05/01(d)")x"));
  EXPECT_TRUE(Shows(StateOf(r, "Ltitle", 0), R"("text":"")"));
  EXPECT_TRUE(Shows(StateOf(r, "Mnotice", 0), R"("lines":[])"));
  EXPECT_TRUE(Shows(StateOf(r, "LdelSel", 0), R"("enabled":true)"));
  EXPECT_TRUE(Shows(StateOf(r, "Lkidoku", 0), R"("enabled":false)"));
  // Deleted without a question; the other one then shown.
  EXPECT_FALSE(Stored(u"ntc_20190501d.txt"));
  EXPECT_FALSE(r.Has({R"("event":"message")"}));
  EXPECT_TRUE(Shows(StateOf(r, "LBnotice", 1), R"("items":["ntc_20190401c.txt  ◇過去"])"));
  EXPECT_TRUE(Shows(StateOf(r, "Ltitle", 1), R"("text":"◇過去")"));
  EXPECT_TRUE(Shows(StateOf(r, "Mnotice", 1), R"("lines":["◆古い本文"])"));
}

TEST_F(NoticeViewer, NothingUnreadLeavesTheControlsAtRest) {
  testkit::ProgramRun r = Run(Look());
  EXPECT_TRUE(Shows(StateOf(r, "Lmidokunum", 0), R"("text":"未読のお知らせが 0 件あります。")"));
  EXPECT_TRUE(Shows(StateOf(r, "Lkidoku", 0), R"("enabled":false)"));
  EXPECT_TRUE(Shows(StateOf(r, "Bnext", 0), R"("visible":false)"));
  EXPECT_TRUE(Shows(StateOf(r, "LdelSel", 0), R"("enabled":false)"));
}

TEST_F(NoticeViewer, TheComposerSavesTheChosenSlotOrSaysItCannot) {
  const std::vector<std::string> compose = {"dblclick TMainForm.Lmake", "state TMainForm.Pmake",
                                            "set TMainForm.Mnotice ntc_20191201a.tx",
                                            "click TMainForm.RBnotice3", "click TMainForm.BmakeNitice"};
  testkit::ProgramRun r = Run(compose);
  EXPECT_TRUE(r.Shown("C:\\\\Notice41\\\\notice_3.txt に保存できませんでした。"));
  EXPECT_FALSE(drive.Exists(u"C:\\Notice41\\notice_3.txt"));

  sfs::create_directories(drive.Host(u"C:\\Notice41"));
  r = Run(compose);
  EXPECT_TRUE(Shows(StateOf(r, "Pmake", 0), R"("visible":true)"));
  EXPECT_TRUE(r.Shown("C:\\\\Notice41\\\\notice_3.txt に保存しました。"));
  EXPECT_EQ(drive.ReadBytes(u"C:\\Notice41\\notice_3.txt"), "ntc_20191201a.tx\r\n");
}

TEST(NoticeText, TheDateComesFromTheName) {
  EXPECT_EQ(NoticeDate(u"ntc_201907181.tx"), u"2019/07/18(1)");
  EXPECT_EQ(NoticeDate(u"ntc_20190901a.txt"), u"2019/09/01(a)");
  EXPECT_EQ(NoticeDate(u"ntc_2019"), u"");
}

}  // namespace
}  // namespace launcher::notice
