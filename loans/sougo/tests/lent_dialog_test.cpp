// The lending dialog headless in this process, on a temporary drive with a
// stopped clock at 2024-02-01 and a catalogue of one block: the list and
// its numbers, the own item's look-up, register, return, delete and
// undelete, the full list, the prints and the gestures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "loans/sougo/kasi_dialog.h"
#include "loans/sougo/lent_list.h"
#include "loans/sougo/main_form.h"
#include "loans/sougo/print_data.h"
#include "loans/sougo/tests/list_fixture.h"
#include "platform/fs/files.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"
#include "testkit/form_program.h"
#include "testkit/synthetic_catalogue.h"

namespace loans::sougo {
namespace {

// Opens the lending dialog from the main form's menu and works it as the staff would, then
// compares the grid, the list file and the print data. The fixture writes eleven list lines and a
// small catalogue; InDialog builds the forms, opens the dialog and runs a test's body while it is
// modal. Files meant for the first load are therefore written before InDialog, and changes made
// inside the body stand for another terminal's work. What the dialog saved is mostly read after
// InDialog returns. A second run in one test needs NewApp first, while the drive keeps its files.
constexpr std::u16string_view kLent = u"D:\\BXGYO\\相互41\\kasidasi.txt";

// Widening char by char is enough here, as decimal digits have the same values in both encodings.
std::u16string Num(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Builds a list line whose barcode follows from the number: a single digit is padded, so 7 gives
// 1000010007 and 11 gives 1000010011. Three digits lengthen it, 012 giving 10000100012. Dates and
// partner are fixed, so tests can name an expected line by number and state.
std::u16string LentLine(std::u16string_view number, std::u16string_view state) {
  return std::u16string(number) + u",10000100" + std::u16string(number.size() < 2 ? u"0" : u"") +
         std::u16string(number) + u",本,400,014:川辺小学校,20240110,20240210," + std::u16string(state) + u",,,";
}

class LentDialogTest : public ::testing::Test, protected testkit::FormProgram {
 protected:
  LentDialogTest() : testkit::FormProgram("bx41sougo", "35", test::Day(2024, 2, 1)) {
    // The voucher joins these two values as "27:桜台小学校".
    WriteLines(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,27", u"2,桜台小学校"});
    WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"3,1,1,", u"7,1,", u"9,1,"});
    WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2"});
    WriteLines(std::u16string(u"D:") + std::u16string(kPartnerSchoolFile),
               {u"014,川辺小学校,2,南地区", u"052,緑町中学校,3,西地区"});
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\相互41"));
    // In text order, as the desk writes it: "*11", "1", "10", "2" .. "9".
    std::vector<std::u16string> lines = {u"*" + LentLine(u"11", u"返却/20240120")};
    // Entries 1 to 5 are on loan and 6 to 10 returned, which lets the tests try both states. The
    // deleted 11 holds the highest number, so the next one is 12.
    for (int n : {1, 10, 2, 3, 4, 5, 6, 7, 8, 9})
      lines.push_back(LentLine(Num(n), n <= 5 ? u"貸出中" : u"返却/20240115"));
    WriteLines(kLent, lines);
    // Kept in a function of its own because gtest's ASSERT macros need a function returning void
    // and cannot stand in a constructor.
    WriteCatalogue();
  }
  // Writes the states of one block and the records the look-up reads. The block holds 1000 entries
  // from number 1001 on, so an item's place is (n - 1001) * 40: item 1234 starts at byte 233 * 40
  // = 9320. The literal 40 has to agree with kSize, or the entries would land in the wrong places.
  void WriteCatalogue() {
    testkit::CreateCatalogueFolders();
    std::string states(1000 * runtime::RecordStateEntry::kSize, '\0');
    // Three items have state 1 and can be lent. Item 1250 has state 4, which the look-up reports
    // as err=-4.
    for (auto [n, status] : {std::pair{1234, 1}, {1240, 1}, {1241, 1}, {1250, 4}}) {
      runtime::RecordStateEntry e;
      e.registrationNumber = n;
      e.status = static_cast<int8_t>(status);
      e.Encode(std::span<char, 40>(states.data() + (n - 1001) * 40, 40));
    }
    ASSERT_EQ(fs::WriteFile(runtime::RecordStateFilePath(1), states), 0);
    // The class number comes from different places. Item 1234 has it in its holding record; 1240
    // and 1241 have it just in the bibliographic record, where C440 is shown and X440 leaves the
    // field empty.
    ASSERT_EQ(runtime::WriteHoldingRecord(1234, u",$T雪の結晶,$b451.6,$$"), 0);
    ASSERT_EQ(runtime::WriteHoldingRecord(1240, u",$T星座図鑑,$$"), 0);
    ASSERT_EQ(runtime::WriteBibRecord(1240, u",$T星座図鑑,$bC440,$$"), 0);
    ASSERT_EQ(runtime::WriteHoldingRecord(1241, u",$T地図,$$"), 0);
    ASSERT_EQ(runtime::WriteBibRecord(1241, u",$T地図,$bX440,$$"), 0);
  }
  // Runs `body` while the dialog is shown from the menu.
  void InDialog(const std::function<void(TKasiDialog&)>& body) {
    CreateForms(*app);
    ASSERT_FALSE(app->Terminated());
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    // Shows that the dialog really opened. Without this flag a menu that did nothing would skip
    // the body, and the test would pass with nothing checked.
    bool ran = false;
    // The hook has to be in place before the menu click, as the click opens the dialog modally and
    // the body runs inside it.
    view->OnModal(u"TKasiDialog", [&](ui::Form& f) {
      ran = true;
      body(static_cast<TKasiDialog&>(f));
      // Ends the modal state even when the body did not close the dialog or left early at a failed
      // ASSERT.
      f.SetModalResult(ui::kMrClose);
    });
    ASSERT_TRUE(form->N4->UserClick());
    EXPECT_TRUE(ran);
  }
  static void TypeEnter(ui::Edit& field, std::u16string_view text) {
    field.SetFocus();
    field.UserSetText(text);
    field.UserKey(0x0D, u'\r');
  }
  // Reads the list from the drive, not from the dialog, so inside a body it shows what has been
  // saved so far.
  std::vector<std::u16string> Lines() const {
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(kLent));
    return list.Lines();
  }
  // The first data row with this exact number, or -1 when none shows it. Deleted entries keep
  // their star, so "*11" and "11" are different numbers here.
  static int RowOf(TKasiDialog& d, std::u16string_view number) {
    for (int r = 1; r <= kLentRows; ++r)
      if (d.SGdata.Cell(0, r) == number) return r;
    return -1;
  }

  TMainForm* form = nullptr;
};

TEST_F(LentDialogTest, TheActivationShowsTheListAndANumberNeverGiven) {
  InDialog([&](TKasiDialog& d) {
    EXPECT_EQ(d.Caption(), u"相互貸借　他館への貸出");
    // The next number counts the deleted 11 as used, so it is 12 although the list shows ten
    // entries.
    EXPECT_EQ(d.Lkasinum.Caption(), u"12");
    EXPECT_EQ(d.Lkasicount.Caption(), u"10");
    EXPECT_EQ(d.Ldelcount.Caption(), u"1");
    // Ten entries in text order, 1, 10, 2 and so on, put 9 in row 10. Row 11 is empty because the
    // deleted entry is left out.
    EXPECT_EQ(d.SGdata.Cell(0, 10), u"9");
    EXPECT_EQ(d.SGdata.Cell(0, 11), u"");
    EXPECT_EQ(d.SGdata.Cell(0, 0), u"貸出番号");
    EXPECT_TRUE(d.Lhaitaexp.Visible());
    EXPECT_EQ(d.ActiveControl(), &d.Ebookbar);
    // With no entry begun or chosen there is nothing to register, cancel, print, delete or
    // undelete.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&d.Btouroku, &d.Bcan, &d.BBprint, &d.BBdel,
                                                              &d.Bdeltorikesi, &d.Bdelcan})
      EXPECT_FALSE(c->Enabled()) << text::ToUtf8(c->Name());
    EXPECT_EQ(d.Btouroku.Caption(), u"登録");
    EXPECT_EQ(d.SGdata.StyleOf(2, 1).text, ui::kRed);    // "1", on loan
    EXPECT_EQ(d.SGdata.StyleOf(2, 2).text, ui::kBlack);  // "10", returned
  });
}

TEST_F(LentDialogTest, TheBarcodeLooksTheOwnItemUp) {
  struct Case {
    std::u16string barcode, title, classNumber, message;
    bool registers;
  };
  // The item number is the last six characters: 100001001234 gives 1234. Ending in 000000 it gives
  // 0, and in 0012AB no number, and both are told as unregistered. Item 1250 exists but its state
  // stops it.
  const Case cases[] = {
      {u"100001001234", u"雪の結晶", u"451.6", u"", true},
      {u"100001001240", u"星座図鑑", u"C440", u"", true},
      {u"100001001241", u"地図", u"", u"", true},
      {u"100001001250", u"", u"", u"蔵書管理データに問題があります！ err=-4", false},
      {u"100001000000", u"", u"", std::u16string(kUnregisteredMessage), false},
      {u"1000010012AB", u"", u"", std::u16string(kUnregisteredMessage), false},
  };
  InDialog([&](TKasiDialog& d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(text::ToUtf8(c.barcode));
      // Emptied between cases, so a title or message left by the case before cannot pass for this
      // one's result.
      d.ClearLendEntry();
      app->ClearMessages();
      TypeEnter(d.Ebookbar, c.barcode);
      EXPECT_EQ(d.Etitle.Text(), c.title);
      EXPECT_EQ(d.Ebunrui.Text(), c.classNumber);
      EXPECT_EQ(MessageTexts(), c.message.empty() ? std::vector<std::u16string>{}
                                                  : std::vector<std::u16string>{c.message});
      EXPECT_EQ(d.Btouroku.Enabled(), c.registers);
      if (c.registers) {
        // A found item moves the focus on to the partner school, the next thing to fill in.
        EXPECT_EQ(d.ActiveControl(), &d.Ekasidasikou);
      }
    }
  });
  // Longer barcodes are cut to their last six digits, shorter ones are read whole, and an empty
  // one gives 0.
  EXPECT_EQ(ItemNumberFromBarcode(u"123456789012"), 789012);
  EXPECT_EQ(ItemNumberFromBarcode(u"42"), 42);
  EXPECT_EQ(ItemNumberFromBarcode(u""), 0);
}

// An entry chosen for its update keeps its number when the dialog is
// activated again, and its voucher prints that number with its values.
TEST_F(LentDialogTest, TheSelectedEntrysNumberStaysAcrossActivationsAndOnItsVoucher) {
  InDialog([&](TKasiDialog& d) {
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"7")));
    EXPECT_EQ(d.Lkasinum.Caption(), u"7");
    // Were the number reset to 12 by the activation, a following update or print would go out
    // under the wrong entry.
    app->Activate(d);
    EXPECT_EQ(d.Lkasinum.Caption(), u"7");
    EXPECT_EQ(d.Btouroku.Caption(), u"更新");
    d.BBprint.UserClick();
    EXPECT_EQ(d.Lkasinum.Caption(), u"12") << "after the print the next number again";
    app->Activate(d);
    EXPECT_EQ(d.Lkasinum.Caption(), u"12");
  });
  text::StringList data;
  data.LoadFromBytes(drive.ReadBytes(kPrintDataFile));
  ASSERT_GE(data.Count(), 6);
  EXPECT_EQ(data[3], u"7");
  EXPECT_EQ(data[4], u"1000010007");
}

// The holdings record's title item carries its field number ("T1"); the
// dialog shows the title as the catalogue does, without it.
TEST_F(LentDialogTest, TheTitleIsShownWithoutItsTagDigit) {
  // Replaces the fixture's record for 1234 before the dialog opens. From "T1ものがたり" the 1 must go
  // and the title stay whole.
  ASSERT_EQ(runtime::WriteHoldingRecord(1234, u",$v1234,$T1ものがたり,$b913,$$"), 0);
  InDialog([&](TKasiDialog& d) {
    TypeEnter(d.Ebookbar, u"100001001234");
    EXPECT_EQ(d.Etitle.Text(), u"ものがたり");
    EXPECT_EQ(d.Ebunrui.Text(), u"913");
  });
}

TEST_F(LentDialogTest, ARegistrationWritesItsLineAndPrintsTheVoucher) {
  InDialog([&](TKasiDialog& d) {
    TypeEnter(d.Ebookbar, u"100001001234");
    // The second partner school, as the index counts from 0; the field gets its number and name
    // joined by a colon.
    d.CBuser.UserSelect(1);
    EXPECT_EQ(d.Ekasidasikou.Text(), u"052:緑町中学校");
    d.Bkasi.UserClick();
    d.Ekasikigen.UserSetText(u"20240301");
    d.CBpre.SetChecked(true);
    d.Btouroku.UserClick();
  });
  const std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0].substr(0, 4), u"*11,");
  EXPECT_EQ(lines[1].substr(0, 2), u"1,");
  EXPECT_EQ(lines[2].substr(0, 3), u"10,");
  // The new line stands between 10 and 2, as the file is kept in text order. Its lend date is the
  // clock's 2024-02-01, and the other date is the one typed in.
  EXPECT_EQ(lines[3], u"12,100001001234,雪の結晶,451.6,052:緑町中学校,20240201,20240301,貸出中,,,");
  EXPECT_EQ(lines[4].substr(0, 2), u"2,");
  EXPECT_EQ(lines[11].substr(0, 2), u"9,");
  text::StringList data;
  data.LoadFromBytes(drive.ReadBytes(kPrintDataFile));
  // After the print's own line, the date and the school, the voucher has the entry's fields one to
  // a line, in the order of the list.
  EXPECT_EQ(data.Lines(), (std::vector<std::u16string>{u"2,1,", u"2024/02/01", u"27:桜台小学校", u"12",
                                                       u"100001001234", u"雪の結晶", u"451.6", u"052:緑町中学校",
                                                       u"20240201", u"20240301", u"貸出中", u""}));
  EXPECT_TRUE(Shown(kLentVoucherMacroMessage));
}

TEST_F(LentDialogTest, AReturnAnUpdateADeleteAndAnUndelete) {
  InDialog([&](TKasiDialog& d) {
    // Set after the dialog opened, so the return must take its date from the clock when it is
    // made: entry 1 becomes 返却/20240220.
    clock->Set(test::Day(2024, 2, 20));
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"1")));
    // An entry on loan cannot be deleted, a returned one can. Going from 7 to 2 and back to 7
    // shows that the button follows each selection.
    EXPECT_FALSE(d.BBdel.Enabled());
    d.Bhen.UserClick();
    d.Btouroku.UserClick();
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"7")));
    EXPECT_TRUE(d.BBdel.Enabled());
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"2")));
    EXPECT_FALSE(d.BBdel.Enabled());
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"7")));
    // The delete asks first, so the answer has to be waiting before the click.
    view->QueueAnswer(ui::Answer::kYes);
    d.BBdel.UserClick();
    EXPECT_EQ(d.Ldelcount.Caption(), u"2");
    // Deleted entries have no row until they are shown, and *11 must have one to be selected.
    d.CBdelhyouzi.UserClick();
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"*11")));
    d.Bdeltorikesi.UserClick();
    // Undeleted, 11 is still the highest number, so the next one does not change.
    EXPECT_EQ(d.Lkasinum.Caption(), u"12");
    // The list print takes every line, deleted ones too.
    d.BBprint2.UserClick();
  });
  const std::vector<std::u16string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), LentLine(u"1", u"返却/20240220")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"*" + LentLine(u"7", u"返却/20240115")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), LentLine(u"11", u"返却/20240120")), lines.end());
  text::StringList data;
  data.LoadFromBytes(drive.ReadBytes(kPrintDataFile));
  ASSERT_GE(data.Count(), 3);
  EXPECT_EQ(data[0], u"3,0,");
  EXPECT_EQ(data[1], u"2024/02/20");
  // Three lines of heading and the eleven entries. Deleting and undeleting change the star and not
  // the number of lines, so the deleted 7 is counted too.
  EXPECT_EQ(data.Count(), 3 + 11);
}

TEST_F(LentDialogTest, AFullListAndAFolderInTheFilesPlaceWriteNothing) {
  std::vector<std::u16string> full;
  // Numbers 1 to 999 are taken, which leaves none to give.
  for (int n = 1; n <= 999; ++n) full.push_back(LentLine(Num(n), u"貸出中"));
  WriteLines(kLent, full);
  const std::string before = drive.ReadBytes(kLent);
  InDialog([&](TKasiDialog& d) {
    TypeEnter(d.Ebookbar, u"100001001234");
    d.Ekasidasikou.UserSetText(u"052:緑町中学校");
    d.Btouroku.UserClick();
    EXPECT_TRUE(Shown(kLentListFullMessage));
  });
  // The comparison is on bytes, so even a rewrite with changed line ends or order would show.
  EXPECT_EQ(drive.ReadBytes(kLent), before);

  std::filesystem::remove(drive.Host(kLent));
  // A folder under the list's own name makes the save fail. The dialog must say so, and the folder
  // must still be there afterwards.
  std::filesystem::create_directories(drive.Host(kLent));
  NewApp();
  app->ClearMessages();
  InDialog([&](TKasiDialog& d) {
    TypeEnter(d.Ebookbar, u"100001001234");
    d.Ekasidasikou.UserSetText(u"052:緑町中学校");
    d.Btouroku.UserClick();
    EXPECT_TRUE(Shown(kNotSavedMessage));
  });
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kLent)));
}

TEST_F(LentDialogTest, ALineAnotherTerminalAddedSurvivesARegistration) {
  InDialog([&](TKasiDialog& d) {
    std::vector<std::u16string> lines = Lines();
    lines.push_back(LentLine(u"40", u"貸出中"));
    // Written after the dialog loaded its list. Saving the loaded copy as it stood would lose
    // entry 40, so the registration has to start from the file's present lines.
    WriteLines(kLent, lines);
    TypeEnter(d.Ebookbar, u"100001001234");
    d.Ekasidasikou.UserSetText(u"052:緑町中学校");
    d.CBprint.SetChecked(false);
    d.Btouroku.UserClick();
    // One past the 40 from the other terminal, so the number offered next also comes from the
    // file.
    EXPECT_EQ(d.Lkasinum.Caption(), u"41");
  });
  const std::vector<std::u16string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), LentLine(u"40", u"貸出中")), lines.end());
  // The eleven lines of the fixture, the other terminal's and the new one.
  EXPECT_EQ(lines.size(), 13u);
}

TEST_F(LentDialogTest, TheRememberedBoundsAreAppliedAndWrittenBackAtTheClose) {
  WriteLines(u"C:\\BX41LENV\\BXZ\\bxz_sougo_1.txt", {u"900", u"640", u"300", u"200"});
  // The file holds width, height, left and top, while Rect takes left and top first: 900, 650,
  // 150, 90 becomes {150, 90, 900, 650}. The values in bxz_sougo_1.txt differ, so bounds taken
  // from there would fail the check.
  WriteLines(u"C:\\BX41LENV\\BXZ\\bxz_sougo_2.txt", {u"900", u"650", u"150", u"90"});
  InDialog([&](TKasiDialog& d) {
    EXPECT_EQ(d.Bounds(), (ui::Rect{150, 90, 900, 650}));
    d.SetBounds(120, 80, 880, 620);
    d.BBclose.UserClick();
  });
  text::StringList written;
  written.LoadFromBytes(drive.ReadBytes(u"C:\\BX41LENV\\BXZ\\bxz_sougo_2.txt"));
  EXPECT_EQ(written.Lines(), (std::vector<std::u16string>{u"880", u"620", u"120", u"80"}));
}

// A wider and taller window gives the grid its family's scaled size.
TEST_F(LentDialogTest, AResizedWindowRescalesTheGrid) {
  InDialog([&](TKasiDialog& d) {
    const int width = d.SGdata.Width(), height = d.SGdata.Height(), title = d.SGdata.ColWidth(2);
    // The window grows by half its client area in both directions. The sizes before it are the
    // measure, and the checks ask for growth, not for exact pixels.
    d.UserResize(d.Width() + d.ClientWidth() / 2, d.Height() + d.ClientHeight() / 2);
    EXPECT_GT(d.SGdata.Width(), width);
    EXPECT_GT(d.SGdata.Height(), height);
    EXPECT_GT(d.SGdata.ColWidth(2), title);
  });
}

// Undelete gives the number back as a plain decimal, as the next number reads it.
TEST_F(LentDialogTest, UndeletingAZeroPaddedNumberWritesItsDecimal) {
  std::vector<std::u16string> lines = Lines();
  // Put first to keep the text order, as "*012" sorts before "*11". Read as 12 it is the highest
  // number, which makes the next one 13.
  lines.insert(lines.begin(), u"*" + LentLine(u"012", u"返却/20240118"));
  WriteLines(kLent, lines);
  InDialog([&](TKasiDialog& d) {
    EXPECT_EQ(d.Lkasinum.Caption(), u"13") << "a deleted 012 keeps its number";
    d.CBdelhyouzi.UserClick();
    ASSERT_TRUE(d.SGdata.UserSelectRow(RowOf(d, u"*012")));
    EXPECT_TRUE(d.Bdeltorikesi.Enabled());
    EXPECT_FALSE(d.BBdel.Enabled());
    d.Bdeltorikesi.UserClick();
    EXPECT_EQ(RowOf(d, u"*012"), -1);
    EXPECT_NE(RowOf(d, u"12"), -1);
    EXPECT_EQ(d.Ldelcount.Caption(), u"1");
    EXPECT_EQ(d.Lkasinum.Caption(), u"13");
    EXPECT_FALSE(d.Bdeltorikesi.Enabled());
  });
  const std::vector<std::u16string> after = Lines();
  // Only the number is rewritten, and the barcode stays 10000100012. LentLine(u"12") would build
  // 1000010012 instead, so the expected line is made from the padded one.
  const std::u16string restored = LentLine(u"012", u"返却/20240118").replace(0, 3, u"12");
  EXPECT_NE(std::find(after.begin(), after.end(), restored), after.end());
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::u16string& l) { return l.starts_with(u"*012"); }),
            0);
  // Eleven lines and the inserted one: the undelete changes its line in place and leaves no second
  // copy.
  EXPECT_EQ(after.size(), 12u);
}

// The gesture table: the grid's columns by ten, and the window grown by a
// fifth and shrunk by a fifth in whole pixels around its centre, never
// below its design size.
TEST_F(LentDialogTest, GesturesMoveTheGridAndResizeTheWindowAroundItsCentre) {
  InDialog([&](TKasiDialog& d) {
    // The tests' starting size is also the smallest the gestures allow, as the steps below show.
    d.SetBounds(200, 120, 880, 620);
    struct Step {
      int gesture;
      ui::Rect bounds;
      int leftCol;
    };
    // Growing 880 by 620 gives 1056 by 744, and half the gain moves the corner from 200, 120 to
    // 112, 58. Fractions are dropped, so 1056 * 6 / 5 is 1267. The second shrink would give 810 by
    // 570 and is held at 880 by 620, with the top at 119, since 73 + 93 / 2 is 119. Ten columns to
    // the right stop at 9, and ten to the left stop at 0.
    const Step steps[] = {
        {ui::kGestureSemiCircleRight, {112, 58, 1056, 744}, 0},
        {ui::kGestureSemiCircleRight, {7, -16, 1267, 892}, 0},
        {ui::kGestureSemiCircleLeft, {134, 73, 1013, 713}, 0},
        {ui::kGestureSemiCircleLeft, {200, 119, 880, 620}, 0},
        {ui::kGestureSemiCircleLeft, {200, 119, 880, 620}, 0},
        {ui::kGestureRight, {200, 119, 880, 620}, 9},
        {ui::kGestureRight, {200, 119, 880, 620}, 9},
        {ui::kGestureLeft, {200, 119, 880, 620}, 0},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.gesture);
      d.UserGesture(s.gesture);
      EXPECT_EQ(d.Bounds(), s.bounds);
      EXPECT_EQ(d.SGdata.LeftCol(), s.leftCol);
    }
    // None of the moves and resizes may close the dialog, so the result set after the next gesture
    // is that gesture's own.
    EXPECT_EQ(d.GetModalResult(), 0);
    d.UserGesture(ui::kGestureChevronDown);
    EXPECT_NE(d.GetModalResult(), 0) << "the dialog closes";
  });
}

TEST_F(LentDialogTest, GesturesScrollByTwelveRows) {
  InDialog([&](TKasiDialog& d) {
    // 980 and 12 make 992; another 12 would be 1004, but the grid stops at 997. Upwards, 10 less
    // 12 is held at 1, the first row below the headings.
    d.SGdata.SetTopRow(980);
    d.UserGesture(ui::kGestureDown);
    EXPECT_EQ(d.SGdata.TopRow(), 992);
    d.UserGesture(ui::kGestureDown);
    EXPECT_EQ(d.SGdata.TopRow(), 997);
    d.SGdata.SetTopRow(10);
    d.UserGesture(ui::kGestureUp);
    EXPECT_EQ(d.SGdata.TopRow(), 1);
  });
}

}  // namespace
}  // namespace loans::sougo
