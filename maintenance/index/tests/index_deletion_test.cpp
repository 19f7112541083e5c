#include "maintenance/index/index_deletion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/index/index_tree.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

using Told = std::vector<std::pair<int32_t, int>>;

// The deletion of one bucket as it was first written: every line decoded
// and split, the list sorted by the class library's sorted mode.
std::string DeletedFirst(const std::string& before, const std::vector<int32_t>& numbers, std::vector<int>& removed,
                         Told& told) {
  text::StringList lines;
  lines.SetSorted(true);
  lines.LoadFromBytes(before);
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const std::vector<std::u16string> fields = text::SplitCommaText(lines[i]);
    if (fields.size() < 2 || fields.size() > 3) {
      lines.Delete(i);
      continue;
    }
    int64_t n = 0;
    for (const char16_t c : fields[0]) {
      if (c < u'0' || c > u'9') break;
      n = std::min<int64_t>(n * 10 + (c - u'0'), INT64_C(1) << 40);
    }
    const auto hit = std::find(numbers.begin(), numbers.end(), n);
    if (hit == numbers.end()) continue;
    lines.Delete(i);
    const size_t k = static_cast<size_t>(hit - numbers.begin());
    told.emplace_back(numbers[k], ++removed[k]);
  }
  return lines.SaveToBytes();
}

class IndexDeletionTest : public ::testing::Test {
 protected:
  IndexDeletionTest() {
    runtime::LogEnvironment env;
    env.LogLevel = 3;
    env.LogFieldMask = u"0111100";
    env.menuText = u"28";
    env.logDate = u"20200229";
    log_.SetEnvironment(env);
    drive_.WriteBytes(u"D:\\BXGYO\\BXLGS41\\keep", "");
    drive_.WriteBytes(u"\\BXIDX\\keep", "");
  }
  ino_t Inode(std::u16string_view path) const {
    struct stat st {};
    ::stat(drive_.Host(path).c_str(), &st);
    return st.st_ino;
  }

  testkit::TempDrive drive_;
  runtime::OperationLog log_;
};

// Random buckets with the lines a tree may hold: numbers of every length,
// with leading zeros or letters, keys of kanji, kana, letters of both
// cases, blanks, quotes, commas, kanji of two byte forms, bytes that do not
// decode, and lines of one, two, three and four fields. Each ends as the
// first deletion left it, byte for byte, with the same counts told in the
// same order.
TEST_F(IndexDeletionTest, RandomBucketsEndAsDecodingEveryLine) {
  const std::string kKeyPieces[] = {"ab",     "AB",         "aB",         "1",          "12",     "\x96\x7B",
                                    "\x92\x49", "\xB1",     "\x83\x41",   "\x81\x5B",   "\xED\x40", "\xFA\x5C",
                                    "\x87\x90", "\x81\xE0", " ",          "\"",         ",",        "\x81",
                                    "\x85\x40", "\xFD",     "z",          "Z",          "-",        "\x82\xA0"};
  const std::string kNumbers[] = {"1", "2", "9", "10", "11", "19", "100", "101", "0", "01", "012", "7a", "", "x3"};
  std::mt19937 random(301);
  auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<std::u16string, std::string>> buckets;
    for (int b = 0; b < 6; ++b) {
      std::string bytes;
      if (b == 5 && round % 4 == 0) bytes = text::ToCp932(u"1,ab,1\r\n");  // in order already
      for (int n = static_cast<int>(pick(round % 5 == 0 ? 400 : 30)); n > 0; --n) {
        std::string line = kNumbers[pick(std::size(kNumbers))];
        if (pick(8) == 0) line += std::to_string(pick(3000));
        const size_t fields = pick(10) == 0 ? pick(5) : 3;
        for (size_t f = 1; f < fields; ++f) {
          line += ',';
          for (size_t k = pick(4); k > 0; --k) line += kKeyPieces[pick(std::size(kKeyPieces))];
          if (f == 2) line += pick(6) == 0 ? "0" : "1";
        }
        bytes += line;
        bytes += pick(12) == 0 ? (pick(2) == 0 ? "\n" : "\r") : "\r\n";
      }
      if (pick(6) == 0 && !bytes.empty()) bytes.pop_back();  // a last line without its end
      const std::u16string path = u"\\BXIDX\\97\\" + text::FromUtf8(std::to_string(b)) + u"\\98";
      drive_.WriteBytes(path, bytes);
      buckets.emplace_back(path, bytes);
    }
    std::vector<int32_t> numbers;
    for (size_t k = pick(5) + 1; k > 0; --k) {
      numbers.push_back(static_cast<int32_t>(pick(3) == 0 ? pick(3000) : pick(12)));
    }
    if (pick(4) == 0) numbers.push_back(numbers.front());  // a number twice in the list

    std::vector<int> expectedCounts(numbers.size(), 0);
    Told expectedTold;
    std::vector<std::string> expected;
    bool damaged = false;
    for (const auto& [path, bytes] : buckets) {
      // Bytes that decode to no character: the bucket is left as it is.
      if (text::FromCp932(bytes).find(u'\uFFFD') != std::u16string::npos) {
        damaged = true;
        expected.push_back(bytes);
        continue;
      }
      expected.push_back(DeletedFirst(bytes, numbers, expectedCounts, expectedTold));
    }

    Told told;
    DeletionSink sink;
    sink.removed = [&](int32_t n, int count) { told.emplace_back(n, count); };
    std::vector<int> counts;
    ASSERT_EQ(DeleteRegnosFromIndex(numbers, log_, sink, &counts), damaged ? fs::kCannotOpen : 0);
    for (size_t b = 0; b < buckets.size(); ++b) {
      EXPECT_EQ(drive_.ReadBytes(buckets[b].first), expected[b]) << b;
    }
    EXPECT_EQ(counts, expectedCounts);
    EXPECT_EQ(told, expectedTold);
  }
}

// The order of two lines that begin with different digits and a comma is
// that of those bytes, the comma first, whatever follows them.
TEST(IndexDeletionOrder, LeadingNumbersDecideAsTheCollation) {
  const std::u16string kNumbers[] = {u"0", u"00", u"01", u"1", u"10", u"100", u"11", u"19", u"2", u"20",
                                     u"9", u"99", u"999999", u"1000000", u"12", u"123", u"1234"};
  const std::u16string kRests[] = {u"",        u"ab,1",    u"AB,1",    u"本棚,1",  u"ｱｲ,1",     u"ー,1",
                                   u"\"a,b\",1", u" a,1",    u",1",       u"-x,1",    u"\u0301a,1", u"纊,1",
                                   u"\uFFFD,1", u"0,1",    u"ab,0",    u"ア,1",    u"あ,1",     u"a\tb,1"};
  int checked = 0;
  for (const std::u16string& na : kNumbers) {
    for (const std::u16string& nb : kNumbers) {
      if (na == nb) continue;
      const std::u16string pa = na + u",", pb = nb + u",";
      const int expected = pa < pb ? -1 : 1;
      for (const std::u16string& ra : kRests) {
        for (const std::u16string& rb : kRests) {
          const int got = text::CompareText(pa + ra, pb + rb);
          EXPECT_EQ(got < 0 ? -1 : 1, expected) << text::ToUtf8(pa + ra) << " / " << text::ToUtf8(pb + rb);
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 80000);
}

// Lines dropped and removed in one bucket are told from the last in order
// to the first; a bucket in order with nothing removed keeps its file, one
// with a byte-order mark is read as marked and saved in CP932.
TEST_F(IndexDeletionTest, TellsRemovalsAndLeavesOrderedBucketsAlone) {
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98",
                    "5,ab,1\r\n10,ab,1\r\n5,aa,1\r\n7\r\n5,\"a b\",1\r\n6,ab,1,x\r\n10,ac,1\r\n");
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\99", "1,ac,1\r\n3,ac,1\r\n");
  drive_.WriteBytes(u"\\BXIDX\\97\\1\\98", "\xEF\xBB\xBF" "5,\xE6\x9C\xAC,1\r\n4,x,1\r\n");
  const ino_t ordered = Inode(u"\\BXIDX\\97\\0\\99");
  Told told;
  std::vector<std::u16string> folders;
  DeletionSink sink;
  sink.folder = [&](std::u16string_view f) { folders.emplace_back(f); };
  sink.removed = [&](int32_t n, int count) { told.emplace_back(n, count); };
  std::vector<int> counts;
  ASSERT_EQ(DeleteRegnosFromIndex({5, 10, 5}, log_, sink, &counts), 0);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\98"), "");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\99"), "1,ac,1\r\n3,ac,1\r\n");
  EXPECT_EQ(Inode(u"\\BXIDX\\97\\0\\99"), ordered);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\1\\98"), "4,x,1\r\n");
  // Sorted: "10,ab,1" "10,ac,1" "5,\"a b\",1" "5,aa,1" "5,ab,1", told from the end.
  EXPECT_EQ(told, (Told{{5, 1}, {5, 2}, {5, 3}, {10, 1}, {10, 2}, {5, 4}}));
  EXPECT_EQ(counts, (std::vector<int>{4, 2, 0}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"\\BXIDX\\97\\0", u"\\BXIDX\\97\\1"}));
}

}  // namespace
}  // namespace maintenance::index
