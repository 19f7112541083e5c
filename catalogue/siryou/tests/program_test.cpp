// bx41siryou as a whole process on a drive laid out by scripts/install-drive,
// driven by a script under the headless view and under the Qt view off
// screen: what it shows, starts, opens, writes and logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <fstream>

#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;
using catalogue::siryou::testing::CatalogueFixture;
using testkit::Cp932Lines;
using testkit::ProgramRun;

// Column 1 of the data rows of a grid's state line, up to the first empty.
std::vector<std::string> Column1(const std::string& line) {
  std::vector<std::string> out;
  // The state line is read as plain text, without a JSON parser. The searched key is nine
  // characters long, so adding 9 puts the position on the opening bracket of the first row. A line
  // without cells gives an empty result.
  size_t at = line.find("\"cells\":[");
  if (at == std::string::npos) return out;
  at += 9;
  bool heading = true;
  while (at < line.size() && line[at] == '[') {
    // The row's first two strings.
    std::string cells[2];
    size_t p = at + 1;
    // Each pass takes one quoted string: p finds the opening quote and q runs to the closing one.
    // A backslash makes q jump two characters, so an escaped quote inside a cell does not end it.
    // The text is kept as escaped in the line.
    for (std::string& cell : cells) {
      p = line.find('"', p);
      size_t q = p + 1;
      while (q < line.size() && line[q] != '"') q += line[q] == '\\' ? 2 : 1;
      cell = line.substr(p + 1, q - p - 1);
      p = q + 1;
    }
    if (!heading) {
      // Data rows are filled from the top, so an empty number marks the end of the hits. The
      // heading row is never tested here, and a grid with only its heading gives an empty vector.
      if (cells[1].empty()) break;
      out.push_back(cells[1]);
    }
    heading = false;
    // A row is taken to end at the first bracket followed by a comma, so this pair must not occur
    // inside a cell text. After the last row the search finds the end of the whole cell array, or
    // nothing; the position is then not on an opening bracket and the loop stops.
    at = line.find("],", at);
    if (at == std::string::npos) break;
    at += 2;
  }
  return out;
}

// Lays out a fresh drive with a small catalogue for each test and offers the ways to run the
// program on it. Tests pass a script of user steps, then check the transcript, the files left on
// the drive and the log. Since the constructor cannot stop a test, each one begins by asserting
// the installed flag.
class SiryouProgramTest : public ::testing::Test {
 protected:
  // Both programs must be there, because some tests let bx41siryou start bx41ztouroku. The member
  // drive is already built when this initializer runs.
  SiryouProgramTest() : installed(drive.Installed("bx41siryou") && drive.Installed("bx41ztouroku")) {
    // Items 1 and 4 share one name under two codes, which is what makes extraction by code and by
    // name give different lists. Item 3 is quoted and holds a blank; the combo box is expected to
    // show it without the quotes.
    WriteLines("BXGYO/BXI/HIMOKU.csv", {"1,図書費", "2,学級費", "3,\"特別 予算\"", "4,図書費"});
    WriteLines("BXGYO/BXI/SIRYOU.csv", {"1,図書", "2,AV資料", "3,雑誌", "4,その他"});
    WriteLines("BXGYO/BXI/SYUBETU.csv", {"1,購入", "2,寄贈"});
    data.Control(5, 2004, 2);
    // The rows are chosen so that each filter splits them: 3 stays out of every main list checked
    // below, 2 goes when 抽出しない is chosen, 4 has zeros for its codes, and 2001 carries 30 February,
    // a date that does not exist. Changing one value here shifts the expected numbers of several
    // tests.
    data.States({{1, 1, 20210405, 1, 1, 1},
                 {2, 2, 20210410, 2, 1, 2},
                 {3, 4, 20210411, 1, 1, 1},
                 {4, 1, 20210412, 0, 0, 0},
                 {2001, 1, 20190230, 3, 2, 1},
                 {2002, 3, 19491201, 60, 1, 4}});
    for (int32_t n : {1, 2, 3, 4, 2002}) data.TitledPair(n, u"本");
    data.Holding(2001, catalogue::siryou::testing::kHolding2001);
    data.Bib(2001, catalogue::siryou::testing::kBib2001);
  }

  // The path is relative to the D folder, and callers reach the C drive with "../C/". The file is
  // replaced as a whole, in CP932. A folder that does not exist makes the write fail without a
  // report, so it has to be there first.
  void WriteLines(const std::string& rel, const std::vector<std::string>& lines) const {
    std::ofstream(drive.D(rel), std::ios::binary) << Cp932Lines(lines);
  }
  // Runs once with menu number 24, the one these tests use for a normal start; the test of a wrong
  // number calls drive.Run itself. Without env entries no view is named here.
  ProgramRun Start(const std::vector<std::string>& script, const std::vector<std::string>& env = {}) {
    return drive.Run("bx41siryou", {"24"}, script, env);
  }
  // The script under both views: the same state lines; the headless run.
  ProgramRun BothViews(const std::vector<std::string>& script, const std::function<void()>& before = {},
                       const std::function<void(const ProgramRun&)>& each = {}) {
    // Index 0 collects the headless run and index 1 the Qt run. Both work on the same drive, one
    // after the other, so files left by the first are still there for the second unless the before
    // callback resets them.
    std::vector<std::string> states[2];
    ProgramRun first;
    int view = 0;
    for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
      SCOPED_TRACE(ui);
      // Called once per view, ahead of the start, so that both runs can begin from the same files.
      // Anything the program writes and a test later compares between views belongs in this reset.
      if (before) before();
      // The programs it starts end at once, also under the Qt view.
      const std::string empty = drive.ScriptFile("children.txt", {});
      ProgramRun r = Start(script, {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztouroku=" + empty,
                                    "BX41_UI_SCRIPT_bx41ztksyuukei=" + empty});
      // Only non-fatal checks are possible here, since the fatal ASSERT macros need a function
      // that returns void. A failed run therefore still goes through the comparison below.
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_FALSE(r.Errors());
      for (const std::string& l : r.transcript)
        if (l.find("\"event\":\"error\"") != std::string::npos) ADD_FAILURE() << l;
      // A form's own line carries its place, which follows each view's desktop.
      for (const std::string& l : r.transcript)
        if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"bounds\"") == std::string::npos)
          states[view].push_back(l);
      // The callback has to see the run before it is moved into first on the next line. It is also
      // the only place where a test can look at the Qt run, as only the headless one is returned.
      if (each) each(r);
      if (view++ == 0) first = std::move(r);
    }
    // Compared line by line, naming the first place two lines differ.
    EXPECT_EQ(states[0].size(), states[1].size());
    // When the counts differ, the common part is still compared, which shows where the two views
    // began to part.
    for (size_t i = 0; i < states[0].size() && i < states[1].size(); ++i) {
      const std::string &a = states[0][i], &b = states[1][i];
      if (a == b) continue;
      size_t at = 0;
      while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
      // Shows up to 200 bytes starting 80 before the difference: at position 200 the cut begins at
      // 120, at position 50 it begins at 0. The position never exceeds the shorter line's length,
      // so substr cannot throw.
      ADD_FAILURE() << "state line " << i << " differs at " << at << ": " << a.substr(at > 80 ? at - 80 : 0, 200)
                    << " | " << b.substr(at > 80 ? at - 80 : 0, 200);
    }
    return first;
  }
  // The main form's own state lines.
  static std::vector<std::string> FormLines(const ProgramRun& r) {
    // These are just the lines that BothViews leaves out of its comparison, so a test that cares
    // about size or place must compare them within one run. The match is on the bounds key alone:
    // a dialog's own line is returned too, and a test with several forms has to filter by name.
    std::vector<std::string> out;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"bounds\"") != std::string::npos)
        out.push_back(l);
    return out;
  }
  // The SGdata and Lhitnum state lines of a run, in order.
  static std::vector<std::string> Lines(const ProgramRun& r, const std::string& control) {
    // Any control name works, not just those two. The form is not looked at, so SGdata of the main
    // form and SGdata of the holdings dialog would come back mixed in one list.
    std::vector<std::string> out;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"control\":\"" + control + "\"") != std::string::npos)
        out.push_back(l);
    return out;
  }

  // Must stay the first member: data is built from its D path and installed from its check, and
  // members are initialized in the order of their declaration.
  testkit::InstalledDrive drive;
  CatalogueFixture data{drive.D("")};
  bool installed = false;
};

TEST_F(SiryouProgramTest, StartShowsTheListsAndWritesTheDefaultMode) {
  ASSERT_TRUE(installed);
  const ProgramRun r = BothViews({"state TMainForm.CBhimoku", "state TMainForm.Llastzn", "state TMainForm.Lsortmode",
                                  "state TMainForm.Lmokumode", "state TMainForm.SGdata"});
  // The entry for all items comes before those read from HIMOKU.csv and is the one selected at the
  // start. Codes therefore match list positions here: position 4 is item 4.
  EXPECT_TRUE(r.State("CBhimoku", {R"("items":["通算目録（全費目）","1,図書費","2,学級費","3,特別 予算","4,図書費"],"index":0)"}));
  EXPECT_TRUE(r.State("Llastzn", {"\"text\":\"2004\""}));
  EXPECT_TRUE(r.State("Lsortmode", {"\"text\":\"登録番号－昇順\""}));
  EXPECT_TRUE(r.State("Lmokumode", {"資料種別=全資料；受入種別=全種別；費目抽出=費目ｺｰﾄﾞで；除籍=抽出；再抽出=しない；"
                                    "個別館不明=抽出；出力形式=詳細；価格形式=定価"}));
  EXPECT_TRUE(r.State("SGdata", {R"("cells":[["番号","蔵書番号","タイトル","シリーズ","巻次","著者","出版者","出版年","分類","図書記号","ページ","サイズ","定価","価格","費目","受入年月日","受入書店","受入種別","資料種別","原簿番号","ISBN"],)"}));
  // The fixture does not lay out this mode file, so its presence shows that the program itself
  // wrote it. The check runs after both views; the Qt run already found the file of the headless
  // run.
  EXPECT_EQ(testkit::HostBytes(drive.D("BXGYO/BXI/目録抽出41.csv")),
            Cp932Lines({"0,0", "1,0,0", "2,0,0", "3,0", "4,0", "5,0", "6,0", "7,1,1", "8,0", "9,1"}));
  EXPECT_TRUE(drive.HasLogRecord("24,103,002,メニュー起動,24"));
  EXPECT_TRUE(sfs::is_directory(drive.Root() / "C" / "BX4FPTMP"));
}

TEST_F(SiryouProgramTest, AnotherMenuNumberShowsTheMessageAndMakesNothing) {
  ASSERT_TRUE(installed);
  // Runs the program directly because Start fixes the menu number at 24. The refusal has to come
  // before any trace is left: no work folder, no log record and no start file.
  const ProgramRun r = drive.Run("bx41siryou", {"23"});
  EXPECT_TRUE(r.Shown("このメニューを単独で起動することはできません！"));
  EXPECT_FALSE(sfs::exists(drive.Root() / "C" / "BX4FPTMP"));
  EXPECT_TRUE(drive.LogRecords().empty());
  EXPECT_FALSE(sfs::exists(drive.D("BXGYO/KIDOU41/kidoumenu0.txt")));
}

TEST_F(SiryouProgramTest, ExtractionsByTheSelectionAreaAndTheMode) {
  ASSERT_TRUE(installed);
  // One process goes through all the steps, so options and ranges carry over from one extraction
  // to the next. Each state request for SGdata adds one grid to the list checked below; inserting
  // a step shifts the meaning of the later indexes.
  const ProgramRun r = BothViews({
      "click TMainForm.Bselect", "state TMainForm.SGdata", "state TMainForm.Lhitnum",
      // 抽出しない, then option 9 off as well.
      "menu TMainForm.N2", "click TMainForm.RBzyosekino", "click TMainForm.Bselect", "state TMainForm.SGdata",
      "menu TMainForm.N2", "click TMainForm.RBzyosekiok", "click TMainForm.CBhumei", "click TMainForm.Bselect",
      "state TMainForm.SGdata", "menu TMainForm.N2", "click TMainForm.CBhumei", "click TMainForm.Lpmodeclose",
      // The date range; a start date that is no date is emptied.
      "click TMainForm.CBdate", "set TMainForm.Estdate 2021/13", "key TMainForm.Estdate Enter",
      "state TMainForm.Estdate", "set TMainForm.Estdate 2021/4/6", "key TMainForm.Estdate Enter",
      "set TMainForm.Eeddate 2021/4/30", "key TMainForm.Eeddate Enter", "state TMainForm.SGdata",
      "click TMainForm.CBdate",
      // The number range 2002 to 2, then a zero.
      "click TMainForm.CBnum", "set TMainForm.Estnum 2002", "key TMainForm.Estnum Enter", "set TMainForm.Eednum 2",
      "key TMainForm.Eednum Enter", "state TMainForm.SGdata", "set TMainForm.Estnum 0", "key TMainForm.Estnum Enter",
      "click TMainForm.Bselect", "state TMainForm.Lhitnum", "state TMainForm.SGdata", "click TMainForm.CBnum",
      // Expense items by code and by name; an item with a blank.
      "select TMainForm.CBhimoku 4", "state TMainForm.SGdata", "menu TMainForm.N2", "click TMainForm.RBname",
      "click TMainForm.Lpmodeclose", "select TMainForm.CBhimoku 1", "select TMainForm.CBhimoku 4",
      "state TMainForm.SGdata", "menu TMainForm.N2", "click TMainForm.RBcode", "click TMainForm.Lpmodeclose",
      "select TMainForm.CBhimoku 3", "state TMainForm.SGdata",
  });
  using V = std::vector<std::string>;
  const std::vector<std::string> grids = Lines(r, "SGdata");
  const std::vector<std::string> counts = Lines(r, "Lhitnum");
  // Nine requests for the grid are in the script. The check is fatal because the lines below index
  // the vector directly.
  ASSERT_EQ(grids.size(), 9u);
  EXPECT_EQ(Column1(grids[0]), (V{"000001", "000002", "000004", "002001", "002002"}));
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_NE(counts[0].find("\"text\":\"5\""), std::string::npos);
  // Without withdrawn holdings number 2 goes. In the next grid the withdrawn ones are taken again
  // and CBhumei is off, so 2 is back and 4 is gone.
  EXPECT_EQ(Column1(grids[1]), (V{"000001", "000004", "002001", "002002"}));
  EXPECT_EQ(Column1(grids[2]), (V{"000001", "000002", "002001", "002002"}));
  EXPECT_TRUE(r.State("Estdate", {"\"text\":\"\""}));
  // The range is 6 to 30 April 2021. Number 1, of 5 April, lies one day before it; 2 and 4, of 10
  // and 12 April, are inside; 3, of 11 April, would fit by date but is left out as in every other
  // list.
  EXPECT_EQ(Column1(grids[3]), (V{"000002", "000004"}));
  // A start above the end is accepted: 2002 to 2 lists the same holdings as 2 to 2002, in
  // ascending order, and number 1 falls below the range.
  EXPECT_EQ(Column1(grids[4]), (V{"000002", "000004", "002001", "002002"}));
  // A start number of 0 is reported as -1 hits, which differs from a valid range that finds
  // nothing, and the old rows are cleared from the grid.
  EXPECT_NE(counts[1].find("\"text\":\"-1\""), std::string::npos);
  EXPECT_EQ(Column1(grids[5]), V{});
  // No holding has item 4 by code, yet 4 is listed, as its item is 0; it turns up under each of
  // the items chosen here. By name, number 1 joins it, because items 1 and 4 are both called 図書費.
  // Item 3 brings 2001. The script passes through item 1 so that picking 4 again is a change of
  // selection.
  EXPECT_EQ(Column1(grids[6]), V{"000004"});
  EXPECT_EQ(Column1(grids[7]), (V{"000001", "000004"}));
  EXPECT_EQ(Column1(grids[8]), (V{"000004", "002001"}));
}

TEST_F(SiryouProgramTest, AHoldingsBlockThatCannotBeReadDropsItsHits) {
  ASSERT_TRUE(installed);
  const ProgramRun r = BothViews({"click TMainForm.Bselect", "state TMainForm.SGdata"}, [&] {
    // The path of the block file becomes a folder with something in it, so it exists but cannot be
    // read as a file. Numbers 2001 and 2002 drop out, while 1, 2 and 4 come from elsewhere and
    // must still be listed.
    sfs::remove_all(drive.D("BXDAT/ZLDATA41/LSYOSIn2"));
    sfs::create_directories(drive.D("BXDAT/ZLDATA41/LSYOSIn2/x"));
  });
  EXPECT_EQ(Column1(Lines(r, "SGdata").at(0)), (std::vector<std::string>{"000001", "000002", "000004"}));
  EXPECT_TRUE(sfs::is_directory(drive.D("BXDAT/ZLDATA41/LSYOSIn2/x")));
}

TEST_F(SiryouProgramTest, MarksTheRegistrationCallAndTheStatistics) {
  ASSERT_TRUE(installed);
  // Grid row 0 is the heading, so row 4 of the list 1, 2, 4, 2001, 2002 is holding 2001. The
  // registration button is asked for twice, after row 4 and after row 2 was clicked two times, and
  // must be visible in one state and hidden in the other.
  const ProgramRun r = BothViews({
      "click TMainForm.Bselect", "row TMainForm.SGdata 4", "state TMainForm.SGdata", "state TMainForm.Btouroku",
      "row TMainForm.SGdata 2", "state TMainForm.SGdata", "row TMainForm.SGdata 2", "state TMainForm.Btouroku",
      "row TMainForm.SGdata 4", "click TMainForm.Btouroku", "state TMainForm.Lhitnum",
      "menu TMainForm.N2", "click TMainForm.BmkZT",
      "row TMainForm.SGdata 1", "click TMainForm.Breset", "click TMainForm.Btouroku",
      "state TMainForm", "gesture TMainForm 30", "gesture TMainForm 29", "state TMainForm", "gesture TMainForm 24",
  }, {}, [](const ProgramRun& run) {
    // The semicircles bring the form back to its creation size and place.
    ASSERT_EQ(FormLines(run).size(), 2u);
    // The comparison is made inside each run, since the place may differ between the two views.
    EXPECT_EQ(FormLines(run)[0], FormLines(run)[1]);
  });
  const std::vector<std::string> grids = Lines(r, "SGdata");
  ASSERT_EQ(grids.size(), 2u);
  // The marked row's text is red.
  EXPECT_NE(grids[0].find(R"(["FF0000","FF0000","FF0000")"), std::string::npos);
  EXPECT_TRUE(r.State("Btouroku", {"\"visible\":true"}));
  EXPECT_TRUE(r.State("Btouroku", {"\"visible\":false"}));
  // The number is passed to the started program unpadded, while the log record has it with six
  // digits. The count must stay at 1: the script clicks the button again after Breset, and that
  // click may only bring up the message checked at the end.
  EXPECT_EQ(r.Count({R"({"event":"spawn","mode":"wait","program":"bx41ztouroku.exe","args":"19 si 2001"})"}), 1);
  EXPECT_TRUE(drive.HasLogRecord("24,107,201,Bibriumメニューコール,bx41ztouroku.exe 002001_m"));
  EXPECT_EQ(r.Count({R"({"event":"spawn","mode":"wait","program":"bx41ztksyuukei.exe","args":"56"})"}), 1);
  EXPECT_TRUE(drive.HasLogRecord("24,108,201,Bibriumメニューコール,bx41zsyuukei.exe"));
  EXPECT_TRUE(r.State("Lhitnum", {"\"text\":\"5\""}));
  EXPECT_TRUE(r.Shown("登録番号を確認して下さい！"));
}

// The transcript is JSON text, so a line break inside the message appears there as a backslash and
// an n. That is why the breaks are written with a doubled backslash; a real line break would never
// match.
constexpr const char* kPrintMessage =
    "Excel/LibreOfficeが開いたら、マクロを実行して下さい。\\n印刷マクロが実行できない場合は、Excel/LibreOfficeの\\n"
    "設定を変更しなければならない場合があります。\\n（ヘルプを参照して下さい。）";

TEST_F(SiryouProgramTest, PrintingOpensTheProgramFoldersTemplate) {
  ASSERT_TRUE(installed);
  // A stand-in in the installed template's place, read-only as installed
  // (replaced, not written through, so the run needs no root).
  const sfs::path ods = drive.D("BX41/Bin/BX4fpmoku.ods");
  // Passed as the before callback, so it runs again for the Qt view, when the file is already
  // read-only. Key 9 set to 1 in bxtanmatu.txt selects the ods template instead of the xls one.
  const auto libreOffice = [&] {
    WriteLines("../C/BX41LENV/bxtanmatu.txt", {"1,0", "4,0", "9,1"});
    sfs::remove(ods);
    std::ofstream(ods) << "template";
    sfs::permissions(ods, sfs::perms::owner_write | sfs::perms::group_write | sfs::perms::others_write,
                     sfs::perm_options::remove);
  };
  const ProgramRun r = BothViews({"click TMainForm.Bselect", "click TMainForm.Bprint"}, libreOffice);
  EXPECT_TRUE(r.Shown(kPrintMessage));
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", "BX4fpmoku.ods\"", "\"verb\":\"Open\""}));
  // The program has to put its rows into the data file in BX4FPTMP and leave the template alone,
  // which the next check confirms with the row of 2001.
  EXPECT_EQ(testkit::HostBytes(ods), "template") << "the print wrote over the template";
  EXPECT_NE(testkit::HostBytes(drive.Root() / "C" / "BX4FPTMP" / "bx4fpmokudata.$$$").find(testkit::Cp932(u"002001,")),
            std::string::npos);

  // Without key 9: the Excel form with the default verb; an empty list
  // still writes its title and heading lines and opens the template.
  WriteLines("../C/BX41LENV/bxtanmatu.txt", {"1,0", "4,0"});
  std::ofstream(drive.D("BX41/Bin/BX4fpmoku.xls")) << "template";
  // No extraction comes before the print in this run, so the list is empty. A single run is
  // enough, since both views were compared above.
  const ProgramRun x = Start({"click TMainForm.Bprint"});
  EXPECT_TRUE(x.Has({"\"event\":\"open\"", "BX4fpmoku.xls\"", "\"verb\":\"open\""}));
  const std::string data = testkit::HostBytes(drive.Root() / "C" / "BX4FPTMP" / "bx4fpmokudata.$$$");
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 4) << "title, school and the two headings";
  // An rfind limited to position 0 tests whether the data begins with this text. The title line
  // must come first, and the next check wants the school name directly followed by the headings.
  EXPECT_EQ(data.rfind(testkit::Cp932(u"2,0,通算目録（全費目）,価格は定価,"), 0), 0u);
  EXPECT_NE(data.find(Cp932Lines(std::vector<std::string>{"デモ小学校", "番号,登録番号,タイトル,巻次,著者,分類番号,ページ,定価,資料種別,費目,受入書店"})),
            std::string::npos);

  // Without the template: its name and the failure.
  sfs::remove(drive.D("BX41/Bin/BX4fpmoku.ods"));
  WriteLines("../C/BX41LENV/bxtanmatu.txt", {"1,0", "4,0", "9,1"});
  const ProgramRun missing = Start({"click TMainForm.Bprint"});
  EXPECT_TRUE(missing.Shown("BX4fpmoku.ods を開けませんでした！"));
}

TEST_F(SiryouProgramTest, APrintDataFolderThatIsAFileStopsThePrint) {
  ASSERT_TRUE(installed);
  // A plain file takes the name of the work folder before each start, so the folder can neither be
  // made nor written into. The print must stop ahead of opening the template or showing its
  // message, and must not replace the file.
  const ProgramRun r = BothViews({"click TMainForm.Bselect", "click TMainForm.Bprint"}, [&] {
    sfs::remove_all(drive.Root() / "C" / "BX4FPTMP");
    std::ofstream(drive.Root() / "C" / "BX4FPTMP") << "keep";
  });
  EXPECT_TRUE(r.Shown("仮ﾌｧｲﾙを作成できませんでした！ ercode=-1"));
  EXPECT_FALSE(r.Has({"\"event\":\"open\""}));
  EXPECT_FALSE(r.Shown(kPrintMessage));
  EXPECT_EQ(testkit::HostBytes(drive.Root() / "C" / "BX4FPTMP"), "keep");
}

// The new-arrivals entries of numbers n (values zero) as file bytes.
std::string NewArrivalsBytes(std::initializer_list<int32_t> numbers) {
  // An entry is 32 bytes, and its first four hold the number with the low byte first: 2001 is
  // 0x7D1 and becomes D1 07 00 00. The conversion to unsigned keeps the shift well defined.
  std::string b;
  for (int32_t n : numbers) {
    std::string e(32, '\0');
    for (int i = 0; i < 4; ++i) e[size_t(i)] = char((uint32_t(n) >> (8 * i)) & 0xff);
    b += e;
  }
  return b;
}

TEST_F(SiryouProgramTest, NewArrivalsAddedByNumberAndByTheIndexAndSaved) {
  ASSERT_TRUE(installed);
  // Number 4000 gets a state but no bibliographic record, so entering it must bring up the message
  // and empty the field. 2003 and 310 get holding and bibliographic records below.
  data.States({{2003}, {310}, {4000, 0}});
  data.Holding(2003, u"00,002003,$bE,$u2021/4/5,$B12:郷土,$q3:雑誌,$$");
  data.Bib(2003, u"00,002003,$T1海辺の図鑑,$A1川口,$Pみなと社,$p2019.3,$b480,$$");
  data.Holding(310, u"00,000310,$G1,$$");
  data.Bib(310, u"00,000310,$T1海辺,$b468,$$");
  sfs::create_directories(drive.D("BXIDX/119/31"));
  // Two of these lines, 45 and 77, must not reach the dialog's list. It ends up with three
  // entries, 2003 twice and 310, which takes the count from the 2 stored ones to 5.
  std::ofstream(drive.D("BXIDX/119/31/58"), std::ios::binary)
      << Cp932Lines({"2003,海辺の図鑑,1", "310,海辺,1", "2003,海辺図鑑,1", "45,海辺の家,1,x", "77,うみべ,1"});
  const sfs::path file = drive.D("BXDAT/新着41.bxi");
  std::vector<std::string> saved;
  // List positions in the script count from 0, so selecting 2 picks 310, the last of the three. It
  // is added alone, then the rest in one step, and the list has to be empty afterwards. The file
  // is reset to its two entries for each view, because saving changes it.
  const ProgramRun r = BothViews(
      {"menu TMainForm.N27", "menu TSiryouDialog.N20", "state TNbookDialog.SGnbook", "state TNbookDialog.Lnbooknum",
       "click TNbookDialog.Ltuika", "set TNbookDialog.Eznum 4000", "key TNbookDialog.Eznum Enter",
       "state TNbookDialog.Eznum", "set TNbookDialog.Eznum 2003", "key TNbookDialog.Eznum Enter",
       "set TNbookDialog.Ekensakukey 海辺", "key TNbookDialog.Ekensakukey Enter", "state TNbookDialog.LBkensakudata",
       "select TNbookDialog.LBkensakudata 2", "click TNbookDialog.BselkensakuADD", "click TNbookDialog.Bznumtuika",
       "state TNbookDialog.LBkensakudata", "click TNbookDialog.Lzkenclose", "state TNbookDialog.SGnbook",
       "state TNbookDialog.Lnbooknum", "click TNbookDialog.Bsavenbook", "state TNbookDialog.Lnbooknum",
       "click TNbookDialog.BBclose", "close TSiryouDialog"},
      [&] { std::ofstream(file, std::ios::binary) << NewArrivalsBytes({2001, 2002}); },
      [&](const ProgramRun&) { saved.push_back(testkit::HostBytes(file)); });
  using V = std::vector<std::string>;
  const V grids = Lines(r, "SGnbook");
  ASSERT_EQ(grids.size(), 2u);
  EXPECT_NE(grids[0].find(R"(["1","002001",)"), std::string::npos);
  EXPECT_NE(grids[0].find(R"(["2","002002",)"), std::string::npos);
  EXPECT_TRUE(r.State("Lnbooknum", {"\"text\":\"2\""}));
  EXPECT_TRUE(r.Shown("この番号に書誌データはありません！"));
  EXPECT_TRUE(r.State("Eznum", {"\"text\":\"\""}));
  EXPECT_TRUE(r.State("LBkensakudata", {"\"items\":[\"2003,海辺の図鑑,,E,2019.3,2021/04/05,2003,2019,2021,7,12,3,,川口,みなと社\","
                                         "\"2003,海辺の図鑑,,E,2019.3,2021/04/05,2003,2019,2021,7,12,3,,川口,みなと社\",\"310,"}));
  EXPECT_TRUE(r.State("LBkensakudata", {"\"items\":[]"}));
  // The selected 310 first, then the rest in list order, unpadded.
  EXPECT_NE(grids[1].find(R"(["3","310","海辺",)"), std::string::npos);
  EXPECT_NE(grids[1].find(R"(["4","2003","海辺の図鑑",)"), std::string::npos);
  EXPECT_NE(grids[1].find(R"(["5","2003","海辺の図鑑",)"), std::string::npos);
  EXPECT_TRUE(r.State("Lnbooknum", {"\"text\":\"5\""}));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], saved[1]);
  // The first three entries fill bytes 0 to 95. The fourth is written out as 2003, the years 2019
  // and 2021, group 7 and the codes 12 and 3 of the holding's $B and $q, two bytes each after the
  // number. Its length of 14 is given because the bytes contain zeros, which would otherwise end
  // the string.
  std::string want = NewArrivalsBytes({2001, 2002, 310});
  want += std::string("\xd3\x07\x00\x00\xe3\x07\xe5\x07\x07\x00\x0c\x00\x03\x00", 14) + std::string(18, '\0');
  // The fifth entry is a copy of the fourth, since 2003 is added twice and duplicates are kept.
  want += want.substr(96, 32);
  // 2001 takes its years from its row's texts; 310 the class group of its
  // bibliographic b 468.
  want.replace(4, 4, "\xe4\x07\xe4\x07");
  // The third entry starts at byte 64 and its class group is at offset 8 within the entry. Class
  // 468 gives 4.
  want[64 + 8] = 4;
  // Compared as hex text so that a failure shows readable bytes.
  EXPECT_EQ(testkit::Hex(saved[0]), testkit::Hex(want));
  EXPECT_TRUE(sfs::exists(drive.Root() / "C" / "BX41LENV" / "BXZ" / "bxz_siryou_4.txt"));
}

TEST_F(SiryouProgramTest, TheNewArrivalsDialogWritesItsWindowStateAtEveryClose) {
  ASSERT_TRUE(installed);
  const sfs::path bxz = drive.Root() / "C" / "BX41LENV" / "BXZ";
  const ProgramRun r = Start({"menu TMainForm.N47", "menu TMainForm.N45", "menu TMainForm.N27",
                              "menu TSiryouDialog.N20", "gesture TNbookDialog 24", "close TSiryouDialog",
                              "close TMainForm"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  // File 4 must be written although the main form's file 1 is not. The dialog is closed by gesture
  // 24 here and by its button in the test before, and both ways have to write it.
  EXPECT_TRUE(sfs::exists(bxz / "bxz_siryou_4.txt"));
  EXPECT_FALSE(sfs::exists(bxz / "bxz_siryou_1.txt"));
}

TEST_F(SiryouProgramTest, HoldingsListRunMarksOutputCorrectionAndSearch) {
  ASSERT_TRUE(installed);
  data.States({{2003}, {310}});
  data.Holding(2003, u"00,002003,$bE,$u2021/4/5,$B12:郷土,$q3:雑誌,$$");
  data.Bib(2003, u"00,002003,$T1海辺の図鑑,$A1川口,$Pみなと社,$p2019.3,$b480,$$");
  data.Holding(310, u"00,000310,$G1,$$");
  data.Bib(310, u"00,000310,$T1海辺,$b468,$$");
  sfs::create_directories(drive.D("BXIDX/119/31"));
  std::ofstream(drive.D("BXIDX/119/31/58"), std::ios::binary) << Cp932Lines(std::vector<std::string>{"2003,海辺の図鑑,1", "310,海辺,1"});
  // The counter declared next to these arrays is the test's own, separate from the one in
  // BothViews. It is advanced in the callback after both files have been read, so each run fills
  // one slot of both arrays.
  std::string written[2], modes[2];
  int view = 0;
  // A path given with "file" answers the next file dialog, so it must stand before the click that
  // opens one. The later steps build on the earlier ones: the correction mode is switched off
  // again and the modes are changed back before the search panel is used on an emptied grid.
  const ProgramRun r = BothViews(
      {"menu TMainForm.N27", "set TSiryouDialog.Eendnum 9", "set TSiryouDialog.Estartnum 2004",
       "key TSiryouDialog.Estartnum Enter", "state TSiryouDialog.Eendnum", "set TSiryouDialog.Eendnum 2001",
       "key TSiryouDialog.Eendnum Enter", "state TSiryouDialog.SGdata", "state TSiryouDialog.Lselnum",
       "state TSiryouDialog.Lhani",
       // Marks and the output to a file.
       "click TSiryouDialog.LselallT", "state TSiryouDialog.Lsentakusuu", "click TSiryouDialog.BselSEL",
       "state TSiryouDialog.LBsiryou", "state TSiryouDialog.Loutnum", "file D:\\list.csv",
       "click TSiryouDialog.Bfile",
       // The correction mode and its call.
       "click TSiryouDialog.CBsyuusei", "row TSiryouDialog.SGdata 2", "row TSiryouDialog.SGdata 1",
       "state TSiryouDialog.Lsentakusuu", "state TSiryouDialog.Btouroku", "click TSiryouDialog.Btouroku",
       "click TSiryouDialog.CBsyuusei",
       // The mode saved, then the zoom gestures.
       "menu TSiryouDialog.N9", "click TSiryouDialog.CBtsiryou", "click TSiryouDialog.Bselmodesave",
       "state TSiryouDialog.Ptmode", "state TSiryouDialog", "gesture TSiryouDialog 29", "state TSiryouDialog",
       // The search panel on an empty grid.
       "menu TSiryouDialog.N9", "click TSiryouDialog.CBasiryou", "click TSiryouDialog.Label33",
       "click TSiryouDialog.Bsetagain", "menu TSiryouDialog.N8", "set TSiryouDialog.Ekensakukey 海辺",
       "key TSiryouDialog.Ekensakukey Enter", "state TSiryouDialog.CLBkensakudata",
       "check TSiryouDialog.CLBkensakudata 1 1", "click TSiryouDialog.BselkensakuADD",
       "state TSiryouDialog.CLBkensakudata", "state TSiryouDialog.SGdata", "close TSiryouDialog"},
      [&] {
        // With the list file and the mode file gone, each view starts from the default modes, and
        // what is read afterwards can only come from that run.
        sfs::remove(drive.D("list.csv"));
        sfs::remove(drive.D("BXGYO/BXI/資料抽出41.csv"));
      },
      [&](const ProgramRun& run) {
        written[view] = testkit::HostBytes(drive.D("list.csv"));
        modes[view++] = testkit::HostBytes(drive.D("BXGYO/BXI/資料抽出41.csv"));
        // Gesture 29 keeps the creation size.
        std::vector<std::string> dialog;
        for (const std::string& l : FormLines(run))
          if (l.find("TSiryouDialog") != std::string::npos) dialog.push_back(l);
        ASSERT_EQ(dialog.size(), 2u);
        EXPECT_EQ(dialog[0], dialog[1]);
      });
  using V = std::vector<std::string>;
  const V grids = Lines(r, "SGdata");
  ASSERT_EQ(grids.size(), 2u);
  // An end of 9 below a start of 2004 is emptied when the start is entered. The end of 2001
  // entered afterwards is accepted, and the range is taken from low to high: 2001, 2002 and 2003
  // are found, and the label ends at 2003.
  EXPECT_TRUE(r.State("Eendnum", {"\"text\":\"\""}));
  EXPECT_EQ(Column1(grids[0]), (V{"002001", "002002", "002003"}));
  EXPECT_TRUE(r.State("Lselnum", {"\"text\":\"3\""}));
  EXPECT_TRUE(r.State("Lhani", {"\"text\":\"2001-2003 (3)\""}));
  EXPECT_TRUE(r.State("Lsentakusuu", {"\"text\":\"3\""}));
  EXPECT_TRUE(r.State("LBsiryou", {R"("items":["登録番号,タイトル,","002001,2星の地図／上,","002002,本,","002003,海辺の図鑑,"])"}));
  EXPECT_TRUE(r.State("Loutnum", {"\"text\":\"3\""}));
  EXPECT_TRUE(r.Shown("D:\\\\list.csv に保存しました。"));
  // In the correction mode a click on row 1 after row 2 leaves one mark, not two. The call
  // therefore concerns row 1, which is 2001.
  EXPECT_TRUE(r.State("Lsentakusuu", {"\"text\":\"1\""}));
  EXPECT_TRUE(r.State("Btouroku", {"\"visible\":true", "\"enabled\":true"}));
  EXPECT_EQ(r.Count({R"({"event":"spawn","mode":"wait","program":"bx41ztouroku.exe","args":"19 si 2001"})"}), 1);
  EXPECT_TRUE(drive.HasLogRecord("24,204,201,Bibriumメニューコール,bx41ztouroku.exe 2001_s"));
  EXPECT_TRUE(r.Shown("資料抽出設定を保存しました。"));
  EXPECT_TRUE(drive.HasLogRecord("24,201,061,抽出モード設定変更,資料一覧"));
  EXPECT_TRUE(r.State("Ptmode", {"\"visible\":false"})) << "the run after the save closes the panel";
  // Item 1, counted from 0, is 310. Once checked and added it leaves the list, and only 2003
  // remains.
  EXPECT_TRUE(r.State("CLBkensakudata", {R"("items":["2003,E/海辺の図鑑,0,0","310,468/海辺,0,0"])"}));
  EXPECT_TRUE(r.State("CLBkensakudata", {R"("items":["2003,E/海辺の図鑑,0,0"])"}));
  EXPECT_EQ(Column1(grids[1]), V{"000310"});
  EXPECT_EQ(written[0], written[1]);
  // The file has a running number as an extra first column, and the slash in the title of 2001
  // becomes a wide blank, unlike in the list box above.
  EXPECT_EQ(written[0], Cp932Lines(std::vector<std::string>{"番号,登録番号,タイトル,", "1,002001,2星の地図　上,", "2,002002,本,", "3,002003,海辺の図鑑,"}));
  EXPECT_EQ(modes[0], modes[1]);
  EXPECT_EQ(modes[0], Cp932Lines(std::vector<std::string>{"0,0,", "1,1", "3,0", "4,1", "8,1", "9,0"}));
}

TEST_F(SiryouProgramTest, HoldingsListWindowStateIsWrittenWhenRemembered) {
  ASSERT_TRUE(installed);
  const sfs::path file = drive.Root() / "C" / "BX41LENV" / "BXZ" / "bxz_siryou_2.txt";
  // The plain run has to come first. The file stays on the drive, so after a run with N47 its
  // absence could no longer be shown.
  const ProgramRun plain = Start({"menu TMainForm.N27", "close TSiryouDialog", "close TMainForm"});
  EXPECT_FALSE(plain.Errors());
  EXPECT_FALSE(sfs::exists(file));
  const ProgramRun r = Start({"menu TMainForm.N47", "menu TMainForm.N27", "close TSiryouDialog", "close TMainForm"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(sfs::exists(file));
}

TEST_F(SiryouProgramTest, HoldingsListEndsTheProgramFromItsMenu) {
  ASSERT_TRUE(installed);
  const ProgramRun r = BothViews({"menu TMainForm.N27", "menu TSiryouDialog.N11", "state TMainForm.Bselect"});
  EXPECT_FALSE(r.Has({"\"event\":\"state\""})) << "the script ends with the program";
}

TEST_F(SiryouProgramTest, HoldingsListModeSaveThatFailsLeavesTheFolder) {
  ASSERT_TRUE(installed);
  const sfs::path file = drive.D("BXGYO/BXI/資料抽出41.csv");
  // A folder with content stands where the mode file should be written, so the save fails. The
  // changed option and the open panel must survive, letting the user try again, and no change may
  // be logged.
  const ProgramRun r = BothViews(
      {"menu TMainForm.N27", "menu TSiryouDialog.N9", "click TSiryouDialog.CBtsiryou",
       "click TSiryouDialog.Bselmodesave", "state TSiryouDialog.CBtsiryou", "state TSiryouDialog.Ptmode",
       "close TSiryouDialog"},
      [&] { sfs::create_directories(file / "x"); });
  EXPECT_TRUE(r.Shown("資料抽出設定を保存できませんでした！"));
  EXPECT_FALSE(r.Shown("資料抽出設定を保存しました。"));
  EXPECT_TRUE(r.State("CBtsiryou", {"\"checked\":true"}));
  EXPECT_TRUE(r.State("Ptmode", {"\"visible\":true"}));
  EXPECT_FALSE(drive.HasLogRecord("24,201,061,抽出モード設定変更,資料一覧"));
  EXPECT_TRUE(sfs::is_directory(file / "x"));
}

}  // namespace

namespace {

std::string Utf16Page(const std::vector<std::u16string>& lines) {
  // The byte order mark comes first, then each UTF-16 unit with its low byte ahead: 本, U+672C,
  // becomes 2C 67. Each line gets CR and LF, the last one included.
  std::string out = "\xFF\xFE";
  for (const std::u16string& l : lines)
    for (char16_t c : l + u"\r\n") out += char(c & 0xFF), out += char(c >> 8);
  return out;
}

TEST_F(SiryouProgramTest, SearchPageEditedFromTheWebMenu) {
  ASSERT_TRUE(installed);
  // Each marker is followed by the line it governs. The schlname marker occurs twice to show that
  // only the first is edited, and the keyword marker ends the page with no line after it, so the
  // keyword has nothing to replace.
  const std::string page = Utf16Page({u"<html><head><title>", u"<!-- pagetitle -->", u"検索", u"</title></head><body>",
                                      u"<!-- schlname -->", u"図書館", u"<p>", u"<!-- schlname -->", u"図書館", u"</p>",
                                      u"<!-- keyword -->"});
  const auto fixture = [&] {
    sfs::remove_all(drive.D("BX41/WEBinfo"));
    sfs::remove_all(drive.D("site"));
    sfs::create_directories(drive.D("BX41/WEBinfo"));
    sfs::create_directories(drive.D("site"));
    std::ofstream(drive.D("BX41/WEBinfo/kensaku_.html"), std::ios::binary) << page;
    for (const char* f : {"book1.gif", "book2.gif", "haikei.jpg", "db_core.js"})
      std::ofstream(drive.D(std::string("BX41/WEBinfo/") + f), std::ios::binary) << f;
    // One of the four companion files is taken away again. The save must go through without it and
    // still copy the others, so book1.gif may not appear beside the page.
    sfs::remove(drive.D("BX41/WEBinfo/book1.gif"));
  };
  std::string saved[2];
  int view = 0;
  const ProgramRun r = BothViews(
      {"menu TMainForm.WEB8", "click TMKwebDialog.CBschname", "set TMKwebDialog.Elibname 北町&南町図書館",
       "click TMKwebDialog.CBpagetitle", "set TMKwebDialog.Epagetitle <蔵書>", "click TMKwebDialog.CBkword",
       "set TMKwebDialog.Ekeyword 本", "state TMKwebDialog.Bsavetext", "click TMKwebDialog.Bhanei",
       "state TMKwebDialog.LBpage", "state TMKwebDialog.Bsavetext", "click TMKwebDialog.Bsavetext",
       "click TMKwebDialog.Bbkcolor", "click TMKwebDialog.Pc5", "state TMKwebDialog.Ebkcolor",
       "click TMKwebDialog.Bbkcolor", "click TMKwebDialog.Bchangesample", "click TMKwebDialog.Pc5",
       "state TMKwebDialog.Ebkcolor", "click TMKwebDialog.CBschname", "click TMKwebDialog.CBpagetitle",
       "click TMKwebDialog.CBkword", "click TMKwebDialog.CBbkcolor", "set TMKwebDialog.Ebkcolor red",
       "click TMKwebDialog.Bhanei", "state TMKwebDialog.LBpage", "file D:\\site\\kensaku.html",
       "click TMKwebDialog.Bsavefile", "close TMKwebDialog", "close TMainForm"},
      fixture, [&](const ProgramRun&) {
        // The counter moves on here, so the check further down reads the slot just filled with
        // view - 1.
        saved[view++] = testkit::HostBytes(drive.D("site/kensaku.html"));
        EXPECT_EQ(testkit::HostBytes(drive.D("site/book2.gif")), "book2.gif");
        EXPECT_EQ(testkit::HostBytes(drive.D("site/db_core.js")), "db_core.js");
        EXPECT_FALSE(sfs::exists(drive.D("site/book1.gif")));
        EXPECT_EQ(testkit::HostBytes(drive.D("BX41/WEBinfo/kensaku.html")), saved[view - 1]);
      });
  EXPECT_TRUE(r.State("Bsavetext", {"\"enabled\":false"}));
  EXPECT_TRUE(r.State("Bsavetext", {"\"enabled\":true"}));
  // The same field Pc5 gives two colours, because Bchangesample switches the samples between the
  // two clicks.
  EXPECT_TRUE(r.State("Ebkcolor", {"\"text\":\"#E7DEFE\""}));
  EXPECT_TRUE(r.State("Ebkcolor", {"\"text\":\"#FEDEE7\""}));
  EXPECT_TRUE(r.Shown("背景色は #RRGGBB の形で指定して下さい。"));
  EXPECT_TRUE(r.Shown("D:\\\\site\\\\kensaku.html に保存しました。"));
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", "kensaku.html"}));
  EXPECT_EQ(saved[0], saved[1]);
  // Title and library name are escaped for HTML on their way into the page. The later attempt with
  // the colour red is refused and leaves no mark in it.
  EXPECT_EQ(saved[0], Utf16Page({u"<html><head><title>", u"<!-- pagetitle -->", u"&lt;蔵書&gt;",
                                 u"</title></head><body>", u"<!-- schlname -->", u"北町&amp;南町図書館", u"<p>",
                                 u"<!-- schlname -->", u"図書館", u"</p>", u"<!-- keyword -->"}));

  // Without the template the dialog stays closed.
  sfs::remove_all(drive.D("BX41/WEBinfo"));
  const ProgramRun none = Start({"menu TMainForm.WEB8", "close TMainForm"});
  EXPECT_TRUE(none.Shown("WEBページのひな形ファイルが見つかりません！"));
}

TEST_F(SiryouProgramTest, SearchDataOfThePublicPagesFromAYear) {
  ASSERT_TRUE(installed);
  std::string saved[2];
  int view = 0;
  // The first pass starts from 2020 and saves; the second, from 2030, finds nothing and only shows
  // its message, so one file answer is enough. Removing the file beforehand makes sure that each
  // view writes its own.
  const ProgramRun r = BothViews(
      {"menu TMainForm.N50001", "state TMainForm.Lmaxindexnum", "state TMainForm.EindexPub",
       "set TMainForm.EindexPub 2020", "file D:\\index.txt", "key TMainForm.EindexPub Enter",
       "state TMainForm.Pindex", "menu TMainForm.N200001", "set TMainForm.EindexPub 2030",
       "key TMainForm.EindexPub Enter", "close TMainForm"},
      [&] { sfs::remove(drive.D("index.txt")); },
      [&](const ProgramRun&) { saved[view++] = testkit::HostBytes(drive.D("index.txt")); });
  EXPECT_TRUE(r.State("Lmaxindexnum", {"最大5000冊まで"}));
  EXPECT_TRUE(r.State("EindexPub", {"\"text\":\"2001\""}));
  EXPECT_TRUE(r.State("Pindex", {"\"visible\":false"}));
  EXPECT_TRUE(r.Shown("資料データが見つかりません！"));
  EXPECT_TRUE(r.Shown("D:\\\\index.txt に保存しました。"));
  EXPECT_EQ(saved[0], saved[1]);
  // Only 2001, published in 2020.6, reaches the year asked for. Its title stands here without the
  // leading 2 that the holdings list shows.
  EXPECT_EQ(saved[0], Utf16Page({u"1,002001,星の地図／上,北村みどり,みなと社,2020.6,489.5"}));
}

}  // namespace
