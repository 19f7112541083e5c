// The lending panel of the loan desk headless in this process, on a
// temporary drive with a stopped clock at 2024-01-10 10:15:00: lends and
// returns with their on-loan files, counters and histories, the refusals,
// and the lend that follows a registration.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "loans/circulation/on_loan_file.h"
#include "loans/sougo/lending.h"
#include "loans/sougo/main_form.h"
#include "loans/sougo/print_data.h"
#include "loans/sougo/tests/list_fixture.h"
#include "platform/fs/durability.h"
#include "platform/fs/host_file.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "testkit/form_program.h"

namespace loans::sougo {
namespace {

// Drives the main form through its controls, then checks the grid and labels, the files on the
// drive and the messages against one another. The fixture writes a received list with entries 20,
// 3 and 45, of which 20 is already on loan; Start then builds and shows the form, so files and
// arguments meant for the load go in before it. Lend and Return work one row of the grid, while
// the file helpers read the drive at the moment of the call. The stopped clock supplies the dates
// and the dated file names. The last test calls BorrowerOfReturn without a form.
constexpr std::u16string_view kOnLoan = u"D:\\BXGYO\\KASIDASI\\相互41\\";
constexpr std::u16string_view kCounters = u"D:\\BXGYO\\KASITOUKEI41\\2023\\kasi_info";
constexpr std::u16string_view kTextHistory = u"D:\\BXGYO\\KASIKIROKU_A\\2023\\kasikirokuA.1";
constexpr std::u16string_view kUserFile77 = u"D:\\BXGYO\\KASITOUKEI41\\2023\\S\\userkasi.19\\userkasi.bxi";

// A moment in January 2024. At(17, 15, 20, 7) is 2024-01-17 15:20:07, which a returned file
// carries in its name as 20240117152007.
text::DateTime At(int day, int hour, int minute, int second) {
  text::DateTime t = test::Day(2024, 1, day);
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

// Reads a signed little-endian 16-bit count, low byte first. Bytes too short for the offset give
// -1, so a missing count fails a comparison with 0 or 1 instead of reading past the end.
int Int16At(const std::string& bytes, size_t at) {
  if (bytes.size() < at + 2) return -1;
  // The bytes go through uint8_t first: where char is signed, a low byte of 0x80 or more would
  // otherwise turn negative and set the high bits of the result.
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

class LendingFormTest : public ::testing::Test, protected testkit::FormProgram {
 protected:
  // The base comes first, so its drive and clock exist when the body writes. Nothing here builds a
  // form, which leaves a test free to change files or arguments before Start.
  LendingFormTest() : testkit::FormProgram("bx41sougo", "35", At(10, 10, 15, 0)) {
    WriteLines(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,27", u"2,桜台小学校"});
    WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"3,0,1,", u"7,1,", u"9,1,"});
    WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2"});
    WriteLines(std::u16string(u"D:") + std::u16string(kPartnerSchoolFile),
               {u"014,川辺小学校,2,南地区", u"108,港南小学校,2,南地区"});
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\相互41"));
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\相互41"));
    WriteLines(u"D:\\BXGYO\\相互41\\kariuke.txt",
               {u"20,20231205,6000000020,,手作りおもちゃ,507,108:港南小学校,20240105,20231225",
                u"3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222",
                u"45,20240108,1014000321,9784052012345,動物のくらし,489.5,川辺小学校,20240131,20240124"});
    WriteLines(std::u16string(kOnLoan) + u"6000000020.txt",
               {u"6000000020", u"20", u"1", u"0", u"1027190088", u"5年2組22席 山田花子", u"1", u"20240105",
                u"20231210", u"20231225"});
    WriteLines(u"D:\\BXGYO\\KASIDASI\\S19\\1027190077",
               {u"4,5", u"5,2", u"6,21", u"7,高橋一郎／タカハシイチロウ"});
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2023"));
    // The counters start at zero, so the counts of 1 read after a lend come from that lend alone.
    drive.WriteBytes(kCounters, std::string(808, '\0'));
  }
  // Returns null when building the forms ended the program, which is why the tests assert on the
  // result before they touch form. After NewApp it has to be called again, since form still points
  // at the earlier program's main form.
  TMainForm* Start() {
    CreateForms(*app);
    if (app->Terminated()) return nullptr;
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    return form;
  }
  // Types as the staff do: focus, text, then Enter. The tests expect the look-up of a user or an
  // item to have happened once this returns.
  void TypeEnter(ui::Edit& field, std::u16string_view text) {
    field.SetFocus();
    field.UserSetText(text);
    field.UserKey(0x0D, u'\r');
  }
  // Searches from row 1, as row 0 holds the headings, and returns -1 when the number is not shown.
  // The whole cell is compared, so "45" does not find a deleted "*45". Rows are looked up by
  // number because entries stand in the order of the list, not of their numbers.
  int RowOf(std::u16string_view number) const {
    for (int r = 1; r <= kListRows; ++r)
      if (form->SGdata.Cell(0, r) == number) return r;
    return -1;
  }
  std::vector<std::u16string> FileLines(std::u16string_view path) const {
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(path));
    return list.Lines();
  }
  // Decodes the history as UTF-16 with the low byte first. A byte order mark would stay in the
  // result as a character, so the exact comparisons also show that the file has none.
  std::u16string TextHistory() const {
    const std::string bytes = drive.ReadBytes(kTextHistory);
    std::u16string out;
    // Testing i + 1 leaves out an odd last byte and, unlike size() - 1, cannot wrap around on an
    // empty file.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      out += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return out;
  }
  // The row comes first because a selection sets the borrower field itself; the id is typed over
  // what it left. A failed ASSERT leaves just this helper, so the calling test goes on after it.
  void Lend(std::u16string_view number, std::u16string_view user) {
    ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(number)));
    TypeEnter(form->Euserid, user);
    form->BkasiOK.UserClick();
  }
  // Types no user, since the selection shows the borrower, and leaves CBdelsumi as it finds it. A
  // test that wants the box clear does these steps itself.
  void Return(std::u16string_view number) {
    ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(number)));
    form->BhenOK.UserClick();
  }

  // Set by Start and not owned here; null until then.
  TMainForm* form = nullptr;
};

TEST_F(LendingFormTest, ALendWritesTheOnLoanFileTheCountersAndTheHistories) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"45")));
  EXPECT_TRUE(form->Pkasi.Visible());
  EXPECT_EQ(form->Lukeirenum.Caption(), u"45");
  EXPECT_EQ(form->Euserid.Text(), u"");
  EXPECT_TRUE(form->Euserid.Enabled());
  EXPECT_EQ(form->ActiveControl(), &form->Euserid);
  // Neither button works before a user is known. Once the id is found the lend alone is offered,
  // as the item has no on-loan file yet.
  EXPECT_FALSE(form->BkasiOK.Enabled());
  EXPECT_FALSE(form->BhenOK.Enabled());
  TypeEnter(form->Euserid, u"1027190077");
  EXPECT_EQ(form->Luserinfo.Caption(), u"5年2組21席 高橋一郎");
  EXPECT_TRUE(form->BkasiOK.Enabled());
  EXPECT_FALSE(form->BhenOK.Enabled());

  form->BkasiOK.UserClick();
  EXPECT_EQ(FileLines(std::u16string(kOnLoan) + u"1014000321.txt"),
            (std::vector<std::u16string>{u"1014000321", u"45", u"1", u"0", u"1027190077", u"5年2組21席 高橋一郎",
                                         u"1", u"20240131", u"20240110", u"20240124"}));
  const int row = RowOf(u"45");
  EXPECT_EQ(form->SGdata.Cell(9, row), u"貸出中");
  EXPECT_EQ(form->SGdata.Cell(10, row), u"1027190077");
  EXPECT_EQ(form->SGdata.Cell(11, row), u"5年2組21席 高橋一郎");
  EXPECT_EQ(form->SGdata.StyleOf(4, row).text, ui::kRed);
  // The first field is 3 for a lend and 4 for a return. The 5 and 2 are the user's year and class,
  // and the last field is 4 for class number 489.5, where entry 20 with 507 gets 5.
  EXPECT_EQ(TextHistory(), u"3,1014000321,20240110,288,1027190077,5,2,4\r\n");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2023\\kasikirokuB.1").size(), 32u);
  const std::string counters = drive.ReadBytes(kCounters);
  EXPECT_EQ(Int16At(counters, 0), 1);
  // This count falls back to 0 when the item is returned, as does the one at 2464 in the user's
  // file.
  EXPECT_EQ(Int16At(counters, 4), 1);
  EXPECT_EQ(Int16At(counters, 584), 1);
  const std::string user = drive.ReadBytes(kUserFile77);
  EXPECT_EQ(Int16At(user, 2464), 1);
  EXPECT_EQ(Int16At(user, 2484), 1);
  const std::vector<std::u16string> print = FileLines(kPrintDataFile);
  // The borrower is read from the end of the print data, so the check does not depend on how many
  // lines come before it. Without the size check, size() - 2 would wrap on a shorter file.
  ASSERT_GE(print.size(), 2u);
  EXPECT_EQ(print[print.size() - 2], u"1027190077");
  EXPECT_EQ(print.back(), u"5年2組21席 高橋一郎");
  EXPECT_TRUE(Shown(kMacroMessage));
  EXPECT_FALSE(form->Pkasi.Visible());
  EXPECT_EQ(form->Lkariukenum.Caption(), u"46");
}

TEST_F(LendingFormTest, AReturnLeavesADatedCopyAndRecordsItsBorrower) {
  ASSERT_NE(Start(), nullptr);
  Lend(u"45", u"1027190077");
  // The clock moves on a week between lend and return, so the dated copy and the history line must
  // take the day of the return, not of the lend.
  clock->Set(At(17, 15, 20, 7));
  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"45")));
  EXPECT_EQ(form->Euserid.Text(), u"1027190077");
  EXPECT_FALSE(form->Euserid.Enabled());
  EXPECT_EQ(form->Luserinfo.Caption(), u"5年2組21席 高橋一郎");
  EXPECT_FALSE(form->BkasiOK.Enabled());
  EXPECT_TRUE(form->BhenOK.Enabled());
  EXPECT_TRUE(form->CBdelsumi.Checked());
  form->BhenOK.UserClick();
  EXPECT_FALSE(drive.Exists(std::u16string(kOnLoan) + u"1014000321.txt"));
  EXPECT_TRUE(drive.Exists(std::u16string(kOnLoan) + u"1014000321-20240117152007.txt"));
  // The ticked box marks the entry as deleted by a star before its number. The search is made on
  // raw bytes, hence the Cp932 encoding of the text.
  EXPECT_NE(drive.ReadBytes(u"D:\\BXGYO\\相互41\\kariuke.txt").find(testkit::Cp932(u"*45,20240108")),
            std::string::npos);
  // The return's line repeats the borrower but has 0,0 for year and class. Its fourth field is 295
  // against 288, seven more for a return seven days later.
  EXPECT_EQ(TextHistory(), u"3,1014000321,20240110,288,1027190077,5,2,4\r\n"
                           u"4,1014000321,20240117,295,1027190077,0,0,4\r\n");
  EXPECT_EQ(Int16At(drive.ReadBytes(kCounters), 4), 0);
  EXPECT_EQ(Int16At(drive.ReadBytes(kUserFile77), 2464), 0);
}

TEST_F(LendingFormTest, UntickedTheEntryStaysAndTwoReturnsInOneSecondKeepBothCopies) {
  ASSERT_NE(Start(), nullptr);
  // Both rounds run at 15:20:07. The first return takes the name ending in 07; the second finds it
  // taken and moves on to 08, so no copy is overwritten.
  clock->Set(At(17, 15, 20, 7));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Lend(u"45", u"1027190077");
    ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"45")));
    // Cleared after the selection, since a selected item on loan shows the box ticked. The entry
    // then stays as 45 and the second round can lend it again.
    form->CBdelsumi.SetChecked(false);
    form->BhenOK.UserClick();
    EXPECT_EQ(RowOf(u"*45"), -1);
    EXPECT_NE(RowOf(u"45"), -1);
  }
  EXPECT_TRUE(drive.Exists(std::u16string(kOnLoan) + u"1014000321-20240117152007.txt"));
  EXPECT_TRUE(drive.Exists(std::u16string(kOnLoan) + u"1014000321-20240117152008.txt"));
}

TEST_F(LendingFormTest, ALendRefusesAnItemLentElsewhereAndABadUserId) {
  ASSERT_NE(Start(), nullptr);
  // Another terminal lends entry 3 after the load.
  const std::u16string other = std::u16string(kOnLoan) + u"1108000999.txt";
  WriteLines(other, {u"1108000999", u"3", u"1", u"0", u"1027190099", u"x", u"1", u"20240110", u"20240109",
                     u"20231222"});
  const std::string before = drive.ReadBytes(other);
  // The grid was loaded before that file appeared and still offers entry 3, so the refusal has to
  // come from a look at the drive at the click.
  Lend(u"3", u"1027190077");
  EXPECT_EQ(MessageTexts(), (std::vector<std::u16string>{u"この資料は貸出中です！"}));
  EXPECT_EQ(drive.ReadBytes(other), before);
  EXPECT_FALSE(drive.Exists(kTextHistory));
  // The refusal also brings the row up to date with the other terminal's loan.
  EXPECT_EQ(form->SGdata.Cell(9, RowOf(u"3")), u"貸出中");

  for (std::u16string_view id : {u"", u"10271900"}) {
    SCOPED_TRACE(text::ToUtf8(id));
    app->ClearMessages();
    ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"45")));
    form->Euserid.UserSetText(id);
    // The form keeps this button off until a user is found. Forcing it on lets the click reach the
    // lend's own check of the id, here with none and with eight digits in place of ten.
    form->BkasiOK.SetEnabled(true);
    form->BkasiOK.UserClick();
    EXPECT_EQ(MessageTexts(), (std::vector<std::u16string>{u"利用者IDが正しくありません！"}));
    EXPECT_FALSE(drive.Exists(std::u16string(kOnLoan) + u"1014000321.txt"));
    EXPECT_FALSE(drive.Exists(kTextHistory));
  }
}

// The drive refuses the on-loan file: the lend is told failed with the
// drive's reason, and nothing of it is written.
TEST_F(LendingFormTest, ALendTheDriveRefusesIsToldWithItsReason) {
  ASSERT_NE(Start(), nullptr);
  for (const int err : {ENOSPC, EROFS, EACCES}) {
    SCOPED_TRACE(err);
    app->ClearMessages();
    fs::SetWriteFault(err, "1014000321");
    Lend(u"45", u"1027190077");
    // The fault is lifted before the checks and before the next round. Since a refused lend leaves
    // no file, entry 45 is free again for the next error.
    fs::SetWriteFault(0, "");
    EXPECT_EQ(MessageTexts(), (std::vector<std::u16string>{u"貸出ファイルが作成できません！\n" + fs::RefusalText(err)}));
    EXPECT_FALSE(drive.Exists(std::u16string(kOnLoan) + u"1014000321.txt"));
    EXPECT_FALSE(drive.Exists(kTextHistory));
  }
}

TEST_F(LendingFormTest, AReturnAfterAnActivationStillRecordsTheBorrowerOfTheFile) {
  ASSERT_NE(Start(), nullptr);
  Lend(u"45", u"1027190077");
  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"20")));
  EXPECT_EQ(form->Euserid.Text(), u"1027190088");
  // The activation puts the last lend's user back in the field while entry 20, lent to 1027190088,
  // stays selected. The return must take its borrower from the on-loan file, not from the field.
  app->Activate(*form);
  EXPECT_EQ(form->Euserid.Text(), u"1027190077");
  form->BhenOK.UserClick();
  const std::u16string history = TextHistory();
  EXPECT_NE(history.find(u"4,6000000020,20240110,288,1027190088,0,0,5\r\n"), std::u16string::npos);
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2023\\S\\userkasi.19\\userkasi.bxi"));
}

TEST_F(LendingFormTest, AFailedRenameKeepsTheLoanAndRecordsNothing) {
  ASSERT_NE(Start(), nullptr);
  Lend(u"45", u"1027190077");
  const std::u16string history = TextHistory();
  clock->Set(At(17, 15, 20, 7));
  // Folders take the first dated names, so the return moves on to later
  // seconds; there the drive can make no file at all (neither hard links
  // nor a rename that never replaces), so the dated name cannot be taken.
  text::DateTime t = At(17, 15, 20, 7);
  // Folders take the names for 15:20:07, 08 and 09; t moves on a second with each round.
  for (int i = 0; i < 3; ++i, t = text::NextSecond(t))
    std::filesystem::create_directories(drive.Host(std::u16string(kOnLoan) + ReturnedName(u"1014000321", t)));
  fs::host::SetLinkFault(EPERM);
  fs::host::SetNoReplaceRenameFault(EINVAL);
  // Drops what the lend showed, so the exact comparison below covers the return alone.
  app->ClearMessages();
  Return(u"45");
  fs::host::SetLinkFault(0);
  fs::host::SetNoReplaceRenameFault(0);
  EXPECT_EQ(MessageTexts(), (std::vector<std::u16string>{u"返却処理ができませんでした！"}));
  EXPECT_TRUE(drive.Exists(std::u16string(kOnLoan) + u"1014000321.txt"));
  // The loan is still open, so the history must be as it was before the attempt: a line written
  // here would record a return that did not happen.
  EXPECT_EQ(TextHistory(), history);
  EXPECT_NE(RowOf(u"45"), -1);
}

TEST_F(LendingFormTest, ARegistrationWithTheLendOptionLeavesTheNewEntryForItsLend) {
  ASSERT_NE(Start(), nullptr);
  form->CBkasipanel.UserClick();
  EXPECT_TRUE(form->CBprint2.Checked());
  TypeEnter(form->Ebookbar, u"1014000777");
  form->Etitle.UserSetText(u"植物図鑑");
  form->Ebunrui.UserSetText(u"470");
  form->Ekarikigen.UserSetText(u"20240210");
  form->Ehenkigen.UserSetText(u"20240205");
  form->Btouroku.UserClick();
  EXPECT_EQ(form->Lkariukenum.Caption(), u"46");
  EXPECT_EQ(form->Btouroku.Caption(), u"更新");
  EXPECT_TRUE(form->Pkasi.Visible());
  EXPECT_EQ(form->ActiveControl(), &form->Euserid);
  // The registration writes no print data while the entry waits for its lend; the number 46 stays
  // on the form so that the lend goes to this entry.
  EXPECT_FALSE(drive.Exists(kPrintDataFile));
  TypeEnter(form->Euserid, u"1027190077");
  form->BkasiOK.UserClick();
  EXPECT_EQ(FileLines(std::u16string(kOnLoan) + u"1014000777.txt")[1], u"46");
  EXPECT_EQ(form->SGdata.Cell(9, RowOf(u"46")), u"貸出中");
}

// Receive mode with a user and an item on the command line: the item's
// entry is selected as a click selects it, the user's id stays for the
// lend, and a later activation leaves the staff's own selection alone.
TEST_F(LendingFormTest, ReceiveModeSelectsTheItemOfTheCommandLine) {
  // The array is static so that its pointers stay valid after the test body, however the arguments
  // are kept. The last argument is the user's id, a comma and the item's barcode.
  static const char* const kArgs[] = {"bx41sougo", "35", "K", "1027190077,1014000321"};
  proc::SetArguments(4, kArgs);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(form->SGdata.Row(), RowOf(u"45"));
  EXPECT_EQ(form->Ebookbar.Text(), u"1014000321");
  EXPECT_EQ(form->Lukeirenum.Caption(), u"45");
  EXPECT_EQ(form->Btouroku.Caption(), u"更新");
  EXPECT_TRUE(form->Btouroku.Enabled());
  EXPECT_TRUE(form->Pkasi.Visible());
  EXPECT_EQ(form->Euserid.Text(), u"1027190077");
  EXPECT_EQ(form->Luserinfo.Caption(), u"5年2組21席 高橋一郎");
  EXPECT_TRUE(form->BkasiOK.Enabled());
  EXPECT_FALSE(form->BhenOK.Enabled());

  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"3")));
  app->Activate(*form);
  EXPECT_EQ(form->Lukeirenum.Caption(), u"3");
  EXPECT_EQ(form->Ebookbar.Text(), u"1108000999");

  // The item on loan: selected with its borrower, ready for its return.
  NewApp();
  proc::SetArguments(4, kArgs);
  // The file names 1027190099, not the 1027190077 of the command line, so the checks show that the
  // actual borrower wins and that a return is offered instead of a lend.
  WriteLines(std::u16string(kOnLoan) + u"1014000321.txt",
             {u"1014000321", u"45", u"1", u"0", u"1027190099", u"5年2組23席 他の人", u"1", u"20240131", u"20240110",
              u"20240124"});
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(form->Lukeirenum.Caption(), u"45");
  EXPECT_EQ(form->Euserid.Text(), u"1027190099");
  EXPECT_FALSE(form->BkasiOK.Enabled());
  EXPECT_TRUE(form->BhenOK.Enabled());
}

TEST(BorrowerOfReturnTest, TheFileNamesTheBorrowerWhenItHasTenLines) {
  const std::vector<std::u16string> ten = {u"b", u"1", u"1", u"0", u"2027000001", u"x", u"2", u"", u"", u""};
  struct Case {
    std::vector<std::u16string> lines;
    std::u16string shown, id;
    int32_t kind;
  };
  const Case cases[] = {
      {ten, u"1027190077", u"2027000001", 2},
      {{u"b", u"1"}, u"3027000001", u"3027000001", 3},
      {{}, u"1027190077", u"1027190077", 1},
  };
  for (const Case& c : cases) {
    const Borrower b = BorrowerOfReturn(c.lines, c.shown);
    EXPECT_EQ(b.userId, c.id);
    EXPECT_EQ(b.kind, c.kind);
  }
}

}  // namespace
}  // namespace loans::sougo
