#include "platform/text/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/text/unicode.h"

namespace text {
namespace {

using Texts = std::vector<std::u16string>;

std::string Show(const Texts& texts) {
  std::string out;
  // Appended piece by piece: GCC 12 at -O3 sees a false overflow in "[" + text.
  for (const auto& t : texts) {
    out += '[';
    out += ToUtf8(t);
    out += "] ";
  }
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

// Where two texts' leading ranks differ, CompareText must agree with them,
// whatever follows the first unit: every pair of a broad set of first units
// (kana of both kinds and widths, small kana, voiced and semi-voiced ones,
// the prolonged sound mark, iteration marks, Latin of both cases and widths,
// digits, punctuation, ideographs, combining marks, a folding that
// lengthens) with tails that pull the other way.
TEST(LeadingRank, DifferentRanksOrderAsCompareText) {
  const std::u16string firsts =
      u"あぁアァｱｧかがカガｶｶﾞぱパﾊﾟゔヴうウゝゞヽヾ々〃ーｰ〆ヵヶゐヰゑヱをヲんンｦｯ"
      u"aAａＡzZｚＺbB0９1１9.．,，-－_*＊/／:;!！?？ 　\t~～'\"()（）「」『』【】・･、。"
      u"亜唖一丁七万丈三上下不与本棚図書館学校日月火水木金土黒龍鷗﨑朗"
      u"ßſĳǅΣσµ\u00E9\u0301\u3099\u309A\u309B\u309C\uFF9E\uFF9F\u2225\u2016\xD83D\uFFFD";
  const std::u16string tails[] = {u"", u"a", u"z", u"ー", u"ア", u"ん", u"亜", u"\u0301", u"ﾞ", u"0", u"\uFFFF"};
  std::vector<std::u16string> texts = {u""};
  for (char16_t f : firsts) {
    for (const auto& tail : tails) texts.push_back(std::u16string(1, f) + tail);
  }
  int decided = 0;
  for (const auto& a : texts) {
    const uint32_t ra = LeadingRank(a);
    if (ra == 0) continue;
    for (const auto& b : texts) {
      const uint32_t rb = LeadingRank(b);
      if (rb == 0 || ra == rb) continue;
      ++decided;
      // The message is made only for a failure: a trace per pair would
      // cost more than the comparisons.
      ASSERT_EQ(ra < rb, CompareText(a, b) < 0) << ToUtf8(a) << " vs " << ToUtf8(b);
    }
  }
  EXPECT_GT(decided, 100000);  // the ranks do decide most pairs
  // The empty text ranks below all; ranks follow the first primary weight,
  // so case, width and kana kind share one, and the key units are ranked.
  EXPECT_EQ(LeadingRank(u""), 1u);
  EXPECT_EQ(LeadingRank(u"a"), LeadingRank(u"A"));
  EXPECT_EQ(LeadingRank(u"ア"), LeadingRank(u"あ"));
  EXPECT_EQ(LeadingRank(u"ア"), LeadingRank(u"ｱ"));
  EXPECT_EQ(LeadingRank(u"ガ"), LeadingRank(u"カ"));
  for (const char16_t* ranked : {u"a", u"0", u".", u"*", u"ア", u"あ", u"ヴ", u"本", u"鷗"}) {
    EXPECT_GT(LeadingRank(ranked), 1u) << ToUtf8(ranked);
  }
  EXPECT_EQ(LeadingRank(u"\u0301"), 0u);  // a combining mark
  EXPECT_EQ(LeadingRank(u"\xD83D\xDE00"), 0u);  // outside the units ranked
  EXPECT_EQ(LeadingRank(u"ß"), 0u);       // folds to two units
}

// Past a run of equal units: every pair of those first units behind the
// same run (kana, a kanji pair, Latin of both cases, a kana and a voiced
// mark, an iteration mark, the prolonged sound mark), with tails.
TEST(CompareByRanks, DecidesOnlyAsCompareTextDoes) {
  const std::u16string firsts =
      u"あぁアァｱｧかがカガｶｶﾞぱパﾊﾟゔヴうウゝゞヽヾ々〃ーｰ〆ヵヶんンｦｯ"
      u"aAａＡzZ0９1.．,-－*＊/:!！? 　~～'()（）「」・･、。"
      u"亜一丁七万本棚図書館学校日月黒龍鷗"
      u"ßſĳΣσ\u00E9\u0301\u3099\u309A\u309B\uFF9E\xD83D\uFFFD";
  const std::u16string runs[] = {u"", u"ア", u"本図", u"aA", u"カ\u3099", u"ヽ", u"ア\u30FC", u"l"};
  const std::u16string tails[] = {u"", u"ア", u"ー", u"\u3099"};
  int decided = 0;
  for (const auto& run : runs) {
    std::vector<std::u16string> texts = {run};
    for (char16_t f : firsts) {
      for (const auto& tail : tails) texts.push_back(run + std::u16string(1, f) + tail);
    }
    for (const auto& a : texts) {
      for (const auto& b : texts) {
        const int r = CompareByRanks(a, b);
        if (r == 0) continue;
        ++decided;
        ASSERT_EQ(r < 0, CompareText(a, b) < 0) << ToUtf8(a) << " vs " << ToUtf8(b);
        ASSERT_EQ(CompareByRanks(b, a), -r) << ToUtf8(a) << " vs " << ToUtf8(b);
      }
    }
  }
  EXPECT_GT(decided, 300000);
  EXPECT_EQ(CompareByRanks(u"ab", u"ab"), 0);
  EXPECT_EQ(CompareByRanks(u"", u"a"), -1);
  EXPECT_EQ(CompareByRanks(u"図書", u"図書館"), -1);
  EXPECT_EQ(CompareByRanks(u"図書館", u"図書室"), CompareText(u"図書館", u"図書室"));
  EXPECT_EQ(CompareByRanks(u"アー", u"アイ"), 0);  // "ー" takes its value from the unit before
  EXPECT_EQ(CompareByRanks(u"ズパ", u"スオ"), CompareText(u"ズパ", u"スオ"));  // past a shared primary
  EXPECT_EQ(CompareByRanks(u"ズパ", u"スパ"), 0);  // the primaries tell them not apart
}

// Past units of the same rank that differ (kana kind, width, size, voicing,
// case): every pair of texts behind any two such runs.
TEST(CompareByRanks, WalksPastUnitsOfOneRank) {
  const std::u16string runs[] = {u"", u"ア", u"あ", u"ｱ", u"ァ", u"カ", u"ガ", u"ｶﾞ", u"ゝ", u"ー", u"a", u"A", u"ａ", u"〆"};
  const std::u16string firsts = u"あアｱァかがカガｶﾞぱパゝゞヽヾー々aAａZ0１.*本図\u3099\u0301ß";
  const std::u16string tails[] = {u"", u"ー", u"ア", u"ｶﾞ"};
  std::vector<std::u16string> texts;
  for (const auto& run : runs) {
    for (char16_t f : firsts) {
      for (const auto& tail : tails) texts.push_back(run + std::u16string(1, f) + tail);
    }
  }
  int decided = 0;
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      const int r = CompareByRanks(a, b);
      if (r == 0) continue;
      ++decided;
      ASSERT_EQ(r < 0, CompareText(a, b) < 0) << ToUtf8(a) << " vs " << ToUtf8(b);
    }
  }
  EXPECT_GT(decided, 1000000);
}

// Random texts over the same kind of units: ranks that differ never
// contradict CompareText.
TEST(LeadingRank, RandomTextsAgreeWithCompareText) {
  const std::u16string units = u"あアｱァーゝヽゞ々ガカｶﾞaAＡ0１.-＊図書館亜\u3099ﾞ l·";
  std::mt19937 random(1216);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int round = 0; round < 60000; ++round) {
    std::u16string a, b;
    for (size_t n = pick(5); n > 0; --n) a += units[pick(units.size())];
    for (size_t n = pick(5); n > 0; --n) b += units[pick(units.size())];
    if (round % 2 == 1) b = a.substr(0, pick(a.size() + 1)) + b;  // a shared run
    const uint32_t ra = LeadingRank(a), rb = LeadingRank(b);
    if (const int r = CompareByRanks(a, b); r != 0) {
      ASSERT_EQ(r < 0, CompareText(a, b) < 0) << ToUtf8(a) << " vs " << ToUtf8(b);
    }
    if (ra == 0 || rb == 0 || ra == rb) continue;
    ASSERT_EQ(ra < rb, CompareText(a, b) < 0) << ToUtf8(a) << " vs " << ToUtf8(b);
  }
}

// The kept ranks of WalkRanks say what CompareByRanks says: a first
// difference below both walks' counts decides as it does, and texts walked
// whole compare as their rank sequences (equal sequences: 0).
TEST(WalkRanks, KeptRanksDecideAsCompareByRanks) {
  const std::u16string units = u"あアｱァーゝヽゞ々ガカｶﾞaAＡ0１9./,-＊図書館亜\u3099ﾞ l·";
  std::mt19937 random(1217);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  int decided = 0, whole = 0;
  for (int round = 0; round < 60000; ++round) {
    std::u16string a, b;
    for (size_t n = pick(7); n > 0; --n) a += units[pick(units.size())];
    for (size_t n = pick(7); n > 0; --n) b += units[pick(units.size())];
    if (round % 2 == 1) b = a.substr(0, pick(a.size() + 1)) + b;  // a shared run
    std::vector<uint16_t> ra(a.size() + 1), rb(b.size() + 1);
    const size_t ma = WalkRanks(a, ra.data()), mb = WalkRanks(b, rb.data());
    ASSERT_LE(ma, a.size());
    ASSERT_LE(mb, b.size());
    const int r = CompareByRanks(a, b);
    size_t place = 0;
    while (place < std::min(ma, mb) && ra[place] == rb[place]) ++place;
    if (place < std::min(ma, mb)) {
      ++decided;
      ASSERT_EQ(r, ra[place] < rb[place] ? -1 : 1) << ToUtf8(a) << " vs " << ToUtf8(b);
    } else if (ma == a.size() && mb == b.size()) {
      ++whole;
      ASSERT_EQ(r, a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1) << ToUtf8(a) << " vs " << ToUtf8(b);
    }
  }
  EXPECT_GT(decided, 10000);
  EXPECT_GT(whole, 1000);
  // The walk stops at a unit whose value hangs on the one before it.
  uint16_t r[8];
  EXPECT_EQ(WalkRanks(u"2020/07", r), 7u);
  EXPECT_EQ(WalkRanks(u"アー", r), 1u);
  EXPECT_EQ(WalkRanks(u"", r), 0u);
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
