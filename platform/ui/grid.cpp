/*
 * Holds a grid's text, sizes and current cell, and tells an observer what changed. Setters called
 * by code check their input, change the state and report it, while the User methods and the moving
 * keys go through SelectCell, which runs the program's handlers. Text is stored only as far as it
 * has been written, so reads must allow for rows and cells not held, whereas the width and height
 * lists always match the counts. Between BeginUpdate and EndUpdate, changes to cells, counts and
 * sizes are only noted, and the last EndUpdate reports them as one.
 */
#include "platform/ui/grid.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {
namespace {
// Cell returns a reference, so its empty result needs an object that outlives the call.
const std::u16string kEmpty;
}

StringGrid::StringGrid(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kStringGrid) {
  colWidths_.assign(cols_, defaultColWidth_);
  rowHeights_.assign(rows_, defaultRowHeight_);
}

void StringGrid::SetColCount(int n) {
  n = std::max(n, 0);
  if (n == cols_) return;
  int before = cols_;
  cols_ = n;
  // Held rows only shrink here; a wider grid leaves them short until WritableRow extends them.
  for (auto& r : cells_)
    if (r.size() > size_t(n)) r.resize(n);
  colWidths_.resize(n, defaultColWidth_);
  // Going from 5 columns to 3 with column 4 current makes column 2 current; with no columns left
  // it becomes 0.
  col_ = std::min(col_, std::max(n - 1, 0));
  leftCol_ = std::min(leftCol_, std::max(n - 1, 0));
  // Quiet comes first because it also notes the change for EndUpdate, with or without an observer.
  if (!Quiet() && Observer()) Observer()->GridResized(*this, before, rows_);
}

void StringGrid::SetRowCount(int n) {
  n = std::max(n, 0);
  if (n == rows_) return;
  int before = rows_;
  rows_ = n;
  if (cells_.size() > size_t(n)) cells_.resize(n);
  rowHeights_.resize(n, defaultRowHeight_);
  row_ = std::min(row_, std::max(n - 1, 0));
  topRow_ = std::min(topRow_, std::max(n - 1, 0));
  if (!Quiet() && Observer()) Observer()->GridResized(*this, cols_, before);
}

// Grows the storage to reach the row and gives it at least cols_ cells. The row must already be
// checked against rows_, and the reference is good only until cells_ is resized again.
std::vector<std::u16string>& StringGrid::WritableRow(int row) {
  if (cells_.size() <= size_t(row)) cells_.resize(row + 1);
  if (cells_[row].size() < size_t(cols_)) cells_[row].resize(cols_);
  return cells_[row];
}

const std::u16string& StringGrid::Cell(int col, int row) const {
  return InRange(col, row) && size_t(row) < cells_.size() && size_t(col) < cells_[row].size() ? cells_[row][col]
                                                                                              : kEmpty;
}

void StringGrid::SetCell(int col, int row, std::u16string text) {
  // An empty text for a cell not held stops here too, since Cell reads it as empty, so it takes up
  // no storage.
  if (!InRange(col, row) || Cell(col, row) == text) return;
  WritableRow(row)[col] = std::move(text);
  if (!Quiet()) NotifyCell(col, row);
}

std::vector<std::u16string> StringGrid::RowCells(int row) const {
  if (row < 0 || row >= rows_) return {};
  std::vector<std::u16string> cells = size_t(row) < cells_.size() ? cells_[row] : std::vector<std::u16string>();
  cells.resize(cols_);
  return cells;
}

void StringGrid::SetRowCells(int row, const std::vector<std::u16string>& cells) {
  if (row < 0 || row >= rows_) return;
  std::vector<std::u16string>& held = WritableRow(row);
  // A short list clears the remaining cells, and texts beyond the last column are ignored.
  for (int c = 0; c < cols_; ++c) held[c] = c < static_cast<int>(cells.size()) ? cells[c] : std::u16string();
  if (!Quiet()) NotifyCell(-1, row);
}

void StringGrid::SetDefaultColWidth(int w) {
  defaultColWidth_ = w;
  // Widths set one by one are lost here, and the -1 below reports all columns at once.
  colWidths_.assign(cols_, w);
  if (!Quiet() && Observer()) Observer()->SizeChanged(*this, true, -1);
}

void StringGrid::SetDefaultRowHeight(int h) {
  defaultRowHeight_ = h;
  rowHeights_.assign(rows_, h);
  if (!Quiet() && Observer()) Observer()->SizeChanged(*this, false, -1);
}

int StringGrid::ColWidth(int col) const {
  return col >= 0 && col < cols_ ? colWidths_[col] : defaultColWidth_;
}

void StringGrid::SetColWidth(int col, int w) {
  if (col < 0 || col >= cols_) return;
  if (colWidths_[col] == w) return;
  colWidths_[col] = w;
  if (!Quiet() && Observer()) Observer()->SizeChanged(*this, true, col);
}

int StringGrid::RowHeight(int row) const {
  return row >= 0 && row < rows_ ? rowHeights_[row] : defaultRowHeight_;
}

void StringGrid::SetRowHeight(int row, int h) {
  if (row < 0 || row >= rows_) return;
  if (rowHeights_[row] == h) return;
  rowHeights_[row] = h;
  if (!Quiet() && Observer()) Observer()->SizeChanged(*this, false, row);
}

void StringGrid::SetRow(int r) {
  if (r < 0 || r >= rows_ || r == row_) return;
  row_ = r;
  Notify(Aspect::kSelection);
}

void StringGrid::SetCol(int c) {
  if (c < 0 || c >= cols_ || c == col_) return;
  col_ = c;
  Notify(Aspect::kSelection);
}

void StringGrid::SetFixedCols(int n) {
  if (n == fixedCols_) return;
  fixedCols_ = n;
  ResetToFixed();
}

void StringGrid::SetFixedRows(int n) {
  if (n == fixedRows_) return;
  fixedRows_ = n;
  ResetToFixed();
}

void StringGrid::ResetToFixed() {
  // With 5 columns, 1 fixed gives column 1, while 5 fixed gives column 4, the last that exists.
  leftCol_ = col_ = std::clamp(fixedCols_, 0, std::max(cols_ - 1, 0));
  topRow_ = row_ = std::clamp(fixedRows_, 0, std::max(rows_ - 1, 0));
  Notify(Aspect::kAll);
}

void StringGrid::SetTopRow(int r) {
  if (r < 0 || r >= rows_) return;
  topRow_ = r;
  Notify(Aspect::kSelection);
}

void StringGrid::SetLeftCol(int c) {
  if (c < 0 || c >= cols_) return;
  leftCol_ = c;
  Notify(Aspect::kSelection);
}

bool StringGrid::UserSelectCell(int col, int row) { return SelectCell(col, row, true); }

bool StringGrid::UserKeySelectCell(int col, int row) { return SelectCell(col, row, keysClick_); }

bool StringGrid::SelectCell(int col, int row, bool click) {
  if (!CanAct() || col < fixedCols_ || row < fixedRows_ || !InRange(col, row)) return false;
  OwnerForm().SetActiveControl(this);
  bool can = true;
  if (OnSelectCell && !App().Invoke(&OnSelectCell, [&] { OnSelectCell(col, row, can); })) return false;
  // A refusal leaves the current cell alone yet returns true, so true does not prove that the cell
  // was selected.
  if (!can) return true;
  row_ = row;
  col_ = col;
  Notify(Aspect::kSelection);
  return !click || Fire(OnClick);
}

bool StringGrid::UserEditCell(int col, int row, std::u16string_view text) {
  if (!editing_) return false;
  // The position is compared as well because OnClick may have moved the current cell elsewhere by
  // now.
  if (!UserSelectCell(col, row) || row_ != row || col_ != col) return false;
  SetCell(col, row, std::u16string(text));
  if (!OnSetEditText) return true;
  const std::u16string& now = Cell(col, row);
  return App().Invoke(&OnSetEditText, [&] { OnSetEditText(col, row, now); });
}

void StringGrid::EndUpdate() {
  // Calls nest: after two BeginUpdate the first EndUpdate leaves the count at 1 and returns, and
  // the second reports. A call without a BeginUpdate does nothing.
  if (updating_ == 0 || --updating_ > 0) return;
  if (changedWhileUpdating_) {
    changedWhileUpdating_ = false;
    Notify(Aspect::kAll);
  }
}

int StringGrid::LastLeftCol() const {
  // The frame of the window library's grid is 2 pixels a side, a scroll bar 17.
  constexpr int kFrame = 4, kScrollBar = 17;
  int tall = 0;
  // Adding stops once the rows overflow the height, so a long grid is not summed to its end.
  for (int r = 0; r < rows_ && tall <= Height() - kFrame; ++r) tall += rowHeights_[r];
  int room = Width() - kFrame - (tall > Height() - kFrame ? kScrollBar : 0);
  for (int c = 0; c < std::min(fixedCols_, cols_); ++c) room -= colWidths_[c];
  int left = cols_ - 1;
  if (left < fixedCols_) return std::clamp(fixedCols_, 0, std::max(cols_ - 1, 0));
  // Walks left from the last column while one more still fits. With a width of 200, no scroll bar,
  // five columns of 64 and one fixed, room is 200 - 4 - 64 = 132: columns 4 and 3 take 128 and
  // column 2 would make 192, so the result is 3.
  for (int used = colWidths_[left]; left > fixedCols_ && used + colWidths_[left - 1] <= room; --left)
    used += colWidths_[left - 1];
  return left;
}

void StringGrid::KeyDefault(int virtualKey, int shift) {
  const bool ctrl = (shift & kCtrlKey) != 0;
  if (rowSelect_ && !ctrl && (virtualKey == kKeyLeft || virtualKey == kKeyRight || virtualKey == kKeyHome ||
                              virtualKey == kKeyEnd)) {
    // The selected row stays; only the columns shown move.
    const int last = LastLeftCol();
    int left = leftCol_;
    if (virtualKey == kKeyLeft) left = std::max(fixedCols_, leftCol_ - 1);
    if (virtualKey == kKeyRight && leftCol_ < last) left = leftCol_ + 1;
    if (virtualKey == kKeyHome) left = fixedCols_;
    // The larger of the two keeps End from pulling back a grid that SetLeftCol has scrolled past
    // last.
    if (virtualKey == kKeyEnd) left = std::max(last, leftCol_);
    if (left != leftCol_) SetLeftCol(left);
    return;
  }
  // A height of 240 with rows of 24 pages by 9 rows. The inner max prevents a division by zero,
  // the outer one keeps a page at one row or more.
  int page = std::max(1, Height() / std::max(1, defaultRowHeight_) - 1);
  int col = col_, row = row_;
  switch (virtualKey) {
    case kKeyUp: row = std::max(fixedRows_, row_ - 1); break;
    case kKeyDown: row = std::min(rows_ - 1, row_ + 1); break;
    case kKeyLeft: if (!rowSelect_) col = std::max(fixedCols_, col_ - 1); break;
    case kKeyRight: if (!rowSelect_) col = std::min(cols_ - 1, col_ + 1); break;
    case kKeyPageUp: row = std::max(fixedRows_, row_ - page); break;
    case kKeyPageDown: row = std::min(rows_ - 1, row_ + page); break;
    case kKeyHome:
      if (ctrl) row = fixedRows_;
      if (!rowSelect_) col = fixedCols_;
      break;
    case kKeyEnd:
      if (ctrl) row = rows_ - 1;
      if (!rowSelect_) col = cols_ - 1;
      break;
    default: return;
  }
  // A key that cannot move, such as Up on the first row below the fixed ones, runs no handler.
  if (col != col_ || row != row_) UserKeySelectCell(col, row);
}

CellStyle StringGrid::StyleOf(int col, int row) const {
  if (!OnCellStyle) return {};
  return OnCellStyle(col, row);
}

std::u16string StringGrid::ShownText(int col, int row) const {
  const std::u16string& text = Cell(col, row);
  return StyleOf(col, row).masked ? std::u16string(text.size(), u'*') : text;
}

}  // namespace ui
