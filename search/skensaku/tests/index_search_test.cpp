// The index search on a fixture tree, states and holdings records written
// in code: scores, merge and cap, the MaxHits cut, titles and the filters.
#include "search/skensaku/index_search.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "search/skensaku/hit_records.h"
#include "search/skensaku/search_keys.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

using testkit::Cp932Lines;

class IndexSearchTest : public ::testing::Test {
 protected:
  IndexSearchTest() {
    for (std::u16string_view f : {u"D:\\BXIDX", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41"})
      std::filesystem::create_directories(drive.Host(f));
    // A bucket line is registration number, key and a last field. Record 3 stands twice in this
    // bucket, under xyz and xy, so that a search for xy meets it twice.
    Bucket(u"xy", {u"3,xyz,1", u"3,xy,1", u"8,xy,1", u"12,xyw,1"});
    Bucket(u"pq", {u"8,pq,1", u"12,pqr,1"});
    Bucket(u"rs", {u"12,rs,1", u"20,rst,1"});
    // Record 20 is discarded and gets no holdings record; record 3 below gets one without a title.
    // These two give the rows that show a notice instead of a title.
    State(3, 1), State(8, 1), State(12, 1), State(20, 4);
    // EXPECT rather than ASSERT, since googletest's fatal checks cannot be used in a constructor.
    EXPECT_EQ(runtime::WriteHoldingRecord(3, runtime::RecordTextBuilder(3).Add(u"v", u"1").Text()), 0);
    EXPECT_EQ(runtime::WriteHoldingRecord(8, runtime::RecordTextBuilder(8).Add(u"T", u"1星の図鑑").Text()), 0);
    EXPECT_EQ(runtime::WriteHoldingRecord(12, runtime::RecordTextBuilder(12).Add(u"T", u"1風の又三郎").Text()), 0);
  }
  void Bucket(std::u16string_view key, std::initializer_list<std::u16string_view> lines) {
    drive.WriteBytes(u"D:" + runtime::BucketPath(key), Cp932Lines(lines));
  }
  // Adds one entry to the state file of block 0 and keeps those already there, so n must lie
  // between 1 and 1000.
  void State(int32_t n, int8_t status) {
    const std::filesystem::path file = drive.Host(u"D:" + runtime::RecordStateFilePath(0));
    std::string bytes = std::filesystem::exists(file) ? drive.ReadBytes(u"D:" + runtime::RecordStateFilePath(0))
                                                      : std::string();
    // The file grows to n entries if it is shorter and is not cut if it is longer; the entries
    // skipped over are zero bytes. For n 20 after n 12 the size goes from 480 to 800 bytes.
    bytes.resize(std::max<size_t>(bytes.size(), size_t(n) * 40));
    runtime::RecordStateEntry e;
    e.registrationNumber = n;
    e.status = status;
    e.Encode(std::span<char, 40>(bytes.data() + (n - 1) * 40, 40));
    drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(0), bytes);
  }
  // Takes a phrase through the same steps in order: normalise, extract the keys, search. The keys
  // and their count n stay in the fixture, so a test can change the list and search again without
  // extracting.
  int Search(std::u16string_view phrase, const PublicationFilter& filter = {}, int32_t maxHits = 1000) {
    n = ExtractKeys(dictionaries, {}, NormaliseSearchText(phrase), keys);
    return IndexSearch(keys, n, {}, maxHits, filter, hits);
  }

  testkit::TempDrive drive;
  SearchDictionaries dictionaries;
  text::StringList keys;
  HitLists hits;
  int n = 0;
};

// The phrase gives four keys, itself and its three parts, so a key is worth 250. Record 3 gets 250
// for xy in spite of its two lines, record 8 gets 500 for xy and pq, record 12 gets 750 for the
// three parts, and record 20 gets 250 for rs. The whole phrase is in no bucket and adds nothing.
TEST_F(IndexSearchTest, EachKeyScoresOnceAndTheSumsAreCapped) {
  ASSERT_EQ(Search(u"xy/pq/rs"), 4);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000003", u"000008", u"000012", u"000020"}));
  EXPECT_EQ(hits.LBper.Lines(), (std::vector<std::u16string>{u"0250", u"0500", u"0750", u"0250"}));
  EXPECT_EQ(hits.LBtitle.Lines(), (std::vector<std::u16string>{std::u16string(kUnknownTitle), u"星の図鑑",
                                                               u"風の又三郎", std::u16string(kDiscardedTitle)}));
  EXPECT_EQ(kDiscardedTitle.size(), 15u);
  EXPECT_EQ(kUnknownTitle.size(), 15u);

  // The edited list without its key 1 (n 3): 333 + 333 + 333 is capped to 1000.
  keys.Delete(keys.IndexOf(u"xy／pq／rs"));
  ASSERT_EQ(IndexSearch(keys, 3, {}, 1000, {}, hits), 4);
  EXPECT_EQ(hits.LBper.Lines(), (std::vector<std::u16string>{u"0333", u"0666", u"1000", u"0333"}));
}

TEST_F(IndexSearchTest, TheCutKeepsTheLowestNumbersAndMissingBucketsGiveNothing) {
  // Record 12 has the best score, 750, and is still cut: the limit goes by number, not by score.
  ASSERT_EQ(Search(u"xy/pq/rs", {}, 2), 2);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000003", u"000008"}));
  EXPECT_EQ(Search(u"zz"), 0);
  // A longer key is looked up in the bucket of its first two letters, pq. Record 8's entry pq is
  // shorter than the key and does not match, while a key does match entries that go on after it,
  // as xy matches xyz.
  EXPECT_EQ(Search(u"pqr"), 1);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000012"}));
  EXPECT_EQ(hits.LBper.Lines(), (std::vector<std::u16string>{u"1000"}));
}

TEST_F(IndexSearchTest, ThePublicationFiltersReadTheBibliographicRecords) {
  // An empty publisher or year is left out of the text altogether, so record 12 has no "p" item
  // rather than an empty one.
  auto bib = [](int32_t n, std::u16string_view publisher, std::u16string_view year) {
    runtime::RecordTextBuilder b(n);
    if (!publisher.empty()) b.Add(u"P", publisher);
    if (!year.empty()) b.Add(u"p", year);
    return runtime::WriteBibRecord(n, b.Add(u"T", u"1x").Text());
  };
  // The filters need block 0's file to exist, because a number that cannot be read passes them.
  // These writes must therefore come before the searches.
  ASSERT_EQ(bib(3, u"図書社出版", u"2000.4"), 0);
  ASSERT_EQ(bib(8, u"図書", u"2001"), 0);
  ASSERT_EQ(bib(12, u"文庫", u""), 0);
  // Record 20's slot is blank: it reads, without a publisher or a year.
  PublicationFilter f{.publisher = u"図書社", .lastRegistrationNumber = 100};
  // The names match in both directions: 図書社出版 contains the wanted 図書社, and record 8's shorter 図書
  // is contained in it. Records 12 and 20 drop out, one for another publisher and one for having
  // none.
  ASSERT_EQ(Search(u"xy/pq/rs", f), 2);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000003", u"000008"}));
  // Mode 2 asks for the same year, and "2000.4" counts as 2000. The publisher is emptied here, so
  // the year alone decides.
  f = {.publisher = {}, .yearMode = 2, .year = 2000, .lastRegistrationNumber = 100};
  ASSERT_EQ(Search(u"xy/pq/rs", f), 1);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000003"}));
  // Mode 3 takes the year and later ones, which lets in record 8 with 2001. Records without a year
  // still fail.
  f.yearMode = 3;
  ASSERT_EQ(Search(u"xy/pq/rs", f), 2);
  EXPECT_EQ(hits.LBzn.Lines(), (std::vector<std::u16string>{u"000003", u"000008"}));
  // A number whose block file is missing cannot be read: it passes.
  f.lastRegistrationNumber = 5000;
  Bucket(u"uv", {u"4321,uvw,1"});
  // Number 4321 belongs to block 4, which was not written. Compare record 20, whose slot can be
  // read but is blank and which therefore fails the same filter.
  ASSERT_EQ(Search(u"uv", f), 1);
  f.lastRegistrationNumber = 0;  // every number out of range
  EXPECT_EQ(Search(u"xy/pq/rs", f), 0);
}

// Commas and blanks both become "/" in a listed title, so ", " turns into two of them; a comma
// left in would split the row into one field too many. An empty stored publisher or year is no
// match, although the empty text is contained in any name. Mode 1 takes the given year and earlier
// ones.
TEST(IndexSearchRules, TitlesAndMatches) {
  EXPECT_EQ(TitleForList(u"A, B C"), u"A//B/C");
  EXPECT_EQ(TitleForList(u"\"星\"の歌"), u"＂星＂の歌");
  EXPECT_EQ(TitleForList(u""), u"");
  EXPECT_EQ(MatchPublisher(u"岩波出版", u"出版"), 1);
  EXPECT_EQ(MatchPublisher(u"出", u"出版"), 1);
  EXPECT_EQ(MatchPublisher(u"", u"出版"), -1);
  EXPECT_EQ(MatchPublicationYear(u"1985", 1990, 1), 1);
  EXPECT_EQ(MatchPublicationYear(u"1990", 1990, 1), 1);
  EXPECT_EQ(MatchPublicationYear(u"1991", 1990, 1), -1);
  EXPECT_EQ(MatchPublicationYear(u"", 1990, 1), -1);
  std::u16string title;
  EXPECT_TRUE(ExtractHoldingTitle(u"00,000008,$T2別題,$A1x,$$", title));
  EXPECT_EQ(title, u"別題");
  EXPECT_FALSE(ExtractHoldingTitle(u"00,000003,$v1,$$", title));
  // The tags differ by case alone: "P" is the publisher and "p" the date, which is kept whole with
  // its month.
  const PublicationValues v = ExtractPublication(u"00,000003,$P図書社,$p2000.4,$$");
  EXPECT_EQ(v.publisher, u"図書社");
  EXPECT_EQ(v.year, u"2000.4");
}

// The block-by-block reads give every number what the one-record readers
// give it: missing, short and foreign files, repeats, far and near numbers.
TEST(HitRecords, RunsReadWhatSingleReadsRead) {
  testkit::TempDrive drive;
  for (std::u16string_view f : {u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZLDATA41"})
    std::filesystem::create_directories(drive.Host(f));
  auto states = [&](int block, int count, auto status) {
    std::string bytes(size_t(count) * 40, '\0');
    for (int slot = 0; slot < count; ++slot) {
      runtime::RecordStateEntry e;
      e.registrationNumber = block * 1000 + slot + 1;
      // Slot 7 of block 0 then carries the number 99, a case where the entry does not belong to
      // the number that is asked for.
      if (e.registrationNumber == 7) e.registrationNumber = 99;  // another record's entry
      e.status = status(e.registrationNumber);
      e.Encode(std::span<char, 40>(bytes.data() + slot * 40, 40));
    }
    drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(block), bytes);
  };
  states(0, 1000, [](int32_t n) { return int8_t(n == 20 ? 4 : n == 9 ? 0 : 1); });
  states(1, 10, [](int32_t) { return int8_t(1); });  // 1011 and later are short
  for (int32_t n : {3, 8, 900, 1005}) {
    ASSERT_EQ(runtime::WriteHoldingRecord(n, runtime::RecordTextBuilder(n).Add(u"T", u"1題" + text::IntToText(n)).Text()), 0);
  }
  // Block 3's holdings end after five records.
  ASSERT_EQ(runtime::WriteHoldingRecord(3001, runtime::RecordTextBuilder(3001).Add(u"T", u"1x").Text()), 0);
  const std::u16string block3 = u"D:" + runtime::BlockPath(runtime::HoldingRecord::kFolder,
                                                          runtime::HoldingRecord::kFilePrefix, 3);
  // Records 3001 to 3005 stay whole, 3006 keeps 100 bytes of its 1024, and 3999 lies far past the
  // end.
  drive.WriteBytes(block3, drive.ReadBytes(block3).substr(0, 5 * 1024 + 100));

  // The numbers ascend, with 3 given twice. Beyond the run from 30 to 110 they cover a gap up to
  // 900, 1015 behind the short state file, and 2001 in a block without any file.
  std::vector<int32_t> numbers = {0, 3, 3, 7, 8, 9, 20, 25};
  for (int32_t n = 30; n <= 110; ++n) numbers.push_back(n);  // longer than one read
  numbers.insert(numbers.end(), {900, 1005, 1015, 2001, 3001, 3005, 3006, 3999});
  std::vector<int> got;
  ReadRecordStates(numbers, got);
  ASSERT_EQ(got.size(), numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(got[i], runtime::GetRecordState(numbers[i])) << numbers[i];

  using Holding = runtime::HoldingRecord;
  RecordRunReader holdings(Holding::kFolder, Holding::kFilePrefix, Holding::kBytes);
  std::vector<size_t> seen;
  // The callback gets the index into numbers, not the number itself, so repeated numbers can be
  // told apart.
  holdings.Read(numbers, [&](size_t i, int code, std::string_view bytes) {
    seen.push_back(i);
    // A new memo for each number, so that no text from the record before can enter the comparison.
    runtime::RecordMemo memo;
    EXPECT_EQ(code, runtime::ReadHoldingRecord(numbers[i], memo)) << numbers[i];
    // The bytes are decoded only after a good read: the fixed-size span needs a full record behind
    // it, which the other codes do not promise.
    if (code == kRunRead) {
      EXPECT_EQ(Holding::TextOf(Holding::Decode(std::span<const char, Holding::kBytes>(bytes.data(), Holding::kBytes))),
                memo.current);
    }
  });
  EXPECT_EQ(seen.size(), numbers.size());
  // Together with the count above, this expects one report per entry in the order of the list,
  // repeats and failed reads included.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace search::skensaku
