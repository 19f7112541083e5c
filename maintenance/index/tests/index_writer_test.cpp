#include "maintenance/index/index_writer.h"
#include "maintenance/index/index_build_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/write_batch.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/index/index_tree.h"
#include "runtime/files/result.h"
#include "testkit/two_processes.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/temp_drive.h"
#include "testkit/wait.h"

namespace maintenance::index {
namespace {

using Keys = std::vector<std::u16string>;

class IndexTreeTest : public ::testing::Test {
 protected:
  IndexTreeTest() {
    runtime::LogEnvironment env;
    env.LogLevel = 3;
    env.LogFieldMask = u"0111100";
    env.menuText = u"28";
    env.logDate = u"20200229";
    log_.SetEnvironment(env);
    drive_.WriteBytes(u"D:\\BXGYO\\BXLGS41\\keep", "");
    EXPECT_EQ(EnsureIndexRoot(), 0);
  }
  // The log's lines without their time.
  std::vector<std::u16string> LogLines() const {
    text::StringList lines;
    lines.LoadFromBytes(drive_.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20200229.log"));
    std::vector<std::u16string> out;
    for (const std::u16string& line : lines.Lines()) out.push_back(line.substr(line.find(u',') + 1));
    return out;
  }
  std::string Bucket(std::u16string_view path) const { return drive_.ReadBytes(path); }

  testkit::TempDrive drive_;
  runtime::OperationLog log_;
};

TEST(IndexTreeLayout, BucketPathsAndLines) {
  struct Case {
    std::u16string key, path;
  };
  const Case kCases[] = {
      {u"日本語", u"\\BXIDX\\101\\78\\44"},
      {u"ab", u"\\BXIDX\\97\\0\\98"},
      {u"山＊", u"\\BXIDX\\113\\126\\10"},
      {u"本棚", u"\\BXIDX\\44\\81\\90"},
      {u"a", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.key));
    EXPECT_EQ(runtime::BucketPath(c.key), c.path);
  }
  EXPECT_EQ(runtime::IndexLine(1000042, u"ab"), u"42,ab,1");
  EXPECT_EQ(runtime::StoredKey(u"㐀山"), u"?山");
}

TEST_F(IndexTreeTest, BucketBytes) {
  {
    IndexWriter writer;
    writer.WriteRecordKeys(42, {u"本棚"});
    ASSERT_EQ(writer.Flush(), 0);
  }
  const std::string shelf = testkit::FromHex("34 32 2C 96 7B 92 49 2C 31 0D 0A");
  EXPECT_EQ(Bucket(u"\\BXIDX\\44\\81\\90"), shelf);
  {
    IndexWriter writer;
    writer.WriteRecordKeys(1000042, {u"本棚"});
    ASSERT_EQ(writer.Flush(), 0);
  }
  EXPECT_EQ(Bucket(u"\\BXIDX\\44\\81\\90"), shelf);

  IndexWriter writer;
  writer.WriteRecordKeys(9, {u"zy" + std::u16string(53, u'a'), u"", u"x"});
  EXPECT_EQ(writer.AddIndexLine(9, u"a,b"), -1);
  EXPECT_EQ(writer.AddIndexLine(9, u"a b"), -1);
  EXPECT_EQ(writer.AddIndexLine(9, u"a\tb"), -1);
  EXPECT_EQ(writer.AddIndexLine(9, u"a"), -1);
  ASSERT_EQ(writer.Flush(), 0);
  EXPECT_EQ(Bucket(u"\\BXIDX\\122\\0\\121"), "9,zy" + std::string(48, 'a') + ",1\r\n");
  EXPECT_FALSE(drive_.Exists(u"\\BXIDX\\97\\0\\44"));  // "a,b" was refused

  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "1,ab,1\r\n7,ab,0\r\n8,ab,1\r\n7,abc,1\r\n");
  writer.WriteRecordKeys(7, {u"ab"});
  ASSERT_EQ(writer.Flush(), 0);
  EXPECT_EQ(Bucket(u"\\BXIDX\\97\\0\\98"), "1,ab,1\r\n7,ab,1\r\n8,ab,1\r\n7,abc,1\r\n");
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "7,abc,1\r\n");
  writer.WriteRecordKeys(7, {u"ab"});
  ASSERT_EQ(writer.Flush(), 0);
  EXPECT_EQ(Bucket(u"\\BXIDX\\97\\0\\98"), "7,abc,1\r\n7,ab,1\r\n");

  // A unit outside CP932 is stored as "?", and writing it again replaces.
  for (int run = 0; run < 2; ++run) {
    writer.WriteRecordKeys(3, {u"㐀山"});
    ASSERT_EQ(writer.Flush(), 0);
  }
  EXPECT_EQ(Bucket(u"\\BXIDX\\0\\56\\113"), testkit::FromHex("33 2C 3F 8E 52 2C 31 0D 0A"));
}

TEST_F(IndexTreeTest, NoImplicitRootAndFailuresNameTheSmallestNumber) {
  std::filesystem::remove_all(drive_.Host(runtime::kIndexRoot));
  IndexWriter writer;
  writer.WriteRecordKeys(30, {u"ab"});
  writer.WriteRecordKeys(12, {u"ab"});
  EXPECT_LT(writer.Flush(), 0);
  ASSERT_EQ(writer.Failures().size(), 1u);
  EXPECT_EQ(writer.Failures()[0].bucket, u"\\BXIDX\\97\\0\\98");
  EXPECT_EQ(writer.Failures()[0].smallestRegno, 12);
  EXPECT_FALSE(drive_.Exists(runtime::kIndexRoot));
}

TEST_F(IndexTreeTest, LookUpReadsWhatTheWriterWrote) {
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "5,abc,1\r\n6,ab\r\n7,xabx,1\r\n8,ab,1,9\r\n9,zz,1\r\n");
  std::vector<runtime::IndexHit> hits;
  ASSERT_EQ(runtime::LookUpIndex(u"ab", hits), 0);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].number, 5);
  EXPECT_EQ(hits[0].key, u"abc");
  EXPECT_EQ(hits[1].number, 7);
  EXPECT_EQ(runtime::LookUpIndex(u"zq", hits), -1);
  EXPECT_TRUE(hits.empty());

  // Line ends of every kind, the key in the number field or twice in a
  // line, and a bucket with a byte-order mark read as a list reads it.
  struct Case {
    const char* name;
    std::u16string key, path;
    std::string bytes;
    std::vector<int32_t> numbers;
  };
  const Case kCases[] = {
      {"line ends", u"ab", u"\\BXIDX\\97\\0\\98", "1,ab,1\r2,xab,1\n3,cd,1\r\n4,abab,1", {1, 2, 4}},
      {"number field", u"12", u"\\BXIDX\\49\\0\\50", "12,99,1\r\n5,123,1\r\n12,x12,1,\r\n", {5}},
      {"marked", u"ab", u"\\BXIDX\\97\\0\\98", "\xEF\xBB\xBF" "8,ab,1\r\n9,b,1\r\n", {8}},
      {"kanji", u"本棚", u"\\BXIDX\\44\\81\\90", text::ToCp932(u"3,本棚,1\r\n4,大本棚,1\r\n5,本,1\r\n"), {3, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    drive_.WriteBytes(c.path, c.bytes);
    ASSERT_EQ(runtime::LookUpIndex(c.key, hits), 0);
    std::vector<int32_t> numbers;
    for (const runtime::IndexHit& hit : hits) numbers.push_back(hit.number);
    EXPECT_EQ(numbers, c.numbers);
  }
  // Keys of printable ASCII are stored as they stand.
  for (char16_t c = 0x21; c < 0x7F; ++c) {
    const std::u16string key{u'a', c};
    EXPECT_EQ(runtime::StoredKey(key), key);
  }
}

// Adding one line at a time, as the tree was first written.
void AddOneLine(int32_t regno, std::u16string key) {
  if (key.size() < 2) return;
  if (key.size() > 50) key.resize(50);
  const std::u16string path = runtime::BucketPath(key);
  const std::u16string line = runtime::IndexLine(regno, runtime::StoredKey(key));
  const std::u16string probe = line.substr(0, line.size() - 1);
  fs::CreateDirectories(path.substr(0, path.rfind(u'\\')));
  text::StringList lines;
  fs::LoadStringList(path, lines);
  bool replaced = false;
  for (int i = 0; i < lines.Count() && !replaced; ++i) {
    if (lines[i].rfind(probe, 0) == 0) {
      lines[i] = line;
      replaced = true;
    }
  }
  if (!replaced) lines.Add(line);
  fs::SaveStringList(path, lines);
}

std::map<std::string, std::string> Tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::filesystem::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST_F(IndexTreeTest, BufferedWritesEqualOneLineAtATime) {
  std::mt19937 random(4101);
  const std::u16string alphabet = u"abア本日㐀〜";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<std::pair<int32_t, Keys>> records;
  for (int r = 0; r < 40; ++r) {
    Keys keys;
    for (int k = pick(0, 6); k > 0; --k) {
      std::u16string key;
      for (int n = pick(0, 4); n > 0; --n) key += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
      keys.push_back(key);
    }
    records.emplace_back(pick(1, 20) + (pick(0, 1) ? 1000000 : 0), keys);
  }
  const std::filesystem::path root = drive_.Host(runtime::kIndexRoot);
  for (int pass = 0; pass < 2; ++pass) {  // an empty tree, then one holding the same numbers
    const auto before = Tree(root);
    for (const auto& [regno, keys] : records) {
      for (const std::u16string& key : keys) AddOneLine(regno, key);
    }
    const auto expected = Tree(root);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const auto& [name, bytes] : before) drive_.WriteBytes(u"\\BXIDX\\" + text::FromUtf8(name), bytes);
    IndexWriter writer(4096);  // a small budget: several flushes
    for (const auto& [regno, keys] : records) writer.WriteRecordKeys(regno, keys);
    ASSERT_EQ(writer.Flush(), 0);
    EXPECT_EQ(Tree(root), expected) << pass;
  }
}

// A tree laid out from (bucket path, bytes), written through the buffered
// writer and one line at a time: both trees, for comparing.
struct Written {
  std::map<std::string, std::string> buffered, oneByOne;
  int flushes = 0;
};

Written WriteBothWays(testkit::TempDrive& drive, const std::vector<std::pair<std::u16string, std::string>>& before,
                      const std::vector<std::pair<int32_t, Keys>>& records, size_t budget) {
  const std::filesystem::path root = drive.Host(runtime::kIndexRoot);
  auto layOut = [&] {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const auto& [path, bytes] : before) drive.WriteBytes(path, bytes);
  };
  Written out;
  layOut();
  for (const auto& [regno, keys] : records) {
    for (const std::u16string& key : keys) AddOneLine(regno, key);
  }
  out.oneByOne = Tree(root);
  layOut();
  {
    IndexWriter writer(budget);
    for (const auto& [regno, keys] : records) writer.WriteRecordKeys(regno, keys);
    EXPECT_EQ(writer.Flush(), 0);
    out.flushes = writer.Flushes();
  }
  out.buffered = Tree(root);
  return out;
}

// Old buckets merged on their bytes: lines of the same numbers, lines taken
// in place, and characters whose bytes alone would mislead: a character the
// code page also spells otherwise (Ⅱ as FA 4B, saved as 87 55), a lead byte
// before a comma, a byte-order mark, half-width katakana, ASCII trail bytes.
TEST_F(IndexTreeTest, MergingIntoOldBucketsOnTheirBytes) {
  const std::u16string ab = u"\\BXIDX\\97\\0\\98";
  const std::u16string roman = runtime::BucketPath(u"Ⅱ数");
  const std::u16string kana = runtime::BucketPath(u"ｱｲ");
  const std::u16string a = runtime::BucketPath(u"アb");
  const std::string romanIbm = "\xFA\x4B" + text::ToCp932(u"数");
  const std::string romanNec = "\x87\x55" + text::ToCp932(u"数");
  struct Case {
    const char* name;
    std::u16string path;
    std::string before;
    std::vector<std::pair<int32_t, Keys>> records;
    std::string after;
  };
  const Case kCases[] = {
      {"same numbers", ab, "7,ab,1\r\n8,abc,1\r\n", {{7, {u"ab", u"abc"}}, {8, {u"abc"}}},
       "7,ab,1\r\n8,abc,1\r\n7,abc,1\r\n"},
      {"taken in place", ab, "1,ab,1\r\n7,ab,0\r\n7,ab,9,x\r\n9,ab\r\n", {{7, {u"ab"}}, {9, {u"ab"}}},
       "1,ab,1\r\n7,ab,1\r\n7,ab,9,x\r\n9,ab\r\n9,ab,1\r\n"},
      {"line ends and blank lines", ab, "3,ab,0\r\n\r\n4,ab,0\n5,ab,0\r6,ab,0", {{4, {u"ab"}}, {6, {u"ab"}}},
       "3,ab,0\r\n\r\n4,ab,1\r\n5,ab,0\r\n6,ab,1\r\n"},
      {"another spelling", roman, "5," + romanIbm + ",0\r\n6," + romanIbm + ",1\r\n", {{5, {u"Ⅱ数"}}},
       "5," + romanNec + ",1\r\n6," + romanNec + ",1\r\n"},
      {"byte-order mark", ab, "\xEF\xBB\xBF" "7,ab,0\r\n", {{7, {u"ab"}}}, "7,ab,1\r\n"},
      {"half-width katakana", kana, text::ToCp932(u"2,ｱｲ,0\r\n2,ｱｲｳ,1\r\n"), {{2, {u"ｱｲ"}}},
       text::ToCp932(u"2,ｱｲ,1\r\n2,ｱｲｳ,1\r\n")},
      {"trail bytes of ASCII", a, text::ToCp932(u"4,アb,0\r\n4,Ab,0\r\n"), {{4, {u"アb"}}},
       text::ToCp932(u"4,アb,1\r\n4,Ab,0\r\n")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Written w = WriteBothWays(drive_, {{c.path, c.before}}, c.records, IndexWriter::kDefaultBudget);
    EXPECT_EQ(w.buffered, w.oneByOne);
    EXPECT_EQ(Bucket(c.path), c.after);
  }
}

// A catalogue in ascending numbers with repeated keys in a record and
// numbers met again past 1000000: a budget so small that it flushes every
// few lines gives the tree of one flush, which is the tree of one line at
// a time, on an empty tree and on one holding the same numbers.
TEST_F(IndexTreeTest, SmallBudgetsGiveTheTreeOfOneFlush) {
  std::mt19937 random(4104);
  const std::u16string alphabet = u"abアｱ本日Ⅱ数㐀";
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<std::pair<int32_t, Keys>> records;
  for (int r = 1; r <= 120; ++r) {
    Keys keys;
    for (int k = pick(0, 8); k > 0; --k) {
      std::u16string key;
      for (int n = pick(2, 3); n > 0; --n) key += alphabet[static_cast<size_t>(pick(0, alphabet.size() - 1))];
      keys.push_back(key);
      if (pick(0, 3) == 0) keys.push_back(key);
    }
    records.emplace_back(r <= 100 ? r : 1000000 + r - 60, keys);
  }
  std::vector<std::pair<std::u16string, std::string>> before;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const Written one = WriteBothWays(drive_, before, records, IndexWriter::kDefaultBudget);
    EXPECT_EQ(one.flushes, 1);
    EXPECT_EQ(one.buffered, one.oneByOne);
    const Written many = WriteBothWays(drive_, before, records, 1024);
    EXPECT_GT(many.flushes, 10);
    EXPECT_EQ(many.buffered, one.buffered);
    for (const auto& [name, bytes] : one.buffered) before.emplace_back(u"\\BXIDX\\" + text::FromUtf8(name), bytes);
  }
}

// A bucket larger than the budget leaves the lines a third of it: a few
// flushes more, not one per line.
TEST_F(IndexTreeTest, AHugeBucketDoesNotFlushEveryLine) {
  std::string huge;
  for (int n = 1; n <= 4000; ++n) huge += std::to_string(n) + ",ab,1\r\n";  // about 40 KB
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", huge);
  IndexWriter writer(size_t{64} << 10);
  writer.WriteRecordKeys(5000, {u"ab"});
  ASSERT_EQ(writer.Flush(), 0);  // reads the huge bucket
  for (int n = 5001; n <= 7000; ++n) writer.WriteRecordKeys(n, {u"ab", u"cd"});
  ASSERT_EQ(writer.Flush(), 0);
  EXPECT_LT(writer.Flushes(), 10);
  const std::string bucket = Bucket(u"\\BXIDX\\97\\0\\98");
  EXPECT_EQ(std::count(bucket.begin(), bucket.end(), '\n'), 6001);
  EXPECT_EQ(bucket.substr(0, huge.size()), huge);
}

TEST_F(IndexTreeTest, DeletingNumbers) {
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "12,ab,1\r\n3,ab,1\r\n6\r\n");
  drive_.WriteBytes(u"\\BXIDX\\99\\0\\100", "8,cd,1\r\n15,cd,1\r\n");
  drive_.WriteBytes(u"\\BXIDX\\mkindexlog_2020229.txt", "x");
  std::vector<std::pair<int32_t, int>> shown;
  std::vector<std::u16string> folders;
  DeletionSink sink;
  sink.folder = [&](std::u16string_view f) { folders.emplace_back(f); };
  sink.removed = [&](int32_t n, int count) { shown.emplace_back(n, count); };
  DeleteRegnoFromIndex(12, log_, sink);
  EXPECT_EQ(Bucket(u"\\BXIDX\\97\\0\\98"), "3,ab,1\r\n");
  EXPECT_EQ(Bucket(u"\\BXIDX\\99\\0\\100"), "15,cd,1\r\n8,cd,1\r\n");  // sorted, nothing removed
  EXPECT_EQ(shown, (std::vector<std::pair<int32_t, int>>{{12, 1}}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"\\BXIDX\\97\\0", u"\\BXIDX\\99\\0"}));
  EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"28,301,008,インデックス個別削除,12,,"}));

  std::vector<int> counts;
  EXPECT_EQ(DeleteRegnosFromIndex({3, 15, 8}, log_, {}, &counts), 0);
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Bucket(u"\\BXIDX\\97\\0\\98"), "");
  EXPECT_EQ(Bucket(u"\\BXIDX\\99\\0\\100"), "");
  EXPECT_TRUE(drive_.Exists(u"\\BXIDX\\99\\0\\100"));
  EXPECT_EQ(LogLines().size(), 4u);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\mkindexlog_2020229.txt"), "x");
}

TEST_F(IndexTreeTest, ClearingTheTree) {
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "1,ab,1\r\n");
  drive_.WriteBytes(u"\\BXIDX\\mkindexlog_2020229.txt", "x");
  EXPECT_EQ(ClearIndexTree(log_), 0);
  EXPECT_TRUE(drive_.Exists(runtime::kIndexRoot));
  EXPECT_TRUE(std::filesystem::is_empty(drive_.Host(runtime::kIndexRoot)));
  EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"28,002,008,インデックス初期化,-,,"}));

  // A removal that fails: the record of the failure, and its code.
  EXPECT_EQ(ClearIndexTree(log_, [](std::u16string_view) { return fs::kCannotOpen; }), fs::kCannotOpen);
  EXPECT_EQ(LogLines().back(), u"28,002,008,インデックス初期化失敗,-2,,");

  std::filesystem::remove_all(drive_.Host(runtime::kIndexRoot));
  const size_t records = LogLines().size();
  EXPECT_EQ(ClearIndexTree(log_), 0);
  EXPECT_FALSE(drive_.Exists(runtime::kIndexRoot));
  EXPECT_EQ(LogLines().size(), records);
}

TEST_F(IndexTreeTest, ClearingTheNationalTree) {
  for (const char16_t* file : {u"\\BXZSX\\12\\34\\5", u"\\BXZSX\\12\\34\\77", u"\\BXZSX\\00\\99\\0"}) {
    drive_.WriteBytes(file, "x");
  }
  std::vector<std::u16string> shown;
  EXPECT_EQ(ClearNationalIndex(log_, [&](std::u16string_view f) { shown.emplace_back(f); }), 0);
  for (const char16_t* file : {u"\\BXZSX\\12\\34\\5", u"\\BXZSX\\12\\34\\77", u"\\BXZSX\\00\\99\\0"}) {
    EXPECT_FALSE(drive_.Exists(file)) << text::ToUtf8(file);
  }
  EXPECT_TRUE(drive_.Exists(u"\\BXZSX\\12\\34"));
  EXPECT_TRUE(drive_.Exists(u"\\BXZSX\\00\\99"));
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(drive_.Exists(u"\\BXZSX\\" + text::ZeroPad(i, 2))) << i;
  }
  ASSERT_EQ(shown.size(), 100u);
  EXPECT_EQ(shown.front(), u"\\BXZSX\\00");
  EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"28,003,008,全国書誌インデックス初期化,-,,"}));
}

// A bucket that does not read as a bucket's text (random bytes, a NUL, a
// lead byte with no trail) keeps its bytes through a build and a deletion;
// the build lists it, the deletion names it in the log, and the other
// buckets are written still.
// However the tree's folders stand before a flush, the writer adds its
// line where the folders let it and fails the bucket (naming it) where a
// file stands in a folder's place, leaving that file and every other
// bucket as they were; a bucket it rewrites keeps its mode.
TEST_F(IndexTreeTest, TheTreeAsAFlushFindsIt) {
  namespace sfs = std::filesystem;
  const std::u16string ab = u"\\BXIDX\\97\\0\\98";
  const std::u16string other = u"\\BXIDX\\97\\0\\99";
  struct Case {
    const char* name;
    std::function<void()> lay;
    bool fails;
    std::string bucket;  // ab afterwards ("" for none)
  };
  auto file = [&](std::u16string_view path, std::string_view bytes) {
    return [this, path = std::u16string(path), bytes = std::string(bytes)] { drive_.WriteBytes(path, bytes); };
  };
  auto folder = [&](std::u16string_view path) {
    return [this, path = std::u16string(path)] { sfs::create_directories(drive_.Host(path)); };
  };
  const Case kCases[] = {
      {"an empty tree", [] {}, false, "5,ab,1\r\n"},
      {"its first folder only", folder(u"\\BXIDX\\97"), false, "5,ab,1\r\n"},
      {"its folder with another bucket", file(other, "1,ac,1\r\n"), false, "5,ab,1\r\n"},
      {"its bucket", file(ab, "1,ab,1\r\n"), false, "1,ab,1\r\n5,ab,1\r\n"},
      {"a file in its folder's place", file(u"\\BXIDX\\97\\0", "x"), true, ""},
      {"a file in its first folder's place", file(u"\\BXIDX\\97", "x"), true, ""},
      {"a folder in its place", folder(ab), true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sfs::remove_all(drive_.Host(runtime::kIndexRoot));
    ASSERT_EQ(EnsureIndexRoot(), 0);
    drive_.WriteBytes(u"\\BXIDX\\120\\0\\121", "1,xy,1\r\n");
    c.lay();
    std::map<std::string, std::string> before;
    for (const auto& e : sfs::recursive_directory_iterator(drive_.Host(runtime::kIndexRoot))) {
      if (e.is_regular_file()) before[e.path().string()] = testkit::HostBytes(e.path());
    }
    if (sfs::is_regular_file(drive_.Host(ab))) sfs::permissions(drive_.Host(ab), sfs::perms(0640));
    IndexWriter writer;
    writer.WriteRecordKeys(5, {u"ab", u"xy"});
    const int rc = writer.Flush();
    EXPECT_EQ(rc < 0, c.fails) << rc;
    if (c.fails) {
      ASSERT_EQ(writer.Failures().size(), 1u);
      EXPECT_EQ(writer.Failures()[0].bucket, ab);
      EXPECT_EQ(writer.Failures()[0].smallestRegno, 5);
    }
    EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\120\\0\\121"), "1,xy,1\r\n5,xy,1\r\n");
    if (!c.bucket.empty()) {
      EXPECT_EQ(Bucket(ab), c.bucket);
      if (before.count(drive_.Host(ab).string()) != 0) {
        EXPECT_EQ(sfs::status(drive_.Host(ab)).permissions() & sfs::perms::all, sfs::perms(0640));
      }
    }
    for (const auto& [host, bytes] : before) {
      if (host != drive_.Host(ab).string() && host != drive_.Host(u"\\BXIDX\\120\\0\\121").string()) {
        EXPECT_EQ(testkit::HostBytes(host), bytes) << host;
      }
    }
  }
}

TEST_F(IndexTreeTest, DamagedBucketsStayAsTheyWere) {
  const std::u16string ab = u"\\BXIDX\\97\\0\\98";
  std::string random(300, '\0');
  std::mt19937 bytes(42);
  for (char& b : random) b = static_cast<char>(bytes());
  struct Case {
    const char* name;
    std::string before;
  };
  const Case kCases[] = {
      {"random bytes", random},
      {"a NUL", std::string("5,ab,1\r\n6,a\0b,1\r\n", 18)},
      {"a lead byte before a comma", "5,ab\x83,1\r\n5,ab,0\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    drive_.WriteBytes(ab, c.before);
    drive_.WriteBytes(u"\\BXIDX\\99\\0\\100", "8,cd,1\r\n");
    IndexWriter writer(1024);  // through put-aside runs too
    for (int32_t n = 10; n < 60; ++n) writer.WriteRecordKeys(n, {u"ab", u"cd"});
    EXPECT_EQ(writer.Flush(), 0);
    EXPECT_EQ(writer.DamagedBuckets(), std::vector<std::u16string>{ab});
    EXPECT_EQ(Bucket(ab), c.before);
    const std::string cd = Bucket(u"\\BXIDX\\99\\0\\100");
    EXPECT_EQ(std::count(cd.begin(), cd.end(), '\n'), 51);

    std::vector<std::u16string> told;
    DeletionSink sink;
    sink.damaged = [&](std::u16string_view bucket) { told.emplace_back(bucket); };
    EXPECT_EQ(DeleteRegnosFromIndex({5, 8}, log_, sink), fs::kCannotOpen);
    EXPECT_EQ(told, std::vector<std::u16string>{ab});
    EXPECT_EQ(Bucket(ab), c.before);
    EXPECT_EQ(LogLines().back(), u"28,301,008,インデックスファイル破損,\\BXIDX\\97\\0\\98,,");
    std::string other = "\n";
    other.append(Bucket(u"\\BXIDX\\99\\0\\100"));
    EXPECT_EQ(other.find("\n8,cd,1\r\n"), std::string::npos);
  }
}

// The tree's guard: another holder's is waited for and not had after the
// wait (told who holds it), a leftover of a killed writer is broken once
// the taker saw it unchanged for the stale time (its file time, old or
// new, says nothing), this process's own is taken back, a held one is kept
// fresh by its keeper as the clock moves, and a release leaves no file.
TEST_F(IndexTreeTest, TheTreeGuard) {
  const std::filesystem::path guardFile = drive_.Host(runtime::kIndexGuardFile);
  auto fake = std::make_shared<proc::FakeClock>(text::DateTime{2020, 2, 29, 10, 0, 0, 0});
  proc::SetClock(fake);
  drive_.WriteBytes(runtime::kIndexGuardFile, "7,1\r\n");
  (void)guardFile;
  // Another writer's guard, kept fresh as its holder does: its count moves.
  int refreshes = 0;
  auto young = [&] { drive_.WriteBytes(runtime::kIndexGuardFile, "7,1\r\n" + std::to_string(++refreshes) + "\r\n"); };
  {
    runtime::IndexTreeGuard guard(3);
    guard.waitMs = 2000;
    std::vector<std::u16string> told;
    // Its holder keeps it young all through the wait, however slow the run.
    guard.waiting = [&](std::u16string_view holder) {
      told.emplace_back(holder);
      young();
    };
    young();
    EXPECT_EQ(guard.Take(), runtime::kLockNotObtained);
    EXPECT_FALSE(guard.Held());
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front(), u"7,1");
    EXPECT_EQ(told.back(), u"");
    EXPECT_EQ(WaitingForTreeText(told.front()), u"端末7がインデックスを更新中です。終わるのを待っています・・・");

    // A writer that waited past the wait fails its buckets, and says why.
    IndexWriter writer;
    writer.guardWaitMs = 500;
    writer.guardWaiting = [&](std::u16string_view) { young(); };
    writer.WriteRecordKeys(5, {u"ab"});
    young();
    EXPECT_EQ(writer.Flush(), runtime::kLockNotObtained);
    ASSERT_EQ(writer.Failures().size(), 1u);
    EXPECT_EQ(writer.Failures()[0].smallestRegno, 5);
    EXPECT_FALSE(drive_.Exists(u"\\BXIDX\\97\\0\\98"));
    DeletionSink sink;
    sink.guardWaitMs = 500;
    sink.waiting = [&](std::u16string_view) { young(); };
    drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "5,ab,1\r\n");
    young();
    EXPECT_EQ(DeleteRegnosFromIndex({5}, log_, sink), runtime::kLockNotObtained);
    EXPECT_EQ(Bucket(u"\\BXIDX\\97\\0\\98"), "5,ab,1\r\n");
    EXPECT_EQ(LogLines().back(), u"28,301,803,排他制御タイムオーバー,インデックス,,");

    // Left by a killed writer: no longer changing, so broken once the
    // taker's clock (moved by its polls) passed the stale time.
    const int64_t from = fake->MonotonicMs();
    guard.waitMs = 10000;
    guard.waiting = nullptr;
    EXPECT_EQ(guard.Take(), 0);
    EXPECT_GE(fake->MonotonicMs() - from, runtime::kIndexGuardStaleMs);
    EXPECT_TRUE(guard.Held());
    EXPECT_TRUE(drive_.ReadBytes(runtime::kIndexGuardFile).starts_with("3," + std::to_string(::getpid()) + "\r\n"));
    // Kept fresh while held: its keeper refreshes once the clock says so.
    const std::string held = drive_.ReadBytes(runtime::kIndexGuardFile);
    fake->AdvanceMs(1500);
    EXPECT_TRUE(testkit::WaitUntil([&] { return drive_.ReadBytes(runtime::kIndexGuardFile) != held; }))
        << "the keeper's refresh";
    EXPECT_EQ(guard.KeepAlive(), 0);
    // This process's own (a run that stopped inside) is its again.
    runtime::IndexTreeGuard again(3);
    EXPECT_EQ(again.Take(), 0);
    again.Release();
    EXPECT_FALSE(drive_.Exists(runtime::kIndexGuardFile));
    guard.Release();
  }
  proc::SetClock(nullptr);
}

// Two writers adding ranges of numbers to an existing tree at once, and a
// third deleting numbers meanwhile, as processes: no line is lost, none is
// doubled, and the tree holds the lines of one writer after the other (in
// each bucket's order as their turns fell).
TEST_F(IndexTreeTest, WritersAtOnceLoseNoLine) {
  const std::u16string units = u"あいうえおかきくけこさしすせそ";
  auto keysOf = [&](int32_t n) {
    Keys keys;
    for (int k = 0; k < 1; ++k) {
      keys.push_back(std::u16string{units[(n + 3 * k) % units.size()], units[(n / 7 + k) % units.size()]} + u"本");
    }
    return keys;
  };
  // bucket path -> its lines
  std::map<std::u16string, std::multiset<std::string>> expected;
  auto add = [&](int32_t n, const Keys& keys) {
    for (const std::u16string& key : keys) {
      expected[runtime::BucketPath(key)].insert(text::ToCp932(runtime::IndexLine(n, key)));
    }
  };
  {
    IndexWriter writer;
    for (int32_t n = 1; n <= 20000; ++n) {
      writer.WriteRecordKeys(n, keysOf(n));
      add(n, keysOf(n));
    }
    ASSERT_EQ(writer.Flush(), 0);
  }
  auto tree = [&] {
    std::map<std::u16string, std::multiset<std::string>> lines;
    for (const auto& [name, bytes] : Tree(drive_.Host(runtime::kIndexRoot))) {
      std::u16string path = u"\\BXIDX\\" + text::FromUtf8(name);
      std::replace(path.begin(), path.end(), u'/', u'\\');
      std::multiset<std::string>& set = lines[path];
      for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        set.insert(bytes.substr(at, end - at));
        at = end + 2;
      }
    }
    return lines;
  };
  int32_t next = 20001;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    // Numbers of this round, and a key only this round has (a new bucket
    // both writers make).
    const int32_t from = next, middle = next + 40, to = next + 80;
    next = to;
    const std::u16string fresh{static_cast<char16_t>(u'ア' + round), u'x'};
    auto keys = [&](int32_t n) {
      Keys k = keysOf(n);
      k.push_back(fresh);
      return k;
    };
    std::vector<int32_t> gone;
    for (int k = 0; k < 3; ++k) gone.push_back(1 + (round * 397 + k * 6673) % 20000);
    testkit::RunAtOnce(3, [&](int child) {
      int rc = 0;
      if (child < 2) {
        IndexWriter writer;
        for (int32_t n = child == 0 ? from : middle; n < (child == 0 ? middle : to); ++n) {
          writer.WriteRecordKeys(n, keys(n));
        }
        rc = writer.Flush();
      } else {
        rc = DeleteRegnosFromIndex(gone, log_, {});
      }
      return rc == 0 ? 0 : 1;
    });
    // The buckets this round wrote or deleted from, then at the end all.
    std::set<std::u16string> touched;
    for (int32_t n = from; n < to; ++n) {
      add(n, keys(n));
      for (const std::u16string& key : keys(n)) touched.insert(runtime::BucketPath(key));
    }
    for (auto& [path, lines] : expected) {
      for (auto it = lines.begin(); it != lines.end();) {
        const int32_t n = std::stoi(*it);
        const bool deleted = std::find(gone.begin(), gone.end(), n) != gone.end();
        if (deleted) touched.insert(path);
        it = deleted ? lines.erase(it) : std::next(it);
      }
    }
    for (const std::u16string& path : touched) {
      std::multiset<std::string> lines;
      const std::string bytes = Bucket(path);
      for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        lines.insert(bytes.substr(at, end - at));
        at = end + 2;
      }
      ASSERT_EQ(lines, expected[path]) << text::ToUtf8(path);
    }
    EXPECT_FALSE(drive_.Exists(runtime::kIndexGuardFile));
  }
  EXPECT_EQ(tree(), expected);
}

// Lines in one bucket after writers that ran at once.
std::multiset<std::string> LinesOf(const std::string& bytes) {
  std::multiset<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    lines.insert(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A slow drive: each flush outlasts the guard's stale time (by the clock
// the test moves: each sync waits 400 ms of it, the guard is stale after
// 150). A flush's renames land while its writer still holds the guard, kept
// fresh by its keeper, so the second writer never reads a bucket the first
// is about to replace. The clock moves only once each live guard has been
// refreshed, so the verdict does not hang on how fast a thread is run.
TEST_F(IndexTreeTest, FlushesSlowerThanTheGuardsStaleTimeLoseNoLine) {
  const std::u16string key = u"あい";
  {
    IndexWriter writer;  // a bucket there: each writer rewrites it
    writer.WriteRecordKeys(99, {key});
    ASSERT_EQ(writer.Flush(), 0);
  }
  runtime::SetIndexGuardStaleMs(150);
  auto clock = std::make_shared<proc::SteppedClock>(text::DateTime{2020, 2, 29, 10, 0, 0, 0});
  const int driver = clock->StartDriving(15, 50, {drive_.Host(runtime::kIndexGuardFile).string()});
  testkit::RunTwoAtOnce([&](int child) {
    proc::SetClock(clock);
    fs::host::SetSyncHook([] { proc::TheClock().SleepMs(400); });
    IndexWriter writer;
    writer.WriteRecordKeys(100 + child, {key});
    return writer.Flush() == 0 ? 0 : 1;
  });
  proc::SteppedClock::StopDriving(driver);
  runtime::SetIndexGuardStaleMs(0);
  EXPECT_EQ(LinesOf(Bucket(runtime::BucketPath(key))),
            (std::multiset<std::string>{text::ToCp932(runtime::IndexLine(99, key)),
                                        text::ToCp932(runtime::IndexLine(100, key)),
                                        text::ToCp932(runtime::IndexLine(101, key))}));
  EXPECT_FALSE(drive_.Exists(runtime::kIndexGuardFile));
}

// Runs `stalled` in a child that stops itself (SIGSTOP) where it says, then
// `meanwhile` here, then lets the child go on; the child's exit code.
int StallWhile(const std::function<int(const std::function<void()>& stall)>& stalled,
               const std::function<void()>& meanwhile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    proc::SetClock(nullptr);
    _exit(stalled([] { ::raise(SIGSTOP); }));
  }
  int status = 0;
  // Stopped where it chose: its refreshes have stopped for as long as we like.
  if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return -1;
  meanwhile();
  ::kill(pid, SIGCONT);
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Writer A rewrites a bucket (held back), then stalls past the guard's
// stale time; writer B finds the guard unchanged for that long (by B's
// clock, which its waits move), breaks it and adds its line. When A goes
// on, its next look and its release tell it the guard is lost: nothing of
// A's lands, B's line stays, and A never takes the guard back to go on.
TEST_F(IndexTreeTest, AWriterWhoseGuardWasBrokenInAStallLandsNothing) {
  const std::u16string key = u"あい";
  const std::u16string bucket = runtime::BucketPath(key);
  const std::string old = text::ToCp932(runtime::IndexLine(99, key)) + "\r\n";
  const std::string aLine = text::ToCp932(runtime::IndexLine(100, key)) + "\r\n";
  const std::string bLine = text::ToCp932(runtime::IndexLine(101, key)) + "\r\n";
  auto clock = std::make_shared<proc::FakeClock>(text::DateTime{2020, 2, 29, 10, 0, 0, 0});
  struct Case {
    const char* name;
    bool inTheCommit;  // A stalls in its commit's sync, else between buckets
  };
  for (const Case c : {Case{"between buckets", false}, Case{"in the commit's sync", true}}) {
    SCOPED_TRACE(c.name);
    drive_.WriteBytes(bucket, old);
    const int a = StallWhile(
        [&](const std::function<void()>& stall) {
          if (c.inTheCommit) {
            // The whole writer: its flush fails and says so.
            bool once = false;
            fs::host::SetSyncHook([&] {
              if (!once && drive_.Exists(runtime::kIndexGuardFile)) once = true, stall();
            });
            IndexWriter writer;
            writer.WriteRecordKeys(100, {key});
            const int rc = writer.Flush();
            return rc == runtime::kLockLost && !writer.Failures().empty() ? 0 : 10 + (rc < 0 ? -rc % 100 : rc);
          }
          fs::WriteBatch batch;
          runtime::IndexTreeGuard guard(1, &batch);
          if (guard.Take() != 0) return 2;
          std::string bytes;
          if (runtime::ReadIndexBucket(bucket, bytes) != 0) return 3;
          if (guard.Write(bucket, bytes + aLine) != 0) return 4;
          stall();
          // Its keeper may not have looked yet: the guard is never taken
          // again, and the commit looks before any rename.
          const int kept = guard.KeepAlive();
          if (kept != 0 && kept != runtime::kLockLost) return 5;
          if (drive_.Exists(runtime::kIndexGuardFile)) return 6;
          const int wrote = guard.Write(bucket, bytes + aLine + aLine);
          if (wrote != 0 && wrote != runtime::kLockLost) return 6;
          if (guard.Release() != runtime::kLockLost) return 7;
          if (guard.Take() != runtime::kLockLost) return 8;
          return batch.Close() == runtime::kLockLost ? 0 : 9;
        },
        [&] {
          proc::SetClock(clock);
          IndexWriter writer;
          writer.terminal = 2;
          writer.WriteRecordKeys(101, {key});
          EXPECT_EQ(writer.Flush(), 0);
          proc::SetClock(nullptr);
        });
    fs::host::SetSyncHook({});
    EXPECT_EQ(a, 0) << "A reports the lost guard at its next look and release";
    EXPECT_EQ(LinesOf(Bucket(bucket)), LinesOf(old + bLine)) << "B's line kept, nothing of A's";
    EXPECT_FALSE(drive_.Exists(runtime::kIndexGuardFile));
    for (const auto& e : std::filesystem::directory_iterator(drive_.Host(bucket).parent_path()))
      EXPECT_FALSE(fs::host::IsTempName(e.path().filename().string())) << "A's held-back rewrite dropped";
  }
}

}  // namespace
}  // namespace maintenance::index
