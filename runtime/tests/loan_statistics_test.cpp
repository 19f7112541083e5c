/*
 * Pins the stored form of the loan statistics: encoded records are compared with literal bytes and
 * then decoded back, so a layout change made alike in both directions still fails. Monthly and
 * daily counts are little-endian 16-bit values in images of fixed size. The path checks compare
 * built names only.
 */
#include "runtime/records/loan_statistics.h"

#include <gtest/gtest.h>

#include "testkit/bytes.h"

namespace runtime {
namespace {

TEST(LoanStatisticsFormats, BookRecordIsTwelveMonthsAndFourZeroBytes) {
  BookLoanStats s;
  s.months[0] = 4;
  s.months[2] = 9;
  // Negative counts are kept in two's complement: -2 becomes fe ff at offset 22 (2 x 11), just
  // ahead of the four zero bytes.
  s.months[11] = -2;
  const std::string b = s.Encode();
  ASSERT_EQ(b.size(), 28u);
  EXPECT_EQ(testkit::Hex(b),
            "04 00 00 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 fe ff 00 00 00 00");
  EXPECT_EQ(BookLoanStats::Decode(b).months, s.months);
  EXPECT_EQ(BookLoanStats::kFileSize, 28000);
}

TEST(LoanStatisticsFormats, DailyFileHoldsTheTotalThenGroupsByRoom) {
  DailyLoanStats s;
  s.total = 4;
  s.counts[0][0] = 3;
  s.counts[9][0] = 1;
  // 258 is 0x0102, so this count fills both bytes and proves their order: 02 at offset 462, which
  // is 2 + 2 x (21 x 10 + 20), then 01.
  s.counts[10][20] = 258;
  const std::string b = s.Encode();
  ASSERT_EQ(b.size(), 464u);
  std::string want(464, '\0');
  want[0] = 4;
  want[2] = 3;
  want[380] = 1;  // 2 + 2 x (21 x 9)
  want[462] = 2;  // the last count, group 10 room 20
  want[463] = 1;
  EXPECT_TRUE(testkit::BytesEqual(b, want));
  const DailyLoanStats back = DailyLoanStats::Decode(b);
  EXPECT_EQ(back.total, 4);
  EXPECT_EQ(back.counts, s.counts);
}

TEST(LoanStatisticsFormats, UserFilesHaveTheirWidths) {
  UserYearLoanStats y;
  // 29 is 1d at offset 4, the third 16-bit slot.
  y.months = {5, 0, 29};
  EXPECT_EQ(testkit::Hex(y.Encode()),
            "05 00 00 00 1d 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(UserYearLoanStats::Decode(y.Encode()).months, y.months);
  UserOutstandingLoans z;
  z.outstanding = 19;
  EXPECT_EQ(testkit::Hex(z.Encode()), "13 00 00 00 00 00 00 00");
  EXPECT_EQ(UserOutstandingLoans::Decode(z.Encode()).outstanding, 19);
  // A short image leaves the rest 0.
  EXPECT_EQ(UserOutstandingLoans::Decode("").outstanding, 0);
}

// Student names take the last two digits of the year, zero kept: 2009 with number 12 gives S09 and
// 090012. The _zan paths have no year folder.
TEST(LoanStatisticsFormats, Paths) {
  EXPECT_EQ(BookLoanStatsPath(2019, 2), u"\\BXGYO\\KASITOUKEI41\\2019\\Tbook_2");
  EXPECT_EQ(DailyLoanStatsPath(2019, GeneralFolderName(), 41), u"\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.41");
  EXPECT_EQ(DailyLoanStatsPath(2019, StudentFolderName(2018), 0), u"\\BXGYO\\KASITOUKEI41\\2019\\S18\\KASI_toukei.0");
  EXPECT_EQ(UserYearLoanStatsPath(2019, GeneralFolderName(), UserNumberName(7)),
            u"\\BXGYO\\KASIKOZIN41\\2019\\E\\000007_nendo");
  EXPECT_EQ(UserYearLoanStatsPath(2019, StudentFolderName(2018), StudentNumberName(2018, 4)),
            u"\\BXGYO\\KASIKOZIN41\\2019\\S18\\180004_nendo");
  EXPECT_EQ(UserOutstandingLoansPath(StaffFolderName(), UserNumberName(3)), u"\\BXGYO\\KASIKOZIN41\\T\\000003_zan");
  EXPECT_EQ(UserOutstandingLoansPath(StudentFolderName(2009), StudentNumberName(2009, 12)),
            u"\\BXGYO\\KASIKOZIN41\\S09\\090012_zan");
}

}  // namespace
}  // namespace runtime
