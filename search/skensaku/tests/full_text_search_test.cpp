// The full-text and classification scans over block files written in code:
// the fold, what a key matches, the holdings side, the title rule, scores,
// the cut, the filters and the progress per block.
#include "search/skensaku/full_text_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/records/catalogue_records.h"
#include "runtime/index/key_text.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

// NormaliseKeyText supplies the expected value, so no folded text is written out here and a
// difference between the two folds shows up as a failure. The texts include half-width kana with
// voicing marks, a mark with no kana before it, ASCII signs, raw record text and the empty text.
TEST(FoldTextTest, FoldsAsTheKeyFoldDoes) {
  const std::u16string_view texts[] = {
      u"Java入門",           u"ＪＡＶＡの本",        u"ｊａｖａ 1-2/3",  u"ﾊﾟﾝ ﾔ ｶﾞｷﾞ ｳﾞ ﾜﾞ",
      u"ﾞ alone ｱﾞ ﾀﾟ",     u"!#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", u"ＡＢＣ０１２ｘｙｚ［］",
      u"00,000012,$v12,$T1星の図鑑,$$", u"\u3000漢字ひらがなカタカナ", u"",
  };
  for (std::u16string_view t : texts) {
    SCOPED_TRACE(std::string(t.begin(), t.end()));
    EXPECT_EQ(FoldText(t), runtime::NormaliseKeyText(t));
  }
}

// "ｋ913" and "K913" both become "k913", so width and case make no difference to a classification
// key. Widths may be mixed within one key, as in "91３", and an empty key stays empty.
TEST(ClassKeyTest, DigitsStopsAndLettersComeDown) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"９１３．６", u"913.6"}, {u"Ｅ９１３", u"e913"}, {u"ｋ913", u"k913"}, {u"K913", u"k913"},
      {u"４８", u"48"},         {u"", u""},           {u"91３", u"913"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(NormaliseClassSearchKey(in), out);
}

// The digit after "$T" is dropped only when it is half-width: "$T1坊っちゃん" gives "坊っちゃん", while the
// full-width "３" in the third case belongs to the title and counts towards its ten units. An item
// with nothing after the digit still returns 0 with an empty title; -1 means there is no "$T" at
// all.
TEST(ShortTitleTest, TenUnitsAfterTheFieldDigit) {
  struct Case {
    std::u16string_view text;
    int rc;
    std::u16string_view title;
  };
  const Case cases[] = {
      {u"00,000001,$v1,$T1坊っちゃん,$A夏目,$$", 0, u"坊っちゃん"},
      {u",$v1,$T2星の王子さま,$$", 0, u"星の王子さま"},
      {u",$v1,$T３つの道具箱ですよ本当に,$$", 0, u"３つの道具箱ですよ本"},
      {u",$v1,$T1一二三四五六七八九十百,$$", 0, u"一二三四五六七八九十"},
      {u",$v1,$T1,$$", 0, u""},
      {u",$v1,$A夏目,$$", -1, u""},
  };
  for (const Case& c : cases) {
    std::u16string title;
    EXPECT_EQ(ExtractShortTitle(c.text, title), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(title, c.title);
    }
  }
}

class CatalogueScanTest : public ::testing::Test {
 protected:
  CatalogueScanTest() {
    for (std::u16string_view f : {u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41"})
      std::filesystem::create_directories(drive.Host(f));
  }
  // ASSERT_EQ leaves only this helper when it fails, so the calling test runs on after a failed
  // write. Title values carry their field digit in front, hence the "1" in the callers' texts.
  static void Bib(int32_t n, std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> items) {
    runtime::RecordTextBuilder b(n);
    for (auto [tag, value] : items) b.Add(tag, value);
    ASSERT_EQ(runtime::WriteBibRecord(n, b.Text()), 0);
  }
  static void Holding(int32_t n, std::u16string_view item) {
    ASSERT_EQ(runtime::WriteHoldingRecord(n, runtime::RecordTextBuilder(n).Add(u"T", item).Text()), 0);
  }
  // The count n is passed apart from the list because the score of one key is 1000 / n, whatever
  // the list's real length. The holdings switch is set again on each call; the limit, filter and
  // highest block stay as the test left them in scan.
  int Scan(std::initializer_list<std::u16string> keys, int n, bool holdings = false) {
    text::StringList list;
    for (const std::u16string& k : keys) list.Add(k);
    scan.holdings = holdings;
    return FullTextScan(scan, list, n, hits);
  }

  testkit::TempDrive drive;
  CatalogueScan scan;
  HitLists hits;
};

TEST_F(CatalogueScanTest, AKeyMatchesTheFoldedRecordTextOnly) {
  Bib(5, {{u"T", u"1Ｐｙｔｈｏｎ"}});
  Bib(7, {{u"T", u"1Java入門"}});
  Bib(9, {{u"T", u"1ＪＡＶＡの本"}, {u"A", u"山田"}});
  Bib(12, {{u"T", u"1十二"}});
  Bib(13, {{u"T", u"1十三"}});
  Holding(5, u"1java講座");

  EXPECT_EQ(Scan({u"java"}, 1), 2);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000007", u"000009"}));
  EXPECT_EQ(hits.LBper.Lines(), (std::vector<std::u16string>{u"1000", u"1000"}));
  // The titles come back as stored, in full width where the record has it; the fold serves the
  // comparison alone.
  EXPECT_EQ(hits.LBtitle.Lines(), (std::vector<std::u16string>{u"Java入門", u"ＪＡＶＡの本"}));

  // The slot number is not part of the text: "12" is record 12's own number.
  EXPECT_EQ(Scan({u"12"}, 1), 1);
  EXPECT_EQ(hits.LBzn[0], u"000012");

  // The holdings text only when asked for.
  EXPECT_EQ(Scan({u"講座"}, 1), 0);
  EXPECT_EQ(Scan({u"講座"}, 1, true), 1);
  EXPECT_EQ(hits.LBzn[0], u"000005");

  // Each key found once per record, whichever text holds it; the sum capped.
  // Record 5 holds java and 講座 in its holdings text.
  EXPECT_EQ(Scan({u"java", u"山田", u"講座"}, 3, true), 3);
  EXPECT_EQ(hits.LBper.Lines(), (std::vector<std::u16string>{u"0666", u"0333", u"0666"}));
  EXPECT_EQ(Scan({u"java", u"山田", u"本", u"の"}, 3), 2);
  EXPECT_EQ(hits.LBper[1], u"1000");  // 4 x 333 is above 990
}

// All three records hold 夏目, but record 3 has no title and record 6 no bibliographic text, so
// neither is listed. Record 4 is listed although its state says discarded, because this scan goes
// by the stored text.
TEST_F(CatalogueScanTest, RegistrationTitleAndStateDecideAsTheTextDoes) {
  Bib(3, {{u"A", u"夏目"}});                       // "$v" and no title item
  Bib(4, {{u"T", u"1夏目の本"}});                   // discarded, its text still registered
  ASSERT_EQ(runtime::WriteHoldingRecord(6, u",$T1夏目,$$"), 0);  // no bibliographic record
  std::string states(40 * 10, '\0');
  for (int n = 1; n <= 10; ++n) {
    // An entry takes 40 bytes and that of number n starts at (n - 1) * 40, so record 4's status 4
    // lies at byte 120.
    runtime::RecordStateEntry e;
    e.registrationNumber = n;
    e.status = n == 4 ? 4 : 1;
    e.Encode(std::span<char, 40>(states.data() + (n - 1) * 40, 40));
  }
  drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(0), states);
  EXPECT_EQ(Scan({u"夏目"}, 1, true), 1);
  EXPECT_EQ(hits.LBzn[0], u"000004");
}

TEST_F(CatalogueScanTest, FiltersCutAndProgress) {
  // One record in each of blocks 0 to 11, numbered 1, 1001 and so on up to 11001. Odd blocks get
  // the publisher 図書社, even ones 文庫.
  for (int b = 0; b < 12; ++b) Bib(b * 1000 + 1, {{u"T", u"1宇宙"}, {u"P", b % 2 ? u"図書社" : u"文庫"}, {u"p", u"2000"}});
  scan.highestBlock = 11;
  int steps = 0;
  scan.blockDone = [&] { ++steps; };
  EXPECT_EQ(Scan({u"宇宙"}, 1), 12);
  // The highest block is included, so 11 means twelve blocks and twelve calls.
  EXPECT_EQ(steps, 12);

  scan.highestBlock = 3;
  scan.filter.publisher = u"図書社";
  EXPECT_EQ(Scan({u"宇宙"}, 1), 2);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"001001", u"003001"}));
  // Assigning a whole new filter also drops the publisher set above. Mode 3 asks for the given
  // year or later, so the records of 2000 fall out.
  scan.filter = {.yearMode = 3, .year = 2001};
  EXPECT_EQ(Scan({u"宇宙"}, 1), 0);
  scan.filter = {};

  // Blocks 0 to 3 would give four hits; the limit stops at 1, 1001 and 2001.
  scan.maxHits = 3;
  EXPECT_EQ(Scan({u"宇宙"}, 1), 3);
  EXPECT_EQ(hits.LBzn.Lines().back(), u"002001");  // the lowest numbers
}

// The key may stand anywhere in the "b" item: 48 is found in 480 and in 548.2, but not in 84, and
// the author "48" of record 3 does not count. Record 4 has no title and is still listed, as ［不明］,
// unlike in the full-text scan.
TEST_F(CatalogueScanTest, TheClassificationItemAlone) {
  Bib(1, {{u"T", u"1数の本"}, {u"b", u"480"}});
  Bib(2, {{u"T", u"1旅"}, {u"b", u"548.2"}});
  Bib(3, {{u"T", u"1八四"}, {u"b", u"84"}, {u"A", u"48"}});
  Bib(4, {{u"b", u"Ｋ９１３"}});
  Bib(5, {{u"T", u"1小説"}, {u"b", u"913.6"}});
  struct Case {
    std::u16string_view typed;
    std::vector<std::u16string> rows;
  };
  const Case cases[] = {
      {u"４８", {u"100,000001,数の本", u"100,000002,旅"}},
      {u"Ｋ９１", {u"100,000004,［不明］"}},
      {u"k913", {u"100,000004,［不明］"}},
      {u"９１３．６", {u"100,000005,小説"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> rows;
    EXPECT_EQ(ClassScan(scan, NormaliseClassSearchKey(c.typed), hits, rows), int(c.rows.size()));
    EXPECT_EQ(rows, c.rows);
  }
  std::vector<std::u16string> rows;
  ClassScan(scan, u"48", hits, rows);
  // The lists for the hit window hold the score in thousandths, 1000, where the rows above show
  // 100.
  EXPECT_EQ(hits.LBper.Lines(), (std::vector<std::u16string>{u"1000", u"1000"}));
  EXPECT_EQ(hits.LBtitle.Lines(), (std::vector<std::u16string>{u"数の本", u"旅"}));
  scan.maxHits = 1;
  EXPECT_EQ(ClassScan(scan, u"48", hits, rows), 1);
  // The scan before left two hits, so a count of 1 shows that the lists are filled afresh.
  EXPECT_EQ(hits.Count(), 1);
}

}  // namespace
}  // namespace search::skensaku
