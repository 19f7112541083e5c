// The print data file of the four documents and their log records.
#include <gtest/gtest.h>

#include <filesystem>

#include "loans/sougo/borrowed_list.h"
#include "loans/sougo/print_data.h"
#include "loans/sougo/tests/list_fixture.h"

namespace loans::sougo {
namespace {

// Checks the print data byte by byte for vouchers and lists, both borrowed and lent. A test writes
// a source list if it needs one, calls a writer with the shared head and reads the result back
// from the drive. The first line tells the documents apart: 0 and 1 are the borrowed voucher and
// list, 2 and 3 the lent ones, followed by the preview flag.
class PrintDataTest : public test::ListDrive {
 protected:
  PrintDataTest() { services.log.InitLogEnvironment(35); }
  std::string Data() const { return drive.ReadBytes(kPrintDataFile); }
  const PrintHead head{u"2024/01/10", u"27:桜台小学校", true};
};

TEST_F(PrintDataTest, TheBorrowedVoucherAndListLineByLine) {
  const BorrowedVoucher v{u"3", u"1108000999", u"海のいきもの", u"481", u"", u"108:港南小学校", u"20240110",
                          u"20231222", u"", u""};
  // The voucher's fields keep their order, but the school of the head goes in between the partner
  // and the two dates. Empty fields still take a line each, which gives 13 lines.
  ASSERT_EQ(WriteBorrowedPrintData(false, kPrintDataFile, head, v, kBorrowedListFile, services.log), 0);
  EXPECT_EQ(testkit::Hex(Data()),
            testkit::Hex(testkit::Cp932Lines({u"0,1,", u"2024/01/10", u"3", u"1108000999", u"海のいきもの", u"481",
                                              u"", u"108:港南小学校", u"27:桜台小学校", u"20240110", u"20231222",
                                              u"", u""})));

  WriteList(test::kExampleList);
  PrintHead noPreview = head;
  noPreview.preview = false;
  // With the list flag set the voucher is not written. The list follows the head line for line,
  // with its starred entry and its empty line kept.
  ASSERT_EQ(WriteBorrowedPrintData(true, kPrintDataFile, noPreview, v, kBorrowedListFile, services.log), 0);
  std::vector<std::u16string> expected = {u"1,0,", u"27:桜台小学校", u"2024/01/10"};
  expected.insert(expected.end(), test::kExampleList.begin(), test::kExampleList.end());
  EXPECT_EQ(testkit::Hex(Data()), testkit::Hex(testkit::Cp932Lines(expected)));
}

TEST_F(PrintDataTest, TheLentVoucherAndList) {
  const LentVoucher v{u"7", u"1027000777", u"題", u"913", u"014:川辺小学校", u"20240110", u"20240210", u"貸出中",
                      u"備考"};
  ASSERT_EQ(WriteLentPrintData(false, kPrintDataFile, head, v, kLentListFile, services.log), 0);
  // Here the date comes before the school, while the borrowed list has the school first.
  EXPECT_EQ(Data(), testkit::Cp932Lines({u"2,1,", u"2024/01/10", u"27:桜台小学校", u"7", u"1027000777", u"題",
                                         u"913", u"014:川辺小学校", u"20240110", u"20240210", u"貸出中", u"備考"}));
  drive.WriteBytes(kLentListFile, testkit::Cp932Lines({u"*1,a", u"2,b"}));
  PrintHead noPreview = head;
  noPreview.preview = false;
  ASSERT_EQ(WriteLentPrintData(true, kPrintDataFile, noPreview, v, kLentListFile, services.log), 0);
  EXPECT_EQ(Data(), testkit::Cp932Lines({u"3,0,", u"2024/01/10", u"27:桜台小学校", u"*1,a", u"2,b"}));
}

TEST_F(PrintDataTest, AMissingListOrAFolderInTheDataFilesPlaceFails) {
  // Old content has to be there first, or the check that a failed call removes it would prove
  // nothing.
  drive.WriteBytes(kPrintDataFile, "old");
  EXPECT_EQ(WriteBorrowedPrintData(true, kPrintDataFile, head, {}, kBorrowedListFile, services.log), -1);
  EXPECT_FALSE(drive.Exists(kPrintDataFile)) << "the older file is gone";
  EXPECT_EQ(WriteLentPrintData(true, kPrintDataFile, head, {}, kLentListFile, services.log), -1);

  std::filesystem::create_directories(drive.Host(kPrintDataFile));
  EXPECT_EQ(WriteBorrowedPrintData(false, kPrintDataFile, head, {}, kBorrowedListFile, services.log), -1);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kPrintDataFile)));

  // This also takes away the directory made in the data file's place, which would make the next
  // call fail again.
  std::filesystem::remove_all(drive.Host(u"C:\\BX4FPTMP"));
  EXPECT_EQ(WriteBorrowedPrintData(false, kPrintDataFile, head, {}, kBorrowedListFile, services.log), 0)
      << "the folder is made when missing";
}

// Month 1 and day 5 keep two digits.
TEST(SlashDateTest, ZerosStay) { EXPECT_EQ(SlashDate(20240105), u"2024/01/05"); }

}  // namespace
}  // namespace loans::sougo
