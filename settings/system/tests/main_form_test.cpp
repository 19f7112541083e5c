// The system settings form headless in this process: start-up, loading,
// change tracking, saving, closing and the commands, as a person uses them.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/fs/durability.h"
#include "platform/fs/host_file.h"
#include "platform/text/unicode.h"
#include "runtime/services/lock_file.h"
#include "settings/files/school_settings.h"
#include "settings/system/tests/form_fixture.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"

namespace settings::system::testing {
namespace {

using ui::Answer;

// The default as start-up writes it, one line per key. The lines of keys 4 and 5 differ from what
// a save writes, so a test that saves cannot compare with this list.
const std::vector<std::u16string> kDefaultSystem = {
    u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
    u"6,3,", u"7,0,", u"8,6,", u"9,0,", u"10,0,"};

// Turns UTF-16 into UTF-8, so that a failed comparison prints readable text.
std::string U8(std::u16string_view s) { return text::ToUtf8(s); }

class MainFormTest : public SystemForm {
 protected:
  // Call it before Start: the file is read at start-up, and a missing one is replaced by the
  // default there.
  void WriteSystem(const std::vector<std::u16string>& lines) { WriteLines(kSystemFile, lines); }
  // The raw bytes, so that comparisons also cover line ends and trailing commas.
  std::string SystemBytes() const { return drive.ReadBytes(kSystemFile); }
  // Closes the dialog at once whenever it is shown modally.
  void DialogClosesAtOnce(bool* panelShown = nullptr) {
    // The handler runs while the dialog is showing, so it can read the panel's visibility before
    // the click closes it. It keeps the pointer, so the caller's bool must live as long as dialogs
    // may open.
    view->OnModal(u"TTourokuDialog", [panelShown](ui::Form& f) {
      if (panelShown) *panelShown = static_cast<TTourokuDialog&>(f).Phaita.Visible();
      static_cast<TTourokuDialog&>(f).BBclose.UserClick();
    });
  }
};

// ---- start-up ----

TEST_F(MainFormTest, AMissingSchoolFileIsWrittenLoggedShownAndRead) {
  // The fixture's constructor has already written a school file, so it must go first. The system
  // file is supplied, which leaves the school default as the one missing piece.
  std::filesystem::remove(drive.Host(kSchoolFile));
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kSchoolFile)),
            testkit::Hex(Lines({u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50", u"8,0"})));
  EXPECT_TRUE(Shown(kSchoolDefaultBySystemMessage));
  EXPECT_EQ(U8(f->Lschool.Caption()), "001：学校名未入力");
  const Logged record{u"001", u"507", u"学校設定ファイルを初期化", u"－"};
  // Index 1, because the start record takes index 0. The default must be logged before anything
  // else start-up may record.
  EXPECT_EQ(Records()[1], record) << "right after the start record";
}

TEST_F(MainFormTest, TheHeaderShowsTheLastThreeDigitsOfTheSchoolNumber) {
  // Replaces the fixture's school file. The number 1005 has four digits, so the header can show
  // only "005".
  WriteLines(kSchoolFile, {u"1,1005", u"2,北小学校"});
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(U8(f->Lschool.Caption()), "005：北小学校");
}

TEST_F(MainFormTest, AMissingSystemFileGetsTheDefaultAndItsMessage) {
  // No system file is written beforehand, so this start has to make one.
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(testkit::Hex(SystemBytes()), testkit::Hex(Lines(kDefaultSystem)));
  EXPECT_TRUE(Shown(kSystemDefaultMessage));
  EXPECT_TRUE(HasRecord(u"002"));
  // Filling the controls from a fresh default must not count as an edit, or the first close would
  // ask to save.
  EXPECT_FALSE(f->SettingsChanged());
}

TEST_F(MainFormTest, AFileThatCannotBeMadeEndsTheProgramWithItsRecord) {
  struct Case {
    std::u16string_view blocked;  // a folder where the file should be
    std::u16string_view event, message;
  };
  // Start-up needs both files, and each blocked one must give its own event and message.
  for (const Case& c : {Case{kSchoolFile, u"102", kSchoolMissingMessage},
                        Case{kSystemFile, u"103", kSystemMissingMessage}}) {
    SCOPED_TRACE(U8(c.event));
    std::filesystem::remove(drive.Host(c.blocked));
    // A folder with the file's name defeats both the default write and the read after it.
    std::filesystem::create_directories(drive.Host(c.blocked));
    NewApp();
    EXPECT_EQ(Start(), nullptr);
    // The expected text below names the file without its drive: substr(2) cuts "D:" and leaves a
    // path that begins with a backslash.
    EXPECT_TRUE(HasRecord(c.event));
    // The message says why: the file's place is taken by a folder.
    EXPECT_TRUE(Shown(std::u16string(c.message) + u"\n\n「" + std::u16string(c.blocked.substr(2)) + u"」はフォルダーです。"));
    EXPECT_FALSE(HasRecord(u"106")) << "no close step";
    // The folder has to go before a file can take its name again. The school file is then written
    // back, because the first case removed it and the second must fail on the system file alone.
    std::filesystem::remove_all(drive.Host(c.blocked));
    WriteLines(kSchoolFile, {u"1,7", u"2,テスト小学校"});
  }
}

// ---- loading ----

struct LoadCase {
  const char* name;
  // The whole file, in this order. Some cases depend on the order of the keys.
  std::vector<std::u16string> lines;
  std::function<void(TMainForm&)> check;
};

TEST_F(MainFormTest, TheFileLoadsIntoTheControlsWithoutCountingAsAnEdit) {
  const LoadCase cases[] = {
      {"key 9 before key 7 keeps the mark and the check pair",
       {u"9,0,", u"7,1,"},
       [](TMainForm& f) {
         // Key 7 turns communication off only after key 9 was read, so the test button is disabled
         // while the mark and the check pair stay as they were. The next case has the same 7,1
         // first and gets the other mark and a disabled pair.
         EXPECT_EQ(U8(f.Lidhttp.Caption()), "◆");
         EXPECT_TRUE(f.RBautomenuY.Enabled());
         EXPECT_TRUE(f.RBautomenuN.Enabled());
         EXPECT_FALSE(f.Btest.Enabled());
         EXPECT_TRUE(f.RBqrvwebno.Checked());
       }},
      {"key 7 before key 9 turns them off",
       {u"7,1,", u"9,1,"},
       [](TMainForm& f) {
         EXPECT_EQ(U8(f.Lidhttp.Caption()), "◇");
         EXPECT_FALSE(f.RBautomenuY.Enabled());
         EXPECT_TRUE(f.RBautomenuN.Checked());
       }},
      {"authentication, duplicates, exclusive mode and an unbounded wait",
       {u"1,1,", u"2,3,", u"3,2,45,"},
       [](TMainForm& f) {
         // Key 2's value 3 becomes the list index. Key 3 carries the mode, 2, and the wait, 45. A
         // loaded wait is not cut to 30; that happens only when one is chosen from the box.
         EXPECT_TRUE(f.RByesninsyou.Checked());
         EXPECT_EQ(f.CBzyuuhuku.ItemIndex(), 3);
         EXPECT_EQ(f.CBhaita.ItemIndex(), 2);
         EXPECT_EQ(U8(f.CBmatizikan.Text()), "45");
         EXPECT_EQ(f.Skeleton().Values().ExclusiveMode, 2);
         EXPECT_EQ(f.Skeleton().Values().LockWaitSeconds, 45);
       }},
      {"a local manual marks the manual item",
       {u"10,1,"},
       [](TMainForm& f) {
         EXPECT_TRUE(f.RBmanLocal.Checked());
         EXPECT_EQ(U8(f.WEB1->Caption()), "*このメニューのマニュアルを参照");
       }},
      {"a standard kind with other segments keeps them and shows its pattern",
       {u"4,1,7,2,1,0,0,3,5,0,"},
       [](TMainForm& f) {
         // The file has the kind-1 total 7 but its own segments (2,1), (0,0), (3,5). The labels
         // show the file's numbers, first start 2 and last length 5, while pattern and example
         // come from the kind's row.
         EXPECT_TRUE(f.RBbkstd7.Checked());
         EXPECT_EQ(U8(f.Lbarexp1.Caption()), "Azzzzzz");
         EXPECT_EQ(U8(f.Lbarz.Caption()), "0123456");
         EXPECT_EQ(U8(f.Lbksyust.Caption()), "2");
         EXPECT_EQ(U8(f.Lbkbanlen.Caption()), "5");
         EXPECT_FALSE(f.Pbkcustom.Visible());
       }},
      {"a custom book layout shows its panel and its drawing",
       {u"4,4,8,1,1,0,0,3,6,0,"},
       [](TMainForm& f) {
         // One A at position 1, no s because its length is 0, and z from 3 for six places.
         // Position 2 belongs to no segment and shows a star.
         EXPECT_TRUE(f.RBbkcustom.Checked());
         EXPECT_TRUE(f.Pbkcustom.Visible());
         EXPECT_EQ(U8(f.Lbarexp1.Caption()), "A*zzzzzz");
         EXPECT_EQ(U8(f.Ebktotal.Text()), "8");
       }},
      {"a custom book layout shorter than the drawing shows the file's total",
       {u"4,4,4,1,1,0,0,2,3,0,"},
       [](TMainForm& f) {
         // Total 4 is below the drawing's minimum of 5, so DrawBarcode returns drawn false and
         // total 0. The boxes must therefore take the 4 from the file's field, not from the
         // drawing.
         EXPECT_TRUE(f.RBbkcustom.Checked());
         EXPECT_EQ(U8(f.Ebktotal.Text()), "4");
         EXPECT_EQ(U8(f.Lbkzenketa.Caption()), "4");
         EXPECT_EQ(U8(f.Lbarexp1.Caption()), "");
       }},
      {"a custom user layout shorter than the drawing shows the file's total",
       {u"5,3,3,1,1,0,0,0,0,0,0,2,2,0,1,2,3,4,"},
       [](TMainForm& f) {
         // The same rule for the user layout: the total box shows 3 although nothing is drawn.
         EXPECT_EQ(U8(f.Eustotal.Text()), "3");
         EXPECT_EQ(U8(f.Lbarexp2.Caption()), "");
       }},
      {"a custom user layout of total 0 draws nothing",
       {u"5,3,0,0,0,0,0,0,0,0,0,0,0,0,1,2,3,4,"},
       [](TMainForm& f) {
         EXPECT_TRUE(f.RBuscustom.Checked());
         EXPECT_TRUE(f.Puscustom.Visible());
         EXPECT_EQ(U8(f.Lbarexp2.Caption()), "");
         // The last of the four user-kind values 1, 2, 3, 4, which are loaded even though the
         // layout itself is empty.
         EXPECT_EQ(U8(f.Lusippan.Caption()), "4");
       }},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The file must be in place before the new program starts, and each case needs a program of
    // its own because loading happens once, at start-up.
    WriteSystem(c.lines);
    NewApp();
    TMainForm* f = Start();
    ASSERT_NE(f, nullptr);
    c.check(*f);
    // Loading sets the same controls a user would, so this guards against their change handlers
    // raising the flag.
    EXPECT_FALSE(f->SettingsChanged());
  }
}

TEST_F(MainFormTest, ADefaultFileLoadedAndSavedBecomesTheSavedForm) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  f->Bsave.UserClick();
  // The save normalises the two barcode lines: the book line drops four surplus zeros and gains
  // its closing comma, the user line gains one more zero field. The other lines come back
  // unchanged.
  EXPECT_EQ(testkit::Hex(SystemBytes()),
            testkit::Hex(Lines({u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,",
                                u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,0,", u"6,3,", u"7,0,", u"8,6,", u"9,0,",
                                u"10,0,"})));
  EXPECT_TRUE(Shown(kSystemSavedMessage));
}

// ---- edits, the flag and the close ----

struct EditCase {
  const char* name;
  // Returns what the simulated user action returned; the test asserts it, so an action that was
  // refused stops the case instead of looking like a missed flag.
  std::function<bool(TMainForm&)> edit;
};

TEST_F(MainFormTest, EveryEditRaisesTheFlagAndTheCloseAsks) {
  // The first case clicks a button that is already chosen, since key 1 is 1 in the default file.
  // That click still has to raise the flag: it follows the user's action, not a comparison of
  // values.
  const EditCase cases[] = {
      {"authentication", [](TMainForm& f) { return f.RByesninsyou.UserClick(); }},
      {"duplicate starts", [](TMainForm& f) { return f.CBzyuuhuku.UserSelect(1); }},
      {"exclusive mode", [](TMainForm& f) { return f.CBhaita.UserSelect(3); }},
      {"typed wait", [](TMainForm& f) { return f.CBmatizikan.UserSetText(u"7"); }},
      {"communication off", [](TMainForm& f) { return f.RBqrvwebno.UserClick(); }},
      {"no build check", [](TMainForm& f) { return f.RBautomenuN.UserClick(); }},
      {"local manual", [](TMainForm& f) { return f.RBmanLocal.UserClick(); }},
      {"book kind", [](TMainForm& f) { return f.RBbkv36.UserClick(); }},
      {"user kind", [](TMainForm& f) { return f.RBuscustom.UserClick(); }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSystem(kDefaultSystem);
    NewApp();
    TMainForm* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(c.edit(*f));
    EXPECT_TRUE(f->SettingsChanged());
    // The answer must be queued before Close, which asks its question while it runs.
    view->QueueAnswer(Answer::kCancel);
    f->Close();
    ASSERT_FALSE(app->Messages().empty());
    EXPECT_EQ(U8(app->Messages().back().text), U8(kCloseQuestion));
    EXPECT_EQ(U8(app->Messages().back().caption), U8(kCloseCaption));
    EXPECT_EQ(app->Messages().back().buttons, ui::Buttons::kOkCancel);
    // Cancel gives up the edits, not the close: the program still ends.
    EXPECT_TRUE(app->Terminated());
  }
}

TEST_F(MainFormTest, AnEditSurvivesTheDialogAndOkAtTheCloseSavesIt) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // Set up before the menu item is clicked, so the modal dialog closes itself and the test can go
  // on.
  DialogClosesAtOnce();
  f->RBmanLocal.UserClick();
  ASSERT_TRUE(f->N4->UserClick());
  app->UserReturns();  // and back from another program
  view->QueueAnswer(Answer::kOk);
  f->Close();
  EXPECT_TRUE(Shown(kCloseQuestion));
  EXPECT_TRUE(app->Terminated());
  // The line ends on both sides matter: "10,1," alone would also be found inside the default's
  // book barcode line, "4,0,10,1,1,...", and prove nothing about key 10.
  EXPECT_NE(SystemBytes().find("\r\n10,1,\r\n"), std::string::npos);
  EXPECT_TRUE(HasRecord(u"106"));
}

TEST_F(MainFormTest, CancelAtTheCloseWritesNothingAndNoFailureRecord) {
  WriteSystem(kDefaultSystem);
  // Taken before the start, so that a write during start-up would show as a difference too.
  const std::string before = SystemBytes();
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  DialogClosesAtOnce();
  f->RBmanLocal.UserClick();
  f->N4->UserClick();
  view->QueueAnswer(Answer::kCancel);
  f->Close();
  EXPECT_TRUE(Shown(kCloseQuestion));
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(testkit::BytesEqual(SystemBytes(), before));
  // Event 105 records a failed save at the close. After Cancel no save is tried, so there is
  // nothing to record.
  EXPECT_FALSE(HasRecord(u"105"));
}

TEST_F(MainFormTest, ASaveClearsTheFlagSoTheCloseAsksNothing) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  f->CBhaita.UserSelect(1);
  f->Bsave.UserClick();
  EXPECT_FALSE(f->SettingsChanged());
  // The save has already shown its own message, so the close is judged by the count staying the
  // same, not by an empty list.
  const size_t shown = app->Messages().size();
  f->Close();
  EXPECT_EQ(app->Messages().size(), shown);
  EXPECT_TRUE(app->Terminated());
  // Only the mode changed, from 0 to 1; the wait of 5 is written back as loaded.
  EXPECT_NE(SystemBytes().find("\r\n3,1,5,\r\n"), std::string::npos);
}

// ---- locks ----

TEST_F(MainFormTest, ALockHeldElsewhereRefusesTheSaveUntilTheLocksAreReleased) {
  // Mode 2 turns exclusive control on, so the save needs the lock file. The next line puts that
  // file there first, as another terminal holding the lock would.
  WriteSystem({u"3,2,2,", u"7,0,", u"9,0,"});
  WriteLines(u"D:\\BXGYO\\HAITA41\\bxsysenv_H.txt", {u"5"});
  const std::string before = SystemBytes();
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  f->RBmanLocal.UserClick();

  f->Bsave.UserClick();
  EXPECT_EQ(U8(app->Messages().back().text), U8(kSystemLockMessage));
  // The detail "-1" is the save's result code, the one that means the lock was not obtained. The
  // event tells where the save was asked for: 107 for the button, 105 for the close below.
  const Logged button{u"107", u"703", u"システム設定ファイル保存失敗", u"-1"};
  EXPECT_EQ(Records().back(), button);
  EXPECT_TRUE(testkit::BytesEqual(SystemBytes(), before));
  // A refused save must keep the flag, or the close would drop the edit without asking.
  EXPECT_TRUE(f->SettingsChanged());

  // OK at the question means save and close; as the save fails again, the close is called off and
  // no close record appears.
  view->QueueAnswer(Answer::kOk);
  f->Close();
  EXPECT_FALSE(app->Terminated()) << "the window stays with its edits";
  const Logged close{u"105", u"703", u"システム設定ファイル保存失敗", u"-1"};
  EXPECT_EQ(Records().back(), close);
  EXPECT_FALSE(HasRecord(u"106"));

  view->QueueAnswer(Answer::kYes);
  f->Bhaita.UserClick();
  // The files go but the folder stays, since the next save has to create its lock there.
  EXPECT_TRUE(std::filesystem::is_empty(drive.Host(u"D:\\BXGYO\\HAITA41")));
  const Logged released{u"109", u"508", u"排他制御ファイル削除", u"全て削除"};
  EXPECT_EQ(Records().back(), released);

  // The same edit, kept through two refusals, is now written without being entered again.
  f->Bsave.UserClick();
  EXPECT_EQ(U8(app->Messages().back().text), U8(kSystemSavedMessage));
  EXPECT_NE(SystemBytes().find("\r\n10,1,\r\n"), std::string::npos);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\HAITA41\\bxsysenv_H.txt")) << "released after the write";
}

// With exclusive control on, a drive that cannot take the lock file (full,
// write-protected, not the user's to write) is a save that failed, told
// with the drive's reason: no terminal is to be looked for.
TEST_F(MainFormTest, ADriveThatRefusesTheLockFileIsToldAsAFailedSave) {
  WriteSystem({u"3,3,3,", u"7,0,", u"9,0,"});
  const std::string before = SystemBytes();
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  f->RBmanLocal.UserClick();
  const std::pair<int, std::u16string> kCases[] = {
      {ENOSPC, u"空き容量がありません"}, {EROFS, u"書き込み禁止です"}, {EACCES, u"書き込む権限がありません"}};
  for (const auto& [err, reason] : kCases) {
    SCOPED_TRACE(err);
    // Both faults carry the same error and are cleared right after the click, so that the checks
    // below and the next case run on a working drive.
    fs::host::SetLinkFault(err);
    fs::SetRefusalFault(err);
    f->Bsave.UserClick();
    fs::host::SetLinkFault(0);
    fs::SetRefusalFault(0);
    EXPECT_EQ(U8(app->Messages().back().text), U8(std::u16string(kSaveFailedMessage) + u"\n" + reason));
    EXPECT_FALSE(Shown(kSystemLockMessage));
    EXPECT_TRUE(testkit::BytesEqual(SystemBytes(), before));
    // The edit has to outlast each refusal, because the save after the loop still relies on it.
    EXPECT_TRUE(f->SettingsChanged());
  }
  f->Bsave.UserClick();
  EXPECT_EQ(U8(app->Messages().back().text), U8(kSystemSavedMessage));
}

// The lock is taken (or not needed) but the drive refuses the settings file
// itself: in either exclusive-control mode the failed save is told with
// the drive's reason, and the file keeps its bytes.
class DataWriteRefusalTest : public MainFormTest, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(DataWriteRefusalTest, IsToldWithTheDrivesReason) {
  // The parameter is the line of key 3: mode 0 saves without a lock, mode 1 takes one first.
  WriteSystem({GetParam(), u"7,0,", u"9,0,"});
  const std::string before = SystemBytes();
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  f->RBmanLocal.UserClick();
  const std::pair<int, std::u16string> kReasons[] = {
      {ENOSPC, u"空き容量がありません"}, {EROFS, u"書き込み禁止です"}, {EACCES, u"書き込む権限がありません"}};
  for (const auto& [err, reason] : kReasons) {
    SCOPED_TRACE(err);
    // The fault is given the settings file's name. The lock file is called bxsysenv_H, which does
    // not contain it, so the lock step passes and only the data write is refused.
    fs::SetWriteFault(err, "bxsysenv41");
    f->Bsave.UserClick();
    fs::SetWriteFault(0, "");
    EXPECT_EQ(U8(app->Messages().back().text), U8(std::u16string(kSaveFailedMessage) + u"\n" + reason));
    EXPECT_FALSE(Shown(kSystemLockMessage));
    EXPECT_TRUE(testkit::BytesEqual(SystemBytes(), before));
    // With the lock mode on, a lock left behind by the failed write would block the next save.
    EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\HAITA41\\bxsysenv_H.txt")) << "the lock is given back";
  }
  f->Bsave.UserClick();
  EXPECT_EQ(U8(app->Messages().back().text), U8(kSystemSavedMessage));
}

// The names follow the position in the list, so "Off" must stay paired with "3,0,5," and "On" with
// "3,1,5,".
INSTANTIATE_TEST_SUITE_P(ExclusiveModes, DataWriteRefusalTest, ::testing::Values(u"3,0,5,", u"3,1,5,"),
                         [](const auto& info) { return info.index == 0 ? "Off" : "On"; });

TEST_F(MainFormTest, AFailedWriteSaysSoKeepsTheEditsAndTheWindow) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // Two clicks so that the value really changes: the default has authentication on, and this ends
  // with it off and the flag raised.
  f->RByesninsyou.UserClick();
  f->RBnoninsyou.UserClick();
  // Something that is no file now stands where the file was.
  std::filesystem::remove(drive.Host(kSystemFile));
  // A folder in the file's place makes the write fail without any injected fault, and the message
  // then stands alone, with no reason after it.
  std::filesystem::create_directories(drive.Host(kSystemFile));
  f->Bsave.UserClick();
  EXPECT_EQ(U8(app->Messages().back().text), U8(kSaveFailedMessage));
  EXPECT_FALSE(Shown(kSystemSavedMessage));
  EXPECT_EQ(Records().back().event, u"107");
  // -1 would mean a lock held elsewhere; a failed write needs another code, or the user would be
  // told to look for a terminal.
  EXPECT_NE(Records().back().detail, u"-1");
  EXPECT_TRUE(f->SettingsChanged());
  view->QueueAnswer(Answer::kOk);
  f->Close();
  EXPECT_FALSE(app->Terminated());
  EXPECT_EQ(Records().back().event, u"105");
  // Neither failed save may have replaced the folder.
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kSystemFile)));
}

TEST_F(MainFormTest, TheLockReleaseAsksAndLogsAlsoOnAnEmptyFolder) {
  WriteSystem(kDefaultSystem);
  // A lock of another program, which shows that the command is not limited to this program's own
  // file.
  WriteLines(u"D:\\BXGYO\\HAITA41\\school_H.txt", {u"3"});
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  view->QueueAnswer(Answer::kNo);
  f->Bhaita.UserClick();
  // A reference into the message list, so its checks come before the next click, which may add a
  // message and move the records.
  const ui::MessageRecord& asked = app->Messages().back();
  EXPECT_EQ(U8(asked.text), U8(kReleaseQuestion));
  EXPECT_EQ(U8(asked.caption), U8(kReleaseCaption));
  EXPECT_EQ(asked.buttons, ui::Buttons::kYesNo);
  EXPECT_EQ(asked.icon, ui::Icon::kQuestion);
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\HAITA41\\school_H.txt"));
  EXPECT_FALSE(HasRecord(u"109"));

  // Removed by hand, so that the second click finds an empty folder and must still write its
  // record.
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\HAITA41\\school_H.txt"));
  view->QueueAnswer(Answer::kYes);
  f->Bhaita.UserClick();
  EXPECT_TRUE(HasRecord(u"109"));
  // Releasing locks changes no setting, so it must leave the flag down.
  EXPECT_FALSE(f->SettingsChanged());
}

// ---- communication ----

TEST_F(MainFormTest, TheCommunicationTestShowsWhatCameBack) {
  // Serves the answers of all cases but the refused one, which goes to a port that accepts no
  // connection.
  testkit::LocalHttpServer server(drive.Root());
  ASSERT_TRUE(server.Running()) << server.Error();
  testkit::RefusingPort refused;
  struct Case {
    const char* name;
    std::string body;
    bool refuse;
    bool ok;
    // The default lets a row leave the status out. Rows with "OK" and 404 or 500 show that a good
    // body does not make up for a bad status.
    int status = 200;
  };
  // Only the test file itself, whole and with a 2xx answer, is "通信OK".
  const Case cases[] = {
      {"a body", "OK", false, true},
      {"a line", "OK\r\n", false, true},
      {"an empty body", "", false, false},
      {"a refused port", "OK", true, false},
      {"a 404 with a body", "OK", false, false, 404},
      {"a 404 page", "<html><body>Not Found</body></html>", false, false, 404},
      {"a proxy's page with 200", "\n <!DOCTYPE html><html>Proxy error</html>", false, false},
      {"a 500", "OK", false, false, 500},
  };
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::LocalHttpServer::Response response;
    response.body = c.body;
    response.status = c.status;
    server.SetResponse("/Webdata/qrvwebtest.txt", response);
    const std::string host = c.refuse ? "http://127.0.0.1:" + std::to_string(refused.Port())
                                      : "http://127.0.0.1:" + std::to_string(server.Port());
    // Set anew for each case, since the refused case points to another port; the address is looked
    // up when the test runs, not at start-up.
    setenv("BX41_WEB_HOST", host.c_str(), 1);
    app->ClearMessages();
    // Cleared, so that the result of the case before cannot pass for this one's.
    f->Lwebtest.SetCaption(u"");
    const size_t records = Records().size();
    ASSERT_TRUE(f->Btest.UserClick());
    if (c.ok) {
      EXPECT_EQ(U8(f->Lwebtest.Caption()), "通信OK");
      // Only the first two characters, because one of the passing bodies ends with a line break.
      EXPECT_EQ(U8(f->Mdata.Text()).substr(0, 2), "OK");
      EXPECT_TRUE(app->Messages().empty());
      // A passing test leaves no trace in the log; only failures are recorded.
      EXPECT_EQ(Records().size(), records);
    } else {
      EXPECT_EQ(U8(f->Lwebtest.Caption()), "通信失敗");
      EXPECT_TRUE(Shown(kTestFailedMessage));
      const Logged failed{u"108", u"807", u"QRVサーバーとの通信テストに失敗しました。", u"初期化実行"};
      EXPECT_EQ(Records().back(), failed);
    }
  }
  // The environment belongs to the whole process, so a host left set would reach the tests that
  // follow.
  unsetenv("BX41_WEB_HOST");
}

TEST_F(MainFormTest, TheCommunicationPairSwitchesTheTestAndTheCheckPair) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // Planted by hand, to show that switching communication off wipes an earlier result.
  f->Lwebtest.SetCaption(u"通信OK");
  f->RBqrvwebno.UserClick();
  EXPECT_FALSE(f->Btest.Enabled());
  EXPECT_FALSE(f->RBautomenuY.Enabled());
  EXPECT_EQ(U8(f->Lwebtest.Caption()), "");
  // The help text is set when the mouse moves over the mark, so the move has to be repeated after
  // each switch.
  f->Lidhttp.UserMouseMove(1, 1);
  EXPECT_EQ(U8(f->SBhelp.SimpleText()), "QRV-WEB通信無効");
  f->RBqrvwebok.UserClick();
  EXPECT_TRUE(f->Btest.Enabled());
  EXPECT_TRUE(f->RBautomenuN.Enabled());
  f->Lidhttp.UserMouseMove(1, 1);
  EXPECT_EQ(U8(f->SBhelp.SimpleText()), "QRV-WEB通信許可");
}

// ---- file deletion, manual, wait box ----

TEST_F(MainFormTest, InitialisingDeletesTheFileAndACleanCloseLeavesNone) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // No answer is queued here: the deletion asks no question.
  f->Binitial.UserClick();
  EXPECT_FALSE(drive.Exists(kSystemFile));
  EXPECT_TRUE(Shown(kDeletedMessage));
  const Logged deleted{u"111", u"509", u"システム設定ファイル削除", u"－"};
  EXPECT_EQ(Records().back(), deleted);
  // The deletion raises no flag, so this close saves nothing and the file stays away until the
  // next start.
  f->Close();
  EXPECT_TRUE(app->Terminated());
  EXPECT_FALSE(drive.Exists(kSystemFile));
}

TEST_F(MainFormTest, InitialisingKeepsAPendingEditWhichTheCloseSaves) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // Ends with authentication off and the edit pending before the file is deleted.
  f->RByesninsyou.UserClick();
  f->RBnoninsyou.UserClick();
  f->Binitial.UserClick();
  EXPECT_TRUE(f->SettingsChanged());
  view->QueueAnswer(Answer::kOk);
  f->Close();
  EXPECT_TRUE(drive.Exists(kSystemFile));
  // Six bytes are the whole first line, "1,0," with its line end. The value comes from the pending
  // edit, which shows that the controls outlive the file.
  EXPECT_EQ(SystemBytes().substr(0, 6), "1,0,\r\n");
}

TEST_F(MainFormTest, TheManualOpensWhereItemTenSaysAtOnce) {
  struct Case {
    const char* name;
    std::u16string line;
    bool chooseLocal, chooseWeb;
    std::u16string_view target;
    const char* caption;
  };
  // A host named without its scheme is reached over http.
  testkit::RefusingPort web;
  const std::string host = "127.0.0.1:" + std::to_string(web.Port());
  const std::u16string webManual = text::FromUtf8("http://" + host + "/Manual41/bx41system.pdf");
  // The target follows the current choice, while the caption's star is set from key 10 at start-up
  // and stays. The last two rows therefore expect a caption that disagrees with the target.
  const Case cases[] = {
      {"local at start", u"10,1,", false, false, kLocalManual, "*このメニューのマニュアルを参照"},
      {"web at start", u"10,0,", false, false, webManual, "このメニューのマニュアルを参照"},
      {"local chosen later keeps the caption", u"10,0,", true, false, kLocalManual,
       "このメニューのマニュアルを参照"},
      {"web chosen later keeps the star", u"10,1,", false, true, webManual, "*このメニューのマニュアルを参照"},
  };
  setenv("BX41_WEB_HOST", host.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSystem({c.line});
    NewApp();
    TMainForm* f = Start();
    ASSERT_NE(f, nullptr);
    if (c.chooseLocal) f->RBmanLocal.UserClick();
    if (c.chooseWeb) f->RBmanWeb.UserClick();
    // The list collects everything opened so far, so it is emptied to let the count below speak
    // for this click alone.
    opened.clear();
    ASSERT_TRUE(f->WEB1->UserClick());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(U8(opened[0]), U8(c.target));
    EXPECT_EQ(U8(f->WEB1->Caption()), c.caption);
  }
  unsetenv("BX41_WEB_HOST");
}

TEST_F(MainFormTest, TheWaitIsSavedAsTypedAndAChoiceBoundsTheProgramsOwnWait) {
  WriteSystem({u"3,1,45,"});
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // Loaded as it stands, above the limit of 30 that a choice from the box obeys.
  EXPECT_EQ(f->Skeleton().Values().LockWaitSeconds, 45);
  f->CBmatizikan.UserSelect(11);  // "30"
  EXPECT_EQ(f->Skeleton().Values().LockWaitSeconds, 30);
  // Typing changes the text to be saved but not the wait in use: 45 goes to the file below while
  // the program keeps 30.
  f->CBmatizikan.UserSetText(u"45");
  EXPECT_EQ(f->Skeleton().Values().LockWaitSeconds, 30) << "typing is no choice";
  f->Bsave.UserClick();
  EXPECT_NE(SystemBytes().find("3,1,45,\r\n"), std::string::npos);
}

// ---- barcodes on the form ----

TEST_F(MainFormTest, TheBarcodeChoicesRedrawAndShowTheCustomPanels) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(U8(f->Lbarexp1.Caption()), "Assszzzzzz");
  EXPECT_EQ(U8(f->Lbaru.Caption()), "1009001234");

  f->RBbkcustom.UserClick();
  EXPECT_TRUE(f->Pbkcustom.Visible());
  // The book's custom choice keeps the total 10 from the kind before and sets every segment to 0,
  // so no position is painted.
  EXPECT_EQ(U8(f->Lbarexp1.Caption()), "**********");
  EXPECT_EQ(U8(f->Ebktotal.Text()), "10");
  EXPECT_EQ(U8(f->Lbksyust.Caption()), "0");

  f->RBbkv310.UserClick();
  EXPECT_FALSE(f->Pbkcustom.Visible());
  EXPECT_EQ(U8(f->Lbarexp1.Caption()), "ssssAzzzzz");
  EXPECT_EQ(U8(f->Lbarz.Caption()), "0045012345");

  f->RBusv36.UserClick();
  EXPECT_EQ(U8(f->Lbarexp2.Caption()), "Ayyuuu");
  // The user's custom choice sets the total to 0, unlike the book's. Nothing is drawn, so the
  // label keeps the pattern of the kind chosen just before.
  f->RBuscustom.UserClick();
  EXPECT_TRUE(f->Puscustom.Visible());
  EXPECT_EQ(U8(f->Lbarexp2.Caption()), "Ayyuuu") << "total 0: the previous pattern stays";
  EXPECT_EQ(U8(f->Luszenketa.Caption()), "0");
  EXPECT_EQ(U8(f->Lussyubetu.Caption()), "0");
  EXPECT_TRUE(f->SettingsChanged());

  f->Bsave.UserClick();
  // One search across both lines also proves that they follow each other, and that the custom user
  // kind is written with zeros in its user-kind values.
  EXPECT_NE(SystemBytes().find("\r\n4,2,10,5,1,1,4,6,5,0,\r\n5,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\r\n"),
            std::string::npos);
}

// ---- dialog, notes, window state ----

TEST_F(MainFormTest, TheExplanationDialogShowsTheExclusiveControlPanelOnlyFromItsItem) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  bool panel = false;
  // The same handler serves both clicks and overwrites the bool each time, so each check must
  // directly follow its click.
  DialogClosesAtOnce(&panel);
  f->N3->UserClick();
  EXPECT_TRUE(panel);
  f->N4->UserClick();
  EXPECT_FALSE(panel);
  EXPECT_EQ(U8(app->FindForm(u"TTourokuDialog")->Caption()), "システム設定・このメニューの説明");
  // Closing hides the dialog without destroying it: it can still be found by name, only no longer
  // visible.
  EXPECT_FALSE(app->FindForm(u"TTourokuDialog")->Visible());
}

TEST_F(MainFormTest, TheChangeNotesPanelOpensAndCloses) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Pkousinrireki.Visible());
  // The same item opens and closes the panel, so the third click opens it again for the panel's
  // own close label to be tried.
  f->kono1->UserClick();
  EXPECT_TRUE(f->Pkousinrireki.Visible());
  EXPECT_EQ(U8(f->Mrireki.Lines()[0]), "（Bld 024） 2019.1.9");
  f->kono1->UserClick();
  EXPECT_FALSE(f->Pkousinrireki.Visible());
  f->kono1->UserClick();
  f->LclosePrireki.UserClick();
  EXPECT_FALSE(f->Pkousinrireki.Visible());
}

TEST_F(MainFormTest, TheWindowStateItemsWriteAndDeleteTheStateFile) {
  WriteSystem(kDefaultSystem);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // With no state file on the drive, N8 is the checked item at the start.
  EXPECT_TRUE(f->N8->Checked());
  f->N9->UserClick();
  EXPECT_TRUE(f->N9->Checked());
  EXPECT_FALSE(f->N8->Checked());
  // The file stands for the choice: N9 creates it, N8 removes it, and the two check marks must
  // change together with it.
  EXPECT_TRUE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_system_1.txt"));
  f->N8->UserClick();
  EXPECT_TRUE(f->N8->Checked());
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_system_1.txt"));
}

}  // namespace
}  // namespace settings::system::testing
