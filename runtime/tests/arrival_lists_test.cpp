/*
 * Checks the two append-only lists of 32-byte records byte by byte, then decodes and encodes them
 * again. The fixture gives each test its own drive with the \BXDAT folder, which the append
 * functions need and do not make.
 */
#include "runtime/records/arrival_lists.h"

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

class ArrivalLists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT"), 0); }
  testkit::TempDrive drive_;
};

TEST_F(ArrivalLists, NewArrivalAppendedToAMissingFileIsTheExactEntry) {
  NewArrivalEntry e;
  e.registrationNumber = 123456;
  e.publicationYear = 2019;
  e.acceptanceYear = 2020;
  e.classGroup = 10;
  e.separateShelvingCode = 99;
  e.materialTypeCode = 1;
  ASSERT_EQ(AppendNewArrival(e), 0);
  // Numbers are stored low byte first: 123456 is 0x1E240, hence 40 e2 01 00, and 2019 is e3 07.
  const std::string bytes = drive_.ReadBytes(u"\\BXDAT\\新着41.bxi");
  EXPECT_EQ(testkit::Hex(bytes),
            "40 e2 01 00 e3 07 e4 07 0a 00 63 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

  e.registrationNumber = 7;
  ASSERT_EQ(AppendNewArrival(e), 0);
  // The four bytes of "torn" are less than a record, so decoding must drop them and still return
  // both entries.
  const auto entries = DecodeNewArrivals(drive_.ReadBytes(u"\\BXDAT\\新着41.bxi") + "torn");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].registrationNumber, 123456);
  EXPECT_EQ(entries[1].registrationNumber, 7);
  EXPECT_EQ(entries[1].separateShelvingCode, 99);
  EXPECT_EQ(EncodeNewArrivals(entries), drive_.ReadBytes(u"\\BXDAT\\新着41.bxi"));
}

TEST_F(ArrivalLists, ReRegistrationKeepsItsValues) {
  // Negative and largest values show the widths: -2 fills four bytes, -1 only two.
  ReRegistrationEntry e{1, -2, 3, 0x7FFFFFFF, -1, 6};
  ASSERT_EQ(AppendReRegistration(e), 0);
  EXPECT_EQ(testkit::Hex(drive_.ReadBytes(u"\\BXDAT\\再登録41.bxi")),
            "01 00 00 00 fe ff ff ff 03 00 00 00 ff ff ff 7f ff ff 06 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(ArrivalLists, MissingFolderCannotBeOpened) {
  // Undoes SetUp, so both appends meet a missing folder.
  ASSERT_EQ(fs::RemoveTree(u"\\BXDAT"), 0);
  EXPECT_EQ(AppendNewArrival(NewArrivalEntry{}), kListNotOpened);
  EXPECT_EQ(AppendReRegistration(ReRegistrationEntry{}), kListNotOpened);
}

}  // namespace
}  // namespace runtime
