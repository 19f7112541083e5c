// The phrase fold and the key extraction: tables of phrases with their key
// sets and counts under the option flags.
#include "search/skensaku/search_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/text/unicode.h"
#include "runtime/index/key_dictionaries.h"
#include "search/skensaku/search_dictionaries.h"
#include "search/skensaku/synonyms.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

// Letters and digits become half-width lower case, while kana, blanks, slashes and remaining
// hyphens become full width; a half-width kana and its mark join into one character. The ten-digit
// and thirteen-digit numbers lose their hyphens, but X978-1, which starts with a letter, and the
// short 4-978 keep theirs.
TEST(NormaliseSearchText, FoldsWidthAndCaseAndDropsAnIsbnsHyphens) {
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u"ＢｏｏＫ２", u"book2"},
      {u"4－06－123456－7", u"4061234567"},
      {u"978-4-7741-1234-5", u"9784774112345"},
      {u"X978-1", u"x978－1"},
      {u"4-978", u"4－978"},
      {u"ﾊﾟﾝ ﾔ", u"パン　ヤ"},
      {u"A/B", u"a／b"},
      {u"", u""},
  };
  for (auto [in, out] : kCases) EXPECT_EQ(NormaliseSearchText(in), out) << text::ToUtf8(in);
}

// The order of extracted keys is not part of the expectation. Sorting keeps duplicates, so a key
// that is listed twice still fails the comparison.
std::vector<std::u16string> Sorted(const text::StringList& list) {
  std::vector<std::u16string> v = list.Lines();
  std::sort(v.begin(), v.end());
  return v;
}

// The keys may be given in any order. n is the count that ExtractKeys returns, which can differ
// from the number of keys: a dropped empty item raises it above, synonyms leave it below.
struct KeyCase {
  const char16_t* phrase;
  SearchOptions options;
  std::vector<std::u16string> keys;
  int n;
};

class ExtractKeysTest : public ::testing::Test {
 protected:
  ExtractKeysTest() { std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI")); }
  // The phrase is folded first, as ExtractKeys is given folded text; that is why a phrase typed
  // with / expects keys with the full-width ／.
  void Check(const KeyCase& c) {
    SCOPED_TRACE(text::ToUtf8(c.phrase));
    text::StringList keys;
    EXPECT_EQ(ExtractKeys(dictionaries, c.options, NormaliseSearchText(c.phrase), keys), c.n);
    std::vector<std::u16string> expected = c.keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(keys), expected);
  }
  testkit::TempDrive drive;
  SearchDictionaries dictionaries;
};

// With all flags at zero only the separators cut the phrase.
constexpr SearchOptions kSplitOnly{};
constexpr SearchOptions kAuto{.AutoSplit = 1};
constexpr SearchOptions kAutoWords{.AutoSplit = 1, .WordSplit = 1};
constexpr SearchOptions kOneChar{.OneCharKeys = 1, .UseSingleKanjiDictionary = 1};

// Three items and the whole phrase make 4 for the first case. Automatic splitting cuts 宮沢賢治の童話
// after の, and word splitting also takes the の off the first part. A key of one unit is dropped
// unless OneCharKeys is on, and then it ends in ＊.
TEST_F(ExtractKeysTest, SeparatorsSegmentsAndOneUnitKeys) {
  const KeyCase kCases[] = {
      {u"宮沢/賢治/童話", kSplitOnly, {u"宮沢", u"宮沢／賢治／童話", u"賢治", u"童話"}, 4},
      {u"夏目 漱石", kSplitOnly, {u"夏目\u3000漱石"}, 1},  // a blank does not split
      {u"宮沢賢治の童話", kAuto, {u"宮沢賢治の童話", u"宮沢賢治の", u"童話"}, 3},
      {u"宮沢賢治の童話", kAutoWords, {u"宮沢賢治の童話", u"宮沢賢治", u"童話"}, 3},
      {u"川", kSplitOnly, {}, 0},
      {u"川", {.OneCharKeys = 1}, {u"川＊"}, 1},
      {u"夏目/", kSplitOnly, {u"夏目", u"夏目／"}, 3},  // the empty item counts, then goes
  };
  for (const KeyCase& c : kCases) Check(c);
}

TEST_F(ExtractKeysTest, TheSingleKanjiDictionaryAdmitsOneUnitKeys) {
  Check({u"川", kOneChar, {}, 0});  // no dictionary loaded: none survives
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\tankanji_zisyo.txt", u"川山\r\n");
  ASSERT_EQ(dictionaries.keys.LoadSingleKanjiDictionary(), 0);
  // With both flags on, a one-unit key must also stand in the loaded list: 川 does, 海 does not.
  Check({u"川", kOneChar, {u"川＊"}, 1});
  Check({u"海", kOneChar, {}, 0});
}

// An entry applies when its word occurs inside the phrase: 市立図書館 contains 図書館, so 図書 and 館＊ join
// the phrase itself and the count is 3. The one-unit part is kept although OneCharKeys is off.
TEST_F(ExtractKeysTest, CompoundEntriesAddTheirParts) {
  dictionaries.compounds = runtime::CompoundEntries(u"図書館/図書/館");
  Check({u"市立図書館", {.UseCompoundDictionary = 1}, {u"図書", u"市立図書館", u"館＊"}, 3});
  dictionaries.compounds = runtime::CompoundEntries(u"図書館,図書,館");  // the whole-line form gives none
  Check({u"市立図書館", {.UseCompoundDictionary = 1}, {u"市立図書館"}, 1});
  // Set directly in the stored form, with commas. Besides the three parts, the adjacent one-unit
  // parts 辞 and 典 also give 辞典, so the count is 5.
  dictionaries.compounds = {u"国語辞典,国語,辞,典"};
  Check({u"国語辞典", {.UseCompoundDictionary = 1}, {u"国語", u"国語辞典", u"辞＊", u"典＊", u"辞典"}, 5});
}

TEST_F(ExtractKeysTest, SynonymsWidenTheListButNotTheCount) {
  EXPECT_EQ(SynonymFileOf(u"辞書"), u"\\BXRUIGO\\71\\414");
  // A file holds the words that share a first unit, one line each: the word, a slash, then its
  // synonyms after commas.
  drive.WriteCp932(u"D:\\BXRUIGO\\71\\414", u"辞典/,字引,辞書\r\n辞書/,辞典,字引\r\n");
  const SearchOptions kSynonyms{.UseSynonyms = 1};
  // Two synonyms join the list and the count stays 1. Counting them would change the number that
  // the match rate is divided by.
  Check({u"辞書", kSynonyms, {u"字引", u"辞典", u"辞書"}, 1});
  Check({u"辞書", kSplitOnly, {u"辞書"}, 1});
  // The exact word only: 本 is not the line of 本棚; a one-unit synonym goes
  // unless one-unit keys are on.
  drive.WriteCp932(u"D:" + SynonymFileOf(u"本"), u"本棚/,書架\r\n本/,書籍,図書\r\n");
  drive.WriteCp932(u"D:" + SynonymFileOf(u"書籍"), u"書籍/,本,図書\r\n");
  Check({u"書籍", kSynonyms, {u"書籍", u"図書"}, 1});
  // A one-unit synonym is taken as it is, without the ＊ that a one-unit key of the phrase gets.
  Check({u"書籍", {.UseSynonyms = 1, .OneCharKeys = 1}, {u"書籍", u"図書", u"本"}, 1});
  std::vector<std::u16string> found;
  // The result says whether the word has a line, not how many synonyms it gave: 1 here for two.
  EXPECT_EQ(LookupSynonyms(u"本", found), 1);
  EXPECT_EQ(found, (std::vector<std::u16string>{u"書籍", u"図書"}));
  found.clear();
  // 本箱 shares its file with 本 and 本棚 but has no line of its own.
  EXPECT_EQ(LookupSynonyms(u"本箱", found), 0);
  EXPECT_EQ(LookupSynonyms(u"海", found), 0);  // no file
  EXPECT_EQ(LookupSynonyms(u"", found), 0);
  EXPECT_TRUE(found.empty());
}

TEST_F(ExtractKeysTest, TheLoadersReadTheFilesAsTheSearchUsesThem) {
  // Each loader answers -1 as long as its file is missing.
  EXPECT_EQ(LoadSearchVariantDictionary(dictionaries), -1);
  EXPECT_EQ(LoadSearchKanaWordDictionary(dictionaries), -1);
  EXPECT_EQ(LoadSearchCompoundDictionary(dictionaries), -1);
  drive.WriteCp932(u"D:" + std::u16string(runtime::kVariantFile), u"国,國,圀\r\n辺\r\n高,髙,高\r\n");
  drive.WriteCp932(u"D:" + std::u16string(runtime::kKanaWordFile), u"あい,あお,*うそ\r\nあい あいう\r\n");
  drive.WriteCp932(u"D:" + std::u16string(runtime::kCompoundWordFile),
                   u"図書館/図書/館\r\n図書館/図書/館,国語辞典/国語/辞典\r\n日本語,日本,語\r\n");
  // The first word of a variant line is the standard for those after it, so 国,國,圀 gives two pairs
  // and 辺 alone gives none.
  LoadSearchDictionaries(dictionaries);
  // Pairs as read: the pair of 高 with itself stays (it changes nothing).
  const runtime::VariantPairs& v = dictionaries.keys.Variants();
  EXPECT_EQ(v.variants.Lines(), (std::vector<std::u16string>{u"國", u"圀", u"髙", u"高"}));
  EXPECT_EQ(v.standards.Lines(), (std::vector<std::u16string>{u"国", u"国", u"高", u"高"}));
  EXPECT_EQ(dictionaries.keys.NormaliseVariants(u"圀と髙"), u"国と高");
  // Words are split at commas and at the blank, the repeated あい is kept once, and the word marked
  // with * is left out.
  EXPECT_EQ(dictionaries.keys.KanaWords().Lines(), (std::vector<std::u16string>{u"あい", u"あいう", u"あお"}));
  std::vector<std::u16string> compounds = dictionaries.compounds;
  std::sort(compounds.begin(), compounds.end());
  // Entries sharing a line are separated by commas and their parts by slashes. The repeated 図書館 is
  // kept once, and 日本語,日本,語, written with commas only, gives no entry.
  EXPECT_EQ(compounds, (std::vector<std::u16string>{u"図書館,図書,館", u"国語辞典,国語,辞典"}));
}

}  // namespace
}  // namespace search::skensaku
