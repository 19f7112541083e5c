/*
 * Runs ProgramSkeleton through start-up, activation, commands and close against a fake main form,
 * a temporary drive and a fixed clock. Outcomes are read back from two sides: what the host was
 * told to show or do, and what stands in the log, registry, activity and window-state files. The
 * calls follow a program's life: BeginStartUp, which can end it, then for some programs a read of
 * the terminal settings, FinishStartUp, Activate and at last Close. The host collects its notes
 * across calls, so tests with several cases renew it or clear its lists.
 */
#include "runtime/frame/program_skeleton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/fs/drive_map.h"
#include "platform/proc/clock.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/services/settings_readers.h"
#include "runtime/services/start_menu_registry.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

// The main form and application as the skeleton sees them: bounds, the
// user's answer to Yes/No boxes, and what was shown or done.
class FakeHost : public SkeletonHost {
 public:
  // The size that saved bounds are fitted to: the remember test saves a width of 2500 and finds
  // 1920 in the file.
  FormBounds Desktop() override { return {0, 0, 1920, 1080}; }
  FormBounds MainBounds() override { return bounds; }
  void SetMainBounds(FormBounds b) override { bounds = b; }
  void ShowMessage(std::u16string_view text) override { shown.emplace_back(text); }
  // Questions go into the same list as messages, so a test can check their order, or that no
  // question came first. The box's title is dropped.
  bool AskYesNo(std::u16string_view text, std::u16string_view) override {
    shown.emplace_back(text);
    return yes;
  }
  // Notes the address even when openResult says it was refused, so a test can compare the address
  // shown to the user with the one handed over.
  int OpenAddress(std::u16string_view url) override {
    opened.emplace_back(url);
    return openResult;
  }
  // Kept apart from closedByCommand: this one is set when start-up gives the program up, the other
  // when a command closes the main form.
  void EndProgram() override { ended = true; }
  void CloseMainForm() override { closedByCommand = true; }
  // Collects each call instead of the last state, because for some programs the expected result is
  // that no call was made at all.
  void ShowRemembered(bool r) override { marks.push_back(r); }
  void SetStartDirectoryLabel(std::u16string_view d) override { startLabel = d; }
  StartUpView* View() override { return &view; }
  void MinimizeForWait() override {}
  void RestoreAfterWait() override {}

  // Left, top, width, height. These stand for the form's design bounds, and several tests expect
  // exactly these values back when no saved state applies.
  FormBounds bounds{30, 40, 800, 600};
  bool yes = true;
  bool ended = false, closedByCommand = false;
  std::vector<std::u16string> shown, opened;
  int openResult = 0;
  std::vector<bool> marks;
  std::u16string startLabel;
  StartUpView view;
};

// A drive with every settings file and a log environment that lets all
// records through with all their fields, on terminal 3, at a fixed time.
class SkeletonTest : public ::testing::Test {
 protected:
  SkeletonTest() {
    // The fixed time decides names and contents the tests look for: the log file is 20190826.log,
    // and the activity lines begin with 090507.
    clock_ = std::make_shared<proc::FakeClock>([] {
      text::DateTime t;
      t.year = 2019, t.month = 8, t.day = 26, t.hour = 9, t.minute = 5, t.second = 7, t.dayOfWeek = 1;
      return t;
    }());
    proc::SetClock(clock_);
    // One line is added for each program that checks a menu number, built from the profiles, so a
    // new menu program gets its log settings without a change here.
    std::u16string env = u"1,1\r\n";
    for (const ProgramProfile& p : AllProfiles())
      if (p.checksMenuId) env += text::FromUtf8(std::to_string(p.menuId)) + u",0,111111111,3\r\n";
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\logenv41.txt", env);
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", u"3,0,5\r\n7,0\r\n9,0\r\n10,0\r\n");
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\school41.txt", u"1,7\r\n2,テスト小学校\r\n");
    // The 3 in the first line is the terminal number. It returns in the registry's file name,
    // kidoumenu3.txt, and as the second field of the activity lines.
    drive.WriteCp932(u"C:\\BX41LENV\\bxtanmatu.txt", u"1,3\r\n4,0\r\n9,0\r\n");
    for (std::u16string_view f : {u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41", u"D:\\BXGYO\\HAITA41"})
      std::filesystem::create_directories(drive.Host(f));
  }
  // The clock is set outside the fixture and would outlast it; this keeps the fixed time from
  // reaching tests that run later.
  ~SkeletonTest() override { proc::SetClock(nullptr); }

  // Runs the start-up with no own steps; false when it ended the program.
  bool Start(ProgramSkeleton& s, const std::vector<std::u16string>& args) {
    // After a false here the program has ended, so neither the settings read nor the second half
    // of the start-up may run.
    if (!s.BeginStartUp(host, args)) return false;
    // A row that leaves the terminal read to the program's own loader (or,
    // in the menu finder, its pre-flight; in the index builder, its step
    // before the log), which runs before the registry entry.
    if (s.Profile().startOrder == StartOrder::kLoadersThenEntry || s.Profile().program == u"bx41menuindex" ||
        s.Profile().startOrder == StartOrder::kRecordFirst)
      ReadTerminalSettings(s.Services());
    return s.FinishStartUp(host);
  }
  std::u16string Log() const { return drive.ReadCp932(u"D:\\BXGYO\\BXLGS41\\20190826.log"); }
  std::u16string Registry() const { return drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu3.txt"); }
  std::u16string Activity() const { return drive.ReadCp932(u"D:\\BXGYO\\kidoutanmatu.txt"); }
  static bool Holds(const std::u16string& text, std::u16string_view part) {
    return text.find(part) != std::u16string::npos;
  }

  // Declared first, so it exists before the constructor's body writes the settings files, and it
  // is destroyed after the other members.
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock_;
  FakeHost host;
};

struct DetailCase {
  const char16_t* program;
  std::vector<std::u16string> args;
  // Begins and ends with a comma, so the match covers whole fields: a detail of 16/14 can't pass
  // for an expected 16/1.
  const char16_t* record;  // event, code, message and detail of the start record
};

// The detail is worked out per program. bx41menuindex turns ka into 2, ca into 1 and no argument
// into 0. bx41sougo writes 35/2 for h and 35/7 for 7. bx41tanmatu takes the leading digits, so 14x
// gives 16/14, and uses 0 when there is nothing, whereas bx41menu copies the text as it is and
// leaves 39/ with nothing after it.
const DetailCase kDetailCases[] = {
    {u"bx41siryou", {u"24", u"1"}, u",103,002,メニュー起動,24,"},
    {u"bx41menuindex", {u"5", u"ka"}, u",109,002,メニュー起動,2,"},
    {u"bx41menuindex", {u"5", u"ca"}, u",109,002,メニュー起動,1,"},
    {u"bx41menuindex", {u"5"}, u",109,002,メニュー起動,0,"},
    {u"bx41sougo", {u"35", u"h", u"12"}, u",103,002,メニュー起動,35/2,"},
    {u"bx41sougo", {u"35", u"7"}, u",103,002,メニュー起動,35/7,"},
    {u"bx41tanmatu", {u"16", u"14x"}, u",105,002,メニュー起動,16/14,"},
    {u"bx41tanmatu", {u"16"}, u",105,002,メニュー起動,16/0,"},
    {u"bx41menu", {u"39", u"w"}, u",102,002,メニュー起動,39/w,"},
    {u"bx41menu", {u"39"}, u",102,002,メニュー起動,39/,"},
    {u"bx41mkindex", {u"28", u"cvt"}, u",101,001,メニュー起動,－,"},
    {u"bx41message", {u"13"}, u",101,002,メニュー起動,ー,"},
    {u"bx41system", {u"15"}, u",101,002,メニュー起動,15,"},
};

TEST_F(SkeletonTest, TheStartRecordCarriesEachProgramsDetail) {
  for (const DetailCase& c : kDetailCases) {
    SCOPED_TRACE(text::ToUtf8(c.program) + " " + (c.args.size() > 1 ? text::ToUtf8(c.args[1]) : ""));
    // With the clock fixed, every case writes to the same log file. Without the removal a record
    // left by an earlier case could satisfy the check.
    std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20190826.log"));
    ProgramSkeleton s(ProfileOf(c.program));
    ASSERT_TRUE(Start(s, c.args));
    EXPECT_TRUE(Holds(Log(), c.record)) << text::ToUtf8(Log());
    // Has to be looked at before Close, which takes the entry out of the registry again.
    EXPECT_TRUE(Holds(Registry(), text::FromUtf8(std::to_string(s.Profile().menuId)) + u"," +
                                      std::u16string(s.Profile().menuTitle)))
        << "registered on the terminal of the settings";
    s.Close(host);
  }
}

TEST_F(SkeletonTest, AWrongMenuNumberEndsBeforeAnythingIsWritten) {
  // Three ways to fail: a number with a letter before it, no argument, and 23, which is a valid
  // menu number but belongs to bx41skensaku.
  for (const std::vector<std::u16string>& args : std::vector<std::vector<std::u16string>>{{u"x24"}, {}, {u"23"}}) {
    // A fresh host for each case, since the check below expects the message to be the one and only
    // thing shown.
    FakeHost h;
    ProgramSkeleton s(ProfileOf(u"bx41siryou"));
    EXPECT_FALSE(s.BeginStartUp(h, args));
    EXPECT_TRUE(h.ended);
    EXPECT_EQ(h.shown, std::vector<std::u16string>{std::u16string(kStandAloneMessage)});
    EXPECT_TRUE(h.startLabel.empty()) << "Lsyspath comes after the check";
  }
  EXPECT_EQ(Log(), u"");
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KIDOU41\\kidoumenu3.txt"));
}

TEST_F(SkeletonTest, TheMenuFinderTellsTheActivityLogOfItsStartOnly) {
  ProgramSkeleton s(ProfileOf(u"bx41menuindex"));
  ASSERT_TRUE(Start(s, {u"5"}));
  // Time, terminal and 1 for a start. The same single line is expected again after Close: this
  // program adds no closing line, though its registry entry goes and its end record is logged.
  EXPECT_EQ(Activity(), u"090507,3,1\r\n");
  s.Close(host);
  EXPECT_EQ(Activity(), u"090507,3,1\r\n");
  EXPECT_EQ(Registry(), u"");
  EXPECT_TRUE(Holds(Log(), u",112,003,メニュー終了,－,"));
}

TEST_F(SkeletonTest, TheMessageBoardClosesItsTerminalInTheActivityLogAndLeavesTheRegistry) {
  // One line for this terminal and one for terminal 4. On closing, the line of terminal 3 is
  // replaced by a new one at the end with 0 in the last field, while the line of terminal 4 has to
  // stay untouched.
  drive.WriteCp932(u"D:\\BXGYO\\kidoutanmatu.txt", u"080000,3,1\r\n080100,4,1\r\n");
  ProgramSkeleton s(ProfileOf(u"bx41message"));
  ASSERT_TRUE(Start(s, {u"13"}));
  EXPECT_TRUE(Holds(Registry(), u"13,メッセージ"));
  s.Close(host);
  EXPECT_EQ(Activity(), u"080100,4,1\r\n090507,3,0\r\n");
  EXPECT_EQ(Registry(), u"");
  EXPECT_TRUE(Holds(Log(), u",005,002,メニュー終了,－,"));
}

TEST_F(SkeletonTest, TheMessageBoardOnlyReadsItsWindowState) {
  // The file holds width, height, left and top, one to a line, whereas FormBounds begins with left
  // and top. Applied, these numbers would give {100, 50, 1200, 800}.
  const std::string saved = "1200\r\n800\r\n100\r\n50\r\n";
  drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\bxz_start2.txt", saved);
  ProgramSkeleton s(ProfileOf(u"bx41message"));
  ASSERT_TRUE(Start(s, {u"13"}));
  EXPECT_FALSE(s.RememberWindow());
  s.Activate(host);
  EXPECT_EQ(host.bounds, (FormBounds{30, 40, 800, 600})) << "the design size and place";
  // Moved before closing so that a save would be noticed: it would replace the file's numbers with
  // 700, 500, 5 and 6.
  host.bounds = {5, 6, 700, 500};
  s.Close(host);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\BXZ\\bxz_start2.txt"), saved) << "nothing saved";
}

TEST_F(SkeletonTest, OnlyTheDataRestoreGoesBackToItsStartFolderWhenItCloses) {
  std::filesystem::create_directories(drive.Host(u"D:\\Work"));
  for (const char16_t* program : {u"bx41restore", u"bx41siryou"}) {
    SCOPED_TRACE(text::ToUtf8(program));
    // Set again for each program, because the round before has changed the current folder of the
    // process.
    ASSERT_EQ(fs::SetCurrentDirectory(u"D:\\BX41\\Bin"), 0);
    ProgramSkeleton s(ProfileOf(program));
    ASSERT_TRUE(Start(s, {text::FromUtf8(std::to_string(s.Profile().menuId))}));
    EXPECT_EQ(host.startLabel, s.StartDirectory());
    ASSERT_EQ(fs::SetCurrentDirectory(u"D:\\Work"), 0);
    s.Close(host);
    // Compares the outcome with what is expected of this program: back in the start folder for
    // bx41restore, still in D:\Work for bx41siryou.
    EXPECT_EQ(fs::CurrentDirectory() == s.StartDirectory(), program == std::u16string_view(u"bx41restore"));
  }
}

struct RememberCase {
  const char16_t* program;
  const char* file;
  bool fileThere;
  // An empty list means the start-up must not call the host at all, which differs from one call
  // with false.
  std::vector<bool> marks;  // ShowRemembered calls of the start-up
  FormBounds afterActivate;
};

const RememberCase kRememberCases[] = {
    {u"bx41siryou", "bxz_siryou_1.txt", true, {true}, {100, 50, 1200, 800}},
    {u"bx41siryou", "bxz_siryou_1.txt", false, {false}, {30, 40, 800, 600}},
    // The terminal settings program checks the item when read, never unchecks.
    {u"bx41tanmatu", "bxz_tanmatu_1.txt", false, {}, {30, 40, 800, 600}},
    {u"bx41tanmatu", "bxz_tanmatu_1.txt", true, {true}, {100, 50, 1200, 800}},
    {u"bx41menu", "bxz_menu.txt", true, {true}, {100, 50, 1200, 800}},
};

TEST_F(SkeletonTest, TheMainWindowStateIsReadLastAndAppliedOnActivation) {
  for (const RememberCase& c : kRememberCases) {
    SCOPED_TRACE(text::ToUtf8(c.program) + (c.fileThere ? " with file" : " without file"));
    // Close writes the state again for a remembered window, so the file of the case before would
    // otherwise still be there for a case that expects none.
    std::filesystem::remove_all(drive.Host(u"C:\\BX41LENV\\BXZ"));
    if (c.fileThere)
      drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\" + text::FromUtf8(c.file), "1200\r\n800\r\n100\r\n50\r\n");
    host = FakeHost{};
    ProgramSkeleton s(ProfileOf(c.program));
    ASSERT_TRUE(Start(s, {text::FromUtf8(std::to_string(s.Profile().menuId))}));
    // Read before Activate: the mark belongs to the start-up, while the bounds change on
    // activation.
    EXPECT_EQ(host.marks, c.marks);
    s.Activate(host);
    EXPECT_EQ(host.bounds, c.afterActivate);
    s.Close(host);
  }
}

TEST_F(SkeletonTest, TheResetOfANeverRememberedWindowLeavesItWhereItIs) {
  ProgramSkeleton s(ProfileOf(u"bx41siryou"));
  ASSERT_TRUE(Start(s, {u"24"}));
  s.Activate(host);
  // No saved state was applied, so there are no earlier bounds to go back to. The form must keep
  // its place, and the command is still shown as off.
  s.RestoreOriginalWindow(host);
  EXPECT_EQ(host.bounds, (FormBounds{30, 40, 800, 600})) << "not moved to the corner";
  EXPECT_EQ(host.marks.back(), false);
}

TEST_F(SkeletonTest, TheResetGoesBackToTheBoundsBeforeTheSavedStateAndRememberWritesAgain) {
  drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\bxz_siryou_1.txt", "1200\r\n800\r\n100\r\n50\r\n");
  // A second file from this program's reset list. Its content doesn't matter; it shows that the
  // reset deletes more than the main form's own file.
  drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\bxz_siryou_3.txt", "1\r\n");
  ProgramSkeleton s(ProfileOf(u"bx41siryou"));
  ASSERT_TRUE(Start(s, {u"24"}));
  s.Activate(host);
  EXPECT_EQ(host.bounds, (FormBounds{100, 50, 1200, 800}));
  // Differs from both the saved and the design bounds, so the check after the reset can tell which
  // of the three the form went back to.
  host.bounds = {400, 300, 1000, 700};  // moved by the user
  s.RestoreOriginalWindow(host);
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_siryou_1.txt"));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_siryou_3.txt"));
  EXPECT_EQ(host.bounds, (FormBounds{30, 40, 800, 600})) << "the bounds before the first apply";
  EXPECT_FALSE(s.RememberWindow());
  s.Activate(host);
  EXPECT_EQ(host.bounds, (FormBounds{30, 40, 800, 600})) << "nothing applied once forgotten";

  // Reaches over the desktop on the left and in width. The saved file then has left 0 for -10 and
  // width 1920 for 2500, while top 60 and height 700 fit and are kept.
  host.bounds = {-10, 60, 2500, 700};
  s.RememberWindowState(host);
  EXPECT_TRUE(s.RememberWindow());
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\BXZ\\bxz_siryou_1.txt"), "1920\r\n700\r\n0\r\n60\r\n");
  host.bounds = {10, 20, 900, 650};
  s.Close(host);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\BXZ\\bxz_siryou_1.txt"), "900\r\n650\r\n10\r\n20\r\n")
      << "every close keeps it up to date";
}

struct DownloadCase {
  const char16_t* program;
  const char16_t* record;
};

// The event is the profile's downloadEvent and the detail is the program's file. bx41mkindex has
// an empty downloadEvent in its profile and is logged with 128, 201 and a message of its own.
const DownloadCase kDownloadCases[] = {
    {u"bx41siryou", u",106,215,メニューアップデート実行,bx41siryou.exe,"},
    {u"bx41system", u",110,215,メニューアップデート実行,bx41system.exe,"},
    {u"bx41sougo", u",107,215,メニューアップデート実行,bx41sougo.exe,"},
    {u"bx41school", u",116,215,メニューアップデート実行,bx41school.exe,"},
    {u"bx41menu", u",107,215,メニューアップデート実行,bx41menu.exe,"},
    {u"bx41ninsyou", u",106,215,メニューアップデート実行,bx41ninsyou.exe,"},
    {u"bx41restore", u",106,215,メニューアップデート実行,bx41restore.exe,"},
    {u"bx41mkindex", u",128,201,アップデート実行,－,"},  // a record of its own
};

TEST_F(SkeletonTest, TheDownloadCommandLogsItsOwnEventAndCloses) {
  // The environment belongs to the whole process, so the variable is taken out again at the end of
  // the test.
  setenv("BX41_WEB_HOST", "https://maker.example", 1);
  for (const DownloadCase& c : kDownloadCases) {
    SCOPED_TRACE(text::ToUtf8(c.program));
    std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20190826.log"));
    host = FakeHost{};
    ProgramSkeleton s(ProfileOf(c.program));
    ASSERT_TRUE(Start(s, {text::FromUtf8(std::to_string(s.Profile().menuId))}));
    host.shown.clear();
    // The same command is tried twice on one program. After No nothing may be logged, opened or
    // closed, and the single address found after the second try confirms that the first opened
    // none.
    host.yes = false;
    s.DownloadLatestVersion(host);
    EXPECT_FALSE(host.closedByCommand) << "No: the program stays open";
    EXPECT_FALSE(Holds(Log(), u"215"));
    host.yes = true;
    s.DownloadLatestVersion(host);
    EXPECT_TRUE(Holds(Log(), c.record)) << text::ToUtf8(Log());
    EXPECT_EQ(host.shown.back(), kDownloadInstruction);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], u"https://maker.example/UpdateMenu/" + std::u16string(s.Profile().programFile));
    EXPECT_TRUE(host.closedByCommand);
    s.Close(host);
  }
  unsetenv("BX41_WEB_HOST");
}

TEST_F(SkeletonTest, AnAddressTheBrowserIsNotGivenIsShown) {
  setenv("BX41_WEB_HOST", "https://maker.example", 1);
  ProgramSkeleton s(ProfileOf(u"bx41siryou"));
  ASSERT_TRUE(Start(s, {u"24"}));
  host.shown.clear();
  host.yes = true;
  host.openResult = -3;  // the opener refused the address
  s.DownloadLatestVersion(host);
  // Guards the index size() - 2 below, which would wrap around to a huge number with fewer than
  // two messages.
  ASSERT_GE(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[host.shown.size() - 2], kDownloadInstruction);
  EXPECT_EQ(host.shown.back(), std::u16string(kAddressNotOpenedMessage) + host.opened.at(0));
  s.Close(host);
  unsetenv("BX41_WEB_HOST");
}

TEST_F(SkeletonTest, ANewerBuildSkipsTheQuestionOfTheDownloadCommand) {
  // Two lines for menu number 24, one on each side of the program's build 42. The older 41 must
  // not hide the newer 43.
  drive.WriteCp932(u"D:\\BX41\\Menu\\bx41bldlist.txt", u"24,41\r\n24,43\r\n");
  ProgramSkeleton s(ProfileOf(u"bx41siryou"));
  // The answer stays No for the download command too, so a question asked there would be refused
  // and the program would not close.
  host.yes = false;  // No to the offer at start
  ASSERT_TRUE(Start(s, {u"24"}));
  EXPECT_TRUE(s.NewerBuildAvailable());
  host.shown.clear();
  s.DownloadLatestVersion(host);
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown[0], kDownloadInstruction) << "no question first";
  EXPECT_TRUE(host.closedByCommand);
}

struct OfferCase {
  const char16_t* program;
  const char16_t* system;  // the system settings file
  bool asked;
};

const OfferCase kOfferCases[] = {
    {u"bx41siryou", u"7,0\r\n9,0\r\n", true},
    {u"bx41siryou", u"9,1\r\n", false},
    {u"bx41siryou", u"7,1\r\n", false},
    // The search reads the flags with its own system settings read.
    {u"bx41skensaku", u"9,1\r\n", false},
    {u"bx41skensaku", u"9,0\r\n", true},
    // The system settings program asks after its own loaders.
    {u"bx41system", u"9,0\r\n", true},
    {u"bx41menu", u"9,0\r\n", false},
    {u"bx41menuindex", u"9,0\r\n", false},
    {u"bx41message", u"9,0\r\n", false},
};

TEST_F(SkeletonTest, TheUpdateOfferAsksOnlyWhereAndWhenItMay) {
  // Build 99 is above that of each program in the cases, so a newer build exists every time and
  // the outcome depends on the program and its settings alone.
  drive.WriteCp932(u"D:\\BX41\\Menu\\bx41bldlist.txt",
                   u"24,99\r\n23,99\r\n15,99\r\n39,99\r\n5,99\r\n13,99\r\n");
  for (const OfferCase& c : kOfferCases) {
    SCOPED_TRACE(text::ToUtf8(c.program) + " " + text::ToUtf8(c.system));
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", c.system);
    host = FakeHost{};
    // Declining lets the start-up go on, so Start can be required to succeed whether or not the
    // question was asked.
    host.yes = false;
    ProgramSkeleton s(ProfileOf(c.program));
    ASSERT_TRUE(Start(s, {text::FromUtf8(std::to_string(s.Profile().menuId))}));
    // The size is tested first because shown[0] may not be read on an empty list. The question has
    // to be the first thing shown to count as asked.
    EXPECT_EQ(!host.shown.empty() && host.shown[0] == kUpdateQuestion, c.asked);
    s.Close(host);
  }
}

}  // namespace
}  // namespace runtime

namespace runtime {
namespace {

// A host that notes each hook with the log and the registry as they stand.
class HookedHost : public FakeHost {
 public:
  explicit HookedHost(const testkit::TempDrive& d) : drive(d) {}
  void StartStep(StartHook hook) override {
    // The log is read at the moment of the hook, since afterwards the order of events could no
    // longer be told from it. The first hook can come before the log file exists, which counts as
    // an empty log.
    const std::u16string log = drive.Exists(kLog) ? drive.ReadCp932(kLog) : std::u16string();
    steps.push_back({hook, log.find(u"メニュー起動") != std::u16string::npos,
                     log.find(u"学校設定データ不在エラー") != std::u16string::npos});
  }
  struct Step {
    StartHook hook;
    bool started, schoolRead;
  };
  static constexpr std::u16string_view kLog = u"D:\\BXGYO\\BXLGS41\\20190826.log";
  // A reference, so the drive has to outlive the host; in the test it belongs to the fixture.
  const testkit::TempDrive& drive;
  std::vector<Step> steps;
};

TEST_F(SkeletonTest, TheHookedOrderRunsTheProgramsStepsAroundTheStartRecord) {
  // Reading the school settings normally leaves no trace in the log. With the file gone the read
  // logs an error, and that error shows when the read took place.
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\school41.txt"));
  HookedHost hooked(drive);
  ProgramSkeleton s(ProfileOf(u"bx41skensaku"));
  ASSERT_EQ(s.Profile().startOrder, StartOrder::kHooked);
  // Called directly, without the Start helper: all three hooks and the late reads have already run
  // by the time this returns.
  ASSERT_TRUE(s.BeginStartUp(hooked, {u"23"}));
  ASSERT_EQ(hooked.steps.size(), 3u);
  EXPECT_EQ(hooked.steps[0].hook, SkeletonHost::StartHook::kBeforeLog);
  EXPECT_EQ(hooked.steps[1].hook, SkeletonHost::StartHook::kBeforeEntry);
  EXPECT_FALSE(hooked.steps[1].started);
  EXPECT_EQ(hooked.steps[2].hook, SkeletonHost::StartHook::kAfterEntry);
  EXPECT_TRUE(hooked.steps[2].started);
  EXPECT_FALSE(hooked.steps[2].schoolRead) << "the late reads follow the hook";
  const std::u16string log = drive.ReadCp932(HookedHost::kLog);
  // Positions in the log give the order of writing: the start record stands before the error of
  // the late read.
  EXPECT_LT(log.find(u"メニュー起動"), log.find(u"学校設定データ不在エラー"));
  // Other rows never call the hooks.
  HookedHost other(drive);
  ProgramSkeleton system(ProfileOf(u"bx41system"));
  ASSERT_NE(system.Profile().startOrder, StartOrder::kHooked);
  ASSERT_TRUE(system.BeginStartUp(other, {u"15"}));
  EXPECT_TRUE(other.steps.empty());
}

}  // namespace
}  // namespace runtime
