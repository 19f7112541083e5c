/*
 * Scales a grid's base sizes by the factors of a rescaled form, and moves a floating panel by the
 * cursor's steps. For a grid, the name look-up gives a table row, the row gives base sizes, and
 * these go with the row's rounding into the scaling. Results are new values and the bases stay
 * unchanged, so rounding does not pile up when each resize starts from the base again.
 */
#include "runtime/frame/resize_tables.h"

#include <cmath>

namespace runtime {

int32_t ScaleSize(int32_t base, double factor, GridRounding rounding) {
  double v = base * factor;
  // 43 at factor 1.5 is 64.5: 65 with halves up, 64 when cut.
  return static_cast<int32_t>(rounding == GridRounding::kHalfUp ? std::floor(v + 0.5) : std::trunc(v));
}

GridSizes ScaleGrid(const GridBase& base, double fx, double fy, GridRounding rounding) {
  GridSizes s;
  s.width = ScaleSize(base.width, fx, rounding);
  s.height = ScaleSize(base.height, fy, rounding);
  s.rowHeight = ScaleSize(base.rowHeight, fy, rounding);
  // Rounded one by one, so the columns need not add up to the scaled total: 37 and 51 at 1.5 give
  // 56 + 77 = 133 with halves up, while 88 gives 132.
  for (int32_t c : base.columns) s.columns.push_back(ScaleSize(c, fx, rounding));
  return s;
}

const GridBase& SiryouMainGridBase() {
  static const GridBase base = [] {
    GridBase b{832, 391, 18, {43, 72, 219, 145, 47, 112, 100}};
    // Keeps the seven widths above and appends fourteen of 64.
    b.columns.resize(21, 64);  // columns 7 to 20
    return b;
  }();
  return base;
}

const GridBase& NinsyouUserGridBase() {
  static const GridBase base{367, 324, 18, {124, 114, 53, 52, 37}};
  return base;
}

const GridBase& NinsyouLevelGridBase() {
  static const GridBase base{376, 324, 18, {37, 177, 51, 87, 32}};
  return base;
}

namespace {

// The constexpr table cannot hold a filled vector, so its rows carry these functions and a base is
// built at its first use.
const GridBase* SiryouMain() { return &SiryouMainGridBase(); }
const GridBase* NinsyouUser() { return &NinsyouUserGridBase(); }
const GridBase* NinsyouLevel() { return &NinsyouLevelGridBase(); }

constexpr GridRounding kUp = GridRounding::kHalfUp, kCut = GridRounding::kTruncate;
constexpr GridFamilyRow kFamily[] = {
    {u"bx41siryou", u"TMainForm", u"SGdata", 832, 391, 18, kUp, SiryouMain},
    {u"bx41siryou", u"TSiryouDialog", u"SGdata", 419, 421, 18, kUp},
    // The new-arrivals grid's own design size, which its dialog lays out.
    {u"bx41siryou", u"TNbookDialog", u"SGnbook", 800, 400, 18, kUp},
    {u"bx41sougo", u"TMainForm", u"SGdata", 840, 230, 18, kUp},
    {u"bx41sougo", u"TKasiDialog", u"SGdata", 845, 269, 18, kUp},
    {u"bx41tanmatu", u"TMainForm", u"SGbkSKJL", 290, 45, 20, kUp},
    {u"bx41ninsyou", u"TMainForm", u"SGuser", 367, 324, 18, kCut, NinsyouUser},
    {u"bx41ninsyou", u"TMainForm", u"SGninsyou", 376, 324, 18, kCut, NinsyouLevel},
    {u"bx41skensaku", u"TItiranDialog", u"SGitiran", 845, 441, 20, kCut},
    {u"bx41skensaku", u"TSyousaiDialog", u"SGdata", 386, 290, 18, kCut},
};

}  // namespace

std::span<const GridFamilyRow> GridFamily() { return kFamily; }

const GridFamilyRow* FindGridRow(std::u16string_view program, std::u16string_view form, std::u16string_view grid) {
  for (const GridFamilyRow& r : kFamily)
    if (r.program == program && r.form == form && r.grid == grid) return &r;
  return nullptr;
}

GridBase GridBaseOf(const GridFamilyRow& row, std::span<const int32_t> designColumns) {
  // Constants win: `designColumns` is then ignored. Without either, the base has no columns and
  // none are scaled.
  if (row.constants) return *row.constants();
  return {row.width, row.height, row.rowHeight, std::vector<int32_t>(designColumns.begin(), designColumns.end())};
}

void PanelDrag::MouseDown(bool leftButton, int32_t x, int32_t y) {
  if (!leftButton) return;
  lastX_ = x;
  lastY_ = y;
  dragging_ = true;
}

void PanelDrag::MouseMove(int32_t x, int32_t y, int32_t& panelLeft, int32_t& panelTop, bool moves) {
  if (!dragging_) return;
  if (moves) {
    panelTop += y - lastY_;
    panelLeft += x - lastX_;
  }
  // Stored even when the panel stays put, so the next moving step counts from here and does not
  // jump.
  lastX_ = x;
  lastY_ = y;
}

void PanelDrag::MouseUp(bool leftButton) {
  // Releasing another button leaves the drag running.
  if (leftButton && dragging_) dragging_ = false;
}

}  // namespace runtime
