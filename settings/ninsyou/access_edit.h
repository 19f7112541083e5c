// The editing rules of the access settings program's two grids, over plain
// cells: what Enter, a click, the pickers and the buttons do to the rows,
// how rows are drawn, and the gesture sizes. No window code.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/ui/grid.h"
#include "settings/files/user_files.h"

namespace settings::ninsyou {

inline constexpr int kGridRows = 100;
inline constexpr int kGridCols = 5;
// The user commands (marks, delete) look at the first 50 rows only.
inline constexpr int kUserMarkRows = 50;

inline constexpr int kUserLevelCol = 2, kUserLevelNameCol = 3, kMarkCol = 4;
inline constexpr int kPasswordCol = 1;

// [row][col], kGridRows by kGridCols.
using Cells = std::vector<std::array<std::u16string, kGridCols>>;
Cells EmptyCells();

// Loaded rows into cells (name, password, level, level name) and back; rows
// past the grid are not shown.
Cells UserCells(const std::vector<UserRow>& rows);
std::vector<UserRow> UserRowsOf(const Cells& cells);
Cells MenuCells(const std::vector<MenuLevelRow>& rows);
std::vector<MenuLevelRow> MenuRowsOf(const Cells& cells);

struct Cursor {
  int col = 0, row = 0;
};
// Enter in the user grid at `at`. In the level column only "0", "1" and "2"
// are taken (the name follows); anything else empties the cell and returns
// false, the cursor staying. Otherwise the cursor moves on (past the level
// column to column 0 of the next row) and true means the grid changed.
bool UserEnter(Cells& cells, Cursor& at);

// A picker label clicked: the grid's new tag (0 none, 1..4 level 0..3 armed).
int PickerClick(int tag, int level);

enum class ClickResult { kNothing, kLevelSet, kMarked, kUnmarked };
// A click on a cell. With a level armed (tag 1..4) and a column from the
// level on, the row gets that level; otherwise a row with a name toggles its
// "*", the others of the first `markRows` losing theirs.
ClickResult GridClick(Cells& cells, int col, int row, int tag, int markRows,
                      const std::array<std::u16string_view, 4>& names, int nameCol);

// "*" rows of the first kUserMarkRows get "=" in all five cells; the count.
int DeleteMarked(Cells& cells);

// 0 to 1, 1 to 2, 2 to 3, 3 to 0; another text stays as it is.
std::u16string NextLevel(const std::u16string& level);
// The row's level moves on, with its name.
void CycleLevel(Cells& cells, int row, const std::array<std::u16string_view, 4>& names);
// Every row with a menu number gets the level after row 0's.
void ChangeAllLevels(Cells& cells);

// Drawing. Row 0 of the user grid (the master) and the even menu rows lie on
// this light colour.
inline constexpr ui::Color kLightRowColor = 0xEDFEFD;  // red 237, green 254, blue 253
inline constexpr ui::Color kFuchsia = 0xFF00FF;
// `mark` is the row's column 4.
ui::CellStyle UserCellStyle(const std::u16string& mark, int col, int row);
ui::CellStyle MenuCellStyle(const std::u16string& mark, int col, int row);

// The gesture spaces' scrolling: down (4) 17 rows on, at most 82; up (3)
// back, at least 0. Other gestures leave the top row.
int ScrolledTopRow(int top, int gesture);

// The form's outer bounds after a semicircle (30 larger by 1.2, 29 smaller
// by 0.8), truncated, kept about the centre, never below the design size.
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};
Bounds ScaledForm(Bounds now, double factor, int designWidth, int designHeight);

// The message of a save that did not succeed (empty for 0). -4 names the
// first user whose password the file cannot hold.
// `path`: the file the save wrote, whose drive's reason a refused write tells.
std::u16string SaveFailureMessage(int rc, const std::vector<UserRow>& rows, std::u16string_view path = {});

}  // namespace settings::ninsyou
