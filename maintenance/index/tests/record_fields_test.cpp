/*
 * Feeds short hand-written records to the parsers of the index record fields and compares the
 * parsed fields with expected values. A record is a comma-separated run of `$`-tagged values, and
 * the parsers fill an `IndexRecordFields` while an `IndexItems` decides which values also reach
 * `freeText`, each put in with a slash in front. The basic and local parsers are tested apart and
 * then one after the other on the same fields, since the local record builds on what the basic one
 * left. The last test checks the keyword extraction alone.
 */
#include "maintenance/index/record_fields.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/text/unicode.h"

namespace maintenance::index {
namespace {

// One row of the basic record table. A null `choose` keeps the default items; `check` runs for
// failing rows too, so it can state what a rejected record leaves behind.
struct BasicCase {
  const char* name;
  std::u16string text;
  std::function<void(IndexItems&)> choose;  // items beside the defaults
  int result;
  std::function<void(const IndexRecordFields&)> check;
};

TEST(ParseIndexBasicRecord, FieldsAndFreeText) {
  // The mark is followed by 501 units before "//", so the slashes start beyond the 500 units
  // searched after the mark. The 97 units behind them show that later text does not help.
  const std::u16string longNote = u"分類キーワード:" + std::u16string(501, u'x') + u"//" + std::u16string(97, u'y');
  // Positions in the names count from 1 and mean the comma before `$v`: 49 leading units put it at
  // 50, which is accepted, and 50 units put it at 51, which gives -1.
  const BasicCase kCases[] = {
      {"v at position 1", u",$v1,$T1本", nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.title1, u"本"); }},
      {"v at position 50", std::u16string(49, u'x') + u",$v1,$T1本", nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.title1, u"本"); }},
      {"v at position 51", std::u16string(50, u'x') + u",$v1,$T1本", nullptr, -1,
       [](const IndexRecordFields& f) { EXPECT_TRUE(f.title1.empty()); }},
      {"no v", u"00,$T1本", nullptr, -1, [](const IndexRecordFields& f) { EXPECT_TRUE(f.freeText.empty()); }},
      {"T2 alone is title 1", u",$v1,$T2あ", nullptr, 0,
       [](const IndexRecordFields& f) {
         // A lone second title moves up into the first place, leaving `title2` empty, and its free
         // text is the same as for a first title.
         EXPECT_EQ(f.title1, u"あ");
         EXPECT_EQ(f.title2, u"");
         EXPECT_EQ(f.freeText, u"/あ");
       }},
      {"t2 alone is reading 1", u",$v1,$t2ア", nullptr, 0,
       [](const IndexRecordFields& f) {
         EXPECT_EQ(f.titleReading1, u"ア");
         EXPECT_EQ(f.titleReading2, u"");
       }},
      {"the last S wins", u",$v1,$S一,$S二,$s1,$s2", nullptr, 0,
       [](const IndexRecordFields& f) {
         // A later value overwrites the single field, while the free text collects all four values
         // in the order of the record.
         EXPECT_EQ(f.series, u"二");
         EXPECT_EQ(f.seriesReading, u"2");
         EXPECT_EQ(f.freeText, u"/一/二/1/2");
       }},
      {"A without a digit", u",$v1,$A宮沢,$A2賢治,$a5x,$a1ミヤ", nullptr, 0,
       [](const IndexRecordFields& f) {
         // The digit after the tag picks the array place, one lower: `$A2` lands in `author[1]`.
         // The value without a digit leaves `author[0]` empty.
         EXPECT_EQ(f.author[0], u"");
         EXPECT_EQ(f.author[1], u"賢治");
         EXPECT_EQ(f.authorReading[0], u"ミヤ");
         EXPECT_EQ(f.freeText, u"");
       }},
      {"T3 goes to the free text only", u",$v1,$T3巻の名", nullptr, 0,
       [](const IndexRecordFields& f) {
         EXPECT_EQ(f.title1, u"");
         EXPECT_EQ(f.freeText, u"/巻の名");
       }},
      {"T without the item", u",$v1,$T1本", [](IndexItems& i) { i.Set(kItemTitle, false); }, 0,
       [](const IndexRecordFields& f) {
         // Switching an item off affects the free text alone; the title field is filled all the
         // same.
         EXPECT_EQ(f.title1, u"本");
         EXPECT_EQ(f.freeText, u"");
       }},
      {"three b items", u",$v1,$b913,$bE726.6,$bK21", nullptr, 0,
       [](const IndexRecordFields& f) {
         // With three classes the first and the last are kept, so the middle `E726.6` shows up in
         // neither field.
         EXPECT_EQ(f.class1, u"913");
         EXPECT_EQ(f.class2, u"K21");
       }},
      {"general classes", u",$v1,$bE726.6", nullptr, 0,
       [](const IndexRecordFields& f) {
         EXPECT_EQ(f.class1, u"726.6");
         EXPECT_EQ(f.class2, u"");
       }},
      {"E other than E726.6 stays", u",$v1,$bE123,$bC779.8", nullptr, 0,
       [](const IndexRecordFields& f) {
         EXPECT_EQ(f.class1, u"E123");
         EXPECT_EQ(f.class2, u"C779.8");
       }},
      {"class keywords", u",$v1,$m分類キーワード:星座//ほか", nullptr, 0,
       [](const IndexRecordFields& f) {
         // The free text takes just the part between the mark and "//", but the note keeps the
         // whole value, mark included.
         EXPECT_EQ(f.freeText, u"/星座");
         EXPECT_EQ(f.classKeywordNote, u"分類キーワード:星座//ほか");
       }},
      {"class keywords without //", u",$v1,$m分類キーワード:星座", nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.freeText, u"/"); }},
      {"// after the 500th unit", u",$v1,$m" + longNote, nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.freeText, u"/"); }},
      {"N loses its first contents mark", u",$v1,$N《内容》星の《内容》話", nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.freeText, u"/星の《内容》話"); }},
      {"P is off by default", u",$v1,$P出版社", nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.freeText, u""); }},
      {"P with CB21", u",$v1,$P出版社", [](IndexItems& i) { i.Set(kItemPublisher, true); }, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.freeText, u"/出版社"); }},
      {"K k I W D", u",$v1,$K星,$kホシ,$I作品,$W経歴,$D注",
       [](IndexItems& i) {
         i.Set(kItemWorks, true);
         i.Set(kItemNote, true);
       },
       0, [](const IndexRecordFields& f) { EXPECT_EQ(f.freeText, u"/星/ホシ/作品/注"); }},
      {"special values", u",$v1,$J原題,$L12345,$i4-06,$j4901,$v9,$$", nullptr, 0,
       [](const IndexRecordFields& f) {
         // These values have fields of their own and add nothing to the free text.
         EXPECT_EQ(f.originalTitle, u"原題");
         EXPECT_EQ(f.nationalNumber, u"12345");
         EXPECT_EQ(f.isbn, u"4-06");
         EXPECT_EQ(f.janCode, u"4901");
         EXPECT_EQ(f.freeText, u"");
       }},
      {"a quoted value keeps its comma", u",$v1,\"$T1a, b\"", nullptr, 0,
       [](const IndexRecordFields& f) { EXPECT_EQ(f.title1, u"a, b"); }},
  };
  for (const BasicCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Items and fields are made anew for each row, so no switch or parsed value carries over into
    // the next.
    IndexItems items;
    if (c.choose) c.choose(items);
    IndexRecordFields fields;
    EXPECT_EQ(ParseIndexBasicRecord(c.text, items, fields), c.result);
    c.check(fields);
  }
}

TEST(ParseIndexLocalRecord, LedgerDateClassAndExtraData) {
  IndexItems items;
  items.Set(kItemExtraData, true);
  struct Case {
    std::u16string text;
    std::u16string ledger, date, class2, freeText;
  };
  // Here `C779.8` loses its letter, unlike in the basic record table where it stayed. The last row
  // has no class and so keeps the preset one.
  const Case kCases[] = {
      {u",$v1,$G123,$u2020/1/2,$bE726.6", u"123", u"2020/1/2", u"726.6", u""},
      {u",$v1,$G1,$bC779.8,$O追加,$u2019/7/18", u"1", u"2019/7/18", u"779.8", u"/追加"},
      // The scan stops once G, O, b and u were all seen.
      {u",$v1,$G1,$O一,$b913,$u2020/1/1,$O二,$G2", u"1", u"2020/1/1", u"913", u"/一"},
      {u",$v1,$O一,$O二", u"", u"", u"basic", u"/一/二"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    IndexRecordFields fields;
    // The preset stands for a class left by a basic record and shows whether the local record
    // replaced it.
    fields.class2 = u"basic";
    ASSERT_EQ(ParseIndexLocalRecord(c.text, items, fields), 0);
    EXPECT_EQ(fields.ledgerNumber, c.ledger);
    EXPECT_EQ(fields.acceptanceDate, c.date);
    EXPECT_EQ(fields.class2, c.class2);
    EXPECT_EQ(fields.freeText, c.freeText);
  }
  IndexRecordFields fields;
  EXPECT_EQ(ParseIndexLocalRecord(u"$G1", items, fields), -1);
  EXPECT_EQ(ParseIndexLocalRecord(u",$v1,$O追加", IndexItems{}, fields), 0);
  EXPECT_EQ(fields.freeText, u"");  // CB28 is off by default
}

TEST(ParseIndexLocalRecord, ReplacesTheBasicClassAndAddsAfterTheBasicText) {
  IndexItems items;
  items.Set(kItemExtraData, true);
  IndexRecordFields fields;
  // Two classes fill both fields with 913 and 914; the local record then replaces the second
  // alone, and its text is appended behind "/本".
  ASSERT_EQ(ParseIndexBasicRecord(u",$v1,$b913,$b914,$T1本", items, fields), 0);
  ASSERT_EQ(ParseIndexLocalRecord(u",$v1,$bE726.6,$O追加", items, fields), 0);
  EXPECT_EQ(fields.class1, u"913");
  EXPECT_EQ(fields.class2, u"726.6");
  EXPECT_EQ(fields.freeText, u"/本/追加");
  ClearRecordFields(fields);
  EXPECT_EQ(fields.class1, u"");
  EXPECT_EQ(fields.freeText, u"");
}

TEST(ExtractClassKeywords, BetweenTheMarkAndTheFirstDoubleSlash) {
  struct Case {
    std::u16string text;
    std::u16string keywords;
  };
  // The limit counts the two slashes: 498 units and "//" make exactly 500 and are found, 499 make
  // 501 and yield an empty result. Without the mark nothing is found either.
  const Case kCases[] = {
      {u"前分類キーワード:星座//月//", u"星座"},
      {u"分類キーワード:星座", u""},
      {u"星座//", u""},
      {u"分類キーワード://", u""},
      {u"分類キーワード:" + std::u16string(498, u'a') + u"//", std::u16string(498, u'a')},
      {u"分類キーワード:" + std::u16string(499, u'a') + u"//", u""},  // "//" cut by the 500 units
  };
  for (const Case& c : kCases) {
    // The trace shows at most 20 units, which keeps the long rows readable.
    SCOPED_TRACE(text::ToUtf8(c.text.substr(0, 20)));
    EXPECT_EQ(ExtractClassKeywords(c.text), c.keywords);
  }
}

}  // namespace
}  // namespace maintenance::index
