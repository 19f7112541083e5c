// The V3.2 users and lending data on a temporary drive: the text rule, the
// user records and their count, the borrower records the user step
// writes, the flags scan and the lending-record count, and what torn or
// unreadable sources give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "convert/core/frame.h"
#include "convert/core/run_state.h"
#include "convert/core/work_files.h"
#include "convert/tests/record_bytes.h"
#include "convert/v32/catalogue_records.h"
#include "convert/v32/lending.h"
#include "convert/v32/steps.h"
#include "convert/v32/users.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert::v32 {
namespace {

using convert::testing::Le16;
using convert::testing::Le32;

// A CP932 text in a field of `width` bytes, padded with `pad`.
std::string Field(std::u16string_view text, size_t width, char pad = '\0') {
  std::string b = text::ToCp932(text);
  b.resize(width, pad);
  return b;
}

// Builds one 24-byte user record: the number in 4 bytes, the kind and a NUL, 16 bytes of name and
// 2 zero bytes. The number packs grade, class and seat, so 30412 is grade 3, class 04, seat 12.
std::string UserRecord(int32_t number, char kind, std::u16string_view name, char pad = '\0') {
  // The braces make a two-character string of `kind` and a NUL. Parentheses would pick the
  // count-and-character constructor and break the record length.
  return Le32(number) + std::string{kind, '\0'} + Field(name, 16, pad) + std::string(2, '\0');
}

// Builds a 148-byte record of the file 一般. Each replace puts in as many bytes as it takes out, so
// the later offsets hold; the bytes at 28, 37, 88 and 104 stay zero between the fields. `name` and
// `a` are padded with NULs, the other three with blanks, so both paddings reach the reader.
std::string GeneralUser(std::u16string_view name, std::u16string_view a, std::u16string_view b,
                        std::u16string_view c, std::u16string_view d) {
  std::string r(148, '\0');
  r[0] = 1;
  r.replace(2, 5, "00012");
  r.replace(8, 20, Field(name, 20));
  r.replace(29, 8, Field(a, 8));
  r.replace(38, 50, Field(b, 50, ' '));
  r.replace(89, 15, Field(c, 15, ' '));
  r.replace(105, 30, Field(d, 30, ' '));
  return r;
}

// Builds one 24-byte lending-flags record, with `state` at byte 10 and `flags` at byte 11. The
// loan state sits in the high four bits of `state` and the reservation starts at bit 1 of `flags`:
// 0x20 is loan state 2, and 1 << 1 is reservation 1.
std::string Flags(int32_t borrower, int32_t date, int state, int flags) {
  return Le32(borrower) + Le32(date) + std::string(2, '\0') + std::string{static_cast<char>(state), static_cast<char>(flags)} +
         std::string(12, '\0');
}

using convert::testing::LendingRecord;

// A block of SYOSI.02 whose slots 0..`slots - 1` (2001 ..) hold a record of
// copy group 3, copy number "0002" and class "K91".
std::string SyosiBlock(int slots) {
  // One encoded record is repeated for every slot, so the books differ in nothing but their
  // number. Slot 4 of block 2 is book 2005, as (2005 - 1) / 1000 is 2 and the remainder is 4;
  // SyosiBlock(5) therefore covers 2001 to 2005 and leaves 2008 without a record.
  V32SyosiRecord r;
  r.copyGroup = 3;
  r.state = 'K';
  r.copyNumber = 2;
  r.text = u",$TSky,$bK91,$b913";
  std::string one(V32SyosiRecord::kBytes, '\0');
  r.Encode(std::span<char, V32SyosiRecord::kBytes>(one.data(), V32SyosiRecord::kBytes));
  std::string b;
  for (int i = 0; i < slots; ++i) b += one;
  return b;
}

// Gives the text as UTF-16 code units, low byte first, with no byte order mark in front, so a
// comparison with it also shows that the history files start directly with their first line.
std::string Utf16Le(std::u16string_view t) {
  std::string b;
  for (char16_t ch : t) b += Le16(ch);
  return b;
}

std::string Hex(std::string_view hex) {
  std::string b;
  // Steps by three: two digits and one separator. The bound reads a complete last pair whether or
  // not a blank follows it.
  for (size_t i = 0; i + 1 < hex.size(); i += 3) b += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return b;
}

// Run state and step context for calling a step directly, without the frame. The callbacks collect
// the log lines and keep the last progress position. They capture `this`, so a copied or moved
// object would still write into the old one.
struct LendingStepRun {
  RunState state{Source::kV32};
  std::vector<std::u16string> log;
  int32_t lastPosition = 0;
  StepContext context{state, [this](std::u16string_view l) { log.emplace_back(l); },
                      [this](int32_t p, int32_t) { lastPosition = p; }, [] {}};

  // School number 12 appears as 012 in the borrower ids the tests expect. With two years kept and
  // a date of 2020-06-01, the kept years are 2019 and 2020. YearsKept is set before
  // InitConversionDates, and a test that changes it calls InitConversionDates again.
  LendingStepRun() {
    state.SchoolNumber = 12;
    state.SchoolNumberText = u"012";
    state.YearsKept = 2;
    InitConversionDates(state, text::DateTime{2020, 6, 1, 10, 0, 0, 0});
  }
  // Compares whole lines, so the count inside a line must match as well.
  bool Logged(std::u16string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// Base fixture: a temporary drive with one year-group file, one staff file and one general user.
// Position 0 of a 名前 file is a filler record, so the first user is at position 1. In 名前.19,
// positions 1 and 3 are live users and position 2 is marked deleted with '*'.
class V32Lending : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.WriteBytes(u"D:\\BIBGYO\\貸出\\名前.19", UserRecord(0, '\0', u"") + UserRecord(30412, 'a', u"高橋　一郎", ' ') +
                                                    UserRecord(20304, '*', u"消去") + UserRecord(20105, 'b', u"木村 花子"));
    drive.WriteBytes(u"D:\\BIBGYO\\貸出\\名前.88", UserRecord(0, '\0', u"") + UserRecord(105, 't', u"山本 先生"));
    drive.WriteBytes(u"D:\\BIBGYO\\貸出\\一般", GeneralUser(u"田中 様", u"A,B", u"市内", u"090", u"x"));
  }
  std::string Cp932File(std::u16string_view path) const { return drive.ReadBytes(path); }
  testkit::TempDrive drive;
  LendingStepRun run;
};

TEST(V32Texts, TrimmingRule) {
  const struct {
    std::string field;
    std::u16string text;
  } cases[] = {
      {Field(u"高橋　一郎", 16, ' '), u"高橋　一郎"},  // blank padding cut
      {Field(u"木村 花子", 16), u"木村 花子"},       // a single blank stays
      {Field(u"ab ", 16), u"ab "},
      {Field(u"A  B", 16), u"A"},                    // cut before the first pair of blanks
      {Field(u"山田　　太郎", 16), u"山田"},          // then before a pair of ideographic spaces
      {Field(u"佐藤 　　x  y", 20), u"佐藤 "},
      {std::string("ABCDEFGHIJKLMNOP"), u"ABCDEFGHIJKLMNOP"},  // a full field has no NUL
  };
  for (const auto& c : cases) EXPECT_EQ(TrimV32Text(c.field), c.text) << c.field;
  // V32Text stops at the NUL but leaves out the trimming rule, so both trailing blanks remain.
  EXPECT_EQ(V32Text(Field(u"A  ", 8)), u"A  ");
}

// The expected class is the hundreds digit of the leading number: 813 gives 8, while a bare 9
// gives 0. A text that starts with a letter counts as 0. An empty text, a negative number or one
// above 999 gives 10, so -5 must not be rounded towards 0.
TEST(V32Texts, ClassificationMainClass) {
  const struct {
    std::u16string_view in, out;
  } cases[] = {{u"913.6", u"9"}, {u"", u"10"},     {u"019", u"0"},  {u"813", u"8"},
               {u"9", u"0"},     {u"B12", u"0"},   {u"1234", u"10"}, {u"-5", u"10"}, {u"999.9.1", u"9"}};
  // A narrow stream has no output for char16_t text, so the message shows the length of the input
  // instead.
  for (const auto& c : cases) EXPECT_EQ(ClassificationMainClass(c.in), c.out) << c.in.size();
}

// A borrower number is the file number times 1000 plus the position: 19003 is position 3 of 名前.19.
// In these cases kinds a, b and c give 99, t and 0 give 88, and i gives 77. A deleted record or
// position 0 gives -2; a number, file or position that cannot be read gives -1.
TEST_F(V32Lending, UserRecords) {
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\名前.17", UserRecord(0, '\0', u"") + UserRecord(130205, 'c', u"十三") +
                                                  UserRecord(20005, 'c', u"組なし") + UserRecord(7, 'i', u"他") +
                                                  UserRecord(8, '0', u"職員"));
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\貸出\\名前.16"));
  const struct {
    int32_t borrower;
    int16_t result, grade, classNumber;
  } cases[] = {
      {19001, 99, 3, 4}, {19002, -2, 0, 0}, {19003, 99, 2, 1}, {88001, 88, 0, 0},
      {19000, -2, 0, 0},  // position 0 is no user
      {19004, -1, 0, 0},  // beyond the file
      {18001, -1, 0, 0},  // no file
      {16001, -1, 0, 0},  // a folder in its place
      {17001, 99, 0, 0},  // grade 13 is no grade
      {17002, 99, 2, 0}, {17003, 77, 0, 0}, {17004, 88, 0, 0}, {-5, -1, 0, 0}, {100001, -1, 0, 0},
  };
  V32UserFiles files;
  for (const auto& c : cases) {
    // Starting from -9 shows that the reader sets both outputs in every case, to 0 where there is
    // no grade or class, and leaves no old value behind.
    int16_t grade = -9, classNumber = -9;
    EXPECT_EQ(files.Read(c.borrower, grade, classNumber), c.result) << c.borrower;
    EXPECT_EQ(grade, c.grade) << c.borrower;
    EXPECT_EQ(classNumber, c.classNumber) << c.borrower;
    // The free function must agree with V32UserFiles, which here serves all the cases from one
    // object.
    int16_t g2 = -9, k2 = -9;
    EXPECT_EQ(ReadV32UserRecord(c.borrower, g2, k2), c.result) << c.borrower;
  }
}

// Follows the users from count to written record files. An id such as 1012190003 is made of the
// kind 1, the school 012, the year group 19 and the position 0003.
TEST_F(V32Lending, ConvertUsers) {
  run.state.UserCount = CountV32Users(run.state);
  // Two live records in 名前.19 and one in 名前.88. The general user is not part of this count but is
  // converted, so the step returns 4 and its last position goes past UserCount.
  EXPECT_EQ(run.state.UserCount, 3);
  const StepResult r = ConvertUsers(run.context);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.value, 4);
  EXPECT_EQ(run.lastPosition, 4);
  EXPECT_TRUE(testkit::BytesEqual(testkit::Cp932Lines({u"0,1", u"1,1012190001", u"2,0", u"3,1", u"4,3", u"5,4", u"6,12",
                                                       u"7,高橋　一郎", u"13,3,4"}),
                                  Cp932File(u"D:\\BXGYO\\KASIDASI\\S19\\1012190001")));
  // Numbered by position: the deleted record 2 leaves a gap.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\S19\\1012190002"));
  // The single blank in the stored name comes out as an ideographic space.
  EXPECT_TRUE(testkit::BytesEqual(testkit::Cp932Lines({u"0,1", u"1,1012190003", u"2,0", u"3,1", u"4,2", u"5,1", u"6,5",
                                                       u"7,木村　花子", u"12,2,1"}),
                                  Cp932File(u"D:\\BXGYO\\KASIDASI\\S19\\1012190003")));
  EXPECT_TRUE(testkit::BytesEqual(
      testkit::Cp932Lines({u"0,1", u"1,2012000001", u"2,0", u"3,2", u"4,105", u"7,山本　先生"}),
      Cp932File(u"D:\\BXGYO\\KASIDASI\\T00\\2012000001")));
  EXPECT_TRUE(testkit::BytesEqual(testkit::Cp932Lines({u"0,1", u"1,3012000001", u"2,0", u"3,3", u"7,田中　様", u"8,A，B",
                                                       u"9,市内", u"10,090/x"}),
                                  Cp932File(u"D:\\BXGYO\\KASIDASI\\E00\\3012000001")));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\S20"));  // no file for the year group 20
  EXPECT_EQ(run.log, (std::vector<std::u16string>{u"◇ユーザーデータコンバート開始", u"◆ユーザーデータコンバート終了"}));

  // A second run gives the same files.
  const std::string first = Cp932File(u"D:\\BXGYO\\KASIDASI\\S19\\1012190001");
  // The count repeats too: records left by the first run neither block nor add to the second.
  EXPECT_EQ(ConvertUsers(run.context).value, 4);
  EXPECT_EQ(Cp932File(u"D:\\BXGYO\\KASIDASI\\S19\\1012190001"), first);
}

TEST_F(V32Lending, UsersInKeptYearOrder) {
  // Oldest year group first; the years kept beyond twelve are not users.
  run.state.YearsKept = 3;
  // January 2020 belongs to the school year 2019, so three kept years are 2017, 2018 and 2019. The
  // fixture worked out its dates for two years and June, which is why they are set again.
  InitConversionDates(run.state, text::DateTime{2020, 1, 10, 0, 0, 0, 0});
  for (std::u16string_view yy : {u"17", u"18"})
    drive.WriteBytes(u"D:\\BIBGYO\\貸出\\名前." + std::u16string(yy), UserRecord(0, '\0', u"") + UserRecord(10101, 'a', u"x"));
  // Filled by the replaced progress callback, which holds a reference to it; ConvertUsers must
  // therefore run while this local is alive.
  std::vector<int32_t> order;
  run.context.progress = [&](int32_t p, int32_t) { order.push_back(p); };
  // One user each in 17 and 18, two in 19 and one in 88. The step adds the general user and
  // reports six positions without a gap, although a deleted record lies between them.
  EXPECT_EQ(CountV32Users(run.state), 5);
  EXPECT_EQ(ConvertUsers(run.context).value, 6);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  for (std::u16string_view id : {u"S17\\1012170001", u"S18\\1012180001", u"S19\\1012190001"})
    EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\" + std::u16string(id)));
}

TEST_F(V32Lending, UsersNotWrittenOrNotReadFailTheStep) {
  // A folder in the place of one record, and of the staff file: the rest
  // is still converted.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIDASI\\S19\\1012190003"));
  // The file has to go first: create_directories cannot make a folder where a file of that name
  // exists.
  std::filesystem::remove(drive.Host(u"D:\\BIBGYO\\貸出\\名前.88"));
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\貸出\\名前.88"));
  // Four records and ten bytes: four records read.
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\名前.19", UserRecord(0, '\0', u"") + UserRecord(30412, 'a', u"高橋　一郎", ' ') +
                                                  UserRecord(20304, '*', u"消去") + UserRecord(20105, 'b', u"木村 花子") +
                                                  "0123456789");
  // A general user's file with a torn second record: one user.
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\一般", GeneralUser(u"田中 様", u"A,B", u"市内", u"090", u"x") +
                                                 GeneralUser(u"torn", u"", u"", u"", u"").substr(0, 100));
  // The two live records of 名前.19. The unreadable staff file adds nothing and does not turn the
  // count into an error; the failure shows in the step.
  EXPECT_EQ(CountV32Users(run.state), 2);
  const StepResult r = ConvertUsers(run.context);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\S19\\1012190001"));
  // The folder in the way is left as it was, not removed to make room for the record.
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\KASIDASI\\S19\\1012190003")));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\E00\\3012000001"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\E00\\3012000002"));
  // With no staff user read, the staff folder is not created either.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\T00"));
  // The closing line is logged for a failed step too, so the log alone does not tell success;
  // `failed` does.
  EXPECT_TRUE(run.Logged(u"◆ユーザーデータコンバート終了"));
}

// Number 0 scans the whole file, lists the books that are lent or reserved and returns how many; a
// positive number reads that one record. Book n starts at (n - 1) * 24.
TEST_F(V32Lending, FlagsScanAndRead) {
  std::string flags(1001 * 24, '\0');
  flags.replace(0, 24, Flags(19001, 20200110, 0x10, 0));    // 1 lent
  flags.replace(24, 24, Flags(0, 0, 0, 2 << 1));            // 2 reserved only
  // Not listed at all: a loan state of 1 is no loan with a negative borrower, and the set bit 0 is
  // shifted out of the reservation.
  flags.replace(48, 24, Flags(-3, 20200110, 0x10, 1));      // 3: bit 0 is no reservation
  flags.replace(1000 * 24, 24, Flags(88001, 20200301, 0x20, 1 << 1));  // 1001 lent and reserved
  // Adds a whole record as number 1002 and four bytes of a torn one. The torn one is not listed,
  // and reading it as 1003 gives -4.
  drive.WriteBytes(u"D:\\BIBGYO\\BXZflag", flags + Flags(19003, 1, 0x10, 0) + std::string("torn"));
  V32FlagsScan scan;
  V32LendingFlags f;
  EXPECT_EQ(ReadV32LendingFlags(run.state, 0, scan, f), 4);
  EXPECT_EQ(run.state.LBkasizfzd.Lines(), (std::vector<std::u16string>{u"1", u"2", u"1001", u"1002"}));
  // Books 1, 1001 and 1002 are lent; 2 and 1001 are reserved. Book 1001 is in both totals but once
  // in the list, so these sum to 5 while the scan returns 4.
  EXPECT_EQ(scan.lent, 3);
  EXPECT_EQ(scan.reserved, 2);

  EXPECT_EQ(ReadV32LendingFlags(run.state, 1001, scan, f), 0);
  EXPECT_EQ(f.borrower, 88001);
  EXPECT_EQ(f.date, 20200301);
  EXPECT_EQ(f.LoanState(), 2);
  EXPECT_EQ(f.ReservationState(), 1);
  EXPECT_EQ(ReadV32LendingFlags(run.state, 1003, scan, f), -4);
  EXPECT_EQ(ReadV32LendingFlags(run.state, -1, scan, f), -1);

  std::filesystem::remove(drive.Host(u"D:\\BIBGYO\\BXZflag"));
  // A missing file gives -2 and a folder in its place -3, for the scan as for a single read. The
  // failed scan also empties the list, so books of an earlier scan cannot be converted by mistake.
  EXPECT_EQ(ReadV32LendingFlags(run.state, 0, scan, f), -2);
  EXPECT_EQ(ReadV32LendingFlags(run.state, 1, scan, f), -2);
  EXPECT_EQ(run.state.LBkasizfzd.Count(), 0);
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\BXZflag"));
  EXPECT_EQ(ReadV32LendingFlags(run.state, 0, scan, f), -3);
  EXPECT_EQ(ReadV32LendingFlags(run.state, 1, scan, f), -3);
}

// Whole records are counted over the months of the kept years 2019 and 2020: three, one and two
// make 6. The five torn bytes count for nothing.
TEST_F(V32Lending, LendingRecordCount) {
  const std::string one = LendingRecord(2005, 19001, 20200120, 2);
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.01", one + one + one + "torn5");
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.04", one);
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2020\\貸出記録.05", one + one);
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2018\\貸出記録.04", one);  // not a kept year
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.13", one);  // no month
  EXPECT_EQ(CountV32LendingRecords(run.state), 6);
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\貸出\\2020\\貸出記録.06"));
  // One unreadable month makes the whole count -2 instead of a smaller number, so a caller can
  // tell a failure from missing records.
  EXPECT_EQ(CountV32LendingRecords(run.state), -2);
}

// Checks which flags give a loan state and how they are normalised. Loan states 4 and 15 become 1,
// and reservation 3 becomes 0. Without a loan state nothing is written, even if the book is
// reserved.
TEST(V32LoanStates, FlagsNormalised) {
  // (loan state, reservation) -> LoanFlag, ReservationFlag.
  const struct {
    int loan, reservation;
    bool written;
    int loanFlag, reservationFlag;
  } cases[] = {{1, 3, true, 1, 0}, {4, 0, true, 1, 0}, {2, 1, true, 2, 1}, {0, 2, false, 0, 0},
               {3, 1, true, 3, 1}, {1, 0, true, 1, 0}, {15, 0, true, 1, 0}};
  for (const auto& c : cases) {
    V32LendingFlags f;
    f.borrower = 19003;
    f.date = 20200110;
    // The extra low bits, 0x05 here and bit 0 of the flags, belong to neither value; they are set
    // so that a wrong mask or shift shows up.
    f.state = static_cast<uint8_t>(c.loan << 4 | 0x05);
    f.flags = static_cast<uint8_t>(c.reservation << 1 | 0x01);
    V32LoanState s;
    EXPECT_EQ(V32LoanStateOf(f, 12, s), c.written) << c.loan << "," << c.reservation;
    // A refused record promises nothing about `s`, so its flags are not compared.
    if (!c.written) continue;
    EXPECT_EQ(s.loanFlag, c.loanFlag) << c.loan << "," << c.reservation;
    EXPECT_EQ(s.reservationFlag, c.reservationFlag) << c.loan << "," << c.reservation;
  }
  // File number 88 makes kind 2, 89 kind 3, and the year groups kind 1. The year group takes two
  // digits and the position four, so 5999 becomes 05 and 0999 in 1012050999.
  const struct {
    int32_t borrower;
    int64_t id;
    int kind;
  } borrowers[] = {{19003, 1012190003, 1}, {88001, 2012000001, 2}, {89012, 3012000012, 3}, {5999, 1012050999, 1}};
  for (const auto& b : borrowers) {
    V32LendingFlags f;
    f.borrower = b.borrower;
    f.date = 20200110;
    f.state = 0x20;
    V32LoanState s;
    ASSERT_TRUE(V32LoanStateOf(f, 12, s));
    EXPECT_EQ(s.borrowerId, b.id);
    EXPECT_EQ(s.borrowerKind, b.kind);
    EXPECT_EQ(s.date, 20200110);
  }
}

// The book number keeps its last six digits, so 1002005 is written as 002005. The fourth field
// counts 31 days for each month since April plus the day less one: 20 January is 9 * 31 + 19 =
// 298. Month 13 leaves it empty but the line is still made. A last value of 5 or -1 is written as
// 1, while 0 and 2 stay.
TEST_F(V32Lending, HistoryLines) {
  const struct {
    V32LendingRecord record;
    std::u16string_view line;  // empty: no line
  } cases[] = {
      {{2005, 88001, 20200120, 2}, u"2,002005,20200120,298,2012000001,0,0,7\r\n"},
      {{2005, 89001, 20200121, 0}, u"0,002005,20200121,299,3012000001,0,0,7\r\n"},  // no 名前.89
      {{2005, 19002, 20200122, 5}, u""},                                            // position 2 is no user
      {{1002005, 19001, 20200122, 5}, u"1,002005,20200122,300,1012190001,3,4,7\r\n"},
      {{2005, 19003, 20191315, -1}, u"1,002005,20191315,,1012190003,2,1,7\r\n"},
      {{2005, 17001, 20200122, 3}, u""},  // no user file
      {{2005, 89000, 20200122, 3}, u""},  // position 0
  };
  // One object serves all the cases, as it would for a run of records.
  V32UserFiles users;
  for (const auto& c : cases) {
    loans::LoanHistoryLine line;
    EXPECT_EQ(V32HistoryLineOf(c.record, u"012", users, u"7", line), !c.line.empty()) << c.record.borrower;
    if (!c.line.empty()) {
      EXPECT_EQ(line.Text(), c.line) << c.record.borrower;
    }
  }
  // With a 名前.89 its records are looked up as any user file's.
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\名前.89", UserRecord(0, '\0', u"") + UserRecord(5, 'i', u"x") + UserRecord(5, '*', u"x"));
  // A new object, because the first one already looked up an 89 borrower before 名前.89 existed.
  V32UserFiles withFile;
  loans::LoanHistoryLine line;
  EXPECT_TRUE(V32HistoryLineOf({2005, 89001, 20200121, 0}, u"012", withFile, u"7", line));
  EXPECT_EQ(line.userId, u"3012000001");
  // Position 2 is marked deleted, so the line is refused; without the file, an 89 number passes on
  // its position alone.
  EXPECT_FALSE(V32HistoryLineOf({2005, 89002, 20200121, 0}, u"012", withFile, u"7", line));
}

// Adds to the users what the lending steps need: catalogue records for the books 2001 to 2005 and
// the target folders, made by hand because these tests call the steps without CreateTargetFolders.
class V32LendingSteps : public V32Lending {
 protected:
  void SetUp() override {
    V32Lending::SetUp();
    drive.WriteBytes(u"D:\\BIBDAT\\ZSYOSI\\SYOSI.02", SyosiBlock(5));
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU41"));
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU_A"));
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU_B"));
  }
  // Writes a flags file of 2010 records, zero except for those given, and scans it into run.state,
  // whose list ConvertLendingData works from. Book numbers must lie in 1 to 2010. The name hides
  // the free function, so callers write v32::Flags for a record.
  void Flags(std::initializer_list<std::pair<int32_t, std::string>> records) {
    std::string b(2010 * 24, '\0');
    for (const auto& [n, r] : records) b.replace(static_cast<size_t>(n - 1) * 24, 24, r);
    drive.WriteBytes(u"D:\\BIBGYO\\BXZflag", b);
    V32FlagsScan scan;
    V32LendingFlags f;
    (void)ReadV32LendingFlags(run.state, 0, scan, f);
  }
  // Returns the 32-byte loan state of one book. Book 2005 is in Kbook_2 at 4 * 32 = 128. The block
  // must exist and reach that far, or substr throws.
  std::string LoanState(int32_t n) const {
    return drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_" + text::IntToText((n - 1) / 1000))
        .substr(static_cast<size_t>((n - 1) % 1000) * 32, 32);
  }
};

TEST_F(V32LendingSteps, LoanStates) {
  // (loan state, reservation) -> LoanFlag, ReservationFlag at bytes 23, 24.
  Flags({{2001, v32::Flags(19001, 20200105, 0x10, 3 << 1)},
         {2002, v32::Flags(19001, 20200105, 0x40, 0)},
         {2003, v32::Flags(88001, 20200105, 0x20, 1 << 1)},
         {2004, v32::Flags(0, 20200105, 0x00, 2 << 1)},  // reserved, not lent: no loan state
         {2005, v32::Flags(19003, 20200110, 0x20, 0)},
         {2008, v32::Flags(19001, 20200105, 0x10, 0)}});  // no catalogue record
  EXPECT_EQ(run.state.LBkasizfzd.Lines(),
            (std::vector<std::u16string>{u"2001", u"2002", u"2003", u"2004", u"2005", u"2008"}));
  const StepResult r = ConvertLendingData(run.context);
  EXPECT_FALSE(r.failed);
  // Six books are listed and the progress runs through all six, but 2004 is not lent and 2008 has
  // no catalogue record, which leaves four loan states.
  EXPECT_EQ(r.value, 4);
  EXPECT_EQ(run.lastPosition, 6);
  const std::string block = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2");
  // A block has its full size of 1000 records of 32 bytes, however few of them are filled.
  EXPECT_EQ(block.size(), 32000u);
  // The first four bytes are the borrower id 1012190003, low byte first, and ae 3a 34 01 is the
  // date 20200110, stored twice. Byte 23 is 1 although the source has loan state 2: with no
  // reservation it becomes a plain loan.
  EXPECT_EQ(testkit::Hex(LoanState(2005)),
            "33 cb 54 3c 00 00 00 00 ae 3a 34 01 ae 3a 34 01 00 00 00 00 03 00 02 01 00 00 01 00 00 00 00 00");
  const struct {
    int32_t n;
    int loanFlag, reservationFlag, kind;
  } flags[] = {{2001, 1, 0, 1}, {2002, 1, 0, 1}, {2003, 2, 1, 2}, {2004, 0, 0, 0}, {2008, 0, 0, 0}};
  for (const auto& f : flags) {
    const std::string s = LoanState(f.n);
    EXPECT_EQ(s[23], f.loanFlag) << f.n;
    EXPECT_EQ(s[24], f.reservationFlag) << f.n;
    EXPECT_EQ(s[26], f.kind) << f.n;
  }
  EXPECT_EQ(run.log, (std::vector<std::u16string>{u"◇貸出データコンバート開始", u"　　・本への貸出データ",
                                                  u"　　　　貸出データ変換数=4", u"◆貸出データコンバート終了"}));
  // A second run gives the same block.
  EXPECT_EQ(ConvertLendingData(run.context).value, 4);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2"), block);
}

TEST_F(V32LendingSteps, LoanStatesNotWrittenFailTheStep) {
  // The two books fall in different blocks, 5 in Kbook_0 and 2005 in Kbook_2, so that one can fail
  // while the other is written.
  Flags({{5, v32::Flags(19001, 20200105, 0x10, 0)}, {2005, v32::Flags(19003, 20200110, 0x20, 0)}});
  drive.WriteBytes(u"D:\\BIBDAT\\ZSYOSI\\SYOSI.00", SyosiBlock(5));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2"));
  const StepResult r = ConvertLendingData(run.context);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(LoanState(5)[23], 1);  // the other block still written
  EXPECT_TRUE(run.Logged(u"　　　　貸出データ変換数=1"));
}

// Runs month files through to both history forms, the text lines of A and the binary records of B.
// The folder is a school year: 2019 with month 01 holds January 2020.
TEST_F(V32LendingSteps, Histories) {
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.01",
                   LendingRecord(2005, 88001, 20200120, 2) + LendingRecord(2005, 89001, 20200121, 0) +
                       LendingRecord(2005, 19002, 20200122, 5) + "torn");
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.02", LendingRecord(2005, 19002, 20200222, 5));
  // Earlier histories of the kept years are replaced.
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1", "old");
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.1", "old");
  // A kept year without V3.2 records keeps the history it has.
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2020\\kasikirokuA.7", "desk");
  run.state.LendingRecordCount = CountV32LendingRecords(run.state);
  // Three whole records in one month and one in the next. Those of the deleted user 19002 are
  // counted and move the progress, although no line comes from them.
  EXPECT_EQ(run.state.LendingRecordCount, 4);
  StepResult r = ConvertLendingRecords(run.context);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(run.lastPosition, 4);
  const std::string a = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1");
  const std::string b = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.1");
  EXPECT_TRUE(testkit::BytesEqual(
      Utf16Le(u"2,002005,20200120,298,2012000001,0,0,0\r\n0,002005,20200121,299,3012000001,0,0,0\r\n"), a));
  // Each record has 32 bytes: book number, date, borrower id, then the lending value and the day
  // number, low bytes first. D5 07 is 2005 and 2A 01 is 298. The id 3012000001 does not fit a
  // signed 32-bit number, so it must not be read or written as one.
  EXPECT_TRUE(testkit::BytesEqual(
      Hex("D5 07 00 00 B8 3A 34 01 01 AF EC 77 00 00 00 00 02 00 2A 01 00 00 00 00 00 00 00 00 00 00 00 00 ") +
          Hex("D5 07 00 00 B9 3A 34 01 01 79 87 B3 00 00 00 00 00 00 2B 01 00 00 00 00 00 00 00 00 00 00 00 00 "),
      b));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.2"));  // no line from it
  // The 1 is not a number of lines, since January gave two; February gave none and is not counted.
  // The year 2020 had no source records and gets no line in the log.
  EXPECT_EQ(run.log, (std::vector<std::u16string>{u"◇貸出記録データコンバート開始", u"　　・◇貸出記録データAB",
                                                  u"　　　　2019年度 変換数=1", u"◆貸出記録データコンバート終了"}));
  // A second run gives the same files, not doubled.
  r = ConvertLendingRecords(run.context);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1"), a);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.1"), b);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2020\\kasikirokuA.7"), "desk");
}

// All months must be readable before an old history is touched. The bad month lies in 2020, yet
// the good one of 2019 is not converted either: clearing first would lose histories that could not
// be rebuilt.
TEST_F(V32LendingSteps, HistoriesKeptWhenAMonthCannotBeRead) {
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.01", LendingRecord(2005, 88001, 20200120, 2));
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\貸出\\2020\\貸出記録.05"));
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1", "old A");
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2020\\kasikirokuB.4", "old B");
  const StepResult r = ConvertLendingRecords(run.context);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.value, -2);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1"), "old A");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_B\\2020\\kasikirokuB.4"), "old B");
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU_B\\2019"));
  // The step stops without its closing line or a year total.
  EXPECT_EQ(run.log, (std::vector<std::u16string>{u"◇貸出記録データコンバート開始", u"　　・◇貸出記録データAB"}));
}

// If one of a month's two files cannot be cleared, neither is written, so A and B do not drift
// apart. The other month still goes through, and the step as a whole fails.
TEST_F(V32LendingSteps, AHistoryNotClearedIsNotAppendedTo) {
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.01", LendingRecord(2005, 88001, 20200120, 2));
  drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.04", LendingRecord(2005, 88001, 20190420, 0));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1"));
  const StepResult r = ConvertLendingRecords(run.context);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1")));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.1"));
  // April is the first month of the school year, so 20 April gives 0 * 31 + 19 = 19.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.4"),
            Utf16Le(u"0,002005,20190420,19,2012000001,0,0,0\r\n"));
  EXPECT_TRUE(run.Logged(u"　　　　2019年度 変換数=1"));
}

// What the frame shows, kept without a window.
class RecordingLendingView : public FrameView {
 public:
  std::vector<std::u16string> log;
  std::map<Row, std::u16string> status;
  std::vector<int32_t> ranges;
  void Log(std::u16string_view line) override { log.emplace_back(line); }
  // A row that was not set reads as not run, as it would before the first step.
  std::u16string Status(Row row) const override {
    auto it = status.find(row);
    return it == status.end() ? std::u16string(kNotRun) : it->second;
  }
  void SetStatus(Row row, std::u16string_view text) override { status[row] = std::u16string(text); }
  void SetMessage(std::u16string_view) override {}
  void SetHourglass(bool) override {}
  // Keeps each range in order, so a test can see the maximum every step announced; SetProgress
  // changes the current maximum without adding to the list.
  void ShowRange(int32_t maximum) override {
    max = maximum;
    ranges.push_back(maximum);
  }
  void SetProgress(int32_t, int32_t maximum) override { max = maximum; }
  int32_t ProgressMax() const override { return max; }
  void HideProgress() override {}
  void RepaintWindow() override {}
  void ProcessMessages() override {}
  void AddNewArrivalChoices(const NewArrivalChoices&) override {}
  int RunCollectionStatistics() override { return 0; }
  int32_t max = 0;
  // The lines from `first` through `last`.
  std::vector<std::u16string> Between(std::u16string_view first, std::u16string_view last) const {
    auto a = std::find(log.begin(), log.end(), first);
    auto b = std::find(a, log.end(), last);
    return b == log.end() ? std::vector<std::u16string>{} : std::vector<std::u16string>(a, b + 1);
  }
};

// The inspection and the second half through the frame, on the fixtures of
// the steps above and a clock standing at 2020-06-01.
class V32SecondHalf : public V32LendingSteps {
 protected:
  // Flags also scans into run.state, but the frame works on this fixture's own `state`; what
  // counts here is the file it writes, which the inspection scans anew.
  void SetUp() override {
    V32LendingSteps::SetUp();
    proc::SetClock(clock);
    drive.WriteCp932(u"D:\\BIBGYO\\BXI\\school.bxi", u"12\r\n南中学校\r\nx\r\n2\r\n5\r\n40\r\n");
    Flags({{2005, v32::Flags(19003, 20200110, 0x20, 0)}, {2004, v32::Flags(0, 0, 0, 2 << 1)}});
    drive.WriteBytes(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.01",
                     LendingRecord(2005, 88001, 20200120, 2) + LendingRecord(2005, 89001, 20200121, 0) +
                         LendingRecord(2005, 19002, 20200122, 5));
  }
  // The clock is set for the whole process, so it must be put back or later tests would run on
  // this fixture's time.
  void TearDown() override { proc::SetClock(nullptr); }
  // The order matters: the inspection fills the counts and the list of books that the second half
  // works from. The ranges are cleared between the two, which leaves those of the second half for
  // the checks.
  void Run() {
    Frame frame(state, nullptr, &steps, view);
    frame.Start(proc::TheClock().Now());
    CreateTargetFolders(Source::kV32, [](std::u16string_view) {});
    frame.Inspect();
    view.ranges.clear();
    frame.SecondHalf(true);
  }
  std::shared_ptr<proc::FakeClock> clock = std::make_shared<proc::FakeClock>(text::DateTime{2020, 6, 1, 10, 0, 0, 0});
  RunState state{Source::kV32};
  Steps steps;
  RecordingLendingView view;
};

TEST_F(V32SecondHalf, InspectionCountsAndStepsInOrder) {
  Run();
  EXPECT_EQ(state.SchoolNumberText, u"012");
  // The counts come from the inspection, not from the steps: three users without the general one,
  // and three lending records including the one that will give no line.
  EXPECT_EQ(state.UserCount, 3);
  EXPECT_EQ(state.LendingRecordCount, 3);
  EXPECT_EQ(state.lending.onLoan, 1);
  EXPECT_EQ(state.lending.reserved, 1);
  EXPECT_EQ(view.Between(u"　　・貸出データの検査開始", u"　データ検査終了"),
            (std::vector<std::u16string>{u"　　・貸出データの検査開始", u"　　　　　　検査結果/2",
                                         u"　　・利用者データの検査開始", u"　　　　　　検査結果/3",
                                         u"　　・貸出記録データの検査開始", u"　　　　　　検査結果/3",
                                         u"　データ検査終了"}));
  // The progress ranges: users, books listed, lending records.
  EXPECT_EQ(view.ranges, (std::vector<int32_t>{3, 2, 3}));
  // Each finished step sets its row and leaves a marker file holding the date of the standing
  // clock.
  for (Row row : {Row::kUser, Row::kKasidasi, Row::kKasikiroku}) EXPECT_EQ(view.status[row], u"完了");
  for (std::u16string_view m : {u"D:\\BXGYO\\user_cvt_ok.txt", u"D:\\BXGYO\\kasi_cvt_ok.txt",
                                u"D:\\BXGYO\\kkiroku_cvt_ok.txt"})
    EXPECT_EQ(drive.ReadBytes(m), "2020/6/1\r\n");
  EXPECT_EQ(view.Between(u"◇利用者関連データ変換開始", u"◆利用者関連データ変換終了"),
            (std::vector<std::u16string>{
                u"◇利用者関連データ変換開始", u"　・利用者データ変換開始", u"◇ユーザーデータコンバート開始",
                u"◆ユーザーデータコンバート終了", u"　・利用者データ変換終了", u"　・貸出データ変換開始",
                u"◇貸出データコンバート開始", u"　　・本への貸出データ", u"　　　　貸出データ変換数=1",
                u"◆貸出データコンバート終了", u"　・貸出データ変換終了", u"　・貸出記録データ変換開始",
                u"◇貸出記録データコンバート開始", u"　　・◇貸出記録データAB", u"　　　　2019年度 変換数=1",
                u"◆貸出記録データコンバート終了", u"　・貸出記録データ変換終了", u"◆利用者関連データ変換終了"}));
  // The same bytes as when the step is called directly, so the school number and dates set up by
  // the frame lead to the same record.
  EXPECT_EQ(testkit::Hex(LoanState(2005)),
            "33 cb 54 3c 00 00 00 00 ae 3a 34 01 ae 3a 34 01 00 00 00 00 03 00 02 01 00 00 01 00 00 00 00 00");
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIDASI\\E00\\3012000001"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1"),
            Utf16Le(u"2,002005,20200120,298,2012000001,0,0,0\r\n0,002005,20200121,299,3012000001,0,0,0\r\n"));
}

// The count of -2 from the inspection does not stop the second half: loan states are converted,
// while the history step fails alone. Its row asks for a rerun, no marker is written and the old
// history stays.
TEST_F(V32SecondHalf, AMonthThatCannotBeReadLeavesTheHistoriesForARerun) {
  std::filesystem::create_directories(drive.Host(u"D:\\BIBGYO\\貸出\\2019\\貸出記録.05"));
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1", "old");
  Run();
  EXPECT_EQ(state.LendingRecordCount, -2);
  EXPECT_EQ(view.status[Row::kKasikiroku], u"未完了（再実行必要）");
  EXPECT_EQ(view.status[Row::kKasidasi], u"完了");
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\kkiroku_cvt_ok.txt"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.1"), "old");
  // The failure line with -2 stands where the step's own closing line would be; the frame's
  // closing line for the part still follows.
  EXPECT_EQ(view.Between(u"◇貸出記録データコンバート開始", u"　・貸出記録データ変換終了"),
            (std::vector<std::u16string>{u"◇貸出記録データコンバート開始", u"　　・◇貸出記録データAB",
                                         u"　　　　変換失敗：-2", u"　・貸出記録データ変換終了"}));
}

}  // namespace
}  // namespace convert::v32
