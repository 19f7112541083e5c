// The older version's catalogue on a temporary drive: the base record, the
// scan, the two texts of a record as they are written, the cut of a text
// too long for its record, the control record and the new arrivals read
// back from the records just written.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/core/run_state.h"
#include "convert/tests/record_bytes.h"
#include "convert/v32/catalogue.h"
#include "convert/v32/catalogue_steps.h"
#include "platform/text/search.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert::v32 {
namespace {

using convert::testing::Le16;
using convert::testing::Le32;
using convert::testing::Utf16;
// A record of `units`: the head of r, the text, CR LF, NUL, CR LF at its end.
std::string NumberedUnits(int32_t r, std::u16string_view t, size_t units) {
  // The head is "00," and the number in six digits, so 2005 starts "00,002005"; the text brings
  // its own leading ",$v".
  std::string b = Utf16(u"00," + text::ZeroPad(r, 6) + std::u16string(t) + u"\r\n");
  // Two units are left for the closing CR LF: at 512 units, 1020 bytes and 4 make 1024. A text
  // longer than that would be cut here without a sign, so expected texts must fit.
  b.resize((units - 2) * 2, '\0');
  return b + Utf16(u"\r\n");
}

// A 2048-byte record: the state byte, fields at their offsets, the text.
std::string Record(char state, std::u16string_view text, std::initializer_list<std::pair<size_t, std::string>> fields = {}) {
  std::string b(2048, '\0');
  b[32] = state;
  // Each field replaces as many bytes as it brings, which keeps the record at 2048 while the
  // fields lie inside it.
  for (const auto& [at, bytes] : fields) b.replace(at, bytes.size(), bytes);
  const std::string t = testkit::Cp932(text);
  b.replace(80, t.size(), t);
  return b;
}
// Slots before a record: no items.
std::string NoItems(int n) {
  // The '*' state makes the scan pass over a slot that still takes its place, so NoItems(4) moves
  // the next record to slot 4, the fifth number of its block.
  std::string b;
  for (int i = 0; i < n; ++i) b += Record('*', u"");
  return b;
}
std::string RecordBytes2005() {
  return Record('K',
                u",$TSky,$TBlue Sky,$tスカイ,$A鈴木,$A田中,$a スズキ,$P光,社,$p2015,$bK91,$b913,$q雑誌,$MB書店,$Y消耗品,"
                u"$Z国語,$F棚1,$B郷土,$G12,$i978-4-00,$g200p,$z21cm,$H初版,$N 注,$OX",
                {{12, Le32(1500)}, {16, Le32(1350)}, {20, Le32(1485)}, {24, Le16(3)},
                 {34, std::string("\x02\x00\x05\x00\x0f\x03", 6)}, {52, "0002"}, {64, "2016/10/05"},
                 {74, testkit::Cp932(u"上")}});
}
// Blanks inside values are expected as U+3000 and the comma in the publisher as a full-width one,
// so that a value cannot be taken for a new item. The items close with ",$$".
constexpr std::u16string_view kBib2005 =
    u",$v2005,$U2,$T1Sky,$T2Blue　Sky,$t1スカイ,$h上,$A1鈴木,$A2田中,$a1　スズキ,$H初版,$P光，社,$p2015,$g200p,$z21cm,"
    u"$i978-4-00,$bK91,$C1500,$N　注,$$";
// Names found in the lists of SetUp carry their code, as in "1:B書店" or "3:郷土". The material type
// and the shelf are in no list there and stay as read. The two class numbers part ways: K91 goes
// to the bibliographic text and 913 to this one.
constexpr std::u16string_view kHolding2005 =
    u",$v2005,$U2,$y1:購入,$q雑誌,$b913,$M1:B書店,$w15,$E5,$X0:税と一括計算,$e1:四捨五入,$c1350,$d1485,$Y2:消耗品,"
    u"$u2016/10/05,$B3:郷土,$Z1:国語,$F棚1,$G12,$OX,$R3,$r2,$i978-4-00,$C1500,$p2015,$TSky,$z21cm,$g200p,$$";

// Gathers what a step reports so that a test can look at it afterwards. The lambdas in context
// capture this, so a copied or moved object would still write to the old one's log; keep it where
// it was made. The members they fill are declared before context and are thus built first.
struct V32StepRun {
  RunState state{Source::kV32};
  std::vector<std::u16string> log, notices;
  int32_t lastPosition = 0;
  StepContext context{state, [this](std::u16string_view l) { log.emplace_back(l); },
                      [this](int32_t p, int32_t) { lastPosition = p; }, [] {},
                      [this](std::u16string_view m) { notices.emplace_back(m); }};
  // Compares whole lines, leading U+3000 blanks included.
  bool Logged(std::u16string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

class V32CatalogueSteps : public ::testing::Test {
 protected:
  // Makes the two output folders and enters the codes that the expected holdings text relies on. A
  // changed entry here changes kHolding2005.
  void SetUp() override {
    std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZBDATA41"));
    std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41"));
    LibraryLists& l = run.state.lists;
    l.Shops().push_back({true, u"1,B書店,0,0:税と一括計算,1:四捨五入", u"1,B書店,0,0:税と一括計算,1:四捨五入"});
    l.Add(CodeTable::kHimoku, u"2,消耗品");
    l.Add(CodeTable::kSyozoku, u"1,国語");
    l.Add(CodeTable::kBetu, u"3,郷土");
  }
  void Put(int block, const std::string& bytes) { drive.WriteBytes(V32SyosiPath(block), bytes); }
  // Gives the stored bytes of record r from the output file of its block. Bibliographic records
  // are 4096 bytes and holdings 1024, so 2005 is read from the file ending in 2, at 4 * 4096 =
  // 16384 or 4 * 1024 = 4096. substr throws if the file ends before that offset.
  std::string Slot(bool bib, int32_t r) const {
    const size_t size = bib ? 4096 : 1024;
    const std::u16string path = bib ? u"D:\\BXDAT\\ZBDATA41\\BSYOSIn" : u"D:\\BXDAT\\ZLDATA41\\LSYOSIn";
    return drive.ReadBytes(path + text::IntToText((r - 1) / 1000)).substr(static_cast<size_t>((r - 1) % 1000) * size, size);
  }
  testkit::TempDrive drive;
  V32StepRun run;
};

TEST_F(V32CatalogueSteps, ARecordBecomesItsTwoTexts) {
  Put(2, NoItems(4) + RecordBytes2005());
  // The scan goes first, since it fills the lists in run.state that the conversion then works
  // from. State 'K' also puts the number on the provisional list.
  EXPECT_EQ(ScanV32SyosiFiles(run.state), 1);
  EXPECT_EQ(run.state.CBkaritourokuZN.Lines(), std::vector<std::u16string>{u"2005"});
  const StepResult r = ConvertBibliographicData(run.context);
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(testkit::BytesEqual(NumberedUnits(2005, kBib2005, 2048), Slot(true, 2005)));
  EXPECT_TRUE(testkit::BytesEqual(NumberedUnits(2005, kHolding2005, 512), Slot(false, 2005)));
  // The 128-byte base record starts with the number of records converted, the highest number and
  // that number's block, (2005-1)/1000 = 2.
  EXPECT_TRUE(testkit::BytesEqual(Le32(1) + Le32(2005) + Le32(2) + std::string(116, '\0'),
                                  drive.ReadBytes(u"D:\\BXDAT\\Ebase41")));
  for (std::u16string_view line : {u"◇書誌データコンバート開始", u"　　・要変換書誌データ数=1", u"　　・変換書誌データ数=1",
                                   u"　　・蔵書基礎データ記録", u"　　　成功記録", u"◆書誌データコンバート終了"})
    EXPECT_TRUE(run.Logged(line)) << testkit::Cp932(line);
  EXPECT_EQ(run.lastPosition, 1);
  EXPECT_TRUE(run.notices.empty());
}

TEST_F(V32CatalogueSteps, TextsTooLongLoseWholeItemsFromTheirEnd) {
  const std::u16string digits(200, u'7');
  // The holdings text comes to about 560 units: over the 512 of its record but under 1000, so it
  // is cut and logged without a notice. The bibliographic record has 2048 units and keeps the
  // title whole.
  Put(0, NoItems(2) + Record('A', u",$T" + std::u16string(300, u'本') + u",$G" + digits));
  // Over 1000 units of holdings text: the old warning, then the cut.
  const std::u16string long300(300, u'x');
  // Four values of 300 units pass 1000, which brings the one notice expected below.
  Put(1, Record('A', u",$TA,$i" + long300 + u",$z" + long300 + u",$g" + long300 + u",$p" + long300));
  ASSERT_EQ(ScanV32SyosiFiles(run.state), 2);
  EXPECT_FALSE(ConvertBibliographicData(run.context).failed);
  EXPECT_TRUE(testkit::BytesEqual(
      NumberedUnits(3, u",$v3,$y1:購入,$q1:図書,$X0:税と一括計算,$e0:切り捨て,$c0,$d0,$G" + digits + u",$C0,$$", 512),
      Slot(false, 3)));
  EXPECT_TRUE(testkit::BytesEqual(NumberedUnits(3, u",$v3,$T1" + std::u16string(300, u'本') + u",$C0,$$", 2048),
                                  Slot(true, 3)));
  EXPECT_TRUE(run.Logged(u"　　　　切り詰め：3"));
  EXPECT_TRUE(run.Logged(u"　　　　切り詰め：1001"));
  EXPECT_EQ(run.notices, std::vector<std::u16string>{std::u16string(kOverflowMessage)});
  // The publication year's 300 units no longer fit after "$i" and "$C". The one-letter title would
  // fit, but it stands after the year in the text, and the cut takes whole items from the end
  // back, so it goes as well.
  EXPECT_TRUE(testkit::BytesEqual(
      NumberedUnits(1001, u",$v1001,$y1:購入,$q1:図書,$X0:税と一括計算,$e0:切り捨て,$c0,$d0,$i" + long300 + u",$C0,$$", 512),
      Slot(false, 1001)));
}

TEST_F(V32CatalogueSteps, ScanAndBaseRecord) {
  // Items 1 ("#" and "*" are none) and 4 (provisional); the torn fifth
  // record is not listed.
  Put(0, Record('#', u",$TA") + Record('A', u",$TB") + Record('*', u"") + Record('K', u",$TC") + Record('A', u"").substr(0, 700));
  // The first record of block 3 is number 3001, so the gap of blocks 1 and 2 must not stop the
  // scan.
  Put(3, Record('A', u",$TD"));
  drive.WriteBytes(u"D:\\BIBDAT\\ZSYOSI\\SYOSI.100", Record('A', u",$TE"));  // not a record file name
  // An entry from before the scan stays in front of the 4 the scan adds, yet it is not counted in
  // catalogue.provisional.
  run.state.CBkaritourokuZN.Add(u"9");
  EXPECT_EQ(ScanV32SyosiFiles(run.state), 3);
  EXPECT_EQ(run.state.LBznum.Lines(), (std::vector<std::u16string>{u"2", u"4", u"3001"}));
  EXPECT_EQ(run.state.CBkaritourokuZN.Lines(), (std::vector<std::u16string>{u"9", u"4"}));
  EXPECT_EQ(run.state.catalogue.lowest, 2);
  EXPECT_EQ(run.state.catalogue.highest, 3001);
  EXPECT_EQ(run.state.catalogue.provisional, 1);
  EXPECT_FALSE(ConvertBibliographicData(run.context).failed);
  EXPECT_TRUE(testkit::BytesEqual(Le32(3) + Le32(3001) + Le32(3) + std::string(116, '\0'),
                                  drive.ReadBytes(u"D:\\BXDAT\\Ebase41")));

  // With the folder gone the second scan must reset the 2 and 3001 of the first. An empty
  // catalogue has lowest 0 and highest 1, but the base record is still written as 128 NULs.
  std::filesystem::remove_all(drive.Host(u"D:\\BIBDAT\\ZSYOSI"));
  EXPECT_EQ(ScanV32SyosiFiles(run.state), 0);
  EXPECT_EQ(run.state.catalogue.lowest, 0);
  EXPECT_EQ(run.state.catalogue.highest, 1);
  EXPECT_FALSE(ConvertBibliographicData(run.context).failed);
  EXPECT_TRUE(testkit::BytesEqual(std::string(128, '\0'), drive.ReadBytes(u"D:\\BXDAT\\Ebase41")));

  // No file gives -1 and a file of six bytes gives -3, and baseRead stays false after both. The
  // good file has 18 bytes, with the last registration at offset 0 and the total at 8; the letters
  // fill the bytes that are not looked at here.
  EXPECT_EQ(ReadV32BaseRecord(run.state), -1);
  drive.WriteBytes(u"D:\\BIBDAT\\BXZBASE", "123456");
  EXPECT_EQ(ReadV32BaseRecord(run.state), -3);
  EXPECT_FALSE(run.state.catalogue.baseRead);
  drive.WriteBytes(u"D:\\BIBDAT\\BXZBASE", Le32(2005) + "xxxx" + Le32(1200) + "yyyyzz");
  EXPECT_EQ(ReadV32BaseRecord(run.state), 0);
  EXPECT_EQ(run.state.catalogue.lastRegistration, 2005);
  EXPECT_EQ(run.state.catalogue.totalItems, 1200);
}

TEST_F(V32CatalogueSteps, HoldingsNotWrittenFailTheStep) {
  // A folder under the name of block 0's holdings file keeps that file from being opened, while
  // block 1's can be written.
  std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0"));
  Put(0, Record('A', u",$TA"));
  Put(1, Record('A', u",$TB"));
  ScanV32SyosiFiles(run.state);
  // The failure of record 1 does not stop the run: 1001 is still converted. The step reports
  // failure, and both the logged count and the base record hold 1, the records that succeeded and
  // not the two scanned.
  const StepResult r = ConvertBibliographicData(run.context);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(run.Logged(u"　　　　書誌変換エラー：1//1"));
  EXPECT_TRUE(run.Logged(u"　　・変換書誌データ数=1"));
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0")));
  EXPECT_TRUE(testkit::BytesEqual(Le32(1) + Le32(1001) + Le32(1) + std::string(116, '\0'),
                                  drive.ReadBytes(u"D:\\BXDAT\\Ebase41")));
}

TEST_F(V32CatalogueSteps, NewArrivalsFromTheConvertedRecords) {
  Put(2, NoItems(4) + RecordBytes2005());
  ScanV32SyosiFiles(run.state);
  // The conversion has to come first, as the new arrivals take their values from the records it
  // writes.
  ASSERT_FALSE(ConvertBibliographicData(run.context).failed);
  // 17 has no records: the input's class group stays.
  std::string input;
  // An input entry is eight bytes: the number, the class group and three NULs. The entry of number
  // 0 is dropped, the repeated 2005 is kept twice, and the four bytes of "torn" make no entry.
  for (const auto& [r, group] : {std::pair{2005, 4}, {0, 3}, {2005, 4}, {17, 6}})
    input += Le32(r) + std::string(1, static_cast<char>(group)) + std::string(3, '\0');
  drive.WriteBytes(u"D:\\BIBGYO\\新着", input + "torn");
  drive.WriteBytes(u"D:\\BXDAT\\新着41.bxi", "old");
  EXPECT_EQ(CountV32NewArrivals(), 2);
  // The count is 2 although three entries are written, so it must not be used as the size of the
  // output.
  run.state.NewArrivalCount = 2;
  EXPECT_FALSE(ConvertNewArrivals(run.context, 500).failed);
  // After the number come 2015 and 2016, the years of publication and acceptance, then class group
  // 9, which takes the place of the input's 4. The length is given because of the NULs; 14 + 18
  // makes the 32 bytes of an output entry.
  const std::string e2005 = std::string("\xD5\x07\0\0\xDF\x07\xE0\x07\x09\0\x03\0\0\0", 14) + std::string(18, '\0');
  const std::string e17 = Le32(17) + std::string(4, '\0') + Le16(6) + std::string(22, '\0');
  EXPECT_TRUE(testkit::BytesEqual(e2005 + e2005 + e17, drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi")));
  // The 500 in the log is the limit passed in, not the number of entries written.
  for (std::u16string_view line : {u"◇新着データコンバート開始", u"　　新着データ数=2", u"　　変換データ数=500",
                                   u"◇新着データコンバート終了"})
    EXPECT_TRUE(run.Logged(line)) << testkit::Cp932(line);

  std::filesystem::remove(drive.Host(u"D:\\BIBGYO\\新着"));
  EXPECT_EQ(CountV32NewArrivals(), 0);
  // A missing input gives -2 and leaves the earlier output as it was, three entries of 32 bytes.
  EXPECT_EQ(ConvertNewArrivals(run.context, 10).value, -2);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi").size(), 96u);
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\新着"));
  EXPECT_TRUE(ConvertNewArrivals(run.context, 10).failed);
}

TEST_F(V32CatalogueSteps, NewArrivalsKeepTheMostRecent) {
  // With 250 entries and 120 to keep, the first one kept is 250 - 120 + 1 = 131. Files of 80 and
  // 99 entries are kept whole even though the limit is lower, and a limit above the total cuts
  // nothing.
  const struct {
    int total, keep, first, appended;
  } cases[] = {{250, 120, 131, 120}, {80, 10, 1, 80}, {99, 50, 1, 99}, {600, 700, 1, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    std::string input;
    for (int32_t n = 1; n <= c.total; ++n) input += Le32(n) + std::string("\x03\0\0\0", 4);
    drive.WriteBytes(u"D:\\BIBGYO\\新着", input);
    run.state.NewArrivalCount = CountV32NewArrivals();
    EXPECT_EQ(run.state.NewArrivalCount, c.total);
    EXPECT_FALSE(ConvertNewArrivals(run.context, c.keep).failed);
    const std::string out = drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi");
    ASSERT_EQ(out.size(), static_cast<size_t>(c.appended) * 32);
    EXPECT_EQ(out.substr(0, 4), Le32(c.first));
    // No catalogue records exist for these numbers, so the group 3 of the input comes through at
    // offset 8.
    EXPECT_EQ(out.substr(8, 2), Le16(3));
  }
  // A record of number 0 past the cut appends nothing.
  drive.WriteBytes(u"D:\\BIBGYO\\新着", Le32(0) + std::string("\x03\0\0\0", 4));
  run.state.NewArrivalCount = 0;
  EXPECT_FALSE(ConvertNewArrivals(run.context, 10).failed);
  // The 600 entries left by the last case must be gone: the output is replaced even when there is
  // nothing to append.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi"), "");
}

TEST(V32Texts, TheFixedItemsAndTheMissingTitle) {
  // Copy group 0 is left out, whereas prices of 0 are written. The placeholder title goes under
  // "$T1" in one text and "$T" in the other, and the content note is in the bibliographic text
  // alone.
  V32SyosiValues v;
  v.CopyGroupNumber = u"0";
  v.CopyNumber = u"7";
  v.ListPrice = v.PurchasePrice = v.PriceWithTax = u"0";
  v.AcquisitionText = u",$y1:購入";
  v.NotForLoanText = u",$o1:禁帯";
  v.TaxCalculationText = u",$X0:税と一括計算,$e0:切り捨て";
  v.MaterialType = u"1:図書";
  v.ContentNote = u"a,b\tc";
  // A comma in a value as "，", a tab as U+3000.
  EXPECT_EQ(BuildBibRecordText(12, v), u",$v12,$T1タイトル不在,$C0,$Na，b　c,$$");
  EXPECT_EQ(BuildHoldingRecordText(12, v),
            u",$v12,$y1:購入,$q1:図書,$X0:税と一括計算,$e0:切り捨て,$c0,$d0,$o1:禁帯,$r7,$C0,$Tタイトル不在,$$");
}

TEST(V32Lookups, NamesAsTheListsCarryThem) {
  LibraryLists lists(Source::kV32);
  lists.Shops().push_back({true, u"1,B書店,0,0:税と一括計算,1:四捨五入", u"1,B書店,0,0:税と一括計算,1:四捨五入"});
  lists.Add(CodeTable::kTana, u"");
  lists.Add(CodeTable::kTana, u"7");
  lists.Add(CodeTable::kTana, u"2,A 棚");
  lists.Add(CodeTable::kTana, u"3,C　棚");
  lists.Add(CodeTable::kTana, u"4,C 棚");
  // Built after the last Add, so that it sees the same entries as LookupV32Code; the loop holds
  // the two ways of looking up to the same answers.
  const V32CodeIndex index(lists);
  const struct {
    CodeTable table;
    // Entries 3 and 4 differ just in the kind of blank, and the name with the plain blank finds 3.
    // Entry 7 has a code but no name and cannot be found. The test adds nothing to kSiryou, so
    // "2:AV資料" comes with the lists themselves.
    std::u16string_view name, code;
  } cases[] = {
      {CodeTable::kShop, u"B書店", u"1:B書店"},
      // The comma-text rule splits an entry at its blank.
      {CodeTable::kTana, u"A 棚", u""},
      {CodeTable::kTana, u"A", u"2:A"},
      // Found as the detection added it, with its blank as U+3000.
      {CodeTable::kTana, u"C 棚", u"3:C　棚"},
      {CodeTable::kTana, u"7", u""},
      {CodeTable::kSiryou, u"AV資料", u"2:AV資料"},
      {CodeTable::kSiryou, u"雑誌", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::Cp932(c.name));
    EXPECT_EQ(LookupV32Code(lists, c.table, c.name), c.code);
    EXPECT_EQ(index.Lookup(c.table, c.name), c.code);
  }
  EXPECT_EQ(ReplaceText(u"a b  c", u" ", u"\u3000"), u"a　b　　c");
  // The search goes from left to right without overlap: the first two letters become "b" and the
  // third is left over.
  EXPECT_EQ(ReplaceText(u"aaa", u"aa", u"b"), u"ba");

  V32SyosiValues v;
  v.Shelf = u"Z棚";
  v.Bookshop = u"B書店";
  RecodeV32Values(index, v);
  EXPECT_EQ(v.Shelf, u"Z棚");  // kept without a code
  EXPECT_EQ(v.Bookshop, u"1:B書店");
  // An empty material type becomes the book code, while an empty affiliation stays empty.
  EXPECT_EQ(v.MaterialType, u"1:図書");
  EXPECT_EQ(v.Affiliation, u"");
}

}  // namespace
}  // namespace convert::v32
