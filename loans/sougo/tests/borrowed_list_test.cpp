// The borrowed-items list file: the load into rows with the loan state,
// the save that applies one change to the file as it is now, the next
// number and the barcode search.
#include <gtest/gtest.h>

#include <filesystem>

#include "loans/sougo/borrowed_list.h"
#include "loans/sougo/tests/list_fixture.h"
#include "platform/text/string_list.h"
#include "runtime/result.h"

namespace loans::sougo {
namespace {

using test::kExampleList;

class BorrowedListTest : public test::ListDrive {
 protected:
  int Save(const ListChange& change, bool showDeleted = false) {
    return SaveNumberedList(services, kBorrowedListFile, kBorrowedLockName, change, showDeleted, list);
  }
  static ListChange Add(const std::u16string& number, std::u16string title) {
    return {ListChange::Kind::kAdd, number,
            {number, u"20240110", u"1014000999", u"", std::move(title), u"913", u"014:川辺小学校", u"20240210",
             u"20240201"}};
  }
  BorrowedList list;
};

TEST_F(BorrowedListTest, TheLoadShowsActiveRowsWithTheirLoanStateAndCountsTheDeleted) {
  WriteList(kExampleList);
  LendExampleItem();
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0][0], u"20");
  EXPECT_EQ(list.rows[1][0], u"3");
  EXPECT_EQ(list.rows[2][0], u"45");
  EXPECT_EQ(list.rows[2][9], u"貸出中");
  EXPECT_EQ(list.rows[2][10], u"1027190077");
  EXPECT_EQ(list.rows[2][11], u"5年2組21席 高橋一郎");
  EXPECT_EQ(list.rows[0][9], u"");
  EXPECT_EQ(list.activeShown, 3);
  EXPECT_EQ(list.deletedCount, 1);
  EXPECT_EQ(NextAcceptNumber(list), 121) << "the deleted 120 still counts";
  bool onLoan = false;
  EXPECT_EQ(FindRowByBarcode(list, u"1014000321", &onLoan), 3);
  EXPECT_TRUE(onLoan);
  EXPECT_EQ(FindRowByBarcode(list, u"1108000999", &onLoan), 2);
  EXPECT_FALSE(onLoan);
  EXPECT_EQ(FindRowByBarcode(list, u"9", &onLoan), -1);

  LoadNumberedList(kBorrowedListFile, true, list);
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(list.rows[0][0], u"*120");
  EXPECT_EQ(list.activeShown, 3);
}

TEST_F(BorrowedListTest, ANineLineOnLoanFileMarksTheRowWithoutAUserAndABadBarcodeShowsNoLoan) {
  WriteList({u"1,20240101,1014000321,,a,1,x,20240101,20240101", u"2,20240101,..,,b,1,x,20240101,20240101"});
  std::vector<std::u16string> nine = test::kOnLoanLines;
  nine.pop_back();
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\1014000321.txt", testkit::Cp932Lines(nine));
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\...txt", testkit::Cp932Lines(nine));
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0][9], u"貸出中");
  EXPECT_EQ(list.rows[0][10], u"");
  EXPECT_EQ(list.rows[1][9], u"");
}

TEST_F(BorrowedListTest, ARegistrationKeepsOtherTerminalsLinesAndWritesTextOrder) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  // Another terminal registers 46 after this load.
  std::vector<std::u16string> other = kExampleList;
  other.push_back(u"46,20240109,1052000046,,雲,451,052:緑町中学校,20240209,20240201");
  WriteList(other);
  ASSERT_EQ(Save(Add(u"121", u"星，　月と太陽")), 0);
  EXPECT_EQ(testkit::Hex(ListBytes()),
            testkit::Hex(testkit::Cp932Lines(
                {u"*120,20231110,1052000010,,星の王子さま,953,052:緑町中学校,20231210,20231201",
                 u"121,20240110,1014000999,,星，　月と太陽,913,014:川辺小学校,20240210,20240201", kExampleList[1],
                 kExampleList[3], kExampleList[4], other.back()})));
  EXPECT_EQ(list.rows.size(), 5u);
  EXPECT_EQ(NextAcceptNumber(list), 122);
}

TEST_F(BorrowedListTest, ANumberAnotherTerminalUsedWritesNothing) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  std::vector<std::u16string> other = kExampleList;
  other.push_back(u"121,20240109,1052000046,,雲,451,052:緑町中学校,20240209,20240201");
  WriteList(other);
  const std::string before = ListBytes();
  EXPECT_EQ(Save(Add(u"121", u"x")), kSaveNumberTaken);
  EXPECT_TRUE(testkit::BytesEqual(before, ListBytes()));
  EXPECT_EQ(NextAcceptNumber(list), 122) << "the list is loaded again";
}

TEST_F(BorrowedListTest, DeleteRestoreAndUpdateChangeOnlyTheirLine) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(Save({ListChange::Kind::kDelete, u"20", {}}), 0);
  EXPECT_NE(ListBytes().find(testkit::Cp932(u"*20,20231205,6000000020,")), std::string::npos);
  EXPECT_EQ(list.deletedCount, 2);
  EXPECT_EQ(list.rows.size(), 2u);
  ASSERT_EQ(Save({ListChange::Kind::kRestore, u"20", {}}), 0);
  EXPECT_NE(ListBytes().find(testkit::Cp932(u"\r\n20,20231205,6000000020,")), std::string::npos);
  EXPECT_EQ(list.deletedCount, 1);

  ListChange update{ListChange::Kind::kUpdate, u"45",
                    {u"", u"20240108", u"1014000321", u"", u"新題", u"489", u"川辺小学校", u"20240201", u"20240125"}};
  ASSERT_EQ(Save(update), 0);
  EXPECT_EQ(list.rows.back()[0], u"45");
  EXPECT_EQ(list.rows.back()[4], u"新題");
  EXPECT_EQ(list.rows.back()[1], u"20240108");
  EXPECT_EQ(Save({ListChange::Kind::kUpdate, u"99", update.fields}), kSaveNoLine);
}

TEST_F(BorrowedListTest, TextOrderPutsDeletedLinesFirstAndNumbersAsText) {
  WriteList({u"2,a,b,,c,1,x,1,1", u"10,a,b,,c,1,x,1,1", u"1,a,b,,c,1,x,1,1", u"*7,a,b,,c,1,x,1,1"});
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(Save({}), 0);
  EXPECT_EQ(ListBytes(), testkit::Cp932Lines({u"*7,a,b,,c,1,x,1,1", u"1,a,b,,c,1,x,1,1", u"10,a,b,,c,1,x,1,1",
                                              u"2,a,b,,c,1,x,1,1"}));
}

TEST_F(BorrowedListTest, AHeldLockOrAFolderInTheFilesPlaceWritesNothing) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  const std::string before = ListBytes();
  services.values.ExclusiveMode = 1;
  drive.WriteBytes(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt", "4\r\n");
  EXPECT_EQ(Save(Add(u"121", u"x")), runtime::kLockNotObtained);
  EXPECT_TRUE(testkit::BytesEqual(before, ListBytes()));
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt"));
  EXPECT_EQ(Save(Add(u"121", u"x")), 0) << "the lock taken and released";
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt"));

  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt"));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt"));
  BorrowedList empty;
  LoadNumberedList(kBorrowedListFile, false, empty);
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(SaveNumberedList(services, kBorrowedListFile, kBorrowedLockName, Add(u"1", u"x"), false, empty),
            kSaveCannotWrite);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt")));
}

TEST_F(BorrowedListTest, AFullListShowsItsFirstThousandAndASaveKeepsTheRest) {
  std::vector<std::u16string> lines;
  for (int i = 1; i <= 1003; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back(std::u16string(n.begin(), n.end()) + u",20240101,60000,,t,1,x,20240101,20240101");
  }
  WriteList(lines);
  LoadNumberedList(kBorrowedListFile, false, list);
  EXPECT_EQ(list.rows.size(), 1000u);
  EXPECT_EQ(list.activeShown, 1000);
  const std::u16string first = list.rows[0][0];
  ASSERT_EQ(Save({ListChange::Kind::kDelete, first, {}}), 0);
  text::StringList written;
  written.LoadFromBytes(ListBytes());
  ASSERT_EQ(written.Count(), 1003);
  EXPECT_EQ(written[0], u"*" + first + u",20240101,60000,,t,1,x,20240101,20240101");
  EXPECT_EQ(list.deletedCount, 1);
}

// A line counts for the next number when the comma-text rule gives it nine
// fields: blanks split a field, a quoted comma does not.
TEST(NextAcceptNumberTest, TheCommaTextRuleCountsTheFields) {
  struct Case {
    std::u16string line;
    int32_t next;
  };
  const Case cases[] = {
      {u"5,a,b,c,d,e,f,g,h", 6},
      {u"7,a,b,c,d,e,f,g", 1},
      {u"9,a b,c,d,e,f,g,h", 10},
      {u"\"12\",\"a,b\",c,d,e,f,g,h", 1},
      {u"\"12\",\"a,b\",c,d,e,f,g,h,i", 13},
      {u" 13,a,b,c,d,e,f,g,h", 14},
      {u"*20,a,b,c,d,e,f,g,h", 21},
      {u",a,b,c,d,e,f,g,h", 1},
      {u"30,,,,,,,,", 31},
      {u"40,a,b,c,d,e,f,g,h,,,", 41},
  };
  for (const Case& c : cases) {
    BorrowedList list;
    list.lines = {u"1,a,b,c,d,e,f,g", c.line};
    EXPECT_EQ(NextAcceptNumber(list), c.next) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
}  // namespace loans::sougo
