// The holdings-list dialog of bx41siryou in this process, headless: the
// number range and its runs, the marks and the correction mode, the mode
// panel and its file, the condition list, the search panel's additions and
// the output list with its file and print data.
#include "catalogue/siryou/holdings_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/fs/durability.h"
#include "platform/ui/headless.h"
#include "runtime/records/arrival_lists.h"
#include "testkit/bytes.h"
#include "testkit/form_program.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;
namespace sfs = std::filesystem;

// The fixture holds a form program on its own drive and four in-use records, 2001 to 2004. A test
// writes its extra files, calls Start for the forms, then passes its steps to InDialog, which runs
// them while the modal dialog is open. The dialog object lives on between openings, so a second
// InDialog meets the state the first one left.
class HoldingsDialog : public ::testing::Test {
 protected:
  // The records differ where the tests need a difference: 2002 has class 913, 2003 class 480 and a
  // 2021/4/5 date, and 2004 neither class nor date. A change to one of these texts shifts expected
  // orders and lines in several tests below.
  HoldingsDialog() {
    p.WriteLines(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,北町小学校"});
    data.Control(6, 4101, 5);
    data.States({{2001}, {2002}, {2003}, {2004}});
    data.Holding(2001, testing::kHolding2001);
    data.Bib(2001, testing::kBib2001);
    data.Holding(2002, u"00,002002,$u2021/1/9,$q3:雑誌,$$");
    data.Bib(2002, u"00,002002,$T1北の空,$A1大森,$P北書房,$p2019,$b913,$z19cm,$$");
    data.Holding(2003, u"00,002003,$bE,$u2021/4/5,$B12:郷土,$q3:雑誌,$$");
    data.Bib(2003, u"00,002003,$T1海辺の図鑑,$A1川口,$Pみなと社,$p2019.3,$b480,$$");
    data.Holding(2004, u"00,002004,$q1:図書,$$");
    data.Bib(2004, u"00,002004,$T1森の歌,$A1森,$$");
  }
  // Files that the forms read on creation must be written before this call, as the saved output
  // items are. The returned reference is to a form found through the application, not to a copy.
  TSiryouDialog& Start() {
    CreateForms(*p.app);
    p.app->MainForm()->Show();
    return static_cast<TSiryouDialog&>(*p.app->FindForm(u"TSiryouDialog"));
  }
  // Opens the dialog from the main form's menu and runs `body` in it.
  void InDialog(TSiryouDialog& d, const std::function<void()>& body) {
    // Shows that the body was reached; without it a dialog that never opened would pass with none
    // of its checks run.
    bool ran = false;
    // The handler must be in place before the menu click, since the click opens the modal form. A
    // failed ASSERT in the body returns from the body alone, so the modal result is still set and
    // the dialog closes.
    p.view->OnModal(u"TSiryouDialog", [&](ui::Form&) {
      ran = true;
      body();
      d.SetModalResult(ui::kMrClose);
    });
    ASSERT_TRUE(static_cast<TMainForm&>(*p.app->MainForm()).N21->UserClick());
    EXPECT_TRUE(ran);
  }
  // Types the text and presses Enter, the key that makes the dialog act on an edit: move the
  // focus, start a run or add a candidate.
  static void Enter(ui::Edit& e, std::u16string_view text) {
    ASSERT_TRUE(e.UserSetText(text));
    ASSERT_TRUE(e.UserKey(ui::kKeyEnter, u'\r'));
  }
  // The start comes first because Enter there empties the end edit; Enter in the end edit then
  // starts the run.
  static void Range(TSiryouDialog& d, std::u16string_view from, std::u16string_view to) {
    Enter(d.Estartnum, from);
    Enter(d.Eendnum, to);
  }
  // Column 1 of the filled rows.
  static std::vector<std::u16string> Numbers(const TSiryouDialog& d) {
    std::vector<std::u16string> out;
    // Row 0 is the heading. The walk stops at the first empty number, so rows after a gap would
    // not be seen, and the row bound is tested before the cell is read.
    for (int r = 1; r < kHoldingGridRows && !d.SGdata.Cell(1, r).empty(); ++r) out.push_back(d.SGdata.Cell(1, r));
    return out;
  }
  // Finds a record equal in all its fields, wherever it stands in the log. It says nothing of how
  // often it was written, so the tests of failed saves compare the record count instead.
  bool Logged(const testkit::LoggedRecord& want) const {
    for (const testkit::LoggedRecord& r : p.Records())
      if (r == want) return true;
    return false;
  }

  // The fixed clock, 15 April 2021, is the date expected in the first line of the print data.
  testkit::FormProgram p{"bx41siryou", "24", text::DateTime{2021, 4, 15, 10, 0, 0, 0, 4}};
  // Declared after p because it is built from p's drive, and members are initialised in the order
  // of their declaration.
  CatalogueFixture data{p.drive.Host(u"D:\\")};
};

using V = std::vector<std::u16string>;

TEST_F(HoldingsDialog, RangeRunSwapsItsEndsSortsAndShowsNothingForMissingBlocks) {
  // 3200 and 4100 are the ends of the range to come, and 3199 and 4101 lie one outside it, so an
  // end wrongly left out or taken in shows in the list.
  data.States({{3199}, {3200}, {4100}, {4101}});
  for (int32_t n : {3199, 3200, 4100, 4101}) data.TitledPair(n, u"本");
  TSiryouDialog& d = Start();
  EXPECT_EQ(d.ClientWidth(), 904);
  EXPECT_EQ(d.ClientHeight(), 623);
  EXPECT_EQ(d.SGdata.ColCount(), 60);
  EXPECT_EQ(d.SGdata.RowCount(), 1020);
  EXPECT_EQ(d.SGdata.Cell(50, 0), u"Web所蔵");
  // The grid has 60 columns but the headings end at column 50.
  EXPECT_EQ(d.SGdata.Cell(51, 0), u"");
  EXPECT_EQ(d.SGdata.ColWidth(2), 194);
  EXPECT_EQ(d.SGdata.ColWidth(59), 64);
  InDialog(d, [&] {
    EXPECT_EQ(d.ActiveControl(), &d.Estartnum);
    // A leftover end number, there to show that Enter in the start edit clears it.
    d.Eendnum.SetText(u"9");
    Enter(d.Estartnum, u"4100");
    EXPECT_EQ(d.Eendnum.Text(), u"");
    EXPECT_EQ(d.ActiveControl(), &d.Eendnum);
    // The ends are now 4100 and 3200; the run swaps them in the edits too, and the caption gives
    // the range low to high.
    Enter(d.Eendnum, u"3200");
    EXPECT_EQ(d.Estartnum.Text(), u"3200");
    EXPECT_EQ(d.Eendnum.Text(), u"4100");
    EXPECT_EQ(Numbers(d), (V{u"003200", u"004100"}));
    EXPECT_EQ(d.Lselnum.Caption(), u"2");
    EXPECT_EQ(d.Lhani.Caption(), u"3200-4100 (2)");
    EXPECT_EQ(d.SGdata.Cell(0, 2), u"2");
    // Choosing a sort order rearranges the rows already found, with no new range typed.
    ASSERT_TRUE(d.CBsort.UserSelect(1));
    EXPECT_EQ(Numbers(d), (V{u"004100", u"003200"}));
    // Blocks that are not there list nothing.
    Range(d, u"7001", u"7100");
    EXPECT_EQ(Numbers(d), V{});
    EXPECT_EQ(d.Lselnum.Caption(), u"0");
    // Starting again leaves the count blank, unlike the 0 of a run that found nothing.
    ASSERT_TRUE(d.Bsetagain.UserClick());
    EXPECT_EQ(d.Estartnum.Text(), u"");
    EXPECT_EQ(d.Lselnum.Caption(), u"");
  });
}

TEST_F(HoldingsDialog, PagesOfAThousandRowsBackAndForth) {
  // 1250 records make one full page of 1000 and a second of 250; the fixture's own records begin
  // at 2001, outside the range.
  for (int32_t n = 1; n <= 1250; ++n) {
    data.State({n});
    data.TitledPair(n, u"本");
  }
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    Range(d, u"1", u"1250");
    EXPECT_EQ(d.Lhani.Caption(), u"1-1000 (1000)");
    EXPECT_TRUE(d.Bnext.Visible());
    ASSERT_TRUE(d.Bnext.UserClick());
    EXPECT_EQ(d.Lhani.Caption(), u"1001-1250 (250)");
    EXPECT_EQ(d.SGdata.Cell(1, 1), u"001001");
    ASSERT_TRUE(d.Bbefour.UserClick());
    EXPECT_EQ(d.Lhani.Caption(), u"1-1000 (1000)");
    ASSERT_TRUE(d.Bdown.UserClick());
    EXPECT_EQ(d.SGdata.TopRow(), 16);
    // Each click moves 15 rows, so the tops run 1, 16, 31 and on to 976. The next would be 991,
    // but the grid stops at 985, which shows the last step is cut short.
    for (int i = 0; i < 80; ++i) d.Bdown.UserClick();
    EXPECT_EQ(d.SGdata.TopRow(), 985);
  });
}

// Sorted by number descending, ▼ goes on through the whole run to its
// last page, which it keeps; ▲ comes back page by page.
TEST_F(HoldingsDialog, PagesReachEveryItemOfADescendingRun) {
  for (int32_t n = 1; n <= 1100; ++n) {
    data.State({n});
    data.TitledPair(n, u"本");
  }
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    // The order is chosen before the run, so the first page takes the highest numbers: 1100 down
    // to 101. Its caption still names the lower number first.
    ASSERT_TRUE(d.CBsort.UserSelect(1));
    Range(d, u"1", u"1100");
    EXPECT_EQ(d.Lhani.Caption(), u"101-1100 (1000)");
    EXPECT_EQ(d.SGdata.Cell(1, 1), u"001100");
    // The second click finds no further page and must keep the last one rather than show an empty
    // grid.
    const char16_t* down[] = {u"1-100 (100)", u"1-100 (100)"};
    for (const char16_t* shown : down) {
      ASSERT_TRUE(d.Bnext.UserClick());
      EXPECT_EQ(d.Lhani.Caption(), shown);
    }
    EXPECT_EQ(d.SGdata.Cell(1, 100), u"000001");
    // The same at the other end: the first click returns to the first page and the second stays
    // there.
    const char16_t* up[] = {u"101-1100 (1000)", u"101-1100 (1000)"};
    for (const char16_t* shown : up) {
      ASSERT_TRUE(d.Bbefour.UserClick());
      EXPECT_EQ(d.Lhani.Caption(), shown);
    }
  });
}

TEST_F(HoldingsDialog, MarksTheCorrectionModeAndTheRemovalOfMarkedRows) {
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    Range(d, u"2001", u"2004");
    ASSERT_EQ(Numbers(d), (V{u"002001", u"002002", u"002003", u"002004"}));
    ASSERT_TRUE(d.SGdata.UserSelectRow(1));
    ASSERT_TRUE(d.SGdata.UserSelectRow(3));
    EXPECT_EQ(d.Lsentakusuu.Caption(), u"2");
    // A marked row is told by its red text. Rows 2 and 6 are both unmarked and even, so their
    // different fills come from row 6 lying past the four filled rows.
    EXPECT_EQ(d.SGdata.StyleOf(2, 3).text, ui::kRed);
    EXPECT_EQ(d.SGdata.StyleOf(2, 2).fill, ui::Color(0xEDFEFD));
    EXPECT_EQ(d.SGdata.StyleOf(2, 6).fill, ui::kDefaultColor) << "an empty row keeps its look";
    ASSERT_TRUE(d.LselallT.UserClick());
    // Marking all counts the four filled rows, not the empty ones of the grid.
    EXPECT_EQ(d.Lsentakusuu.Caption(), u"4");
    ASSERT_TRUE(d.LselcanT.UserClick());
    EXPECT_EQ(d.Lsentakusuu.Caption(), u"0");

    // The correction mode keeps one mark.
    ASSERT_TRUE(d.CBsyuusei.UserClick());
    EXPECT_TRUE(d.Btouroku.Visible());
    // The button needs a mark: it shows with the mode but is enabled by the first marked row.
    EXPECT_FALSE(d.Btouroku.Enabled());
    ASSERT_TRUE(d.SGdata.UserSelectRow(1));
    EXPECT_TRUE(d.Btouroku.Enabled());
    // A second mark replaces the first here, where outside this mode both would stay.
    ASSERT_TRUE(d.SGdata.UserSelectRow(2));
    EXPECT_TRUE(d.Marked(2));
    EXPECT_FALSE(d.Marked(1));
    EXPECT_EQ(d.Lsentakusuu.Caption(), u"1");
    ASSERT_TRUE(d.CBsyuusei.UserClick());
    EXPECT_FALSE(d.Btouroku.Visible());

    // Removing marked rows from the grid only.
    ASSERT_TRUE(d.SGdata.UserSelectRow(1));
    ASSERT_TRUE(d.SGdata.UserSelectRow(3));
    ASSERT_TRUE(d.BdelKari.UserClick());
    EXPECT_EQ(Numbers(d), (V{u"002002", u"002004"}));
    EXPECT_EQ(d.SGdata.Cell(0, 2), u"2");
    EXPECT_EQ(d.Lselnum.Caption(), u"2");
    // This caption is made from the first and last rows left and has no space before the bracket,
    // unlike the one a run writes.
    EXPECT_EQ(d.Lhani.Caption(), u"2002-2004(2)");
    // The removal touches the grid alone; the provisional list keeps its four lines, and the
    // re-sort below fills the grid from it again.
    EXPECT_EQ(d.Provisional().size(), 4u);
    ASSERT_TRUE(d.CBsort.UserSelect(2));
    EXPECT_EQ(Numbers(d).size(), 4u) << "a re-sort shows the removed rows again";
    ASSERT_TRUE(d.BdelAllKari.UserClick());
    EXPECT_EQ(Numbers(d), V{});
  });
}

TEST_F(HoldingsDialog, ModeSavedWithItsLogRecordAndAFailedSaveChangesNothing) {
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    ASSERT_TRUE(d.N9->UserClick());
    ASSERT_TRUE(d.Ptmode.Visible());
    ASSERT_TRUE(d.CBtsiryou.UserClick());
    EXPECT_FALSE(d.CBasiryou.Checked());
    ASSERT_TRUE(d.CBzsiryou.UserClick());
    ASSERT_TRUE(d.RBkprice.UserClick());
    ASSERT_TRUE(d.RBzyosekino.UserClick());
    ASSERT_TRUE(d.CBload.UserClick());
    ASSERT_TRUE(d.CBhumei.UserClick());
    ASSERT_TRUE(d.Bselmodesave.UserClick());
    EXPECT_TRUE(p.Shown(kModeSaved));
  });
  // Compared byte for byte, so the order of the lines, the comma that ends the first and the line
  // ends all count.
  EXPECT_EQ(p.drive.ReadBytes(u"D:\\BXGYO\\BXI\\資料抽出41.csv"),
            testkit::FormProgram::Lines({u"0,0,", u"1,101", u"3,1", u"4,0", u"8,0", u"9,1"}));
  EXPECT_TRUE(Logged({u"201", u"061", u"抽出モード設定変更", u"資料一覧"}));

  // A folder in the file's place.
  const sfs::path file = p.drive.Host(u"D:\\BXGYO\\BXI\\資料抽出41.csv");
  sfs::remove(file);
  // The inner folder keeps the directory from being empty, so it can neither be opened as a file
  // nor be removed by a plain delete.
  sfs::create_directories(file / "x");
  // Taken before the failing save, so that a log record written in spite of the failure would show
  // as a difference.
  const size_t records = p.Records().size();
  InDialog(d, [&] {
    ASSERT_TRUE(d.N9->UserClick());
    ASSERT_TRUE(d.Bselmodesave.UserClick());
    EXPECT_TRUE(p.Shown(kModeNotSaved));
    EXPECT_TRUE(d.CBtsiryou.Checked()) << "the panel keeps its state";
  });
  EXPECT_EQ(p.Records().size(), records);
  EXPECT_TRUE(sfs::is_directory(file / "x"));
}

TEST_F(HoldingsDialog, ConditionListFromTheCodeTablesAndRanges) {
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    ASSERT_TRUE(d.N9->UserClick());
    // The table file does not exist yet, so the choice gives the message, opens no list of
    // contents and adds no condition.
    ASSERT_TRUE(d.CBkmother.UserSelect(4));
    EXPECT_TRUE(p.Shown(kMissingCodeTable));
    EXPECT_FALSE(d.CBkmnaiyou.Visible());
    EXPECT_EQ(d.LBkmlist.Count(), 0);
    // Written while the dialog is open: the table is read when its kind is chosen. Kind 3 still
    // has no table, and the third field of each line is dropped from the list shown.
    p.WriteLines(u"D:\\BXGYO\\BXI\\MISE.csv", {u"4,本町書店,x", u"5,駅前書店,y"});
    ASSERT_TRUE(d.CBkmother.UserSelect(3));
    EXPECT_TRUE(p.Shown(kMissingCodeTable));
    ASSERT_TRUE(d.CBkmother.UserSelect(4));
    ASSERT_TRUE(d.CBkmnaiyou.Visible());
    EXPECT_EQ(d.CBkmnaiyou.Items().Lines(), (V{u"4,本町書店", u"5,駅前書店"}));
    ASSERT_TRUE(d.CBkmnaiyou.UserSelect(1));
    EXPECT_FALSE(d.CBkmnaiyou.Visible());
    EXPECT_TRUE(d.Bkmdel.Enabled());
    ASSERT_TRUE(d.CBkmother.UserSelect(0));
    EXPECT_TRUE(d.Pkmhani.Visible());
    EXPECT_EQ(d.ActiveControl(), &d.Ekmstart);
    Enter(d.Ekmstart, u"400");
    EXPECT_EQ(d.ActiveControl(), &d.Ekmend);
    Enter(d.Ekmend, u"499");
    EXPECT_EQ(d.ActiveControl(), &d.Bhaniadd);
    ASSERT_TRUE(d.Bhaniadd.UserClick());
    EXPECT_EQ(d.LBkmlist.Items().Lines(), (V{u"4,5,駅前書店", u"0,400,499"}));
    // The run under both conditions.
    ASSERT_TRUE(d.Label33.UserClick());
    Range(d, u"2001", u"2004");
    // Both conditions must hold. 2001 has class 489.5, within 400 to 499, and the shop; 2003 has
    // class 480 but no shop, and 2002 fails on class 913.
    EXPECT_EQ(Numbers(d), V{u"002001"});

    // No line chosen: all of them, after the question.
    d.N9->UserClick();
    // An answer must be queued before the click that asks for it, as the question comes up inside
    // the click.
    p.view->QueueAnswer(ui::Answer::kNo);
    ASSERT_TRUE(d.Bkmdel.UserClick());
    EXPECT_EQ(d.LBkmlist.Count(), 2);
    // With a line selected the same button asks another question and deletes that line alone.
    ASSERT_TRUE(d.LBkmlist.UserSetSelection({0}, 0));
    p.view->QueueAnswer(ui::Answer::kYes);
    ASSERT_TRUE(d.Bkmdel.UserClick());
    EXPECT_EQ(d.LBkmlist.Items().Lines(), V{u"0,400,499"});
    EXPECT_TRUE(p.Shown(u"選択した設定値を削除します。よろしいか?"));
    // Clears the selection so that the next click takes the way that deletes everything.
    d.LBkmlist.SetSelected(0, false);
    p.view->QueueAnswer(ui::Answer::kYes);
    ASSERT_TRUE(d.Bkmdel.UserClick());
    EXPECT_TRUE(p.Shown(u"設定値を全て削除します。よろしいか?"));
    EXPECT_EQ(d.LBkmlist.Count(), 0);
    EXPECT_FALSE(d.Bkmdel.Enabled());
  });
}

TEST_F(HoldingsDialog, SearchPanelAdditionsAfterATextRun) {
  p.WriteLines(u"D:\\BXGYO\\BXI\\MISE.csv", {u"5,駅前書店"});
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    ASSERT_TRUE(d.N9->UserClick());
    ASSERT_TRUE(d.RBname.UserClick());
    ASSERT_TRUE(d.CBkmother.UserSelect(4));
    ASSERT_TRUE(d.CBkmnaiyou.UserSelect(0));
    ASSERT_TRUE(d.Label33.UserClick());
    Range(d, u"2001", u"2004");
    ASSERT_EQ(Numbers(d), V{u"002001"});
    // Empties the grid but not the conditions of the run, which still decide what the additions
    // further down may show.
    ASSERT_TRUE(d.Bsetagain.UserClick());
    EXPECT_EQ(Numbers(d), V{});

    ASSERT_TRUE(d.N8->UserClick());
    ASSERT_TRUE(d.Pzkensaku.Visible());
    EXPECT_EQ(d.ActiveControl(), &d.Eznum);
    // With no candidates the button gives a message and adds nothing.
    ASSERT_TRUE(d.Bznumtuika.UserClick());
    EXPECT_TRUE(p.Shown(kNoCandidates));
    // Enter turns the number into a candidate line of number, class and title, and empties the
    // edit for the next one.
    Enter(d.Eznum, u"2001");
    EXPECT_EQ(d.CLBkensakudata.Items().Lines(), V{u"2001,489.5/星の地図／上,0,0"});
    EXPECT_EQ(d.Eznum.Text(), u"");
    Enter(d.Eznum, u"9999");
    EXPECT_TRUE(p.Shown(u"この番号に書誌データはありません！"));
    Enter(d.Eznum, u"2001");
    // This button takes the candidates without any being checked and empties their list. 2001 was
    // entered twice, so it comes out as two rows.
    ASSERT_TRUE(d.Bznumtuika.UserClick());
    EXPECT_EQ(Numbers(d), (V{u"002001", u"002001"})) << "no duplicate test";
    EXPECT_EQ(d.CLBkensakudata.Count(), 0);
    EXPECT_EQ(d.Lselnum.Caption(), u"2");

    // A candidate whose record went out of use, and one whose holdings
    // block cannot be read, leave no line; the checked ones only.
    Enter(d.Eznum, u"2002");
    Enter(d.Eznum, u"2003");
    Enter(d.Eznum, u"2004");
    // 2002 goes out of use after it became a candidate, so the addition has to look at the
    // record's state again and not rely on the candidate line.
    data.States({{2002, 0}});
    d.CLBkensakudata.SetChecked(0, true);
    d.CLBkensakudata.SetChecked(1, true);
    ASSERT_TRUE(d.BselkensakuADD.UserClick());
    // The two checked candidates leave the list even though neither gives a row; the unchecked
    // 2004 stays and is used further down.
    EXPECT_EQ(d.CLBkensakudata.Items().Lines(), V{u"2004,/森の歌,0,0"});
    EXPECT_EQ(Numbers(d), (V{u"002001", u"002001"})) << "2003 has no 駅前書店 and the grid keeps the run's conditions";

    // A range that found nothing leaves an empty grid: the additions show
    // though they lie outside it.
    ASSERT_TRUE(d.N9->UserClick());
    p.view->QueueAnswer(ui::Answer::kYes);
    // The conditions go first, as 2004 has no shop and would otherwise be held back like 2003.
    ASSERT_TRUE(d.Bkmdel.UserClick());
    ASSERT_TRUE(d.Label33.UserClick());
    Range(d, u"7001", u"7100");
    ASSERT_EQ(Numbers(d), V{});
    ASSERT_TRUE(d.Pzkensaku.Visible());
    Enter(d.Eznum, u"2004");
    ASSERT_TRUE(d.Bznumtuika.UserClick());
    EXPECT_EQ(Numbers(d), (V{u"002004", u"002004"})) << "the one left in the list and the new one";
  });
}

TEST_F(HoldingsDialog, OutputListTakenSortedDeletedAndWritten) {
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    Range(d, u"2001", u"2004");
    // With nothing taken.
    p.view->QueueFileName(u"D:\\out.csv");
    ASSERT_TRUE(d.Bfile.UserClick());
    EXPECT_TRUE(p.Shown(u"出力するデータがありません！ ercode=-1"));

    // Set straight into the list before the panel is opened; the expected heading shows that
    // opening it keeps them.
    d.LBoutkm.SetItems(V{u"01,登録番号", u"05,出版者", u"18,件名", u"23,注記"});
    ASSERT_TRUE(d.syuturyokumodo1->UserClick());
    p.view->QueueAnswer(ui::Answer::kYes);
    ASSERT_TRUE(d.BoutmodeOK.UserClick());
    EXPECT_EQ(d.LBsiryou.Items().Lines(), V{u"登録番号,出版者,件名,注記,"});
    ASSERT_TRUE(d.SGdata.UserSelectRow(2));
    ASSERT_TRUE(d.BselSEL.UserClick());
    // Each item ends with a comma even when empty. 2002 has neither 件名 nor 注記, so two more commas
    // follow the publisher's.
    EXPECT_EQ(d.LBsiryou.Item(1), u"002002,北書房,,,");
    EXPECT_EQ(d.Loutnum.Caption(), u"1");
    EXPECT_EQ(d.Lsentakusuu.Caption(), u"0");

    // Authors alone: deleting "森," leaves the others.
    d.LBoutkm.SetItems(V{u"04,著者"});
    ASSERT_TRUE(d.syuturyokumodo1->UserClick());
    p.view->QueueAnswer(ui::Answer::kYes);
    ASSERT_TRUE(d.BoutmodeOK.UserClick());
    EXPECT_EQ(d.Loutnum.Caption(), u"0") << "the taken lines of other columns are gone";
    for (int r : {2, 3, 4}) ASSERT_TRUE(d.SGdata.UserSelectRow(r));
    ASSERT_TRUE(d.BselSEL.UserClick());
    // In the collation's order of the first column.
    ASSERT_EQ(d.LBsiryou.Items().Lines(), (V{u"著者,", u"森,", u"川口,", u"大森,"}));
    // Index 1 is the first line below the heading. Its text is also the end of the line for 大森, so
    // a removal by part of the text would take both.
    ASSERT_TRUE(d.LBsiryou.UserSetSelection({1}, 1));
    ASSERT_TRUE(d.LdelselO.UserClick());
    EXPECT_EQ(d.LBsiryou.Items().Lines(), (V{u"著者,", u"川口,", u"大森,"}));
    // Deleting all lines keeps the heading, so further rows can be taken under the same columns.
    ASSERT_TRUE(d.LdelallO.UserClick());
    EXPECT_EQ(d.LBsiryou.Items().Lines(), V{u"著者,"});

    // A 51st item.
    ASSERT_TRUE(d.syuturyokumodo1->UserClick());
    // Fifty equal items fill the list to its limit; repeats are allowed, so one code is enough.
    d.LBoutkm.SetItems(std::vector<std::u16string>(50, u"01,登録番号"));
    ASSERT_TRUE(d.LBkoumoku.UserSelect(1));
    EXPECT_TRUE(p.Shown(kTooManyOutputItems));
    EXPECT_EQ(d.LBoutkm.Count(), 50);
    ASSERT_TRUE(d.LBkoumoku.UserSelect(10));
    EXPECT_EQ(d.LBoutkm.Count(), 50) << "separators are no items";
    // No item.
    d.LBoutkm.ClearItems();
    // Taking rows without items gives a message and opens the item panel; confirming the panel
    // while it is still empty gives a different message.
    ASSERT_TRUE(d.BselALL.UserClick());
    EXPECT_TRUE(p.Shown(kNoOutputItems));
    ASSERT_TRUE(d.Pomode.Visible()) << "the panel shows for the choice";
    ASSERT_TRUE(d.BoutmodeOK.UserClick());
    EXPECT_TRUE(p.Shown(kNoOutputItemsChosen));

    // The sort item (titles descending in the collation's order) and the file.
    ASSERT_TRUE(d.Pomode.Visible());
    // The list was empty before this click, and afterwards it holds items 01 and 02: the button
    // puts back the starting items.
    ASSERT_TRUE(d.Boutdelall.UserClick());
    ASSERT_TRUE(d.LBoutkm.UserSelect(1));
    ASSERT_TRUE(d.RBsortOd.UserClick());
    ASSERT_TRUE(d.BsortO.UserClick());
    EXPECT_EQ(d.LsortO.Caption(), u"02,タイトル/降順");
    // The D in front of the item's code marks it as the descending sort item. The saved item file
    // carries the same form.
    EXPECT_EQ(d.LBoutkm.Item(1), u"D02,タイトル");
    p.view->QueueAnswer(ui::Answer::kYes);
    ASSERT_TRUE(d.BoutmodeOK.UserClick());
    ASSERT_TRUE(d.BselALL.UserClick());
    EXPECT_EQ(d.LBsiryou.Items().Lines(),
              (V{u"登録番号,タイトル,", u"002002,北の空,", u"002004,森の歌,", u"002003,海辺の図鑑,",
                 u"002001,2星の地図／上,"}));
    p.view->QueueFileName(u"D:\\out.csv");
    ASSERT_TRUE(d.Bfile.UserClick());
    EXPECT_TRUE(p.Shown(u"D:\\out.csv に保存しました。"));
    // A folder under the chosen name makes the write fail.
    sfs::create_directories(p.drive.Host(u"D:\\dir.csv\\x"));
    p.view->QueueFileName(u"D:\\dir.csv");
    ASSERT_TRUE(d.Bfile.UserClick());
    // The system's reason after the message: the name is a folder's.
    EXPECT_TRUE(p.Shown(u"ファイルを出力できませんでした！ ercode=-2\n" + fs::RefusalText(EISDIR)));
  });
  // The file adds a running number in front of each line, and the full-width slash in the last
  // title becomes a full-width space; the list on screen keeps the slash.
  EXPECT_EQ(p.drive.ReadBytes(u"D:\\out.csv"),
            testkit::FormProgram::Lines({u"番号,登録番号,タイトル,", u"1,002002,北の空,", u"2,002004,森の歌,",
                                         u"3,002003,海辺の図鑑,", u"4,002001,2星の地図　上,"}));
  EXPECT_TRUE(Logged({u"001", u"059", u"資料出力", u"0/D:\\out.csv"}));
}

TEST_F(HoldingsDialog, SavedItemsRestoredAndThePrintData) {
  // Written before Start, because the items and their order are restored while the forms are
  // created.
  p.WriteLines(u"D:\\BXGYO\\BXI\\資料出力41.csv", {u"01,登録番号", u"D07,分類番号"});
  TSiryouDialog& d = Start();
  EXPECT_TRUE(d.RBsortOd.Checked());
  EXPECT_EQ(d.LsortO.Caption(), u"07,分類番号/降順");
  InDialog(d, [&] {
    Range(d, u"2001", u"2002");
    ASSERT_TRUE(d.BselALL.UserClick());
    ASSERT_TRUE(d.Bprint.UserClick());
    EXPECT_TRUE(p.Shown(kCataloguePrintMessage));
    // The items saved, and a save that fails.
    ASSERT_TRUE(d.syuturyokumodo1->UserClick());
    ASSERT_TRUE(d.LBkoumoku.UserSelect(2));
    ASSERT_TRUE(d.Boutmodesave.UserClick());
    EXPECT_TRUE(p.Shown(kItemsSaved));
    EXPECT_FALSE(d.Pomode.Visible());
  });
  // The date line and the school's name come before the table. The descending class order puts 913
  // before 489.5, so 2002 is row 1.
  EXPECT_EQ(p.drive.ReadBytes(u"C:\\BX4FPTMP\\bx4fpmokudata.$$$"),
            testkit::FormProgram::Lines(
                {u"0,0,2021/4/15", u"北町小学校", u"番号,登録番号,分類番号,", u"1,002002,913,", u"2,002001,489.5,"}));
  // Either a full-width dash or an empty text is accepted as the last field.
  EXPECT_TRUE(Logged({u"203", u"006", u"資料一覧印刷", u"－"}) || Logged({u"203", u"006", u"資料一覧印刷", u""}));
  EXPECT_EQ(p.drive.ReadBytes(u"D:\\BXGYO\\BXI\\資料出力41.csv"),
            testkit::FormProgram::Lines({u"01,登録番号", u"D07,分類番号", u"03,シリーズ"}));
  EXPECT_TRUE(Logged({u"202", u"062", u"出力モード変更", u"資料一覧"}));

  const sfs::path file = p.drive.Host(u"D:\\BXGYO\\BXI\\資料出力41.csv");
  sfs::remove(file);
  sfs::create_directories(file / "x");
  const size_t records = p.Records().size();
  InDialog(d, [&] {
    // The successful save above closed the panel, so it is shown again directly for the save that
    // must fail.
    d.Pomode.SetVisible(true);
    ASSERT_TRUE(d.Boutmodesave.UserClick());
    EXPECT_TRUE(p.Shown(kItemsNotSaved));
  });
  EXPECT_EQ(p.Records().size(), records);
  EXPECT_TRUE(sfs::is_directory(file / "x"));
}

TEST_F(HoldingsDialog, CorrectionCallGesturesAndMenus) {
  TSiryouDialog& d = Start();
  const int width = d.Width(), height = d.Height();
  InDialog(d, [&] {
    ASSERT_TRUE(d.CBsyuusei.UserClick());
    d.SGdata.SetRow(1);
    ASSERT_TRUE(d.Btouroku.Visible());
    // No range was run, so row 1 is empty and no mark can enable the button. It is enabled by hand
    // to reach the check of the row's number.
    d.Btouroku.SetEnabled(true);
    ASSERT_TRUE(d.Btouroku.UserClick());
    EXPECT_TRUE(p.Shown(kCheckNumber));
    // At the starting size this gesture must not shrink the form further.
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleLeft));
    EXPECT_EQ(d.Width(), width);
    EXPECT_EQ(d.Height(), height);
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleRight));
    // Multiplied before it is divided, as 6 / 5 alone is 1 in integers.
    EXPECT_EQ(d.Width(), width * 6 / 5);
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleLeft));
    EXPECT_EQ(d.Width(), width);
    ASSERT_TRUE(d.UserGesture(ui::kGestureRight));
    EXPECT_EQ(d.SGdata.LeftCol(), 4);
    ASSERT_TRUE(d.UserGesture(ui::kGestureLeft));
    // The grid may not scroll past its first column, so it rests at 0 after both gestures.
    ASSERT_TRUE(d.UserGesture(ui::kGestureLeft));
    EXPECT_EQ(d.SGdata.LeftCol(), 0);
    ASSERT_TRUE(d.UserGesture(ui::kGestureDown));
    EXPECT_EQ(d.SGdata.TopRow(), 20);
    ASSERT_TRUE(d.UserGesture(ui::kGestureUp));
    EXPECT_EQ(d.SGdata.TopRow(), 1);
    ASSERT_TRUE(d.WEB1->UserClick());
    ASSERT_FALSE(p.opened.empty());
    EXPECT_NE(p.opened.back().find(u"/Manual41/bx41siryou.pdf"), std::u16string::npos);
    bool help = false;
    // The help form is modal inside the modal dialog, so it needs its own handler, which also
    // closes it. The page is known by its caption, and help stays false if the form never opens.
    p.view->OnModal(u"THelpDialog", [&](ui::Form& form) {
      help = static_cast<THelpDialog&>(form).PChelp.ActivePage()->Caption() == u"目録や資料で期待通り抽出できない場合";
      form.SetModalResult(ui::kMrClose);
    });
    ASSERT_TRUE(d.N3->UserClick());
    EXPECT_TRUE(help);
  });
}

TEST_F(HoldingsDialog, PrintDataNotWrittenExitOfTheNumberEditPanelDragAndTheEnd) {
  TSiryouDialog& d = Start();
  const sfs::path folder = p.drive.Host(u"C:\\BX4FPTMP");
  InDialog(d, [&] {
    Range(d, u"2001", u"2002");
    ASSERT_TRUE(d.BselALL.UserClick());
    sfs::remove_all(folder);
    // A plain file takes the folder's name, so the print data has nowhere to go. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the click.
    std::ofstream(folder) << "keep";
    ASSERT_TRUE(d.Bprint.UserClick());
    EXPECT_TRUE(p.Shown(u"仮ﾌｧｲﾙを作成できませんでした！ ercode=-2"));
    EXPECT_FALSE(p.Shown(kCataloguePrintMessage));

    // Leaving the number edit gives its candidate; the text stays.
    ASSERT_TRUE(d.N8->UserClick());
    ASSERT_TRUE(d.Eznum.UserSetText(u"2002"));
    // Moving the focus away adds the candidate as Enter does, but the number stays in the edit,
    // where Enter would clear it.
    d.Ekensakukey.SetFocus();
    EXPECT_EQ(d.CLBkensakudata.Items().Lines(), V{u"2002,913/北の空,0,0"});
    EXPECT_EQ(d.Eznum.Text(), u"2002");
    d.CLBkensakudata.SetChecked(0, true);
    ASSERT_TRUE(d.Lkensakudatareset.UserClick());
    EXPECT_EQ(d.CLBkensakudata.Count(), 0);

    // The panel follows the left button.
    const int left = d.Pzkensaku.Left(), top = d.Pzkensaku.Top();
    ASSERT_TRUE(d.Pzkensaku.UserMouseDown(ui::MouseButton::kLeft, 10, 10));
    // The panel moves by the distance from the point pressed: 40 - 10 = 30 across and 25 - 10 = 15
    // down.
    ASSERT_TRUE(d.Pzkensaku.UserMouseMove(40, 25));
    ASSERT_TRUE(d.Pzkensaku.UserMouseUp(ui::MouseButton::kLeft, 40, 25));
    EXPECT_EQ(d.Pzkensaku.Left(), left + 30);
    EXPECT_EQ(d.Pzkensaku.Top(), top + 15);
    ASSERT_TRUE(d.N8->UserClick());
    EXPECT_FALSE(d.Pzkensaku.Visible());

    // このメニューを終了する ends the program.
    ASSERT_TRUE(d.N11->UserClick());
  });
  // The failed print must leave the file that stood in its way as it was.
  EXPECT_EQ(p.drive.ReadBytes(u"C:\\BX4FPTMP"), "keep");
  EXPECT_FALSE(d.Visible());
  EXPECT_TRUE(p.app->Terminated() || !p.app->MainForm()->Visible());
}

TEST_F(HoldingsDialog, ItemOrderTheQuestionTheListsMarksTouchAndTheSmallerCommands) {
  // This file has to be there before Start; the image and the gesture panel are then expected to
  // be visible.
  p.WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,0", u"4,1", u"9,1"});
  TSiryouDialog& d = Start();
  InDialog(d, [&] {
    EXPECT_TRUE(d.Image1.Visible());
    EXPECT_TRUE(d.Pgesture1.Visible());
    Range(d, u"2001", u"2004");
    ASSERT_TRUE(d.BselALL.UserClick());
    ASSERT_EQ(d.LBsiryou.Count(), 5);
    // The output list's marks, and the list's top line by the gesture panel.
    ASSERT_TRUE(d.LselallO.UserClick());
    // Marking all skips index 0, the heading, so a deletion of the marked lines cannot take it.
    EXPECT_EQ(d.LBsiryou.SelectedIndexes(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(d.LselcanO.UserClick());
    EXPECT_EQ(d.LBsiryou.SelCount(), 0);
    ASSERT_TRUE(d.Pgesture1.UserGesture(ui::kGestureUp));
    EXPECT_EQ(d.LBsiryou.TopIndex(), 0);

    // Moving a chosen item, not past either end.
    ASSERT_TRUE(d.syuturyokumodo1->UserClick());
    ASSERT_TRUE(d.LBkoumoku.UserSelect(3));
    ASSERT_TRUE(d.LBoutkm.UserSelect(2));
    EXPECT_TRUE(d.Boutdel.Enabled());
    // The item starts at index 2, so two clicks bring it to the top and the third must change
    // nothing. The selection moves with it, which lets the next button move the same item.
    ASSERT_TRUE(d.BBkmup.UserClick());
    ASSERT_TRUE(d.BBkmup.UserClick());
    ASSERT_TRUE(d.BBkmup.UserClick());
    EXPECT_EQ(d.LBoutkm.Items().Lines(), (V{u"04,著者", u"01,登録番号", u"02,タイトル"}));
    EXPECT_EQ(d.LBoutkm.ItemIndex(), 0);
    ASSERT_TRUE(d.BBkmdown.UserClick());
    EXPECT_EQ(d.LBoutkm.Items().Lines(), (V{u"01,登録番号", u"04,著者", u"02,タイトル"}));
    // No to the question keeps the output list as it is.
    p.view->QueueAnswer(ui::Answer::kNo);
    ASSERT_TRUE(d.BoutmodeOK.UserClick());
    EXPECT_TRUE(p.Shown(kOutputResetQuestion));
    EXPECT_EQ(d.LBsiryou.Count(), 5);
    EXPECT_TRUE(d.Pomode.Visible());
    // Removes the selected item, 04, and leaves two; the count is read after the dialog closes, as
    // the list outlives it.
    ASSERT_TRUE(d.Boutdel.UserClick());
  });
  EXPECT_EQ(d.LBoutkm.Count(), 2);
  InDialog(d, [&] {
    ASSERT_TRUE(d.Lfpdownload.UserClick());
    ASSERT_FALSE(p.opened.empty());
    EXPECT_NE(p.opened.back().find(u"/UpdateMenu/bx4fpmoku.ods"), std::u16string::npos);
    // Text put in by hand, so that the mouse leaving the link has something to clear.
    d.SBhelp.SetSimpleText(u"web");
    ASSERT_TRUE(d.Lidhttp.UserMouseLeave());
    EXPECT_EQ(d.SBhelp.SimpleText(), u"");
    ASSERT_TRUE(d.N25->UserClick());
    // Read inside the body, since InDialog sets its own modal result as soon as the body returns.
    EXPECT_EQ(d.GetModalResult(), ui::kMrCancel);
  });
}

TEST_F(HoldingsDialog, NewArrivalsListedNewestFirstOrTheirMessage) {
  TSiryouDialog& d = Start();
  ui::MenuItem* all = d.MainMenu1.Find(u"N214");
  ui::MenuItem* fifty = d.MainMenu1.Find(u"N211");
  // Find gives a pointer, so both are checked before the first use.
  ASSERT_NE(all, nullptr);
  ASSERT_NE(fifty, nullptr);
  EXPECT_EQ(all->Caption(), u"全て");
  InDialog(d, [&] {
    ASSERT_TRUE(all->UserClick());
    EXPECT_TRUE(p.Shown(u"新着データはありません。"));
  });
  std::string entries;
  for (int32_t n : {2001, 2002, 2003, 2004}) {
    runtime::NewArrivalEntry e;
    e.registrationNumber = n;
    // Each entry is encoded by itself and appended, so the file is the plain joining of the
    // encoded entries.
    entries += runtime::EncodeNewArrivals({e});
  }
  // Written after the forms exist and after the first click found nothing, so the second click has
  // to read the file anew.
  p.drive.WriteBytes(u"D:\\BXDAT\\新着41.bxi", entries);
  InDialog(d, [&] {
    ASSERT_TRUE(fifty->UserClick());
    EXPECT_TRUE(p.Shown(u"新着データの表示は、「並べ替え」や▼▲の機能は利用できません。"));
    EXPECT_EQ(d.CBsort.ItemIndex(), 3);
    // Acceptance dates newest first; 2004 has none.
    EXPECT_EQ(Numbers(d), (V{u"002003", u"002002", u"002001", u"002004"}));
    EXPECT_EQ(d.Lselnum.Caption(), u"4");
  });
}

TEST(HoldingRows, MarkedRowsRemovedAndTheRestRenumbered) {
  std::vector<std::vector<std::u16string>> rows;
  for (const char16_t* n : {u"a", u"b", u"c", u"d"}) rows.push_back({u"?", n});
  // One mark a row, in the same order. Row b alone is unmarked, and it has to move up past the
  // removed a.
  std::vector<bool> marks = {true, false, true, true};
  RemoveMarkedRows(rows, marks);
  ASSERT_EQ(rows.size(), 1u);
  // Column 0 is written afresh from 1, so the question mark is replaced while the number in column
  // 1 moves along unchanged.
  EXPECT_EQ(rows[0], (V{u"1", u"b"}));
  // The marks keep their length of four and are all cleared, so no old mark falls on a row that
  // moved up.
  EXPECT_EQ(marks, (std::vector<bool>{false, false, false, false}));
}

}  // namespace
}  // namespace catalogue::siryou
