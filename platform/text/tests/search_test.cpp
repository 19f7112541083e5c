/*
 * Checks searching, slicing, trimming, ASCII case mapping and number formatting on UTF-16 text.
 * Positions count code units from 1, which leaves 0 free to mean "not found". Out-of-range
 * positions and counts are expected to be clamped or to give an empty result.
 */
#include "platform/text/search.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/text/unicode.h"

namespace text {
namespace {

TEST(Pos, FirstOccurrenceFromOne) {
  const struct {
    std::u16string needle, haystack;
    int from;
    int pos;
  } cases[] = {
      {u"b", u"abcb", 1, 2},
      {u"b", u"abcb", 3, 4},
      {u"b", u"abcb", 5, 0},     // past the end
      {u"b", u"abcb", 0, 2},     // before the start reads as the start
      {u"b", u"abcb", -7, 2},
      {u"cb", u"abcb", 1, 3},
      {u"x", u"abcb", 1, 0},
      {u"", u"abc", 1, 0},       // the empty text is contained nowhere
      {u"", u"", 1, 0},
      {u"abc", u"ab", 1, 0},
      {u"\u8CC7\u6599", u"\u56F3\u66F8\u8CC7\u6599", 1, 3},
      {u"\U00020B9F", u"a\U00020B9Fb", 1, 2},  // units, not characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.needle) + " in " + ToUtf8(c.haystack));
    EXPECT_EQ(Pos(c.needle, c.haystack, c.from), c.pos);
    if (c.from == 1) {
      // Contains takes the haystack first, the reverse of Pos.
      EXPECT_EQ(Contains(c.haystack, c.needle), c.pos > 0);
    }
  }
}

TEST(Pos, LoopOverOccurrencesEnds) {
  const std::u16string s = u"a,b,,c";
  int count = 0;
  // Restarting at p + 1 steps past each match: the commas are found at 2, 4 and 5, then the search
  // from 6 returns 0 and ends the loop.
  for (int p = Pos(u",", s); p > 0; p = Pos(u",", s, p + 1)) ++count;
  EXPECT_EQ(count, 3);
}

// A start before the text moves to 1 without shortening the count, so position -3 with count 2
// still gives "ab".
TEST(Copy, ClampsToTheText) {
  const struct {
    int pos, count;
    std::u16string result;
  } cases[] = {
      {1, 2, u"ab"}, {0, 2, u"ab"}, {-3, 2, u"ab"}, {2, 100, u"bcd"},
      {4, 1, u"d"},  {5, 1, u""},   {2, 0, u""},    {2, -1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << "," << c.count);
    EXPECT_EQ(Copy(u"abcd", c.pos, c.count), c.result);
  }
}

TEST(SmallHelpers, TrimAndAsciiCase) {
  EXPECT_EQ(Trim(u" \t a b \r\n"), u"a b");
  EXPECT_EQ(Trim(u"\u3000a\u3000"), u"\u3000a\u3000");
  EXPECT_EQ(Trim(u"   "), u"");
  // The full-width A (U+FF21) has a lower case in Unicode but must stay as it is here.
  EXPECT_EQ(LowerAscii(u"AbZ\uFF21"), u"abz\uFF21");
  EXPECT_EQ(UpperAscii(u"azB\u00E9"), u"AZB\u00E9");
}

// The width counts digits and not the sign, so -5 at width 3 becomes -005. INT64_MIN is included
// because its magnitude does not fit in int64_t.
TEST(SmallHelpers, NumbersToText) {
  const struct {
    int64_t value;
    int width;
    std::u16string plain, padded;
  } cases[] = {
      {0, 3, u"0", u"000"},
      {7, 3, u"7", u"007"},
      {123456, 6, u"123456", u"123456"},
      {1234567, 6, u"1234567", u"1234567"},  // never cut
      {-5, 3, u"-5", u"-005"},
      {42, 0, u"42", u"42"},
      {INT64_MIN, 1, u"-9223372036854775808", u"-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IntToText(c.value), c.plain);
    EXPECT_EQ(ZeroPad(c.value, c.width), c.padded);
  }
}

}  // namespace
}  // namespace text
