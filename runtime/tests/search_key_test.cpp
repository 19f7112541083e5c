/*
 * Checks how a phrase is turned into search keys: units are classified, known words are taken out
 * and masked, and the rest is cut into segments. A SearchKey holds the class string, the
 * dictionaries and the key list, so the calls build on each other and ClassifyChars has to run
 * before SegmentPhrase. The segmentation is tested against a table and against a plain second
 * implementation fed with random texts. CutPhrase is tested as the chain of these rules, and the
 * last tests load the dictionaries from files on a temporary drive.
 */
#include "runtime/index/search_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/text/compare.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

// The key list keeps the system's text order, so both sides are sorted by code unit before they
// are compared; this leaves duplicates in place.
std::vector<std::u16string> SortedKeys(const SearchKey& keys) {
  std::vector<std::u16string> v = keys.Keys().Lines();
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::u16string> Sorted(std::vector<std::u16string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string Utf8(std::u16string_view s) { return text::ToUtf8(s); }

TEST(ClassString, UnitsAndTheLongVowelRule) {
  struct Case {
    std::u16string text;
    std::u16string classes;
  };
  // One class comes out for each UTF-16 unit: 1 digit, 2 Latin letter, 3 katakana, 4 hiragana, 5
  // kanji and 0 for the rest. The segmentation relies on these numbers and on the equal length. A
  // long vowel mark takes the class of the unit before it if that is kana, otherwise 0.
  const Case kCases[] = {
      {u"ラーらー", u"3344"},         // ー after katakana / hiragana
      {u"ー漢ー", u"050"},            // at the start, after a kanji
      {u"アーー", u"333"},            // a run of ー follows its class
      {u"ｱﾞﾟ", u"330"},              // U+FF9E is katakana, U+FF9F is not
      {u"々〆・", u"000"},
      {u"09０９", u"1111"},
      {u"azAZａｚＡＺｙ", u"222222222"},
      {u"ァヺぁゖ", u"3344"},
      {u"⺀⿕㐀䶵一鿿\uE815\uE864豈\uFA6D", u"5555555555"},
      {u"\uFA6E\u2FD6\u4DB6", u"000"},
      {u" 　*＊-", u"00000"},
      {u"\U0002000B", u"00"},         // surrogates stay other
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_EQ(ClassString(c.text), c.classes);
  }
}

TEST(SearchKeyRules, EmptyTextKeepsTheClassString) {
  SearchKey keys;
  keys.ClassifyChars(u"ab");
  // The empty call returns without touching the kept classes, so a caller can still see those of
  // the text before.
  keys.ClassifyChars(u"");
  EXPECT_EQ(keys.KeptClassString(), u"22");
}

TEST(SearchKeyRules, AddSearchKeyDropsOtherUnitsAndCutsAt50) {
  struct Case {
    std::u16string segment;
    std::u16string key;
  };
  // Units are dropped before the cut: a blank and 55 letters still give 50 letters, where cutting
  // first would leave 49.
  const Case kCases[] = {
      {u"ＡＢ　ＣＤ", u"ＡＢＣＤ"},
      {u"a-b c*", u"abc"},
      {u"東京・都", u"東京都"},
      {u"", u""},  // an empty key is added too
      {std::u16string(60, u'a'), std::u16string(50, u'a')},
      {u" " + std::u16string(55, u'x'), std::u16string(50, u'x')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf8(c.segment));
    SearchKey keys;
    keys.AddSearchKey(c.segment);
    ASSERT_EQ(keys.Keys().Count(), 1);
    EXPECT_EQ(keys.Keys()[0], c.key);
  }
}

struct SegmentCase {
  std::u16string text;
  int wordMode;
  std::vector<std::u16string> keys;
};

TEST(SearchKeyRules, SegmentPhraseCutsAsTheEarlierIndexesWereCut) {
  // In 2019年12月 the digits open at position 1, and the counter 年 closes them as 2019年; 12月 follows
  // in the same way. Word mode 1 treats hiragana as a separator, so 東京都の loses its last unit. A
  // unit that is still open at the end is added only if it began after position 1, which is why
  // many texts here start with a slash.
  const SegmentCase kCases[] = {
      {u"2019年12月", 0, {u"2019年", u"12月"}},
      {u"東京都の図書館", 0, {u"東京都の", u"図書館"}},
      {u"東京都の図書館", 1, {u"東京都", u"図書館"}},  // hiragana separate
      {u"漢字図書", 0, {}},                            // from position 1 to the end
      {u"abc", 0, {}},
      {u"第3回", 0, {u"第3回"}},                       // no digit start: from position 1
      {u"ア1年です", 0, {u"ア1年で"}},                 // and i + 2 units long
      {u"3冊", 0, {}},                                 // position 2 is never looked at
      {u"ab12冊", 0, {u"12冊", u"ab"}},
      {u"12個", 0, {u"個"}},                           // no counter kanji
      {u"/カタログの本", 0, {u"本", u"カタログの"}},
      {u"/abc def", 0, {u"abc", u"def"}},
      {u"本 図書", 0, {u"本", u"図書"}},               // a kanji then other at position 2
      {u"/漢/x", 0, {u"漢", u"x"}},                    // a lone kanji before other
      {u"/ラーメンとカレー", 0, {u"ラーメンと", u"カレー"}},
      {u"/図書カード", 0, {u"図書", u"カード"}},      // a kanji run ends before katakana
      {u"/カナ漢字", 0, {u"カナ", u"漢字"}},
      {u"/カナ 本", 0, {u"カナ", u"本"}},
      {u"/カナの本", 0, {u"カナの", u"本"}},
      {u"/カナの本", 1, {u"カナ", u"本"}},
      {u"カタカナ", 0, {}},                            // katakana from 1 to the end
      {u"/カタカナ", 0, {u"カタカナ"}},
      {u"漢字かな", 0, {}},                            // kanji unit with its hiragana, 1 to end
      {u"漢字かな", 1, {u"漢字"}},
      {u"本は12冊", 0, {u"12冊", u"本は"}},            // the counter is no kanji afterwards
      // The digit start of position 1 is still open at the second digit, and
      // the kanji unit opened by 年 is not ended by the digit after it.
      {u"1年1月", 0, {u"1年1月", u"年1月"}},
      {u"", 0, {}},
  };
  for (const SegmentCase& c : kCases) {
    SCOPED_TRACE(Utf8(c.text) + " mode " + std::to_string(c.wordMode));
    SearchKey keys;
    keys.ClassifyChars(c.text);
    keys.SegmentPhrase(c.text, c.wordMode);
    EXPECT_EQ(SortedKeys(keys), Sorted(c.keys));
  }
}

// The four passes read position by position, as the rules are written,
// into a key list of their own: the segmentation steps over the positions
// where a pass cannot act, and must cut the same segments.
std::vector<std::u16string> PlainSegments(std::u16string_view t, int wordMode) {
  SearchKey keys;
  const int n = static_cast<int>(t.size());
  // Positions count from 1, with a spare 0 at both ends, so that C(1) and C(n + 1) can be read
  // even for an empty text.
  std::u16string c(t.size() + 2, u'0');
  const std::u16string classes = ClassString(t);
  std::copy(classes.begin(), classes.end(), c.begin() + 1);
  if (wordMode == 1) std::replace(c.begin(), c.end(), u'4', u'0');
  auto C = [&](int i) { return c[static_cast<size_t>(i)]; };
  // A start below 1 is raised to 1 without shortening the count, and substr cuts the count at the
  // end of the text.
  auto part = [&](int pos, int count) -> std::u16string_view {
    if (pos < 1) pos = 1;
    if (count <= 0 || pos > n) return {};
    return t.substr(static_cast<size_t>(pos) - 1, static_cast<size_t>(count));
  };
  auto emit = [&](int from, int to) { keys.AddSearchKey(part(from, to - from + 1)); };
  // s is the position where the open unit began, and 0 means that none is open.
  int s = C(1) == u'1' ? 1 : 0;
  for (int i = 2; i <= n - 1; ++i) {
    if (C(i) == u'1' && C(i + 1) == u'5') {
      // t counts from 0, so t[i] is the unit at position i + 1, the one after the digit.
      if (kCounterKanji.find(t[static_cast<size_t>(i)]) != std::u16string_view::npos) {
        // With its class cleared the counter takes no part in the kanji pass, so 12冊 does not also
        // give 冊.
        c[static_cast<size_t>(i) + 1] = u'0';
        // The length includes the counter. With no digit start s is 0 and the length becomes i + 2
        // from position 1: in ア1年です i is 2, and four units give ア1年で.
        keys.AddSearchKey(part(s, i - s + 2));
        s = 0;
      }
    } else if (C(i - 1) != u'1' && C(i) == u'1') {
      s = i;
    }
  }
  // Kanji and katakana share one set of rules, with two branches for kanji alone. The order of the
  // branches matters, because the first that fits decides the position.
  for (const char16_t run : {u'5', u'3'}) {
    const bool kanji = run == u'5';
    s = C(1) == run ? 1 : 0;
    for (int i = 2; i <= n - 1; ++i) {
      const char16_t x = C(i), next = C(i + 1);
      // Hiragana right after the run belongs to the unit, so it stays open: カタログの is one key.
      if (s > 0 && x == run && next == u'4') continue;
      // Position 2 closes a kanji at position 1 when another unit follows it. The cut takes in
      // that unit too, but AddSearchKey drops it: 本 and a blank give 本.
      if (kanji && i == 2 && s > 0 && x == u'0') {
        emit(1, 2);
        s = 0;
      } else if (s > 0 && x == run && next == u'0') {
        emit(s, i);
        s = 0;
      } else if (s == 0 && x != run && next == run) {
        // The unit begins at the next position, which the loop may never visit itself if it is the
        // last one.
        s = i + 1;
      } else if (s > 0 && x == run && next != run && next != u'4') {
        emit(s, i);
        s = 0;
      } else if (s > 0 && x == u'4' && next != u'4') {
        // The hiragana tail ends here, whatever class comes next.
        emit(s, i);
        s = 0;
      } else if (kanji && C(i - 1) != run && x == run && next == u'0') {
        // A single kanji before another unit, with no unit open, is a key by itself. In /漢/x this
        // happens at position 2, since no earlier step could open a unit there. In the katakana
        // pass such a position falls through to the next branch and opens a unit.
        emit(i, i);
        s = 0;
      } else if (s == 0 && x == run) {
        // In 1年1月 the kanji 年 opens a unit at position 2. The digit after it fits no closing
        // branch, so the unit runs on to the end as 年1月.
        s = i;
      }
    }
    // A unit open since position 1 covers the whole text and gives no key, as with 漢字図書.
    if (s > 1) emit(s, n);
  }
  // Latin runs have no hiragana tail: they end at the first unit of another class, so ab12冊 gives
  // ab.
  s = C(1) == u'2' ? 1 : 0;
  for (int i = 2; i <= n - 1; ++i) {
    const char16_t x = C(i), next = C(i + 1);
    if (s > 0 && x == u'2' && next == u'2') continue;
    if (s == 0 && x != u'2' && next == u'2') {
      s = i + 1;
    } else if (s > 0 && x == u'2' && next != u'2') {
      emit(s, i);
      s = 0;
    } else if (s == 0 && x == u'2') {
      s = i;
    }
  }
  if (s > 1) emit(s, n);
  return keys.Keys().Lines();
}

TEST(SearchKeyRules, SegmentPhraseEqualsThePlainPassesOnRandomTexts) {
  // Digits, counters and other kanji, katakana and the long vowel,
  // hiragana, Latin, a blank and other units, in every arrangement.
  const std::u16string units = u"19年冊本図アカーのはabZ　/-";
  // The fixed seed repeats the same texts from run to run, so that a failure can be reproduced.
  std::mt19937 random(2217);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int round = 0; round < 4000; ++round) {
    std::u16string t;
    // Lengths run from 0 to 23, which includes the empty text and texts too short for the loops to
    // enter.
    for (size_t k = pick(24); k > 0; --k) t += units[pick(units.size())];
    const int wordMode = round % 2;
    SearchKey keys;
    keys.ClassifyChars(t);
    keys.SegmentPhrase(t, wordMode);
    // Unlike the table test this compares the lists unsorted, so their order has to agree as well.
    ASSERT_EQ(keys.Keys().Lines(), PlainSegments(t, wordMode)) << Utf8(t) << " mode " << wordMode;
  }
}

TEST(SearchKeyRules, KeyListStaysInTheSystemOrder) {
  SearchKey keys;
  for (std::u16string_view k : {u"b", u"A", u"a", u"図書", u"10", u"2", u"a"}) keys.AddSearchKey(k);
  ASSERT_EQ(keys.Keys().Count(), 7);  // duplicates kept
  // Neighbours are compared with the system's own function, so the test does not fix an order that
  // could depend on the locale.
  for (int i = 1; i < keys.Keys().Count(); ++i) {
    EXPECT_LE(text::CompareText(keys.Keys()[i - 1], keys.Keys()[i]), 0) << i;
  }
}

TEST(SearchKeyRules, KanaWordsMaskTheirFirstOccurrenceInListOrder) {
  struct Case {
    std::vector<std::u16string> words;
    std::u16string text;
    std::u16string masked;
    std::vector<std::u16string> keys;
  };
  // A found word is added as a key and replaced by as many asterisks as it has units. In the first
  // case ぐりとぐら is masked first, so ぐり is found only in the tail. In the second, とぐ takes the ぐ
  // that ぐら would have needed.
  const Case kCases[] = {
      {{u"ぐりとぐら", u"ぐり"}, u"ぐりとぐらのぐり", u"*****の**", {u"ぐりとぐら", u"ぐり"}},
      {{u"とぐ", u"ぐら"}, u"ぐりとぐら", u"ぐり**ら", {u"とぐ"}},  // masked words are gone
      {{u"ぐり", u""}, u"ぐりぐり", u"**ぐり", {u"ぐり"}},            // first occurrence only
      {{u"ねこ"}, u"いぬ", u"いぬ", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf8(c.text));
    SearchKey keys;
    for (const auto& w : c.words) keys.KanaWords().Add(w);
    EXPECT_EQ(keys.AddKanaWordKeys(c.text), c.masked);
    EXPECT_EQ(SortedKeys(keys), Sorted(c.keys));
  }
}

TEST(SearchKeyRules, DropWordsMaskEveryOccurrence) {
  struct Case {
    std::vector<std::u16string> words;
    std::u16string text;
    std::u16string masked;
  };
  // These words are masked without becoming keys. The list order counts: 図書館 masks three units,
  // and 図書 then finds only the second place. In aabb the a and b left around the mask are not
  // joined into a new match.
  const Case kCases[] = {
      {{u"の"}, u"本の本の", u"本*本*"},
      {{u"の"}, u"", u""},
      {{u"", u"**", u"*", u"の"}, u"本の*", u"本**"},  // empty and mask-only words do nothing
      {{u"ab"}, u"aabb", u"a**b"},
      {{u"図書館", u"図書"}, u"図書館の図書", u"***の**"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf8(c.text));
    SearchKey keys;
    for (const auto& w : c.words) keys.DropWords().Add(w);
    EXPECT_EQ(keys.MaskDropWords(c.text), c.masked);
  }
}

TEST(SearchKeyRules, VariantsBecomeTheirStandards) {
  struct Case {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    std::u16string text;
    std::u16string normalised;
  };
  // One unit replaces one unit, so the length stays the same: the standard 高い supplies just its
  // first unit 高. A standard that begins with the variant itself changes nothing.
  const Case kCases[] = {
      {{{u"髙", u"高"}}, u"髙橋髙", u"高橋高"},
      {{{u"髙", u""}}, u"髙橋", u"髙橋"},            // no usable standard
      {{{u"", u"高"}}, u"髙橋", u"髙橋"},            // an empty variant is skipped
      {{{u"髙", u"髙い"}}, u"髙", u"髙"},            // same first unit
      {{{u"﨑", u"崎"}, {u"髙", u"高い"}}, u"髙﨑", u"高崎"},
      {{{u"髙", u"高"}}, u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf8(c.text));
    SearchKey keys;
    // The two lists are matched by index, so a variant and its standard must be added together.
    for (const auto& [variant, standard] : c.pairs) {
      keys.Variants().variants.Add(variant);
      keys.Variants().standards.Add(standard);
    }
    EXPECT_EQ(keys.NormaliseVariants(c.text), c.normalised);
  }
}

TEST(SearchKeyRules, CutPhraseRunsTheRulesInOrder) {
  SearchKey keys;
  keys.KanaWords().Add(u"ぐりとぐら");
  keys.DropWords().Add(u"の");
  std::vector<std::u16string> seenByCompound;
  PhraseCut cut;
  cut.compoundKeys = [&](SearchKey&, std::u16string_view t) { seenByCompound.emplace_back(t); };
  // The text passes through kana words, compound keys, drop words and segmentation. The compound
  // step therefore sees ぐりとぐら as five asterisks but still has の, which is masked only afterwards.
  // The masked text is returned.
  const std::u16string left = CutPhrase(keys, u"/ぐりとぐらの東京都", cut);
  EXPECT_EQ(seenByCompound, (std::vector<std::u16string>{u"/*****の東京都"}));
  EXPECT_EQ(left, u"/******東京都");
  EXPECT_EQ(SortedKeys(keys), Sorted({u"ぐりとぐら", u"東京都"}));

  // The minimum index: no kana words, compound keys or drop words, but the
  // classes and the segmentation all the same.
  SearchKey minimum;
  minimum.KanaWords().Add(u"ぐりとぐら");
  // This word would break up 東京都 if it were applied, so the key below proves that the flag
  // switches the step off.
  minimum.DropWords().Add(u"東京");
  PhraseCut bare;
  bare.kanaWords = false;
  bare.dropWords = false;
  EXPECT_EQ(CutPhrase(minimum, u"/ぐりとぐらの東京都", bare), u"/ぐりとぐらの東京都");
  EXPECT_EQ(SortedKeys(minimum), (std::vector<std::u16string>{u"東京都"}));

  SearchKey split;
  PhraseCut bySeparators;
  bySeparators.kanaWords = false;
  bySeparators.segment = false;
  // The callback receives the text whole, and AddSearchKey takes out the blank, so one key
  // results.
  bySeparators.split = [](SearchKey& k, std::u16string_view t) { k.AddSearchKey(t); };
  CutPhrase(split, u"東京 都", bySeparators);
  EXPECT_EQ(SortedKeys(split), (std::vector<std::u16string>{u"東京都"}));
}

class SearchKeyDictionaries : public ::testing::Test {
 protected:
  testkit::TempDrive drive_;
};

TEST_F(SearchKeyDictionaries, DropWordsKeepTheLongestOfASharedBeginning) {
  // Commas, blanks, quotes and line ends separate words. 図書 and ab go because 図書館 and abc begin
  // with them, the second 図書館 is a duplicate, and *x gives no word.
  drive_.WriteCp932(kIndexDropWordFile, u"図書,図書館\r\n本 \"の\"\r\n\r\n図書館\r\n*x,,ab\r\nabc\r\n");
  SearchKey keys{std::u16string(kIndexDropWordFile)};
  ASSERT_EQ(keys.LoadDropWordDictionary(), 0);
  EXPECT_EQ(keys.DropWords().Tag(), kDictionaryLoaded);
  EXPECT_EQ(Sorted(keys.DropWords().Lines()), Sorted({u"図書館", u"本", u"の", u"abc"}));
  // Descending order puts a longer word before its own beginning, which the masking in list order
  // depends on.
  for (int i = 1; i < keys.DropWords().Count(); ++i) {
    EXPECT_GE(text::CompareText(keys.DropWords()[i - 1], keys.DropWords()[i]), 0) << i;  // descending
  }
}

TEST_F(SearchKeyDictionaries, EachProgramReadsItsOwnDropWordFile) {
  drive_.WriteCp932(kIndexDropWordFile, u"索引\r\n");
  drive_.WriteCp932(kSearchDropWordFile, u"検索\r\n");
  SearchKey index{std::u16string(kIndexDropWordFile)};
  SearchKey search{std::u16string(kSearchDropWordFile)};
  ASSERT_EQ(index.LoadDropWordDictionary(), 0);
  ASSERT_EQ(search.LoadDropWordDictionary(), 0);
  EXPECT_EQ(index.DropWords().Lines(), (std::vector<std::u16string>{u"索引"}));
  EXPECT_EQ(search.DropWords().Lines(), (std::vector<std::u16string>{u"検索"}));
}

TEST_F(SearchKeyDictionaries, MissingOrEmptyDictionariesAreNotLoaded) {
  drive_.WriteCp932(kSearchDropWordFile, u"");
  SearchKey missing;
  // A failed load must not leave old words behind, so the list starts with one.
  missing.DropWords().Add(u"old");
  EXPECT_EQ(missing.LoadDropWordDictionary(), -1);
  EXPECT_EQ(missing.DropWords().Count(), 0);
  EXPECT_EQ(missing.DropWords().Tag(), kDictionaryNotLoaded);
  SearchKey empty{std::u16string(kSearchDropWordFile)};
  EXPECT_EQ(empty.LoadDropWordDictionary(), -1);
  EXPECT_EQ(missing.LoadSingleKanjiDictionary(), -1);
  EXPECT_FALSE(missing.IsSingleKanjiAdmitted(u"本"));
}

TEST_F(SearchKeyDictionaries, DictionariesHoldingANulAreNotLoaded) {
  // The NUL is added as a string of its own, since a literal converted to std::string would end at
  // it.
  const std::string withNul = "\x96\x7B\r\n\x8E\x52" + std::string(1, '\0') + "\r\n";
  drive_.WriteBytes(kSearchDropWordFile, withNul);
  drive_.WriteBytes(kSingleKanjiFile, withNul);
  SearchKey keys{std::u16string(kSearchDropWordFile)};
  EXPECT_EQ(keys.LoadDropWordDictionary(), -1);
  EXPECT_EQ(keys.DropWords().Count(), 0);
  EXPECT_EQ(keys.DropWords().Tag(), kDictionaryNotLoaded);
  EXPECT_EQ(keys.LoadSingleKanjiDictionary(), -1);
  EXPECT_FALSE(keys.IsSingleKanjiAdmitted(u"本"));
  // UTF-16 text holds NUL bytes but no NUL character.
  drive_.WriteBytes(kSingleKanjiFile, std::string("\xFF\xFE\x2C\x67\r\0\n\0", 8));
  // The same object loads again after its failure, and success makes the kanji admissible.
  EXPECT_EQ(keys.LoadSingleKanjiDictionary(), 0);
  EXPECT_TRUE(keys.IsSingleKanjiAdmitted(u"本"));
}

TEST_F(SearchKeyDictionaries, SingleKanjiLoadedSortedWithoutDuplicates) {
  drive_.WriteCp932(kSingleKanjiFile, u"本\r\n山\r\n本\r\n川\r\n山\r\n");
  SearchKey keys;
  EXPECT_FALSE(keys.IsSingleKanjiAdmitted(u"本"));  // not loaded yet
  ASSERT_EQ(keys.LoadSingleKanjiDictionary(), 0);
  EXPECT_EQ(keys.SingleKanji().Count(), 3);
  for (int i = 1; i < keys.SingleKanji().Count(); ++i) {
    // The comparison is strict, so it proves both the order and the absence of equal lines.
    EXPECT_LT(text::CompareText(keys.SingleKanji()[i - 1], keys.SingleKanji()[i]), 0);
  }
  EXPECT_EQ(keys.SingleKanjiText(), keys.SingleKanji().Text());
  // Three lines of one kanji and a CR LF make nine units.
  EXPECT_EQ(keys.SingleKanjiText().size(), 9u);  // each line with CR LF
  EXPECT_TRUE(keys.IsSingleKanjiAdmitted(u"本"));
  EXPECT_TRUE(keys.IsSingleKanjiAdmitted(u"川"));
  EXPECT_FALSE(keys.IsSingleKanjiAdmitted(u"海"));
  EXPECT_FALSE(keys.IsSingleKanjiAdmitted(u""));
}

// Equal lines are removed only from a list of 2 to 32768 lines.
TEST_F(SearchKeyDictionaries, SingleKanjiDuplicatesStayInAnOverlongList) {
  struct Case {
    int lines;
    int kept;
  };
  // The counts stand on both sides of the upper limit. All lines are equal, so the list ends up
  // with one line or keeps the full number, and the lookup has to work with duplicates too.
  const Case kCases[] = {{1, 1}, {32768, 1}, {32769, 32769}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines);
    std::u16string file;
    for (int i = 0; i < c.lines; ++i) file += u"本\r\n";
    drive_.WriteCp932(kSingleKanjiFile, file);
    SearchKey keys;
    ASSERT_EQ(keys.LoadSingleKanjiDictionary(), 0);
    EXPECT_EQ(keys.SingleKanji().Count(), c.kept);
    EXPECT_TRUE(keys.IsSingleKanjiAdmitted(u"本"));
  }
}

}  // namespace
}  // namespace runtime
