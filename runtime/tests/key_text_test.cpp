#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/text/unicode.h"
#include "platform/text/width.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/index/key_text.h"
#include "runtime/index/search_key.h"
#include "runtime/index/word_finder.h"

namespace runtime {
namespace {

using text::ToUtf8;

TEST(NormaliseKeyText, FullWidthThenDigitsAndLettersBack) {
  struct Case {
    std::u16string text;
    std::u16string normalised;
  };
  const Case kCases[] = {
      {u"Ｘｙ-1", u"xy－1"},
      {u"ｶﾞｯｺｳ", u"ガッコウ"},          // voiced marks combined
      {u"C++", u"c＋＋"},
      {u"[a]~", u"[a]～"},               // "[" to "`" come back, "～" stays
      {u"ＡＢＣ１２３", u"abc123"},
      {u"a b,c", u"a　b，c"},            // the blank and the comma stay full width
      {u"!/:@{|}", u"！／:@｛｜｝"},
      {u"\"'\\`", u"＂＇\\`"},           // as the width fold maps them
      {u"漢字かな", u"漢字かな"},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(NormaliseKeyText(c.text), c.normalised);
  }
}

// The one-pass fold must give what the width fold and the fold back give,
// for every unit, alone and around half-width katakana and voiced marks.
TEST(NormaliseKeyText, EqualsTheWidthFoldThenTheFoldBack) {
  auto reference = [](std::u16string_view t) {
    std::u16string out = text::ToFullWidth(t);
    for (char16_t& c : out) {
      if (c >= 0xFF10 && c <= 0xFF5A) c = static_cast<char16_t>(c - 0xFEE0);
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return out;
  };
  for (uint32_t u = 0; u < 0x10000; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    for (const std::u16string& t : {std::u16string(1, c), u"ｶ" + std::u16string(1, c), std::u16string(1, c) + u"ﾞA"}) {
      ASSERT_EQ(NormaliseKeyText(t), reference(t)) << u;
    }
  }
}

TEST(CompoundEntries, EachItemWithPartsIsOneCommaEntry) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> entries;
  };
  const Case kCases[] = {
      {u"図書館員/図書/館員", {u"図書館員,図書,館員"}},
      {u"日本語/日本/語,学校図書館/学校/図書館", {u"日本語,日本,語", u"学校図書館,学校,図書館"}},
      {u"本", {}},                          // no part
      {u"日本語,日本,語", {}},              // the other layout gives nothing
      {u"本棚/本 本", {u"本棚,本"}},        // blanks separate items too
      {u"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(ToUtf8(c.line));
    EXPECT_EQ(CompoundEntries(c.line), c.entries);
  }
}

TEST(WordFinder, ReportsEveryWordThatOccurs) {
  struct Case {
    std::vector<std::u16string> words;
    std::u16string text;
    std::vector<int> found;
  };
  const Case kCases[] = {
      {{u"he", u"she", u"his", u"hers"}, u"ushers", {0, 1, 3}},
      {{u"ab", u"b", u"abc", u""}, u"xabx", {0, 1}},  // an empty word is never found
      {{u"a*", u"zz", u"a"}, u"b", {0}},              // a word with "*" always is
      {{u"図書館", u"図書", u"書館"}, u"図書館", {0, 1, 2}},
      {{u"aa", u"aa"}, u"aaa", {0, 1}},
      {{}, u"abc", {}},
      {{u"abc"}, u"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(ToUtf8(c.text));
    std::vector<int> found;
    WordFinder(c.words).Find(c.text, found);
    EXPECT_EQ(found, c.found);
  }
}

// The finders must give exactly what the plain walk over every list gives:
// random texts and lists over a small alphabet, so that words overlap, masks
// meet words holding "*", and variants chain into one another.
TEST(WordFinder, IndexedRulesEqualThePlainWalk) {
  std::mt19937 random(20201105);
  const std::u16string alphabet = u"あいう*漢字アaー";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto word = [&](int lo, int hi) {
    std::u16string w;
    for (int n = pick(lo, hi); n > 0; --n) w += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
    return w;
  };
  // 400 dictionaries, eight texts each.
  for (int round = 0; round < 400; ++round) {
    SearchKey plain, indexed;
    for (int n = pick(0, 8); n > 0; --n) {
      const std::u16string w = word(0, 3);
      plain.KanaWords().Add(w);
      indexed.KanaWords().Add(w);
    }
    for (int n = pick(0, 6); n > 0; --n) {
      const std::u16string w = word(0, 3);
      plain.DropWords().Add(w);
      indexed.DropWords().Add(w);
    }
    for (int n = pick(0, 8); n > 0; --n) {
      const std::u16string variant = word(0, 2), standard = word(0, 2);
      for (SearchKey* k : {&plain, &indexed}) {
        k->Variants().variants.Add(variant);
        k->Variants().standards.Add(standard);
      }
    }
    indexed.IndexWordLists();
    for (int n = 0; n < 8; ++n) {
      const std::u16string t = word(0, 14);
      SCOPED_TRACE(ToUtf8(t));
      EXPECT_EQ(indexed.AddKanaWordKeys(t), plain.AddKanaWordKeys(t));
      EXPECT_EQ(indexed.Keys().Lines(), plain.Keys().Lines());
      EXPECT_EQ(indexed.MaskDropWords(t), plain.MaskDropWords(t));
      EXPECT_EQ(indexed.NormaliseVariants(t), plain.NormaliseVariants(t));
    }
    if (HasFailure()) break;
  }
}

// The masking rules take the places the finder reports; long texts over
// three units make every word occur many times, overlapping itself, its
// duplicates and the masks of the words before it.
TEST(WordFinder, MaskedPlacesEqualThePlainWalkOnLongTexts) {
  std::mt19937 random(20201106);
  const std::u16string alphabet = u"あい*";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto word = [&](int lo, int hi) {
    std::u16string w;
    for (int n = pick(lo, hi); n > 0; --n) w += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    SearchKey plain, indexed;
    for (int n = pick(1, 6); n > 0; --n) {
      const std::u16string w = word(1, 3);
      plain.KanaWords().Add(w);
      indexed.KanaWords().Add(w);
      plain.DropWords().Add(w + w.substr(0, 1));
      indexed.DropWords().Add(w + w.substr(0, 1));
    }
    indexed.IndexWordLists();
    for (int n = 0; n < 6; ++n) {
      const std::u16string t = word(10, 40);
      SCOPED_TRACE(ToUtf8(t));
      EXPECT_EQ(indexed.AddKanaWordKeys(t), plain.AddKanaWordKeys(t));
      EXPECT_EQ(indexed.Keys().Lines(), plain.Keys().Lines());
      EXPECT_EQ(indexed.MaskDropWords(t), plain.MaskDropWords(t));
    }
    if (HasFailure()) break;
  }
}

// Words longer than the trie's depth are checked where their beginning
// occurs: any depth gives what the full trie gives.
TEST(WordFinder, AnyTrieDepthFindsTheSame) {
  std::mt19937 random(20261216);
  const std::u16string alphabet = u"あい*";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto word = [&](int lo, int hi) {
    std::u16string w;
    for (int n = pick(lo, hi); n > 0; --n) w += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
    return w;
  };
  auto same = [](const WordFinder::Occurrence& a, const WordFinder::Occurrence& b) {
    return a.word == b.word && a.at == b.at;
  };
  for (int round = 0; round < 120; ++round) {
    std::vector<std::u16string> words;
    for (int n = pick(0, 10); n > 0; --n) words.push_back(word(0, 9));
    const WordFinder full(words, 64);
    const size_t depth = static_cast<size_t>(pick(1, 4));
    const WordFinder shallow(words, depth);
    for (int n = 0; n < 6; ++n) {
      const std::u16string t = word(0, 30);
      SCOPED_TRACE(ToUtf8(t) + " depth " + std::to_string(depth));
      std::vector<int> a, b;
      full.Find(t, a);
      shallow.Find(t, b);
      EXPECT_EQ(a, b);
      std::vector<WordFinder::Occurrence> oa, ob;
      full.FindOccurrences(t, oa);
      shallow.FindOccurrences(t, ob);
      EXPECT_TRUE(std::equal(oa.begin(), oa.end(), ob.begin(), ob.end(), same));
    }
    if (HasFailure()) break;
  }
}

TEST(WordFinder, ChangingAListDropsItsFinder) {
  SearchKey keys;
  keys.KanaWords().Add(u"えほん");
  keys.IndexWordLists();
  keys.KanaWords().Add(u"ほん");  // not in the finder: it must not be missed
  EXPECT_EQ(keys.AddKanaWordKeys(u"ほん"), u"**");
  keys.Variants().variants.Add(u"國");
  keys.Variants().standards.Add(u"国");
  EXPECT_EQ(keys.NormaliseVariants(u"國"), u"国");
}

}  // namespace
}  // namespace runtime
