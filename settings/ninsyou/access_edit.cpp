/*
 * Applies the access settings rules to copies of the grids' text, so the form reads a grid into
 * cells, calls one function here and writes the cells back. Each row keeps a level digit beside
 * its display name, and the functions that change the digit go through SetLevel so the two stay in
 * step. Marks live in the last column as "*", and a deleted row is overwritten with "=" instead of
 * being removed, which keeps row numbers stable. The remaining functions work out drawing styles,
 * scroll positions, form bounds and the text for a failed save.
 */
#include "settings/ninsyou/access_edit.h"

#include <algorithm>

#include "settings/files/password_scramble.h"
#include "platform/fs/durability.h"
#include "runtime/services/lock_file.h"

namespace settings::ninsyou {
namespace {

// The level cell's number when it is one of 0..3, else -1.
int LevelOf(const std::u16string& text) {
  // Exactly one character must be there, so an empty cell, "03" and "5" all give -1.
  if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'3') return text[0] - u'0';
  return -1;
}

// The level must already be 0..3, since it indexes `names` unchecked; callers test LevelOf or take
// it modulo 4 first.
void SetLevel(std::array<std::u16string, kGridCols>& row, int level,
              const std::array<std::u16string_view, 4>& names) {
  row[kUserLevelCol] = std::u16string(1, char16_t(u'0' + level));
  row[kUserLevelNameCol] = std::u16string(names[static_cast<size_t>(level)]);
}

}  // namespace

Cells EmptyCells() { return Cells(kGridRows); }

Cells UserCells(const std::vector<UserRow>& rows) {
  Cells cells = EmptyCells();
  for (size_t r = 0; r < rows.size() && r < cells.size(); ++r)
    cells[r] = {rows[r].name, rows[r].password, rows[r].level, rows[r].levelName, u""};
  return cells;
}

// Every cell row comes back, blank ones included, so a user's position in the list equals its grid
// row.
std::vector<UserRow> UserRowsOf(const Cells& cells) {
  std::vector<UserRow> rows;
  for (const auto& c : cells) rows.push_back({c[0], c[1], c[2], c[3]});
  return rows;
}

Cells MenuCells(const std::vector<MenuLevelRow>& rows) {
  Cells cells = EmptyCells();
  for (size_t r = 0; r < rows.size() && r < cells.size(); ++r)
    cells[r] = {rows[r].menuId, rows[r].name, rows[r].level, rows[r].levelName, u""};
  return cells;
}

// Unlike UserRowsOf, this drops rows without a number, so the blank tail of the grid does not
// reach the save.
std::vector<MenuLevelRow> MenuRowsOf(const Cells& cells) {
  std::vector<MenuLevelRow> rows;
  for (const auto& c : cells)
    if (!c[0].empty()) rows.push_back({c[0], c[1], c[2], c[3]});
  return rows;
}

// With "2" in column 2 of row 4, Enter writes the level name and moves to column 0 of row 5. On
// the last row the cursor returns to column 0 of that same row.
bool UserEnter(Cells& cells, Cursor& at) {
  if (at.row < 0 || at.row >= int(cells.size()) || at.col < 0 || at.col >= kGridCols) return false;
  auto& row = cells[size_t(at.row)];
  if (at.col == kUserLevelCol) {
    const int level = LevelOf(row[kUserLevelCol]);
    // Administrators are made with the picker or the level button only.
    if (level < 0 || level > 2) {
      // Only the digit is emptied; the level name beside it stays as it was.
      row[kUserLevelCol].clear();
      return false;
    }
    SetLevel(row, level, kUserLevelNames);
  }
  if (at.col >= kUserLevelCol) {
    at.col = 0;
    if (at.row + 1 < int(cells.size())) ++at.row;
  } else {
    ++at.col;
  }
  return true;
}

// A tag is the level plus one, leaving 0 free for "none". With tag 3, clicking level 2 disarms it,
// while clicking level 0 changes the tag to 1.
int PickerClick(int tag, int level) { return tag == level + 1 ? 0 : level + 1; }

ClickResult GridClick(Cells& cells, int col, int row, int tag, int markRows,
                      const std::array<std::u16string_view, 4>& names, int nameCol) {
  if (row < 0 || row >= int(cells.size())) return ClickResult::kNothing;
  auto& cellsOfRow = cells[size_t(row)];
  // An armed level acts only from the level column rightwards; a click on the first two columns
  // still falls through to marking.
  if (tag >= 1 && tag <= 4 && col >= kUserLevelCol) {
    SetLevel(cellsOfRow, tag - 1, names);
    return ClickResult::kLevelSet;
  }
  if (cellsOfRow[size_t(nameCol)].empty()) return ClickResult::kNothing;
  if (cellsOfRow[kMarkCol] == u"*") {
    cellsOfRow[kMarkCol].clear();
    return ClickResult::kUnmarked;
  }
  // The old marks go before the new one is set, so within these rows one mark remains.
  for (int r = 0; r < markRows && r < int(cells.size()); ++r)
    if (cells[size_t(r)][kMarkCol] == u"*") cells[size_t(r)][kMarkCol].clear();
  cellsOfRow[kMarkCol] = u"*";
  return ClickResult::kMarked;
}

int DeleteMarked(Cells& cells) {
  int count = 0;
  for (int r = 0; r < kUserMarkRows && r < int(cells.size()); ++r) {
    auto& row = cells[size_t(r)];
    if (row[kMarkCol] != u"*") continue;
    // This overwrites the mark too, so a second call does not count the row again.
    row.fill(u"=");
    ++count;
  }
  return count;
}

std::u16string NextLevel(const std::u16string& level) {
  const int n = LevelOf(level);
  // The remainder wraps the top level: "3" gives (3 + 1) % 4 = 0.
  return n < 0 ? level : std::u16string(1, char16_t(u'0' + (n + 1) % 4));
}

void CycleLevel(Cells& cells, int row, const std::array<std::u16string_view, 4>& names) {
  if (row < 0 || row >= int(cells.size())) return;
  auto& r = cells[size_t(row)];
  const int n = LevelOf(r[kUserLevelCol]);
  if (n >= 0) SetLevel(r, (n + 1) % 4, names);
}

void ChangeAllLevels(Cells& cells) {
  if (cells.empty()) return;
  // The level is read once, before the loop changes row 0. If row 0 holds "1", every numbered row
  // becomes "2", whatever it had before; if row 0 has no valid level, nothing changes.
  const int n = LevelOf(cells[0][kUserLevelCol]);
  if (n < 0) return;
  for (auto& row : cells)
    if (!row[0].empty()) SetLevel(row, (n + 1) % 4, kMenuLevelNames);
}

ui::CellStyle UserCellStyle(const std::u16string& mark, int col, int row) {
  ui::CellStyle s;
  s.masked = col == kPasswordCol;
  // The first row is tested before the mark, so it keeps its own colours even when marked.
  if (row == 0) {
    s.fill = kLightRowColor;
    s.text = kFuchsia;
  } else if (mark == u"*") {
    s.text = ui::kBlack;
    s.bold = true;
  }
  return s;
}

ui::CellStyle MenuCellStyle(const std::u16string& mark, int col, int row) {
  (void)col;
  ui::CellStyle s;
  if (row % 2 == 0) {
    s.fill = kLightRowColor;
    s.text = ui::kBlack;
  }
  if (mark == u"*") s.bold = true;
  return s;
}

int ScrolledTopRow(int top, int gesture) {
  // A step of 17 keeps one of about 18 visible rows in view, and 82 + 18 reaches the grid's 100
  // rows. From top row 70 the sum 87 is cut to 82.
  if (gesture == 4) return std::min(top + 17, 82);
  if (gesture == 3) return std::max(top - 17, 0);
  return top;
}

// Half the size difference moves the corner. A width of 1000 at factor 1.2 becomes 1200 and left
// drops by 100; at 0.8 with a design width of 900 it becomes 900 and left grows by 50.
Bounds ScaledForm(Bounds now, double factor, int designWidth, int designHeight) {
  const int width = std::max(static_cast<int>(now.width * factor), designWidth);
  const int height = std::max(static_cast<int>(now.height * factor), designHeight);
  return {now.left + (now.width - width) / 2, now.top + (now.height - height) / 2, width, height};
}

std::u16string SaveFailureMessage(int rc, const std::vector<UserRow>& rows, std::u16string_view path) {
  switch (rc) {
    case 0: return {};
    case kLoginLockNotObtained: return std::u16string(kLoginFileLockMessage);
    case kPasswordRefused:
      for (const UserRow& row : rows) {
        // Blank rows and rows deleted with "=" are no users, so they are never named in the
        // message.
        if (row.name.empty() || row.name == u"=") continue;
        if (!IsStorablePassword(row.password.substr(0, kScrambledLength)))
          return u"ユーザー「" + row.name + u"」のパスワードは保存できません！\n半角英数字と記号だけを使って下さい。";
      }
      return u"パスワードを保存できません！";
    case runtime::kLockNotWritable: return u"保存できませんでした！\n" + runtime::LockRefusalText();
    default: return path.empty() ? std::u16string(u"保存できませんでした！") : fs::WithWriteFailure(u"保存できませんでした！", path);
  }
}

}  // namespace settings::ninsyou
