// The loan desk's main form headless in this process, on a temporary drive
// with a stopped clock at 2024-01-10 and the own school 27: the entry panel,
// the list's buttons, the print data, the gestures and the scrolling.
#include <gtest/gtest.h>

#include <filesystem>

#include "loans/circulation/ndl_lookup.h"
#include "loans/sougo/main_form.h"
#include "loans/sougo/print_data.h"
#include "loans/sougo/tests/list_fixture.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "testkit/form_program.h"
#include "testkit/local_server.h"

namespace loans::sougo {
namespace {

// Each test gets its own fixture, with the settings, partner schools and accepted-items list
// already on the drive before any form exists. A test may add or change files first, then calls
// Start, acts through the User... calls, and checks the fields, the messages and the bytes of the
// list file.
class DeskFormTest : public ::testing::Test, protected testkit::FormProgram {
 protected:
  DeskFormTest() : testkit::FormProgram("bx41sougo", "35", test::Day(2024, 1, 10)) {
    WriteLines(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,27", u"2,桜台小学校"});
    WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"3,0,1,", u"7,1,", u"9,1,"});
    WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2"});
    // The last line has three fields where the others have four. The choice box still counts it as
    // its fifth item, but choosing it gives a message instead of a school.
    WriteLines(std::u16string(u"D:") + std::u16string(kPartnerSchoolFile),
               {u"014,川辺小学校,2,南地区", u"052,緑町中学校,3,西地区", u"108,港南小学校,2,南地区",
                u"7,北台中学校,1,北地区", u"99,旧校,1"});
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\相互41"));
    WriteLines(u"D:\\BXGYO\\相互41\\kariuke.txt", test::kExampleList);
  }
  // Gives null when the program ended itself while creating its forms, so every test asserts the
  // result before touching form. After NewApp it must be called again, because form still points
  // at the earlier program's window.
  TMainForm* Start() {
    CreateForms(*app);
    if (app->Terminated()) return nullptr;
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    return form;
  }
  static void Enter(ui::Control& field) { field.UserKey(0x0D, u'\r'); }
  // Takes the steps in an operator's order: focus, text, Enter. The Enter handler may move the
  // focus, which is what many tests then check.
  void TypeEnter(ui::Edit& field, std::u16string_view text) {
    field.SetFocus();
    field.UserSetText(text);
    Enter(field);
  }
  ui::Control* Focused() const { return form->ActiveControl(); }
  // Returns raw bytes, so expected text has to pass through Cp932 before it is compared or
  // searched for.
  std::string List() const { return drive.ReadBytes(u"D:\\BXGYO\\相互41\\kariuke.txt"); }
  // Rows start at 1 because row 0 holds the headings. The match is on the exact cell text, so a
  // deleted entry is found as "*20", not "20", and only while deleted entries are shown; otherwise
  // the result is -1.
  int RowOf(std::u16string_view number) const {
    for (int r = 1; r <= kListRows; ++r)
      if (form->SGdata.Cell(0, r) == number) return r;
    return -1;
  }

  TMainForm* form = nullptr;
};

// Three live entries and one deleted one are loaded. The deleted entry is number 120, and the next
// number is 121, so deleted numbers are not given out again.
TEST_F(DeskFormTest, TheStartShowsTheListTheCountsAndTheSchools) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(form->Caption(), u"BibriumV4.1  相互貸借　受入・貸出・返却");
  EXPECT_EQ(form->Lschool.Caption(), u"27:桜台小学校");
  EXPECT_EQ(form->CBuser.Count(), 5);
  EXPECT_EQ(form->Lukenum.Caption(), u"3");
  EXPECT_EQ(form->Ldelnum.Caption(), u"1");
  EXPECT_EQ(form->Lkariukenum.Caption(), u"121");
  EXPECT_EQ(form->SGdata.Cell(0, 0), u"受入番号");
  EXPECT_EQ(form->SGdata.Cell(0, 1), u"20");
  EXPECT_EQ(form->Eukedate.Text(), u"20240110");
  EXPECT_EQ(form->Btouroku.Caption(), u"登録");
  EXPECT_FALSE(form->Btouroku.Enabled());
  EXPECT_TRUE(HasRecord(u"103"));
  // Other records may be logged too, so the loop picks out event 103. The HasRecord check before
  // it keeps the loop from passing with nothing to compare.
  for (const testkit::LoggedRecord& r : Records()) {
    if (r.event == u"103") {
      EXPECT_EQ(r.detail, u"35/0");
    }
  }
  // Showing deleted entries puts *120 ahead of 20 in the first row. Its own text colour sets it
  // apart from the live row below.
  form->CBdelhyouzi.UserClick();
  EXPECT_EQ(form->SGdata.Cell(0, 1), u"*120");
  EXPECT_EQ(form->SGdata.StyleOf(0, 1).text, 0x808000u);
  EXPECT_EQ(form->SGdata.StyleOf(0, 2).text, ui::kBlack);
}

// The second to fourth digits name the lending school: 1014000321 gives 014, the first partner.
// 1007001111 gives 007, which does not match the partner written as plain 7, so the focus goes to
// the school field for typing.
TEST_F(DeskFormTest, TheBarcodeFindsTheLendingSchoolOrSaysWhy) {
  ASSERT_NE(Start(), nullptr);
  struct Case {
    std::u16string barcode;
    const char* focus;
    std::u16string message, school;
    int item;
  };
  const Case cases[] = {
      {u"1027000555", "Bautonum", std::u16string(kOwnSchoolBarcodeMessage), u"", -1},
      {u"1014000321", "Ejanbar", u"", u"川辺小学校", 0},
      {u"1007001111", "Ekariukekou", u"", u"", -1},
      {u"1099000001", "Ekariukekou", u"", u"", -1},
      {u"21000001234567", "Ekariukekou", u"", u"", -1},
      {u"10-14/0321", "Ebookbar", std::u16string(kBadBarcodeMessage), u"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.barcode));
    // Clearing the panel and the messages keeps one case's school, choice and message from
    // satisfying the next.
    form->ClearEntryPanel();
    app->ClearMessages();
    TypeEnter(form->Ebookbar, c.barcode);
    ASSERT_NE(Focused(), nullptr);
    EXPECT_EQ(text::ToUtf8(Focused()->Name()), c.focus);
    // Compares the whole message list, so a case without a message also proves that nothing was
    // shown.
    EXPECT_EQ(MessageTexts(), c.message.empty() ? std::vector<std::u16string>{}
                                                : std::vector<std::u16string>{c.message});
    EXPECT_EQ(form->Ekariukekou.Text(), c.school);
    EXPECT_EQ(form->CBuser.ItemIndex(), c.item);
  }
  form->ClearEntryPanel();
  // The provisional barcode is 6000000000 plus the next accept number, here 121.
  form->Bautonum.UserClick();
  EXPECT_EQ(form->Ebookbar.Text(), u"6000000121");
  EXPECT_EQ(Focused(), &form->Ejanbar);
}

// Full-width digits and the first colon are narrowed, and a later colon stays part of the name. A
// refused entry stays in the field exactly as typed, so the operator can correct it.
TEST_F(DeskFormTest, TheLendingSchoolTypedOrChosen) {
  ASSERT_NE(Start(), nullptr);
  struct Case {
    std::u16string typed, result, message;
  };
  const Case cases[] = {
      {u"０１４：川辺小学校", u"014:川辺小学校", u""},
      {u"１４:川辺", u"14:川辺", u""},
      {u"１４：川辺:分校", u"14:川辺:分校", u""},
      {u"14川辺", u"14川辺", std::u16string(kColonMessage)},
      {u"１Ａ：川辺", u"１Ａ：川辺", std::u16string(kBadSchoolNumberMessage)},
      {u" ：川辺", u" ：川辺", std::u16string(kBadSchoolNumberMessage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.typed));
    app->ClearMessages();
    TypeEnter(form->Ekariukekou, c.typed);
    EXPECT_EQ(form->Ekariukekou.Text(), c.result);
    EXPECT_EQ(MessageTexts().empty(), c.message.empty());
    if (!c.message.empty()) {
      EXPECT_TRUE(Shown(c.message));
    }
  }
  EXPECT_TRUE(form->Btouroku.Enabled());
  // Item 1 is the second partner line; its first two fields are joined with a colon.
  form->CBuser.UserSelect(1);
  EXPECT_EQ(form->Ekariukekou.Text(), u"052:緑町中学校");
  app->ClearMessages();
  form->CBuser.UserSelect(4);
  EXPECT_TRUE(Shown(kBadSchoolLineMessage));
}

// The lookup runs against a local server, so the test needs no outside network and can read back
// the exact query sent.
TEST_F(DeskFormTest, TheIsbnIsLookedUpWithoutHyphensAndFillsTitleAndClass) {
  testkit::LocalHttpServer server(drive.Root() / "ndl");
  ASSERT_TRUE(server.Running()) << server.Error();
  // The variable must be set before Enter triggers the lookup. It belongs to the whole process, so
  // the test removes it at the end.
  setenv(kNdlHostVariable, ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
  testkit::LocalHttpServer::Response found;
  // One DC-NDL record, escaped inside recordData as the service sends it.
  found.body =
      "<searchRetrieveResponse><records><record><recordData>&lt;rdf:RDF&gt;&lt;dcndl:BibResource&gt;"
      "&lt;dcterms:title&gt;変身&lt;/dcterms:title&gt;&lt;dcterms:subject "
      "rdf:resource=&quot;http://id.ndl.go.jp/class/ndc9/943&quot;/&gt;&lt;/dcndl:BibResource&gt;&lt;/rdf:RDF&gt;"
      "</recordData></record></records></searchRetrieveResponse>";
  server.SetResponse("/api/sru", found);
  ASSERT_NE(Start(), nullptr);
  TypeEnter(form->Ejanbar, u"4-10-109205-x");
  ASSERT_FALSE(server.Requests().empty());
  // The trailing & in the search text proves that the number ends there. Hyphens are dropped and
  // the final x is raised for the query only; the field keeps what was typed.
  EXPECT_NE(server.Requests().back().path.find("isbn=410109205X&"), std::string::npos);
  EXPECT_EQ(form->Ejanbar.Text(), u"4-10-109205-x");
  EXPECT_EQ(form->Etitle.Text(), u"変身");
  // The class is the last part of the subject's resource address, after ndc9.
  EXPECT_EQ(form->Ebunrui.Text(), u"943");
  EXPECT_EQ(Focused(), &form->Btouroku);

  // An answer without records leaves title and class to the operator, so the focus goes to the
  // title rather than to the register button.
  testkit::LocalHttpServer::Response none;
  none.body = "<searchRetrieveResponse><records></records></searchRetrieveResponse>";
  server.SetResponse("/api/sru", none);
  form->Etitle.SetText(u"");
  // Text that is no ISBN is still sent, with only its hyphen removed.
  TypeEnter(form->Ejanbar, u"ABC-1");
  EXPECT_NE(server.Requests().back().path.find("isbn=ABC1&"), std::string::npos);
  EXPECT_EQ(Focused(), &form->Etitle);
  unsetenv(kNdlHostVariable);
}

TEST_F(DeskFormTest, ARegistrationStoresFreeTextAndShowsTheNextNumber) {
  ASSERT_NE(Start(), nullptr);
  form->CBprint.SetChecked(false);
  TypeEnter(form->Ebookbar, u"1014000999");
  // A half-width comma would split the stored line into an extra field, so the comma and the space
  // after it are both stored full-width.
  form->Etitle.UserSetText(u"星, 月と太陽");
  form->Ebunrui.UserSetText(u"440");
  form->Ekarikigen.UserSetText(u"20240210");
  form->Ehenkigen.UserSetText(u"20240201");
  ASSERT_TRUE(form->Btouroku.UserClick());
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(form->Lkariukenum.Caption(), u"122");
  // The line breaks on both sides prove that this is one complete line of nine fields, with the
  // empty fourth field kept for the missing JAN.
  EXPECT_NE(List().find(testkit::Cp932(u"\r\n121,20240110,1014000999,,星，　月と太陽,440,川辺小学校,20240210,20240201\r\n")),
            std::string::npos);
  const int row = RowOf(u"121");
  ASSERT_GT(row, 0);
  EXPECT_EQ(form->SGdata.Cell(4, row), u"星，　月と太陽");
  EXPECT_EQ(form->SGdata.Cell(5, row), u"440");

  // Missing school: nothing is written.
  const std::string before = List();
  app->ClearMessages();
  form->Ebookbar.UserSetText(u"6000000122");
  // The button is enabled by hand so that the click reaches the check for the school.
  form->Btouroku.SetEnabled(true);
  form->Btouroku.UserClick();
  EXPECT_TRUE(Shown(kNoLendingSchoolMessage));
  EXPECT_EQ(List(), before);
}

TEST_F(DeskFormTest, RegistrationsThatWriteNothing) {
  ASSERT_NE(Start(), nullptr);
  form->CBprint.SetChecked(false);
  // The barcode comes from the number the form offers at that moment, so each call follows the
  // form's current state.
  auto fill = [&] {
    form->Bautonum.UserClick();
    form->Etitle.UserSetText(u"題");
    form->Ebunrui.UserSetText(u"440");
    form->Ekariukekou.UserSetText(u"014:川辺小学校");
    form->Ekarikigen.UserSetText(u"20240210");
    form->Ehenkigen.UserSetText(u"20240201");
  };
  // Another terminal used 121 since the load: the panel keeps its fields.
  std::vector<std::u16string> other = test::kExampleList;
  other.push_back(u"121,20240109,1052000046,,雲,451,052:緑町中学校,20240209,20240201");
  // The file changes after the form has loaded it, so the form still offers 121. Registering must
  // notice the newer file, refuse, and move the offered number to 122.
  WriteLines(u"D:\\BXGYO\\相互41\\kariuke.txt", other);
  const std::string theirs = List();
  fill();
  form->Btouroku.UserClick();
  EXPECT_TRUE(Shown(kNumberTakenMessage));
  EXPECT_EQ(List(), theirs);
  EXPECT_EQ(form->Lkariukenum.Caption(), u"122");
  EXPECT_EQ(form->Ebookbar.Text(), u"6000000121");

  // A lock another terminal holds.
  WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"3,1,1,", u"7,1,", u"9,1,"});
  NewApp();
  ASSERT_NE(Start(), nullptr);
  form->CBprint.SetChecked(false);
  // The lock file appears only after the start, so it is the save that meets it and not the
  // loading of the list.
  WriteLines(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt", {u"4"});
  fill();
  app->ClearMessages();
  form->Btouroku.UserClick();
  EXPECT_TRUE(Shown(kNotSavedMessage));
  EXPECT_EQ(List(), theirs);
}

// Only the school is filled in, yet the full-list message appears and the file stays as it was
// with its 1000 lines.
TEST_F(DeskFormTest, AFullListRefusesARegistration) {
  std::vector<std::u16string> lines;
  for (int i = 1; i <= 1000; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back(std::u16string(n.begin(), n.end()) + u",20240101,60000,,t,1,x,20240101,20240101");
  }
  WriteLines(u"D:\\BXGYO\\相互41\\kariuke.txt", lines);
  const std::string before = List();
  ASSERT_NE(Start(), nullptr);
  form->Ekariukekou.UserSetText(u"014:川辺小学校");
  form->Btouroku.UserClick();
  EXPECT_TRUE(Shown(kListFullMessage));
  EXPECT_EQ(List(), before);
}

// Activating the form sets the accept date to today only for a new entry. In update mode the
// stored date must survive, or switching windows would change 20240108 to 20240110 on the next
// save.
TEST_F(DeskFormTest, UpdateModeKeepsTheAcceptDateAcrossActivations) {
  ASSERT_NE(Start(), nullptr);
  const int row = RowOf(u"45");
  ASSERT_TRUE(form->SGdata.UserSelectRow(row));
  EXPECT_EQ(form->Btouroku.Caption(), u"更新");
  EXPECT_EQ(form->Eukedate.Text(), u"20240108");
  app->Activate(*form);
  EXPECT_EQ(form->Eukedate.Text(), u"20240108");
  form->CBprint.SetChecked(false);
  ASSERT_TRUE(form->Btouroku.UserClick());
  EXPECT_NE(List().find(testkit::Cp932(u"45,20240108,1014000321,")), std::string::npos);
  EXPECT_EQ(form->Btouroku.Caption(), u"登録");

  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"45")));
  // Cancelling leaves update mode, so the next activation brings back today's date.
  form->Bcan.UserClick();
  app->Activate(*form);
  EXPECT_EQ(form->Eukedate.Text(), u"20240110");
  // With the clock moved past midnight, activation must move both the field and the calendar to
  // the new day.
  clock->Set(test::Day(2024, 1, 11));
  app->Activate(*form);
  EXPECT_EQ(form->Eukedate.Text(), u"20240111");
  EXPECT_EQ(form->CALdate.GetDate(), (ui::Date{2024, 1, 11}));
}

TEST_F(DeskFormTest, DeleteRefusesAnEntryOnLoanAndRestoreUndoesIt) {
  // The loan file is named after the barcode of entry 45 and exists before the start, so that
  // entry loads as on loan: red title, delete button disabled.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\1014000321.txt", testkit::Cp932Lines(test::kOnLoanLines));
  ASSERT_NE(Start(), nullptr);
  const int row20 = RowOf(u"20"), row45 = RowOf(u"45");
  EXPECT_EQ(form->SGdata.StyleOf(4, row45).text, ui::kRed);
  ASSERT_TRUE(form->SGdata.UserSelectRow(row20));
  EXPECT_TRUE(form->BBdel.Enabled());
  ASSERT_TRUE(form->SGdata.UserSelectRow(row45));
  EXPECT_FALSE(form->BBdel.Enabled());

  const std::string before = List();
  ASSERT_TRUE(form->SGdata.UserSelectRow(row20));
  // The answer is queued before the click because the question is asked during it.
  view->QueueAnswer(ui::Answer::kNo);
  form->BBdel.UserClick();
  EXPECT_EQ(List(), before);
  view->QueueAnswer(ui::Answer::kYes);
  form->BBdel.UserClick();
  // Deleting only puts a star before the number and keeps the line, which is what makes restoring
  // possible.
  EXPECT_NE(List().find(testkit::Cp932(u"*20,20231205")), std::string::npos);
  EXPECT_EQ(form->Ldelnum.Caption(), u"2");
  form->CBdelhyouzi.UserClick();
  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"*20")));
  EXPECT_TRUE(form->Bdeltorikesi.Enabled());
  view->QueueAnswer(ui::Answer::kYes);
  form->Bdeltorikesi.UserClick();
  // The line break directly before 20 rules out a match on the starred form.
  EXPECT_NE(List().find(testkit::Cp932(u"\r\n20,20231205")), std::string::npos);
}

TEST_F(DeskFormTest, TheVoucherAndTheListPrintData) {
  ASSERT_NE(Start(), nullptr);
  form->CBpre.SetChecked(true);
  ASSERT_TRUE(form->SGdata.UserSelectRow(RowOf(u"3")));
  form->BBprint.UserClick();
  // The leading 0 marks a voucher; the list print further down begins with 1. An empty field still
  // takes its own line, so later values keep their places.
  EXPECT_EQ(drive.ReadBytes(kPrintDataFile),
            testkit::Cp932Lines({u"0,1,", u"2024/01/10", u"3", u"1108000999", u"海のいきもの", u"481", u"",
                                 u"108:港南小学校", u"27:桜台小学校", u"20240110", u"20231222", u"", u""}));
  bool logged = false;
  for (const testkit::LoggedRecord& r : Records())
    logged |= r == testkit::LoggedRecord{u"002", u"021", u"相互貸借・借受伝票印刷", u"0/C:\\BX4FPTMP\\bx4fpsougodata.$$$"};
  EXPECT_TRUE(logged);
  EXPECT_TRUE(Shown(kMacroMessage));
  // The template cannot be opened on the test drive, but the data file has already been written by
  // then.
  EXPECT_TRUE(Shown(u"BX4fpsougo.xls を開けませんでした！"));

  form->N8->OnClick();
  text::StringList data;
  data.LoadFromBytes(drive.ReadBytes(kPrintDataFile));
  ASSERT_GE(data.Count(), 3);
  EXPECT_EQ(data[0], u"1,0,");
  EXPECT_EQ(data[1], u"27:桜台小学校");
  EXPECT_EQ(data[2], u"2024/01/10");

  std::filesystem::remove(drive.Host(kPrintDataFile));
  // A directory under the data file's name makes the write fail. The one expected message and the
  // unchanged opened count show that printing stops there.
  std::filesystem::create_directories(drive.Host(kPrintDataFile));
  app->ClearMessages();
  const size_t openedBefore = opened.size();
  form->N8->OnClick();
  EXPECT_EQ(MessageTexts(), (std::vector<std::u16string>{u"仮ﾌｧｲﾙを作成できませんでした！ ercode=-1"}));
  EXPECT_EQ(opened.size(), openedBefore);
}

TEST_F(DeskFormTest, TheManualAndTheTemplateDownloadOpenTheirAddresses) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(form->Nmanual->Caption(), u"このメニューのマニュアルを参照");
  form->Nmanual->OnClick();
  form->Lmacro.UserClick();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], runtime::WebServerBase() + u"/Manual41/bx41sougo.pdf");
  EXPECT_EQ(opened[1], runtime::WebServerBase() + u"/UpdateMenu/bx4fpsougo.xls");

  WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"7,1,", u"9,1,", u"10,1,"});
  WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2", u"9,1"});
  // The settings changed above take effect in a new program. The opened list carries on across it,
  // so the new addresses are at positions 2 and 3.
  NewApp();
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(form->Nmanual->Caption(), u"*このメニューのマニュアルを参照");
  form->Nmanual->OnClick();
  form->N9->OnClick();
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[2], u"\\BX41\\マニュアル\\BibriumV41・相互貸借.pdf");
  EXPECT_EQ(opened[3], runtime::WebServerBase() + u"/UpdateMenu/bx4fpsougo.ods");
}

// Growing adds 180 x 128 and moves the corner by half of that, from 300, 200 to 210, 136.
// Shrinking then stops at 900 x 640 and returns to the first position.
TEST_F(DeskFormTest, GesturesAndScrollButtons) {
  ASSERT_NE(Start(), nullptr);
  form->SetBounds(300, 200, 900, 640);
  form->UserGesture(ui::kGestureSemiCircleRight);
  EXPECT_EQ(form->Bounds(), (ui::Rect{210, 136, 1080, 768}));
  form->UserGesture(ui::kGestureSemiCircleLeft);
  EXPECT_EQ(form->Bounds(), (ui::Rect{300, 200, 900, 640}));
  form->SGdata.SetTopRow(985);
  form->Bdown.UserClick();
  EXPECT_EQ(form->SGdata.TopRow(), 990);
  form->Bdown.UserClick();
  // A second click at 990 stays there, the lowest top row the button allows.
  EXPECT_EQ(form->SGdata.TopRow(), 990);
  form->SGdata.SetTopRow(6);
  form->Bup.UserClick();
  // The top row stops at 1 because row 0 is the heading.
  EXPECT_EQ(form->SGdata.TopRow(), 1);
  form->SGdata.SetLeftCol(4);
  form->UserGesture(ui::kGestureRight);
  EXPECT_EQ(form->SGdata.LeftCol(), 9);
  form->UserGesture(ui::kGestureCheck);
  // Closing may end the program or merely hide the form, and the check accepts either.
  EXPECT_TRUE(app->Terminated() || !form->Visible());
}

}  // namespace
}  // namespace loans::sougo
