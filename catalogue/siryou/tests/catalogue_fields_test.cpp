/*
 * Checks the text helpers and the record parser of the catalogue fields against literal tables,
 * then the read of a record pair from disk. The parser fills one CatalogueFields from two comma
 * texts, holdings first and bibliographic second, and the second pass can replace or choose among
 * values that the first one stored. The disk test has CatalogueFixture write the same record
 * constants into block files, so both ways in are held to the same values.
 */
#include "catalogue/siryou/catalogue_fields.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/proc/clock.h"
#include "platform/text/unicode.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

using testing::kBib2001;
using testing::kHolding2001;

TEST(CatalogueHelpers, DateTexts) {
  // An empty text gives 0 and one that does not read as a date gives -1, so a caller can tell the
  // two apart. The day ends at its first non-digit: 2021/12/1x gives 2021 * 10000 + 12 * 100 + 1 =
  // 20211201.
  const struct {
    std::u16string_view text;
    int parsed;
  } kParse[] = {
      {u"2021/3/9", 20210309}, {u"2021.11.3", 20211103}, {u"2021/12/1x", 20211201}, {u"20211130", 20211130},
      {u"2021/3", -1},         {u"R3/1/1", -1},          {u"", 0},                   {u"14/1/1", -1},
      {u"2014/01/01", 20140101},
  };
  for (const auto& c : kParse) EXPECT_EQ(ParseDateText(c.text), c.parsed) << text::ToUtf8(c.text);

  // The three forms differ in what they accept. Only PadDateText cuts 20200704 into parts, only
  // NormaliseDateText widens the year 20 to 0020, and 2020/7 without a day is enough only for
  // FormatYearMonth. The largest 64-bit value is 9223372036854775807, hence 5807 as a year and 07
  // as a month.
  const struct {
    std::u16string_view text, padded, normalised, yearMonth;
  } kForms[] = {
      {u"2020/7/4", u"2020/07/04", u"2020/07/04", u"2020.07"},
      {u"2020.7.4", u"2020/07/04", u"2020/07/04", u"2020.07"},
      {u"20200704", u"2020/07/04", u"20200704", u"20200704"},
      {u"2020/7", u"2020/7", u"2020/7", u"2020.07"},
      {u"20.7.4", u"20.7.4", u"0020/07/04", u"20.7.4"},
      {u"2020-7-4", u"2020-7-4", u"2020-7-4", u"2020-7-4"},
      {u"2020", u"2020", u"2020", u"2020"},
      {u"2018.12", u"2018.12", u"2018.12", u"2018.12"},
      {u"19/8/26", u"19/8/26", u"0019/08/26", u"19/8/26"},
      // Runs of 19 digits and more read as the largest 64-bit value: its
      // last digits.
      {u"99999999999999999999/7/4", u"99999999999999999999/7/4", u"5807/07/04", u"99999999999999999999/7/4"},
      {u"2020/99999999999999999999/4", u"2020/07/04", u"2020/99999999999999999999/4", u"2020.99"},
      {u"9223372036854775807/1/2", u"9223372036854775807/1/2", u"5807/01/02", u"9223372036854775807/1/2"},
  };
  for (const auto& c : kForms) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(PadDateText(c.text), c.padded);
    EXPECT_EQ(NormaliseDateText(c.text), c.normalised);
    EXPECT_EQ(FormatYearMonth(c.text), c.yearMonth);
  }
}

TEST(CatalogueHelpers, CodesNumbersAndSlashes) {
  // A colon with no code before it gives -9 and an empty text gives -1, so neither is mistaken for
  // the real code 0.
  EXPECT_EQ(ParseCodeValue(u"3:絵本"), 3);
  EXPECT_EQ(ParseCodeValue(u"0:不明"), 0);
  EXPECT_EQ(ParseCodeValue(u":名"), -9);
  EXPECT_EQ(ParseCodeValue(u""), -1);

  // The last six digits count, without their leading zeros: 7000123 ends in 000123 and gives 123.
  // The thirty-digit text must not pass through a capped 64-bit value, which would end in 775807.
  const struct {
    std::u16string_view text, normalised;
  } kNumbers[] = {
      {u"7000123", u"123"}, {u"x12", u"0"}, {u"  45", u"45"}, {u"9000002001", u"2001"}, {u"", u""},
      // A run far beyond 64 bits gives its last six digits.
      {u"123456789012345678901234567890", u"567890"},
  };
  for (const auto& c : kNumbers) EXPECT_EQ(NormaliseNumberText(c.text), c.normalised) << text::ToUtf8(c.text);
  // LeadingNumber stops at the 64-bit maximum instead of wrapping, skips a leading blank, takes a
  // sign and ends at the slash.
  EXPECT_EQ(LeadingNumber(u"99999999999999999999999"), INT64_MAX);
  EXPECT_EQ(LeadingNumber(u" -8/"), -8);

  EXPECT_EQ(ReplaceFirstFullWidthSlash(u"北／南／東"), u"北　南／東");
  EXPECT_EQ(ReplaceFullWidthSlashes(u"北／南／東"), u"北　南　東");
  // The second argument picks the substitute: 0 gives a full-width comma, 1 a semicolon.
  EXPECT_EQ(ReplaceCommas(u"a,b,c", 0), u"a，b，c");
  EXPECT_EQ(ReplaceCommas(u"a,b", 1), u"a;b");
}

TEST(CatalogueHelpers, TodayTextFollowsTheProgramClock) {
  // The clock is shared by the whole program, so it must not stay set after this test. The check
  // is an EXPECT, which lets control reach the resetting line even when it fails.
  proc::SetClock(std::make_shared<proc::FakeClock>(text::DateTime{2019, 8, 5, 10, 0, 0, 0, 1}));
  EXPECT_EQ(SetTodayText(), u"2019/8/5");
  proc::SetClock(nullptr);
}

TEST(CatalogueFieldsParse, TheRecordPairOf2001) {
  // Indexed by mode: 0 takes the bibliographic $C1200, 1 the holdings $c980, 2 the holdings
  // $d1078, and 3 leaves the price empty.
  const std::u16string_view kPrices[] = {u"1200", u"980", u"1078", u""};
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    CatalogueFields f;
    ParseHoldingFields(kHolding2001, f);
    // This text goes second because the price is chosen here and may come from the c or d item of
    // the holdings, and because its $b489.5 has to win over the holdings $b480.
    ParseBibFields(kBib2001, f, mode);
    EXPECT_EQ(f.Title, u"星の地図／上");
    EXPECT_EQ(f.Author, u"北村みどり");
    EXPECT_EQ(f.Publisher, u"みなと社");
    EXPECT_EQ(f.ClassNumber, u"489.5");
    EXPECT_EQ(f.WithdrawalText, u"不明");
    EXPECT_EQ(f.Bookshop, u"5:駅前書店");
    EXPECT_EQ(f.LedgerNumber, u"2207");
    EXPECT_EQ(f.Series, u"なかまBooks");
    EXPECT_EQ(f.Volume, u"2");
    EXPECT_EQ(f.TitleReading, u"ホシノチズ");
    EXPECT_EQ(f.Price, kPrices[mode]);
  }
}

TEST(CatalogueFieldsParse, ItemRules) {
  CatalogueFields f;
  // A holdings blank splits the value; a bibliographic one came as "_".
  ParseHoldingFields(u"00,002001,$M5:駅前 書店,$U1,$U0,$$", f);
  EXPECT_EQ(f.Bookshop, u"5:駅前");
  EXPECT_EQ(f.WithdrawalText, u"除籍") << "0 leaves it as it was";
  // Of two titles the earlier one stays, so $T1x wins over $T2y. The publisher ends at its first
  // question mark.
  ParseBibFields(u"00,002001,$Sなかま_Books,$T1x,$T2y,$A4四郎,$a1ヨミ,$P出版?社?,$$", f, 0);
  EXPECT_EQ(f.Series, u"なかま_Books");
  EXPECT_EQ(f.Title, u"x");
  EXPECT_EQ(f.Author, u"4四郎") << "4 is no author digit";
  EXPECT_EQ(f.AuthorReading, u"ヨミ");
  EXPECT_EQ(f.Publisher, u"出版");
  // A title without a digit loses a first 1 or 2; holdings b stays without
  // a bibliographic one; mode 1 without a c item gives an empty Price.
  CatalogueFields g;
  ParseHoldingFields(u"00,000001,$b913,$$", g);
  ParseBibFields(u"00,000001,$T1984年,$C500,$$", g, 1);
  EXPECT_EQ(g.Title, u"984年");
  EXPECT_EQ(g.ClassNumber, u"913");
  EXPECT_EQ(g.Price, u"");
  ClearCatalogueFields(g);
  EXPECT_EQ(g.Title, u"");
}

// Items as the comma-text rule cuts them: blanks, control characters and
// runs of commas part them; a quoted item keeps its blanks and commas and
// gives "" as one quote.
TEST(CatalogueFieldsParse, ItemsAreCutByTheCommaTextRule) {
  // The NUL case passes its length of 10, since a view built from the bare literal would end at
  // the NUL. In the last case $G4 replaces $G1: a repeated ledger item keeps its last value,
  // whereas a repeated title keeps its first.
  const struct {
    std::u16string_view text, ledger, classNumber, bookshop;
  } kCases[] = {
      {u"00,000001,$G12,$b913,$M駅前,$$\r\n", u"12", u"913", u"駅前"},
      {u",,$G12,,,$b913,", u"12", u"913", u""},
      {u"$G12\t$b913\r\n$M駅前", u"12", u"913", u"駅前"},
      {std::u16string_view(u"$G12\0$b913", 10), u"12", u"913", u""},
      {u"00,000001,\"$M駅前 書店,北\",$G1", u"1", u"", u"駅前 書店,北"},
      {u"$G1,\"$M\"\"本\"\"屋\",$b9", u"1", u"9", u"\"本\"屋"},
      {u"$G1,$M5\"6\",$b2", u"1", u"2", u"5\"6\""},
      {u"$G1,$b2,\"$M駅", u"1", u"2", u"駅"},
      {u"$G1 , \"$b2\"x,$M3,\"$G4\"", u"4", u"2", u"3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    CatalogueFields f;
    ParseHoldingFields(c.text, f);
    EXPECT_EQ(f.LedgerNumber, c.ledger);
    EXPECT_EQ(f.ClassNumber, c.classNumber);
    EXPECT_EQ(f.Bookshop, c.bookshop);
  }
  CatalogueFields f;
  ParseBibFields(u"\"$T1潮 騒\",$A1海野,$p2021", f, 0);
  EXPECT_EQ(f.Title, u"潮 騒");
  EXPECT_EQ(f.Author, u"海野");
  EXPECT_EQ(f.PublicationYear, u"2021");
  // The fields of one record never reach the next.
  ClearCatalogueFields(f);
  ParseHoldingFields(kHolding2001, f);
  ParseBibFields(kBib2001, f, 0);
  ClearCatalogueFields(f);
  EXPECT_EQ(f.Title, u"");
  EXPECT_EQ(f.Bookshop, u"");
  EXPECT_EQ(f.Price, u"");
  EXPECT_EQ(f.WithdrawalText, u"");
}

TEST(CatalogueFieldsParse, AFailedReadLeavesNothingOfTheRecordBefore) {
  testkit::TempDrive drive;
  testing::CatalogueFixture data(drive.Host(u"D:\\"));
  data.Holding(2001, kHolding2001);
  data.Bib(2001, kBib2001);
  CatalogueRecordPair pair;
  CatalogueFields f;
  // An ASSERT, because the emptiness checks further down mean something only if this read has
  // filled the fields.
  ASSERT_EQ(ReadCataloguePair(2001, pair, f, 0), 0);
  EXPECT_EQ(f.Title, u"星の地図／上");
  EXPECT_EQ(f.Bookshop, u"5:駅前書店") << "the holdings text keeps its blanks as they are";
  // Record 5: no block file 0 at all.
  EXPECT_LT(ReadCataloguePair(5, pair, f, 0), 0);
  EXPECT_EQ(f.Title, u"");
  EXPECT_EQ(f.Bookshop, u"");
  EXPECT_EQ(f.LedgerNumber, u"");
  EXPECT_TRUE(pair.holding.memo.empty() && pair.bib.memo.empty());
  // Record 2002: holdings there, bibliographic block short.
  data.Holding(2002, u"00,002002,$G9,$$");
  // The holdings half is parsed although the bibliographic half cannot be read, so a negative
  // result can come with partly filled fields: ledger 9 is the new record's, and the title is
  // empty.
  EXPECT_LT(ReadCataloguePair(2002, pair, f, 0), 0);
  EXPECT_EQ(f.LedgerNumber, u"9");
  EXPECT_EQ(f.Title, u"");
}

}  // namespace
}  // namespace catalogue::siryou
