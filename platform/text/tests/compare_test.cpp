#include "platform/text/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/text/unicode.h"

namespace text {
namespace {

using Texts = std::vector<std::u16string>;

std::string Show(const Texts& texts) {
  std::string out;
  for (const auto& t : texts) out += "[" + ToUtf8(t) + "] ";
  return out;
}

// Each row lists texts in the order a sorted list must hold them; the test
// sorts them from reversed and shuffled starts.
const struct {
  const char* shape;
  Texts ordered;
} kOrders[] = {
    {"empty first", {u"", u" ", u"0", u"a"}},
    {"zero-padded numbers", {u"000009", u"000010", u"000099", u"000100", u"123456"}},
    {"numbered lines", {u"0001,x", u"0002,a", u"0010,a", u"0100,a"}},
    {"dates", {u"2019/01/31", u"2019/02/01", u"2019/10/01", u"2020/01/01"}},
    {"class numbers", {u"210", u"210.1", u"210.12", u"210.2", u"211", u"913.6"}},
    {"letter prefixes", {u"E913", u"F913", u"K210", u"K913", u"R031"}},
    {"case ignored, then code units", {u"Abc", u"abc", u"ABD", u"abd"}},
    {"kana titles", {u"あお", u"アカ", u"いぬ", u"うみ", u"かさ", u"がっこう", u"きく"}},
    {"kanji after kana", {u"あさ", u"ん", u"亜", u"学校"}},
    {"prefix before longer", {u"図書", u"図書館", u"図書館報"}},
};

TEST(CompareText, SortedListShapes) {
  for (const auto& row : kOrders) {
    SCOPED_TRACE(row.shape);
    Texts texts(row.ordered.rbegin(), row.ordered.rend());
    std::rotate(texts.begin(), texts.begin() + texts.size() / 2, texts.end());
    std::sort(texts.begin(), texts.end(),
              [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
    EXPECT_EQ(Show(texts), Show(row.ordered));
  }
}

TEST(SortTexts, SortedListShapes) {
  for (const auto& row : kOrders) {
    SCOPED_TRACE(row.shape);
    Texts texts(row.ordered.rbegin(), row.ordered.rend());
    std::rotate(texts.begin(), texts.begin() + texts.size() / 2, texts.end());
    SortTexts(texts);
    EXPECT_EQ(Show(texts), Show(row.ordered));
  }
}

// The keyed sort must agree with CompareText on texts that differ only at
// the levels it treats specially: case, width, kana kind, accents, a case
// folding that lengthens ("ß"), duplicates and long common prefixes.
TEST(SortTexts, AgreesWithCompareText) {
  Texts texts = {u"",       u"a",         u"A",        u"ａ",      u"Ａ",   u"ア",
                 u"ｱ",      u"あ",        u"\u00E9",   u"e\u0301", u"E",    u"ss",
                 u"ß",      u"SS",        u"1",        u"１",      u"a",    u"ア",
                 u"0001,x", u"0001,X",    u"0001,ｘ",   u"図書",    u"図書館", u"\U0001F600",
                 u"\xD800", u"\xDC00x",  u"-1",       u"+1",      u" ",    u"\t"};
  const std::u16string prefix(300, u'書');
  for (const auto& t : Texts(texts)) texts.push_back(prefix + t);
  Texts expected = texts;
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    Texts sorted = texts;
    std::rotate(sorted.begin(), sorted.begin() + start * 7, sorted.end());
    SortTexts(sorted);
    EXPECT_EQ(Show(sorted), Show(expected));
  }
  Texts none;
  SortTexts(none);
  EXPECT_TRUE(none.empty());
}

TEST(CompareText, ZeroOnlyForIdenticalTexts) {
  const std::u16string texts[] = {u"",     u"a",  u"A",  u"ａ", u"ア", u"ｱ", u"あ",
                                  u"\u00E9", u"e\u0301", u"ss", u"ß", u"1", u"１"};
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      SCOPED_TRACE(ToUtf8(a) + " vs " + ToUtf8(b));
      const int ab = CompareText(a, b);
      EXPECT_EQ(ab == 0, a == b);
      EXPECT_EQ(ab < 0, CompareText(b, a) > 0);  // antisymmetric
    }
  }
}

TEST(SameText, IgnoresCaseOnly) {
  const struct {
    std::u16string a, b;
    bool same;
  } cases[] = {
      {u"abc", u"ABC", true},
      {u"Ａｂｃ", u"ａＢＣ", true},   // full-width letters have case too
      {u"ΣΑ", u"σα", true},  // and Greek
      {u"学A", u"学a", true},             // kanji then a capital
      {u"abc", u"abd", false},
      {u"ア", u"ｱ", false},           // width still counts
      {u"あ", u"ア", false},          // so does the kana kind
      {u"カ", u"ガ", false},
      {u"", u"", true},
      {u"", u"a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + " vs " + ToUtf8(c.b));
    EXPECT_EQ(SameText(c.a, c.b), c.same);
    EXPECT_EQ(CollateText(c.a, c.b) == 0, c.same);
  }
}

}  // namespace
}  // namespace text
