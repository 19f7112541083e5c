// The V4 catalogue texts: number, date and per-library lookups, the two
// rebuilds and the cut at an item boundary, unit by unit.
#include <gtest/gtest.h>

#include "convert/core/run_state.h"
#include "convert/v4/catalogue.h"

namespace convert::v4 {
namespace {

// Returned by value, so a test can add entries without changing what another test sees.
LibraryLists Lists() {
  LibraryLists l(Source::kV4);
  l.Add(CodeTable::kUkeire, u"1,購入");
  l.Add(CodeTable::kUkeire, u"2,寄贈");
  l.Add(CodeTable::kSiryou, u"1,図書");
  l.Add(CodeTable::kSiryou, u"2,雑誌");
  l.Add(CodeTable::kShop, u"3,B書店");
  l.Add(CodeTable::kHimoku, u"4,図書費");
  for (const char16_t* e : {u"0a,開架", u"0b,閉架", u"5,国語", u"6,国語科"}) l.Add(CodeTable::kSyozoku, e);
  l.Add(CodeTable::kBetu, u"1,郷土");
  l.Add(CodeTable::kTana, u"2,A棚");
  return l;
}

// Date parts combine as year * 10000 + month * 100 + day, and missing parts count as 0: 2017/1
// gives 20170100. A dash does not separate, so 2017-12-03 stops at 2017. R1 is no number and
// leaves 5 * 100 + 1 = 501. A year too large for the result is capped.
TEST(V4Catalogue, DateNumbers) {
  const struct {
    std::u16string_view text;
    int32_t number;
  } cases[] = {{u"2017.12.3", 20171203}, {u"2017/1", 20170100}, {u"20171203", 20171203},
               {u"R1.5.1", 501},         {u"2017-12-03", 2017},  {u"", 0},
               {u"99999999999.1", 999'999'999}};
  for (const auto& c : cases) EXPECT_EQ(ParseDateNumber(c.text), c.number) << std::string(c.text.begin(), c.text.end());
}

// The number comes from $v, not from the zero-padded head, and runs up to the next comma or 15
// characters. It stays text, so 12a survives here and becomes 12 only in LeadingNumber.
TEST(V4Catalogue, RecordNumberText) {
  EXPECT_EQ(PickV4RecordNumber(u"00,000007,$v7,$TA,$$"), u"7");
  EXPECT_EQ(PickV4RecordNumber(u"00,000007,$v12a,$$"), u"12a");
  EXPECT_EQ(PickV4RecordNumber(u",$v1234567890123456789"), u"123456789012345");
  EXPECT_EQ(PickV4RecordNumber(u"00,000007,$TA,$$"), u"");
  EXPECT_EQ(LeadingNumber(u"12a"), 12);
  EXPECT_EQ(LeadingNumber(u"a12"), 0);
}

// 0 means a code was found, 1 that the text already has one, -1 that it is empty. -2 does not mean
// an empty prefix: 開架 returns -2 and still sets 0a:. A part of a name is enough, so 国 finds 国語
// first.
TEST(V4Catalogue, LocationLookups) {
  const LibraryLists lists = Lists();
  const struct {
    std::u16string_view text;
    int result;
    std::u16string_view prefix;
  } cases[] = {{u"国語", 0, u"5:"},  {u"国", 0, u"5:"},    {u"閉架", 0, u"0b:"}, {u"開架", -2, u"0a:"},
               {u"3:数学", 1, u""}, {u"", -1, u""},      {u"英語", -2, u""},   {u"国語科", 0, u"6:"}};
  for (const auto& c : cases) {
    // Preset so that a lookup which fails to write its output is noticed.
    std::u16string prefix = u"old";
    EXPECT_EQ(LookupLocationCode(lists, c.text, prefix), c.result);
    EXPECT_EQ(prefix, c.prefix);
  }
}

// The name decides and the old code is dropped: 5;寄贈 becomes 2:寄贈, and an unlisted Z書店 loses its
// 9. Blanks do not hinder a match. X comes back bare although 250,X is in a list, and kind 7 is
// refused with -3.
TEST(V4Catalogue, LibraryLookups) {
  LibraryLists lists = Lists();
  lists.Add(CodeTable::kTana, u"250,X");
  lists.Add(CodeTable::kHimoku, u"7,図書_費2");
  const struct {
    int kind;
    std::u16string_view text;
    int result;
    std::u16string_view recoded;
  } cases[] = {{1, u"3:B書店", 0, u"3:B書店"}, {1, u"9:Z書店", 0, u"Z書店"}, {1, u"5:", -2, u""},
               {7, u"3:B書店", -3, u""},       {4, u"X", 0, u"X"},           {1, u"", -1, u""},
               {2, u"5;寄贈", 0, u"2:寄贈"},   {0, u"図書 費", 0, u"4:図書費"}};
  for (const auto& c : cases) {
    std::u16string recoded = u"old";
    EXPECT_EQ(LookupLibraryCode(lists, c.kind, c.text, recoded), c.result) << c.kind;
    EXPECT_EQ(recoded, c.recoded) << c.kind;
  }
}

TEST(V4Catalogue, BibTextKeepsEveryWord) {
  // The nine-character head goes, and the result starts with the comma of the first item.
  EXPECT_EQ(RebuildBibText(u"00,000007,$v7,$TNew Moon,$t_ニュー　ムーン,$A佐藤,$b913,$$\r\n"),
            u",$v7,$TNew　Moon,$tニュー　ムーン,$A佐藤,$b913,$$");
  // A comma inside a value can no longer cut the record; a torn tail loses
  // only its line end.
  EXPECT_EQ(RebuildBibText(u"00,000007,$v7,$P光,社,$N注＿記\r\n"), u",$v7,$P光，社,$N注記,$$");
  // With no item between head and end mark the result is empty, not a bare end mark.
  EXPECT_EQ(RebuildBibText(u"00,000007,$$"), u"");
  EXPECT_EQ(RebuildBibText(u""), u"");
}

// Covers recoding by name, default items and dropped items. 理科 is in no list and stays without a
// code, an empty $Z becomes the default 0a, and $Y3: with no name disappears. Of the three $u
// dates only 2019.8.8 remains; the other two parse to 501 and 2017.
TEST(V4Catalogue, HoldingTexts) {
  const LibraryLists lists = Lists();
  const struct {
    std::u16string_view old;
    std::u16string_view rebuilt;
  } cases[] = {
      {u"00,000007,$v7,$u2018/4/1,$y2:寄贈,$q9:雑誌,$M3:B書店,$Y4:図書費,$Z国語,$B郷土,$F2:A棚,$U2x,$bE,$$\r\n",
       u",$v7,$u2018/4/1,$y2:寄贈,$q2:雑誌,$M3:B書店,$Y4:図書費,$Z5:国語,$B1:郷土,$F2:A棚,$U2:不明,$bE,$$"},
      {u"00,000008,$v8,$Y4:図書費,$M3:B書店,$F2:A棚,$B郷土,$b913,$$",
       u",$v8,$Y4:図書費,$Z0a:図書館・開架,$y1:購入,$q1:図書,$M3:B書店,$F2:A棚,$B1:郷土,$b913,$$"},
      {u"00,000009,$v9,$B郷土,$$", u",$v9,$B1:郷土,$$"},
      {u"00,000010,$v10,$y5:購入済,$Y3:,$q1:図書,$Z9:国語科,$$", u",$v10,$y購入済,$q1:図書,$Z6:国語科,$$"},
      {u"00,000010,$v10,$Z閉架,$Z理科,$Z図書館・開架,$Z,$y3:,$$",
       u",$v10,$Z0b:図書館・閉架,$q1:図書,$Z理科,$Z0a:図書館・開架,$Z0a:図書館・開架,$y1:購入,$$"},
      {u"00,000010,$v10,$uR1.5.1,$u2017-12-03,$u2019.8.8,$U0,$U1abc,$q,$$",
       u",$v10,$Z0a:図書館・開架,$y1:購入,$u2019.8.8,$U1:除籍,$q1:図書,$$"},
  };
  for (const auto& c : cases) EXPECT_EQ(RebuildHoldingText(lists, c.old), c.rebuilt);
}

TEST(V4Catalogue, LongTextsLoseWholeItemsFromTheEnd) {
  const LibraryLists lists = Lists();
  // The rebuilt text has 519 units: 43 up to $bX, 473 for $N with its comma, and 3 for the end
  // mark. Dropping $N whole leaves 46, well under 499.
  std::u16string text = RebuildHoldingText(lists, u"00,000011,$v11,$MB書店,$bX,$N" + std::u16string(470, u'あ') + u",$$");
  // 499 units, the nine-character head and two line ends of two units each add up to the 512 of a
  // holdings record.
  EXPECT_TRUE(ShortenToFit(text, 499));
  EXPECT_EQ(text, u",$v11,$M3:B書店,$Z0a:図書館・開架,$y1:購入,$q1:図書,$bX,$$");
  // A text that already fits is left alone and reported as not shortened.
  EXPECT_FALSE(ShortenToFit(text, 499));
  // The number item stays even when it is the last one left.
  std::u16string number = u",$v11" + std::u16string(20, u'1') + u",$TA,$$";
  // The result still has 28 units, over the limit of 10, so true means that something was cut and
  // not that the text now fits.
  EXPECT_TRUE(ShortenToFit(number, 10));
  EXPECT_EQ(number, u",$v11" + std::u16string(20, u'1') + u",$$");
}

}  // namespace
}  // namespace convert::v4
