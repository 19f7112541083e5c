// The new-arrivals dialog of bx41siryou in this process, headless: what the
// buttons do to the grid and the file, the save's refusals and the import.
#include "catalogue/siryou/new_arrivals_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/siryou/main_form.h"
#include "platform/fs/durability.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/text/search.h"
#include "platform/ui/gesture.h"
#include "platform/ui/headless.h"
#include "runtime/records/arrival_lists.h"
#include "testkit/bytes.h"
#include "testkit/form_program.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;
// The list file both the dialog and the tests use; D: here is a folder of the test's temporary
// drive.
constexpr std::u16string_view kArrivalsFile = u"D:\\BXDAT\\新着41.bxi";

// Makes the bytes of a list file from registration numbers alone. The other fields keep their
// defaults, so years, classes and dates seen in the grid cannot come from what a test passes in
// here.
std::string Arrivals(std::initializer_list<int32_t> numbers) {
  std::vector<runtime::NewArrivalEntry> entries;
  for (int32_t n : numbers) {
    runtime::NewArrivalEntry e;
    e.registrationNumber = n;
    entries.push_back(e);
  }
  return runtime::EncodeNewArrivals(entries);
}

// Reads the file back in its stored order, so a comparison also checks the order of entries and
// not just which ones survived.
std::vector<int32_t> ArrivalNumbers(const testkit::TempDrive& drive) {
  std::vector<int32_t> out;
  for (const runtime::NewArrivalEntry& e : runtime::DecodeNewArrivals(drive.ReadBytes(kArrivalsFile)))
    out.push_back(e.registrationNumber);
  return out;
}

// Puts a small catalogue on the temporary drive before any form exists. A test then writes its
// list file, calls Start once and enters the dialog through InDialog, as often as it needs.
class NbookDialog : public ::testing::Test {
 protected:
  NbookDialog() {
    data.Control(5, 8001, 8);
    data.States({{2001}, {2002}, {2003}});
    data.Holding(2001, testing::kHolding2001);
    data.Bib(2001, testing::kBib2001);
    // 2002 gets a title but no acceptance date, so it sorts behind the dated 2001 (2020/07/04) and
    // 2003 (2021/4/5).
    data.TitledPair(2002, u"二の本");
    data.Holding(2003, u"00,002003,$bE,$u2021/4/5,$B12:郷土,$q3:雑誌,$$");
    data.Bib(2003, u"00,002003,$T1海辺の図鑑,$A1川口,$Pみなと社,$p2019.3,$b480,$$");
  }
  // Builds the forms and shows the main one, but does not open the dialog: the reference is for
  // use inside InDialog. Settings files must be on the drive before this call. The list file is
  // read at each opening, so it can still be changed afterwards.
  TNbookDialog& Start() {
    CreateForms(*p.app);
    p.app->MainForm()->Show();
    return static_cast<TNbookDialog&>(*p.app->FindForm(u"TNbookDialog"));
  }
  // Opens the dialog from the list dialog's menu and runs `body` in it.
  void InDialog(TNbookDialog& d, const std::function<void()>& body) {
    // The checks of a test sit in a callback. Without this flag a dialog that never opened would
    // skip them all and the test would still pass.
    bool ran = false;
    // Handlers are registered before the click that needs them. The chain is then N27 on the main
    // form, the list dialog's handler, N20, this handler, the body, and BBclose to end the dialog.
    p.view->OnModal(u"TNbookDialog", [&](ui::Form&) {
      ran = true;
      body();
      d.BBclose.UserClick();
    });
    auto& list = static_cast<TSiryouDialog&>(*p.app->FindForm(u"TSiryouDialog"));
    p.view->OnModal(u"TSiryouDialog", [&](ui::Form&) { ASSERT_TRUE(list.N20->UserClick()); });
    static_cast<TMainForm&>(*p.app->MainForm()).N27->UserClick();
    EXPECT_TRUE(ran);
  }

  // The clock is fixed at 2021-04-15 10:00, so nothing depends on the day of the run. Members are
  // built in order of declaration: this one must stay above the catalogue, which is written on its
  // drive.
  testkit::FormProgram p{"bx41siryou", "24", text::DateTime{2021, 4, 15, 10, 0, 0, 0, 4}};
  CatalogueFixture data{p.drive.Host(u"D:\\")};
};

// Five entries, each with another fate: 2001 and 2002 are shown, 2005 has no title, 7001 cannot be
// read and 8001 has no record written. Only what cannot be read is carried over unseen by the
// save; 2005 and 8001 drop out of the file.
TEST_F(NbookDialog, LoadMarkDeleteAndSave) {
  data.States({{2005}, {7001}, {8001}});
  data.Holding(2005, u"00,002005,$G5,$$");
  data.Bib(2005, u"00,002005,$A1誰か,$$");
  // A folder where the data file would be makes the read of 7001 fail, which is different from a
  // record that is not there.
  std::filesystem::create_directories(p.drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn7"));
  p.drive.WriteBytes(kArrivalsFile, Arrivals({2001, 2002, 2005, 7001, 8001}));
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    EXPECT_EQ(d.Lnbooknum.Caption(), u"2");
    EXPECT_EQ(d.CBsort.Text(), kInitialSortItem);
    // Loading is no edit, so there is nothing to save yet.
    EXPECT_FALSE(d.Bsavenbook.Enabled());
    // Newest acceptance date first: 2002 has none.
    EXPECT_EQ(d.SGnbook.Cell(1, 0), u"002001");
    EXPECT_EQ(d.SGnbook.Cell(6, 0), u"2020/07/04");
    EXPECT_EQ(d.SGnbook.Cell(14, 0), u"北村みどり");
    EXPECT_EQ(d.SGnbook.Cell(1, 1), u"002002");
    ASSERT_TRUE(d.SGnbook.UserSelectRow(1));
    // Selecting a row marks it by an asterisk before its row number; the number itself stays.
    EXPECT_EQ(d.SGnbook.Cell(0, 1), u"*2");
    ASSERT_TRUE(d.Bdelsel.UserClick());
    EXPECT_EQ(d.Lnbooknum.Caption(), u"1");
    EXPECT_EQ(d.SGnbook.Cell(1, 1), u"");
    ASSERT_TRUE(d.Bsavenbook.UserClick());
    EXPECT_FALSE(d.Bsavenbook.Enabled());
    // 2002 went by the deletion, while 7001 is still in the file although the grid never showed
    // it.
    EXPECT_EQ(ArrivalNumbers(p.drive), (std::vector<int32_t>{2001, 7001}));
  });
  EXPECT_TRUE(std::filesystem::exists(p.drive.Host(u"C:\\BX41LENV\\BXZ\\bxz_siryou_4.txt")));
}

TEST_F(NbookDialog, DuplicatesUndoAndTheSavesThatCannotBeMade) {
  // Three times 2001 and twice 2002: five rows, of which two remain once the duplicates go.
  p.drive.WriteBytes(kArrivalsFile, Arrivals({2001, 2002, 2001, 2001, 2002}));
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    ASSERT_TRUE(d.BdelDupri.UserClick());
    EXPECT_EQ(d.Lnbooknum.Caption(), u"2");
    EXPECT_EQ(d.CBsort.ItemIndex(), 0);
    EXPECT_TRUE(d.Bsavenbook.Enabled());
    // The undo brings back all five rows. The last is again 2002, so the order is right as well as
    // the count.
    ASSERT_TRUE(d.Ldelcan.UserClick());
    EXPECT_EQ(d.Lnbooknum.Caption(), u"5");
    EXPECT_EQ(d.SGnbook.Cell(1, 4), u"002002");

    // Another terminal saved meanwhile: refused, the file as it was.
    const std::string other = Arrivals({2002});
    // The new content does not begin with the entries that were loaded, so it cannot be taken for
    // the old list with something appended.
    p.drive.WriteBytes(kArrivalsFile, other);
    ASSERT_TRUE(d.Bsavenbook.UserClick());
    EXPECT_TRUE(p.Shown(kNewArrivalStale));
    EXPECT_TRUE(testkit::BytesEqual(other, p.drive.ReadBytes(kArrivalsFile)));
    EXPECT_EQ(d.SGnbook.Cell(1, 4), u"002002");
    // The button stays enabled because the edit is still only in the grid.
    EXPECT_TRUE(d.Bsavenbook.Enabled());

    // A folder in the file's place: the failure, its record, the grid kept.
    std::filesystem::remove(p.drive.Host(kArrivalsFile));
    // The file has to go first, as a folder cannot be made over it. The inner "x" keeps the folder
    // from being empty, so a plain delete or a rename onto it fails too.
    std::filesystem::create_directories(p.drive.Host(kArrivalsFile) / "x");
    ASSERT_TRUE(d.Bsavenbook.UserClick());
    EXPECT_TRUE(p.Shown(kNewArrivalNotSaved));
    EXPECT_TRUE(std::filesystem::is_directory(p.drive.Host(kArrivalsFile) / "x"));
    EXPECT_EQ(d.Lnbooknum.Caption(), u"5");
  });
  bool logged = false;
  // The detail is the result, then number and class group of the first row: 2001 with group 0,
  // since the entries were written with numbers only.
  for (const testkit::LoggedRecord& r : p.Records())
    logged = logged || (r.code == u"626" && r.message == u"新着記録失敗" && r.detail == u"-1，2001/0");
  EXPECT_TRUE(logged);
}

// The grid holds 5000 rows. With 4999 filled, one of three candidates fits and the other two must
// still be in the list for the user.
TEST_F(NbookDialog, CandidatesBeyondFiveThousandRowsStayInTheList) {
  // 4999 usable entries over 260 titled records.
  data.Control(260, 260, 0);
  std::vector<runtime::NewArrivalEntry> entries;
  for (int32_t n = 1; n <= 260; ++n) {
    data.State({n});
    data.TitledPair(n, u"本");
  }
  for (int i = 0; i < 4999; ++i) {
    runtime::NewArrivalEntry e;
    // Runs through 1 to 260 again and again: i = 259 gives 260 and i = 260 gives 1. Loading keeps
    // repeated numbers as rows of their own, so few records fill the grid.
    e.registrationNumber = i % 260 + 1;
    entries.push_back(e);
  }
  p.drive.WriteBytes(kArrivalsFile, runtime::EncodeNewArrivals(entries));
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    EXPECT_EQ(d.Lnbooknum.Caption(), u"4999");
    ASSERT_TRUE(d.Ltuika.UserClick());
    EXPECT_TRUE(d.Pzkensaku.Visible());
    // Each number entered adds one line at the end of the candidate list, so 2003 is on top and
    // the first to go in.
    for (const char16_t* n : {u"2003", u"2002", u"2001"}) {
      d.Eznum.SetText(n);
      d.EznumEnter();
    }
    ASSERT_EQ(d.LBkensakudata.Count(), 3);
    ASSERT_TRUE(d.Bznumtuika.UserClick());
    EXPECT_TRUE(p.Shown(kCandidatesLeft));
    EXPECT_EQ(d.Lnbooknum.Caption(), u"5000");
    // Row index 4999 is the last of the 5000. A candidate found by number brings it without
    // leading zeros, unlike the "002003" of a loaded row.
    EXPECT_EQ(d.SGnbook.Cell(1, 4999), u"2003");
    ASSERT_EQ(d.LBkensakudata.Count(), 2);
    // The comma is part of the comparison, so a longer number beginning with 2002 would not match.
    EXPECT_EQ(text::Copy(d.LBkensakudata.Item(0), 1, 5), u"2002,");
  });
}

TEST_F(NbookDialog, TheImportAppendsAndReloads) {
  // With this state 4000 is not accepted, so the import takes one of the two old entries.
  data.States({{4000, 0}});
  p.drive.WriteBytes(kArrivalsFile, "");
  std::string old;
  for (int32_t n : {2003, 4000}) {
    // An old entry is 8 bytes: the number, lowest byte first, then four more bytes. 2003 is 0x7D3
    // and becomes D3 07 00 00.
    for (int i = 0; i < 4; ++i) old += char((uint32_t(n) >> (8 * i)) & 0xff);
    old += std::string(4, '\0');
  }
  p.drive.WriteBytes(u"D:\\USB\\新着", old);
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    EXPECT_FALSE(d.Lconvert.Visible());
    EXPECT_EQ(d.Lnbooknum.Caption(), u"0");
    // The label Lconvert is hidden here, so the test shows the panel, fills in the path and
    // enables the buttons itself.
    d.Pconvert.SetVisible(true);
    EXPECT_FALSE(d.Bconvertexe.Enabled());
    d.Econvertfile.SetText(u"D:\\USB\\新着");
    d.Bconvertexe.SetEnabled(true);
    d.Bconvertcan.SetEnabled(true);
    ASSERT_TRUE(d.Bconvertexe.UserClick());
    EXPECT_TRUE(p.Shown(u"新着データを 1件 追加しました。\n新着データを再読み込みします。"));
    // The row is there without reopening the dialog: the import reloads the grid from the file it
    // has just extended.
    EXPECT_EQ(d.Lnbooknum.Caption(), u"1");
    EXPECT_EQ(d.SGnbook.Cell(1, 0), u"002003");
    // A successful import puts the panel away and clears the path.
    EXPECT_FALSE(d.Pconvert.Visible());
    EXPECT_EQ(d.Econvertfile.Text(), u"");
  });
  EXPECT_EQ(ArrivalNumbers(p.drive), std::vector<int32_t>{2003});
}

TEST_F(NbookDialog, PagingAndGestures) {
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    // A page is ten rows, so going up from row 5 would end at -5 and is held at 0. One page by the
    // button and one by the gesture then give 20.
    d.SGnbook.SetTopRow(5);
    ASSERT_TRUE(d.Bup.UserClick());
    EXPECT_EQ(d.SGnbook.TopRow(), 0) << "not below the first row";
    ASSERT_TRUE(d.Bdown.UserClick());
    ASSERT_TRUE(d.UserGesture(ui::kGestureDown));
    EXPECT_EQ(d.SGnbook.TopRow(), 20);
    ASSERT_TRUE(d.UserGesture(ui::kGestureUp));
    EXPECT_EQ(d.SGnbook.TopRow(), 10);
    const int w = d.Width();
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleLeft));
    EXPECT_EQ(d.Width(), w) << "never below the size at creation";
    ASSERT_TRUE(d.UserGesture(ui::kGestureSemiCircleRight));
    // Growing multiplies the width by 1.2 and cuts off the fraction, so the expected value is cut
    // in the same way.
    EXPECT_EQ(d.Width(), static_cast<int>(w * 1.2));
    const int left = d.SGnbook.LeftCol();
    d.UserGesture(ui::kGestureLeft);
    d.UserGesture(ui::kGestureRight);
    EXPECT_EQ(d.SGnbook.TopRow(), 10);
    EXPECT_EQ(d.SGnbook.LeftCol(), left) << "left and right do nothing";
  });
}

// The grid follows the window by its row of the grid family: half as large
// again in both directions gives its design sizes times 1.5, and the
// design size gives them back.
TEST_F(NbookDialog, AResizedWindowRescalesTheGrid) {
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    const int width = d.SGnbook.Width(), height = d.SGnbook.Height(), title = d.SGnbook.ColWidth(2);
    const int w = d.Width(), h = d.Height();
    // The call takes the outer size, but the grid follows the client area. Adding half the client
    // size makes exactly that area 1.5 times as large, as the window's borders do not grow with
    // it.
    d.UserResize(w + d.ClientWidth() / 2, h + d.ClientHeight() / 2);
    EXPECT_EQ(d.SGnbook.Width(), width * 3 / 2);
    EXPECT_EQ(d.SGnbook.Height(), height * 3 / 2);
    EXPECT_EQ(d.SGnbook.ColWidth(2), title * 3 / 2);
    // The design row height of 18 times 1.5.
    EXPECT_EQ(d.SGnbook.DefaultRowHeight(), 27);
    d.UserResize(w, h);
    EXPECT_EQ(d.SGnbook.Width(), width);
    EXPECT_EQ(d.SGnbook.Height(), height);
    EXPECT_EQ(d.SGnbook.ColWidth(2), title);
    EXPECT_EQ(d.SGnbook.DefaultRowHeight(), 18);
  });
}

TEST_F(NbookDialog, AfterARefusedSaveTheNextOpenReloads) {
  p.drive.WriteBytes(kArrivalsFile, Arrivals({2001, 2002}));
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    EXPECT_EQ(d.Lnbooknum.Caption(), u"2");
    // Longer than the loaded list but with 2003 in front, so it counts as rewritten and not as
    // appended to.
    p.drive.WriteBytes(kArrivalsFile, Arrivals({2003, 2002, 2001}));
    ASSERT_TRUE(d.SGnbook.UserSelectRow(0));
    ASSERT_TRUE(d.Bdelsel.UserClick());
    ASSERT_TRUE(d.Bsavenbook.UserClick());
    EXPECT_TRUE(p.Shown(kNewArrivalStale));
    // One row is left of the two loaded: the refusal keeps the user's edit on screen.
    EXPECT_EQ(d.Lnbooknum.Caption(), u"1");
  });
  // The kept edit lasts only until the dialog closes. The second opening shows the other
  // terminal's three entries, with 2003 first for its newer acceptance date.
  InDialog(d, [&] {
    EXPECT_EQ(d.Lnbooknum.Caption(), u"3");
    EXPECT_EQ(d.SGnbook.Cell(1, 0), u"002003");
  });
  EXPECT_EQ(ArrivalNumbers(p.drive), (std::vector<int32_t>{2003, 2002, 2001}));
}

TEST_F(NbookDialog, SelectedCandidatesGoInFromTheLastSelected) {
  p.drive.WriteBytes(kArrivalsFile, Arrivals({2001}));
  TNbookDialog& d = Start();
  InDialog(d, [&] {
    ASSERT_TRUE(d.Ltuika.UserClick());
    d.LBkensakudata.SetItems(std::vector<std::u16string>{u"1,a,,,,,1,0,0,10,0,0,,,", u"2,b,,,,,2,0,0,10,0,0,,,",
                                                         u"3,c,,,,,3,0,0,10,0,0,,,x"});
    ASSERT_TRUE(d.LBkensakudata.UserSetSelection({0, 2}, 2));
    ASSERT_TRUE(d.BselkensakuADD.UserClick());
    EXPECT_EQ(d.SGnbook.Cell(0, 1), u"2");
    EXPECT_EQ(d.SGnbook.Cell(1, 1), u"3");
    // Field n of a candidate line goes to column n + 1, as column 0 holds the row number; the 15th
    // field ends in column 15.
    EXPECT_EQ(d.SGnbook.Cell(15, 1), u"x");
    EXPECT_EQ(d.SGnbook.Cell(1, 2), u"1");
    EXPECT_EQ(d.Lnbooknum.Caption(), u"3");
    EXPECT_EQ(d.LBkensakudata.Items().Lines(), std::vector<std::u16string>{u"2,b,,,,,2,0,0,10,0,0,,,"});
    EXPECT_TRUE(d.Bsavenbook.Enabled());
    // Lines of ten fields or fewer are passed over and leave the list.
    d.LBkensakudata.SetItems(std::vector<std::u16string>{u"9,short,,,,,,,,"});
    ASSERT_TRUE(d.Bznumtuika.UserClick());
    EXPECT_EQ(d.SGnbook.Cell(1, 3), u"");
    EXPECT_EQ(d.LBkensakudata.Count(), 0);
  });
}

// The drive refuses the data file of a save (read-only, full, no
// permission), with exclusive control off and on: each of the catalogue's
// saves says it failed with the drive's reason and leaves the file as it
// was. The lock files go on (the fault names the data file only).
class CatalogueSaveRefusal : public NbookDialog, public ::testing::WithParamInterface<std::tuple<const char16_t*, int>> {};

TEST_P(CatalogueSaveRefusal, IsToldWithTheDrivesReason) {
  const auto [mode, err] = GetParam();
  // Written before Start because the settings are read when the program comes up. The second value
  // is the exclusive mode: "3,1,5," turns it on.
  p.WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {mode});
  const std::string arrivals = Arrivals({2001, 2002, 2001});
  p.drive.WriteBytes(kArrivalsFile, arrivals);
  const std::u16string why = u"\n" + fs::RefusalText(err);
  TNbookDialog& d = Start();
  auto& main = static_cast<TMainForm&>(*p.app->MainForm());
  // Makes sure the mode arrived; otherwise the runs with exclusive control would quietly repeat
  // those without it.
  ASSERT_EQ(main.Skeleton().Services().values.ExclusiveMode, mode[2] - u'0');

  // The new-arrivals list, saved under its lock when exclusive control is on.
  InDialog(d, [&] {
    ASSERT_TRUE(d.BdelDupri.UserClick());
    ASSERT_TRUE(d.Bsavenbook.Enabled());
    // Set just before the click and cleared right after it, so that loading, the setup of later
    // steps and the other saves are not hit.
    fs::SetWriteFault(err, "新着41.bxi");
    ASSERT_TRUE(d.Bsavenbook.UserClick());
    fs::SetWriteFault(0, "");
    EXPECT_TRUE(p.Shown(std::u16string(kNewArrivalNotSaved) + why));
    EXPECT_TRUE(d.Bsavenbook.Enabled()) << "the edit is kept";
  });
  EXPECT_TRUE(testkit::BytesEqual(arrivals, p.drive.ReadBytes(kArrivalsFile)));
  // A failed save must give its lock back too, or the other terminals would be kept out.
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\BXGYO\\HAITA41\\新着41_H.txt"))) << "no lock left";

  // The earlier version's import appends to the same file.
  std::string old;
  for (int i = 0; i < 4; ++i) old += char((uint32_t(2003) >> (8 * i)) & 0xff);
  old += std::string(4, '\0');
  p.drive.WriteBytes(u"D:\\USB\\新着", old);
  InDialog(d, [&] {
    d.Pconvert.SetVisible(true);
    d.Econvertfile.SetText(u"D:\\USB\\新着");
    d.Bconvertexe.SetEnabled(true);
    fs::SetWriteFault(err, "新着41.bxi");
    ASSERT_TRUE(d.Bconvertexe.UserClick());
    fs::SetWriteFault(0, "");
    EXPECT_TRUE(p.Shown(std::u16string(kImportNotWritten) + why));
  });
  EXPECT_TRUE(testkit::BytesEqual(arrivals, p.drive.ReadBytes(kArrivalsFile)));

  // The catalogue's extraction mode (its file made at the start).
  const std::string catalogueMode = p.drive.ReadBytes(u"D:\\BXGYO\\BXI\\目録抽出41.csv");
  main.N2->UserClick();
  fs::SetWriteFault(err, "目録抽出41.csv");
  ASSERT_TRUE(main.Bmodesave.UserClick());
  fs::SetWriteFault(0, "");
  EXPECT_TRUE(p.Shown(std::u16string(kModeNotSavedMessage) + why));
  EXPECT_TRUE(main.Pmode.Visible()) << "the panel keeps its state";

  // The holdings list's extraction mode and output items.
  auto& list = static_cast<TSiryouDialog&>(*p.app->FindForm(u"TSiryouDialog"));
  bool ran = false;
  // Registered before N21 is clicked below, since the click runs this handler before it returns.
  p.view->OnModal(u"TSiryouDialog", [&](ui::Form&) {
    ran = true;
    ASSERT_TRUE(list.N9->UserClick());
    fs::SetWriteFault(err, "資料抽出41.csv");
    ASSERT_TRUE(list.Bselmodesave.UserClick());
    EXPECT_TRUE(p.Shown(std::u16string(kModeNotSaved) + why));
    ASSERT_TRUE(list.syuturyokumodo1->UserClick());
    ASSERT_TRUE(list.Pomode.Visible());
    fs::SetWriteFault(err, "資料出力41.csv");
    ASSERT_TRUE(list.Boutmodesave.UserClick());
    fs::SetWriteFault(0, "");
    EXPECT_TRUE(p.Shown(std::u16string(kItemsNotSaved) + why));
    list.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(main.N21->UserClick());
  EXPECT_TRUE(ran);
  // An ASSERT that fails inside the handler leaves only the handler, before its own reset. This
  // one keeps the fault from reaching the checks below and the next test.
  fs::SetWriteFault(0, "");
  EXPECT_EQ(p.drive.ReadBytes(u"D:\\BXGYO\\BXI\\目録抽出41.csv"), catalogueMode);
  // A refused save must not leave a new or half-written file behind either.
  for (const char16_t* file : {u"D:\\BXGYO\\BXI\\資料抽出41.csv", u"D:\\BXGYO\\BXI\\資料出力41.csv"})
    EXPECT_FALSE(std::filesystem::exists(p.drive.Host(file))) << text::ToUtf8(file);
}

// Two modes by three reasons give six runs.
INSTANTIATE_TEST_SUITE_P(ModesAndRefusals, CatalogueSaveRefusal,
                         ::testing::Combine(::testing::Values(u"3,0,5,", u"3,1,5,"),
                                            ::testing::Values(EROFS, ENOSPC, EACCES)));

}  // namespace
}  // namespace catalogue::siryou
