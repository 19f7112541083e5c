// The string grid: cells of text over column and row counts, fixed rows and
// columns, sizes, the current cell and owner drawing by a per-cell style.
// Cells live here, not in a view, so thousands of rows stay cheap.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// How a cell is drawn; an unset style draws the view's default.
struct CellStyle {
  Color fill = kDefaultColor;
  Color text = kDefaultColor;
  bool bold = false;
  int textOffsetX = 2, textOffsetY = 2;
  bool masked = false;  // drawn as one "*" per character (a password)
};

class StringGrid : public Control {
 public:
  StringGrid(Container* parent, std::u16string name);

  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  // Cells beyond a new count are dropped; new ones are empty.
  void SetColCount(int n);
  void SetRowCount(int n);
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  // A changed count puts the top-left cell and the current cell at the
  // first cell below and right of the fixed ones, as the window library's
  // grids do: a grid without fixed rows shows and selects its row 0.
  void SetFixedCols(int n);
  void SetFixedRows(int n);

  // Out-of-range cells read as empty and ignore writes.
  const std::u16string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::u16string text);
  // Row texts as a list (Rows[r] of the platform), and setting a whole row.
  std::vector<std::u16string> RowCells(int row) const;
  void SetRowCells(int row, const std::vector<std::u16string>& cells);

  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int w);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  // Also sets every row's height, as the platform does.
  void SetDefaultRowHeight(int h);
  int ColWidth(int col) const;
  void SetColWidth(int col, int w);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int h);

  // The current cell. Code's changes fire nothing.
  int Row() const { return row_; }
  int Col() const { return col_; }
  void SetRow(int r);
  void SetCol(int c);
  int TopRow() const { return topRow_; }
  void SetTopRow(int r);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int c);
  // The left column that shows the last column whole at the grid's width
  // (inside its frame and the vertical scroll bar when the rows need one):
  // the far right of the sideways scroll.
  int LastLeftCol() const;
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v) { rowSelect_ = v; Notify(Aspect::kAll); }
  // Tab moves from cell to cell (the window library's goTabs); otherwise
  // Tab leaves the grid for the next control.
  bool GoTabs() const { return goTabs_; }
  void SetGoTabs(bool v) { goTabs_ = v; Notify(Aspect::kAll); }
  // Whether a move by the keyboard clicks as a mouse click does (OnClick);
  // a grid whose click toggles something keeps its keys to moving.
  bool KeysClick() const { return keysClick_; }
  void SetKeysClick(bool v) { keysClick_ = v; }
  bool Editing() const { return editing_; }
  void SetEditing(bool v) { editing_ = v; }
  bool DefaultDrawing() const { return !OnCellStyle; }

  // A person selects a cell: OnSelectCell (which may refuse), then the cell
  // becomes current and OnClick runs.
  bool UserSelectCell(int col, int row);
  bool UserSelectRow(int row) { return UserSelectCell(col_ < fixedCols_ ? fixedCols_ : col_, row); }
  // A move of the current cell by the keyboard: OnClick only when KeysClick.
  bool UserKeySelectCell(int col, int row);
  // A person types into a cell: it is selected first, then OnSetEditText.
  bool UserEditCell(int col, int row, std::u16string_view text);
  // The arrow keys, Home, End and the page keys move the current cell
  // as a person's selection; Ctrl+Home and Ctrl+End go to the first and
  // the last cell. A row-select grid keeps its row on Left, Right, Home
  // and End and scrolls its columns instead: by one column, or to the far
  // left or right; Ctrl+Home and Ctrl+End select its first or last row.
  void KeyDefault(int virtualKey, int shift) override;
  bool AcceptsFocus() const override { return true; }
  // Bulk changes: the view is told once, at the last EndUpdate.
  void BeginUpdate() { ++updating_; }
  void EndUpdate();
  // The style of a cell for drawing (the default when no OnCellStyle).
  CellStyle StyleOf(int col, int row) const;
  // The text as drawn: the cell's, or its mask when the style masks it.
  std::u16string ShownText(int col, int row) const;

  std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
  std::function<void(int col, int row, const std::u16string& text)> OnSetEditText;
  std::function<CellStyle(int col, int row)> OnCellStyle;

 private:
  void ResetToFixed();
  bool InRange(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
  int cols_ = 5, rows_ = 5, fixedCols_ = 1, fixedRows_ = 1;
  // [row][col], up to the last row written: large grids are made at a
  // program's start, and a row or cell not held is empty.
  std::vector<std::vector<std::u16string>> cells_;
  std::vector<std::u16string>& WritableRow(int row);
  int defaultColWidth_ = 64, defaultRowHeight_ = 24;
  std::vector<int> colWidths_, rowHeights_;
  int row_ = 1, col_ = 1, topRow_ = 1, leftCol_ = 1;
  bool rowSelect_ = false, editing_ = false, goTabs_ = false, keysClick_ = true;
  bool SelectCell(int col, int row, bool click);
  int updating_ = 0;
  bool changedWhileUpdating_ = false;
  // Tells the view unless a bulk change is running.
  bool Quiet() {
    if (updating_ == 0) return false;
    changedWhileUpdating_ = true;
    return true;
  }
};

}  // namespace ui
