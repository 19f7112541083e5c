// The title and class number of a holdings record text, and the
// replacement of every occurrence.
#include "loans/circulation/holdings_text.h"

#include <gtest/gtest.h>

#include "platform/text/unicode.h"

namespace loans {
namespace {

TEST(HoldingsText, TitleAndClassOfARecordText) {
  const std::u16string beyond = u",$v1" + std::u16string(2050, u'x') + u",$b913,$$";
  const struct {
    std::u16string text, title, classNumber;
  } cases[] = {
      {u",$v1,$T坊っちゃん,$b913,$$", u"坊っちゃん", u"913"},
      {u",$bE726.6,$T絵本,$$", u"絵本", u"726.6"},
      {u",$bE726.65,$T図鑑,$$", u"図鑑", u"E726.65"},
      {u",$b726.6,$T絵本,$$", u"絵本", u"726.6"},
      {u",$T上巻,$T下巻,$$", u"下巻", u""},
      {u",$T上巻,$b913,$T下巻,$$", u"上巻", u"913"},  // both seen: the scan ends
      {u",$T題名,$$", u"題名", u""},
      // The title's field number is the tag's, not the title's.
      {u",$v12,$T1ものがたり,$b913,$$", u"ものがたり", u"913"},
      {u",$T11984,$b933,$$", u"1984", u"933"},
      {u",$T2続編,$$", u"2続編", u""},
      {u"題名と分類", u"", u""},
      {u"00,000123,$T途中で切れた", u"", u""},
      {u",$", u"", u""},
      {beyond, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text.substr(0, 40)));
    const TitleAndClass found = ExtractTitleAndClass(c.text);
    EXPECT_EQ(found.title, c.title);
    EXPECT_EQ(found.classNumber, c.classNumber);
  }
  // A class item that ends right at character 2048 is not closed within the scan.
  const std::u16string edge = u",$T" + std::u16string(2040, u'y') + u",$b913,$$";
  EXPECT_EQ(ExtractTitleAndClass(edge).classNumber, u"");
}

TEST(HoldingsText, ReplaceAllScansOnAfterEachReplacement) {
  const struct {
    std::u16string text, find, replacement, result;
  } cases[] = {
      {u"a b c", u" ", u"\u3000", u"a\u3000b\u3000c"},
      {u"aaa", u"a", u"aa", u"aaaaaa"},  // holds the text to find, and still ends
      {u"abc", u"", u"x", u"abc"},
      {u"abc", u"d", u"x", u"abc"},
      {u"abab", u"ab", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAllText(c.text, c.find, c.replacement), c.result) << text::ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace loans
