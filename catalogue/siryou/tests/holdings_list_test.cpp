// The record filter of the holdings list on one record pair, and its runs
// over a small block fixture: blocks, sort modes and pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/holdings_filter.h"
#include "catalogue/siryou/holdings_list.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

using testing::kBib2001;
using testing::kHolding2001;

// A comma follows each value, the last included, so commas and values have the same count. Empty
// slots stay in the text because later code finds a value by counting commas: 489.5 is slot 7,
// 2020/07/04 slot 9, 480 slot 32 and 2207 slot 37. Adding or dropping a slot shifts all that
// follow it.
constexpr std::u16string_view kLine2001 =
    u"002001,2星の地図／上,なかまBooks,北村みどり,みなと社?大阪,2020.06,489.5,3:特別予算,2020/07/04,1:図書,不明,"
    u"ホシノチズ,,,,,,,,,,,,1200,95p,22cm,978-4-00-000000-0,,,,2,480,,5:駅前書店,2:寄贈,,2207,ホ,980,1078,,,,,,,,,,,";

// The first box is 全資料 and the third is AV; with all four set, the material boxes refuse nothing
// in the cases that use this.
MaterialBoxes AllBoxes() { return MaterialBoxes{true, true, true, true}; }

TEST(HoldingFilter, LineOfThePairHasFiftyValues) {
  std::u16string line;
  // ASSERT rather than EXPECT, since the text is worth comparing only after a result of 0; a
  // refusal leaves the line as it was.
  ASSERT_EQ(FilterHoldingRecord(2001, kHolding2001, kBib2001, {}, kEveryMaterial, 0, AllBoxes(), &line), 0);
  EXPECT_EQ(line, kLine2001);
  // The comparison above already implies this count, but a failure here tells at once that the
  // number of slots changed and not just a value.
  EXPECT_EQ(std::count(line.begin(), line.end(), u','), 50);
}

// The acceptance date's slot holds PadDateText of the record's value,
// whether the value is a plain "yyyy/m/d" or anything else.
TEST(HoldingFilter, AcceptanceDateSlotIsThePaddedDate) {
  // The first entries are ordinary dates; the others break one part of the pattern each, such as
  // an empty day, a three-digit month, dots, full-width digits or a trailing letter. None may
  // contain a comma, because the date is placed in a comma-separated record below.
  for (std::u16string_view date :
       {u"2020/7/4", u"2020/07/04", u"2020/12/31", u"2020/1/15", u"2020/10/1", u"2020/7/", u"2020//4", u"2020/7/123",
        u"2020/123/4", u"12020/7/4", u"2020.7.4", u"2020/7.4", u"20200704", u"２０２０/7/4", u"2020/7/4x", u"202a/7/4",
        u"2020-7-4", u"", u"/"}) {
    SCOPED_TRACE(text::ToUtf8(date));
    // A minimal holding: number, one $G and one $u field, then the closing $$. The date under test
    // is the whole value of $u.
    const std::u16string holding = u"00,1,$G1,$u" + std::u16string(date) + u",$$";
    std::u16string line;
    ASSERT_EQ(FilterHoldingRecord(1, holding, u"00,1,$T1題,$$", {}, kEveryMaterial, 0, AllBoxes(), &line), 0);
    size_t from = 0;
    // Eight commas end slots 1 to 8, so after the loop from stands on the first unit of slot 9.
    // This counts correctly because no earlier value of this record contains a comma.
    for (int i = 0; i < 8; ++i) from = line.find(u',', from) + 1;
    // An empty date is expected as an empty slot without asking PadDateText. A value such as "/"
    // is not empty and still has to agree with what that function returns.
    const std::u16string expected = date.empty() ? std::u16string() : PadDateText(date);
    EXPECT_EQ(line.substr(from, line.find(u',', from) - from), expected);
  }
}

TEST(HoldingFilter, ConditionsOnThePair) {
  struct Case {
    const char* name;
    // Condition lines start with their category. For 0, 1 and 9 a lower and an upper bound follow,
    // for 4, 6 and 10 a code and its name, and for 7 a size class with nothing after its comma.
    std::vector<std::u16string> conditions;
    // matchMode 0 compares the code, 1 the name, and 2 needs both to agree. The other two are
    // switches, with 0 for off.
    int matchMode = 0, includeUnknown = 0, excludeWithdrawn = 0;
    MaterialBoxes boxes = AllBoxes();
    int selection = kEveryMaterial;
    // This field has no default and comes last, so a row has to spell out the fields before it; a
    // row cut short would silently expect 0.
    int expected;
  };
  const MaterialBoxes avOnly{false, false, true, false};
  // The pair was accepted in 2020, has class 489.5 and bookshop 5:駅前書店. So 400 to 499 passes and 0
  // to 99 gives -17. The line "4,4,駅前書店" passes in mode 1, where the name agrees, but gives -4 in
  // mode 2, because code 4 is not 5. Selections are decimal digits, one per kind: 110 lacks the
  // units digit that stands for books, hence -10, while 1 has it.
  const std::vector<Case> cases = {
      {"withdrawn excluded", {}, 0, 0, 1, AllBoxes(), kEveryMaterial, -99},
      {"only AV checked", {}, 0, 0, 0, avOnly, kEveryMaterial, -1},
      {"acceptance year outside", {u"1,2021,2022"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -1},
      {"acceptance year inside", {u"1,2020,2020"}, 0, 0, 0, AllBoxes(), kEveryMaterial, 0},
      {"class outside", {u"0,0,99"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -17},
      {"class inside", {u"0,400,499"}, 0, 0, 0, AllBoxes(), kEveryMaterial, 0},
      {"publication year outside", {u"9,2021,2030"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -18},
      {"bookshop code differs", {u"4,4,本町書店"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -4},
      {"bookshop code matches", {u"4,5,駅前書店"}, 0, 0, 0, AllBoxes(), kEveryMaterial, 0},
      {"bookshop text differs", {u"4,5,本町書店"}, 1, 0, 0, AllBoxes(), kEveryMaterial, -4},
      {"bookshop text matches", {u"4,4,駅前書店"}, 1, 0, 0, AllBoxes(), kEveryMaterial, 0},
      {"both: code differs", {u"4,4,駅前書店"}, 2, 0, 0, AllBoxes(), kEveryMaterial, -4},
      {"shelf unknown", {u"6,1,第一書棚"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -6},
      {"shelf unknown included", {u"6,1,第一書棚"}, 0, 1, 0, AllBoxes(), kEveryMaterial, 0},
      {"expense differs", {u"10,1,図書費"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -8},
      {"size class 4", {u"7,4,"}, 0, 0, 0, AllBoxes(), kEveryMaterial, 0},
      {"size class 3", {u"7,3,"}, 0, 0, 0, AllBoxes(), kEveryMaterial, -22},
      {"later line replaces", {u"0,0,99", u"0,400,499"}, 0, 0, 0, AllBoxes(), kEveryMaterial, 0},
      {"selection without books", {}, 0, 0, 0, AllBoxes(), 110, -10},
      {"selection with books", {}, 0, 0, 0, AllBoxes(), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HoldingConditions cond = HoldingConditionsOf(c.conditions, c.matchMode, c.includeUnknown);
    // A marker text, so that a refusal that writes into the line shows up below.
    std::u16string line = u"untouched";
    EXPECT_EQ(FilterHoldingRecord(2001, kHolding2001, kBib2001, cond, c.selection, c.excludeWithdrawn, c.boxes, &line),
              c.expected);
    // Refused records must not touch the caller's line. For accepted ones the content is checked
    // elsewhere, so here the result code is enough.
    if (c.expected != 0) {
      EXPECT_EQ(line, u"untouched");
    }
  }
}

TEST(HoldingFilter, ClassLettersSizesAndBlankRecords) {
  struct Case {
    std::u16string_view bib;
    std::u16string condition;
    int expected;
  };
  // A leading letter does not hide the class number: K913 and C913 both fall in 900 to 999, and a
  // bare E counts as 0. A5× belongs to size class 7, 30cm to 6. The size refusals here are -19
  // minus the class asked for, so 6 gives -25 and 1 gives -20. A record of blanks is refused with
  // -1, but a series name without a title is enough to pass.
  const std::vector<Case> cases = {
      {u"00,000009,$T1題,$bE,$$", u"0,0,0", 0},
      {u"00,000009,$T1題,$bK913,$$", u"0,900,999", 0},
      {u"00,000009,$T1題,$bC913,$$", u"0,900,999", 0},
      {u"00,000009,$T1題,$zA5×,$$", u"7,7,", 0},
      {u"00,000009,$T1題,$zA5×,$$", u"7,6,", -25},
      {u"00,000009,$T1題,$z30cm,$$", u"7,6,", 0},
      {u"00,000009,$T1題,$z0,$$", u"7,0,", 0},
      {u"00,000009,$T1題,$z15cm,$$", u"7,1,", -20},
      {u"00,000009,                ,$$", u"", -1},
      {u"00,000009,$S叢書,$$", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.bib) + " " + text::ToUtf8(c.condition));
    std::vector<std::u16string> lines;
    // An empty condition means no condition line at all, which is not the same input as a line
    // without text.
    if (!c.condition.empty()) lines.push_back(c.condition);
    // The line pointer may be null when just the result matters. The holding carries kind 1:図書 so
    // that the boxes let it through and the bibliographic record decides.
    EXPECT_EQ(FilterHoldingRecord(9, u"00,000009,$q1:図書,$$", c.bib, HoldingConditionsOf(lines, 0, 0), kEveryMaterial,
                                  0, AllBoxes(), nullptr),
              c.expected);
  }
  // A kind without a code passes the boxes only when 全資料 is checked.
  EXPECT_EQ(FilterHoldingRecord(9, u"00,000009,$q図書,$$", u"00,000009,$T1題,$$", {}, kEveryMaterial, 0,
                                MaterialBoxes{false, true, true, true}, nullptr),
            -1);
  // Withdrawn but kept: the mark in slot 11, the title reading in slot 12.
  std::u16string line;
  // The $U1 mark alone does not refuse the record, because excludeWithdrawn is 0 here.
  ASSERT_EQ(FilterHoldingRecord(9, u"00,000009,$U1,$$", u"00,000009,$T1題,$t1ダイ,$$", {}, kEveryMaterial, 0,
                                AllBoxes(), &line),
            0);
  // The 23 units are "000009," with 7, the title with 1, nine commas that close slot 2 and the
  // empty slots 3 to 10, then 除籍 and ダイ with 3 each, comma included.
  EXPECT_EQ(line.substr(0, 23), u"000009,題,,,,,,,,,除籍,ダイ,");
}

TEST(HoldingRuns, NumberRangeAndItsBlocks) {
  struct Case {
    std::u16string start, end;
    int expected;
    int32_t first, last;
    std::vector<int> blocks;
  };
  // A block holds a thousand numbers and starts at 1, so number n lies in block (n - 1) / 1000:
  // 1000 is still in block 0 and 1001 opens block 1. A range given backwards is accepted and
  // turned round, while an empty bound is refused with -1.
  const std::vector<Case> cases = {
      {u"4100", u"3200", 0, 3200, 4100, {3, 4}},
      {u"1500", u"2500", 0, 1500, 2500, {1, 2}},
      {u"1", u"1000", 0, 1, 1000, {0}},
      {u"1000", u"1001", 0, 1000, 1001, {0, 1}},
      {u"", u"5", -1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.start + u".." + c.end));
    // Copies, because CheckNumberRange rewrites the texts it is given and the cases are const.
    std::u16string s = c.start, e = c.end;
    int32_t first = 0, last = 0;
    ASSERT_EQ(CheckNumberRange(s, e, first, last), c.expected);
    // After a refusal the numbers and blocks carry no expectation, so the rest of the loop body is
    // skipped.
    if (c.expected != 0) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    // The text is put in order together with the number: for "4100" and "3200" the start text
    // becomes "3200".
    EXPECT_EQ(s, text::IntToText(first));
    EXPECT_EQ(HoldingBlocksOf(first, last), c.blocks);
  }
}

class HoldingRunOverBlocks : public ::testing::Test {
 protected:
  HoldingRunOverBlocks() {
    // Appended, not "本" + number: GCC 12 at -O3 sees a false overflow there.
    for (int32_t n : {3199, 3200, 4100, 4101}) {
      std::u16string title = u"本";
      data.TitledPair(n, title += text::IntToText(n));
    }
  }
  // The drive is declared before the fixture data that writes into it, so it is made first and
  // removed last.
  testkit::TempDrive drive;
  testing::CatalogueFixture data{drive.Host(u"D:\\")};
};

TEST_F(HoldingRunOverBlocks, RangeListsOnlyItsNumbersInEitherOrder) {
  std::u16string s = u"4100", e = u"3200";
  int32_t first = 0, last = 0;
  ASSERT_EQ(CheckNumberRange(s, e, first, last), 0);
  int calls = 0, lastMax = 0;
  // The callback keeps the last maximum and counts its calls. Its first argument is not checked.
  const std::vector<std::u16string> lines =
      ExtractHoldingRange(first, last, HoldingRun{}, [&](int, int max) { ++calls, lastMax = max; });
  // The range touches blocks 3 and 4, and two blocks of a thousand numbers make 2000.
  EXPECT_EQ(lastMax, 2000);
  EXPECT_EQ(calls, 3);
  ASSERT_EQ(lines.size(), 2u);
  // Reduces lines to their numbers, so that the order can be compared without the rest of the
  // text.
  const auto numbers = [](const std::vector<std::u16string>& sorted) {
    std::vector<int32_t> out;
    for (const std::u16string& l : sorted) out.push_back(LineNumber(l));
    return out;
  };
  EXPECT_EQ(numbers(SortProvisionalList(lines, 0)), (std::vector<int32_t>{3200, 4100}));
  // Mode 1 is the descending number order, the reverse of mode 0.
  EXPECT_EQ(numbers(SortProvisionalList(lines, 1)), (std::vector<int32_t>{4100, 3200}));
  EXPECT_EQ(SortProvisionalList(lines, 0).front().substr(0, 7), u"003200,");
  // Blocks without files list nothing.
  EXPECT_TRUE(ExtractHoldingRange(10001, 12000, HoldingRun{}).empty());
}

TEST_F(HoldingRunOverBlocks, SingleAdditionsAfterATextRun) {
  // 2002 is given state 4, which makes it a deleted item. The other rows name no state and are
  // treated as present.
  data.States({{2001}, {2002, 4}, {3199}, {5001}});
  data.Holding(2001, kHolding2001);
  data.Bib(2001, kBib2001);
  data.Bib(5001, u"00,005001,$T1題,$$");
  // Number 5001 lies in block 5, so a folder under the name of that block's holdings file makes
  // the read fail although the item has a state and a bibliographic record.
  std::filesystem::create_directories(data.Host("BXDAT/ZLDATA41/LSYOSIn5"));  // a folder in the block's place
  HoldingRun run;
  // Match mode 1 compares the bookshop's name, so code 5 in the condition plays no part.
  run.conditions = HoldingConditionsOf({u"4,5,駅前書店"}, 1, 0);
  EXPECT_EQ(HoldingCandidateOf(2001, 0), u"2001,489.5/星の地図／上,0,0");
  std::vector<std::u16string> lines;
  EXPECT_EQ(AddHoldingItem(2001, run, lines), 0);
  EXPECT_EQ(AddHoldingItem(2001, run, lines), 0);  // twice is listed twice
  EXPECT_EQ(AddHoldingItem(2002, run, lines), -1);  // deleted: its state is not 1
  EXPECT_EQ(AddHoldingItem(5001, run, lines), -2);  // holdings cannot be read
  // The two refused additions have added nothing; the list still holds 2001 twice.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kLine2001);
  // A text run's bookshop condition refuses 3199, which has no bookshop.
  EXPECT_EQ(AddHoldingItem(3199, run, lines), -4);
}

// A line of 50 values with the number, the class (slot 7) and the local
// class (slot 32).
std::u16string LineOf(int32_t n, std::u16string_view cls, std::u16string_view local) {
  std::u16string line;
  for (int s = 1; s <= 50; ++s) {
    // Adding 1000000 and cutting the first digit pads to six digits: 7 becomes "1000007" and then
    // "000007". This holds up to 999999.
    if (s == 1) line += text::IntToText(1000000 + n).substr(1);
    if (s == 2) line += u"題";
    if (s == 7) line += cls;
    if (s == 32) line += local;
    line += u',';
  }
  return line;
}

TEST(HoldingRuns, ClassModeSortsByTheLocalClass) {
  const std::vector<std::u16string> lines = {LineOf(1, u"100", u"900"), LineOf(2, u"900", u"100")};
  EXPECT_EQ(LineNumber(SortProvisionalList(lines, 6).front()), 2);
  EXPECT_EQ(LineNumber(SortProvisionalList(lines, 7).front()), 1);
  // The order is that of the whole "key,line" texts, ties included.
  std::vector<std::u16string> mixed, keyed;
  // Each class is added with number 7 before 3, so ties arrive in the wrong order and the sort has
  // to settle them by the line text.
  for (std::u16string_view c : {u"913", u"ｂ", u"B", u"b", u"913.1", u"E", u"", u"あ", u"ア", u"91"})
    for (int32_t n : {7, 3}) mixed.push_back(LineOf(n, u"", c));
  // Passing 31 commas leads to the start of slot 32.
  const auto slot32 = [](const std::u16string& l) {
    size_t from = 0;
    for (int i = 0; i < 31; ++i) from = l.find(u',', from) + 1;
    return l.substr(from, l.find(u',', from) - from);
  };
  for (const std::u16string& l : mixed) keyed.push_back(slot32(l) + u"," + l);
  text::SortTexts(keyed);
  std::vector<std::u16string> expected;
  // None of the classes contains a comma, so the first one in the keyed text ends the key and the
  // line begins right behind it.
  for (const std::u16string& k : keyed) expected.push_back(k.substr(k.find(u',') + 1));
  EXPECT_EQ(SortProvisionalList(mixed, 6), expected);
  // Mode 7 has to be the exact reverse of mode 6, ties included: within one class 7 then comes
  // before 3.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(SortProvisionalList(mixed, 7), expected);
  // Short lines are left out.
  EXPECT_EQ(SortProvisionalList({u"1,2,3,"}, 0).size(), 0u);
}

// Each table puts the "key,line" texts in the order SortTexts gives them,
// whether the first units decide, the keys are equal, or the texts agree
// beyond the units an entry keeps.
TEST(HoldingRuns, KeyedOrderIsTheOrderOfTheWholeTexts) {
  using Pair = std::pair<std::u16string, std::u16string>;
  // Thirty equal units, meant to be longer than what an entry keeps, so the difference between two
  // such keys is found only in the full texts.
  const std::u16string longKey(30, u'ア');
  const std::vector<std::vector<Pair>> tables = {
      {{u"003", u"003,b,"}, {u"001", u"001,c,"}, {u"002", u"002,a,"}},
      {{u"", u"002,x,"}, {u"", u"001,y,"}, {u"1", u"000,z,"}},
      {{u"2020/07/04", u"002001,b,"}, {u"2020/07/04", u"002000,c,"}, {u"2019/12/31", u"009999,a,"}},
      {{u"ア", u"1,"}, {u"ｱ", u"1,"}, {u"あ", u"1,"}, {u"A", u"1,"}, {u"a", u"1,"}, {u"b", u"1,"}},
      {{longKey, u"2,"}, {longKey, u"1,"}, {longKey + u"イ", u"0,"}, {longKey.substr(1), u"9,"}},
      {{u"同じ", u"同じ行,"}, {u"同じ", u"同じ行,"}, {u"北", u"森,"}, {u"", u""}},
  };
  for (const std::vector<Pair>& table : tables) {
    std::vector<std::u16string_view> keys, lines;
    std::vector<std::u16string> expected;
    for (const auto& [key, line] : table) {
      keys.push_back(key);
      lines.push_back(line);
      expected.push_back(std::u16string(key) + u"," + std::u16string(line));
    }
    // SortTexts over the joined texts is the reference; KeyedTextOrder must reach the same order
    // without joining them.
    text::SortTexts(expected);
    std::vector<std::u16string> got;
    for (const uint32_t i : KeyedTextOrder(keys, lines))
      got.push_back(std::u16string(keys[i]) + u"," + std::u16string(lines[i]));
    // Texts are compared, not indices, because one table holds the same pair twice and either
    // index may then come first.
    EXPECT_EQ(got, expected) << text::ToUtf8(expected.front());
  }
}

// Keys and lines of units the rank walk passes (digits, "/", letters, kana,
// kanji) and of units it stops at (blanks, "ー", a voicing mark, "ヴ"), with
// many equal keys and prefixes equal beyond the units an entry keeps: the
// order is still that of the whole texts.
TEST(HoldingRuns, KeyedOrderOverUnitsTheRankWalkPassesAndStopsAt) {
  // The comma is among the units, so a random key can contain the separator itself. The order must
  // still be that of the joined text.
  const std::u16string_view alphabet = u"0123456789/.,AaBbアｱあイいｲ日本１Ａ ーｰ\u3099ヴ-_";
  const std::vector<std::u16string> bases = {u"",           u"2020/07/04", u"2020/07/0",  u"913.6",  u"ｱｲｳ",
                                             u"アイウ",     u"あいう",     u"AB",         u"ab",     u"ー",
                                             u"2020/07/04" + std::u16string(20, u'9')};
  // A fixed seed gives the same 400 texts in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after a short
    // period. The unsigned product above wraps at 32 bits, which is intended.
    return (seed >> 16) % n;
  };
  const auto randomText = [&](size_t most) {
    std::u16string t;
    // The length is drawn from 0 to most inclusive, so empty texts occur too.
    for (size_t n = next(uint32_t(most) + 1); n > 0; --n) t += alphabet[next(uint32_t(alphabet.size()))];
    return t;
  };
  std::vector<std::u16string> keyTexts, lineTexts;
  for (int i = 0; i < 400; ++i) {
    // Eleven bases spread over 400 rows produce many equal keys, which leaves the decision to the
    // lines.
    std::u16string key = bases[next(uint32_t(bases.size()))];
    if (next(3) == 0) key += randomText(6);
    // This replaces the key, including any tail just added; the step above extends it instead.
    if (next(5) == 0) key = randomText(30);
    keyTexts.push_back(key);
    std::u16string line = next(4) == 0 ? std::u16string() : text::IntToText(1000000 + next(50)).substr(1) + u",";
    line += randomText(next(2) == 0 ? 3 : 30);
    lineTexts.push_back(line);
  }
  // The views are taken after both vectors are complete. Growing a vector moves its strings, and
  // views taken earlier could then point to released memory.
  std::vector<std::u16string_view> keys(keyTexts.begin(), keyTexts.end()), lines(lineTexts.begin(), lineTexts.end());
  std::vector<std::u16string> expected;
  for (size_t i = 0; i < keys.size(); ++i) expected.push_back(keyTexts[i] + u"," + lineTexts[i]);
  text::SortTexts(expected);
  std::vector<std::u16string> got;
  for (const uint32_t i : KeyedTextOrder(keys, lines)) got.push_back(keyTexts[i] + u"," + lineTexts[i]);
  EXPECT_EQ(got, expected);
}

// The pages of a sort order are those of the lines copied in that order, in
// every mode, at every page and range; an index past the lines names none.
TEST(HoldingRuns, PagesOfAnOrderAreThoseOfItsSortedCopy) {
  const std::vector<std::u16string_view> classes = {u"913", u"913", u"ｂ", u"B", u"b", u"", u"あ", u"ア", u"ｱ", u"91"};
  std::vector<std::u16string> lines;
  for (int32_t n = 1; n <= 2300; ++n) {
    // 7919 shares no factor with 2300, so k takes each value from 0 to 2299 once, in an order
    // unlike that of n: 1 gives 1019, 2 gives 2038, 3 gives 757. The largest product is about 18
    // million and fits an int32_t.
    const int32_t k = (n * 7919) % 2300;
    std::u16string line;
    for (int s = 1; s <= 50; ++s) {
      if (s == 1) line += text::IntToText(1000000 + n).substr(1);
      // Some titles, dates and classes are left empty; such lines must still be listed in all
      // modes.
      if (s == 2) line += n % 13 == 0 ? u"" : u"題";
      if (s == 6) line += text::IntToText(1950 + k % 3);
      if (s == 9) line += k % 5 == 0 ? u"" : u"2020/0" + text::IntToText(1 + k % 2) + u"/15";
      if (s == 32) line += classes[size_t(k) % classes.size()];
      if (s == 37) line += text::IntToText(k % 4);
      line += u',';
    }
    lines.push_back(line);
    // Four short lines, after 500, 1000, 1500 and 2000, make positions in the vector differ from
    // positions among the listed lines. An order that ignored this would point at the wrong rows.
    if (n % 500 == 0) lines.push_back(u"1,2,3,");  // too short to list
  }
  const auto samePage = [](const ProvisionalPage& a, const ProvisionalPage& b) {
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.rangeText, b.rangeText);
    EXPECT_EQ(a.paging, b.paging);
    EXPECT_EQ(a.nextStart, b.nextStart);
    EXPECT_EQ(a.previousStart, b.previousStart);
  };
  for (int mode = 0; mode <= 9; ++mode) {
    SCOPED_TRACE(mode);
    // The order holds indices into the unsorted lines, the sorted list holds copies. Both have to
    // describe the same 2300 rows.
    const std::vector<uint32_t> order = SortProvisionalOrder(lines, mode);
    const std::vector<std::u16string> sorted = SortProvisionalList(lines, mode);
    ASSERT_EQ(order.size(), 2300u);
    std::vector<std::u16string> ordered;
    for (const uint32_t i : order) ordered.push_back(lines[i]);
    EXPECT_EQ(ordered, sorted);
    // Starts 0 and 5000 lie outside the positions 1 to 2300, so the two variants must also agree
    // on how they treat such a start.
    for (const int32_t start : {0, 1, 1001, 2001, 5000})
      for (const auto& [from, to] : {std::pair{1, 2300}, std::pair{0, 0}, std::pair{700, 1900}}) {
        SCOPED_TRACE(start);
        samePage(ShowProvisionalRange(lines, order, start, from, to), ShowProvisionalRange(sorted, start, from, to));
      }
    samePage(ShowProvisionalAll(lines, order), ShowProvisionalAll(sorted));
  }
  // The index equal to the size is the first one past the end. It is skipped, and the valid index
  // 0 behind it is still shown.
  EXPECT_EQ(ShowProvisionalAll(lines, {uint32_t(lines.size()), 0}).rows, std::vector<std::u16string>{lines[0]});
  // With no valid index left the page is empty and its text is "---".
  EXPECT_EQ(ShowProvisionalRange(lines, {uint32_t(lines.size())}, 1, 1, 2300).rangeText, u"---");
}

TEST(HoldingRuns, PagesOfAThousandRowsBackAndForth) {
  std::vector<std::u16string> lines;
  for (int32_t n = 1; n <= 1250; ++n) lines.push_back(LineOf(n, u"", u""));
  const std::vector<std::u16string> sorted = SortProvisionalList(lines, 0);
  const ProvisionalPage first = ShowProvisionalRange(sorted, 1, 1, 1250);
  // The text gives the lowest and highest number on the page, with the row count in parentheses.
  EXPECT_EQ(first.rangeText, u"1-1000 (1000)");
  EXPECT_TRUE(first.paging);
  // The next start comes from the page itself and is passed on unchanged, as a user paging forward
  // would do.
  const ProvisionalPage next = ShowProvisionalRange(sorted, first.nextStart, 1, 1250);
  EXPECT_EQ(next.rangeText, u"1001-1250 (250)");
  const ProvisionalPage back = ShowProvisionalRange(sorted, next.previousStart, 1, 1250);
  EXPECT_EQ(back.rangeText, u"1-1000 (1000)");
  // Numbers 2000 to 3000 do not occur among 1 to 1250, so nothing falls in the range.
  EXPECT_EQ(ShowProvisionalRange(sorted, 1, 2000, 3000).rangeText, u"---");
  // Showing all is also limited to one page of a thousand rows.
  EXPECT_EQ(ShowProvisionalAll(sorted).rows.size(), 1000u);
}

// Pages go by position in the sorted run: in every sort order ▼ from the
// first page reaches each of 2,500 items exactly once, the last page keeps
// itself, and ▲ from there walks the same pages back to the first.
TEST(HoldingRuns, PagesReachEveryItemInEverySortOrder) {
  std::vector<std::u16string> lines;
  for (int32_t n = 1; n <= 2500; ++n) {
    // Keys that do not follow the numbers, with many ties.
    const int32_t k = (n * 7919) % 2500;
    std::u16string line;
    for (int s = 1; s <= 50; ++s) {
      if (s == 1) line += text::IntToText(1000000 + n).substr(1);
      if (s == 2) line += u"題";
      if (s == 6) line += text::IntToText(1950 + k % 60);
      // The month has one digit behind a fixed 0, so the dates keep one width and their text order
      // is their date order.
      if (s == 9) line += u"20" + text::IntToText(10 + k % 13) + u"/0" + text::IntToText(1 + k % 9) + u"/15";
      if (s == 32) line += text::IntToText(k % 1000) + u"." + text::IntToText(k % 7);
      if (s == 37) line += text::IntToText(k * 3);
      line += u',';
    }
    lines.push_back(line);
  }
  for (int mode = 0; mode <= 9; ++mode) {
    SCOPED_TRACE(mode);
    const std::vector<std::u16string> sorted = SortProvisionalList(lines, mode);
    ASSERT_EQ(sorted.size(), 2500u);
    // One more than the items, so that a number can serve as index directly; element 0 stays
    // unused.
    std::vector<int> seen(2501, 0);
    std::vector<int32_t> starts;
    int32_t start = 1;
    // Three pages are expected. The limit of ten ends the loop even if the next start never
    // settles.
    for (int pages = 0; pages < 10; ++pages) {
      const ProvisionalPage page = ShowProvisionalRange(sorted, start, 1, 2500);
      ASSERT_TRUE(page.paging);
      starts.push_back(start);
      for (const std::u16string& row : page.rows) ++seen[size_t(LineNumber(row))];
      // The last page returns its own start. That start has been recorded already, so 2001 appears
      // once in starts.
      if (page.nextStart == start) break;
      start = page.nextStart;
    }
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 1001, 2001}));
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), 2500) << "every item once";
    // The rows of the pages follow the sorted run itself.
    EXPECT_EQ(ShowProvisionalRange(sorted, 2001, 1, 2500).rows.front(), sorted[2000]);
    EXPECT_EQ(ShowProvisionalRange(sorted, 2001, 1, 2500).rows.size(), 500u);
    std::vector<int32_t> back{2001};
    // The assignment inside the call both records the new start and moves the loop to it: 2001,
    // 1001, then 1 ends it.
    for (start = 2001; start != 1;) back.push_back(start = ShowProvisionalRange(sorted, start, 1, 2500).previousStart);
    EXPECT_EQ(back, (std::vector<int32_t>{2001, 1001, 1}));
    // Going back from the first page stays on it.
    EXPECT_EQ(ShowProvisionalRange(sorted, 1, 1, 2500).previousStart, 1);
  }
  // The descending number order: the first page 2500..1501, then 1500..501.
  const std::vector<std::u16string> down = SortProvisionalList(lines, 1);
  // The page runs downward from 2500 to 1501, yet the text still names the lower number first.
  EXPECT_EQ(ShowProvisionalRange(down, 1, 1, 2500).rangeText, u"1501-2500 (1000)");
  EXPECT_EQ(ShowProvisionalRange(down, 1001, 1, 2500).rangeText, u"501-1500 (1000)");
  EXPECT_EQ(ShowProvisionalRange(down, 2001, 1, 2500).rangeText, u"1-500 (500)");
  // Positions count the lines within the range only.
  EXPECT_EQ(ShowProvisionalRange(down, 1, 1001, 2500).rangeText, u"1501-2500 (1000)");
  // Range 1001 to 2500 leaves 1500 lines in descending order. Position 1001 among them is number
  // 1500, and 500 rows remain down to 1001.
  EXPECT_EQ(ShowProvisionalRange(down, 1001, 1001, 2500).rangeText, u"1001-1500 (500)");
}

}  // namespace
}  // namespace catalogue::siryou
