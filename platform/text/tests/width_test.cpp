#include "platform/text/width.h"

#include <gtest/gtest.h>

#include "platform/text/unicode.h"

namespace text {
namespace {

// Pairs that fold into each other in both directions.
const struct {
  std::u16string half, full;
} kPairs[] = {
    {u"ABC xyz 019", u"ＡＢＣ　ｘｙｚ　０１９"},
    {u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", u"！＂＃＄％＆＇（）＊＋，－．／：；＜＝＞？＠［＼］＾＿｀｛｜｝～"},
    {u"ｱｲｳｴｵ", u"アイウエオ"},
    {u"ｶﾞｷﾞｸﾞｹﾞｺﾞ", u"ガギグゲゴ"},
    {u"ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", u"ダヂヅデド"},
    {u"ﾊﾞﾊﾟﾋﾞﾋﾟﾌﾞﾌﾟﾍﾞﾍﾟﾎﾞﾎﾟ", u"バパビピブプベペボポ"},
    {u"ｳﾞ", u"ヴ"},
    {u"ﾜﾞｦﾞ", u"ヷヺ"},
    {u"ｧｨｩｪｫｬｭｮｯｰ", u"ァィゥェォャュョッー"},
    {u"｡｢｣､･", u"。「」、・"},
    {u"ﾞﾟ", u"゛゜"},                              // marks on their own
    {u"ｶﾞｯｺｳ ﾄｼｮｶﾝ", u"ガッコウ　トショカン"},
    {u"学校あいう漢字", u"学校あいう漢字"},         // unchanged both ways
    {u"", u""},
};

TEST(Width, FoldsBothWays) {
  for (const auto& p : kPairs) {
    SCOPED_TRACE(ToUtf8(p.half));
    EXPECT_EQ(ToFullWidth(p.half), p.full);
    EXPECT_EQ(ToHalfWidth(p.full), p.half);
  }
}

TEST(Width, MarksCombineOnlyWhereTheyCan) {
  const struct {
    std::u16string half, full;
  } cases[] = {
      {u"ｱﾞ", u"ア゛"},      // no voiced ア: the mark stands alone
      {u"ｶﾟ", u"カ゜"},      // no semi-voiced カ
      {u"ﾞｶ", u"゛カ"},      // a mark before its kana does not combine
      {u"ｶﾞﾞ", u"ガ゛"},
      {u"aﾞ", u"ａ゛"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.half));
    EXPECT_EQ(ToFullWidth(c.half), c.full);
  }
  // Full-width forms pass unchanged to full width; half-width ones to half.
  EXPECT_EQ(ToFullWidth(u"ガＡ"), u"ガＡ");
  EXPECT_EQ(ToHalfWidth(u"ｶﾞa"), u"ｶﾞa");
  // Katakana with no half-width form stay as they are.
  EXPECT_EQ(ToHalfWidth(u"ヮヰヱヵヶ"), u"ヮヰヱヵヶ");
}

}  // namespace
}  // namespace text
