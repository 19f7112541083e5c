#include "platform/text/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/text/compare.h"
#include "platform/text/tests/hex.h"
#include "platform/text/unicode.h"

namespace text {
namespace {

using text_test::Hex;
using Lines = std::vector<std::u16string>;

std::u16string ZeroPadded(unsigned n) {
  std::u16string out(6, u'0');
  for (int i = 5; i >= 0 && n > 0; --i, n /= 10) out[i] = static_cast<char16_t>(u'0' + n % 10);
  return out;
}

TEST(StringListLoad, LineEndingsAndByteOrderMarks) {
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty file", "", {}},
      {"only CR LF", "\r\n", {u""}},
      {"CR LF", "a\r\nb\r\n", {u"a", u"b"}},
      {"LF", "a\nb\n", {u"a", u"b"}},
      {"CR", "a\rb\r", {u"a", u"b"}},
      {"mixed", "a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {"last line without ending", "a\r\nb", {u"a", u"b"}},
      {"LF CR is two endings", "a\n\rb", {u"a", u"", u"b"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {u"", u"", u"x"}},
      {"CP932", "\x8A\x77\x8D\x5A,1\r\n", {u"学校,1"}},
      {"CP932 bad byte", "\x82\r\nok", {u"\uFFFD", u"ok"}},
      {"UTF-8 mark", "\xEF\xBB\xBF\xE5\xAD\xA6\r\n", {u"学"}},
      {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
      {"UTF-16LE mark", std::string("\xFF\xFE\x66\x5B\r\0\n\0a\0", 10), {u"学", u"a"}},
      {"UTF-16BE mark", std::string("\xFE\xFF\x5B\x66\0\n", 6), {u"学"}},
      {"UTF-16LE mark only", "\xFF\xFE", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringList list;
    list.Add(u"left over");
    list.LoadFromBytes(c.bytes);
    EXPECT_EQ(list.Lines(), c.lines);
  }
}

TEST(StringListSave, Cp932AndUtf16) {
  StringList list;
  EXPECT_EQ(list.SaveToBytes(), "");
  list.Add(u"－,1");
  list.Add(u"");
  list.Add(u"한");
  list.Add(u"x\xD800");  // a cut-off pair costs one mark and keeps the line end
  list.Add(u"\xDC00y");
  EXPECT_EQ(Hex(list.SaveToBytes()), Hex("\x81\x7C,1\r\n\r\n?\r\nx?\r\n?y\r\n"));
  StringList one;
  one.Add(u"a");
  EXPECT_EQ(Hex(one.SaveToBytes(Encoding::kUtf16Le)),
            Hex(std::string("\xFF\xFE" "a\0\r\0\n\0", 8)));
  StringList back;
  back.LoadFromBytes(one.SaveToBytes(Encoding::kUtf16Le));
  EXPECT_EQ(back.Lines(), one.Lines());
}

TEST(StringList, TextJoinsWithCrLf) {
  StringList list;
  EXPECT_EQ(list.Text(), u"");
  list.SetText(u"a\nb\r\n");
  EXPECT_EQ(list.Text(), u"a\r\nb\r\n");
  list.SetText(u"");
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, UnsortedEditing) {
  StringList list;
  EXPECT_EQ(list.Add(u"b"), 0);
  EXPECT_EQ(list.Add(u"a"), 1);
  list.Insert(0, u"c");
  list.Insert(99, u"z");  // past the end appends
  list.Insert(-4, u"y");  // before the start prepends
  EXPECT_EQ(list.Lines(), (Lines{u"y", u"c", u"b", u"a", u"z"}));
  list.Delete(1);
  list.Delete(-1);  // out of range: nothing happens
  list.Delete(list.Count());
  EXPECT_EQ(list.Lines(), (Lines{u"y", u"b", u"a", u"z"}));
  EXPECT_EQ(list.IndexOf(u"a"), 2);
  EXPECT_EQ(list.IndexOf(u"A"), -1);  // exact when not sorted
  list.SetTag(7);
  EXPECT_EQ(list.Tag(), 7);
}

TEST(StringList, IndexOutsideReadsEmpty) {
  StringList list;
  list.Add(u"key");
  const StringList& view = list;
  EXPECT_EQ(view[0], u"key");
  EXPECT_EQ(view[1], u"");
  EXPECT_EQ(view[-1], u"");
  list[5] = u"lost";
  EXPECT_EQ(list[5], u"");
  EXPECT_EQ(list.Lines(), (Lines{u"key"}));
}

TEST(StringList, SortedModeKeepsDuplicatesInOrder) {
  StringList list;
  list.Add(u"0003,c");
  list.Add(u"0001,a");
  list.Add(u"0002,b");
  list.SetSorted(true);
  EXPECT_EQ(list.Lines(), (Lines{u"0001,a", u"0002,b", u"0003,c"}));
  EXPECT_EQ(list.Add(u"0002,b"), 2);  // after the equal line
  EXPECT_EQ(list.Add(u"0000"), 0);
  list.Insert(0, u"9999");            // a sorted list inserts in order
  EXPECT_EQ(list.Lines(),
            (Lines{u"0000", u"0001,a", u"0002,b", u"0002,b", u"0003,c", u"9999"}));
  EXPECT_EQ(list.IndexOf(u"0002,B"), 2);  // case ignored when sorted
  EXPECT_EQ(list.IndexOf(u"0002"), -1);
  EXPECT_EQ(list.IndexOf(u"0000"), 0);
  EXPECT_EQ(list.IndexOf(u"9999"), 5);
}

TEST(StringList, SortedModeSortsWhatIsLoaded) {
  StringList list;
  list.SetSorted(true);
  list.LoadFromBytes("b\r\na\r\nB\r\nb\r\n");
  EXPECT_EQ(list.Lines(), (Lines{u"a", u"B", u"b", u"b"}));
  EXPECT_EQ(list.IndexOf(u"b"), 1);  // the first of the lines equal but for case
  list.SetSorted(false);
  EXPECT_EQ(list.Add(u"a"), 4);
}


// A sorted list against the plain model: each line inserted after its
// equals. Runs of adds long enough to wait and be placed in one go, mixed
// with reads, edits and duplicates, must give the model's indices and lines.
TEST(StringList, SortedAddsMatchOneByOneInsertion) {
  const struct {
    const char* name;
    int adds;
    int readEvery;  // 0: no read between adds
  } cases[] = {
      {"one long run", 3000, 0},
      {"reads now and then", 3000, 97},
      {"a read after every add", 300, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    StringList list;
    list.SetSorted(true);
    Lines model;
    for (int i = 0; i < c.adds; ++i) {
      // Few distinct keys, so duplicates and case-only twins are common.
      std::u16string line = ZeroPadded(random() % 400);
      if (random() % 3 == 0) line += u",Ab";
      if (random() % 5 == 0) line += u",aB";
      const auto at = std::upper_bound(model.begin(), model.end(), line,
                                       [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
      const int expected = static_cast<int>(at - model.begin());
      model.insert(at, line);
      ASSERT_EQ(list.Add(line), expected) << "add " << i;
      ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
      if (c.readEvery > 0 && i % c.readEvery == 0) {
        ASSERT_EQ(list[expected], line);
        ASSERT_EQ(list.IndexOf(line), static_cast<int>(std::find_if(model.begin(), model.end(), [&](const auto& m) {
                                                         return SameText(m, line);
                                                       }) - model.begin()));
      }
    }
    EXPECT_EQ(list.Lines(), model);
  }
}

TEST(StringList, EditsAfterWaitingAddsSeeThemPlaced) {
  StringList saved;
  saved.SetSorted(true);
  for (const char16_t* line : {u"c", u"a", u"b"}) saved.Add(line);
  EXPECT_EQ(saved.SaveToBytes(), "a\r\nb\r\nc\r\n");
  saved.Add(u"0");
  EXPECT_EQ(saved.Text(), u"0\r\na\r\nb\r\nc\r\n");

  StringList list;
  list.SetSorted(true);
  for (int i = 40; i > 0; --i) list.Add(ZeroPadded(i));
  list.Delete(0);  // the smallest, added last
  EXPECT_EQ(list[0], ZeroPadded(2));
  list.Insert(0, ZeroPadded(0));
  EXPECT_EQ(list[0], ZeroPadded(0));
  EXPECT_EQ(list.IndexOf(ZeroPadded(40)), 39);
  for (int i = 0; i < 3; ++i) list.Add(u"x");
  StringList copy = list;  // copies what waits too
  EXPECT_EQ(copy.Count(), 43);
  EXPECT_EQ(copy[42], u"x");
  list.Add(u"y");
  list.SetSorted(false);
  EXPECT_EQ(list.Add(u"0"), 44);  // appended after everything placed
  EXPECT_EQ(list[43], u"y");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SaveToBytes(), "");
}

// Files far larger than any the programs write: one 10 MB line, and a
// million short lines; neither may exhaust the stack or lose a line.
TEST(StringListLoad, VeryLargeInputs) {
  std::string oneLine(10 * 1024 * 1024, '\xA0');
  for (size_t i = 0; i < oneLine.size(); i += 2) oneLine[i] = '\x82';  // あ
  StringList big;
  big.LoadFromBytes(oneLine);
  ASSERT_EQ(big.Count(), 1);
  EXPECT_EQ(big[0].size(), 5u * 1024 * 1024);
  EXPECT_EQ(big[0].substr(0, 2), u"ああ");
  big.Add(big[0].substr(1));  // one あ shorter: sorts first
  big.SetSorted(true);
  EXPECT_EQ(big[0].size(), 5u * 1024 * 1024 - 1);
  EXPECT_EQ(big.Add(big[1] + u"い"), 2);

  std::string many;
  for (int i = 0; i < 1000000; ++i) many += (i % 10 == 9) ? "9\n" : "1\r\n";
  many += "end";
  StringList lines;
  lines.LoadFromBytes(many);
  ASSERT_EQ(lines.Count(), 1000001);
  EXPECT_EQ(lines[999999], u"9");
  EXPECT_EQ(lines[1000000], u"end");
  EXPECT_EQ(lines.SaveToBytes().size(), 1000000u * 3 + 5);
}

}  // namespace
}  // namespace text
