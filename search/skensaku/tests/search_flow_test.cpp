// The keyword search in the search window, in process and headless, on a
// drive with a fixture index tree, record states and holdings records: a
// person types a phrase and presses Enter, edits the key list, narrows and
// restores the list.
#include "search/skensaku/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui/headless.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

// Each test gets its own drive, filled by the constructor before Start creates the form, so the
// form finds its index, states and options in place. Four records can be hit by the phrase
// xy/pq/rs: 3, 8, 12 and 20.
class SearchFlow : public ::testing::Test {
 protected:
  SearchFlow() {
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV",
                                  u"D:\\BXRUIGO", u"D:\\BXIDX", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41"})
      std::filesystem::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,5", u"7,1", u"9,1"}));
    // The default rows switch key 6 on in both modes; this line switches it off, so the key counts
    // below come from the slashes alone.
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt", testkit::Cp932Lines({u"6,0,0"}));  // cut at separators only
    runtime::WriteControlRecord({.recordCount = 40, .lastRegistrationNumber = 40, .highestBlockIndex = 0});
    // A bucket is named by the first two characters of its keys, and a line holds the record
    // number, the key and a last field. Record 3 stands here twice, under xyz and xy, yet counts
    // once for the key xy: its rate below is one third, not two.
    Bucket(u"xy", {u"3,xyz,1", u"3,xy,1", u"8,xy,1", u"12,xyw,1"});
    Bucket(u"pq", {u"8,pq,1", u"12,pqr,1"});
    Bucket(u"rs", {u"12,rs,1", u"20,rst,1"});
    // One 40-byte entry per record, as many as recordCount says, with record n at offset (n - 1) *
    // 40; record 20 starts at 760. Record 20 alone has status 4, and the counts of 4 below show
    // that it is still a hit.
    std::string states(40 * 40, '\0');
    for (int n = 1; n <= 40; ++n) {
      runtime::RecordStateEntry e;
      e.registrationNumber = n;
      e.status = n == 20 ? 4 : 1;
      e.Encode(std::span<char, 40>(states.data() + (n - 1) * 40, 40));
    }
    drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(0), states);
    // Only 8 and 12 get a holding record here; 3 and 20 are listed without one. The leading 1 of
    // the title text does not appear in the list.
    Holding(8, u"1星の図鑑");
    Holding(12, u"1風の又三郎");
    const char* argv[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, argv);
  }
  void Bucket(std::u16string_view key, std::initializer_list<std::u16string_view> lines) {
    drive.WriteBytes(u"D:" + runtime::BucketPath(key), testkit::Cp932Lines(lines));
  }
  // ASSERT_EQ returns from the function it stands in and so needs one that returns void, which a
  // constructor is not. A failure here ends this helper only; when it happens in the constructor,
  // gtest skips the test body.
  void Holding(int32_t n, std::u16string_view title) {
    ASSERT_EQ(runtime::WriteHoldingRecord(n, runtime::RecordTextBuilder(n).Add(u"T", title).Text()), 0);
  }
  // Both dialogs are created before the form is shown, because a search with a single hit opens
  // TSyousaiDialog at once.
  TMainForm& Start() {
    TMainForm& form = app.CreateForm<TMainForm>();
    app.CreateForm<TItiranDialog>();
    app.CreateForm<TSyousaiDialog>();
    form.Show();
    return form;
  }
  // Types the phrase into Ekeyword and presses Enter, as a person does.
  void Search(TMainForm& form, std::u16string_view phrase) {
    // Messages of an earlier search are dropped first, so Shown() tells what this search alone
    // reported.
    app.ClearMessages();
    ASSERT_TRUE(form.Ekeyword.UserSetText(phrase));
    ASSERT_TRUE(form.UserKey(&form.Ekeyword, ui::kKeyEnter, u'\r'));
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }

  // Members are destroyed in reverse order, so the application and its forms go while the drive is
  // still there. Keep drive above app.
  testkit::TempDrive drive;
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
};

// The phrase gives four keys: xy, pq, rs and the whole phrase. A key also hits longer index keys
// that begin with it, so record 12 (xyw, pqr, rs) has 3 of 4, record 8 has 2 of 4, and records 3
// and 20 have 1 of 4.
TEST_F(SearchFlow, APhraseIsCutLookedUpOrderedAndCounted) {
  TMainForm& form = Start();
  Search(form, u"xy/pq/rs");
  EXPECT_EQ(form.LBkeylist.Count(), 4);
  // Two listed of four hits: the rates are 75, 50, 25 and 25, and 25 is below the default limit of
  // 30.
  EXPECT_EQ(form.Lhitnum.Caption(), u"2(4)");
  // Best rate first, with the rate right-aligned to three places and the number padded to six
  // digits.
  EXPECT_EQ(form.LBitiran.Items().Lines(),
            (std::vector<std::u16string>{u" 75 ,000012,風の又三郎", u" 50 ,000008,星の図鑑"}));
  EXPECT_TRUE(Shown().empty());

  // The key list edited: key 1 removed, searched again with n 3.
  const int at = form.LBkeylist.Items().IndexOf(u"xy／pq／rs");
  ASSERT_GE(at, 0);
  ASSERT_TRUE(form.LBkeylist.UserSelect(at));
  EXPECT_EQ(form.Ekeyedit.Text(), u"xy／pq／rs");
  // Removing a key only marks it and brings up the button for a new search; the hits change when
  // that button is clicked.
  ASSERT_TRUE(form.Bkeydel.UserClick());
  EXPECT_EQ(form.Bkeydel.Caption(), u"*除外");
  ASSERT_TRUE(form.Bsaikensaku.Visible());
  ASSERT_TRUE(form.Bsaikensaku.UserClick());
  EXPECT_FALSE(form.Bsaikensaku.Visible());
  // With the whole phrase gone the divisor is 3. The rates stand in record order 3, 8, 12, 20, in
  // thousandths cut off and not rounded: 2/3 is 0666.
  EXPECT_EQ(form.Hits().LBper.Lines(), (std::vector<std::u16string>{u"0333", u"0666", u"1000", u"0333"}));
  // One third now passes the limit of 30, so all hits are listed and the caption drops the
  // bracketed total.
  EXPECT_EQ(form.Lhitnum.Caption(), u"4");

  // Orders 1 and 2 list the same hits.
  ASSERT_TRUE(form.CBsort.UserSelect(1));
  ASSERT_EQ(form.LBitiran.Count(), 4);
  // In this order the row starts with the record number, without the rate column.
  EXPECT_EQ(form.LBitiran.Item(0).substr(0, 6), u"000003");
  ASSERT_TRUE(form.CBsort.UserSelect(2));
  EXPECT_EQ(form.LBitiran.Count(), 4);
}

TEST_F(SearchFlow, TheMatchRateLimitDecidesTheListedCount) {
  // 25 percent lists all four; after the edited search with 50, two of four.
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt", testkit::Cp932Lines({u"2,25,", u"6,0,0"}));
  // The file has to be rewritten before this call. It replaces the constructor's file as a whole,
  // which is why the line for key 6 is given again.
  TMainForm& form = Start();
  Search(form, u"xy/pq/rs");
  // The limit includes its own value: records 3 and 20 have exactly 1 of 4, which is 25 percent.
  EXPECT_EQ(form.LBitiran.Count(), 4);
  EXPECT_EQ(form.Lhitnum.Caption(), u"4");
  // Set in the running form, since the options file was taken at the start. The next search uses
  // it: 33 falls below 50, while 66 and 100 stay.
  form.State().MatchRateLimit = 50;
  ASSERT_TRUE(form.LBkeylist.UserSelect(form.LBkeylist.Items().IndexOf(u"xy／pq／rs")));
  ASSERT_TRUE(form.Bkeydel.UserClick());
  ASSERT_TRUE(form.Bsaikensaku.UserClick());
  EXPECT_EQ(form.Hits().LBper.Lines(), (std::vector<std::u16string>{u"0333", u"0666", u"1000", u"0333"}));
  EXPECT_EQ(form.LBitiran.Items().Lines(),
            (std::vector<std::u16string>{u"100 ,000012,風の又三郎", u" 66 ,000008,星の図鑑"}));
  EXPECT_EQ(form.Lhitnum.Caption(), u"2(4)");
}

// Four outcomes of one form in turn: a single hit, keys without a hit, a phrase that yields no
// key, and an empty phrase, which is passed over silently.
TEST_F(SearchFlow, OneHitOpensTheDetailAndFailuresSaySo) {
  TMainForm& form = Start();
  int modal = 0;
  ui::Headless(app)->OnModal(u"TSyousaiDialog", [&](ui::Form&) { ++modal; });
  // Only record 12 has a key beginning with pqr; the shorter pq of record 8 does not match the
  // longer search key.
  Search(form, u"pqr");
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(form.SelectedNumber(), 12);
  Search(form, u"zz");
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"一致するデータは見つかりません！"}));
  // One-character keys are off by default, so the phrase leaves nothing to look up and the message
  // asks for another phrase.
  Search(form, u"川");
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"検索語を変更して下さい！"}));
  Search(form, u"");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(modal, 1);
}

// Case is folded for the search but not for the history, so Abc and abc are two entries while the
// repeated abc adds none. The phrases have no bucket here, so a search without hits is kept as
// well.
TEST_F(SearchFlow, TheHistoryKeepsEachPhraseOnceAsTyped) {
  TMainForm& form = Start();
  Search(form, u"Abc");
  Search(form, u"abc");
  Search(form, u"abc");
  EXPECT_EQ(form.CBrireki.Items().Lines(), (std::vector<std::u16string>{u"Abc", u"abc"}));
  ASSERT_TRUE(form.CBrireki.UserSelect(0));
  EXPECT_EQ(form.Ekeyword.Text(), u"Abc");
  // Starting over empties the phrase, the key list and the count, but leaves the history.
  ASSERT_TRUE(form.Bagain.UserClick());
  EXPECT_EQ(form.Ekeyword.Text(), u"");
  EXPECT_EQ(form.LBkeylist.Count(), 0);
  EXPECT_EQ(form.Lhitnum.Caption(), u"0");
  EXPECT_EQ(form.CBrireki.Count(), 2);
}

// Records 21 to 32 give twelve hits, enough for the second search to be offered. Only 22 and 25
// have a title with the word that is searched for second.
TEST_F(SearchFlow, MoreThanTenHitsOfferTheSecondSearchWhichNarrowsAndRestores) {
  std::string bucket;
  for (int n = 21; n <= 32; ++n) {
    bucket += std::to_string(n) + ",abc,1\r\n";
    Holding(n, u"1本");
  }
  drive.WriteBytes(u"D:" + runtime::BucketPath(u"ab"), bucket);
  ASSERT_EQ(runtime::WriteBibRecord(22, runtime::RecordTextBuilder(22).Add(u"T", u"1宇宙の旅").Text()), 0);
  ASSERT_EQ(runtime::WriteBibRecord(25, runtime::RecordTextBuilder(25).Add(u"T", u"1宇宙の歌").Text()), 0);
  TMainForm& form = Start();
  Search(form, u"abc");
  ASSERT_EQ(form.LBitiran.Count(), 12);
  EXPECT_TRUE(form.Psecond.Visible());
  EXPECT_EQ(form.ActiveControl(), &form.Ekeyword2);
  ASSERT_TRUE(form.Ekeyword2.UserSetText(u"宇宙"));
  ASSERT_TRUE(form.UserKey(&form.Ekeyword2, ui::kKeyEnter, u'\r'));
  EXPECT_EQ(form.LBitiran.Count(), 2);
  EXPECT_EQ(form.Lhitnum.Caption(), u"2");
  // Sorting is off while the list is narrowed and comes back when the full list is restored.
  EXPECT_FALSE(form.CBsort.Enabled());
  ASSERT_TRUE(form.Bsecondcan.UserClick());
  EXPECT_EQ(form.LBitiran.Count(), 12);
  EXPECT_TRUE(form.CBsort.Enabled());
  Search(form, u"abc");
  ASSERT_TRUE(form.Ekeyword2.UserSetText(u"どこにもない"));
  ASSERT_TRUE(form.Bkeywordenter2.UserClick());
  // A second search that finds nothing leaves the twelve hits listed instead of emptying the list.
  EXPECT_EQ(form.LBitiran.Count(), 12);
  EXPECT_EQ(form.Lhitnum.Caption(), u"12");

  // The scroll buttons.
  form.LBitiran.SetTopIndex(0);
  ASSERT_TRUE(form.Bdown.UserClick());
  EXPECT_EQ(form.LBitiran.TopIndex(), 1);  // 30 would pass the end: last - 10
  ASSERT_TRUE(form.Bup.UserClick());
  EXPECT_EQ(form.LBitiran.TopIndex(), 0);
}

}  // namespace
}  // namespace search::skensaku
