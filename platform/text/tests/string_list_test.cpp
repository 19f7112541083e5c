#include "platform/text/string_list.h"

#include <gtest/gtest.h>

#include "platform/text/tests/hex.h"
#include "platform/text/unicode.h"

namespace text {
namespace {

using text_test::Hex;
using Lines = std::vector<std::u16string>;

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
  EXPECT_EQ(Hex(list.SaveToBytes()), Hex("\x81\x7C,1\r\n\r\n?\r\n"));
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

}  // namespace
}  // namespace text
