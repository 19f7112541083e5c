// The V4 catalogue on a temporary drive: the entry scan, the base record,
// the bibliographic step with its records and control record, the
// new-arrival and re-registration lists, and what torn sources give.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/core/run_state.h"
#include "convert/tests/record_bytes.h"
#include "convert/v4/catalogue_steps.h"
#include "runtime/records/catalogue_record.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert::v4 {
namespace {

using convert::testing::Le16;
using convert::testing::Le32;

// Eight bytes, as a Zentory file holds them: V4 block `f` and slot `s` as 16-bit numbers, the
// state byte, the provisional byte and two zeros. The inspection lists the pair as one key, block
// * 1000 + slot, so Entry(7, 4) shows up as 7004.
std::string Entry(int f, int s, int state = 1, int provisional = 0) {
  return Le16(f) + Le16(s) + std::string{static_cast<char>(state), static_cast<char>(provisional)} + std::string(2, '\0');
}
// All-zero entries end up under no key; they only push the next Entry to index n of its file.
std::string EmptyEntries(int n) { return std::string(static_cast<size_t>(n) * 8, '\0'); }

using convert::testing::Utf16;
// A record of `size` bytes: the text, NUL up to the end.
std::string Utf16Slot(std::u16string_view t, size_t size) {
  std::string b = Utf16(t);
  // Pads a short text and would cut a longer one, so the record has its exact size either way.
  b.resize(size, '\0');
  return b;
}
// A block file whose slot `s` holds the text; the others are empty.
std::string Block(size_t size, std::initializer_list<std::pair<int, std::u16string_view>> slots) {
  // The file ends right behind its highest used slot: slot 6 of 4096-byte records makes 7 * 4096 =
  // 28672 bytes.
  int last = 0;
  for (const auto& [s, t] : slots) last = std::max(last, s);
  std::string b(static_cast<size_t>(last + 1) * size, '\0');
  // Each slot is swapped for exactly `size` bytes, so the offsets of the other slots hold.
  for (const auto& [s, t] : slots) b.replace(static_cast<size_t>(s) * size, size, Utf16Slot(t, size));
  return b;
}

// A converted record of `units` UTF-16 units: the text, a line end, NULs, and a second line end in
// the last two units. With 512 units that is 1020 bytes up to the closing line end and 1024 in
// all.
std::string Units(std::u16string_view text, size_t units) {
  std::string b = Utf16(text) + Utf16(u"\r\n");
  b.resize((units - 2) * 2, '\0');
  return b + Utf16(u"\r\n");
}

// Runs the steps without a window. The callbacks capture `this`, so a copied or moved StepRun
// would still write to the old object. `state` has to stay above `context`, which is built from
// it, because members are initialised in declaration order.
struct StepRun {
  RunState state{Source::kV4};
  std::vector<std::u16string> log;
  int32_t lastPosition = 0;
  StepContext context{state, [this](std::u16string_view l) { log.emplace_back(l); },
                      [this](int32_t p, int32_t) { lastPosition = p; }, [] {}};

  // The order matters: CountEntryFiles fills LBzentoryList, the scan goes through that list by
  // index, and duplicates can be dropped only once the keys of all the files are in.
  void Inspect() {
    const int32_t n = CountEntryFiles(state);
    for (int32_t i = 0; i < n; ++i) (void)ScanEntryFile(state, state.LBzentoryList[i]);
    DropDuplicateKeys(state);
    state.NewArrivalCount = CountNewArrivals();
  }
  bool Logged(std::u16string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

void AddLists(RunState& state) {
  LibraryLists& l = state.lists;
  l.Add(CodeTable::kUkeire, u"1,購入");
  l.Add(CodeTable::kUkeire, u"2,寄贈");
  l.Add(CodeTable::kSiryou, u"1,図書");
  l.Add(CodeTable::kSiryou, u"2,雑誌");
  l.Add(CodeTable::kShop, u"3,B書店");
  l.Add(CodeTable::kHimoku, u"4,図書費");
  // 国語 is also the start of 国語科, so a lookup that took the wrong one would show as code 6 in place
  // of 5.
  for (const char16_t* e : {u"0a,開架", u"0b,閉架", u"5,国語", u"6,国語科"}) l.Add(CodeTable::kSyozoku, e);
  l.Add(CodeTable::kBetu, u"1,郷土");
  l.Add(CodeTable::kTana, u"2,A棚");
}

// Holds a half-width blank in $T and an underscore at the start of $t, both of which the rebuild
// changes.
constexpr std::u16string_view kBib7 = u"00,000007,$v7,$TNew Moon,$t_ニュー　ムーン,$A佐藤,$b913,$$\r\n";
// Mixes codes that agree with the lists ($y2, $M3), one that does not ($q9, where 雑誌 is 2), names
// without a code ($Z, $B) and a $U value with a stray letter.
constexpr std::u16string_view kHolding7 =
    u"00,000007,$v7,$u2018/4/1,$y2:寄贈,$q9:雑誌,$M3:B書店,$Y4:図書費,$Z国語,$B郷土,$F2:A棚,$U2x,$bE,$$\r\n";

// Two books on a V4 drive: number 7 at block 0 slot 6, and number 2005 at block 7 slot 4. A
// converted record goes to the place its number gives, (number - 1) / 1000 and (number - 1) %
// 1000, so 2005 moves to block 2 slot 4 while 7 stays where it was.
class V4CatalogueSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZBDATA41"));
    std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41"));
    AddLists(run.state);
    drive.WriteBytes(u"D:\\BXDAT\\ZENTORY\\Zentory0", EmptyEntries(6) + Entry(0, 6));
    // The entry sits in Zentory2 but points into V4 block 7; state 2 and the provisional byte make
    // it the one provisional book of the fixture.
    drive.WriteBytes(u"D:\\BXDAT\\ZENTORY\\Zentory2", EmptyEntries(4) + Entry(7, 4, 2, 1));
    drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI0", Block(4096, {{6, kBib7}}));
    drive.WriteBytes(u"D:\\BXDAT\\ZLDATA\\LSYOSI0", Block(1024, {{6, kHolding7}}));
    drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI7", Block(4096, {{4, u"00,002005,$v2005,$TA,$$\r\n"}}));
    drive.WriteBytes(u"D:\\BXDAT\\ZLDATA\\LSYOSI7", Block(1024, {{4, u"00,002005,$v2005,$MB書店,$$\r\n"}}));
  }
  // Takes one-digit blocks only, since the digit is made by adding to '0'. substr throws if the
  // file ends before the slot starts.
  std::string BibSlot(int block, int slot) const {
    return drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn" + std::u16string(1, u'0' + block)).substr(slot * 4096, 4096);
  }
  std::string HoldingSlot(int block, int slot) const {
    return drive.ReadBytes(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn" + std::u16string(1, u'0' + block)).substr(slot * 1024, 1024);
  }
  testkit::TempDrive drive;
  StepRun run;
};

TEST_F(V4CatalogueSteps, InspectionAndRecords) {
  drive.WriteBytes(u"D:\\BXDAT\\ZENTORY\\Zentory012", Entry(1, 1));  // not an entry file name
  // Either file would add the key 1001 to LBzfzd if its name were accepted.
  drive.WriteBytes(u"D:\\BXDAT\\ZENTORY\\Zentory1000", Entry(1, 1));
  run.Inspect();
  EXPECT_EQ(run.state.LBzentoryList.Lines(), (std::vector<std::u16string>{u"0", u"2"}));
  EXPECT_EQ(run.state.LBzfzd.Lines(), (std::vector<std::u16string>{u"6", u"7004"}));
  // This list holds registration numbers, where LBzfzd holds V4 places: the same book is 2005 here
  // and 7004 there.
  EXPECT_EQ(run.state.CBkaritourokuZN.Lines(), (std::vector<std::u16string>{u"2005"}));
  EXPECT_EQ(run.state.catalogue.lowest, 7);
  EXPECT_EQ(run.state.catalogue.highest, 2005);
  EXPECT_EQ(run.state.catalogue.provisional, 1);
  EXPECT_EQ(run.state.catalogue.keys, 2);

  const StepResult r = ConvertBibliographicData(run.context);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(run.lastPosition, 2);
  // The blank in the title is widened and the underscore of $t is gone; no other item changes.
  EXPECT_TRUE(testkit::BytesEqual(
      Units(u"00,000007,$v7,$TNew　Moon,$tニュー　ムーン,$A佐藤,$b913,$$", 2048), BibSlot(0, 6)));
  EXPECT_TRUE(testkit::BytesEqual(
      Units(u"00,000007,$v7,$u2018/4/1,$y2:寄贈,$q2:雑誌,$M3:B書店,$Y4:図書費,$Z5:国語,$B1:郷土,$F2:A棚,$U2:不明,$bE,$$",
            512),
      HoldingSlot(0, 6)));
  // The shop gains its code 3 from the list. A record with only $v and $M gets no default items.
  EXPECT_TRUE(testkit::BytesEqual(Units(u"00,002005,$v2005,$M3:B書店,$$", 512), HoldingSlot(2, 4)));
  // A record of 128 bytes. The fixture writes no Ebase, and the 2005 here is the highest number
  // the scan found.
  EXPECT_TRUE(testkit::BytesEqual(Le32(2) + Le32(2005) + Le32(2) + std::string(116, '\0'),
                                  drive.ReadBytes(u"D:\\BXDAT\\Ebase41")));
  // A missing line is reported by its length, not its text.
  for (std::u16string_view line : {u"◇書誌データコンバート開始", u"　　・要変換書誌データ数=2", u"　　・変換書誌データ数=2",
                                   u"　　・蔵書基礎データ記録", u"　　　成功記録", u"◆書誌データコンバート終了"})
    EXPECT_TRUE(run.Logged(line)) << std::string(line.begin(), line.end()).size();
}

TEST_F(V4CatalogueSteps, TornAndMissingSources) {
  // 59 bytes: seven entries, three bytes passed over.
  drive.WriteBytes(u"D:\\BXDAT\\ZENTORY\\Zentory0", EmptyEntries(6) + Entry(0, 6) + "abc");
  // The bibliographic file ends inside slot 4; the holdings slot names 2005.
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI7", Block(4096, {{4, u"00,002005,$v2005,$TA,$$\r\n"}}).substr(0, 4 * 4096 + 100));
  // A pair with no number: CP932 bytes read as UTF-16.
  drive.WriteBytes(u"D:\\BXDAT\\ZENTORY\\Zentory3", Entry(8, 0));
  // Every unit reads as 0x4141, so the text has no $v item to take a number from. The error line
  // then names the V4 place, 8 * 1000 + 0.
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI8", std::string(4096, 'A'));
  drive.WriteBytes(u"D:\\BXDAT\\Ebase", "123456");
  // The six-byte file is too short for a base record, and the last registration number stands at
  // 999999 afterwards.
  EXPECT_EQ(ReadV4BaseRecord(run.state), -3);
  EXPECT_EQ(run.state.catalogue.lastRegistration, 999999);
  // Starts as "old" to prove that a failed read empties the text instead of leaving what was
  // there.
  std::u16string text = u"old";
  EXPECT_EQ(ReadV4BibRecord(7, 4, text), -4);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(ReadV4BibRecord(9, 0, text), -1);
  run.Inspect();
  EXPECT_EQ(run.state.catalogue.taken, 3);
  const StepResult r = ConvertBibliographicData(run.context);
  EXPECT_FALSE(r.failed);
  // The torn text is not carried over in part: the slot gets a blank record with the number, which
  // the holdings record still supplies.
  EXPECT_TRUE(testkit::BytesEqual(std::string_view(reinterpret_cast<const char*>(runtime::BibRecord::Blank(2005).data()), 4096),
                                  BibSlot(2, 4)));
  EXPECT_TRUE(testkit::BytesEqual(Units(u"00,002005,$v2005,$M3:B書店,$$", 512), HoldingSlot(2, 4)));
  EXPECT_TRUE(run.Logged(u"　　　　書誌変換エラー：//8000"));
  EXPECT_TRUE(run.Logged(u"　　・変換書誌データ数=2"));
}

TEST_F(V4CatalogueSteps, UnwritableHoldingsFailTheStep) {
  // A folder under the output's name makes the write fail. Number 11 belongs to block 0, so its
  // holdings would go to this file.
  std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0"));
  // The text fills 502 of the slot's 512 units. The rebuild adds codes and default items, which
  // makes it too long and brings the shortening message for 11.
  drive.WriteBytes(u"D:\\BXDAT\\ZLDATA\\LSYOSI0",
                   Block(1024, {{6, u"00,000011,$v11,$MB書店,$bX,$N" + std::u16string(470, u'あ') + u",$$\r\n"}}));
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI0", Block(4096, {{6, u"00,000011,$v11,$TA,$$"}}));
  run.Inspect();
  const StepResult r = ConvertBibliographicData(run.context);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(run.Logged(u"　　　　切り詰め：11"));
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0")));
  EXPECT_TRUE(run.Logged(u"　　・変換書誌データ数=1"));  // 2005 in block 2 still converted
}

TEST_F(V4CatalogueSteps, NewArrivals) {
  // Input record: number, V4 block and slot, three more 16-bit values and 18 bytes. Here it points
  // at block 0 slot 6, the fixture's first book.
  std::string input = Le32(7) + Le16(0) + Le16(6) + Le16(5) + Le16(2) + Le16(3) + std::string(18, 'x');
  // 0 names no record; 5 points at an empty slot, read whole.
  for (int32_t n : {0, 5}) input += Le32(n) + std::string(28, '\0');
  drive.WriteBytes(u"D:\\BXDAT\\新着.bxi", input + "torn");
  // A leftover output must be replaced, not appended to.
  drive.WriteBytes(u"D:\\BXDAT\\新着41.bxi", "old");
  run.Inspect();
  EXPECT_EQ(run.state.NewArrivalCount, 2);
  EXPECT_FALSE(ConvertNewArrivals(run.context, 500).failed);
  // The block and slot give way to the publication year (0, no $p) and the acceptance year 0x07E2
  // = 2018. Then come class group 7 from $bE, shelving code 0 and material type 9, read from the
  // V4 text and not recoded to 2. The length 14 is needed because of the embedded NULs.
  const std::string first = std::string("\x07\0\0\0\0\0\xE2\x07\x07\0\0\0\x09\0", 14) + std::string(18, '\0');
  // The empty text has no $b item, which gives class group 10; the other fields are 0.
  const std::string five = Le32(5) + std::string(4, '\0') + Le16(10) + std::string(22, '\0');
  EXPECT_TRUE(testkit::BytesEqual(first + five, drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi")));
  EXPECT_TRUE(run.Logged(u"　　新着データ数=2"));
}

// The newest records are the last ones: 250 with 120 to keep drops the first 130 and begins at
// 131. With 80 or 99 records nothing is dropped although fewer were asked for.
TEST_F(V4CatalogueSteps, NewArrivalsKeepTheMostRecent) {
  const struct {
    int total, keep, first, appended;
  } cases[] = {{250, 120, 131, 120}, {80, 10, 1, 80}, {99, 50, 1, 99}, {600, 700, 1, 600}};
  for (const auto& c : cases) {
    std::string input;
    for (int32_t n = 1; n <= c.total; ++n) input += Le32(n) + Le16(50) + Le16(0) + Le16(3) + Le16(0) + Le16(0) + std::string(18, '\0');
    drive.WriteBytes(u"D:\\BXDAT\\新着.bxi", input);
    run.Inspect();
    EXPECT_EQ(run.state.NewArrivalCount, c.total);
    EXPECT_FALSE(ConvertNewArrivals(run.context, c.keep).failed);
    const std::string out = drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi");
    ASSERT_EQ(out.size(), static_cast<size_t>(c.appended) * 32) << c.total;
    EXPECT_EQ(out.substr(0, 4), Le32(c.first));
    EXPECT_EQ(out.substr(8, 2), Le16(3));  // the input's class group stays: no record to read
  }
}

TEST_F(V4CatalogueSteps, CountsAndMissingInputs) {
  std::string input;
  for (int32_t n : {5, 0, 5, 12, 999999, 3}) input += Le32(n) + std::string(28, '\0');
  drive.WriteBytes(u"D:\\BXDAT\\新着.bxi", input);
  EXPECT_EQ(CountNewArrivals(), 4);
  std::filesystem::remove(drive.Host(u"D:\\BXDAT\\新着.bxi"));
  EXPECT_EQ(CountNewArrivals(), 0);
  drive.WriteBytes(u"D:\\BXDAT\\新着41.bxi", "kept");
  // A missing input answers -2 and leaves an output from before as it is.
  EXPECT_EQ(ConvertNewArrivals(run.context, 10).value, -2);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\新着41.bxi"), "kept");
  EXPECT_EQ(ConvertReregistration(run.context).value, -2);
  EXPECT_TRUE(run.Logged(u"　　再登録データなし"));
  // An input there that cannot be read fails the step.
  std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\再登録.bxi"));
  EXPECT_TRUE(ConvertReregistration(run.context).failed);
}

TEST_F(V4CatalogueSteps, Reregistration) {
  // One 32-byte record. The four numbers stay in place, the two 16-bit values move from offset 20
  // up to 16, and the junk turns to zeros. The three bytes "tor" make no whole record and are
  // dropped.
  const std::string in = Le32(1) + Le32(2) + Le32(3) + Le32(4) + "junk" + Le16(7) + Le16(-2) + "junkjunk";
  drive.WriteBytes(u"D:\\BXDAT\\再登録.bxi", in + "tor");
  EXPECT_FALSE(ConvertReregistration(run.context).failed);
  EXPECT_TRUE(testkit::BytesEqual(Le32(1) + Le32(2) + Le32(3) + Le32(4) + Le16(7) + Le16(-2) + std::string(12, '\0'),
                                  drive.ReadBytes(u"D:\\BXDAT\\再登録41.bxi")));
}

// The class group is the hundreds digit of a three-digit class, with a letter in front passed
// over: C726 gives 7. Too few digits or none give 0, while 1234 and a missing $b give 10. Years
// are taken from 1900 up to 2050, otherwise 0.
TEST(V4Extractors, Fields) {
  const struct {
    std::u16string_view text;
    int16_t classGroup;
  } classes[] = {{u",$bC726,$$", 7}, {u",$bK3,$$", 0}, {u",$b726.6,$$", 7}, {u",$b5,$$", 0},
                 {u",$b1234,$$", 10}, {u",$babc,$$", 0}, {u",$b,$q1,$$", 0}, {u",$TA,$$", 10}, {u",$bE", 7}};
  for (const auto& c : classes) EXPECT_EQ(ExtractClassGroup(c.text), c.classGroup);
  EXPECT_EQ(ExtractPublicationYear(u",$p1900,$$"), 1900);
  EXPECT_EQ(ExtractPublicationYear(u",$p2050x,$$"), 2050);
  EXPECT_EQ(ExtractPublicationYear(u",$p12,$$"), 0);
  EXPECT_EQ(ExtractPublicationYear(u",$p2051"), 0);
  EXPECT_EQ(ExtractAcceptanceYear(u",$u2018/4/1"), 2018);
  EXPECT_EQ(ExtractSeparateShelvingCode(u",$B100:郷土"), 0);
  EXPECT_EQ(ExtractSeparateShelvingCode(u",$B12:郷土"), 12);
  // The code is read as written; no list is consulted, so 9 stays although the lists have 雑誌 as 2.
  EXPECT_EQ(ExtractMaterialTypeCode(u",$q9:雑誌"), 9);
}

}  // namespace
}  // namespace convert::v4
