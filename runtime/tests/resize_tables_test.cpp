/*
 * Checks how grid sizes are scaled for a resized form and how a panel follows the mouse. The
 * scaling tests go from single sizes to whole grids, then to the table that finds a grid's base
 * sizes and rounding by program, form and grid name. The drag test runs one PanelDrag through a
 * sequence of presses, moves and releases, so its steps depend on those before them.
 */
#include "runtime/frame/resize_tables.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

struct ScaleCase {
  int32_t base;
  double factor;
  int32_t halfUp, truncated;
};

// The two roundings differ only where the fraction is a half or more: 43 x 1.25 is 53.75 and gives
// 54 or 53, while 33.3 gives 33 both ways.
const ScaleCase kScaleCases[] = {
    {43, 1.0, 43, 43},
    {43, 1.25, 54, 53},  // 53.75
    {43, 1.5, 65, 64},   // 64.5: the half goes up
    {18, 0.5, 9, 9},
    {37, 0.9, 33, 33},   // 33.3
    {124, 0.75, 93, 93},
};

TEST(GridScale, RoundsHalvesUpOrTruncates) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(testing::Message() << c.base << " x " << c.factor);
    EXPECT_EQ(ScaleSize(c.base, c.factor, GridRounding::kHalfUp), c.halfUp);
    EXPECT_EQ(ScaleSize(c.base, c.factor, GridRounding::kTruncate), c.truncated);
  }
}

TEST(GridScale, TheHoldingsGridScalesEveryOneOfItsColumns) {
  const GridBase& base = SiryouMainGridBase();
  ASSERT_EQ(base.columns.size(), 21u);
  EXPECT_EQ(base.columns[20], 64);
  GridSizes same = ScaleGrid(base, 1.0, 1.0, GridRounding::kHalfUp);
  EXPECT_EQ(same.width, 832);
  EXPECT_EQ(same.height, 391);
  EXPECT_EQ(same.columns, base.columns);
  // The first factor scales the width and the columns, the second the height and the rows: 832 x
  // 1.5 is 1248, and 391 x 1.25 is 488.75. Unequal factors show if the two are mixed up.
  GridSizes s = ScaleGrid(base, 1.5, 1.25, GridRounding::kHalfUp);
  EXPECT_EQ(s.width, 1248);
  EXPECT_EQ(s.height, 489);      // 488.75
  EXPECT_EQ(s.rowHeight, 23);    // 22.5 up
  EXPECT_EQ(s.columns[0], 65);
  EXPECT_EQ(s.columns[20], 96);
}

TEST(GridScale, TheAccessSettingsGridsTruncate) {
  // Cutting shows in the row height here, where 18 x 1.25 is 22.5; rounding the half up would give
  // 23 as in the holdings grid.
  GridSizes user = ScaleGrid(NinsyouUserGridBase(), 1.25, 1.25, GridRounding::kTruncate);
  EXPECT_EQ(user.columns, (std::vector<int32_t>{155, 142, 66, 65, 46}));
  EXPECT_EQ(user.rowHeight, 22);  // 22.5 cut
  GridSizes level = ScaleGrid(NinsyouLevelGridBase(), 1.5, 1.5, GridRounding::kTruncate);
  EXPECT_EQ(level.columns, (std::vector<int32_t>{55, 265, 76, 130, 48}));
  EXPECT_EQ(level.width, 564);
}

struct FamilyCase {
  const char16_t* program;
  const char16_t* form;
  const char16_t* grid;
  GridSizes at125;  // both factors 1.25, design columns {43, 100}
};

// The sizes are width, height, row height and columns. Column 43 becomes 53.75 and so 54, which
// also proves the rounding up.
const FamilyCase kFamilyCases[] = {
    {u"bx41siryou", u"TSiryouDialog", u"SGdata", {524, 526, 23, {54, 125}}},
    {u"bx41siryou", u"TNbookDialog", u"SGnbook", {1000, 500, 23, {54, 125}}},
    {u"bx41sougo", u"TMainForm", u"SGdata", {1050, 288, 23, {54, 125}}},
    {u"bx41sougo", u"TKasiDialog", u"SGdata", {1056, 336, 23, {54, 125}}},
    {u"bx41tanmatu", u"TMainForm", u"SGbkSKJL", {363, 56, 25, {54, 125}}},
};

TEST(GridFamily, EachFormsGridScalesFromItsOwnBase) {
  // These stand in for the columns the grid has at design time, used for rows without column
  // constants.
  const int32_t design[] = {43, 100};
  for (const FamilyCase& c : kFamilyCases) {
    // The second letter of the form name tells TMainForm from the dialogs.
    SCOPED_TRACE(testing::Message() << (c.form[1] == u'M' ? "main " : "dialog ") << c.at125.width);
    const GridFamilyRow* row = FindGridRow(c.program, c.form, c.grid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rounding, GridRounding::kHalfUp);
    EXPECT_EQ(ScaleGrid(GridBaseOf(*row, design), 1.25, 1.25, row->rounding), c.at125);
  }
  // The rows with constants keep them, whatever the grid holds.
  const GridFamilyRow* siryou = FindGridRow(u"bx41siryou", u"TMainForm", u"SGdata");
  ASSERT_NE(siryou, nullptr);
  EXPECT_EQ(GridBaseOf(*siryou, design).columns.size(), 21u);
  for (const char16_t* grid : {u"SGuser", u"SGninsyou"}) {
    const GridFamilyRow* r = FindGridRow(u"bx41ninsyou", u"TMainForm", grid);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rounding, GridRounding::kTruncate) << "the access settings program truncates";
    EXPECT_EQ(ScaleGrid(GridBaseOf(*r), 1.25, 1.0, r->rounding).columns.size(), 5u);
  }
  EXPECT_EQ(FindGridRow(u"bx41sougo", u"TMainForm", u"SGnone"), nullptr);
}

TEST(PanelDrag, OnlyALeftDragMovesThePanel) {
  int32_t left = 100, top = 50;
  PanelDrag d;
  d.MouseMove(20, 20, left, top);
  EXPECT_EQ(left, 100) << "a move without a press";
  d.MouseDown(false, 0, 0);
  d.MouseMove(20, 20, left, top);
  EXPECT_EQ(left, 100) << "the right button";
  d.MouseDown(true, 10, 10);
  // The move is relative to the press at 10, 10: 5 to the right and 20 down.
  d.MouseMove(15, 30, left, top);
  EXPECT_EQ(left, 105);
  EXPECT_EQ(top, 70);
  d.MouseMove(40, 40, left, top, false);  // over an inner panel: only stored
  // The distance counts from the stored point 40, 40, not from the last point that moved the
  // panel. Had 40, 40 not been stored, the panel would jump when the mouse came back from the
  // inner panel.
  d.MouseMove(41, 42, left, top);
  EXPECT_EQ(left, 106);
  EXPECT_EQ(top, 72);
  d.MouseUp(true);
  d.MouseMove(90, 90, left, top);
  EXPECT_EQ(left, 106);
}

}  // namespace
}  // namespace runtime
