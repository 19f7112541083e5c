// The V4 lending data on a temporary drive: the school counters, the loan
// states of the books listed by the inspection, the students' borrower
// records and the loan histories, byte for byte, with the inspection
// counts and what broken sources give.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "convert/core/run_state.h"
#include "convert/tests/record_bytes.h"
#include "convert/v4/catalogue.h"
#include "convert/v4/catalogue_steps.h"
#include "convert/v4/lending.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert::v4 {
namespace {

using convert::testing::Le16;
using convert::testing::Le32;

using convert::testing::Utf16;

// Slot s of a block file of `size`-byte records holding a text.
std::string BlockWithSlot(int s, size_t size, std::u16string_view t) {
  // The file ends with slot s. The text has to fit in one record, or the file would grow past it.
  std::string b(static_cast<size_t>(s + 1) * size, '\0');
  b.replace(static_cast<size_t>(s) * size, Utf16(t).size(), Utf16(t));
  return b;
}

// The V4 lending state of the fixture: on loan, copy group 2, copy 3.
std::string LendingState(uint8_t reserved = 0) {
  std::string b(32, '\0');
  // Byte 0 marks the loan and byte 1 the reservation. The two bytes after them are carried into
  // the converted state unchanged.
  b[0] = 1;
  b[1] = static_cast<char>(reserved);
  b[2] = 5;
  b[3] = 1;
  // From offset 8: the borrower, a zero, the loan date, the due date and a zero, 32 bits each.
  b.replace(8, 20, Le32(1041190005) + Le32(0) + Le32(20190601) + Le32(20190615) + Le32(0));
  b.replace(28, 2, Le16(2));
  b[30] = 3;
  return b;
}

// Four counters from offset 4 and a table of 16-bit numbers from offset 14; the rest is zero. The
// converted file has them in another order, so the arguments follow the V4 layout.
std::string Info(int onLoan, int carried6, int loans, int carried2, std::initializer_list<int> table) {
  std::string b(2416, '\0');
  b.replace(4, 8, Le16(onLoan) + Le16(carried6) + Le16(loans) + Le16(carried2));
  int i = 0;
  for (int v : table) b.replace(14 + 2 * static_cast<size_t>(i++), 2, Le16(v));
  return b;
}

// Block 2 holds the registration numbers 2001 to 3000.
constexpr std::u16string_view kKbook2 = u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2";
// The folder is the school year and the ending the month: this is February 2020.
constexpr std::u16string_view kHistoryA = u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.2";
constexpr std::u16string_view kHistoryB = u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.2";

// School 41 on June 1, 2020. With six years kept, the years 2015 to 2020 are converted and 2014 is
// not.
class V4Lending : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::u16string_view f : {u"D:\\BXGYO\\KASIKIROKU41", u"D:\\BXGYO\\KASITOUKEI41", u"D:\\BXGYO\\KASIKIROKU_A",
                                  u"D:\\BXGYO\\KASIKIROKU_B"})
      std::filesystem::create_directories(drive.Host(f));
    state.SchoolNumber = 41;
    state.SchoolNumberText = u"41";
    state.YearsKept = 6;
    // A fixed day, so the kept years and the folders in the tests do not shift with the calendar.
    InitConversionDates(state, text::DateTime{.year = 2020, .month = 6, .day = 1});
    // Makes 3000 the last registration number, which the record lookups are given in later tests.
    drive.WriteBytes(u"D:\\BXDAT\\Ebase", Le32(3000) + std::string(124, '\0'));
    ASSERT_EQ(ReadV4BaseRecord(state), 0);
    std::string flags(40, '\0');
    // Byte 30 of the first flag record, that of number 2001, becomes the last field of its
    // histories: 6. A book without flags gets 10.
    flags[30] = 6;
    drive.WriteBytes(u"D:\\BXDAT\\BXZFLAG41\\BXZFLAGn2", flags);
  }
  bool Logged(std::u16string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  // The inspection of the lending states of the listed keys.
  void Inspect(std::initializer_list<std::u16string_view> keys) {
    for (std::u16string_view k : keys) state.LBzfzd.Add(std::u16string(k));
    V4LendingState record;
    for (std::u16string_view k : keys) {
      // A key is block * 1000 + slot, so 3012 is slot 12 of KASI_3.
      const int32_t key = LeadingNumber(k);
      (void)ReadV4LendingState(state, reader, key / 1000, key % 1000, 0, record);
    }
  }
  // The folder comes from characters 5 and 6 of the id: 1041190003 lies in S19.
  void BorrowerRecord(std::u16string_view id, std::u16string_view lines) {
    drive.WriteCp932(u"D:\\BXGYO\\KASIDASI\\S" + std::u16string(id.substr(4, 2)) + u"\\" + std::u16string(id), lines);
  }

  testkit::TempDrive drive;
  RunState state{Source::kV4};
  // Shared by all reads of a test, so what it keeps of the files carries over from one read to the
  // next.
  V4LendingStateReader reader;
  std::vector<std::u16string> log;
  int32_t lastPosition = 0;
  // Built from `state` and with callbacks that use `this`, so it stands after the members it
  // needs.
  StepContext c{state, [this](std::u16string_view l) { log.emplace_back(l); },
                [this](int32_t p, int32_t) { lastPosition = p; }, [] {}};
};

TEST_F(V4Lending, SchoolCountersOfEachYear) {
  // Each value just over its limit: 600 and 5001 carried over and 301 in the table all become 0,
  // while 300 and the total of 19000 pass.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\kasiinfo.2019", Info(1500, 600, 19000, 5001, {301, 7, 300}));
  // Here 500 and 5000 sit on their limits and stay. The total and the number on loan are too high.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\kasiinfo.2017", Info(2500, 500, 25000, 5000, {12, 400, 30}));
  // Too short: passed over, the other years converted.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\kasiinfo.2018", std::string(2400, '\1'));
  // The loan desk's own file is never made nor touched.
  drive.WriteBytes(u"D:\\BXGYO\\KASITOUKEI41\\2018\\kasi_info", "desk");
  const StepResult r = ConvertLendingData(c);
  EXPECT_FALSE(r.failed);
  std::string expected(808, '\0');
  // Converted order: year total 19000 (0x4A38), the second carried number, 1500 on loan (0x05DC),
  // the first carried number, then the table from offset 8.
  expected.replace(0, 14, "\x38\x4a\x00\x00\xdc\x05\x00\x00\x00\x00\x07\x00\x2c\x01", 14);
  EXPECT_TRUE(testkit::BytesEqual(expected, drive.ReadBytes(u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2019")));
  // Year total above 20000: the cleaned table's sum; on loan above 2000: 0.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2017").substr(0, 14)),
            "2a 00 88 13 00 00 f4 01 0c 00 00 00 1e 00");
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2018"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2019\\kasi_info"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASITOUKEI41\\2018\\kasi_info"), "desk");
  EXPECT_TRUE(Logged(u"　　　　2019 年度"));
  EXPECT_TRUE(Logged(u"　　　　2017 年度"));
  EXPECT_FALSE(Logged(u"　　　　2018 年度"));

  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\kasiinfo.2019", Info(1500, 600, 25000, 5001, {301, 7, 300}));
  ASSERT_FALSE(ConvertLendingData(c).failed);
  // 301 is cleared, leaving 7 + 300 = 307 = 0x0133. The file of the first run is replaced.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2019").substr(0, 2)), "33 01");
}

TEST_F(V4Lending, CountersThatCannotBeWrittenFailTheStep) {
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\kasiinfo.2019", Info(1, 1, 1, 1, {}));
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\kasiinfo.2016", Info(1, 1, 1, 1, {}));
  // A folder under the output's name makes the write for 2019 fail.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2019"));
  const StepResult r = ConvertLendingData(c);
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(Logged(u"　　　　2019 年度"));
  // One failed year does not stop the others, though the step as a whole fails.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2016").size(), 808u);
}

TEST_F(V4Lending, LoanStatesOfTheListedBooks) {
  std::string kasi3(13 * 32, '\0');
  // Offset 384 is slot 12 of 32-byte states.
  kasi3.replace(384, 32, LendingState());
  kasi3.replace(32, 32, LendingState(1));        // slot 1: on loan and reserved
  kasi3.replace(64, 32, std::string(32, '\0'));  // slot 2: neither
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\KASI_3", kasi3);
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI3", BlockWithSlot(12, 4096, u"00,002001,$v2001,$TA,$$"));
  // Slot 1's number comes from its holdings record; slot 5 names none.
  drive.WriteBytes(u"D:\\BXDAT\\ZLDATA\\LSYOSI3", BlockWithSlot(1, 1024, u"00,002000,$v2000,$$"));
  // On loan, but neither catalogue file has a record for this place, so the inspection counts it
  // and the conversion finds no number for it.
  std::string kasi4(6 * 32, '\0');
  kasi4.replace(5 * 32, 32, LendingState());
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\KASI_4", kasi4);
  // KASI_5 ends before slot 12.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\KASI_5", LendingState());
  // Three of the six are on loan. 3002 is free, 5012 lies behind the end of its file and 6000 has
  // no file; none of these three is listed.
  Inspect({u"3001", u"3002", u"3012", u"4005", u"5012", u"6000"});
  EXPECT_EQ(state.lending.onLoan, 3);
  EXPECT_EQ(state.lending.reserved, 1);
  EXPECT_EQ(state.LBkasizfzd.Lines(), (std::vector<std::u16string>{u"3001", u"3012", u"4005"}));
  V4LendingState record;
  // The reader's answers: -3 for a slot the file does not reach, -1 for no file, and -2 for one
  // that is there but cannot be read.
  EXPECT_EQ(reader.Read(5, 12, record), -3);
  EXPECT_EQ(reader.Read(6, 0, record), -1);
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\KASI_7"));
  EXPECT_EQ(reader.Read(7, 0, record), -2);

  const StepResult r = ConvertLendingData(c);
  EXPECT_FALSE(r.failed);
  // Progress goes on past the loan without a number, so it reaches 3 while only 2 are converted.
  EXPECT_EQ(lastPosition, 3);
  const std::string block2 = drive.ReadBytes(kKbook2);
  ASSERT_EQ(block2.size(), 32000u);
  // The 20 bytes from V4 offset 8 now come first. Copy group 2 and copy 3 follow at 20 and 22, the
  // loan mark at 23, the reservation at 24, and the two carried bytes 5 and 1 at 25 and 26.
  EXPECT_EQ(testkit::Hex(block2.substr(0, 32)),
            "75 4c 0f 3e 00 00 00 00 89 15 34 01 97 15 34 01 00 00 00 00 02 00 03 01 00 05 01 00 00 00 00 00");
  // The rest of the block is written out as zeros, so later numbers of the block have their place.
  EXPECT_EQ(block2.substr(32), std::string(31968, '\0'));
  // Reserved by byte 1 only: the reservation kept.
  const std::string block1 = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_1");
  ASSERT_EQ(block1.size(), 32000u);
  // Number 2000 is the last of block 1: (2000 - 1) % 1000 = 999, and 999 * 32 = 31968.
  EXPECT_EQ(block1[31968 + 23], 1);
  EXPECT_EQ(block1[31968 + 24], 1);
  EXPECT_TRUE(Logged(u"　　　　登録番号不一致エラー　"));
  EXPECT_TRUE(Logged(u"　　　　貸出データ変換数=2"));
  EXPECT_TRUE(Logged(u"◆貸出データコンバート終了"));

  // A second run gives the same block.
  ASSERT_FALSE(ConvertLendingData(c).failed);
  EXPECT_EQ(drive.ReadBytes(kKbook2), block2);
}

TEST_F(V4Lending, LoanStateThatCannotBeWrittenFailsTheStep) {
  std::string kasi3(13 * 32, '\0');
  kasi3.replace(384, 32, LendingState());
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\KASI_3", kasi3);
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA\\BSYOSI3", BlockWithSlot(12, 4096, u"00,002001,$v2001,$TA,$$"));
  // The block file cannot be written over a folder, so the loan read without trouble is not
  // counted as converted.
  std::filesystem::create_directories(drive.Host(kKbook2));
  Inspect({u"3012"});
  const StepResult r = ConvertLendingData(c);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(Logged(u"　　　　貸出データ変換数=0"));
}

TEST_F(V4Lending, StudentRecordsRewrittenInPlace) {
  BorrowerRecord(u"1041190003",
                 u"0,1\r\n1,1041190003\r\n3,1\r\n4,1\r\n5,2\r\n6,17\r\n7,佐藤　花\r\n11,1,2,17\r\n15,x\r\n");
  // Key 6 of 0: no grade line; a line of one field is dropped.
  BorrowerRecord(u"1041000001", u"0,1\r\n4,3\r\n5,1\r\n6,0\r\nlonely\r\n");
  // Another school's record and a serial above 2999 are not this school's.
  BorrowerRecord(u"1042190001", u"0,1\r\n");
  // Its serial is 3000, the first one past the limit.
  BorrowerRecord(u"1041193000", u"0,1\r\n");
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\S25"));
  // The year 25 lies after the fixture's 2020, so neither the count nor the conversion takes this
  // student.
  drive.WriteCp932(u"D:\\BXGYO\\KASIDASI\\S25\\1041250001", u"0,1\r\n");
  state.UserCount = CountStudentUsers(state);
  EXPECT_EQ(state.UserCount, 2);

  StepResult r = ConvertUsers(c);
  EXPECT_FALSE(r.failed);
  // The value is the number of records converted, equal to the count made before the step.
  EXPECT_EQ(r.value, 2);
  EXPECT_EQ(lastPosition, 2);
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S19\\1041190003"),
            u"0,1\r\n1,1041190003\r\n3,1\r\n4,1\r\n5,2\r\n6,17\r\n7,佐藤　花\r\n11,2,17\r\n");
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S00\\1041000001"), u"0,1\r\n4,3\r\n5,1\r\n6,0\r\n");
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S19\\1042190001"), u"0,1\r\n");
  for (std::u16string_view line : {u"◇ユーザーデータコンバート開始", u"　　（変換は生徒ﾃﾞｰﾀのみ）", u"　　・ S00  変換数=1",
                                   u"　　・ S19  変換数=1", u"◆ユーザーデータコンバート終了"})
    EXPECT_TRUE(Logged(line));
  EXPECT_FALSE(Logged(u"　　・ S25  変換数=0"));

  // A second run keeps one grade line.
  ASSERT_FALSE(ConvertUsers(c).failed);
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S19\\1041190003"),
            u"0,1\r\n1,1041190003\r\n3,1\r\n4,1\r\n5,2\r\n6,17\r\n7,佐藤　花\r\n11,2,17\r\n");
}

// Shows that a kill in the middle leaves no half-written record. A child process runs the step on
// the same drive and kills itself, and the parent then examines the files and runs the step again.
TEST_F(V4Lending, AStepKilledHalfWayLeavesWholeFilesAndItsRerunCompletes) {
  constexpr int kUsers = 200;
  // The two whole texts a record may have; the check after the kill accepts nothing between them.
  const std::u16string before = u"0,1\r\n4,1\r\n5,2\r\n6,17\r\n12,x\r\n", after = u"0,1\r\n4,1\r\n5,2\r\n6,17\r\n11,2,17\r\n";
  auto id = [](int i) { return u"1041190" + text::ZeroPad(i, 3); };
  for (int i = 1; i <= kUsers; ++i) BorrowerRecord(id(i), before);
  state.UserCount = CountStudentUsers(state);
  // Asserted, because the kill point is taken from this count.
  ASSERT_EQ(state.UserCount, kUsers);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child works on its own copy of the memory, so the parent's `state` and log stay as they
  // were; only the drive is shared. Its exit is reached only if the kill did not happen, and _exit
  // then avoids running the test program's cleanup a second time.
  if (child == 0) {
    StepContext killed{state, [](std::u16string_view) {}, [](int32_t p, int32_t) {
                         // SIGKILL cannot be caught, so no destructor runs and no buffer is
                         // flushed, as if the process had been ended from outside at user 100.
                         if (p == kUsers / 2) ::raise(SIGKILL);
                       },
                       [] {}};
    (void)ConvertUsers(killed);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Without this check a child that ended normally would make the rest prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  int converted = 0;
  for (int i = 1; i <= kUsers; ++i) {
    const std::u16string text = drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S19\\" + id(i));
    // Holds for both texts at once, so the test does not depend on how many files were replaced
    // before the kill.
    EXPECT_TRUE(text == before || text == after) << i;
    converted += text == after;
  }
  // The step's rewrites replace their files only once a sync made them
  // durable: a kill before it leaves the old files and temporaries, which
  // a later rewrite sweeps once abandoned.
  EXPECT_LT(converted, kUsers);
  for (const auto& e : std::filesystem::directory_iterator(drive.Host(u"D:\\BXGYO\\KASIDASI\\S19"))) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".bx41tmp")) continue;
    EXPECT_EQ(name.substr(0, 7), "1041190") << e.path();
  }
  const StepResult r = ConvertUsers(c);
  EXPECT_FALSE(r.failed);
  // All 200 count again, including those the child may have finished.
  EXPECT_EQ(r.value, kUsers);
  for (int i = 1; i <= kUsers; ++i) EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S19\\" + id(i)), after) << i;
}

// In text order the keys jump between files: 1000 is in KASI_1, 10000 in KASI_10, and 1001 goes
// back to KASI_1. A reader that kept only the latest file would read some of them several times;
// 60 keys must cost 12 reads.
TEST_F(V4Lending, TheInspectionReadsEachStateFileOnceInTextOrder) {
  text::StringList keys;
  for (int f = 0; f < 12; ++f) {
    drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\KASI_" + text::IntToText(f), std::string(1000 * 32, '\0'));
    // Five slots of each file, with the first and the last among them.
    for (int b : {0, 1, 10, 100, 999}) keys.Add(text::IntToText(int64_t{f} * 1000 + b));
  }
  keys.SetSorted(true);  // "0", "1", "10", "100", "1000", "10000", "10001", ...
  V4LendingState record;
  for (int i = 0; i < keys.Count(); ++i) {
    const int32_t key = LeadingNumber(keys[i]);
    ASSERT_EQ(ReadV4LendingState(state, reader, key / 1000, key % 1000, 0, record), 0) << text::ToUtf8(keys[i]);
  }
  EXPECT_EQ(reader.FileReads(), 12);
}

TEST_F(V4Lending, RecordThatCannotBeReadIsLeftAndFailsTheStep) {
  BorrowerRecord(u"1041190003", u"0,1\r\n4,1\r\n5,2\r\n6,17\r\n12,x\r\n");
  // A folder where a borrower record is expected cannot be read as one. The step fails, yet the
  // record beside it is still converted.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\S19\\1041190004"));
  const StepResult r = ConvertUsers(c);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KASIDASI\\S19\\1041190003"), u"0,1\r\n4,1\r\n5,2\r\n6,17\r\n11,2,17\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\KASIDASI\\S19\\1041190004")));
  EXPECT_TRUE(Logged(u"　　・ S19  変換数=1"));
}

// Counts reads as a loop up to the end of the file makes them. Text that ends with a line end
// needs one more read to notice the end: three lines give 4. A last line without one is read
// together with the end, so "ab" gives 1. The 800 bytes are read as 399 + 399 + 2.
TEST(V4LendingCounts, LineReadsOfTheCRuntime) {
  const struct {
    std::string bytes;
    int32_t reads;
  } cases[] = {
      {Utf16(u"a\r\nb\r\nc\r\n"), 4},
      {Utf16(u"a\r\nb"), 2},
      {"", 1},
      {"a\r\nb\r\n", 3},
      {"ab", 1},
      // A long line counts once per 399 bytes.
      {std::string(399, 'x'), 2},
      {std::string(800, 'x'), 3},
  };
  for (const auto& k : cases) EXPECT_EQ(CountLineReads(k.bytes), k.reads) << testkit::Hex(k.bytes);
}

// Adds the one borrower the histories refer to: 1041190003, grade 1 and class 2.
class V4LendingRecords : public V4Lending {
 protected:
  void SetUp() override {
    // The base has to go first, as it sets the school and the dates.
    V4Lending::SetUp();
    BorrowerRecord(u"1041190003", u"0,1\r\n4,1\r\n5,2\r\n6,17\r\n");
  }
  // `year` names the folder, a school year, so months 1 to 3 normally carry dates of the next
  // calendar year.
  void Month(int year, int month, std::u16string_view text, bool bom = true) {
    drive.WriteUtf16Le(u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\" + text::IntToText(year) + u"\\" + text::IntToText(month) +
                           u".txt",
                       text, bom);
  }
  std::u16string HistoryText(int year, int month) {
    const std::string b = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\" + text::IntToText(year) + u"\\kasikirokuA." +
                                          text::IntToText(month));
    return text::FromUtf16Le(b);
  }
  // The count comes first, as in the converter's inspection, since the progress of the conversion
  // is checked against it.
  StepResult Run() {
    state.LendingRecordCount = CountLendingRecordLines(state);
    return ConvertLendingRecords(c);
  }
};

TEST_F(V4LendingRecords, MonthFilesBecomeHistories) {
  // February 3 gets the day number 10 * 31 + 2 = 312, with 31 days for each month since April.
  Month(2019, 2, u"4,2001,20200203,1041190003\r\n");
  // Kept years only; an unknown number and a staff id get 10 and "0".
  Month(2015, 4, u"3,123,20150415,2041000001\r\n3,1,2,3,4\r\n3,1,2\r\n");
  Month(2014, 4, u"3,2001,20140415,1041190003\r\n");
  // A CP932 month splits into no line of four fields.
  drive.WriteCp932(u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\2019\\4.txt", u"3,2001,20190415,1041190003\r\n");
  // The fields as they stood in the line, by the decimal rule in the record.
  Month(2019, 1, u"3,20x1,20190115,1041190003\r\n3,2001,20191315,1041190003\r\n", false);
  // Each file has one read more than it has lines. The file of 2014 is outside the kept years and
  // adds nothing.
  EXPECT_EQ(CountLendingRecordLines(state), 2 + 3 + 2 + 4);

  StepResult r = Run();
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(testkit::BytesEqual(Utf16(u"4,2001,20200203,312,1041190003,1,2,6\r\n"), drive.ReadBytes(kHistoryA)));
  // The same line in 32 bytes: 2001, the date, the borrower and a zero in 32 bits, then 4, day
  // 0x0138 = 312, grade 1, class 2 and class group 6 in 16 bits, then zeros.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kHistoryB)),
            "d1 07 00 00 0b 3b 34 01 73 4c 0f 3e 00 00 00 00 04 00 38 01 01 00 02 00 06 00 00 00 00 00 00 00");
  // One line out of three: the others have five and three fields, not four. April 15 is day 14, as
  // April 1 is 0.
  EXPECT_EQ(HistoryText(2015, 4), u"3,123,20150415,14,2041000001,0,0,10\r\n");
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU_A\\2014"));
  // A month that yields no line gets no history file, not an empty one.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.4"));
  EXPECT_EQ(HistoryText(2019, 1),
            u"3,20x1,20190115,293,1041190003,1,2,10\r\n3,2001,20191315,,1041190003,1,2,6\r\n");
  const std::string records = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.1");
  ASSERT_EQ(records.size(), 64u);
  // "20x1" is no number (0); a date of month 13 has day 0.
  EXPECT_EQ(testkit::Hex(records.substr(0, 4)), "00 00 00 00");
  EXPECT_EQ(testkit::Hex(records.substr(32 + 18, 2)), "00 00");
  // The figure counts months, not lines: January and February of this folder hold three lines
  // together.
  EXPECT_TRUE(Logged(u"　　　　2019年度 変換数=2"));
  EXPECT_TRUE(Logged(u"　　　　2015年度 変換数=1"));
  EXPECT_TRUE(Logged(u"◆貸出記録データコンバート終了"));
  // Wide reads of a CP932 month are fewer than its byte reads.
  EXPECT_EQ(lastPosition, state.LendingRecordCount - 1);

  // A second run gives the same files, not doubled; a kept year without V4
  // months keeps the history it has.
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2016\\kasikirokuA.4", "desk");
  const std::string a = drive.ReadBytes(kHistoryA), b = drive.ReadBytes(kHistoryB);
  ASSERT_FALSE(Run().failed);
  EXPECT_EQ(drive.ReadBytes(kHistoryA), a);
  EXPECT_EQ(drive.ReadBytes(kHistoryB), b);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2016\\kasikirokuA.4"), "desk");
}

TEST_F(V4LendingRecords, LinesSplitByTheCommaTextRule) {
  Month(2019, 6,
        u"\"3\",2001,20190601,1041190003\r\n"  // quoted: four fields
        u"3,2001,2019 0601,1041190003\r\n"   // a blank ends a field: five
        u"3,2001,20190602,\r\n"              // a comma at the end: an empty fourth
        u"3,2001,20190603,1041190003,\r\n"); // five
  LendingRecordLookups lookups(state.catalogue.lastRegistration);
  std::vector<loans::LoanHistoryLine> lines;
  int reads = 0;
  ASSERT_EQ(ReadV4LendingRecords(u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\2019\\6.txt", lookups, lines, [&] { ++reads; }), 2);
  // Four lines and the read that meets the end. Lines that are passed over still count, so
  // progress follows the reads.
  EXPECT_EQ(reads, 5);
  EXPECT_EQ(lines[0].Text(), u"3,2001,20190601,62,1041190003,1,2,6\r\n");
  // An empty borrower gives grade and class 0 and does not drop the line. June 2 is day 2 * 31 + 1
  // = 63.
  EXPECT_EQ(lines[1].Text(), u"3,2001,20190602,63,,0,0,6\r\n");
  // A missing month answers -1 and empties the vector, so lines of the month before cannot be
  // taken for its own. The callback may be left empty.
  EXPECT_EQ(ReadV4LendingRecords(u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\2019\\7.txt", lookups, lines, {}), -1);
  EXPECT_TRUE(lines.empty());
}

TEST_F(V4LendingRecords, EachUserKeepsTheirOwnGradeAndClassAmongMany) {
  BorrowerRecord(u"1041180007", u"0,1\r\n4,2\r\n5,3\r\n");
  LendingRecordLookups lookups(state.catalogue.lastRegistration);
  std::u16string grade, cls;
  lookups.GradeClass(u"1041190003", grade, cls);
  EXPECT_EQ(grade + u"/" + cls, u"1/2");
  // Enough users without a record to outgrow the cache's first table.
  for (int serial = 1; serial <= 1500; ++serial) {
    // These ids have no record on the drive, and 0 for grade and class stands for that.
    const auto [g, k] = lookups.GradeClassOf(u"10412" + text::ZeroPad(serial, 5));
    ASSERT_EQ(std::u16string(g) + u"/" + std::u16string(k), u"0/0") << serial;
  }
  // Ids that are not ten digits are looked up by their text.
  for (std::u16string_view id : {u"104119000", u"1041190003 ", u"01041190003", u"１041190003"}) {
    const auto [g, k] = lookups.GradeClassOf(id);
    EXPECT_EQ(std::u16string(g) + u"/" + std::u16string(k), u"0/0") << text::ToUtf8(id);
  }
  // Asked again after the growth, when the first answer must still be found under its own id.
  lookups.GradeClass(u"1041190003", grade, cls);
  EXPECT_EQ(grade + u"/" + cls, u"1/2");
  lookups.GradeClass(u"1041180007", grade, cls);
  EXPECT_EQ(grade + u"/" + cls, u"2/3");
}

// One unreadable month stops the whole replacement: the old histories stay, and March, though
// readable, gets none.
TEST_F(V4LendingRecords, MonthThatCannotBeOpenedClearsNothing) {
  Month(2019, 2, u"4,2001,20200203,1041190003\r\n");
  ASSERT_FALSE(Run().failed);
  const std::string a = drive.ReadBytes(kHistoryA), b = drive.ReadBytes(kHistoryB);
  Month(2019, 3, u"4,2001,20200303,1041190003\r\n");
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\2019\\5.txt"));
  // -2 tells a month that is there but cannot be opened from one that is missing.
  EXPECT_EQ(CountLendingRecordLines(state), -2);
  // The first run logged too, so the check below should see only the failing one.
  log.clear();
  const StepResult r = ConvertLendingRecords(c);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(drive.ReadBytes(kHistoryA), a);
  EXPECT_EQ(drive.ReadBytes(kHistoryB), b);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.3"));
  EXPECT_FALSE(Logged(u"　　　　2019年度 変換数=2"));
}

TEST_F(V4Lending, StudentUsersCounted) {
  for (std::u16string_view id : {u"1041000001", u"1041000002", u"1041190003", u"1042190001"})
    BorrowerRecord(id, u"0,1\r\n");
  drive.WriteCp932(u"D:\\BXGYO\\KASIDASI\\S25\\1041250001", u"0,1\r\n");
  // Left out are the record of school 42 and the student of year 25, which is later than the
  // fixture's 2020.
  EXPECT_EQ(CountStudentUsers(state), 3);
}

}  // namespace
}  // namespace convert::v4
