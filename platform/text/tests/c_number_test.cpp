/*
 * Runs ToIntC over a table of texts and expected values: leading blanks, a single sign, the stop
 * at the first character that is no digit, and clamping at both ends of int32_t.
 */
#include "platform/text/c_number.h"

#include <gtest/gtest.h>

#include "platform/text/unicode.h"

namespace text {
namespace {

TEST(ToIntC, ReadsTheLeadingNumber) {
  const struct {
    std::u16string text;
    // The lowest value is written -2147483647 - 1 because the literal 2147483648 does not fit a
    // 32-bit int before the minus applies.
    int32_t value;
  } cases[] = {
      {u"024", 24},
      {u" 12ab", 12},
      {u"\t\r\n 7", 7},
      {u"+5", 5},
      {u"-3", -3},
      {u"x1", 0},
      {u"", 0},
      {u"-", 0},
      {u"+-1", 0},
      {u"- 1", 0},
      {u"1 2", 1},
      {u"\u3000" u"5", 0},       // the ideographic space is no blank here
      {u"\uFF15", 0},            // nor is a full-width digit a digit
      {u"2147483647", 2147483647},
      {u"2147483648", 2147483647},
      {u"99999999999999999999", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"-2147483649", -2147483647 - 1},
      {u"-99999999999999999999", -2147483647 - 1},
      {u"000000000000000000001", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ToIntC(c.text), c.value);
  }
}

}  // namespace
}  // namespace text
