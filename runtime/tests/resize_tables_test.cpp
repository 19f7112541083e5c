#include "runtime/resize_tables.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

struct ScaleCase {
  int32_t base;
  double factor;
  int32_t halfUp, truncated;
};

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
  GridSizes s = ScaleGrid(base, 1.5, 1.25, GridRounding::kHalfUp);
  EXPECT_EQ(s.width, 1248);
  EXPECT_EQ(s.height, 489);      // 488.75
  EXPECT_EQ(s.rowHeight, 23);    // 22.5 up
  EXPECT_EQ(s.columns[0], 65);
  EXPECT_EQ(s.columns[20], 96);
}

TEST(GridScale, TheAccessSettingsGridsTruncate) {
  GridSizes user = ScaleGrid(NinsyouUserGridBase(), 1.25, 1.25, GridRounding::kTruncate);
  EXPECT_EQ(user.columns, (std::vector<int32_t>{155, 142, 66, 65, 46}));
  EXPECT_EQ(user.rowHeight, 22);  // 22.5 cut
  GridSizes level = ScaleGrid(NinsyouLevelGridBase(), 1.5, 1.5, GridRounding::kTruncate);
  EXPECT_EQ(level.columns, (std::vector<int32_t>{55, 265, 76, 130, 48}));
  EXPECT_EQ(level.width, 564);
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
  d.MouseMove(15, 30, left, top);
  EXPECT_EQ(left, 105);
  EXPECT_EQ(top, 70);
  d.MouseMove(40, 40, left, top, false);  // over an inner panel: only stored
  d.MouseMove(41, 42, left, top);
  EXPECT_EQ(left, 106);
  EXPECT_EQ(top, 72);
  d.MouseUp(true);
  d.MouseMove(90, 90, left, top);
  EXPECT_EQ(left, 106);
}

}  // namespace
}  // namespace runtime
