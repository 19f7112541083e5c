/*
 * Checks record text in both directions: cut into tagged fields by two independent splitters, and
 * put together from values by FieldItem, AppendFieldItem and RecordTextBuilder. The splitters are
 * held to the same expected fields, and assembled text is fed back to both. That works only while
 * values carry no plain comma or blank, which is why the replacement of those characters is tested
 * here too.
 */
#include "runtime/files/tagged_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace runtime {
namespace {

using Splitter = std::function<std::vector<TaggedField>(std::u16string_view)>;

struct FieldCase {
  const char* name;
  std::u16string text;
  std::vector<TaggedField> fields;
};

// Both ways of splitting must read every record the same.
TEST(TaggedFields, BothSplitsAgreeOnRecords) {
  // One digit after a tag is its number for some tags only: "$T1" gives T with 1, while "$p2019"
  // gives p with 0 and the value "2019". The digit's value counts too, as "$A4乙" gives 4 but
  // "$a5x" keeps "5x" as text. The leading numbers and the closing "$$" yield no field. The blank
  // record is 9 + 2037 + 2 = 2048 characters long.
  const FieldCase kCases[] = {
      {"bibliographic",
       u"00,000123,$v123,$T1吾輩は猫である,$t1ワガハイハネコデアル,$A1夏目　漱石,$p2019,$b913.6,$$\r\n",
       {{u'v', 0, u"123"},
        {u'T', 1, u"吾輩は猫である"},
        {u't', 1, u"ワガハイハネコデアル"},
        {u'A', 1, u"夏目　漱石"},
        {u'p', 0, u"2019"},  // a digit after p belongs to the value
        {u'b', 0, u"913.6"}}},
      {"holdings with a copied title", u"00,000001,$v1,$T題,$q1:図書,$Z0a:図書館・開架,$$\r\n",
       {{u'v', 0, u"1"}, {u'T', 0, u"題"}, {u'q', 0, u"1:図書"}, {u'Z', 0, u"0a:図書館・開架"}}},
      {"author number 4 and a digit 5 that is text", u"00,000002,$v2,$A4乙,$a5x,$$",
       {{u'v', 0, u"2"}, {u'A', 4, u"乙"}, {u'a', 0, u"5x"}}},
      {"a tag twice", u"00,000003,$v3,$K一,$K二,$$",
       {{u'v', 0, u"3"}, {u'K', 0, u"一"}, {u'K', 0, u"二"}}},
      {"blank record", u"00,000004" + std::u16string(2037, u' ') + u"\r\n", {}},
  };
  const std::pair<const char*, Splitter> kSplitters[] = {{"comma text", SplitByCommaText},
                                                         {"marker", SplitByMarker}};
  for (const FieldCase& c : kCases) {
    for (const auto& [how, split] : kSplitters) {
      SCOPED_TRACE(std::string(c.name) + " / " + how);
      EXPECT_EQ(split(c.text), c.fields);
    }
  }
}

// Without a number the first field of the tag wins whatever its number, so T finds 副 of "$T2".
// Asking for 1 passes over it to 主. No match gives null, so callers must test before using the
// result.
TEST(TaggedFields, FindFieldTakesTheFirstOccurrence) {
  const auto fields = SplitByMarker(u"00,000003,$v3,$K一,$T2副,$K二,$T1主,$$");
  ASSERT_NE(FindField(fields, u'K'), nullptr);
  EXPECT_EQ(FindField(fields, u'K')->value, u"一");
  EXPECT_EQ(FindField(fields, u'T', 1)->value, u"主");
  EXPECT_EQ(FindField(fields, u'T')->value, u"副");
  EXPECT_EQ(FindField(fields, u'k'), nullptr);  // tags are case-sensitive
}

TEST(TaggedFields, AssembledValuesCarryNoSeparator) {
  EXPECT_EQ(RecordValue(u"A B,C　D"), u"A　B，C　D");
  EXPECT_EQ(FieldItem(u"T1", u"A B"), u",$T1A　B");
  const std::u16string text = RecordTextBuilder(45).Add(u"T1", u"x, y").Add(u"p", u"2019").Text();
  EXPECT_EQ(text, u",$v45,$T1x，　y,$p2019,$$");
  EXPECT_EQ(SplitByCommaText(u"00,000045" + text), SplitByMarker(u"00,000045" + text));
}

// The appending form gives FieldItem's item, for every control, blank and
// separator, alone, in pairs and inside text.
TEST(TaggedFields, AppendedItemsAreFieldItems) {
  std::vector<std::u16string> values = {u"", u"A B,C　D", u"x\r\ny", u"\r", u"\r\r\n\n", u"a\rb", u"\n\r",
                                        std::u16string(1, u'\0') + u"z", u"，,", u"本 の\t題", u"end\r"};
  // 0x2C is the comma, so the range takes in the controls, the blank and the separator. Each value
  // is q, a, b, a, which puts a inside and at the very end; CR with LF gives a pair followed by a
  // lone CR.
  for (char16_t a = 0; a <= 0x2C; ++a)
    for (char16_t b : {u'\0', u'\n', u'\r', u' ', u',', u'k'}) values.push_back({u'q', a, b, a});
  for (const std::u16string& value : values) {
    SCOPED_TRACE(testing::PrintToString(value));
    for (std::u16string_view tag : {u"T1", u"p"}) {
      // Starts from text already there, which appending must leave as it is.
      std::u16string text = u",$v1";
      AppendFieldItem(text, tag, value);
      EXPECT_EQ(text, u",$v1" + FieldItem(tag, value));
    }
  }
}

// The item counts at offset 9, right after the number, but not at offset 49 behind 40 blanks. The
// exact limit between them is not fixed here.
TEST(TaggedFields, RegisteredOnlyWithTheNumberItemNearTheStart) {
  EXPECT_TRUE(IsRegisteredText(u"00,000001,$v1,$$"));
  EXPECT_FALSE(IsRegisteredText(u"00,000001" + std::u16string(60, u' ')));
  EXPECT_FALSE(IsRegisteredText(u"00,000001" + std::u16string(40, u' ') + u",$v1,$$"));
}

}  // namespace
}  // namespace runtime
