// The V4 lending statistics on a temporary drive: the book, daily, yearly
// and outstanding passes with their limits, files and log lines, the work
// count of the inspection, torn sources, failed writes and the resets.
#include "convert/tests/record_bytes.h"
#include "convert/v4/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert::v4 {
namespace {

namespace sfs = std::filesystem;

using convert::testing::Le16;
using convert::testing::Le32;

// Bytes with values put at offsets.
struct Bytes {
  std::string b;
  // The zero fill lets a test name just the bytes that matter. The setters return the object, so
  // one expression builds a whole file and ends in .b.
  explicit Bytes(size_t size) : b(size, '\0') {}
  Bytes& U8(size_t at, int v) {
    // operator[] checks no bounds, so at must be below the size; the wider setters go through
    // replace, which throws when at lies past the end.
    b[at] = static_cast<char>(v);
    return *this;
  }
  Bytes& I16(size_t at, int v) {
    b.replace(at, 2, Le16(v));
    return *this;
  }
  Bytes& I32(size_t at, int32_t v) {
    b.replace(at, 4, Le32(v));
    return *this;
  }
};

// Size of one day's record in Ktoukei. The offsets used below fit it: 44 bytes, then groups of
// 1188 bytes, and 44 + 11 * 1188 = 13112.
constexpr size_t kDay = 13112;
// Size of one user's record in userkasi.bxi. Record n belongs to the user whose id ends in n, so
// the id gives the offset kUser * n.
constexpr size_t kUser = 512;

class Statistics : public ::testing::Test {
 protected:
  // The default day lies in school year 2019; with three years kept, the years converted are 2017
  // to 2019.
  explicit Statistics(text::DateTime today = {2019, 10, 1, 9, 0, 0, 0}, int yearsKept = 3)
      : clock(std::make_shared<proc::FakeClock>(today)) {
    // The clock is shared by the whole process, so the fake goes in before the code under test can
    // ask for the time, and the destructor takes it out again.
    proc::SetClock(clock);
    // The day lists land in the current directory, hence D:\work. SENTORY must exist up front
    // because a test counts its entries, and directory_iterator throws on a missing folder.
    sfs::create_directories(drive.Host(u"D:\\work"));
    sfs::create_directories(drive.Host(u"D:\\BXDAT\\SENTORY"));
    (void)fs::SetCurrentDirectory(u"D:\\work");
    // This is the 041 inside the user ids below: 3041000007 is kind 3, school 041, number 000007.
    // A borrower file named with another school number would not match.
    state.SchoolNumber = 41;
    state.YearsKept = yearsKept;
    InitConversionDates(state, today);
  }
  ~Statistics() override { proc::SetClock(nullptr); }

  StepResult Convert(int32_t part) { return stats.Convert(context, part); }
  // Compares whole lines, so the leading wide spaces are part of the match.
  bool Logged(std::u16string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  void Put(std::u16string_view path, const std::string& bytes) { drive.WriteBytes(path, bytes); }
  std::string Read(std::u16string_view path) const { return drive.ReadBytes(path); }
  int32_t Max(StatisticsKind k) const { return stats.maxima[static_cast<size_t>(k)]; }
  // The borrower record of a V4 user id, in its folder.
  void Borrower(std::u16string_view folder, std::u16string_view id) {
    // The content is the same for each user; the tests turn on whether a file exists under the id,
    // since a user without one gets no converted files.
    Put(u"D:\\BXGYO\\KASIDASI\\" + std::u16string(folder) + u"\\" + std::u16string(id), "0,1\r\n");
  }
  std::vector<std::u16string> DayList(std::u16string_view name) const {
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(u"D:\\work\\" + std::u16string(name)));
    return list.Lines();
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  RunState state{Source::kV4};
  LendingStatistics stats;
  std::vector<std::u16string> log;
  int32_t lastPosition = 0;
  // Must be declared after state, log and lastPosition: members are built in this order, the
  // context is made from state, and its callbacks write to the other two.
  StepContext context{state, [this](std::u16string_view l) { log.emplace_back(l); },
                      [this](int32_t p, int32_t) { lastPosition = p; }, [] {}};
};

TEST_F(Statistics, BooksTakeTheirNumbersFromTheStockListWithinTheLimit) {
  // An entry is twelve bytes, one per month: offsets 60 to 64 are entry 5, 72 is entry 6 and 84 is
  // entry 7. With a limit of 10, the 10 and the 200 are dropped and the 9 is kept.
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk0",
      Bytes(12 * 8).U8(60, 4).U8(61, 10).U8(62, 9).U8(64, 200).U8(72, 3).U8(84, 2).b);
  // Entry 5 names 2001; entry 6 no book; entry 7 names 2001 too and wins.
  Put(u"D:\\BXDAT\\SENTORY\\Sentory0", Bytes(4000).I32(20, 2001).I32(28, 2005).b);
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk1", Bytes(12).U8(0, 5).b);
  // Old years' books are deleted, not rebuilt; a name beyond 999 is no book file.
  Put(u"D:\\BXGYO\\KASITOUKEI41\\2015\\Tbook_3", "x");
  Put(u"D:\\BXGYO\\KASITOUKEI41\\2015\\Tbook_1000", "x");
  // 2015 lies before the kept years 2017 to 2019, so even a good source must not produce a Tbook_0
  // there.
  Put(u"D:\\BXGYO\\KASITOUKEI\\2015\\ttk0", Bytes(12).U8(0, 1).b);
  const auto before = std::distance(sfs::directory_iterator(drive.Host(u"D:\\BXDAT\\SENTORY")), {});
  const StepResult r = Convert(kBookPart);
  EXPECT_FALSE(r.failed);
  const std::string tbook = Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_2");
  // One file holds 1000 books of 28 bytes. Book n goes to file (n - 1) / 1000, so 2001 and 2005
  // share Tbook_2.
  ASSERT_EQ(tbook.size(), 28000u);
  // Source bytes widen to two bytes each, so month 2 moves from offset 2 to offset 4. The dropped
  // 10 leaves a zero at offset 2.
  EXPECT_EQ(testkit::Hex(tbook.substr(0, 28)), testkit::Hex(Bytes(28).U8(0, 4).U8(4, 9).b));
  // Book 2005 is record (2005 - 1) % 1000 = 4, filled from entry 7, whose number stands at stock
  // offset 28.
  EXPECT_EQ(testkit::Hex(tbook.substr(28 * 4, 28)), testkit::Hex(Bytes(28).U8(0, 2).b));
  EXPECT_EQ(tbook.find_first_not_of('\0', 28), 28u * 4);
  // Dropped values do not raise the maximum, or it would be 200 here.
  EXPECT_EQ(Max(StatisticsKind::kBook), 9);
  EXPECT_TRUE(Logged(u"　　　　2019年度の変換数=2"));
  EXPECT_FALSE(Logged(u"　　　　2018年度の変換数=0"));  // no 2018 source folder
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2015\\Tbook_3"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2015\\Tbook_1000"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2015\\Tbook_0"));
  // ttk1 without its stock list writes nothing and makes no list.
  EXPECT_EQ(std::distance(sfs::directory_iterator(drive.Host(u"D:\\BXDAT\\SENTORY")), {}), before);
  EXPECT_FALSE(drive.Exists(u"D:\\BXDAT\\SENTORY\\Sentory1"));
  EXPECT_EQ(log.front(), u"◇貸出統計データコンバート開始");
  EXPECT_EQ(log[1], u"　　・本への貸出統計データ");
  EXPECT_EQ(log.back(), u"◆貸出統計データコンバート終了");
  EXPECT_EQ(lastPosition, 9);  // eight entries and one
}

TEST_F(Statistics, DaysOfEachKindGetAFileWhenTheyHadLoans) {
  Bytes k(kDay * 373);
  // The file gives each month 31 records, so 11 May is 4 * 31 + 10 = 134.
  const size_t may11 = kDay * 134;
  k.I16(may11 + 22, 3).I16(may11 + 24, 12).I16(may11 + 22 + 18, 1);
  // Group 9, grade 2 (entered 2018): room 20 read, room 21 not.
  k.U8(may11 + 44 + 1188 * 9 + 99 + 20, 7).U8(may11 + 44 + 1188 * 9 + 99 + 21, 9);
  // Records run from 1 January; the 373rd would land on 1 January's slot.
  k.I16(22, 2).I16(kDay * 372 + 22, 6);
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\Ktoukei", k.b);
  const StepResult r = Convert(kDailyPart);
  EXPECT_FALSE(r.failed);
  // The file is a total followed by eleven groups of 21 numbers: 2 + 11 * 42 = 464 bytes. Group 9
  // starts at 2 + 9 * 42 = 380. The total is 3 + 1 = 4, as the 12 is over the limit.
  EXPECT_TRUE(testkit::BytesEqual(Bytes(464).I16(0, 4).I16(2, 3).I16(380, 1).b,
                                  Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.41")));
  // Target days are numbered from April in months of 31, starting at zero: 1 January is 9 * 31 =
  // 279 and 11 May is 31 + 10 = 41. The 6 from the surplus record must not overwrite the 2.
  EXPECT_TRUE(testkit::BytesEqual(Bytes(464).I16(0, 2).I16(2, 2).b,
                                  Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.279")));
  // Room 20 of group 9 sits at 380 + 2 * 20 = 420. A room 21 would land on the first number of
  // group 10.
  EXPECT_TRUE(testkit::BytesEqual(Bytes(464).I16(0, 7).I16(420, 7).b,
                                  Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\S18\\KASI_toukei.41")));
  // A day without loans gets no file, yet the folder is made and the day list still has its line
  // of zeros.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2019\\T\\KASI_toukei.41"));
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\T")));
  const auto e = DayList(u"2019_E.txt");
  ASSERT_EQ(e.size(), 372u);  // record 372 has no line
  EXPECT_EQ(e[0], u"279,2,2");
  // The fields are the day number, the total kept and the total before the limit: 3 + 1 = 4
  // against 3 + 12 + 1 = 16.
  EXPECT_EQ(e[134], u"41,4,16");
  EXPECT_EQ(e[371], u"278,0,0");
  EXPECT_EQ(DayList(u"2019_T.txt")[134], u"41,0,0");
  EXPECT_EQ(DayList(u"2019_S2018.txt")[134], u"41,7,7");
  EXPECT_TRUE(drive.Exists(u"D:\\work\\2019_S2017.txt"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\work\\2019_E.txt").substr(0, 9), "279,2,2\r\n");
  // The maximum is the largest single value kept, not the day's total of 4.
  EXPECT_EQ(Max(StatisticsKind::kDailyGeneral), 3);
  EXPECT_EQ(Max(StatisticsKind::kDailyStudents), 7);
  // The three files are E for days 41 and 279, and S18 for day 41.
  EXPECT_TRUE(Logged(u"　　　　2019年度の変換数=3"));
  // Five kinds (E, T, S19, S18, S17) each step through the 373 records, so the surplus record
  // moves the bar although it is not converted.
  EXPECT_EQ(lastPosition, 373 * 5);
}

TEST_F(Statistics, UsersWithABorrowerRecordGetTheirYearAndOutstandingFiles) {
  Put(u"D:\\BXGYO\\KASIDASI\\E00\\userkasi.bxi", Bytes(kUser * 9).I16(kUser * 7 + 26, 5).I16(kUser * 7 + 28, 30)
                                                   .I16(kUser * 7 + 30, 29).I16(kUser * 7 + 2, 4).I16(kUser * 8 + 2, 3).b);
  Borrower(u"E00", u"3041000007");  // record 8 has none
  Put(u"D:\\BXGYO\\KASIDASI\\T00\\userkasi.bxi", Bytes(kUser * 4).I16(kUser * 3 + 2, 19).b);
  Borrower(u"T00", u"2041000003");
  // No S19 file; S18's record 4 was in grade 1 in 2018, grade 2 in 2019.
  Put(u"D:\\BXGYO\\KASIDASI\\S18\\userkasi.bxi",
      Bytes(kUser * 5).I16(kUser * 4 + 50, 2).I16(kUser * 4 + 26, 6).I16(kUser * 4 + 2, 12).b);
  Borrower(u"S18", u"1041180004");
  EXPECT_FALSE(Convert(kYearlyPart).failed);
  EXPECT_FALSE(Convert(kOutstandingPart).failed);
  // The middle month is 30, which the yearly limit drops; 29 is kept and becomes the maximum.
  EXPECT_EQ(testkit::Hex(Read(u"D:\\BXGYO\\KASIKOZIN41\\2019\\E\\000007_nendo")),
            testkit::Hex(Bytes(32).I16(0, 5).I16(4, 29).b));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\2019\\E\\000008_nendo"));
  // Read after the outstanding part has run as well, so a part must leave the maxima of the others
  // alone.
  EXPECT_EQ(Max(StatisticsKind::kYearlyGeneral), 29);
  EXPECT_TRUE(Logged(u"　　　　一般利用者の変換数=1"));
  EXPECT_EQ(testkit::Hex(Read(u"D:\\BXGYO\\KASIKOZIN41\\T\\000003_zan")), "13 00 00 00 00 00 00 00");
  EXPECT_TRUE(testkit::BytesEqual(Bytes(32).I16(0, 2).b, Read(u"D:\\BXGYO\\KASIKOZIN41\\2019\\S18\\180004_nendo")));
  EXPECT_TRUE(testkit::BytesEqual(Bytes(32).I16(0, 6).b, Read(u"D:\\BXGYO\\KASIKOZIN41\\2018\\S18\\180004_nendo")));
  EXPECT_TRUE(Logged(u"　　　　2019年度2年生の変換数=1"));
  // By the grade they are in now.
  EXPECT_TRUE(Logged(u"　　　　2018年度2年生の変換数=1"));
  // 4 is below the general users' start limit 5; 12 is over the students' 10.
  EXPECT_EQ(testkit::Hex(Read(u"D:\\BXGYO\\KASIKOZIN41\\E\\000007_zan")), "04 00 00 00 00 00 00 00");
  EXPECT_EQ(testkit::Hex(Read(u"D:\\BXGYO\\KASIKOZIN41\\S18\\180004_zan")), "00 00 00 00 00 00 00 00");
  EXPECT_TRUE(Logged(u"　　　　2018年度入学生徒の変換数=1"));
  // -1 stands for a missing userkasi.bxi, as distinct from a file that yields 0 users.
  EXPECT_TRUE(Logged(u"　　　　2019年度入学生徒の変換数=-1"));
  // One line comes from each of the two parts. The staff member has no yearly loans at all but
  // still counts in the yearly part.
  EXPECT_EQ(std::count(log.begin(), log.end(), u"　　　　職員の変換数=1"), 2);
}

TEST_F(Statistics, AValueIsKeptFromOneToBelowItsLimit) {
  // The edges are 9, 10, 0 and 1 against a limit of 10; a negative limit keeps nothing.
  struct Case {
    int32_t limit;
    int value;
    int kept;
  } cases[] = {{10, 9, 9}, {10, 10, 0}, {10, 0, 0}, {10, 1, 1}, {-1, 3, 0}, {10, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit * 1000 + c.value);
    stats.thresholds.book = c.limit;
    Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk0", Bytes(12).U8(3, c.value).b);
    Put(u"D:\\BXDAT\\SENTORY\\Sentory0", Bytes(4000).I32(0, 1).b);
    EXPECT_FALSE(Convert(kBookPart).failed);
    // A book whose months are all dropped still gets its record of zeros.
    EXPECT_EQ(testkit::Hex(Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_0").substr(0, 28)),
              testkit::Hex(Bytes(28).U8(6, c.kept).b));
    // The same stats object runs all the cases, so the maximum has to start afresh in each run:
    // after 9 the next case expects 0.
    EXPECT_EQ(Max(StatisticsKind::kBook), c.kept);
  }
}

TEST_F(Statistics, TornSourcesAreReadInWholeRecords) {
  std::string ttk = Bytes(12 * 4 + 5).b;
  // The loop also marks entry 4, at offset 48, of which just five bytes exist. Reading it would
  // put a loan on book 5.
  for (size_t i = 0; i < ttk.size(); i += 12) ttk[i] = 1;
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk0", ttk);
  Bytes stock(4000);
  for (int i = 0; i < 5; ++i) stock.I32(4 * static_cast<size_t>(i), i + 1);
  Put(u"D:\\BXDAT\\SENTORY\\Sentory0", stock.b);
  Bytes k(kDay * 100 + kDay / 2);
  // Record 100 is cut in half but its loan at offset 22 is present, so a pass that accepts torn
  // records would write a 101st day.
  for (size_t i = 0; i < 101; ++i) k.I16(kDay * i + 22, 1);
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\Ktoukei", k.b);
  Put(u"D:\\BXGYO\\KASIDASI\\E00\\userkasi.bxi", Bytes(kUser + 100).I16(2, 1).b);
  Borrower(u"E00", u"3041000000");
  // User 1 has a borrower record but only 100 bytes of data, so the torn record alone must keep
  // the _zan file from being made.
  Borrower(u"E00", u"3041000001");
  EXPECT_FALSE(Convert(kAllParts).failed);
  EXPECT_TRUE(Logged(u"　　　　2019年度の変換数=4"));
  EXPECT_EQ(Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_0").substr(28 * 4, 28), std::string(28, '\0'));
  EXPECT_EQ(DayList(u"2019_E.txt").size(), 100u);
  EXPECT_TRUE(Logged(u"　　　　2019年度の変換数=100"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\E\\000000_zan"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\E\\000001_zan"));
}

TEST_F(Statistics, AFileThatCannotBeWrittenFailsThePartAndTheOthersAreStillWritten) {
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk0", Bytes(24).U8(0, 1).U8(12, 2).b);
  Put(u"D:\\BXDAT\\SENTORY\\Sentory0", Bytes(4000).I32(0, 2001).I32(4, 5).b);
  // A folder with something in it under the target's name can neither be opened as a file nor
  // removed as an empty folder, which forces the write to fail.
  sfs::create_directories(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_2\\x"));
  const StepResult r = Convert(kBookPart);
  EXPECT_TRUE(r.failed);
  EXPECT_LT(r.value, 0);
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_2")));
  EXPECT_EQ(Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_0").substr(28 * 4, 2), Le16(2));
  // Only what was written is counted.
  EXPECT_TRUE(Logged(u"　　　　2019年度の変換数=1"));
}

TEST_F(Statistics, AStockListThatCannotBeReadWritesNothingOfItsBooksAndFailsThePart) {
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk0", Bytes(12).U8(0, 1).b);
  Put(u"D:\\BXDAT\\SENTORY\\Sentory0", Bytes(4000).I32(0, 5).b);
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk1", Bytes(12).U8(0, 1).b);
  // The list exists as a folder and so cannot be read. That fails the part, unlike a list that is
  // absent, which is passed over without failure.
  sfs::create_directories(drive.Host(u"D:\\BXDAT\\SENTORY\\Sentory1"));
  const StepResult r = Convert(kBookPart);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_0").substr(28 * 4, 2), Le16(1));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_1"));
  EXPECT_TRUE(Logged(u"　　　　2019年度の変換数=1"));
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXDAT\\SENTORY\\Sentory1")));
}

class StatisticsWork : public Statistics {
 protected:
  StatisticsWork() : Statistics({2019, 10, 1, 9, 0, 0, 0}, 2) {}
};

TEST_F(StatisticsWork, CountsEveryStepOfTheConversionIncludingWhatItSkips) {
  Put(u"D:\\BXGYO\\KASITOUKEI\\2015\\ttk0", Bytes(36).b);
  // 25 bytes are two whole entries and one spare byte, so this counts as 2.
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk1", Bytes(25).b);
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\Ktoukei", Bytes(kDay * 10).b);
  Put(u"D:\\BXGYO\\KASIDASI\\E00\\userkasi.bxi", Bytes(kUser * 5).b);
  for (const char16_t* id : {u"3041000000", u"3041000002", u"3041000004"}) Borrower(u"E00", id);
  Put(u"D:\\BXGYO\\KASIDASI\\S19\\userkasi.bxi", Bytes(kUser * 3).b);
  for (const char16_t* id : {u"1041190001", u"1041190002"}) Borrower(u"S19", id);
  Put(u"D:\\BXGYO\\KASIDASI\\S18\\userkasi.bxi", Bytes(kUser * 3).b);
  Borrower(u"S18", u"1041180000");
  state.StatisticsCount = CountStatisticsWork(state);
  // Books 3 + 2 = 5; ten days for E, T, S19 and S18 = 40; yearly 3 + 2 * 2 + 1 = 8; outstanding 3
  // + 2 + 1 = 6. Together 59. Users count by borrower record, not by the records in userkasi.bxi.
  EXPECT_EQ(state.StatisticsCount, 59);
  Put(u"D:\\BXDAT\\SENTORY\\Sentory1", Bytes(4000).b);
  EXPECT_FALSE(Convert(kAllParts).failed);
  // The old year's three book entries are counted but not converted, and
  // the newest students count twice for the older ones' once: the bar
  // stops short and the frame ends it.
  EXPECT_EQ(lastPosition, 55);
}

class StatisticsReset : public Statistics {
 protected:
  // With 1 May 2021 and three years kept, the students still covered entered in 2019, 2020 or
  // 2021.
  StatisticsReset() : Statistics({2021, 5, 1, 9, 0, 0, 0}, 3) {}
};

TEST_F(StatisticsReset, ResetsCoverTheYearsUpToTheSchoolYear) {
  for (const char16_t* f : {u"D:\\BXGYO\\KASITOUKEI41\\2021\\Tbook_0", u"D:\\BXGYO\\KASITOUKEI41\\2001\\Tbook_999",
                            u"D:\\BXGYO\\KASITOUKEI41\\2020\\S20\\KASI_toukei.3",
                            u"D:\\BXGYO\\KASITOUKEI41\\2021\\E\\KASI_toukei.372",
                            u"D:\\BXGYO\\KASITOUKEI41\\2021\\E\\KASI_toukei.373",
                            u"D:\\BXGYO\\KASIKOZIN41\\2021\\E\\000001_nendo", u"D:\\BXGYO\\KASIKOZIN41\\E\\000001_zan",
                            u"D:\\BXGYO\\KASIKOZIN41\\S19\\190001_zan", u"D:\\BXGYO\\KASIKOZIN41\\S18\\180001_zan",
                            u"D:\\BXGYO\\KASIKOZIN41\\2022\\E\\000001_nendo"})
    Put(f, "x");
  EXPECT_EQ(ResetBookLoanStats(state), 0);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2021\\Tbook_0"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2001\\Tbook_999"));
  EXPECT_EQ(ResetDailyLoanStats(state), 0);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2020\\S20\\KASI_toukei.3"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2021\\E\\KASI_toukei.372"));
  // Day files are cleared up to number 372; a higher number is not taken for a day file and stays.
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2021\\E\\KASI_toukei.373"));
  EXPECT_EQ(ResetUserYearLoanStats(state), 0);
  // The year's folder itself goes once it is emptied, while 2022, after the current school year,
  // is left alone.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\2021"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\2022\\E\\000001_nendo"));
  EXPECT_EQ(ResetUserOutstandingLoans(state), 0);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\E"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\S19"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41\\S18\\180001_zan"));  // entered before 2019
}

}  // namespace
}  // namespace convert::v4
