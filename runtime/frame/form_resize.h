// What the windows share when they change size: a grid rescaled by its row
// of the grid family, and the touch gestures that grow or shrink a window
// about its centre. Inline, so that the runtime library itself keeps no
// window dependency (as menu_form.h).
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "runtime/frame/resize_tables.h"

namespace runtime {

// The grid's size, row height and column widths for the factors the
// rescaling component gives; a grid without a row stays as it is.
inline void RescaleGrid(ui::StringGrid& grid, std::u16string_view program, std::u16string_view form, double fx,
                        double fy, std::span<const int32_t> designColumns = {}) {
  const GridFamilyRow* row = FindGridRow(program, form, grid.Name());
  if (!row) return;
  const GridSizes s = ScaleGrid(GridBaseOf(*row, designColumns), fx, fy, row->rounding);
  grid.SetBounds(grid.Left(), grid.Top(), s.width, s.height);
  grid.SetDefaultRowHeight(s.rowHeight);
  for (size_t c = 0; c < s.columns.size(); ++c) grid.SetColWidth(int(c), s.columns[c]);
}

// The semicircle gestures: the whole parts of 1.2 times the size, grown
// evenly about the centre, or of 0.8 times, never below the given size.
inline void GrowAboutCentre(ui::Form& form) {
  const int w = form.Width() * 6 / 5, h = form.Height() * 6 / 5;
  form.SetBounds(form.Left() - (w - form.Width()) / 2, form.Top() - (h - form.Height()) / 2, w, h);
}
inline void ShrinkAboutCentre(ui::Form& form, int minWidth, int minHeight) {
  const int w = std::max(form.Width() * 4 / 5, minWidth), h = std::max(form.Height() * 4 / 5, minHeight);
  form.SetBounds(form.Left() + (form.Width() - w) / 2, form.Top() + (form.Height() - h) / 2, w, h);
}

}  // namespace runtime
