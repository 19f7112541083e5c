/*
 * Checks how index keys are made from single fields and from whole records, then sorted and
 * pruned. Table tests pass one value to a key maker and compare the returned key or the keys
 * gathered in a SearchKey. The RecordKeysTest fixture goes further: raw record text is parsed into
 * fields, and the fields, item switches, options and dictionaries together yield the final key
 * list. Randomised tests run the faster indexed code beside a plain version and require equal
 * results. Dictionary files must be written before loading, and lists filled in memory are indexed
 * after the last word is added.
 */
#include "maintenance/index/key_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/index/key_text.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

using Keys = std::vector<std::u16string>;

// Orders by raw code unit, not by CompareText. It only makes two lists comparable regardless of
// order; duplicates stay, so the number of equal keys still counts.
Keys Sorted(Keys v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Reads the keys a maker added to the SearchKey, as opposed to a key it returned. The order of
// adding is lost here, so expected lists need sorting too unless they hold at most one key.
Keys Added(const runtime::SearchKey& keys) { return Sorted(keys.Keys().Lines()); }

// A record without series fields yields two empty keys; tests interested in other keys remove them
// with this.
Keys NonEmpty(Keys v) {
  v.erase(std::remove(v.begin(), v.end(), u""), v.end());
  return v;
}

TEST(KeyMakers, AuthorNames) {
  struct Case {
    std::u16string author;
    Keys keys;
  };
  // A blank or slash between family and given name gives two keys, the joined name and the given
  // name: 宮沢／賢治 gives 宮沢賢治 and 賢治. A name without such a break gives one key, and digits alone
  // give none, not even an empty key.
  const Case kCases[] = {
      {u"宮沢／賢治", {u"宮沢賢治", u"賢治"}},
      {u"芥川龍之介∥著", {u"芥川龍之介"}},
      {u"芥川龍之介‖著", {u"芥川龍之介"}},
      {u"山田　太郎，ほか", {u"山田太郎", u"太郎"}},
      {u"石川啄木　1886", {u"石川啄木"}},
      {u"夏目 漱石", {u"夏目漱石", u"漱石"}},  // a half-width blank is U+3000 once folded
      {u"紫式部", {u"紫式部"}},
      {u"　清少納言", {u"清少納言"}},          // only a given name
      {u"1886", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.author));
    runtime::SearchKey keys;
    const std::u16string v = runtime::NormaliseKeyText(c.author);
    // Splitting takes the SearchKey along with the text, so the classes are set first, from the
    // same normalised string that is then split.
    keys.ClassifyChars(v);
    SplitAuthorName(keys, v);
    EXPECT_EQ(Added(keys), Sorted(c.keys));
  }
}

TEST(KeyMakers, AuthorReadings) {
  struct Case {
    std::u16string reading;
    Keys keys;
  };
  // A reading gives its keys in pairs, the given name and the whole: two authors parted by a slash
  // make four keys. The pair is kept when parts are missing, so abc, with no kana, gives two empty
  // keys where an author name of digits gives none. A closing bracket parts the reading as a blank
  // does.
  const Case kCases[] = {
      {u"ミヤザワ　ケンジ　／　タカハシ　ユウ", {u"ケンジ", u"ミヤザワケンジ", u"ユウ", u"タカハシユウ"}},
      {u"ﾅﾂﾒ ｿｳｾｷ", {u"ソウセキ", u"ナツメソウセキ"}},
      {u"（ヨミ）ナツメ", {u"ナツメ", u"ヨミナツメ"}},
      {u"（ナツメ", {u"", u"ナツメ"}},  // no given name: an empty key
      {u"abc", {u"", u""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.reading));
    runtime::SearchKey keys;
    const std::u16string v = runtime::NormaliseKeyText(c.reading);
    keys.ClassifyChars(v);
    SplitAuthorReading(keys, v);
    EXPECT_EQ(Added(keys), Sorted(c.keys));
  }
}

TEST(KeyMakers, ClassIsbnOriginalTitle) {
  struct Case {
    // The three makers share one signature, so a function pointer lets a single table cover them
    // all.
    std::u16string (*make)(std::u16string_view);
    std::u16string value, key;
  };
  // For class keys, K with one or two digits is padded to three, k7 to 007 and K48 to 048, while
  // K12.3 only loses its letter and a lone k gives an empty key. E gives 726.6 whatever follows it
  // here. ISBN keys lose hyphens and anything from a bracket on, in either width, and stop at 17
  // units: the 20-digit value keeps its first 17.
  const Case kCases[] = {
      {NormaliseClassKey, u"k7", u"007"},
      {NormaliseClassKey, u"K48", u"048"},
      {NormaliseClassKey, u"K12.3", u"12.3"},
      {NormaliseClassKey, u"c", u"779.8"},
      {NormaliseClassKey, u"e", u"726.6"},
      {NormaliseClassKey, u"E123", u"726.6"},
      {NormaliseClassKey, u"B913", u"B913"},
      {NormaliseClassKey, u"k", u""},
      {NormaliseIsbnKey, u"4-8387-0123-X", u"483870123X"},
      {NormaliseIsbnKey, u"978-4-7741-1234-5（上）", u"9784774112345"},
      {NormaliseIsbnKey, u"4-06-123(下)", u"406123"},
      {NormaliseIsbnKey, u"12345678901234567890", u"12345678901234567"},
      {NormaliseOriginalTitleKey, u"the　old man", u"theoldman"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.value));
    EXPECT_EQ(c.make(c.value), c.key);
  }
}

TEST(KeyMakers, Dates) {
  struct Case {
    std::u16string value, key;
    Keys added;
  };
  // A value that yields no date returns an empty key and instead adds this run of 20 asterisks to
  // the key list.
  const std::u16string stars(20, u'*');
  // Month and day are padded to two digits, so 2019.7.18 gives 20190718. R2-4-1 has no usable year
  // and the key shrinks to month and day without a leading zero: 4 and 01 make 401.
  const Case kCases[] = {
      {u"2020/12/5", u"20201205", {}},
      {u"2019-07-18", u"20190718", {}},
      {u"2019.7.18", u"20190718", {}},
      {u"R2-4-1", u"401", {}},
      {u"20201105", u"20201105", {}},
      {u"2020/115", u"", {stars}},  // eight units with a separator: no comma in a key
      {u"2020", u"", {stars}},
      {u"H31", u"", {stars}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.value));
    runtime::SearchKey keys;
    EXPECT_EQ(NormaliseDateKey(keys, c.value), c.key);
    // A date that was understood is only returned, not added, so the list must stay empty in those
    // cases.
    EXPECT_EQ(Added(keys), c.added);
  }
}

TEST(KeyMakers, PhraseKeys) {
  struct Case {
    std::u16string value, key;
  };
  // The long cases fit a cut at 51 units: a, the blank and 49 x leave 50 units once the blank
  // goes, and the hyphen with 50 x leaves 50 as well. Dropping before cutting would give a
  // different length when several units are dropped.
  const Case kCases[] = {
      {u"ab cd", u"abcd"},
      {std::u16string(u"a　") + std::u16string(60, u'x'), std::u16string(u"a") + std::u16string(49, u'x')},  // cut, then class 0 dropped
      {std::u16string(u"-") + std::u16string(55, u'x'), std::u16string(50, u'x')},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.value));
    runtime::SearchKey keys;
    AddPhraseKey(keys, c.value);
    // Exactly one key is expected, so an empty phrase still adds an empty key.
    EXPECT_EQ(Added(keys), Keys{c.key});
  }
}

TEST(KeyMakers, PruneKeys) {
  struct Case {
    const char* name;
    Keys sorted;
    bool tankanzi;
    Keys pruned, rejected;
  };
  // Pruning compares neighbours, so each list is given already sorted. With tankanzi on, an
  // admitted kanji gains a full-width asterisk and survives, while a refused one goes to the
  // rejected list a single time even if it occurs twice. Other one-unit keys, such as x, vanish
  // without being reported.
  const Case kCases[] = {
      {"a prefix goes", {u"日本", u"日本語"}, false, {u"日本語"}, {}},
      {"equal neighbours", {u"ab", u"ab", u"ab"}, false, {u"ab"}, {}},
      {"empty keys begin nothing", {u"", u"", u"ab"}, false, {u"", u"", u"ab"}, {}},
      {"one unit goes", {u"a", u"b", u"本"}, false, {u"a"}, {}},  // one that sorts first stays
      {"admitted kanji", {u"山", u"川"}, true, {u"山＊"}, {u"川"}},
      {"refused once", {u"ab", u"川", u"川"}, true, {u"ab"}, {u"川"}},
      {"no kanji, no rejection", {u"ab", u"x"}, true, {u"ab"}, {}},
  };
  testkit::TempDrive drive;
  // Only 山 is admitted, which is why 川 counts as refused in the cases with tankanzi on. The drive
  // has to exist before the file is written, and the file before the dictionary is loaded.
  drive.WriteCp932(runtime::kSingleKanjiFile, u"山\r\n");
  runtime::SearchKey dictionary;
  ASSERT_EQ(dictionary.LoadSingleKanjiDictionary(), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Keys keys = c.sorted;
    Keys rejected;
    PruneKeys(keys, dictionary, c.tankanzi, &rejected);
    EXPECT_EQ(keys, c.pruned);
    EXPECT_EQ(rejected, c.rejected);
    // The same over a buffer's keys, as the build prunes them.
    runtime::KeyBuffer buffer;
    for (const std::u16string& key : c.sorted) buffer.Add(key);
    Keys bufferRejected;
    PruneKeys(buffer, dictionary, c.tankanzi, &bufferRejected);
    Keys fromBuffer;
    for (const runtime::KeyBuffer::Span& span : buffer.Spans()) fromBuffer.emplace_back(buffer.View(span));
    EXPECT_EQ(fromBuffer, c.pruned);
    EXPECT_EQ(bufferRejected, c.rejected);
  }
}

// The pruning walks the list once; the rule reads as erasing from the end,
// which this reference does step by step. Random sorted lists of short keys
// over few units, so that prefixes, equal neighbours, one-unit and empty
// keys meet in every arrangement.
TEST(KeyMakers, PruneKeysEqualsErasingFromTheEnd) {
  // Erasing the shorter neighbour at i - 1 moves the longer key into its place, where the next
  // step compares it with the key before. For a, ab, abc: ab goes at i = 2, then a goes at i = 1,
  // leaving abc. The one-unit test comes first, so of two equal one-unit keys the later one is
  // erased.
  auto reference = [](Keys keys) {
    // The decrement sits in the condition, so i runs from the last index down to 1. The first key
    // is not tested for its length, and an empty list skips the loop without wrapping.
    for (size_t i = keys.size(); i-- > 1;) {
      if (keys[i].size() == 1) {
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (!keys[i - 1].empty() && keys[i].substr(0, keys[i - 1].size()) == keys[i - 1]) {
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i - 1));
      }
    }
    return keys;
  };
  // A fixed seed repeats the same lists on each run with the same standard library, so the round
  // number printed on failure leads back to the failing list.
  std::mt19937 random(1104);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const runtime::SearchKey noDictionary;
  for (int round = 0; round < 3000; ++round) {
    Keys keys;
    // Up to nine keys are drawn from just 15 possible ones: the empty key, 2 of one unit, 4 of two
    // and 8 of three.
    for (int n = pick(0, 9); n > 0; --n) {
      std::u16string key;
      for (int k = pick(0, 3); k > 0; --k) key += static_cast<char16_t>(u'a' + pick(0, 1));
      keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return text::CompareText(a, b) < 0; });
    Keys pruned = keys;
    PruneKeys(pruned, noDictionary, false, nullptr);
    ASSERT_EQ(pruned, reference(keys)) << round;
  }
}

class RecordKeysTest : public ::testing::Test {
 protected:
  // Parses the basic record and, unless it is empty, the local one into the same fields, then
  // makes the keys. The checks are EXPECT because googletest's ASSERT macros return without a
  // value and do not compile in a function that returns one.
  RecordKeys Make(std::u16string_view basic, std::u16string_view local, IndexItems items = {},
                  KeyOptions options = {}) {
    IndexRecordFields fields;
    ClearRecordFields(fields);
    EXPECT_EQ(ParseIndexBasicRecord(basic, items, fields), 0);
    if (!local.empty()) {
      EXPECT_EQ(ParseIndexLocalRecord(local, items, fields), 0);
    }
    return MakeRecordKeys(fields, items, options, dictionaries_);
  }
  // Loading is a separate step, not part of construction, so that a test can first write the
  // dictionary files it needs to drive_.
  void LoadDictionaries() { dictionaries_.Load(); }

  // Declared before dictionaries_, so the drive is set up first and torn down last.
  testkit::TempDrive drive_;
  IndexDictionaries dictionaries_;
};

TEST_F(RecordKeysTest, OneWholeRecordWithoutDictionaries) {
  LoadDictionaries();
  const RecordKeys keys = Make(u"00,000003,$v3,$T1ab,$t1ｱｲｳ,$bC,$i4-10-101001-3,$$", u"");
  // Compared whole, so order and empty keys count too. The two empty keys come from the absent
  // series and its reading, 779.8 from class C, and the half-width reading has become full-width.
  EXPECT_EQ(keys.keys, (Keys{u"", u"", u"4101010013", u"779.8", u"ab", u"アイウ"}));
  EXPECT_TRUE(keys.rejected.empty());
}

TEST_F(RecordKeysTest, CompoundKeysUnlessMinimum) {
  // The file parts its fields with slashes, whereas entries added in memory by the random tests
  // below use commas.
  drive_.WriteCp932(runtime::kCompoundWordFile, u"図書館員/図書/館員\r\n");
  LoadDictionaries();
  // The entry offers 図書館員, 図書 and 館員, but 図書 begins 図書館員 and is pruned, while 館員 begins no other
  // key and stays. With minimum set, the parts are not added at all.
  EXPECT_EQ(Sorted(NonEmpty(Make(u",$v1,$N市の図書館員", u"").keys)), Sorted({u"市の", u"図書館員", u"館員"}));
  KeyOptions minimum;
  minimum.minimum = true;
  EXPECT_EQ(Sorted(NonEmpty(Make(u",$v1,$N市の図書館員", u"", {}, minimum).keys)), Sorted({u"市の", u"図書館員"}));
}

TEST_F(RecordKeysTest, DictionariesActOnTheFreeText) {
  drive_.WriteCp932(runtime::kKanaWordFile, u"ぐりとぐら\r\n");
  drive_.WriteCp932(runtime::kIndexDropWordFile, u"東京\r\n");
  LoadDictionaries();
  // The kana word is kept whole although it contains と, and the drop word 東京 leaves 都の behind.
  // With minimum set neither list acts, and the phrase stays in one piece.
  EXPECT_EQ(NonEmpty(Make(u",$v1,$K東京都のぐりとぐら", u"").keys), (Keys{u"ぐりとぐら", u"都の"}));
  KeyOptions minimum;
  minimum.minimum = true;
  EXPECT_EQ(NonEmpty(Make(u",$v1,$K東京都のぐりとぐら", u"", {}, minimum).keys), (Keys{u"東京都のぐりとぐら"}));
}

TEST_F(RecordKeysTest, SingleKanji) {
  struct Case {
    const char* dictionary;  // nullptr: none
    bool tankanzi;
    Keys keys, rejected;
  };
  // A refused kanji is reported only when tankanzi is on; with it off, the lone kanji is dropped
  // silently even though the dictionary admits it.
  const Case kCases[] = {
      {"川\r\n", true, {u"川＊"}, {}},
      {"山\r\n", true, {}, {u"川"}},
      {"川\r\n", false, {}, {}},
  };
  // The two empty series keys sort first, so a lone kanji is not first.
  const IndexItems items;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dictionary);
    // Written as UTF-8 with a byte order mark, unlike the CP932 files of the other tests, so this
    // also covers reading that form.
    drive_.WriteBytes(runtime::kSingleKanjiFile, text::ToUtf8(u"\uFEFF") + c.dictionary);
    // A new object for each case, because the file has just been rewritten and must be loaded
    // again.
    IndexDictionaries dictionaries;
    dictionaries.Load();
    KeyOptions options;
    options.tankanzi = c.tankanzi;
    IndexRecordFields fields;
    ASSERT_EQ(ParseIndexBasicRecord(u",$v1,$T1川", items, fields), 0);
    const RecordKeys keys = MakeRecordKeys(fields, items, options, dictionaries);
    EXPECT_EQ(NonEmpty(keys.keys), c.keys);
    EXPECT_EQ(keys.rejected, c.rejected);
  }
}

TEST_F(RecordKeysTest, EachStepGatedByItsItem) {
  const std::u16string basic =
      u",$v1,$T1本棚,$t1ホンダナ,$S叢書,$sソウショ,$A1宮沢／賢治,$a1ミヤザワ　ケンジ,$b913,$J原題,$L12345,$i4-06";
  const std::u16string local = u",$v1,$G0042,$u2020/1/2";
  IndexItems all;
  all.on.fill(true);
  EXPECT_EQ(Sorted(NonEmpty(Make(basic, local, all).keys)),
            Sorted({u"0042", u"12345", u"20200102", u"406", u"913", u"ケンジ", u"ソウショ", u"ホンダナ", u"ミヤザワケンジ",
                  u"叢書", u"宮沢賢治", u"原題", u"賢治", u"本棚"}));
  IndexItems none;
  none.on.fill(false);
  // Compared without NonEmpty: with all items off, even the two empty series keys must be missing.
  EXPECT_EQ(Make(basic, local, none).keys, Keys{});
}

TEST_F(RecordKeysTest, KeysComeInCompareTextOrder) {
  LoadDictionaries();
  const RecordKeys keys = Make(u",$v1,$T1Zebra,$T2あいう,$S123,$sアイウ,$bK913", u"");
  for (size_t i = 1; i < keys.keys.size(); ++i) {
    // Strictly less, so two keys that compare equal also fail. Both series fields are filled in
    // this record because their absence would give two equal empty keys.
    EXPECT_LT(text::CompareText(keys.keys[i - 1], keys.keys[i]), 0) << text::ToUtf8(keys.keys[i]);
  }
}

// The compound step as written: every entry over every text.
void PlainCompoundKeys(const text::StringList& entries, runtime::SearchKey& keys, std::u16string_view t) {
  // An entry needs at least two fields and counts only if its first occurs in the text. With a
  // third field the joined parts are added too: 図書館,図書,館 adds 図書館, 図書, 館 and 図書館 again. Later
  // fields are ignored.
  for (const std::u16string& entry : entries.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(entry);
    if (f.size() < 2 || !text::Contains(t, f[0])) continue;
    keys.Keys().Add(f[0]);
    keys.Keys().Add(f[1]);
    if (f.size() >= 3) {
      keys.Keys().Add(f[2]);
      keys.Keys().Add(f[1] + f[2]);
    }
  }
}

TEST_F(RecordKeysTest, IndexedCompoundsAndSortEqualThePlainOnes) {
  std::mt19937 random(4105);
  const std::u16string alphabet = u"図書館員本*日ア";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto word = [&](int lo, int hi) {
    std::u16string w;
    for (int n = pick(lo, hi); n > 0; --n) w += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    IndexDictionaries dictionaries;
    for (int n = pick(0, 6); n > 0; --n) {
      // Entries get one to four fields and the first may be empty, so entries too short to use and
      // entries with a surplus field are covered as well.
      std::u16string entry = word(0, 3);
      for (int p = pick(0, 3); p > 0; --p) entry.append(u",").append(word(1, 2));
      dictionaries.CompoundWords().Add(entry);
    }
    // Called once the entries are complete, since the indexed search has to know all of them.
    dictionaries.IndexLists();
    for (int n = 0; n < 10; ++n) {
      const std::u16string t = word(0, 12);
      SCOPED_TRACE(text::ToUtf8(t));
      runtime::SearchKey fast, plain;
      // Unsorted lists keep the order of adding, so the comparison below also requires both
      // versions to add their keys in the same order, repeats included.
      plain.Keys().SetSorted(false);
      fast.Keys().SetSorted(false);
      AddCompoundWordKeys(dictionaries, fast, t);
      PlainCompoundKeys(dictionaries.CompoundWords(), plain, t);
      EXPECT_EQ(fast.Keys().Lines(), plain.Keys().Lines());
      Keys sorted = fast.Keys().Lines();
      sorted.push_back(word(0, 4));
      Keys expected = sorted;
      std::sort(expected.begin(), expected.end(),
                [](const auto& a, const auto& b) { return text::CompareText(a, b) < 0; });
      dictionaries.SortKeys(sorted);
      EXPECT_EQ(sorted, expected);
    }
    // The checks inside the round do not stop the test, so this ends it after the first failing
    // round instead of repeating similar failures.
    if (HasFailure()) break;
  }
}

// The phrase is walked once for the kana words, the compounds and the drop
// words; each rule must still see only what the rules before it left, as
// when every list is walked over its own text without a finder.
TEST_F(RecordKeysTest, OneWalkOverThePhraseEqualsThePlainRules) {
  std::mt19937 random(4106);
  const std::u16string alphabet = u"図書館本*アあー";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto word = [&](int lo, int hi) {
    std::u16string w;
    for (int n = pick(lo, hi); n > 0; --n) w += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
    return w;
  };
  for (int round = 0; round < 400; ++round) {
    IndexDictionaries fast, plain;
    for (int n = pick(0, 5); n > 0; --n) {
      const std::u16string w = word(0, 3);
      fast.Keys().KanaWords().Add(w);
      plain.Keys().KanaWords().Add(w);
    }
    for (int n = pick(0, 4); n > 0; --n) {
      const std::u16string w = word(0, 3);
      fast.Keys().DropWords().Add(w);
      plain.Keys().DropWords().Add(w);
    }
    for (int n = pick(0, 5); n > 0; --n) {
      std::u16string entry = word(0, 3);
      for (int p = pick(0, 2); p > 0; --p) entry.append(u",").append(word(1, 2));
      fast.CompoundWords().Add(entry);
      plain.CompoundWords().Add(entry);
    }
    // Only fast is indexed. Both hold the same words, and plain is left without an index so that
    // it walks every list itself.
    fast.IndexLists();
    for (int n = 0; n < 8; ++n) {
      const std::u16string t = word(1, 24);
      SCOPED_TRACE(text::ToUtf8(t));
      std::u16string left[2];
      Keys keys[2];
      int k = 0;
      for (IndexDictionaries* d : {&fast, &plain}) {
        runtime::PhraseCut cut;
        // Captures d by value, as the pointer of this pass. The compound step receives the text as
        // CutPhrase hands it over, not the original t.
        cut.compoundKeys = [d](runtime::SearchKey& s, std::u16string_view masked) {
          AddCompoundWordKeys(*d, s, masked);
        };
        // The key list belongs to the dictionaries and outlives one phrase; without clearing it,
        // keys of earlier texts would mix into the comparison.
        d->Keys().Keys().Clear();
        left[k] = runtime::CutPhrase(d->Keys(), t, cut);
        keys[k] = d->Keys().Keys().Lines();
        ++k;
      }
      EXPECT_EQ(left[0], left[1]);
      EXPECT_EQ(keys[0], keys[1]);
    }
    if (HasFailure()) break;
  }
}

// The kept collation keys give the order of CompareText call after call:
// texts met again, prefixes, case, width and kana kind, digits, empty ones.
TEST(KeyMakers, SortKeysKeepsCompareTextOrderAcrossCalls) {
  // The lists are compared exactly although std::sort does not keep the order of ties, so
  // CompareText has to tell any two different texts here apart. A new text that ties with another
  // could fail without a sorting error.
  const Keys kTexts = {u"", u"a", u"A", u"ab", u"aB", u"ア", u"ｱ", u"あ", u"アイ", u"10", u"9", u"09",
                       u"本棚", u"本", u"本棚本", u"*", u"＊", u"-", u"ab\u0301", u"\u00e1b", u"z", u"ー"};
  // One object serves all 300 calls, so texts drawn from this small set soon meet collation keys
  // kept from earlier calls.
  IndexDictionaries dictionaries;
  std::mt19937 random(2104);
  for (int call = 0; call < 300; ++call) {
    Keys keys;
    for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n) {
      keys.push_back(kTexts[std::uniform_int_distribution<size_t>(0, kTexts.size() - 1)(random)]);
    }
    Keys expected = keys;
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return text::CompareText(a, b) < 0; });
    dictionaries.SortKeys(keys);
    ASSERT_EQ(keys, expected) << call;
  }
}


// Lists mixing keys whose first units share a rank, differ in it, or are
// not ranked at all (a combining mark, a lengthening fold, a surrogate),
// sorted call after call: always the CompareText order.
TEST(KeyMakers, SortKeysByRanksAndCollationKeysEqualsCompareText) {
  // Units are drawn one at a time, so the two halves of the surrogate pair can turn up alone or in
  // the wrong order.
  const std::u16string units = u"あアｱガカｶﾞーゝ々aAｚ0１.-*＊本図書\u0301ß\xD83D\xDE00";
  IndexDictionaries dictionaries;
  std::mt19937 random(1216);
  // Takes a count, not bounds, and gives 0 to n - 1, so n must not be 0. Lists below have up to 13
  // keys of up to 4 units.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int call = 0; call < 2000; ++call) {
    Keys keys;
    const bool ranked = call % 2 == 0;  // every other list without an unranked first unit
    for (size_t n = pick(14); n > 0; --n) {
      std::u16string key;
      for (size_t k = pick(5); k > 0; --k) key += units[pick(units.size())];
      // Rank 0 marks a first unit without a rank. Only that unit is replaced, so unranked units
      // still occur further inside the keys.
      if (ranked && !key.empty() && text::LeadingRank(key) == 0) key[0] = u'本';
      keys.push_back(key);
    }
    Keys expected = keys;
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return text::CompareText(a, b) < 0; });
    // The build sorts a buffer's keys; an unranked first unit sends them
    // through SortTexts and back into the buffer.
    runtime::KeyBuffer buffer;
    // Filled before keys itself is sorted, so both forms start from the same unsorted list.
    for (const std::u16string& key : keys) buffer.Add(key);
    dictionaries.SortKeys(buffer);
    Keys fromBuffer;
    for (const runtime::KeyBuffer::Span& span : buffer.Spans()) fromBuffer.emplace_back(buffer.View(span));
    dictionaries.SortKeys(keys);
    ASSERT_EQ(keys, expected) << call;
    ASSERT_EQ(fromBuffer, expected) << call;
  }
}

}  // namespace
}  // namespace maintenance::index
