// The extraction, the sort and the outputs over the small catalogue of the
// holdings catalogue's tests, with no window.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/siryou/catalogue_extraction.h"
#include "catalogue/siryou/catalogue_list.h"
#include "catalogue/siryou/catalogue_output.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/text/search.h"
#include "testkit/bytes.h"
#include "testkit/synthetic_catalogue.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;

// Ebase41 5 / 2004 / 2; states of blocks 0 and 2; a titled pair for each.
void WriteSmallCatalogue(const CatalogueFixture& data) {
  data.Control(5, 2004, 2);
  // Record 3, with 4 in the second place, is in none of the lists expected below; record 2, with 2
  // there, drops out when withdrawn items are excluded. Record 4 has zero codes, which count as
  // unknown. Record 2001 has the 30th of February, a day that does not exist.
  data.States({{1, 1, 20210405, 1, 1, 1},
               {2, 2, 20210410, 2, 1, 2},
               {3, 4, 20210411, 1, 1, 1},
               {4, 1, 20210412, 0, 0, 0},
               {2001, 1, 20190230, 3, 2, 1},
               {2002, 3, 19491201, 60, 1, 4}});
  for (int32_t n : {1, 2, 3, 4, 2002}) data.TitledPair(n, u"本" + text::IntToText(n));
  // Only 2001 has the full texts, so the checks of whole rows and lines use it.
  data.Holding(2001, testing::kHolding2001);
  data.Bib(2001, testing::kBib2001);
}

CatalogueCodeLists SmallLists() {
  CatalogueCodeLists lists = FixedCodeLists();
  // Items 1 and 4 share a name, which separates matching by code from matching by name. Item 3 has
  // a blank inside its name and is quoted in this list only.
  lists.himoku = {u"1,図書費", u"2,学級費", u"3,\"特別 予算\"", u"4,図書費"};
  for (std::u16string_view e : {u"1,図書費", u"2,学級費", u"3,特別 予算", u"4,図書費"}) lists.expenses.emplace_back(e);
  lists.expenseNames = {{1, u"図書費"}, {2, u"学級費"}, {3, u"特別 予算"}, {4, u"図書費"}};
  for (std::u16string_view l : {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"}) lists.materials.emplace_back(l);
  lists.acquisitions = {u"全種別", u"------------------", u"1,購入", u"2,寄贈"};
  return lists;
}

CatalogueMode DefaultMode() {
  CatalogueMode m;
  // Goes through the reader of the mode lines, so the default lines and their reading are
  // exercised together.
  ApplyCatalogueModeLines(DefaultCatalogueModeLines(), m);
  return m;
}

// Column 1 is the registration number; comparing this column shows both which records were found
// and in what order.
std::vector<std::u16string> Numbers(const ExtractionResult& r) {
  std::vector<std::u16string> out;
  for (const GridRow& row : r.rows) out.push_back(row[1]);
  return out;
}

class CatalogueExtraction : public ::testing::Test {
 protected:
  // The body runs after the members are built, so drive, folder and lists are there when the files
  // are written.
  CatalogueExtraction() { WriteSmallCatalogue(data); }
  ExtractionResult Run(const CatalogueMode& mode, const SelectionArea& area) {
    ExtractionInput in;
    in.mode = mode;
    in.area = area;
    in.lists = &lists;
    // Blocks by number: 1 to 4 lie in block 0, 2001 and 2002 in block 2. Block 1 is not listed as
    // it has no records.
    in.stateBlocks = {u"0", u"2"};
    in.lastRegistrationNumber = 2004;
    return ExtractCatalogue(in);
  }
  testkit::TempDrive drive;
  // Needs drive, declared above it, as members are built in that order.
  CatalogueFixture data{drive.Host(u"D:\\")};
  CatalogueCodeLists lists = SmallLists();
};

TEST_F(CatalogueExtraction, ConditionsOfTheModeAndTheSelectionArea) {
  using V = std::vector<std::u16string>;
  CatalogueMode withdrawnOut = DefaultMode();
  withdrawnOut.excludeWithdrawn = true;
  CatalogueMode noUnknown = DefaultMode();
  // Leaves out record 4, whose codes are zero. Record 2002 stays, although its code 60 is in no
  // list.
  noUnknown.includeUnknown = false;
  CatalogueMode byName = DefaultMode();
  byName.expenseMatch = 1;
  CatalogueMode kind4 = DefaultMode();
  // Item 5 of the choice is kind 4, as the last case shows: only 2002 carries that code.
  ChooseMaterialItem(kind4, 5);
  // A count of -1 is a refused selection, as opposed to 0 for one without hits. The swapped range
  // 2002 to 2 is put in order and finds four records. For expense item 4, matching by code finds
  // only record 4, whose code is unknown; by name record 1 joins it, because items 1 and 4 are
  // both 図書費.
  const struct {
    const char* name;
    CatalogueMode mode;
    SelectionArea area;
    int count;
    V numbers;
  } kCases[] = {
      {"default", DefaultMode(), {}, 5, {u"000001", u"000002", u"000004", u"002001", u"002002"}},
      {"withdrawn left out", withdrawnOut, {}, 4, {u"000001", u"000004", u"002001", u"002002"}},
      {"unknown codes left out", noUnknown, {}, 4, {u"000001", u"000002", u"002001", u"002002"}},
      {"date range", DefaultMode(), {.dateRange = true, .startDate = u"2021/4/6", .endDate = u"2021/4/30"}, 2,
       {u"000002", u"000004"}},
      {"number range swapped", DefaultMode(), {.numberRange = true, .startNumber = u"2002", .endNumber = u"2"}, 4,
       {u"000002", u"000004", u"002001", u"002002"}},
      {"zero start", DefaultMode(), {.numberRange = true, .startNumber = u"0", .endNumber = u"2"}, -1, {}},
      {"item 4 by code", DefaultMode(), {.expenseIndex = 4}, 1, {u"000004"}},
      {"item 4 by name", byName, {.expenseIndex = 4}, 2, {u"000001", u"000004"}},
      {"an item with a blank", DefaultMode(), {.expenseIndex = 3}, 2, {u"000004", u"002001"}},
      {"all items by name", byName, {}, 5, {u"000001", u"000002", u"000004", u"002001", u"002002"}},
      {"kind 4 alone", kind4, {}, 1, {u"002002"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExtractionResult r = Run(c.mode, c.area);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(Numbers(r), c.numbers);
    // The list lines and the grid rows have to agree in number, also for a refused selection,
    // where both are empty.
    EXPECT_EQ(r.load.size(), c.numbers.size());
  }
  bool missing = false;
  ExtractionInput in;
  in.lists = &lists;
  // An empty start is refused like a zero one, but also reported through missing.
  in.area = {.numberRange = true, .startNumber = u"", .endNumber = u"5"};
  EXPECT_EQ(ExtractCatalogue(in, {}, &missing).count, -1);
  EXPECT_TRUE(missing);
  in.area = {};
  // missing is still true from the call before, so the check after this one proves that the call
  // clears it.
  EXPECT_EQ(ExtractCatalogue(in, {}, &missing).count, -1) << "no last registration number";
  EXPECT_FALSE(missing);
}

TEST_F(CatalogueExtraction, TheRowOf2001AndItsListLine) {
  CatalogueMode mode = DefaultMode();
  ExtractionInput in;
  in.mode = mode;
  // A range of one number, so the single row can be compared in full.
  in.area = {.numberRange = true, .startNumber = u"2001", .endNumber = u"2001"};
  in.lists = &lists;
  in.stateBlocks = {u"0", u"2"};
  in.lastRegistrationNumber = 2004;
  // With this mode the line holds two prices, 1200 and 1078.
  in.priceMode = 2;
  int calls = 0, lastPass = 0;
  const ExtractionResult r = ExtractCatalogue(in, [&](int pass, int, int) { ++calls, lastPass = pass; });
  ASSERT_EQ(r.count, 1);
  // The list line starts with the registration number; the running number is only in the grid row,
  // checked next.
  EXPECT_EQ(r.load[0], u"002001,星の地図／上,なかまBooks,2,北村みどり,みなと社,2020.6,489.5,ホ,95p,22cm,1200,1078,"
                       u"3:特別予算,2020/7/4,5:駅前書店,2:寄贈,1:図書,2207,978-4-00-000000-0");
  EXPECT_EQ(r.rows[0][0], u"1");
  // The 1 is the place of block 2 in stateBlocks and not the block's number; the 0 is the place in
  // the block, (2001 - 1) % 1000.
  EXPECT_EQ(r.hits, std::vector<std::u16string>{u"002001,1,0"});
  EXPECT_GE(calls, 4);
  // The extraction has two passes: the first collects hits from the state files, the second reads
  // the record pairs.
  EXPECT_EQ(lastPass, 2);
}

TEST_F(CatalogueExtraction, UnreadableFilesDropTheirHitsAndNothingElse) {
  // A folder where the holdings block 2 should be; block 0's state file cut
  // to two entries.
  std::filesystem::remove(data.Host("BXDAT/ZLDATA41/LSYOSIn2"));
  std::filesystem::create_directories(data.Host("BXDAT/ZLDATA41/LSYOSIn2/x"));
  // 80 bytes are two entries of 40, so records 3 and 4 are no longer seen by the first pass.
  std::filesystem::resize_file(data.Host("BXDAT/BXZFLAG41/BXZFLAGn0"), 80);
  const ExtractionResult r = Run(DefaultMode(), {});
  // The first pass still finds 1, 2, 2001 and 2002. The last two lose their holdings block and
  // with it their rows, which is why the hits below are 4 and the rows 2.
  EXPECT_EQ(Numbers(r), (std::vector<std::u16string>{u"000001", u"000002"}));
  EXPECT_EQ(r.hits.size(), 4u) << "the pass 1 hits whose pairs could not be read";
}

TEST(CatalogueExtractionLarge, MoreHitsThanTheGridHolds) {
  // Has to exist before the two calls that follow, which write the catalogue without being given a
  // drive.
  testkit::TempDrive drive;
  testkit::CreateCatalogueFolders();
  testkit::WriteSyntheticCatalogue({.records = 10050, .holdings = true});
  const CatalogueCodeLists lists = SmallLists();
  ExtractionInput in;
  in.mode = DefaultMode();
  in.lists = &lists;
  // Record 10050 lies in block (10050 - 1) / 1000 = 10, so eleven blocks are needed.
  for (int k = 0; k <= 10; ++k) in.stateBlocks.push_back(text::IntToText(k));
  in.lastRegistrationNumber = 10050;
  const ExtractionResult r = ExtractCatalogue(in);
  EXPECT_EQ(r.count, 10050);
  EXPECT_EQ(r.load.size(), 10050u);
  // The grid stops at 9999 rows while the count and the list lines go on to 10050, so the last row
  // and the last line are different records.
  EXPECT_EQ(r.rows.size(), 9999u);
  EXPECT_EQ(r.rows.back()[1], u"009999");
  // The codes of the state entries and of the holdings record agree.
  const testkit::SyntheticCodes c = testkit::SyntheticCodesOf(10050);
  EXPECT_EQ(r.load.back().substr(0, 7), u"010050,");
  // The date is kept as one number and shown without leading zeros: 20210405 would be 2021/4/5.
  EXPECT_NE(r.load.back().find(text::IntToText(c.date / 10000) + u"/" + text::IntToText(c.date / 100 % 100) + u"/" +
                               text::IntToText(c.date % 100)),
            std::u16string::npos);
  // Blocks with many hits are read whole: each line is the one the single
  // reads give.
  CatalogueRecordPair pair;
  CatalogueFields fields;
  // Includes 1000, the last record of block 0, 10001, the first of block 10, and numbers beyond
  // the grid's last row.
  for (int32_t n : {1, 999, 1000, 5555, 10001, 10050}) {
    ASSERT_EQ(ReadCataloguePair(n, pair, fields, 0), 0);
    // Nothing is left out in this mode, so record n is at index n - 1.
    EXPECT_EQ(r.load[size_t(n - 1)], ListLineOf(GridRowOf(n, n, fields))) << n;
  }
  CatalogueMode withdrawnOut = DefaultMode();
  withdrawnOut.excludeWithdrawn = true;
  in.mode = withdrawnOut;
  // The division is whole: 10050 / 101 is 99, which leaves 9951.
  EXPECT_EQ(ExtractCatalogue(in).count, 10050 - 10050 / 101);
  // A holdings block cut after 500 records drops the hits beyond them, as
  // a short single read would.
  in.mode = DefaultMode();
  // 500 records of 1024 bytes and 100 bytes of the next one, so a record that is there only in
  // part has to be dropped too.
  std::filesystem::resize_file(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn3"), 500 * 1024 + 100);
  const ExtractionResult cut = ExtractCatalogue(in);
  // The block holds 3001 to 4000; 3501 to 4000 are lost.
  EXPECT_EQ(cut.count, 10050 - 500);
  // Index 3499 is record 3500, so the next line jumps to 4001.
  EXPECT_EQ(cut.load[3500].substr(0, 6), u"004001");
}

// A block read whole (at least 100 hits) gives each hit the list line, the
// grid row and the hit text that the single reads of its pair give, over
// texts with empty items, quotes, blanks, both widths, the kana kinds, an
// inner U+0000 and a text that fills its record.
TEST(CatalogueExtractionWhole, EachLineRowAndHitIsTheOneOfTheSingleReads) {
  using namespace std::literals;
  struct PairCase {
    std::u16string holding, bib;
  };
  const std::u16string full(2100, u'長');
  const std::vector<PairCase> cases = {
      {u"", u""},
      {u"00,1,$G,$M,$Y,$$", u"00,1,$T,$A,$P,$C,$$"},
      {std::u16string(testing::kHolding2001), std::u16string(testing::kBib2001)},
      {u"00,1,$G12 34,$M5:駅前 書店,$u2020/7/4,$$", u"00,1,$T1星 の 地図,$A1北村 みどり,$P みなと社 ?大阪,$$"},
      {u"00,1,$G\"7,8\",$y\"2:寄 贈\",$$", u"00,1,$T1\"引用 の, 題\",$A1\"著\"者,$p2020,$$"},
      {u"00,1,$Gｱｲｳ,$fア,$$", u"00,1,$T1ｱｲｳｴｵ,$T1あいうえお,$A2ＡＢＣ,$a1ｶﾅ,$tアイウ,$hⅡ,$$"},
      {u"00,1,,,$G1,,", u",,$T1,,$S,,$$,,"},
      {u"00,1,$G1\t2,$M\u3000店,$$", u"00,1,$T1前\u3000後,$C\t100,$$"},
      {std::u16string(u"00,1,$G9,$Mあ\0い,$$"sv), std::u16string(u"00,1,$T1題\0,$A1消える,$$"sv)},
      {u"00,1,$G1,$$", u"00,1,$T1" + full},
  };
  testkit::TempDrive drive;
  CatalogueFixture data{drive.Host(u"D:\\")};
  data.Control(150, 1210, 1);
  for (int32_t n = 1; n <= 150; ++n) {
    // Block 0 with 130 records is read whole; block 1's 20 one by one.
    const int32_t number = n <= 130 ? n : 1000 + n;
    // Ten cases in turn: block 0 meets each of them 13 times and block 1 twice, so both ways of
    // reading see every text.
    const PairCase& c = cases[size_t(n) % cases.size()];
    // The remainder is at most 27, so the day runs from 1 to 28 and the date is valid.
    data.State({number, 1, 20200101 + n % 28, 1, 1, 1});
    // Titles of every length, so each text's end falls at every place of a
    // group of units.
    data.Holding(number, c.holding + std::u16string(size_t(n % 9), u'x'));
    // The added lengths repeat after 9 and 11 records and the cases after 10, so a case keeps
    // meeting different lengths.
    data.Bib(number, c.bib + std::u16string(size_t(n % 11), u'ｘ'));
  }
  const CatalogueCodeLists lists = SmallLists();
  // The price mode also goes into the single reads below; both sides must use the same one.
  for (int priceMode : {0, 2}) {
    SCOPED_TRACE(priceMode);
    ExtractionInput in;
    in.mode = DefaultMode();
    in.lists = &lists;
    in.stateBlocks = {u"0", u"1"};
    in.lastRegistrationNumber = 1210;
    in.priceMode = priceMode;
    const ExtractionResult r = ExtractCatalogue(in);
    ASSERT_EQ(r.count, 150);
    ASSERT_EQ(r.hits.size(), 150u);
    CatalogueRecordPair pair;
    CatalogueFields fields;
    for (int i = 0; i < 150; ++i) {
      // The inverse of the numbering used for writing: index 129 is record 130 and index 130 is
      // record 1131.
      const int32_t number = i < 130 ? i + 1 : 1001 + i;
      SCOPED_TRACE(number);
      // The single read is the measure. It has to succeed, or the comparisons would use the fields
      // of the record before.
      ASSERT_EQ(ReadCataloguePair(number, pair, fields, priceMode), 0);
      const GridRow row = GridRowOf(i + 1, number, fields);
      EXPECT_EQ(r.rows[size_t(i)], row);
      EXPECT_EQ(r.load[size_t(i)], ListLineOf(row));
      // The form that takes the fields directly has to give the same line as the one that goes
      // through a row.
      EXPECT_EQ(ListLineOf(number, fields), ListLineOf(row));
      // For record 1131 this is 001131,1,130.
      EXPECT_EQ(r.hits[size_t(i)], text::ZeroPad(number, 6) + u"," + text::IntToText(number < 1000 ? 0 : 1) + u"," +
                                       text::IntToText((number - 1) % 1000));
    }
  }
}

// Fills only the columns the sorts are checked on and leaves the rest blank. Passing the row
// through ListLineOf gives the sort lines of the extraction's own form.
std::u16string LoadLine(std::u16string_view number, std::u16string_view year, std::u16string_view cls,
                        std::u16string_view date, std::u16string_view ledger) {
  GridRow row;
  row[1] = number, row[7] = year, row[8] = cls, row[15] = date, row[19] = ledger;
  return ListLineOf(row);
}

std::vector<std::u16string> Column(const std::vector<GridRow>& rows, int col) {
  std::vector<std::u16string> out;
  for (const GridRow& r : rows) out.push_back(r[size_t(col)]);
  return out;
}

TEST(CatalogueSort, KeysAndOrders) {
  using V = std::vector<std::u16string>;
  const std::vector<std::u16string> load = {
      LoadLine(u"000001", u"2019", u"913", u"2019/8/26", u"12"),
      LoadLine(u"000002", u"2018.5", u"913.6", u"2019/12/5", u"100"),
      LoadLine(u"000003", u"2020.11", u"007", u"2019/8/5", u"9"),
      LoadLine(u"000004", u"", u"", u"", u""),
      LoadLine(u"000005", u"不明", u"", u"x", u""),
  };
  EXPECT_EQ(Column(SortCatalogueList(load, kSortLedger, false), 19), (V{u"9", u"12", u"100"}));
  EXPECT_EQ(Column(SortCatalogueList(load, kSortLedger, true), 19), (V{u"100", u"12", u"9"}));
  // A year without digits is kept and comes before every real one, while an empty year leaves the
  // line out.
  EXPECT_EQ(Column(SortCatalogueList(load, kSortYear, false), 7), (V{u"不明", u"2018.5", u"2019", u"2020.11"}));
  EXPECT_EQ(Column(SortCatalogueList(load, kSortYear, true), 7), (V{u"2020.11", u"2019", u"2018.5", u"不明"}));
  // August 5 comes before August 26 and both before December, which plain text order of the
  // unpadded dates would not give.
  EXPECT_EQ(Column(SortCatalogueList(load, kSortDate, false), 15), (V{u"x", u"2019/8/5", u"2019/8/26", u"2019/12/5"}));
  // Each line has a registration number, so here none is left out.
  EXPECT_EQ(Column(SortCatalogueList(load, kSortNumber, true), 1), (V{u"000005", u"000004", u"000003", u"000002", u"000001"}));
  const std::vector<GridRow> byClass = SortCatalogueList(load, kSortClass, false);
  EXPECT_EQ(Column(byClass, 8), (V{u"007", u"913", u"913.6"}));
  // The running numbers are given anew after the sort, from 1 and without gaps for the two lines
  // left out.
  EXPECT_EQ(Column(byClass, 0), (V{u"1", u"2", u"3"}));
  EXPECT_TRUE(SortCatalogueList({}, kSortNumber, false).empty());

  // Equal keys: line 12 before line 3 in both orders.
  std::vector<std::u16string> twins(13, LoadLine(u"000009", u"", u"", u"", u""));
  // Only these two have a year, so the other eleven drop out. Index 12 before 3 is how the two
  // compare as text, not as numbers.
  twins[3] = LoadLine(u"000003", u"2000", u"", u"", u"");
  twins[12] = LoadLine(u"000012", u"2000", u"", u"", u"");
  for (bool descending : {false, true})
    EXPECT_EQ(Column(SortCatalogueList(twins, kSortYear, descending), 1), (V{u"000012", u"000003"}));

  // Month and day are padded to two digits so that keys compare as text. A date without slashes is
  // kept, and one without digits becomes zeros.
  EXPECT_EQ(DateSortKey(u"2019/8/5"), u"2019/08/05");
  EXPECT_EQ(DateSortKey(u"20190805"), u"20190805");
  EXPECT_EQ(DateSortKey(u"不明"), u"00000000");
  // The letter is passed over and the final 012 is left out, which keeps the value within 32 bits.
  EXPECT_EQ(DigitValue(u"12a3456789012"), 123456789);
  EXPECT_EQ(RowsDown(30, 14, 9999), 44);
  // Rows count from 1: 10 - 14 would be -4 and stops at 1. Likewise 9990 + 140 stops at the last
  // row, 9999.
  EXPECT_EQ(RowsUp(10, 14), 1);
  EXPECT_EQ(RowsUp(150, 140), 10);
  EXPECT_EQ(RowsDown(9990, 140, 9999), 9999);
}

TEST(CatalogueOutput, PrintDataAndFileLines) {
  CatalogueFields f;
  // Both parsers fill the same fields, the holdings part here and the bibliographic part next.
  ParseHoldingFields(testing::kHolding2001, f);
  ParseBibFields(testing::kBib2001, f, 2);
  // The second row is blank and must give no lines: the output below is four head lines and the
  // two lines of 2001.
  const std::vector<GridRow> rows = {GridRowOf(1, 2001, f), GridRow{}};
  OutputHead head{u"3,特別 予算", true, 2, u"2021/4/15", u"北町小学校"};
  EXPECT_EQ(CatalogueListLines(kPrintData, false, head, rows).Lines(),
            (std::vector<std::u16string>{u"2,1,3,特別 予算,税込価格,2021/4/15", u"北町小学校",
                                         u"番号,登録番号,タイトル,巻次,著者,分類番号,ページ,定価,資料種別,費目,受入書店",
                                         u",原簿番号,シリーズ,出版年,出版者,図書記号,サイズ,価格,受入種別,受入年月日,ISBN",
                                         u"002001,星の地図　上,2,北村みどり,489.5,95p,1200,1:図書,3:特別予算,5:駅前書店",
                                         u"2207,なかまBooks,2020.6,みなと社,ホ,22cm,1078,2:寄贈,2020/7/4,"
                                         u"978-4-00-000000-0"}));
  // This price value has no heading, so its place in the first line stays empty between the
  // commas.
  head.price = 3;
  EXPECT_EQ(CatalogueListLines(kPrintData, false, head, {})[0], u"2,1,3,特別 予算,,2021/4/15");
  // Reads the bibliographic part again with another price mode; the file output below then shows
  // 1200 as the price.
  ParseBibFields(testing::kBib2001, f, 0);
  head = {u"通算目録（全費目）", false, 0, u"2021/4/15", u"北町小学校"};
  // The simple form gives one line for a row, after a title and one line of headings.
  const text::StringList simple = CatalogueListLines(kFileOutput, true, head, {GridRowOf(1, 2001, f)});
  EXPECT_EQ(simple.Lines(),
            (std::vector<std::u16string>{
                u"蔵書目録　通算目録（全費目）",
                u"番号,登録番号,原簿番号,タイトル,著者,出版者,出版年,分類番号,図書記号,サイズ,価格,費目,受入年月日,受入書店",
                u"1,002001,2207,星の地図　上,北村みどり,みなと社,2020.6,489.5,ホ,22cm,1200,3:特別予算,2020/7/4,5:駅前書店"}));
  const text::StringList detailed = CatalogueListLines(kFileOutput, false, head, {GridRowOf(1, 2001, f)});
  ASSERT_EQ(detailed.Count(), 5);
  EXPECT_EQ(detailed[3].substr(0, 9), u"1,002001,");
  // The second line of a row has two blanks where the running number would be, then the ledger
  // number.
  EXPECT_EQ(detailed[4].substr(0, 7), u"  ,2207");
}

}  // namespace
}  // namespace catalogue::siryou
