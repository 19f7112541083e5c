// The detail dialog in process and headless: its pages and modes, the
// fields a record fills, the loan panel and the number panel.
#include "search/skensaku/detail_dialog.h"

#include "runtime/web/build_check.h"
#include "search/skensaku/detail_lookups.h"
#include "search/skensaku/detail_outputs.h"
#include "search/skensaku/tests/detail_fixture.h"
#include "settings/files/password_scramble.h"

namespace search::skensaku {
namespace {

class DetailDialog : public DetailFixture {};

TEST_F(DetailDialog, TheWebModeSwapsTheLocalPageForTheOtherSchoolsPage) {
  Start();
  TSyousaiDialog& d = Detail();
  EXPECT_EQ(d.Caption(), u"書誌検索・書誌詳細");
  ASSERT_EQ(d.PCbase.PageCount(), 4);
  EXPECT_FALSE(d.TSweb.TabVisible());
  EXPECT_TRUE(d.TSkobetu.TabVisible());
  // The grid has 1000 rows, numbered 0 to 999, and ten columns; the cells checked further down
  // rely on this size.
  EXPECT_EQ(d.SGdata.ColCount(), 10);
  EXPECT_EQ(d.SGdata.RowCount(), 1000);
  EXPECT_EQ(d.Epass.PasswordChar(), u'*');
  EXPECT_FALSE(d.Pbangou.Visible());

  d.SetDetailWebMode(true);
  EXPECT_TRUE(d.TSweb.TabVisible());
  EXPECT_FALSE(d.TSkobetu.TabVisible());
  EXPECT_EQ(d.Label2.Caption(), u"WEBを検索");
  for (ui::Control* c : std::initializer_list<ui::Control*>{&d.Lznum, &d.CBzyoseki, &d.Bnii, &d.Paozora, &d.Btenkyo1,
                                                             &d.Btenkyo2, &d.Btenkyo3, &d.Bdelsyosi, &d.Bhenkou})
    EXPECT_FALSE(c->Visible()) << text::ToCp932(c->Name());
  // Cells are addressed column first, so this is column 5 in the last row. It shows that the
  // clearing runs to the end of the grid, while the second cell, in column 6, must be left alone.
  d.SGdata.SetCell(5, 999, u"2");
  d.SGdata.SetCell(6, 15, u"015");
  // Entering the other schools' page starts its search with an empty grid.
  ASSERT_TRUE(d.PCbase.UserSelect(3));
  EXPECT_EQ(d.SGdata.Cell(5, 999), u"");
  EXPECT_EQ(d.SGdata.Cell(6, 15), u"015") << "the school directory stays";

  // Leaving the web mode while its page is open also has to move the dialog to a page that is
  // still visible, here the basic one.
  d.SetDetailWebMode(false);
  EXPECT_FALSE(d.TSweb.TabVisible());
  EXPECT_EQ(d.PCbase.ActivePage(), &d.TSkihon);
  EXPECT_EQ(d.Label2.Caption(), u"登録番号:");
  EXPECT_TRUE(d.Bhenkou.Visible());
}

}  // namespace
}  // namespace search::skensaku

namespace search::skensaku {
namespace {

class HitListAndDetail : public DetailFixture {
 protected:
  // 2345 has every field the tests look at, while 2346 has neither a classification nor a holding
  // text, so its columns for those stay blank. No state is written for 777, which makes it the
  // number not in use.
  void Records() {
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines({u"9,1"}));
    Bib(2345, u",$T1銀河鉄道の夜,$A1宮沢　賢治,$b913.6,$p1989.7,$v2345");
    Holding(2345, u",$u20240401,$v2345");
    Bib(2346, u",$T1風の又三郎,$A1宮沢　賢治,$p2001.1,$v2346");
  }
  // Decodes the CP932 bytes and drops the line ends, so the tests compare plain lines.
  std::vector<std::u16string> FileLines(std::u16string_view path) {
    text::StringList l;
    l.SetText(drive.ReadCp932(path));
    return l.Lines();
  }
};

TEST_F(HitListAndDetail, TheGridFillsSortsWritesAndPrintsItsRows) {
  Records();
  TMainForm& form = Start();
  form.Ekeyword.SetText(u"宮沢,賢治");
  // Each row is a score, a six-digit registration number and a title. 777 stands in the middle on
  // purpose, so that the numbering has a row to skip between two real records.
  form.LBitiran.SetItems(std::vector<std::u16string>{u" 50 ,002345,銀河鉄道の夜", u" 50 ,000777,なし",
                                                     u" 50 ,002346,風の又三郎"});
  std::filesystem::create_directories(drive.Host(u"D:\\BX41\\Bin"));
  // Any bytes will do, because the test looks at the name handed to the open observer and not at
  // the content.
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx4fpsyosiken.ods", "template");
  // Counts the showings, because the checks inside the handler would silently be skipped if the
  // dialog never opened.
  int shown = 0;
  View().OnModal(u"TItiranDialog", [&](ui::Form&) {
    ++shown;
    TItiranDialog& d = HitList();
    EXPECT_EQ(d.Lkeyword.Caption(), u"宮沢,賢治");
    // The stored values are reformatted for the grid: $p1989.7 becomes 1989.07 and $u20240401
    // becomes 2024/04/01, with zeros filled in, so that the columns also sort correctly as text.
    EXPECT_EQ(d.SGitiran.RowCells(0), (std::vector<std::u16string>{u"0001", u"002345", u"銀河鉄道の夜", u"",
                                                                    u"宮沢　賢治", u"913.6", u"1989.07", u"2024/04/01",
                                                                    u"", u"", u"", u"", u"", u"0", u""}));
    EXPECT_EQ(d.SGitiran.Cell(0, 1), u"0003") << "a number not in use leaves a gap in the numbering";
    EXPECT_EQ(d.SGitiran.Cell(0, 2), u"");
    // The first argument is the column and the second the row: row 0 gets the even-row colour and
    // row 1 the default.
    EXPECT_EQ(d.SGitiranDrawCell(3, 0).fill, kEvenRowColour);
    EXPECT_EQ(d.SGitiranDrawCell(3, 1).fill, ui::kDefaultColor);

    // A click on the heading "出版年：" with 降順 chosen.
    ASSERT_TRUE(d.RBds.UserClick());
    // Descending by year puts 2001.01 before 1989.07, so 2346 moves from the third row to the
    // first.
    ASSERT_TRUE(d.L6.UserClick());
    EXPECT_EQ(d.SGitiran.Cell(1, 0), u"002346");
    EXPECT_EQ(d.SGitiran.Cell(13, 0), u"0");

    // The save button asks for its file name during the click, so the name has to be queued
    // beforehand.
    View().QueueFileName(u"D:\\out\\list.csv");
    ASSERT_TRUE(d.Bfile.UserClick());
    d.CBpre.SetChecked(true);
    ASSERT_TRUE(d.Bprint.UserClick());
    d.Close();
  });
  // Making the folder after the handler is registered is early enough, as the handler runs only
  // during the click below.
  std::filesystem::create_directories(drive.Host(u"D:\\out"));
  ASSERT_TRUE(form.Bitiran.UserClick());
  EXPECT_EQ(shown, 1);
  // The file follows the sorted grid, 0003 before 0001, and leaves out the blank row of 777. The
  // comma typed in the key is written full width, so the key stays one field of the line. The date
  // is the fixture's fixed clock, without leading zeros.
  EXPECT_EQ(FileLines(u"D:\\out\\list.csv"),
            (std::vector<std::u16string>{u"書誌検索結果一覧：,宮沢，賢治,2024/3/5",
                                         u"番号,登録番号,タイトル,シリーズ,著者,分類番号,出版年,受入年月日",
                                         u"0003,002346,風の又三郎,,宮沢　賢治,,2001.01,",
                                         u"0001,002345,銀河鉄道の夜,,宮沢　賢治,913.6,1989.07,2024/04/01"}));
  // The print passes its rows on through this file, and its first line treats the comma in the key
  // the same way.
  EXPECT_EQ(FileLines(u"C:\\BX4FPTMP\\syosikensakudata.$$$")[0], u"0,1,宮沢，賢治,2024/3/5");
  // One open for two commands: saving the list opens nothing, only the print does.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].second, u"Open");
  EXPECT_NE(opened[0].first.find(u"BX4fpsyosiken.ods"), std::u16string::npos);
  const std::vector<std::u16string> messages = Shown();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(u" に保存しました。"), std::u16string::npos);
  EXPECT_EQ(messages[1], kHitListPrintMessage);
}

// The name of the print data is taken by a directory that has another one inside, so neither
// writing a file nor a plain delete can claim it. The print must stop at that error, before it
// hands any template to the shell.
TEST_F(HitListAndDetail, APrintWhoseDataCannotBeWrittenOpensNothing) {
  Records();
  TMainForm& form = Start();
  form.LBitiran.SetItems(std::vector<std::u16string>{u" 50 ,002345,銀河鉄道の夜"});
  // An old print data name that cannot be replaced.
  std::filesystem::create_directories(drive.Host(u"C:\\BX4FPTMP") / "syosikensakudata.$$$" / "old");
  View().OnModal(u"TItiranDialog", [&](ui::Form&) {
    // An ASSERT that fails inside a handler leaves only the handler, so the messages and opened
    // targets are checked again after the dialog has closed.
    ASSERT_TRUE(HitList().Bprint.UserClick());
    HitList().Close();
  });
  ASSERT_TRUE(form.Bitiran.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"仮ﾌｧｲﾙを作成できませんでした！ ercode=-1"}));
  EXPECT_TRUE(opened.empty());
}

TEST_F(HitListAndDetail, TheDetailShowsARecordItsLoanAndWritesOnlyWhatWasRead) {
  Records();
  // Replaces the holding text that Records() wrote for 2345, adding the shop and another field.
  Holding(2345, u",$u20240401,$Mx:書店,$i4-00,$v2345");
  Loan(2345, 3, 0, 20240305);
  TMainForm& form = Start();
  form.Ekeyword.SetText(u"宮沢");
  int shown = 0;
  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    TSyousaiDialog& d = Detail();
    // Only the first showing runs the checks; another one would simply be closed, and the count
    // below would tell.
    if (shown++ == 0) {
      EXPECT_EQ(d.EbookN.Text(), u"銀河鉄道の夜");
      EXPECT_EQ(d.EwriterN.Text(), u"宮沢　賢治");
      EXPECT_EQ(d.Eukey.Text(), u"20240401");
      EXPECT_EQ(d.CBmise.Text(), u"x:書店");
      EXPECT_EQ(d.CBkasidasi.Text(), u"貸出中");
      // The due date is stored as the number 20240305, and the caption splits it into year, month
      // and day with the zeros kept.
      EXPECT_EQ(d.Lhenkigen.Caption(), u"2024年03月05日");
      EXPECT_EQ(d.Lznum.Caption(), u"2345");
      EXPECT_FALSE(d.Bdelsyosi.Visible()) << "a record with a title";
      // Written while 2345 is loaded. The second write goes to another name after the failed
      // lookup, so the two files show what the dialog held at each moment.
      EXPECT_EQ(d.WriteDetailFile(0, u"D:\\d1.csv"), 0);
      // A number not in use: nothing of the record before is written.
      d.Etourokubangou.SetText(u"777");
      d.ShowByRegistrationNumber();
      // A failed lookup has to empty the fields as well as the number box; otherwise the values of
      // 2345 would stay and be taken for those of 777.
      EXPECT_EQ(d.Etourokubangou.Text(), u"");
      EXPECT_EQ(d.EbookN.Text(), u"");
      // -1 is no selection, so the loan state of the earlier record is gone too.
      EXPECT_EQ(d.CBkasidasi.ItemIndex(), -1);
      // Writing with no record loaded still succeeds with 0; the difference shows only in the
      // content of the file.
      EXPECT_EQ(d.WriteDetailFile(0, u"D:\\d2.csv"), 0);
    }
    d.Close();
  });
  // Choosing a row in the hit list is what opens the detail, so the row is added first and then
  // selected.
  ASSERT_TRUE(form.LBitiran.AddItem(u" 50 ,002345,銀河鉄道の夜") >= 0);
  ASSERT_TRUE(form.LBitiran.UserSelect(0));
  EXPECT_EQ(shown, 1);
  const std::vector<std::u16string> d1 = FileLines(u"D:\\d1.csv");
  // Stops the test before the fixed positions below are read from a file that is too short.
  ASSERT_GE(d1.size(), 4u);
  EXPECT_EQ(d1[0], u"書誌検索結果詳細：,2024/3/5");
  EXPECT_EQ(d1[1], u"検索情報：,宮沢,2345,");
  EXPECT_EQ(d1[2], u"00,2345");
  // Each field is written as tag, comma, value, with the leading 1 of the value kept.
  EXPECT_EQ(d1[3], u"$T,1銀河鉄道の夜");
  // The full-width space between the two parts of the author's name is written as ＿. The position
  // is not fixed, so the whole list is searched.
  EXPECT_NE(std::find(d1.begin(), d1.end(), u"$A,1宮沢＿賢治"), d1.end());
  EXPECT_NE(std::find(d1.begin(), d1.end(), u"$u,20240401"), d1.end());
  // Just the two heading lines are left, and the second has an empty number where d1 has 2345.
  EXPECT_EQ(FileLines(u"D:\\d2.csv"), (std::vector<std::u16string>{u"書誌検索結果詳細：,2024/3/5", u"検索情報：,宮沢,,"}));

  // A row that is no hit, and no row at all.
  form.LBitiran.SetItems(std::vector<std::u16string>{u"x,y"});
  ASSERT_TRUE(form.LBitiran.UserSelect(0));
  EXPECT_EQ(Shown().back(), u"選択したデータは無効です！");
}

TEST_F(HitListAndDetail, AFileThatCannotBeWrittenAndAMissingTemplateSaySo) {
  Bib(2345, u",$T1銀河鉄道の夜,$v2345");
  TMainForm& form = Start();
  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    TSyousaiDialog& d = Detail();
    // The folder is never made, so the write fails and the message has to name the full path.
    View().QueueFileName(u"D:\\nofolder\\x.csv");
    ASSERT_TRUE(d.Bfile.UserClick());
    ASSERT_TRUE(d.Bprint.UserClick());
    d.Close();
  });
  form.ShowRecordDetail(2345);
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"D:\\nofolder\\x.csv に保存できませんでした！",
                                                  std::u16string(kDetailPrintMessage),
                                                  u"BX4fpsyosiken.xls を開けませんでした！"}));
  // The print data is written although the template cannot be opened afterwards. The key field is
  // empty because nothing was typed in the main window.
  EXPECT_EQ(FileLines(u"C:\\BX4FPTMP\\syosikensakudata.$$$")[0], u"1,0,2345,,2024/3/5");
  // The observer is told of the attempt even though the message list ends with a failure to open.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].second, u"open");
}

TEST_F(HitListAndDetail, TheNumberPanelReadsA64BitNumberModuloAMillion) {
  Records();
  TMainForm& form = Start();
  // Typed text, then the expected number label and box content. 9000002345 does not fit in 32
  // bits, and its remainder by 1000000 is 2345, which is the record shown. 0 and abc name no
  // record and stay in the box, whereas 777 is a valid number not in use and is cleared from it.
  // 2346 comes last because its title is checked after the loop.
  struct Case {
    std::u16string_view typed;
    std::u16string_view znum, box;
  } kCases[] = {{u"9000002345", u"2345", u"9000002345"}, {u"0", u"", u"0"}, {u"abc", u"", u"abc"},
                {u"777", u"", u""}, {u"2346", u"2346", u"2346"}};
  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    TSyousaiDialog& d = Detail();
    EXPECT_TRUE(d.Pbangou.Visible());
    EXPECT_TRUE(d.Bsmall.Visible());
    // The last search's key is not this mode's.
    EXPECT_EQ(d.Lkeyword.Caption(), u"");
    for (const Case& c : kCases) {
      SCOPED_TRACE(text::ToCp932(c.typed));
      ASSERT_TRUE(d.Etourokubangou.UserSetText(c.typed));
      // Every case runs in the same open dialog, so the empty labels after a successful case also
      // show that the earlier number is taken away.
      ASSERT_TRUE(d.UserKey(&d.Etourokubangou, ui::kKeyEnter, u'\r'));
      EXPECT_EQ(d.Lznum.Caption(), c.znum);
      EXPECT_EQ(d.Etourokubangou.Text(), c.box);
      // The key label follows the number only when a record was found.
      if (!c.znum.empty()) {
        EXPECT_EQ(d.Lkeyword.Caption(), c.znum);
      }
    }
    EXPECT_EQ(d.EbookN.Text(), u"風の又三郎");
    // The reset empties the record and the key label but leaves the panel usable, which the next
    // entry of 2346 shows.
    ASSERT_TRUE(d.Lbangoureset.UserClick());
    EXPECT_EQ(d.Lkeyword.Caption(), u"");
    EXPECT_EQ(d.EbookN.Text(), u"");
    ASSERT_TRUE(d.Etourokubangou.UserSetText(u"2346"));
    ASSERT_TRUE(d.UserKey(&d.Etourokubangou, ui::kKeyEnter, u'\r'));
    EXPECT_EQ(d.EbookN.Text(), u"風の又三郎");
    // The button folds the panel away and brings it back; while it is folded the caption is □.
    ASSERT_TRUE(d.Bsmall.UserClick());
    EXPECT_FALSE(d.Pbangou.Visible());
    EXPECT_EQ(d.Bsmall.Caption(), u"□");
    ASSERT_TRUE(d.Bsmall.UserClick());
    EXPECT_TRUE(d.Pbangou.Visible());
    // The panel's own close button ends the showing here, in place of the Close() other tests
    // call.
    ASSERT_TRUE(d.BBbangouclose.UserClick());
  });
  // A key left by an earlier search, so that the empty label in the handler proves a clearing and
  // not just a fresh dialog.
  Detail().Lkeyword.SetCaption(u"恐竜");
  ASSERT_TRUE(form.N2->UserClick());
  // The number mode must not outlast its showing, or the next ordinary detail would open with the
  // panel over it.
  EXPECT_EQ(Detail().Tag(), 0);
  EXPECT_FALSE(Detail().Pbangou.Visible());
}

TEST_F(HitListAndDetail, TheMasterPasswordShowsTheBorrower) {
  Records();
  Loan(2345, 1, 0, 20240305, 1007240012);
  // Records() gives 2346 no holding text, so one is added before its loan.
  Holding(2346, u",$v2346");
  Loan(2346, 1, 0, 20240305, 2007000005);
  // The password is stored scrambled in the user file, and the dialog is expected to hold it in
  // plain form once the program has started. The other line belongs to a different user and must
  // not be taken.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\scrt.bxi",
                   Cp932Lines({u"2,staff,x", u"3,master," + settings::ScramblePassword(u"Lib2024")}));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\S24"));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\T00"));
  // In these two numbers the fifth and sixth digits name the folder: 1007240012 lies in S24 and
  // 2007000005 in T00.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\S24\\1007240012", Cp932Lines({u"4,3", u"5,2", u"6,15", u"7,山田太郎"}));
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\T00\\2007000005", Cp932Lines({u"4,1,教頭", u"7,鈴木"}));
  TMainForm& form = Start();
  EXPECT_EQ(Detail().MasterPassword(), u"Lib2024");
  std::vector<std::u16string> labels;
  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    TSyousaiDialog& d = Detail();
    ASSERT_TRUE(d.PCbase.UserSelect(2));  // the copy and loan page
    // The wrong entry comes first and gives the message; the right one then fills the label. Both
    // must leave the box empty, so no typed password stays on the screen.
    for (std::u16string_view typed : {u"wrong", u"Lib2024"}) {
      ASSERT_TRUE(d.Epass.UserSetText(typed));
      ASSERT_TRUE(d.UserKey(&d.Epass, ui::kKeyEnter, u'\r'));
      EXPECT_EQ(d.Epass.Text(), u"");
    }
    // The label is copied before the close, since each showing fills it for its own borrower.
    labels.push_back(d.Lkasiinfo.Caption());
    d.Close();
  });
  form.ShowRecordDetail(2345);
  form.ShowRecordDetail(2346);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"1007240012/3年2組15席・山田太郎", u"2007000005/職員 教頭・鈴木"}));
  // Two showings with one wrong entry each make two messages; the right entry adds none.
  EXPECT_EQ(Shown(), (std::vector<std::u16string>(2, std::u16string(kMasterPasswordMessage))));
}

TEST_F(HitListAndDetail, WithoutAUserFileNoPasswordMatches) {
  Records();
  Loan(2345, 1, 0, 20240305, 1007240012);
  TMainForm& form = Start();
  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    TSyousaiDialog& d = Detail();
    // The box is left empty on purpose. With no user file there is no master password, and an
    // empty entry must not count as equal to that missing one.
    ASSERT_TRUE(d.UserKey(&d.Epass, ui::kKeyEnter, u'\r'));
    EXPECT_EQ(d.Lkasiinfo.Caption(), u"");
    d.Close();
  });
  form.ShowRecordDetail(2345);
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{std::u16string(kMasterPasswordMessage)}));
}

TEST_F(HitListAndDetail, OpenBooksAndAuthoritiesOpenTheirAddresses) {
  Bib(2345, u",$T1銀河鉄道の夜,$A1宮沢　賢治,$K宮沢賢治--研究,$v2345");
  // Two entries with the same title, so the choice list has two rows. The second has 81a where a
  // number belongs.
  drive.WriteBytes(u"D:\\BXGYO\\aozora.txt",
                   Cp932Lines({u"銀河鉄道の夜,ぎんがてつどうのよる,81,456", u"銀河鉄道の夜,x,81a,1"}));
  TMainForm& form = Start();
  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    TSyousaiDialog& d = Detail();
    ASSERT_TRUE(d.BaozoraS.UserClick());
    ASSERT_TRUE(d.CBaozora.Enabled());
    EXPECT_EQ(d.CBaozora.Count(), 2);
    EXPECT_EQ(d.CBaozora.Text(), u"選択して下さい。");
    ASSERT_TRUE(d.CBaozora.UserSelect(0));
    // Choosing the entry with 81a opens nothing, which is why only three targets are expected
    // below for four choices and clicks.
    ASSERT_TRUE(d.CBaozora.UserSelect(1));
    ASSERT_TRUE(d.Btenkyo1.UserClick());
    ASSERT_TRUE(d.PCbase.UserSelect(1));  // the detailed record page
    ASSERT_TRUE(d.Btenkyo3.UserClick());
    d.Close();
  });
  form.ShowRecordDetail(2345);
  EXPECT_FALSE(Detail().CBaozora.Enabled()) << "emptied at the close";
  ASSERT_EQ(opened.size(), 3u);
  // The first number is filled up to six digits in the folder name, 81 to 000081, while 456 is
  // used as it stands.
  EXPECT_NE(opened[0].first.find(u"/cards/000081/card456.html"), std::u16string::npos);
  // The author is sent with the full-width space of the record, the %a1%a1 in the middle. The last
  // address has no such part, because the subject 宮沢賢治--研究 has no space and is sent only up to the
  // two hyphens.
  EXPECT_NE(opened[1].first.find(u"qw=%b5%dc%c2%f4%a1%a1%b8%ad%bc%a3&g=all"), std::u16string::npos);
  EXPECT_NE(opened[2].first.find(u"qw=%b5%dc%c2%f4%b8%ad%bc%a3&g=all"), std::u16string::npos);
}

}  // namespace
}  // namespace search::skensaku

namespace search::skensaku {
namespace {

class DetailWindows : public DetailFixture {};

TEST_F(DetailWindows, BothGridsTruncateTheirScaledSizesAndGesturesTurnThePages) {
  Start();
  TItiranDialog& list = HitList();
  list.ResizeKit1ExitResize(1.25, 1.5);
  // The products are cut off and not rounded: a height of 441 times 1.5 is 661.5 and gives 661,
  // and a column of 55 times 1.25 is 68.75 and gives 68.
  EXPECT_EQ(list.SGitiran.Width(), 1056);
  EXPECT_EQ(list.SGitiran.Height(), 661);
  EXPECT_EQ(list.SGitiran.DefaultRowHeight(), 30);
  EXPECT_EQ(list.SGitiran.ColWidth(1), 68);
  EXPECT_EQ(list.SGitiran.ColWidth(7), 90);
  EXPECT_EQ(list.SGitiran.ColWidth(12), 40);
  TSyousaiDialog& d = Detail();
  d.ResizeKit1ExitResize(1.25, 1.5);
  EXPECT_EQ(d.SGdata.Width(), 482);
  EXPECT_EQ(d.SGdata.Height(), 435);
  EXPECT_EQ(d.SGdata.DefaultRowHeight(), 27);
  EXPECT_EQ(d.SGdata.ColWidth(1), 188);
  EXPECT_EQ(d.SGdata.ColWidth(9), 75);

  View().OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    EXPECT_EQ(d.PCbase.ActivePage(), &d.TSkihon);
    ASSERT_TRUE(d.UserGesture(ui::kGestureLeft));
    EXPECT_EQ(d.PCbase.ActivePage(), &d.TSkobetu);
    ASSERT_TRUE(d.UserGesture(ui::kGestureRight));
    EXPECT_EQ(d.PCbase.ActivePage(), &d.TSkihon) << "from the third page back to the first";
    const int w = d.Width();
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleLeft));
    EXPECT_EQ(d.Width(), w) << "never below the size at creation";
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleRight));
    // One gesture enlarges by a fifth, and the cast repeats the same truncation.
    EXPECT_EQ(d.Width(), static_cast<int>(w * 1.2));
    ASSERT_TRUE(d.Ldownmacro.UserClick());
    // The check gesture closes the dialog, so the handler needs no Close(); the visibility is
    // checked after ShowModal returns.
    ASSERT_TRUE(d.UserGesture(ui::kGestureCheck));
  });
  Detail().ShowModal();
  EXPECT_FALSE(d.Visible());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, runtime::WebServerBase() + u"/Down/bx4fpsyosiken.xls");

  // The hit grid's scroll buttons.
  list.SGitiran.SetTopRow(990);
  list.BdownClick();
  EXPECT_EQ(list.SGitiran.TopRow(), 995);
  list.SGitiran.SetTopRow(10);
  list.BupClick();
  EXPECT_EQ(list.SGitiran.TopRow(), 0);
}

}  // namespace
}  // namespace search::skensaku
