// The phrase fold and the key extraction: tables of phrases with their key
// sets and counts under the option flags.
#include "search/skensaku/search_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/text/unicode.h"
#include "runtime/key_dictionaries.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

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

std::vector<std::u16string> Sorted(const text::StringList& list) {
  std::vector<std::u16string> v = list.Lines();
  std::sort(v.begin(), v.end());
  return v;
}

struct KeyCase {
  const char16_t* phrase;
  SearchOptions options;
  std::vector<std::u16string> keys;
  int n;
};

class ExtractKeysTest : public ::testing::Test {
 protected:
  ExtractKeysTest() { std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI")); }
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

constexpr SearchOptions kSplitOnly{};
constexpr SearchOptions kAuto{.AutoSplit = 1};
constexpr SearchOptions kAutoWords{.AutoSplit = 1, .WordSplit = 1};
constexpr SearchOptions kOneChar{.OneCharKeys = 1, .UseSingleKanjiDictionary = 1};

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
  Check({u"川", kOneChar, {u"川＊"}, 1});
  Check({u"海", kOneChar, {}, 0});
}

TEST_F(ExtractKeysTest, CompoundEntriesAddTheirParts) {
  dictionaries.compounds = runtime::CompoundEntries(u"図書館/図書/館");
  Check({u"市立図書館", {.UseCompoundDictionary = 1}, {u"図書", u"市立図書館", u"館＊"}, 3});
  dictionaries.compounds = runtime::CompoundEntries(u"図書館,図書,館");  // the whole-line form gives none
  Check({u"市立図書館", {.UseCompoundDictionary = 1}, {u"市立図書館"}, 1});
  dictionaries.compounds = {u"国語辞典,国語,辞,典"};
  Check({u"国語辞典", {.UseCompoundDictionary = 1}, {u"国語", u"国語辞典", u"辞＊", u"典＊", u"辞典"}, 5});
}

}  // namespace
}  // namespace search::skensaku
