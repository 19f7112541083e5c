#include "platform/text/comma_text.h"

#include <gtest/gtest.h>

#include "platform/text/unicode.h"

using namespace std::string_view_literals;

namespace text {
namespace {

struct SplitCase {
  std::u16string line;
  std::vector<std::u16string> fields;
};

const SplitCase kSplit[] = {
    {u"a,b", {u"a", u"b"}},
    {u"7, 1", {u"7", u"1"}},                     // blanks around separators are skipped
    {u"a b", {u"a", u"b"}},                      // a blank separates too
    {u"a\tb", {u"a", u"b"}},                     // so does a tab
    {u"a\u3000b", {u"a\u3000b"}},                // the ideographic space does not
    {u"a,", {u"a", u""}},                        // comma at the very end: empty last field
    {u",", {u"", u""}},
    {u",a", {u"", u"a"}},
    {u"a,,b", {u"a", u"", u"b"}},                // two commas give an empty field
    {u"a, ,b", {u"a", u"", u"b"}},
    {u"a , ", {u"a"}},                           // the comma is not the last character
    {u"", {}},                                   // empty line: no field
    {u"  \t ", {}},                              // only blanks: no field
    {u"  x  ", {u"x"}},
    {u"\"a b\",c", {u"a b", u"c"}},              // quotes group
    {u"\"a,b\"", {u"a,b"}},
    {u"\"say \"\"hi\"\"\",2", {u"say \"hi\"", u"2"}},  // doubled quote stands for one
    {u"\"\"", {u""}},                            // quoted empty field
    {u"\"\",\"\"", {u"", u""}},
    {u"\"ab\"cd,e", {u"ab", u"cd", u"e"}},       // text after the closing quote is a new field
    {u"\"ab\" ,c", {u"ab", u"c"}},
    {u"\"abc", {u"abc"}},                        // unclosed quote runs to the end
    {u"\"a, b", {u"a, b"}},
    {u"ab\"c\",d", {u"ab\"c\"", u"d"}},          // a quote inside a field is just text
    {u"1,\u5B66\u6821\u540D,3", {u"1", u"\u5B66\u6821\u540D", u"3"}},
    {std::u16string(u"a\0b"sv), {u"a", u"b"}},                   // a stray NUL ends a field, no more
    {std::u16string(u"\"a\0b\",c"sv), {u"ab", u"c"}},             // one inside quotes is left out
    {std::u16string(u"\"\0\""sv), {u""}},
};

TEST(CommaText, Split) {
  for (const SplitCase& c : kSplit) {
    SCOPED_TRACE(ToUtf8(c.line));
    EXPECT_EQ(SplitCommaText(c.line), c.fields);
  }
}

TEST(CommaText, JoinQuotesOnlyWhatNeedsIt) {
  const struct {
    std::vector<std::u16string> fields;
    std::u16string line;
  } cases[] = {
      {{u"1", u"abc"}, u"1,abc"},
      {{u"a b", u"c"}, u"\"a b\",c"},
      {{u"", u"x"}, u"\"\",x"},
      {{u"a,b"}, u"\"a,b\""},
      {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
      {{u"a\tb"}, u"\"a\tb\""},
      {{u"\u5B66\u3000\u6821"}, u"\u5B66\u3000\u6821"},
      {{}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    EXPECT_EQ(JoinCommaText(c.fields), c.line);
  }
}

TEST(CommaText, JoinedFieldsSplitBackUnchanged) {
  const std::vector<std::vector<std::u16string>> lists = {
      {u"", u""},
      {u"a\"", u"\"", u" ", u",", u"x y z"},
      {u"\"quoted\"", u"tail\"", u"\r\n"},
      {u"7", u"\u30C6\u30B9\u30C8", u""},
  };
  for (const auto& fields : lists) {
    const std::u16string line = JoinCommaText(fields);
    SCOPED_TRACE(ToUtf8(line));
    EXPECT_EQ(SplitCommaText(line), fields);
  }
}

}  // namespace
}  // namespace text
