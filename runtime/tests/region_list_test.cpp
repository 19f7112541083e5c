/*
 * Checks that a list file is loaded into a choice control and that the line with a wanted number
 * is selected. The fixture writes a shared region list on a temporary drive; single tests add the
 * message board and school lists where they need them. Result 0 means that the file was loaded,
 * even when no line matched.
 */
#include "runtime/records/region_list.h"

#include <gtest/gtest.h>

#include "testkit/temp_drive.h"

namespace runtime {
namespace {

class RegionSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // The numbers 3, 30 and 003 stand together so that a match by prefix or by numeric value would
    // pick a wrong line.
    drive_.WriteCp932(u"D:\\env\\tiiki.txt", u"0,全区域\r\n1,北部\r\n3,南部\r\n30,西部\r\n003,東部\r\n");
  }
  testkit::TempDrive drive_;
};

TEST_F(RegionSelection, SelectsTheFirstLineOfTheWantedNumber) {
  struct Case {
    int wanted;
    int selected;
  };
  const Case kCases[] = {
      {3, 2},    // not 30, and not 003
      {30, 3},
      {0, 0},
      {1, 1},
      {5, -1},   // loaded, nothing selected
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.wanted);
    PlainChoice choice;
    // The old item must be gone afterwards, since loading replaces the items.
    choice.SetItems({u"stale"});
    EXPECT_EQ(SelectRegion(u"D", GroupList::kRegions, c.wanted, choice), 0);
    ASSERT_EQ(choice.Items().size(), 5u);
    EXPECT_EQ(choice.Items()[1], u"1,北部");  // lines unchanged, in file order
    EXPECT_EQ(choice.SelectedIndex(), c.selected);
  }
}

TEST_F(RegionSelection, MissingFileLeavesTheControlAlone) {
  PlainChoice choice;
  choice.SetItems({u"kept"});
  choice.SetSelectedIndex(0);
  // Neither the school list on D nor a region list on C exists, and the items and selection stay
  // as they were.
  EXPECT_EQ(SelectRegion(u"D", GroupList::kPartnerSchools, 1, choice), kListFileMissing);
  EXPECT_EQ(SelectRegion(u"C", GroupList::kRegions, 1, choice), kListFileMissing);
  EXPECT_EQ(choice.Items(), (std::vector<std::u16string>{u"kept"}));
  EXPECT_EQ(choice.SelectedIndex(), 0);
}

TEST_F(RegionSelection, DriveLetterMustBeOneLetter) {
  PlainChoice choice;
  for (std::u16string_view letter : {u"", u"D:", u"..", u"\\", u"DD", u"1"}) {
    EXPECT_EQ(SelectRegion(letter, GroupList::kRegions, 0, choice), kListFileMissing);
  }
  // A lower-case letter reaches the same drive.
  EXPECT_EQ(SelectRegion(u"d", GroupList::kRegions, 0, choice), 0);
}

TEST_F(RegionSelection, MessageBoardFallsBackToTheSharedRegionList) {
  PlainChoice choice;
  EXPECT_EQ(SelectRegion(u"D", GroupList::kMessageBoardRegions, 0, choice), 0);
  EXPECT_EQ(choice.Items().size(), 5u);
  // Once the board has a list of its own, it wins over the shared one.
  drive_.WriteCp932(u"D:\\BX41ENV\\tiiki.txt", u"0,独自\r\n");
  EXPECT_EQ(SelectRegion(u"D", GroupList::kMessageBoardRegions, 0, choice), 0);
  EXPECT_EQ(choice.Items(), (std::vector<std::u16string>{u"0,独自"}));
}

TEST_F(RegionSelection, SchoolListMatchesTheSchoolNumber) {
  // The school number is the first field; 12 is a prefix of 123 and must not match.
  drive_.WriteCp932(u"D:\\env\\user.txt", u"12,第一小,3,南部\r\n123,第二小,3,南部\r\n");
  PlainChoice choice;
  EXPECT_EQ(SelectRegion(u"D", GroupList::kPartnerSchools, 123, choice), 0);
  EXPECT_EQ(choice.SelectedIndex(), 1);
}

}  // namespace
}  // namespace runtime
