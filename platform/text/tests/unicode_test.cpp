/*
 * Checks conversion of UTF-16 text to and from UTF-8 and UTF-16LE bytes. Malformed UTF-8 and lone
 * surrogates are expected to become U+FFFD, while UTF-16LE carries a lone surrogate through
 * unchanged.
 */
#include "platform/text/unicode.h"

#include <gtest/gtest.h>

#include "platform/text/tests/hex.h"

namespace text {
namespace {

using text_test::Hex;

TEST(Utf8, RoundTrips) {
  const std::u16string texts[] = {u"", u"abc", u"学校図書館", u"\u00E9\u20AC", u"\U0001F600x",
                                  u"\U00020B9F"};
  for (const auto& t : texts) {
    EXPECT_EQ(FromUtf8(ToUtf8(t)), t);
  }
  EXPECT_EQ(Hex(ToUtf8(u"学")), "e5 ad a6");
}

TEST(Utf8, InvalidInputIsReplaced) {
  // Some literals are split because a hex escape takes in every hex digit after it: a "b" directly
  // behind \xFF would join the escape.
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFD" "b"},
      {"\xC3", u"\uFFFD"},                  // cut off
      {"\xE5\xAD", u"\uFFFD"},
      {"\xE5\xAD" "a", u"\uFFFD" "a"},      // broken sequence: the next byte survives
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(FromUtf8(c.bytes), c.text);
  }
  EXPECT_EQ(ToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(Utf16Le, KeepsUnitsAndReplacesAnOddByte) {
  const std::u16string t = u"a\u5B66\xD800";
  const std::string bytes = ToUtf16Le(t);
  // The low byte comes first, so U+5B66 is written as 66 5b.
  EXPECT_EQ(Hex(bytes), "61 00 66 5b 00 d8");
  EXPECT_EQ(FromUtf16Le(bytes), t);
  EXPECT_EQ(FromUtf16Le(bytes + "x"), t + u"\uFFFD");
  EXPECT_EQ(FromUtf16Le(""), u"");
}

}  // namespace
}  // namespace text
