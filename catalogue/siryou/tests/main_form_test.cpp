// The main form of bx41siryou in this process, headless, with a fixed
// clock: paging, the mode panel's save, the file output and the print data.
#include "catalogue/siryou/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/fs/durability.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/form_program.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;

class SiryouForm : public ::testing::Test {
 protected:
  SiryouForm() {
    // Name 3 is quoted and contains a space. It must appear without the quotes in the print data's
    // head.
    p.WriteLines(u"D:\\BXGYO\\BXI\\HIMOKU.csv", {u"1,図書費", u"2,学級費", u"3,\"特別 予算\"", u"4,図書費"});
    p.WriteLines(u"D:\\BXGYO\\BXI\\SIRYOU.csv", {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"});
    p.WriteLines(u"D:\\BXGYO\\BXI\\SYUBETU.csv", {u"1,購入", u"2,寄贈"});
    p.WriteLines(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,北町小学校"});
    data.Control(5, 2004, 2);
    data.States({{1, 1, 20210405, 1, 1, 1}, {2001, 1, 20190230, 3, 2, 1}, {2002, 3, 19491201, 60, 1, 4}});
    // Items 1 and 2002 have just a title, while 2001 has full records. That lets a test see
    // whether a sort or a condition dropped the items without the value it needs.
    data.TitledPair(1, u"本");
    data.TitledPair(2002, u"本");
    data.Holding(2001, testing::kHolding2001);
    data.Bib(2001, testing::kBib2001);
  }
  // Creates the forms in the current app and shows the main one. After NewApp it is called again
  // to act as a restart, and the new reference replaces the old one.
  TMainForm& Start() {
    CreateForms(*p.app);
    auto& form = static_cast<TMainForm&>(*p.app->MainForm());
    form.Show();
    return form;
  }
  std::string Bytes(std::u16string_view path) const { return p.drive.ReadBytes(path); }

  // The clock stands at 15 April 2021, which is where the date 2021/4/15 in the outputs comes
  // from. This member must precede data, which is built on its drive.
  testkit::FormProgram p{"bx41siryou", "24", text::DateTime{2021, 4, 15, 10, 0, 0, 0, 4}};
  CatalogueFixture data{p.drive.Host(u"D:\\")};
};

TEST_F(SiryouForm, PagingMovesTheTopRow) {
  TMainForm& f = Start();
  // The table refers to buttons of the started form, so it is built after Start. Bup and Bdown
  // move 14 rows and the other two 140: 30 becomes 44 and 150 becomes 10. Results are held within
  // 1 and 9999, so 10 - 14 gives 1 and 9950 + 140 gives 9999.
  const struct {
    ui::Button& button;
    int from, to;
  } kCases[] = {{f.Bdown, 30, 44}, {f.Bup, 10, 1}, {f.Bbefour, 150, 10}, {f.Bbefour, 100, 1}, {f.Bnext, 1, 141},
                {f.Bnext, 9950, 9999}};
  for (const auto& c : kCases) {
    // Each case sets its own starting row, so it does not depend on the one before.
    f.SGdata.SetTopRow(c.from);
    ASSERT_TRUE(c.button.UserClick());
    EXPECT_EQ(f.SGdata.TopRow(), c.to) << text::ToUtf8(c.button.Name()) << " from " << c.from;
  }
}

TEST_F(SiryouForm, PrintDataOfTheDetailedLayout) {
  TMainForm& f = Start();
  // N2 opens the mode panel, where the price choice is made before the panel is closed again.
  f.N2->UserClick();
  ASSERT_TRUE(f.RBzprice.UserClick());
  ASSERT_TRUE(f.Lpmodeclose.UserClick());
  ASSERT_TRUE(f.CBpreview.UserClick());
  ASSERT_TRUE(f.CBnum.UserClick());
  f.Estnum.SetText(u"2001");
  f.Eednum.SetText(u"2001");
  // Choosing an expense item runs the extraction by itself; the count is there without a click on
  // Bselect.
  ASSERT_TRUE(f.CBhimoku.UserSelect(3));
  ASSERT_EQ(f.Lhitnum.Caption(), u"1");
  ASSERT_TRUE(f.Bprint.UserClick());
  // The detailed layout spreads each item over two lines, the second starting with a comma or the
  // original number. The price is 1078, the tax-included value, beside a list price of 1200.
  // Padding is taken off, so 2020.06 is shown as 2020.6. Hex text makes a difference in single
  // bytes readable.
  EXPECT_EQ(testkit::Hex(Bytes(u"C:\\BX4FPTMP\\bx4fpmokudata.$$$")),
            testkit::Hex(testkit::FormProgram::Lines(
                {u"2,1,3,特別 予算,税込価格,2021/4/15", u"北町小学校",
                 u"番号,登録番号,タイトル,巻次,著者,分類番号,ページ,定価,資料種別,費目,受入書店",
                 u",原簿番号,シリーズ,出版年,出版者,図書記号,サイズ,価格,受入種別,受入年月日,ISBN",
                 u"002001,星の地図　上,2,北村みどり,489.5,95p,1200,1:図書,3:特別予算,5:駅前書店",
                 u"2207,なかまBooks,2020.6,みなと社,ホ,22cm,1078,2:寄贈,2020/7/4,978-4-00-000000-0"})));
  EXPECT_TRUE(p.HasRecord(u"002"));
  bool logged = false;
  // The whole record is compared, including the detail that ends in the path of the print data.
  for (const testkit::LoggedRecord& r : p.Records())
    logged |= r == testkit::LoggedRecord{u"002", u"060", u"目録出力", u"1/0/C:\\BX4FPTMP\\bx4fpmokudata.$$$"};
  EXPECT_TRUE(logged);
  EXPECT_TRUE(p.Shown(kCataloguePrintMessage));
  EXPECT_TRUE(p.Shown(u"BX4fpmoku.xls を開けませんでした！")) << "no template in the program folder";
}

TEST_F(SiryouForm, WithoutTheSchoolFileTheNameLineIsTheLabelsName) {
  // The fixture has already written the school file, so it is removed here, before the forms are
  // created.
  std::filesystem::remove(p.drive.Host(u"D:\\BXGYO\\BXI\\school41.txt"));
  TMainForm& f = Start();
  ASSERT_TRUE(f.Bprint.UserClick());
  const std::u16string shown = text::FromCp932(Bytes(u"C:\\BX4FPTMP\\bx4fpmokudata.$$$"));
  // The cut falls just before the column headings, leaving the head line and the name line. No
  // extraction has been made, yet both are written.
  EXPECT_EQ(shown.substr(0, shown.find(u"\r\n番号")), u"2,0,通算目録（全費目）,価格は定価,2021/4/15\r\nLschoolname");
}

TEST_F(SiryouForm, FileOutputOfTheSimpleLayout) {
  TMainForm& f = Start();
  f.N2->UserClick();
  ASSERT_TRUE(f.RBokani.UserClick());
  ASSERT_TRUE(f.Lpmodeclose.UserClick());
  ASSERT_TRUE(f.CBnum.UserClick());
  f.Estnum.SetText(u"2001");
  f.Eednum.SetText(u"2001");
  ASSERT_TRUE(f.Bselect.UserClick());
  // The file name is queued before the click, because the save dialog is answered while the click
  // is still running.
  p.view->QueueFileName(u"D:\\out.csv");
  ASSERT_TRUE(f.Bfile.UserClick());
  EXPECT_EQ(f.SDfile.Filter(), u"テキストファイル|*.txt|CSVファイル|*.csv|HTMLファイル|*.html");
  EXPECT_EQ(f.SDfile.FilterIndex(), 2);
  // The simple layout keeps an item on one line. The price mode was not changed, so 価格 shows the
  // list price 1200 and not the 1078 of the tax-included mode.
  EXPECT_EQ(Bytes(u"D:\\out.csv"),
            testkit::FormProgram::Lines(
                {u"蔵書目録　通算目録（全費目）",
                 u"番号,登録番号,原簿番号,タイトル,著者,出版者,出版年,分類番号,図書記号,サイズ,価格,費目,受入年月日,受入書店",
                 u"1,002001,2207,星の地図　上,北村みどり,みなと社,2020.6,489.5,ホ,22cm,1200,3:特別予算,2020/7/4,5:駅前書店"}));
  EXPECT_TRUE(p.Shown(u"D:\\out.csv に保存しました。"));
  // A folder where the chosen file would be: refused, the folder kept.
  std::filesystem::create_directories(p.drive.Host(u"D:\\list.csv\\keep"));
  p.view->QueueFileName(u"D:\\list.csv");
  ASSERT_TRUE(f.Bfile.UserClick());
  // The system's reason after the message: the name is a folder's.
  EXPECT_TRUE(p.Shown(u"D:\\list.csv に保存できませんでした！\n" + fs::RefusalText(EISDIR))) << text::ToUtf8(p.MessageTexts().back());
  // The inner folder keep shows that the contents survived too, not just the name.
  EXPECT_TRUE(std::filesystem::is_directory(p.drive.Host(u"D:\\list.csv\\keep")));
}

TEST_F(SiryouForm, TheModePanelSavesWhatItShows) {
  TMainForm& f = Start();
  f.N2->UserClick();
  ASSERT_TRUE(f.Pmode.Visible());
  ASSERT_TRUE(f.CBtsiryou.UserClick());
  ASSERT_TRUE(f.CBvsiryou.UserClick());
  ASSERT_TRUE(f.CBkounyuu.UserClick());
  ASSERT_TRUE(f.CBukesyubetu.UserSelect(3));
  // The remaining choices need no particular check of their own; the saved bytes and the summary
  // below show their effect.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&f.RBokani, &f.RBzprice, &f.RBboth, &f.RBzyosekino,
                                                           &f.RBhumeisiryou, &f.CBhumei})
    ASSERT_TRUE(c->UserClick());
  // Choosing single kinds has cleared 全資料. The kind combo was not used, so its index is -1 and is
  // saved that way.
  EXPECT_FALSE(f.CBasiryou.Checked());
  EXPECT_EQ(f.CBsiryou.ItemIndex(), -1);
  ASSERT_TRUE(f.Bmodesave.UserClick());
  EXPECT_TRUE(p.Shown(u"目録抽出設定を保存しました。"));
  EXPECT_FALSE(f.Pmode.Visible());
  EXPECT_EQ(Bytes(u"D:\\BXGYO\\BXI\\目録抽出41.csv"),
            testkit::FormProgram::Lines({u"0,0", u"1,11,-1", u"2,1,3", u"3,1", u"4,2", u"5,2", u"6,1", u"7,0,1",
                                         u"8,0", u"9,0"}));
  EXPECT_EQ(f.Lmokumode.Caption(),
            u"資料種別=図書/AV/；受入種別=購入/2,寄贈；費目抽出=両方で；除籍=除外；再抽出=しない；個別館不明=除外；"
            u"出力形式=簡易；価格形式=税込");

  // A restart reads it back.
  const std::u16string summary = f.Lmokumode.Caption();
  // The summary was copied beforehand, because the new app has forms of its own and the earlier
  // form is no longer used.
  p.NewApp();
  TMainForm& g = Start();
  EXPECT_EQ(g.Lmokumode.Caption(), summary);
  EXPECT_TRUE(g.CBtsiryou.Checked() && g.CBvsiryou.Checked() && !g.CBasiryou.Checked());
  EXPECT_EQ(g.CBukesyubetu.Text(), u"2,寄贈");
}

TEST_F(SiryouForm, AKindChosenInTheComboAloneIsSavedAndListed) {
  TMainForm& f = Start();
  f.N2->UserClick();
  ASSERT_TRUE(f.CBsiryou.UserSelect(5));
  ASSERT_TRUE(f.Bmodesave.UserClick());
  // The first 12 units are "0,0" and "1,0,5" with their line ends, 5 + 7. The 0 says that no kind
  // box is checked and the 5 is the combo's index.
  EXPECT_EQ(text::FromCp932(Bytes(u"D:\\BXGYO\\BXI\\目録抽出41.csv")).substr(0, 12), u"0,0\r\n1,0,5\r\n");
  p.NewApp();
  TMainForm& g = Start();
  EXPECT_EQ(g.CBsiryou.Text(), u"4,その他");
  EXPECT_FALSE(g.CBasiryou.Checked());
  ASSERT_TRUE(g.Bselect.UserClick());
  EXPECT_EQ(g.Lhitnum.Caption(), u"1");
  // Of the three items just 2002 is of kind 4, so it stands in the first data row. Cells are
  // addressed by column, then row.
  EXPECT_EQ(g.SGdata.Cell(1, 1), u"002002");
}

TEST_F(SiryouForm, AFolderInThePlaceOfTheModeFileIsLeftAlone) {
  // The folder has contents, so replacing it could not pass unnoticed.
  std::filesystem::create_directories(p.drive.Host(u"D:\\BXGYO\\BXI\\目録抽出41.csv\\keep"));
  TMainForm& f = Start();
  EXPECT_TRUE(f.CBload.Checked()) << "the form's initial state";
  EXPECT_FALSE(f.CBhumei.Checked());
  f.N2->UserClick();
  ASSERT_TRUE(f.Bmodesave.UserClick());
  EXPECT_TRUE(p.Shown(u"目録抽出設定を保存できませんでした！"));
  // After a refused save the panel stays open and no extraction follows, so the choices can still
  // be changed or saved again.
  EXPECT_TRUE(f.Pmode.Visible()) << "the panel keeps its state";
  EXPECT_EQ(f.Lhitnum.Caption(), u"") << "no extraction";
  EXPECT_TRUE(std::filesystem::is_directory(p.drive.Host(u"D:\\BXGYO\\BXI\\目録抽出41.csv\\keep")));
}

TEST_F(SiryouForm, SortMenuItemsReorderTheList) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.Bselect.UserClick());
  ASSERT_EQ(f.Lhitnum.Caption(), u"3");
  ui::MenuItem* n12 = f.MainMenu1.Find(u"N12");
  ASSERT_TRUE(n12 && n12->UserClick());
  EXPECT_EQ(f.Lsortmode.Caption(), u"登録番号－降順");
  EXPECT_EQ(f.SGdata.Cell(1, 1), u"002002");
  // Column 0 numbers the rows and does not move with the items: the third row is still 3 in
  // descending order.
  EXPECT_EQ(f.SGdata.Cell(0, 3), u"3");
  EXPECT_TRUE(n12->Checked());
  ui::MenuItem* n16 = f.MainMenu1.Find(u"N16");
  ASSERT_TRUE(n16->UserClick());
  // This sort also drops the items without a value to sort by, which takes the count from 3 to 1.
  EXPECT_EQ(f.Lhitnum.Caption(), u"1") << "only 2001 has a year";
  EXPECT_TRUE(f.MainMenu1.Find(u"N8")->Checked());
  EXPECT_FALSE(f.MainMenu1.Find(u"N6")->Checked());
}

TEST_F(SiryouForm, MenusHelpPagesDrawingAndThePanelsDrag) {
  TMainForm& f = Start();
  // Even rows are filled pale cyan; a marked row's text is red.
  ASSERT_TRUE(f.Bselect.UserClick());
  // Row 2 is even and gets the fill, row 1 keeps the default colour.
  EXPECT_EQ(f.SGdata.StyleOf(0, 2).fill, 0xEDFEFDu);
  EXPECT_EQ(f.SGdata.StyleOf(0, 1).fill, ui::kDefaultColor);
  ASSERT_TRUE(f.SGdata.UserSelectRow(2));
  EXPECT_EQ(f.SGdata.StyleOf(3, 2).text, ui::kRed);
  EXPECT_TRUE(f.Btouroku.Visible());
  // Three items are listed, so row 5 has none. The mark must stay on row 2.
  ASSERT_TRUE(f.SGdata.UserSelectRow(5));  // an empty row: nothing happens
  EXPECT_TRUE(f.Marked(2));

  // The help pages, each opened on its own page.
  auto& help = static_cast<THelpDialog&>(*p.app->FindForm(u"THelpDialog"));
  // The handler stands in for the user and sets a result, without which the modal dialog would not
  // end. It serves both menu items below.
  p.view->OnModal(u"THelpDialog", [&](ui::Form& form) {
    EXPECT_EQ(&form, &help);
    form.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(f.N40->UserClick());
  EXPECT_EQ(help.PChelp.ActivePage()->Caption(), u"WEBへの公開");
  ASSERT_TRUE(f.N28->UserClick());
  EXPECT_EQ(help.PChelp.ActivePage()->Caption(), u"目録や資料で期待通り抽出できない場合");
  EXPECT_EQ(help.BBclose.Caption(), u"このパネルを閉じる");

  // N24 and the manual open their addresses.
  ASSERT_TRUE(f.N24->UserClick());
  ASSERT_FALSE(p.opened.empty());
  // Just the end of the address is compared, so the test does not depend on the server part.
  EXPECT_NE(p.opened.back().find(u"/UpdateMenu/bx4fpmoku.xls"), std::u16string::npos);

  // The mode panel follows the left button.
  f.N2->UserClick();
  const int left = f.Pmode.Left(), top = f.Pmode.Top();
  // The drag moves the panel by the distance from the point pressed: from 10, 10 to 30, 25 is 20
  // to the right and 15 down.
  ASSERT_TRUE(f.Pmode.UserMouseDown(ui::MouseButton::kLeft, 10, 10));
  ASSERT_TRUE(f.Pmode.UserMouseMove(30, 25));
  ASSERT_TRUE(f.Pmode.UserMouseUp(ui::MouseButton::kLeft, 30, 25));
  EXPECT_EQ(f.Pmode.Left(), left + 20);
  EXPECT_EQ(f.Pmode.Top(), top + 15);
  ASSERT_TRUE(f.Pmode.UserMouseMove(60, 60));
  EXPECT_EQ(f.Pmode.Left(), left + 20) << "no drag after the release";
  // Toggle 71 switches on each click.
  const bool was = f.RBhumeisiryou.Checked();
  // Two clicks bring the box back to its first state, and the form's mode has to follow it.
  ASSERT_TRUE(f.RBhumeisiryou.UserClick());
  ASSERT_TRUE(f.RBhumeisiryou.UserClick());
  EXPECT_EQ(f.RBhumeisiryou.Checked(), was);
  EXPECT_EQ(f.Mode().unsetAsBook, was);

  // An expense item chosen with the number range on and a number missing
  // shows 0, not -1.
  ASSERT_TRUE(f.Lpmodeclose.UserClick());
  ASSERT_TRUE(f.CBnum.UserClick());
  ASSERT_TRUE(f.CBhimoku.UserSelect(1));
  EXPECT_EQ(f.Lhitnum.Caption(), u"0");
  // The explicit selection reports the incomplete number range as -1, where the expense combo
  // above showed 0.
  ASSERT_TRUE(f.Bselect.UserClick());
  EXPECT_EQ(f.Lhitnum.Caption(), u"-1");
}

TEST_F(SiryouForm, TheSelectionAreasEditsTakeEnterOnly) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.CBnum.UserClick());
  EXPECT_TRUE(f.Pnum.Enabled());
  EXPECT_EQ(p.app->MainForm()->ActiveControl(), &f.Estnum);
  // Enter rewrites the text as a number and moves on to the end field; text that does not start as
  // a number becomes 0. An empty field stays empty and keeps the focus.
  const struct {
    std::u16string_view typed, shown;
    ui::Control* focus;
  } kNumbers[] = {{u"9000002001", u"2001", &f.Eednum}, {u"x12", u"0", &f.Eednum}, {u"", u"", &f.Estnum}};
  for (const auto& c : kNumbers) {
    f.Estnum.SetText(c.typed);
    // Focus is set again for each case, because Enter in the previous one may have moved it to the
    // next field.
    f.Estnum.SetFocus();
    ASSERT_TRUE(f.Estnum.UserKey(ui::kKeyEnter, u'\r'));
    EXPECT_EQ(f.Estnum.Text(), c.shown) << text::ToUtf8(c.typed);
    EXPECT_EQ(p.app->MainForm()->ActiveControl(), c.focus) << text::ToUtf8(c.typed);
  }
  // The last case left the field empty, so the digit typed here is the whole text.
  ASSERT_TRUE(f.Estnum.UserKey(u'5', u'5'));
  EXPECT_EQ(f.Estnum.Text(), u"5") << "other keys are the edit's";
  // The end number with the date range on moves on to the start date.
  ASSERT_TRUE(f.CBdate.UserClick());
  f.Estnum.SetText(u"1");
  f.Eednum.SetText(u"2001");
  f.Eednum.SetFocus();
  ASSERT_TRUE(f.Eednum.UserKey(ui::kKeyEnter, u'\r'));
  EXPECT_EQ(p.app->MainForm()->ActiveControl(), &f.Estdate);
  // Moving on to the start date does not extract yet, since the date range is still open.
  EXPECT_EQ(f.Lhitnum.Caption(), u"");
  // The two "今日" buttons.
  ASSERT_TRUE(f.Bsttoday.UserClick());
  EXPECT_EQ(f.Estdate.Text(), u"2021/4/15");
  EXPECT_EQ(p.app->MainForm()->ActiveControl(), &f.Eeddate);
  // The first button filled the start date and passed the focus on. This one completes the range,
  // and the extraction runs at once.
  ASSERT_TRUE(f.Bedtoday.UserClick());
  EXPECT_EQ(f.Eeddate.Text(), u"2021/4/15");
  EXPECT_EQ(f.Lhitnum.Caption(), u"0") << "nothing accepted today";
  // Unchecking the range empties and disables it.
  ASSERT_TRUE(f.CBnum.UserClick());
  EXPECT_FALSE(f.Pnum.Enabled());
  EXPECT_EQ(f.Estnum.Text(), u"");
}

TEST_F(SiryouForm, GesturesManualAndTheDialogsOfTheMenu) {
  TMainForm& f = Start();
  f.SGdata.SetLeftCol(3);
  ASSERT_TRUE(f.UserGesture(ui::kGestureLeft));
  // The grid goes back to its first column, whatever the column was; the start at 3 makes the move
  // visible.
  EXPECT_EQ(f.SGdata.LeftCol(), 0);
  ASSERT_TRUE(f.UserGesture(ui::kGestureRight));
  ASSERT_TRUE(f.UserGesture(ui::kGestureRight));
  EXPECT_EQ(f.SGdata.LeftCol(), 15);
  f.SGdata.SetTopRow(20);
  ASSERT_TRUE(f.UserGesture(ui::kGestureDown));
  // Up and down gestures move 14 rows, the same step as Bdown and Bup.
  EXPECT_EQ(f.SGdata.TopRow(), 34);
  ASSERT_TRUE(f.UserGesture(ui::kGestureUp));
  EXPECT_EQ(f.SGdata.TopRow(), 20);

  ASSERT_TRUE(f.Nmanual->UserClick());
  ASSERT_FALSE(p.opened.empty());
  EXPECT_NE(p.opened.back().find(u"/Manual41/bx41siryou.pdf"), std::u16string::npos);

  int shown = 0;
  // Counts how often the dialog is shown and closes it, so that both menu clicks can finish.
  p.view->OnModal(u"TSiryouDialog", [&](ui::Form& form) {
    ++shown;
    form.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(f.N21->UserClick());
  ASSERT_TRUE(f.N27->UserClick());
  EXPECT_EQ(shown, 2);

  // The statistics re-count extracts nothing afterwards.
  f.N2->UserClick();
  ASSERT_TRUE(f.BmkZT.UserClick());
  EXPECT_EQ(f.Lhitnum.Caption(), u"");
  bool logged = false;
  // The call is recognised by its log record, which names the program; the loop accepts it at any
  // position among the records.
  for (const testkit::LoggedRecord& r : p.Records())
    logged |= r == testkit::LoggedRecord{u"108", u"201", u"Bibriumメニューコール", u"bx41zsyuukei.exe"};
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace catalogue::siryou
