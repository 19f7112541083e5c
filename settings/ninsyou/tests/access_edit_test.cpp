// The grid rules of the access settings program, on plain cells.
#include "settings/ninsyou/access_edit.h"

#include <gtest/gtest.h>

#include "runtime/frame/resize_tables.h"

namespace settings::ninsyou {
namespace {

// Exercises the rules of access_edit.h on plain Cells, with no form or control in between.
// ThreeUsers supplies the user grid: rows 0 to 2 hold name, password, level, level name and mark,
// and the other rows stay as EmptyCells made them. The tests alter such a grid through Enter,
// clicks, deletion and level changes and then read the cells back. The later tests call the style,
// scaling, scrolling and message functions, which take plain values.
Cells ThreeUsers() {
  Cells c = EmptyCells();
  c[0] = {u"master", u"pw", u"3", u"管理者", u""};
  c[1] = {u"taro", u"abc", u"2", u"職員", u""};
  c[2] = {u"hana", u"xyz", u"1", u"生徒", u""};
  return c;
}

// UserEnter takes the cursor by reference and moves it itself. Its result says whether the typed
// text was accepted, so a refusal shows both as false and as a cursor that did not move.
TEST(AccessEditTest, EnterInTheUserGrid) {
  struct Case {
    const char* what;
    int col, row;
    std::u16string typed;  // into the cell before Enter
    bool taken;
    Cursor after;
    std::u16string level, levelName;  // of the row afterwards
  };
  // A refused level empties the level cell but leaves the old level name beside it, so after a
  // typed 3 the row holds an empty level next to 職員.
  const Case cases[] = {
      {"name column moves right", 0, 1, u"taro", true, {1, 1}, u"2", u"職員"},
      {"password column moves right", 1, 1, u"abc", true, {2, 1}, u"2", u"職員"},
      {"level 0 named, next row", 2, 1, u"0", true, {0, 2}, u"0", u"無効"},
      {"level 2 named", 2, 1, u"2", true, {0, 2}, u"2", u"職員"},
      {"level 3 refused: emptied, cursor stays", 2, 1, u"3", false, {2, 1}, u"", u"職員"},
      {"a word refused", 2, 1, u"x", false, {2, 1}, u"", u"職員"},
      {"name column of the level moves on", 3, 1, u"職員", true, {0, 2}, u"2", u"職員"},
      {"last row stays on the last row", 2, kGridRows - 1, u"1", true, {0, kGridRows - 1}, u"1", u"生徒"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cells cells = ThreeUsers();
    // The last row is empty in ThreeUsers, so taro is copied there first. Accepting a level there
    // puts the cursor back to column 0 of the same row, as there is no next one.
    if (c.row == kGridRows - 1) cells[size_t(c.row)] = cells[1];
    cells[size_t(c.row)][size_t(c.col)] = c.typed;
    Cursor at{c.col, c.row};
    EXPECT_EQ(UserEnter(cells, at), c.taken);
    EXPECT_EQ(at.col, c.after.col);
    EXPECT_EQ(at.row, c.after.row);
    EXPECT_EQ(cells[size_t(c.row)][2], c.level);
    EXPECT_EQ(cells[size_t(c.row)][3], c.levelName);
  }
}

// The armed state is the level plus one, which leaves 0 free to mean that nothing is armed. Level
// 0 itself is therefore armed as 1.
TEST(AccessEditTest, PickersArmAndDisarm) {
  EXPECT_EQ(PickerClick(0, 1), 2);  // "1=..." arms level 1
  EXPECT_EQ(PickerClick(2, 1), 0);  // the armed one again disarms
  EXPECT_EQ(PickerClick(2, 3), 4);  // another one takes over
}

TEST(AccessEditTest, ClicksSetLevelsOrToggleMarks) {
  Cells cells = ThreeUsers();
  // An armed level reaches columns from the level on only.
  EXPECT_EQ(GridClick(cells, 2, 1, 2, kUserMarkRows, kUserLevelNames, 0), ClickResult::kLevelSet);
  // The armed value 2 stands for level 1, and the click writes the level and its name together.
  EXPECT_EQ(cells[1][2], u"1");
  EXPECT_EQ(cells[1][3], u"生徒");
  // The picker is still armed, but column 1 lies before the level columns, so the click marks the
  // row and leaves its level at 1.
  EXPECT_EQ(GridClick(cells, 1, 2, 2, kUserMarkRows, kUserLevelNames, 0), ClickResult::kMarked);
  EXPECT_EQ(cells[2][2], u"1");
  EXPECT_EQ(cells[2][4], u"*");
  // Marking another row moves the mark; clicking a marked row clears it.
  EXPECT_EQ(GridClick(cells, 0, 1, 0, kUserMarkRows, kUserLevelNames, 0), ClickResult::kMarked);
  EXPECT_EQ(cells[2][4], u"");
  EXPECT_EQ(cells[1][4], u"*");
  EXPECT_EQ(GridClick(cells, 0, 1, 0, kUserMarkRows, kUserLevelNames, 0), ClickResult::kUnmarked);
  EXPECT_EQ(cells[1][4], u"");
  // A row without a name does nothing.
  EXPECT_EQ(GridClick(cells, 0, 5, 0, kUserMarkRows, kUserLevelNames, 0), ClickResult::kNothing);
  EXPECT_EQ(cells[5][4], u"");
}

// Deletion overwrites the mark cell with "=" as well, so the row no longer counts as marked. The
// row keeps its place in the grid until the rows are written.
TEST(AccessEditTest, DeleteMarksEveryMarkedRowInAllCells) {
  Cells cells = ThreeUsers();
  cells[2][4] = u"*";
  EXPECT_EQ(DeleteMarked(cells), 1);
  for (const auto& cell : cells[2]) EXPECT_EQ(cell, u"=");
  EXPECT_EQ(cells[1][0], u"taro");
  // The rows written skip the deleted one.
  int kept = 0;
  for (const UserRow& r : UserRowsOf(cells)) kept += !r.name.empty() && r.name != u"=";
  EXPECT_EQ(kept, 2);
}

TEST(AccessEditTest, LevelsCycleAndChangeAll) {
  // Levels run 0, 1, 2, 3 and back to 0. A text outside that range, such as 7 or an empty cell,
  // comes back unchanged.
  const std::pair<std::u16string, std::u16string> next[] = {
      {u"0", u"1"}, {u"1", u"2"}, {u"2", u"3"}, {u"3", u"0"}, {u"7", u"7"}, {u"", u""}};
  for (const auto& [from, to] : next) EXPECT_EQ(NextLevel(from), to);

  Cells users = ThreeUsers();
  // The master's level 3 wraps to 0, and the name follows from the table passed in: the user grid
  // calls level 0 無効, while the menus below call it なし.
  CycleLevel(users, 0, kUserLevelNames);
  EXPECT_EQ(users[0][2], u"0");
  EXPECT_EQ(users[0][3], u"無効");

  struct Case {
    std::u16string row0;
    std::u16string all, name;
  };
  // The new level for all menus is the successor of row 0's level, whatever the other rows hold.
  // With row 0 at 1, both rows become 2 although row 1 stood at 0; with row 0 at 3, both wrap to
  // 0.
  const Case all[] = {{u"1", u"2", u"職員"}, {u"3", u"0", u"なし"}};
  for (const Case& c : all) {
    Cells menus = EmptyCells();
    menus[0] = {u"10", u"貸出", c.row0, u"", u""};
    menus[1] = {u"20", u"返却", u"0", u"なし", u""};
    ChangeAllLevels(menus);
    for (int r : {0, 1}) {
      EXPECT_EQ(menus[size_t(r)][2], c.all);
      EXPECT_EQ(menus[size_t(r)][3], c.name);
    }
    EXPECT_EQ(menus[2][2], u"");  // a row without a menu number stays empty
    EXPECT_EQ(MenuRowsOf(menus).size(), 2u);
  }
}

TEST(AccessEditTest, DrawingStyles) {
  struct Case {
    const char* what;
    bool userGrid;
    std::u16string mark;
    int col, row;
    ui::Color fill, text;
    bool bold, masked;
  };
  // In the user grid row 0 gets the light fill and the fuchsia text, and column 1 is masked in
  // master and plain rows alike. In the menu grid the fill follows even and odd rows. A mark adds
  // bold in both, but turns the text black in the user grid alone.
  const Case cases[] = {
      {"master row", true, u"", 0, 0, kLightRowColor, kFuchsia, false, false},
      {"master password", true, u"", 1, 0, kLightRowColor, kFuchsia, false, true},
      {"marked user", true, u"*", 0, 3, ui::kDefaultColor, ui::kBlack, true, false},
      {"plain user's password", true, u"", 1, 3, ui::kDefaultColor, ui::kDefaultColor, false, true},
      {"even menu row", false, u"", 1, 2, kLightRowColor, ui::kBlack, false, false},
      {"odd menu row", false, u"", 1, 3, ui::kDefaultColor, ui::kDefaultColor, false, false},
      {"marked odd menu row", false, u"*", 1, 3, ui::kDefaultColor, ui::kDefaultColor, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ui::CellStyle s = c.userGrid ? UserCellStyle(c.mark, c.col, c.row) : MenuCellStyle(c.mark, c.col, c.row);
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.masked, c.masked);
    EXPECT_EQ(s.textOffsetX, 2);
    EXPECT_EQ(s.textOffsetY, 2);
  }
}

// The grids' sizes are truncated, not rounded.
TEST(AccessEditTest, GridsRescaleTruncated) {
  struct Case {
    const char16_t* grid;
    double factor;
    std::vector<int32_t> columns;
  };
  // An integer width that gives 55 at factor 1.5 has to be 37, since 37 x 1.5 = 55.5; rounding
  // would give 56. Likewise 52 x 0.8 = 41.6 must end as 41.
  const Case cases[] = {
      {u"SGninsyou", 1.5, {55, 265, 76, 130, 48}},
      {u"SGuser", 0.8, {99, 91, 42, 41, 29}},
  };
  for (const Case& c : cases) {
    // The trace shows just the length of the grid's name, 9 or 6, which is enough to tell the two
    // cases apart.
    SCOPED_TRACE(std::string(c.grid, c.grid + std::char_traits<char16_t>::length(c.grid)).size());
    // The base sizes and the rounding mode both come from the table row, so a missing row has to
    // stop the test before it is dereferenced.
    const runtime::GridFamilyRow* row = runtime::FindGridRow(u"bx41ninsyou", u"TMainForm", c.grid);
    ASSERT_NE(row, nullptr);
    const runtime::GridSizes s = runtime::ScaleGrid(runtime::GridBaseOf(*row), c.factor, c.factor, row->rounding);
    EXPECT_EQ(s.columns, c.columns);
  }
}

TEST(AccessEditTest, ScrollingAndFormScaling) {
  int top = 0;
  std::vector<int> tops;
  // Each result is fed back as the next top row. Gesture 4 moves down 17 rows, and the fifth step
  // would reach 85 but is held at 82.
  for (int i = 0; i < 5; ++i) tops.push_back(top = ScrolledTopRow(top, 4));
  EXPECT_EQ(tops, (std::vector<int>{17, 34, 51, 68, 82}));
  EXPECT_EQ(ScrolledTopRow(82, 3), 65);
  // 10 - 17 would be negative, so the top row stops at 0. An id that is not a scroll gesture, such
  // as 24 below, leaves it alone.
  EXPECT_EQ(ScrolledTopRow(10, 3), 0);
  EXPECT_EQ(ScrolledTopRow(10, 24), 10);

  const Bounds design{100, 100, 909, 601};
  // 909 x 1.2 = 1090.8 and 601 x 1.2 = 721.2 are cut to 1090 and 721. The form grows around its
  // centre: left moves by (909 - 1090) / 2 = -90 to 10, top by -60 to 40.
  EXPECT_EQ(ScaledForm(design, 1.2, 909, 601), (Bounds{10, 40, 1090, 721}));
  // Never smaller than the design size.
  EXPECT_EQ(ScaledForm(design, 0.8, 909, 601), design);
  // 1090 x 0.8 = 872 and 721 x 0.8 = 576 fall below the design size, so that size is used instead,
  // and centring brings the form back to 100, 100.
  EXPECT_EQ(ScaledForm({10, 40, 1090, 721}, 0.8, 909, 601), (Bounds{100, 100, 909, 601}));
}

TEST(AccessEditTest, SaveFailureMessages) {
  // The first row is a deleted one, and hana's is the password the message is about.
  std::vector<UserRow> rows = {{u"=", u"é", u"", u""}, {u"taro", u"ok", u"2", u""}, {u"hana", u"秘密", u"1", u""}};
  EXPECT_EQ(SaveFailureMessage(0, rows), u"");
  EXPECT_EQ(SaveFailureMessage(kLoginLockNotObtained, rows), u"排他抑制の為に更新できません！");
  EXPECT_EQ(SaveFailureMessage(kLoginWriteFailed, rows), u"保存できませんでした！");
  // The message has to name the user, so that the person finds the row to correct.
  const std::u16string refused = SaveFailureMessage(kPasswordRefused, rows);
  EXPECT_NE(refused.find(u"hana"), std::u16string::npos);
  EXPECT_EQ(refused.find(u"秘密"), std::u16string::npos);  // never the password itself
}

}  // namespace
}  // namespace settings::ninsyou
