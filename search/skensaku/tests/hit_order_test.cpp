// The rows of the hit list by order, the shown score, the limit and the
// cut, the registration number of a row, and the second search.
#include "search/skensaku/hit_order.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

// The three lists run in parallel: entry i of each belongs to the same hit, so a hit must be added
// to all of them. Numbers ascend as a search delivers them, and two scores are equal so that ties
// can be seen.
HitLists Fixture() {
  HitLists h;
  for (const char16_t* n : {u"000003", u"000008", u"000012", u"000020"}) h.LBzn.Add(n);
  for (const char16_t* p : {u"0250", u"0500", u"0750", u"0250"}) h.LBper.Add(p);
  h.LBtitle.Add(std::u16string(kUnknownTitle));
  h.LBtitle.Add(u"星の図鑑");
  h.LBtitle.Add(u"風の又三郎");
  h.LBtitle.Add(std::u16string(kDiscardedTitle));
  return h;
}

// The limit is a percentage and includes its own value: 25 keeps the two hits with 0250, 30 leaves
// only 75 and 50. The last argument is the greatest number of rows, with 0 for no cut.
TEST(OrderHits, TheMatchRateOrderShowsPercentagesAndTheLimitCuts) {
  const HitLists h = Fixture();
  const std::vector<std::u16string> all = OrderHits(h, kOrderByRate, 25, 0);
  EXPECT_EQ(all, (std::vector<std::u16string>{u" 75 ,000012,風の又三郎", u" 50 ,000008,星の図鑑",
                                              u" 25 ,000020," + std::u16string(kDiscardedTitle),
                                              u" 25 ,000003," + std::u16string(kUnknownTitle)}));
  EXPECT_EQ(OrderHits(h, kOrderByRate, 30, 0).size(), 2u);
  EXPECT_EQ(OrderHits(h, kOrderByRate, 0, 3).size(), 3u);
  // Where the number stands in a row depends on the order, so it must be read back with the order
  // that built the row: second field here, first field in the number order.
  for (const std::u16string& row : all) EXPECT_GT(RowRegistrationNumber(row, kOrderByRate), 0);
  EXPECT_EQ(RowRegistrationNumber(all[0], kOrderByRate), 12);
}

TEST(OrderHits, NumberAndTitleOrdersListTheSameHits) {
  const HitLists h = Fixture();
  const std::vector<std::u16string> byNumber = OrderHits(h, kOrderByNumber, 0, 0);
  ASSERT_EQ(byNumber.size(), 4u);
  EXPECT_EQ(byNumber[0], u"000003, 25 ," + std::u16string(kUnknownTitle));
  EXPECT_EQ(RowRegistrationNumber(byNumber[3], kOrderByNumber), 20);
  const std::vector<std::u16string> byTitle = OrderHits(h, kOrderByTitle, 0, 0);
  ASSERT_EQ(byTitle.size(), 4u);
  for (const std::u16string& row : byTitle) EXPECT_GT(RowRegistrationNumber(row, kOrderByTitle), 0);
  // The first three digits are shown, a leading zero as a blank, and a blank stands in the last
  // place: "0750" becomes " 75 " and "0066" becomes " 06 ".
  EXPECT_EQ(DisplayedScore(u"1000"), u"100 ");
  EXPECT_EQ(DisplayedScore(u"0066"), u" 06 ");
  // The sort key is 14 units wide in both directions: a short title is filled up and the fifteenth
  // kana of a long one is cut off.
  EXPECT_EQ(TitleSortKey(u"本").size(), 14u);
  EXPECT_EQ(TitleSortKey(u"あいうえおかきくけこさしすせそ"), u"あいうえおかきくけこさしすせ");
}

// The four titles are the same, so the title order has to fall back on the other fields.
TEST(OrderHits, EqualScoresListInDescendingNumberAndOddWidthsStillSort) {
  HitLists h;
  const std::pair<const char16_t*, const char16_t*> kHits[] = {
      {u"000002", u"0500"}, {u"000005", u"1000"}, {u"000007", u"0500"}, {u"000010", u"0500"}};
  for (auto [number, score] : kHits) {
    h.LBzn.Add(number);
    h.LBper.Add(score);
    h.LBtitle.Add(u"Book");
  }
  auto numbers = [](const std::vector<std::u16string>& rows, int order) {
    std::vector<int32_t> out;
    for (const std::u16string& row : rows) out.push_back(RowRegistrationNumber(row, order));
    return out;
  };
  // Record 5 leads with 1000; the three hits with 0500 follow from the highest number down.
  EXPECT_EQ(numbers(OrderHits(h, kOrderByRate, 0, 0), kOrderByRate), (std::vector<int32_t>{5, 10, 7, 2}));
  EXPECT_EQ(numbers(OrderHits(h, kOrderByNumber, 0, 0), kOrderByNumber), (std::vector<int32_t>{2, 5, 7, 10}));
  // Equal titles go by score from the lowest, then by number: 2, 7 and 10 with 0500, then 5 with
  // 1000.
  EXPECT_EQ(numbers(OrderHits(h, kOrderByTitle, 0, 0), kOrderByTitle), (std::vector<int32_t>{2, 7, 10, 5}));
  EXPECT_EQ(OrderHits(h, kOrderByRate, 60, 0).size(), 1u);
  // A score of three digits (as the classification search writes it) goes
  // the general way: "100," sorts after "0500,".
  h.LBper[0] = u"100";
  const std::vector<std::u16string> odd = OrderHits(h, kOrderByRate, 0, 0);
  ASSERT_EQ(odd.size(), 4u);
  // The rows sort as text from the highest down, so both "1000" and "100" stand above the rows
  // that begin with "0".
  EXPECT_EQ(odd[0].substr(0, 4), u"100 ");
}

// Rows of this order begin with the title, and the number is read from behind it. TitleForList has
// turned the half-width quotes into full-width ones, so they cannot be taken for quoting when the
// row is split into its fields.
TEST(OrderHits, AQuotedTitleKeepsItsRowsFields) {
  HitLists h;
  h.LBzn.Add(u"000007");
  h.LBper.Add(u"1000");
  h.LBtitle.Add(TitleForList(u"\"星\"の歌"));
  const std::vector<std::u16string> rows = OrderHits(h, kOrderByTitle, 0, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(RowRegistrationNumber(rows[0], kOrderByTitle), 7);
  EXPECT_EQ(rows[0].substr(0, 5), u"＂星＂の歌");
}

// A result of 0 keeps the record and -1 drops it. Record 1 has a bibliographic text only, record 2
// a holdings text only, and either is enough for a match. Record 3 holds the phrase but has status
// 4.
TEST(SecondSearch, TheStoredTextsOfARecordInUse) {
  testkit::TempDrive drive;
  for (std::u16string_view f : {u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41"})
    std::filesystem::create_directories(drive.Host(f));
  std::string states(3 * 40, '\0');
  for (int n : {1, 2, 3}) {
    runtime::RecordStateEntry e;
    e.registrationNumber = n;
    e.status = n == 3 ? 4 : 1;
    e.Encode(std::span<char, 40>(states.data() + (n - 1) * 40, 40));
  }
  drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(0), states);
  ASSERT_EQ(runtime::WriteBibRecord(1, runtime::RecordTextBuilder(1).Add(u"T", u"1宇宙の話").Text()), 0);
  ASSERT_EQ(runtime::WriteHoldingRecord(2, runtime::RecordTextBuilder(2).Add(u"T", u"1星空").Text()), 0);
  ASSERT_EQ(runtime::WriteBibRecord(3, runtime::RecordTextBuilder(3).Add(u"T", u"1宇宙").Text()), 0);
  EXPECT_EQ(SecondSearch(1, u"宇宙"), 0);
  EXPECT_EQ(SecondSearch(2, u"星空"), 0);
  EXPECT_EQ(SecondSearch(2, u"宇宙"), -1);
  EXPECT_EQ(SecondSearch(3, u"宇宙"), -1);  // discarded
  // An empty phrase matches a record in use, so it narrows nothing.
  EXPECT_EQ(SecondSearch(1, u""), 0);
}

}  // namespace
}  // namespace search::skensaku
