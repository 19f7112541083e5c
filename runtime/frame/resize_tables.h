// Grid sizes after a form was rescaled (the end-of-resize handler's rule)
// with the base sizes of the forms that keep them as constants, and the
// drag of a small floating panel. Pure values: a form applies the result.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace runtime {

// Halves round up (floor of value + 0.5); the menu access settings program
// truncates toward zero instead.
enum class GridRounding { kHalfUp, kTruncate };

int32_t ScaleSize(int32_t base, double factor, GridRounding rounding);

struct GridBase {
  int32_t width = 0, height = 0, rowHeight = 0;
  std::vector<int32_t> columns;
};
struct GridSizes {
  int32_t width = 0, height = 0, rowHeight = 0;
  std::vector<int32_t> columns;  // one per base column
  bool operator==(const GridSizes&) const = default;
};

// Width and columns by fx, height and default row height by fy.
GridSizes ScaleGrid(const GridBase& base, double fx, double fy, GridRounding rounding);

// The constant base sizes: the holdings catalogue's SGdata (21 columns),
// and the access settings program's SGuser and SGninsyou.
const GridBase& SiryouMainGridBase();
const GridBase& NinsyouUserGridBase();
const GridBase& NinsyouLevelGridBase();

// One grid of the end-of-resize family: its form, base sizes and rounding.
// A row without constants takes its column widths from the grid when the
// form is created (the grid's design).
struct GridFamilyRow {
  std::u16string_view program, form, grid;
  int32_t width = 0, height = 0, rowHeight = 0;
  GridRounding rounding = GridRounding::kHalfUp;
  const GridBase* (*constants)() = nullptr;
};
std::span<const GridFamilyRow> GridFamily();
// The row of a form's grid, or null.
const GridFamilyRow* FindGridRow(std::u16string_view program, std::u16string_view form, std::u16string_view grid);
// The base sizes of a row: its constants, or its sizes with `designColumns`.
GridBase GridBaseOf(const GridFamilyRow& row, std::span<const int32_t> designColumns = {});

// One draggable panel (or several sharing one flag). Positions are screen
// coordinates of the cursor.
class PanelDrag {
 public:
  // Left button only.
  void MouseDown(bool leftButton, int32_t x, int32_t y);
  // While dragging: the panel moved by the cursor's step (`moves` false
  // only stores the position, for an inner panel of a shared handler).
  void MouseMove(int32_t x, int32_t y, int32_t& panelLeft, int32_t& panelTop, bool moves = true);
  void MouseUp(bool leftButton);
  bool Dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  int32_t lastX_ = 0, lastY_ = 0;
};

}  // namespace runtime
