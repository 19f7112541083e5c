// The access settings program's main form on the headless view: started as
// the school settings start it, driven by a person's clicks, keys and
// answers, with the files on a temporary drive.
#include "settings/ninsyou/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/ui/headless.h"
#include "platform/ui/state_line.h"
#include "runtime/services/lock_file.h"
#include "settings/files/password_scramble.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace settings::ninsyou {
namespace {

// Drives TMainForm through a headless backend and checks what a person would see and which bytes
// reach the files. The AccessForm fixture lays out a temporary drive with the system, user and
// level files, a fixed clock and the start arguments; Start then creates the application and the
// form, which load from them. A test that needs other files must therefore write them before
// Start. Answers to questions are queued before the action that asks, and the messages are read
// back through Shown.
constexpr std::u16string_view kUsers = u"D:\\BXGYO\\BXI\\scrt.bxi";
constexpr std::u16string_view kLevels = u"D:\\BXGYO\\BXI\\ninsyou41.bxi";
constexpr std::u16string_view kSystem = u"D:\\BXGYO\\BXI\\bxsysenv41.txt";
constexpr int kReturn = 13;

// The password goes through the program's own ScramblePassword, so that an expected line can be
// compared byte for byte with what a save writes. The file order is level, name, password, unlike
// the grid, which starts with the name.
std::u16string UserLine(std::u16string_view level, std::u16string_view name, std::u16string_view password) {
  return std::u16string(level) + u"," + std::u16string(name) + u"," + ScramblePassword(password);
}

// The application is declared after the drive and so destroyed before it, which keeps the
// temporary files in place while the form still exists. The headless and form pointers own nothing
// and point into the application of the latest Start.
class AccessForm : public ::testing::Test {
 protected:
  AccessForm() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    // Mode 1 is the one the label shows as 排他無効. A save still respects a lock file under it, as
    // LockHeldElsewhereKeepsEditsAndTheWindow shows.
    SetSystem(u"1");
    drive.WriteBytes(kUsers, testkit::Cp932Lines({UserLine(u"3", u"master", u"root1"), UserLine(u"2", u"taro", u"abc"),
                                    UserLine(u"2", u"hana", u"wxyz")}));
    // Menu 54 sits between others on purpose: as it is not loaded, menu 30 from the fourth line
    // has to land in grid row 2 without a gap.
    drive.WriteBytes(kLevels, testkit::Cp932Lines({u"10,貸出,0", u"20,返却,1", u"54,除外,3", u"30,検索,2"}));
    const char* argv[] = {"bx41ninsyou", "59"};
    proc::SetArguments(2, argv);
  }
  // The clock is set process-wide, so it is taken back before the next fixture runs.
  ~AccessForm() override { proc::SetClock(nullptr); }

  // ExclusiveMode, a lock wait of one second, no web communication.
  void SetSystem(std::u16string_view exclusive) {
    drive.WriteBytes(kSystem, testkit::Cp932Lines({u"3," + std::u16string(exclusive) + u",1", u"7,1"}));
  }

  TMainForm& Start() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    // The raw pointer is taken before the backend moves into the application, because the tests
    // still need it to queue answers.
    headless = backend.get();
    // A second Start in the same test replaces the application. References to the earlier form are
    // dead from here on, which is why the looping tests take a new one on each pass.
    app = std::make_unique<ui::Application>(std::move(backend));
    form = &app->CreateForm<TMainForm>();
    form->Show();
    return *form;
  }

  // The texts a person sees: every message shown, in order.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  // The answer has to be queued before the click or Close that raises the question, as nobody is
  // there to answer while it is open.
  void Answer(ui::Answer a) { headless->QueueAnswer(a); }
  // A failed assertion here leaves the helper but not the calling test, which goes on with its
  // next line.
  void Click(ui::StringGrid& grid, int col, int row) { ASSERT_TRUE(grid.UserSelectCell(col, row)); }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
};

TEST_F(AccessForm, ShowsUsersMaskedAndMenusWithoutMenu54) {
  TMainForm& f = Start();
  EXPECT_EQ(f.Caption(), u"BibriumV4.1  認証設定");
  EXPECT_EQ(f.ClientWidth(), 893);
  EXPECT_EQ(f.ClientHeight(), 562);
  EXPECT_EQ(f.SGuser.RowCells(0), (std::vector<std::u16string>{u"master", u"root1", u"3", u"管理者", u""}));
  // The cell holds the real password and the mask applies to what is shown, with one asterisk per
  // character: five for root1, four for wxyz.
  EXPECT_EQ(f.SGuser.ShownText(1, 0), u"*****");
  EXPECT_EQ(f.SGuser.ShownText(1, 2), u"****");
  EXPECT_EQ(f.SGuser.StyleOf(0, 0).text, kFuchsia);
  EXPECT_EQ(f.SGninsyou.Cell(0, 2), u"30");
  EXPECT_EQ(f.SGninsyou.Cell(3, 2), u"職員");
  EXPECT_FALSE(f.BBsaveU.Enabled());
  EXPECT_FALSE(f.BBsaveN.Enabled());
  // What a script reads never holds a password in the clear.
  const std::string state = ui::ControlStateLine(f.SGuser);
  EXPECT_EQ(state.find("root1"), std::string::npos) << state;
  EXPECT_NE(state.find("\"*****\""), std::string::npos) << state;
  EXPECT_TRUE(Shown().empty());
}

TEST_F(AccessForm, ArmedPickerSetsLevelsAndTheSaveKeepsPasswords) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.Luser[1].UserClick());
  EXPECT_EQ(f.Luser[1].GetFont().color, ui::kRed);
  // One picker is red at a time; the others stay blue.
  EXPECT_EQ(f.Luser[0].GetFont().color, ui::kBlue);
  // Level column and name column both count as a hit for an armed picker, so taro and hana both go
  // to level 1 and neither row is marked.
  Click(f.SGuser, 2, 1);
  Click(f.SGuser, 3, 2);
  EXPECT_EQ(f.SGuser.Cell(3, 2), u"生徒");
  EXPECT_TRUE(f.UsersChanged());
  ASSERT_TRUE(f.BBsaveU.UserClick());
  // Both sides are compared as hex, so that a mismatch in the Cp932 bytes stays readable.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kUsers)),
            testkit::Hex(testkit::Cp932Lines({UserLine(u"3", u"master", u"root1"), UserLine(u"1", u"taro", u"abc"),
                                UserLine(u"1", u"hana", u"wxyz")})));
  EXPECT_FALSE(f.UsersChanged());
  EXPECT_FALSE(f.BBsaveU.Enabled());
  f.Close();
  EXPECT_TRUE(Shown().empty());  // nothing left to ask
}

TEST_F(AccessForm, DeleteThenCloseAsksAndYesWritesTwoLines) {
  TMainForm& f = Start();
  // No picker is armed, so a click on the name marks the row, and the mark is what enables BdelU.
  Click(f.SGuser, 0, 2);
  EXPECT_TRUE(f.BdelU.Enabled());
  EXPECT_TRUE(f.SGuser.StyleOf(0, 2).bold);
  ASSERT_TRUE(f.BdelU.UserClick());
  EXPECT_EQ(f.SGuser.RowCells(2), std::vector<std::u16string>(5, u"="));
  // The deletion replaced the mark with "=", so nothing is left for the button to act on.
  EXPECT_FALSE(f.BdelU.Enabled());
  Answer(ui::Answer::kYes);
  f.Close();
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kSaveUsersQuestion)});
  EXPECT_EQ(app->Messages()[0].caption, kSaveCaption);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kUsers)),
            testkit::Hex(testkit::Cp932Lines({UserLine(u"3", u"master", u"root1"), UserLine(u"2", u"taro", u"abc")})));
  // After the save the "=" row is gone from the grid too, so rows and file lines agree again.
  EXPECT_EQ(f.SGuser.Cell(0, 2), u"");  // no gap
  EXPECT_FALSE(f.Visible());
}

TEST_F(AccessForm, DeleteThenCloseWithNoLeavesTheFile) {
  // Read before Start, so that a write during loading would show up as well as one at close.
  const std::string before = drive.ReadBytes(kUsers);
  TMainForm& f = Start();
  Click(f.SGuser, 0, 1);
  ASSERT_TRUE(f.BdelU.UserClick());
  Answer(ui::Answer::kNo);
  f.Close();
  EXPECT_EQ(drive.ReadBytes(kUsers), before);
  EXPECT_FALSE(f.Visible());
}

TEST_F(AccessForm, LockHeldElsewhereKeepsEditsAndTheWindow) {
  // The lock file is in place before the form starts, as if another terminal held the lock.
  // LockFilePath gives the path without a drive, so D: is put in front.
  drive.WriteBytes(u"D:" + runtime::LockFilePath(kUserAccountsLock), testkit::Cp932Lines({u"4"}));
  const std::string before = drive.ReadBytes(kUsers);
  TMainForm& f = Start();
  Click(f.SGuser, 0, 1);
  ASSERT_TRUE(f.BhenkouU.UserClick());  // taro 2 -> 3
  ASSERT_TRUE(f.BBsaveU.UserClick());
  // The refused save keeps the edit, the changed flag and the enabled button, so the person can
  // simply try again.
  EXPECT_EQ(Shown(), std::vector<std::u16string>{u"排他抑制の為に更新できません！"});
  EXPECT_EQ(drive.ReadBytes(kUsers), before);
  EXPECT_EQ(f.SGuser.Cell(2, 1), u"3");
  EXPECT_TRUE(f.UsersChanged());
  EXPECT_TRUE(f.BBsaveU.Enabled());
  Answer(ui::Answer::kYes);
  f.Close();
  // The three messages are the refusal from the button, the question at close and the second
  // refusal after Yes.
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_EQ(Shown()[1], kSaveUsersQuestion);
  EXPECT_EQ(Shown()[2], u"排他抑制の為に更新できません！");
  // Yes followed by a failed save cancels the close; otherwise the edits would be lost with the
  // window.
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(drive.ReadBytes(kUsers), before);
}

TEST_F(AccessForm, PasswordEditsStartEmptyAndEmptyKeepsThePassword) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.SGuser.UserEditCell(1, 1, u"def"));
  ASSERT_TRUE(f.SGuser.UserKey(kReturn, 0));
  EXPECT_EQ(f.SGuser.ShownText(1, 1), u"***");
  EXPECT_EQ(f.SGuser.Col(), 2);
  // Left empty: the stored password stays.
  ASSERT_TRUE(f.SGuser.UserEditCell(1, 2, u""));
  ASSERT_TRUE(f.SGuser.UserKey(kReturn, 0));
  EXPECT_EQ(f.SGuser.Cell(1, 2), u"wxyz");
  ASSERT_TRUE(f.BBsaveU.UserClick());
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kUsers)),
            testkit::Hex(testkit::Cp932Lines({UserLine(u"3", u"master", u"root1"), UserLine(u"2", u"taro", u"def"),
                                UserLine(u"2", u"hana", u"wxyz")})));
}

TEST_F(AccessForm, EnterInTheLevelColumn) {
  TMainForm& f = Start();
  // A typed 3 is refused here, although the button in the lock test can raise taro from 2 to 3.
  ASSERT_TRUE(f.SGuser.UserEditCell(2, 2, u"3"));
  ASSERT_TRUE(f.SGuser.UserKey(kReturn, 0));
  EXPECT_EQ(f.SGuser.Cell(2, 2), u"");  // refused: emptied, the cursor stays
  EXPECT_EQ(f.SGuser.Col(), 2);
  EXPECT_EQ(f.SGuser.Row(), 2);
  ASSERT_TRUE(f.SGuser.UserEditCell(2, 2, u"1"));
  ASSERT_TRUE(f.SGuser.UserKey(kReturn, 0));
  EXPECT_EQ(f.SGuser.Cell(3, 2), u"生徒");
  // An accepted level sends the cursor to the name column of the next row, here from row 2 to row
  // 3.
  EXPECT_EQ(f.SGuser.Row(), 3);
  EXPECT_EQ(f.SGuser.Col(), 0);
  EXPECT_TRUE(f.UsersChanged());
}

TEST_F(AccessForm, ChangeAllThenSaveLevels) {
  TMainForm& f = Start();
  Click(f.SGninsyou, 0, 0);  // select a row to make sure the mark is cleared after the save
  ASSERT_TRUE(f.Lnin[1].UserClick());
  // With the picker armed at level 1, menu 10 goes from 0 to 1. Bhenkouall then takes the
  // successor of row 0, so all three menus end at 2, including menu 30, which already was.
  Click(f.SGninsyou, 2, 0);  // row 0 to level 1
  ASSERT_TRUE(f.Bhenkouall.UserClick());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(f.SGninsyou.Cell(3, r), u"職員");
  ASSERT_TRUE(f.BBsaveN.UserClick());
  // The file is written from the grid, so the line of menu 54 disappears with the first save.
  EXPECT_EQ(drive.ReadBytes(kLevels), testkit::Cp932Lines({u"10,貸出,2", u"20,返却,2", u"30,検索,2"}));
  EXPECT_EQ(f.SGninsyou.Cell(4, 0), u"");
  EXPECT_FALSE(f.LevelsChanged());
  f.Close();
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(f.Visible());
}

TEST_F(AccessForm, NoMenuLevelsAnywhere) {
  // Without the level file the form reports it once and leaves the menu grid empty. The user side
  // does not depend on it: deleting and saving still work.
  std::filesystem::remove(drive.Host(kLevels));
  TMainForm& f = Start();
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kNoMenuListMessage)});
  EXPECT_EQ(f.SGninsyou.Cell(0, 0), u"");
  EXPECT_TRUE(f.Visible());
  Click(f.SGuser, 0, 1);
  ASSERT_TRUE(f.BdelU.UserClick());
  ASSERT_TRUE(f.BBsaveU.UserClick());
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kUsers)),
            testkit::Hex(testkit::Cp932Lines({UserLine(u"3", u"master", u"root1"), UserLine(u"2", u"hana", u"wxyz")})));
}

TEST_F(AccessForm, GestureSpacesScrollAndTheFormScales) {
  // This terminal file is what makes the gesture images visible, so it has to exist before Start.
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", testkit::Cp932Lines({u"1,4", u"4,1"}));  // a touch terminal
  TMainForm& f = Start();
  ASSERT_TRUE(f.Image2.Visible());
  std::vector<int> tops;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(f.Image2.UserGesture(4));
    tops.push_back(f.SGuser.TopRow());
  }
  EXPECT_EQ(tops, (std::vector<int>{17, 34, 51, 68, 82}));
  ASSERT_TRUE(f.Image2.UserGesture(3));
  EXPECT_EQ(f.SGuser.TopRow(), 65);
  EXPECT_EQ(f.SGninsyou.TopRow(), 0);

  // The centre is noted before scaling, because the form must grow around it and not from its top
  // left corner.
  const int w = f.Width(), h = f.Height(), cx = f.Left() + w / 2, cy = f.Top() + h / 2;
  ASSERT_TRUE(f.Image3.UserGesture(30));  // passed on to the form
  EXPECT_EQ(f.Width(), int(w * 1.2));
  EXPECT_EQ(f.Height(), int(h * 1.2));
  // One pixel of tolerance covers the halves lost when odd sizes are divided as integers.
  EXPECT_NEAR(f.Left() + f.Width() / 2, cx, 1);
  EXPECT_NEAR(f.Top() + f.Height() / 2, cy, 1);
  EXPECT_GT(f.SGuser.Width(), 367);
  // 1.2 x 0.8 = 0.96, so the first shrink already falls below the design size and is held there;
  // the second shows that it stays there.
  ASSERT_TRUE(f.UserGesture(29));
  ASSERT_TRUE(f.UserGesture(29));
  EXPECT_EQ(f.Width(), w);  // not below the design size
  EXPECT_EQ(f.Height(), h);
  ASSERT_TRUE(f.UserGesture(24));
  EXPECT_FALSE(f.Visible());
}

TEST_F(AccessForm, APasswordTheFileCannotHoldIsRefusedByName) {
  const std::string before = drive.ReadBytes(kUsers);
  TMainForm& f = Start();
  ASSERT_TRUE(f.SGuser.UserEditCell(1, 2, u"秘密"));
  // No Enter was pressed: the edit alone counts as a change and enables the save, which then
  // refuses the password.
  ASSERT_TRUE(f.BBsaveU.UserClick());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find(u"hana"), std::u16string::npos);
  EXPECT_EQ(Shown()[0].find(u"秘密"), std::u16string::npos);  // never the password
  EXPECT_EQ(drive.ReadBytes(kUsers), before);
  EXPECT_TRUE(f.UsersChanged());
  EXPECT_TRUE(f.BBsaveU.Enabled());
}

TEST_F(AccessForm, TheManualOpensLocallyOrFromTheWebAndHidesTheHelp) {
  setenv("BX41_OPENER", "true", 1);
  struct Case {
    const char* what;
    std::u16string systemLine;  // key 10: manuals are local
    std::u16string target, verb;
  };
  const Case cases[] = {
      {"local", u"10,1", u"\\BX41\\マニュアル\\BibriumV41・認証設定.pdf", u"open"},
      {"web", u"10,0", u"/Manual41/bx41ninsyou.pdf", u"Open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Key 10 decides between the local manual and the web one. The system file is rewritten before
    // Start, so each pass begins with its own setting.
    drive.WriteBytes(kSystem, testkit::Cp932Lines({u"3,0,1", u"7,1", c.systemLine}));
    std::vector<std::pair<std::u16string, std::u16string>> opened;
    // The observer records into a vector local to this pass, so it must be removed before that
    // vector goes out of scope.
    shell::SetOpenObserver([&](std::u16string_view target, std::u16string_view verb) {
      opened.emplace_back(std::u16string(target), std::u16string(verb));
    });
    TMainForm& f = Start();
    ASSERT_TRUE(f.Lhelp.UserClick());
    EXPECT_TRUE(f.Phelp.Visible());
    // TMainForm declares a handler for this button but no member, so the button is found by its
    // name.
    ui::Control* manual = f.FindControl(u"Bwebman");
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(manual->UserClick());
    shell::SetOpenObserver(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    // The start of the target depends on the drive or server, so just the fixed part is compared.
    EXPECT_NE(opened[0].first.find(c.target), std::u16string::npos);
    EXPECT_EQ(opened[0].second, c.verb);
    EXPECT_FALSE(f.Phelp.Visible());
    f.Close();
  }
}

TEST_F(AccessForm, LockModeLabel) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"3", u"排他有効"}, {u"2", u"自動排他"}, {u"1", u"排他無効"}, {u"0", u""}};
  for (const auto& [mode, label] : cases) {
    // The mode is read at start, so each one needs a new form. Mode 0 hides the label instead of
    // showing an empty one.
    SetSystem(mode);
    TMainForm& f = Start();
    EXPECT_EQ(f.Lhaita.Visible(), !label.empty());
    if (!label.empty()) {
      EXPECT_EQ(f.Lhaita.Caption(), label);
    }
    f.Close();
  }
}

TEST_F(AccessForm, ResizeSetsGridsTruncated) {
  TMainForm& f = Start();
  f.ResizeKit1ExitResize(1.5, 1.5);
  EXPECT_EQ(f.SGninsyou.ColWidth(0), 55);
  EXPECT_EQ(f.SGninsyou.ColWidth(3), 130);
  EXPECT_EQ(f.SGninsyou.DefaultRowHeight(), 27);
  // The factor applies to the design widths, not to the current ones: 52 x 0.8 = 41.6 gives 41,
  // while scaling on from the earlier 1.5 would give a wider column.
  f.ResizeKit1ExitResize(0.8, 0.8);
  EXPECT_EQ(f.SGuser.ColWidth(3), 41);
  EXPECT_EQ(f.SGuser.ColWidth(4), 29);
}

}  // namespace
}  // namespace settings::ninsyou
