// The school settings program headless in this process: start-up, the
// form's input, the master account, saving, the dialog and the close.
#include <cerrno>
#include <filesystem>

#include "platform/fs/durability.h"

#include <tuple>
#include "platform/fs/host_file.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "settings/files/password_scramble.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "settings/school/tests/form_fixture.h"

namespace settings::school::testing {
namespace {

// Its constructor writes the system, terminal and school files before a test body runs. A test
// that wants other contents rewrites or removes the file before Start, since the program reads
// them there.
class SchoolFormTest : public SchoolForm {
 protected:
  SchoolFormTest() {
    // In the line with key 3 the next two values are the exclusive mode and the lock wait in
    // seconds: the default "3,0,5," read back below is mode 0 and 5 seconds.
    WriteLines(kSystemFile, {u"1,0,", u"3,2,3,", u"7,0,"});
    WriteLines(kTerminalFile, {u"1,3", u"2,1"});
    WriteLines(kSchoolFile, {u"1,7", u"2,テスト小学校", u"3,6", u"4,5", u"5,40"});
  }
  // Directory order is unspecified, so sort the names before comparing more than emptiness.
  std::vector<std::u16string> Folder(std::u16string_view folder) const {
    std::vector<std::u16string> names;
    for (const auto& e : std::filesystem::directory_iterator(drive.Host(folder)))
      names.push_back(text::FromUtf8(e.path().filename().string()));
    return names;
  }
  // The password is stored scrambled, so expected lines are built with ScramblePassword and not
  // typed out. The leading 3 marks the administrator's line among those with 2 and 1.
  static std::u16string Master(std::u16string_view name, std::u16string_view password) {
    return u"3," + std::u16string(name) + u"," + ScramblePassword(password);
  }
};

// One of the four tables is put there beforehand and must keep its bytes, while the other three
// are created and the missing school file gets its default lines.
TEST_F(SchoolFormTest, AFreshDriveGetsTheSchoolFileAndTheMissingTables) {
  std::filesystem::remove(drive.Host(kSchoolFile));
  const std::string materials = Lines({u"1,図書", u"9,その他資料"});
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\SIRYOU.csv", materials);
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), Lines({u"1,---", u"2,--------", u"3,3", u"4,10", u"5,50"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\SIRYOU.csv"), materials);
  for (auto table : {u"D:\\BXGYO\\BXI\\SYUBETU.csv", u"D:\\BXGYO\\BXI\\HAIBUN.csv", u"D:\\BXGYO\\BXI\\HANSIZE.csv"})
    EXPECT_TRUE(drive.Exists(table)) << text::ToUtf8(table);
  std::vector<std::u16string> tableRecords;
  // Comparing event numbers as text works for numbers of three digits. The exact list then shows
  // one record for each created table and none for the table that was there.
  for (const Logged& r : Records())
    if (r.event >= u"107" && r.event <= u"112") tableRecords.push_back(r.event);
  EXPECT_EQ(tableRecords, (std::vector<std::u16string>{u"110", u"111", u"112"}));
  for (const ui::MessageRecord& m : app->Messages()) {
    EXPECT_EQ(m.text.find(u".csv"), std::u16string::npos) << text::ToUtf8(m.text);
    EXPECT_NE(m.text, kSchoolNeededMessage);
  }
  // No lock file may be left behind by the start-up writes.
  EXPECT_TRUE(Folder(u"D:\\BXGYO\\HAITA41").empty());
  EXPECT_EQ(form->Lhaita.Caption(), u"自動排他");
  EXPECT_TRUE(form->Lhaita.Visible());
  EXPECT_EQ(form->Lidhttp.Caption(), u"◆");
  EXPECT_EQ(form->Eschoolnum.Text(), u"---");
  // Filling the fields from the files must not count as an edit.
  EXPECT_FALSE(form->BBok.Enabled());
  EXPECT_FALSE(form->SchoolDirty());
}

TEST_F(SchoolFormTest, MissingSystemAndTerminalFilesGetTheProgramsDefaults) {
  std::filesystem::remove(drive.Host(kSystemFile));
  std::filesystem::remove(drive.Host(kTerminalFile));
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(drive.ReadBytes(kSystemFile),
            Lines({u"1,0,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
                   u"6,3,", u"7,0,", u"9,0,"}));
  EXPECT_EQ(drive.ReadBytes(kTerminalFile),
            Lines({u"1,0", u"2,1", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"}));
  std::vector<std::u16string> texts;
  for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
  // Comparing the whole list also fixes the order and rules out further messages.
  EXPECT_EQ(texts, (std::vector<std::u16string>{std::u16string(kSystemDefaultMessage),
                                                std::u16string(kTerminalInitBySchoolMessage)}));
  EXPECT_EQ(form->Skeleton().Values().ExclusiveMode, 0);
  EXPECT_EQ(form->Skeleton().Values().LockWaitSeconds, 5);
  EXPECT_FALSE(form->Lhaita.Visible());
  // The loaders come before the registry entry and the start record.
  const std::vector<Logged> records = Records();
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[0].event, u"001");
  EXPECT_EQ(records[1].event, u"002");
  EXPECT_EQ(records[2], (Logged{u"104", u"002", u"メニュー起動", u"14"}));
}

TEST_F(SchoolFormTest, TheRegistryNamesTheTerminalOfTheTerminalFile) {
  WriteLines(kTerminalFile, {u"1,4"});
  ASSERT_NE(Start(), nullptr);
  const std::string registry = drive.ReadBytes(u"D:\\BXGYO\\KIDOU41\\kidoumenu4.txt");
  // The file's bytes are CP932, so the search text is converted before comparing.
  EXPECT_NE(registry.find(text::ToCp932(u"14,学校設定")), std::string::npos);
}

TEST_F(SchoolFormTest, TheAdministratorLineAloneChanges) {
  const std::u16string staff = u"2,staff," + ScramblePassword(u"s1");
  const std::u16string pupil = u"1,pupil," + ScramblePassword(u"p1");
  // The administrator's line stands between two others, so the byte comparison shows both that its
  // neighbours stay as they were and that the order is kept.
  WriteLines(kUserFile, {staff, Master(u"admin", u"old"), pupil});
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Eacount.Text(), u"admin");
  EXPECT_EQ(form->Epass1.Text(), u"");
  EXPECT_EQ(form->Epass2.Text(), u"");
  EXPECT_EQ(form->Epass1.PasswordChar(), u'*');
  EXPECT_EQ(form->Epass2.PasswordChar(), u'*');
  Type(form->Epass1, u"Lib2024");
  Type(form->Epass2, u"Lib2024");
  // Enter on the confirmation field is what takes the password: the scrambled text lands in
  // Lpassencoded, and the focus moves to the button.
  Enter(form->Epass2);
  EXPECT_EQ(form->ActiveControl(), &form->BBok);
  EXPECT_EQ(form->Lpassencoded.Caption(), ScramblePassword(u"Lib2024"));
  ASSERT_TRUE(form->BBok.UserClick());
  EXPECT_EQ(drive.ReadBytes(kUserFile), Lines({staff, Master(u"admin", u"Lib2024"), pupil}));
  EXPECT_TRUE(Shown(kMasterSavedMessage));
  EXPECT_FALSE(Shown(kSchoolSavedMessage));
  // Record 101 belongs to the school file's save, which must not run for an account edit.
  EXPECT_FALSE(HasRecord(u"101"));
  EXPECT_FALSE(form->AccountDirty());
  EXPECT_FALSE(form->BBok.Enabled());
}

TEST_F(SchoolFormTest, ARenameKeepsTheStoredPassword) {
  const std::u16string staff = u"2,staff," + ScramblePassword(u"s1");
  WriteLines(kUserFile, {Master(u"admin", u"secret9"), staff});
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  // The password fields stay empty, and Lpassencoded with them, so the save has to carry over the
  // scrambled text already in the file.
  Type(form->Eacount, u"kanri");
  ASSERT_TRUE(form->BBok.UserClick());
  EXPECT_EQ(drive.ReadBytes(kUserFile), Lines({Master(u"kanri", u"secret9"), staff}));
  EXPECT_TRUE(form->Lpassencoded.Caption().empty());
}

TEST_F(SchoolFormTest, WithoutAUserFileTheMasterLineIsTheWholeFile) {
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Eacount.Text(), u"");
  Type(form->Eacount, u"admin");
  // An empty password is refused at 登録 when there is no stored one.
  ASSERT_TRUE(form->BBok.UserClick());
  EXPECT_TRUE(Shown(kPasswordMissingMessage));
  EXPECT_FALSE(drive.Exists(kUserFile));
  EXPECT_EQ(form->ActiveControl(), &form->Epass1);
  // The refused save leaves the typed name pending, so adding a password is enough; the file then
  // holds that one line.
  Type(form->Epass1, u"x");
  Type(form->Epass2, u"x");
  Enter(form->Epass2);
  ASSERT_TRUE(form->BBok.UserClick());
  EXPECT_EQ(drive.ReadBytes(kUserFile), Lines({Master(u"admin", u"x")}));
}

TEST_F(SchoolFormTest, PasswordConfirmationOnEnter) {
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  Enter(form->Epass2);
  EXPECT_TRUE(Shown(kPasswordEmptyOnEnterMessage));
  EXPECT_EQ(form->ActiveControl(), &form->Epass1);
  Type(form->Epass1, u"abc");
  Type(form->Epass2, u"abd");
  Enter(form->Epass2);
  // A mismatch clears both fields, so the pair has to be typed again and no scrambled text is
  // kept.
  EXPECT_TRUE(Shown(kPasswordMismatchMessage));
  EXPECT_EQ(form->Epass1.Text(), u"");
  EXPECT_EQ(form->Epass2.Text(), u"");
  EXPECT_EQ(form->ActiveControl(), &form->Epass1);
  EXPECT_TRUE(form->Lpassencoded.Caption().empty());
}

// A full drive with exclusive control on: the save failed, with the
// drive's reason, never the lock's message.
TEST_F(SchoolFormTest, ADriveThatRefusesTheLockFileIsToldAsAFailedSave) {
  WriteLines(kSystemFile, {u"3,3,3,"});
  // Read before Start, so start-up may not change the file either.
  const std::string before = drive.ReadBytes(kSchoolFile);
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  Type(form->Egakunen, u"4");
  // The faults are set after Start so that start-up still works on a sound drive, and cleared
  // before the checks read it.
  fs::host::SetLinkFault(ENOSPC);
  fs::SetRefusalFault(ENOSPC);
  ASSERT_TRUE(form->BBok.UserClick());
  fs::host::SetLinkFault(0);
  fs::SetRefusalFault(0);
  EXPECT_TRUE(Shown(std::u16string(kWriteFailedMessage) + u"\nschool41.txt\n空き容量がありません"));
  EXPECT_FALSE(Shown(std::u16string(kLockedMessage) + u"\nschool41.txt"));
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), before);
  EXPECT_TRUE(form->SchoolDirty());
}

// The drive refuses the school file itself, in either exclusive-control
// mode: the failed save is told with the drive's reason.
class SchoolDataWriteRefusalTest : public SchoolFormTest,
                                   public ::testing::WithParamInterface<std::tuple<const char16_t*, int>> {};

// Each of the six cases pairs one system-file line with one error number. The expected reason
// comes from RefusalText, so the test holds no reason texts of its own.
TEST_P(SchoolDataWriteRefusalTest, IsToldWithTheDrivesReason) {
  const auto [mode, err] = GetParam();
  WriteLines(kSystemFile, {mode});
  const std::string before = drive.ReadBytes(kSchoolFile);
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  Type(form->Egakunen, u"4");
  fs::SetWriteFault(err, "school41");
  ASSERT_TRUE(form->BBok.UserClick());
  fs::SetWriteFault(0, "");
  EXPECT_TRUE(Shown(std::u16string(kWriteFailedMessage) + u"\nschool41.txt\n" + fs::RefusalText(err)));
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), before);
  EXPECT_TRUE(form->SchoolDirty());
}

INSTANTIATE_TEST_SUITE_P(ModesAndRefusals, SchoolDataWriteRefusalTest,
                         ::testing::Combine(::testing::Values(u"3,0,5,", u"3,1,5,"),
                                            ::testing::Values(EROFS, ENOSPC, EACCES)));

TEST_F(SchoolFormTest, ALockNotObtainedKeepsTheEditAndTheWindow) {
  // A wait of 1 second, not the fixture's 3, keeps the wait for the lock short.
  WriteLines(kSystemFile, {u"3,1,1,"});
  // The lock file is there before the program starts and stays, so neither the save nor the retry
  // at closing can get the lock.
  WriteLines(u"D:\\BXGYO\\HAITA41\\school_H.txt", {u"6"});
  const std::string before = drive.ReadBytes(kSchoolFile);
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  Type(form->Egakunen, u"4");
  EXPECT_TRUE(form->SchoolDirty());
  ASSERT_TRUE(form->BBok.UserClick());
  EXPECT_TRUE(Shown(std::u16string(kLockedMessage) + u"\nschool41.txt"));
  EXPECT_FALSE(Shown(kSchoolSavedMessage));
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), before);
  EXPECT_FALSE(HasRecord(u"101"));
  EXPECT_TRUE(form->BBok.Enabled());
  EXPECT_TRUE(form->SchoolDirty());

  const size_t shown = app->Messages().size();
  // The answer has to be queued before Close, which asks the question. Yes tries the save again,
  // and as that fails too the window must stay open.
  view->QueueAnswer(ui::Answer::kYes);
  form->Close();
  ASSERT_GT(app->Messages().size(), shown);
  // The count taken before Close is the index of the first new message, so this checks what came
  // first: the save question.
  EXPECT_EQ(app->Messages()[shown].text, kSaveQuestion);
  EXPECT_EQ(app->Messages()[shown].caption, kSaveCaption);
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->Skeleton().Closed());
  EXPECT_FALSE(HasRecord(u"113"));
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), before);
}

TEST_F(SchoolFormTest, SavingTheSchoolFieldsReportsAndRecords) {
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  // The stored 7 is shown as three digits and later saved as 007, although this field is not
  // edited.
  EXPECT_EQ(form->Eschoolnum.Text(), u"007");
  // The half-width space and comma are stored full-width; a plain comma is what parts key and
  // value in the file.
  Type(form->Eschoolname, u"桜 小学校,分校");
  Type(form->Ekumi, u"");
  ASSERT_TRUE(form->BBok.UserClick());
  // An empty field leaves its key; free text reads back whole.
  EXPECT_EQ(drive.ReadBytes(kSchoolFile),
            Lines({u"1,007", u"2,桜　小学校，分校", u"3,6", u"4,5", u"5,40"}));
  EXPECT_TRUE(Shown(kSchoolSavedMessage));
  EXPECT_EQ(Records().back(), (Logged{u"101", u"011", u"学校設定ファイル更新", u"－"}));
  EXPECT_FALSE(form->BBok.Enabled());
  EXPECT_FALSE(form->SchoolDirty());
  // Nothing is pending: the close asks nothing.
  const size_t shown = app->Messages().size();
  form->Close();
  EXPECT_EQ(app->Messages().size(), shown);
  EXPECT_TRUE(form->Skeleton().Closed());
  EXPECT_EQ(Records().back(), (Logged{u"113", u"008", u"スタートメニュー終了", u"－"}));
}

TEST_F(SchoolFormTest, TheConfirmationAloneSavesNothing) {
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  const std::string before = drive.ReadBytes(kSchoolFile);
  // Typing in the confirmation field enables the button but sets neither dirty flag, so the press
  // has nothing to save and just disables the button again.
  Type(form->Epass2, u"zz");
  EXPECT_TRUE(form->BBok.Enabled());
  EXPECT_FALSE(form->SchoolDirty());
  EXPECT_FALSE(form->AccountDirty());
  ASSERT_TRUE(form->BBok.UserClick());
  EXPECT_FALSE(Shown(kSchoolSavedMessage));
  EXPECT_FALSE(HasRecord(u"101"));
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), before);
  EXPECT_FALSE(drive.Exists(kUserFile));
  EXPECT_FALSE(form->BBok.Enabled());
}

TEST_F(SchoolFormTest, TheSchoolNumberAndTheClassCount) {
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ActiveControl(), &form->Eschoolnum);
  // Enter pads the number to three digits and moves on; 1000 is beyond them and stays as typed.
  Type(form->Eschoolnum, u"5");
  Enter(form->Eschoolnum);
  EXPECT_EQ(form->Eschoolnum.Text(), u"005");
  EXPECT_EQ(form->ActiveControl(), &form->Eschoolname);
  Type(form->Eschoolnum, u"1000");
  Enter(form->Eschoolnum);
  EXPECT_TRUE(Shown(kSchoolNumberRangeMessage));
  EXPECT_EQ(form->Eschoolnum.Text(), u"1000");
  // The two values mark the limit: 21 keeps the focus in the field, 20 lets it go on.
  Type(form->Ekumi, u"21");
  Enter(form->Ekumi);
  EXPECT_TRUE(Shown(kBadValueMessage));
  EXPECT_EQ(form->ActiveControl(), &form->Ekumi);
  Type(form->Ekumi, u"20");
  Enter(form->Ekumi);
  EXPECT_EQ(form->ActiveControl(), &form->Eninzuu);
  // The chain to the end.
  Enter(form->Eninzuu);
  EXPECT_EQ(form->ActiveControl(), &form->Eacount);
  Enter(form->Eacount);
  EXPECT_EQ(form->ActiveControl(), &form->Epass1);
  Enter(form->Epass1);
  EXPECT_EQ(form->ActiveControl(), &form->Epass2);
}

TEST_F(SchoolFormTest, TheDialogLeavesTheFlagsSet) {
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  Type(form->Egakunen, u"9");
  Type(form->Eacount, u"x");
  bool shown = false;
  // Registered before the click because the modal form runs within it; the shown flag proves the
  // dialog really opened.
  view->OnModal(u"TWebkanriDialog", [&](ui::Form&) { shown = true; });
  ASSERT_TRUE(form->N3->UserClick());
  EXPECT_TRUE(shown);
  EXPECT_TRUE(form->SchoolDirty());
  EXPECT_TRUE(form->AccountDirty());
  EXPECT_TRUE(form->BBok.Enabled());
  // No: the close goes on without saving.
  const std::string before = drive.ReadBytes(kSchoolFile);
  view->QueueAnswer(ui::Answer::kNo);
  form->Close();
  EXPECT_TRUE(Shown(kSaveQuestion));
  EXPECT_TRUE(form->Skeleton().Closed());
  EXPECT_EQ(drive.ReadBytes(kSchoolFile), before);
}

TEST_F(SchoolFormTest, TheManualIsLocalOrOnTheWeb) {
  {
    TMainForm* form = Start();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->N5->Caption(), u"このメニューのマニュアルを参照");
    EXPECT_FALSE(form->N6->Visible());
    form->N5Click();
    form->N6Click();
    ASSERT_EQ(opened.size(), 2u);
    // The seeded system file has no line with key 10, so the addresses start at the web server
    // base.
    EXPECT_EQ(opened[0], runtime::WebServerBase() + u"/Manual41/bx41school.pdf");
    EXPECT_EQ(opened[1], runtime::WebServerBase() + u"/Manual41/websvsendfile.pdf");
  }
}

TEST_F(SchoolFormTest, ALocalManualIsMarked) {
  // Value 1 for key 10 switches to the local manual: the caption gains a star and the path has no
  // server base.
  WriteLines(kSystemFile, {u"3,0,5,", u"10,1,"});
  TMainForm* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->N5->Caption(), u"*このメニューのマニュアルを参照");
  form->N5Click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], u"\\BX41\\マニュアル\\BibriumV41・学校設定.pdf");
}

}  // namespace
}  // namespace settings::school::testing
