// The menu page's rules without the form: the preview's arithmetic, the
// start menu kind codes, the login check and the two files it reads and writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/unicode.h"
#include "settings/tanmatu/menu_page.h"
#include "testkit/temp_drive.h"

namespace settings::tanmatu {
namespace {

// The first two numbers are list entries rather than counts; the place is given as left, then top.
struct PlaceCase {
  int rowEntry, columnEntry, slot;
  SlotPlace at;
};

TEST(MenuButtons, SlotsRunDownTheColumns) {
  const PlaceCase cases[] = {
      {0, 0, 5, {147, 133}},   // 4 rows, 5 columns
      {0, 0, 20, {549, 223}},
      {1, 1, 4, {192, 133}},   // 3 rows, 4 columns
      {1, 1, 12, {550, 217}},
      {2, 0, 7, {415, 133}},   // 2 rows, 5 columns
      {2, 0, 10, {549, 190}},
      {2, 3, 4, {413, 190}},   // 2 rows, 2 columns
  };
  // With r rows, slot n stands in column (n - 1) / r and row (n - 1) % r, both from 0. Slot 7 of 2
  // rows is column 3, row 0, so its top is 133, the same as every first row here.
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowEntry << "," << c.columnEntry << " slot " << c.slot);
    EXPECT_EQ(PlaceOfSlot(ButtonGridOf(c.rowEntry, c.columnEntry), c.slot), c.at);
  }
  EXPECT_EQ(ButtonGridOf(2, 0).Slots(), 10);
  EXPECT_EQ(ButtonGridOf(-1, -1).Slots(), 20) << "no entry counts as 4 rows and 5 columns";
  // The entries count down from the largest grid: rows 4, 3, 2 are entries 0, 1, 2 and columns 5
  // to 2 are entries 0 to 3. A count outside the list falls back to entry 0.
  EXPECT_EQ(RowEntryOf(3), 1);
  EXPECT_EQ(RowEntryOf(7), 0);
  EXPECT_EQ(ColumnEntryOf(2), 3);
  EXPECT_EQ(ColumnEntryOf(0), 0);
}

TEST(StartMenuKind, TheEntriesCarryTheRoutingCodes) {
  // List order and code are swapped, entry 0 being code 1 and entry 1 code 0, so an entry must be
  // converted before it is stored or compared.
  EXPECT_EQ(StartMenuKindOf(0), 1) << "0:簡単起動メニュー is the easy-start launcher";
  EXPECT_EQ(StartMenuKindOf(1), 0);
  EXPECT_EQ(StartMenuEntryOf(1), 0);
  EXPECT_EQ(StartMenuEntryOf(0), 1);
  EXPECT_EQ(StartMenuEntryOf(2), -1) << "the search-terminal launcher has no entry";
}

TEST(MenuEntries, OnlyTwoFieldEntriesOfMenusTwoToAHundredAreAssigned) {
  std::u16string name;
  EXPECT_EQ(AssignableMenu(u"59,認証設定", name), 59);
  EXPECT_EQ(name, u"認証設定");
  // Each is refused for its own reason: 1 is below the range, 101 above it, the space splits the
  // third into three fields, and the last has just one. The name must stay untouched in all four.
  for (std::u16string_view entry : {u"1,スタート", u"101,x", u"14,学校 設定", u"abc"}) {
    name.clear();
    EXPECT_EQ(AssignableMenu(entry, name), 0) << text::ToUtf8(entry);
    EXPECT_TRUE(name.empty());
  }
}

TEST(MenuLogin, NamesAndPasswordsMatchExactlyAtALevelHighEnough) {
  // The user with an empty name is there on purpose: the last case matches it exactly and still
  // gets -1, so an empty name is refused before the list is searched.
  const std::vector<UserLine> users = {{u"1", u"seito", u"abc"}, {u"2", u"", u"x"}, {u"2", u"kyoin", u"Pass9"}};
  struct Case {
    std::u16string_view name, password;
    int expected;
  };
  // The results keep the causes apart: -1 no name, -2 no password, -3 no user who matches at the
  // level asked for. The level asked for is 2.
  const Case cases[] = {
      {u"kyoin", u"Pass9", 1}, {u"", u"Pass9", -1},     {u"kyoin", u"", -2},
      {u"Kyoin", u"Pass9", -3}, {u"kyoin", u"pass9", -3}, {u"seito", u"abc", -3},  // level 1 below 2
      {u"", u"x", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckMenuLogin(users, c.name, c.password, 2), c.expected) << text::ToUtf8(c.name) << "/" << text::ToUtf8(c.password);
}

class MenuFiles : public ::testing::Test {
 protected:
  void Write(std::u16string_view path, std::u16string_view text) { drive.WriteCp932(path, text); }
  testkit::TempDrive drive;
};

TEST_F(MenuFiles, TheMenuListOffersThePlusLines) {
  // The stale entry proves that the list is emptied even when the file is missing.
  std::vector<std::u16string> entries{u"stale"};
  EXPECT_EQ(LoadMenuList(entries), -1);
  EXPECT_TRUE(entries.empty());
  // The heading, the "/" line and the "+" line without a name must all drop out. What stays of the
  // others is number and name, without the file field.
  Write(u"D:\\BX41\\Menu\\bx41menulist.csv",
        u"mark,no,name,file\r\n+,39,メニュー管理,a\r\n/,41,データ復元,b\r\n+,14\r\n+,59,認証設定,c\r\n");
  EXPECT_EQ(LoadMenuList(entries), 0);
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"39,メニュー管理", u"59,認証設定"}));
}

TEST_F(MenuFiles, AMissingAssignmentIsWrittenFromTheSecondMenuOn) {
  // The folder exists and the file does not, which is the case where loading writes the default.
  std::filesystem::create_directories(drive.Host(u"C:\\BX41WARITUKE"));
  MenuAssignment a;
  ASSERT_EQ(LoadMenuAssignment({u"39,メニュー管理", u"14,学校設定", u"5,a b", u"59,認証設定"}, a), 0);
  EXPECT_EQ(drive.ReadCp932(kAssignmentPath), u"0,4,5\r\n1,14,学校設定\r\n2,59,認証設定\r\n");
  EXPECT_EQ(a.rows[2][1], u"59");
}

TEST_F(MenuFiles, AFileIsReadAsItIsAndItsFourthFieldIsNotWrittenBack) {
  Write(kAssignmentPath, u"0,3,4\r\n1,16,端末設定,extra\r\n3,59,認証設定\r\n");
  MenuAssignment a;
  ASSERT_EQ(LoadMenuAssignment({u"39,x", u"14,y"}, a), 0);
  EXPECT_EQ(a.RowCount(), 3);
  EXPECT_EQ(a.ColumnCount(), 4);
  // Loading keeps the extra field in memory; only saving leaves it out. The number 3 on the last
  // line is kept although it is the second line, so slot 2 stays empty.
  EXPECT_EQ(a.rows[1][3], u"extra");
  EXPECT_EQ(a.rows[2][2], u"認証設定") << "grid row r is line r";
  ASSERT_EQ(SaveMenuAssignment(a), 0);
  EXPECT_EQ(drive.ReadCp932(kAssignmentPath), u"0,3,4\r\n1,16,端末設定\r\n3,59,認証設定\r\n");
}

TEST_F(MenuFiles, AnAssignmentThatCannotBeReadIsNeverWrittenOver) {
  // The entry inside the folder shows afterwards that nothing removed or replaced it.
  std::filesystem::create_directories(drive.Host(kAssignmentPath) / "x");  // a folder where the file goes
  MenuAssignment a;
  EXPECT_EQ(LoadMenuAssignment({u"39,x", u"14,y"}, a), -2);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kAssignmentPath) / "x"));
  EXPECT_EQ(a.rows[1][1], u"14") << "the default stands for this run";
}

TEST_F(MenuFiles, MenuLevelOfTheAccessSettings) {
  // The calls run in order on one file: missing gives -1, level 0 gives -2, and only a level above
  // 0 gives success and is checked in the variable.
  int32_t level = 9;
  EXPECT_EQ(LoadMenuLevel(level), -1);
  Write(kMenuLevelsPath, u"10,貸出,1\r\n59,認証設定,0\r\n");
  EXPECT_EQ(LoadMenuLevel(level), -2) << "level 0 asks for no login";
  Write(kMenuLevelsPath, u"10,貸出,1\r\n59,認証設定,3\r\n");
  EXPECT_EQ(LoadMenuLevel(level), 0);
  EXPECT_EQ(level, 3);
}

TEST(CounterShortcut, TargetAndFolderFollowTheProgramFolder) {
  // The program folder comes without a closing backslash, and the working folder gains one, for a
  // drive path and a network path alike.
  CounterShortcut d = CounterShortcutOf(u"D:\\BX41\\Bin", false);
  EXPECT_EQ(d.target, u"D:\\BX41\\Bin\\bx41counter.exe");
  EXPECT_EQ(d.workingFolder, u"D:\\BX41\\Bin\\");
  CounterShortcut n = CounterShortcutOf(u"\\\\server\\bx\\BX41\\Bin", true);
  EXPECT_EQ(n.target, u"\\\\server\\bx\\BX41\\Bin\\bx41counter.exe");
  EXPECT_EQ(n.workingFolder, u"\\\\server\\bx\\BX41\\Bin\\");
}

}  // namespace
}  // namespace settings::tanmatu
