// The menu finder's search rules as tables: the width fold, the classes,
// the keywords of typed purposes and the ranking of index lines.
#include <gtest/gtest.h>

#include "launcher/menuindex/menu_search.h"
#include "platform/text/unicode.h"

namespace launcher::menuindex {
namespace {

// Follows a search through its steps, each on plain strings without a form or a drive. Typed text
// is folded by NormaliseWidth and cut into keywords by ExtractKeywords, and RankMenus then scores
// index lines that were folded the same way. Because both sides must be folded alike, the Rank
// helper folds its lines before it hands them over. The first index entry is a label and takes no
// part in the ranking.
TEST(MenuFinderSearch, NormaliseWidthFoldsOnlyLettersAndDigits) {
  // Letters lose both width and case, digits only their width.
  EXPECT_EQ(NormaliseWidth(u"ＡＢＣａｂｃ０９ABCxyz"), u"abcabc09abcxyz");
  // Kana, kanji, symbols and half-width katakana stay.
  EXPECT_EQ(NormaliseWidth(u"本の受入・！？ｱ－"), u"本の受入・！？ｱ－");
}

TEST(MenuFinderSearch, ClassesFollowTheFirstMatchingRule) {
  // The result has one digit for each character: 1 for digits, 2 for Latin letters, 3 for
  // katakana, 4 for hiragana, 5 for kanji and 0 for the rest.
  struct Case {
    const char16_t* text;
    const char16_t* classes;
  } cases[] = {
      {u"aZ", u"22"},
      {u"ー・仝", u"300"},          // the long mark is katakana; the dot and 仝 other
      {u"\\_`", u"000"},             // U+005C..U+00F7 other
      {u"ぁゟ゠", u"444"},
      {u"漢丽㐀", u"555"},
      {u"→‐", u"55"},               // arrows and punctuation count as kanji here
      {u"ァヺｦﾟㇰ", u"33333"},
      {u"09０９", u"1111"},
      {u"ＡＺａｚ", u"2222"},
      {u"　。、", u"000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyCharacters(c.text), c.classes) << text::ToUtf8(c.text);
}

TEST(MenuFinderSearch, KeywordsAreTheRunsOfLatinKatakanaAndKanji) {
  // A keyword ends where the class changes, and hiragana and digits are dropped. ＣＤの貸出 has the
  // classes 22, 4 and 55 and leaves cd and 貸出, while バーコード印刷 splits with nothing between its
  // parts. Keywords are joined by spaces, the display text by slashes.
  struct Case {
    const char16_t* typed;
    const char16_t* keywords;
    const char16_t* display;
  } cases[] = {
      {u"ＣＤの貸出", u"cd 貸出", u"cd/貸出"},
      {u"バーコード印刷", u"バーコード 印刷", u"バーコード/印刷"},
      {u"2019年度の統計", u"年度 統計", u"年度/統計"},
      {u"ＤＶＤ", u"dvd", u"dvd"},
      {u"本の受入処理", u"本 受入処理", u"本/受入処理"},
      {u"ほんをかりる", u"", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string display;
    EXPECT_EQ(ExtractKeywords(NormaliseWidth(c.typed), display), c.keywords) << text::ToUtf8(c.typed);
    EXPECT_EQ(display, c.display) << text::ToUtf8(c.typed);
  }
  std::u16string display = u"old/";
  ExtractKeywords(u"本", display);
  EXPECT_EQ(display, u"old/本") << "appended";
}

TEST(MenuFinderSearch, SplitSearchWordsCutsAtEverySeparator) {
  std::vector<std::u16string> words;
  // An empty text gives -1 and not 0, and RankMenus reports the same value when it has no keyword.
  EXPECT_EQ(SplitSearchWords(u"", words), -1);
  // The two spaces at the end add no empty words, so the count stays at 6.
  EXPECT_EQ(SplitSearchWords(u"a/b c，d／e　f  ", words), 6);
  EXPECT_EQ(words, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f"}));
  std::u16string many;
  for (int i = 0; i < 250; ++i) many += u"w ";
  // 250 words are cut to the limit, and the count returned is the number kept.
  EXPECT_EQ(SplitSearchWords(many, words), kMaxKeywords);
}

std::vector<int32_t> Rank(const std::vector<std::u16string>& lines, std::u16string_view keywords, MatchMode mode) {
  std::vector<std::u16string> index{u"Edition 2019"};
  for (const std::u16string& l : lines) index.push_back(NormaliseWidth(l));
  return RankMenus(index, keywords, mode).menus;
}

TEST(MenuFinderSearch, RankingAndMatchModes) {
  using M = MatchMode;
  // The modes differ in how many keywords must match: kAll wants every one, kHigh keeps three of
  // four but not one of two, and kAny is content with one. Equal scores are ordered as text, so 40
  // comes before 7 and 12, 30, 5 is the right order.
  struct Case {
    const char* what;
    std::vector<std::u16string> lines;
    const char16_t* keywords;
    M mode;
    std::vector<int32_t> menus;
  } cases[] = {
      {"two lines for one menu outrank one", {u"蔵書の点検,24,41", u"点検の準備,41"}, u"点検", M::kAll, {41, 24}},
      {"equal scores go by the number's text", {u"貸出,7,40"}, u"貸出", M::kAll, {40, 7}},
      {"three of five: 12, 30, 5", {u"返却,5,12,30"}, u"返却", M::kAll, {12, 30, 5}},
      {"three of four keywords: not kept in mode 0", {u"本 受入 処理,24"}, u"本 受入 処理 印刷", M::kAll, {}},
      {"three of four keywords: kept in mode 1", {u"本 受入 処理,24"}, u"本 受入 処理 印刷", M::kHigh, {24}},
      {"one of two: rate 50 not kept in mode 1", {u"貸出,35"}, u"貸出 統計", M::kHigh, {}},
      {"one of two: kept in mode 2", {u"貸出,35"}, u"貸出 統計", M::kAny, {35}},
      {"a menu named twice collects twice", {u"貸出,24,24", u"貸出,35"}, u"貸出", M::kAll, {24, 35}},
      {"0 and 100 are ignored", {u"貸出,0,100,99"}, u"貸出", M::kAll, {99}},
      {"full-width query matches a normalised line", {u"ＤＶＤの登録,19"}, u"dvd", M::kAll, {19}},
      {"a line with an empty phrase credits nothing", {u",24"}, u"24", M::kAll, {}},
      {"no keyword: no result", {u"貸出,24"}, u"", M::kAny, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rank(c.lines, c.keywords, c.mode), c.menus) << c.what;
}

TEST(MenuFinderSearch, NoKeywordIsMinusOneAndTheListsAreBounded) {
  EXPECT_EQ(RankMenus({u"label", u"貸出,24"}, u"", MatchMode::kAll).keywordCount, -1);
  // 25 menus scoring: the ranking keeps 20.
  std::vector<std::u16string> lines;
  // Each menu scores once, so only the limit on results can shorten this list.
  for (int m = 1; m <= 25; ++m) lines.push_back(u"貸出," + text::FromUtf8(std::to_string(m)));
  EXPECT_EQ(Rank(lines, u"貸出", MatchMode::kAll).size(), size_t(kMaxResults));
  // Only the first 200 matching lines are credited: menu 2 stands on 201..250.
  std::vector<std::u16string> many(200, u"貸出,1");
  // These 50 lines match as well, but the first 200 have used up the limit, so menu 2 gets no
  // score and is missing from the result.
  for (int i = 0; i < 50; ++i) many.push_back(u"貸出,2");
  EXPECT_EQ(Rank(many, u"貸出", MatchMode::kAll), std::vector<int32_t>{1});
}

}  // namespace
}  // namespace launcher::menuindex
