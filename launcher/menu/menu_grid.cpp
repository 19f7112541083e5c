/*
 * Keeps the menu status grid as a table of strings, whose columns are the only state the functions
 * share. FillMenuStatusGrid lays out rows from list lines and installed stamps, MergeWebCopy
 * writes the web copy's values over them, and MarkUpdatesNeeded compares the builds and clears
 * earlier choices. Clicks then switch choices, which ChosenRows hands on as row numbers.
 * RebuildLists turns the grid back into list lines for WriteRebuiltLists to save. Loops bounded by
 * FilledRows take an empty state cell as the end of the grid.
 */
#include "launcher/menu/menu_grid.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"
#include "runtime/files/file_rewrite.h"

namespace launcher::menu {
namespace {

std::u16string& At(Cells& cells, int row, int col) { return cells[size_t(row)][size_t(col)]; }
const std::u16string& At(const Cells& cells, int row, int col) { return cells[size_t(row)][size_t(col)]; }

int MenuNumberOf(const Cells& cells, int row) { return text::ToIntC(At(cells, row, kMenu)); }

}  // namespace

Cells EmptyCells() { return Cells(kGridRows, std::vector<std::u16string>(kGridCols)); }

// Looks at the state column alone, so a row with a menu number but no state hides the rows after
// it. With states in rows 1 to 3 and none in row 4 the result is 3; an empty row 1 gives 0.
int FilledRows(const Cells& cells) {
  int row = 1;
  while (row < kGridRows && !At(cells, row, kState).empty()) ++row;
  return row - 1;
}

StampReader InstalledStamps() {
  return [](std::u16string_view file, runtime::BuildStampTexts& texts) {
    // Emptied first, so a refused name cannot leave an earlier file's build behind; RebuildLists
    // recognises a missing program by the empty build text.
    texts = {};
    return IsPlainFileName(file) ? runtime::ReadBuildStamp(0, file, texts) : -1;
  };
}

int FillMenuStatusGrid(Cells& cells, const text::StringList& list, const StampReader& stamps) {
  for (int r = 1; r < kGridRows; ++r)
    for (int c = 0; c < 20; ++c) At(cells, r, c).clear();
  int needed = 0, row = 1;
  for (const std::u16string& line : list.Lines()) {
    if (row >= kGridRows) break;
    const std::vector<std::u16string> f = MenuLineFields(line);
    if (f.empty()) continue;
    // Columns 10 to 15 take list fields 1 to 6 for the list copy, apart from the display columns
    // below. MenuLineFields pads to eight fields, so f[5] and f[6] exist even for a five-field
    // line.
    for (int c = 0; c < 6; ++c) At(cells, row, kListMark + c) = f[size_t(c)];
    At(cells, row, kState) = std::u16string(StateOfMark(f[0]));
    for (int c = 1; c <= 4; ++c) At(cells, row, c) = f[size_t(c)];
    const int newest = text::ToIntC(f[4]);
    At(cells, row, kNewestNumber) = text::IntToText(newest);
    if (At(cells, row, kState) == kInstalled) {
      runtime::BuildStampTexts stamp;
      const int32_t installed = stamps(f[3], stamp);
      At(cells, row, kNewest) = f[4] + u" " + f[6];
      At(cells, row, kInstalledCol) = stamp.build + u" " + stamp.date;
      At(cells, row, kInstalledBuild) = stamp.build;
      // The reader gives 0 for no stamp and -1 for no file, so a listed build of 120 marks a
      // program that is missing, unstamped or at 118. A listed build of 0 marks nothing, not even
      // against -1.
      if (newest > 0 && newest > installed) {
        At(cells, row, kUpdate) = std::u16string(kNeeded);
        ++needed;
      }
    }
    At(cells, row, kNewestCopy) = At(cells, row, kNewestNumber);
    At(cells, row, kInstalledCopy) = At(cells, row, kInstalledBuild);
    ++row;
  }
  return needed;
}

void MergeWebCopy(Cells& cells, const text::StringList& web, MenuListHeader& header) {
  if (web.Count() == 0) return;
  header = HeaderOf(web[0]);
  for (int i = 1; i < web.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(web[i]);
    if (f.size() < 8) continue;
    // There is no break at a match, so rows repeating a menu number all take the web values.
    // Numbers are compared as text: 07 does not match 7.
    for (int row = 1; row < kGridRows; ++row) {
      if (At(cells, row, kMenu) != f[1]) continue;
      if (f[0] == u"*") {
        At(cells, row, kState) = std::u16string(kNotInstalled);
        At(cells, row, kNewest) = u"不在 *";
        At(cells, row, kInstalledCopy) = u"不在";
      } else {
        At(cells, row, kState) = std::u16string(f[0] == u"-" ? kWithheld : kInstalled);
        At(cells, row, kNewest) = f[4] + u" " + f[6];
        At(cells, row, kInstalledCopy) = f[4];
      }
      At(cells, row, kListMark) = f[0];
    }
  }
}

text::StringList MenuListCopyLines(const Cells& cells, std::u16string_view date) {
  text::StringList lines;
  lines.Add(std::u16string(date));
  const int filled = FilledRows(cells);
  for (int row = 1; row <= filled; ++row) {
    std::u16string line;
    for (int c = kListMark; c <= kListExplanation; ++c) line += At(cells, row, c) + u",";
    lines.Add(line + At(cells, row, kNewestNumber) + u"," + At(cells, row, kInstalledBuild));
  }
  return lines;
}

// The compared cells hold a build followed by a date, and ToIntC is relied on to read the leading
// number: 118 against 120 marks the row, equal builds do not. Choices are wiped along with the old
// marks, so call this before the user chooses rows.
int MarkUpdatesNeeded(Cells& cells) {
  for (int r = 1; r < kGridRows; ++r) {
    At(cells, r, kUpdate).clear();
    At(cells, r, kChosen).clear();
  }
  int needed = 0;
  const int filled = FilledRows(cells);
  for (int row = 1; row <= filled; ++row) {
    if (At(cells, row, kListMark) == u"*" || At(cells, row, kState) == kNotInstalled) continue;
    if (text::ToIntC(At(cells, row, kInstalledCol)) < text::ToIntC(At(cells, row, kNewest))) {
      At(cells, row, kUpdate) = std::u16string(kNeeded);
      ++needed;
    }
  }
  return needed;
}

int ToggleChoice(Cells& cells, int row) {
  if (row < 1 || row > FilledRows(cells)) return -1;
  std::u16string& chosen = At(cells, row, kChosen);
  chosen = chosen == kRun ? std::u16string() : std::u16string(kRun);
  // The choice has already been switched here; -1 only tells the caller to leave the update panel
  // as it is.
  if (At(cells, row, kUpdate) == kNeeded) return -1;
  return chosen == kRun ? 1 : 0;
}

void MarkAllUpdates(Cells& cells, bool on) {
  const int filled = FilledRows(cells);
  for (int row = 1; row <= filled; ++row)
    if (At(cells, row, kUpdate) == kNeeded) At(cells, row, kChosen) = on ? std::u16string(kRun) : std::u16string();
}

int CountMarkedUpdates(const Cells& cells) {
  int n = 0;
  const int filled = FilledRows(cells);
  // Counts every chosen filled row, including one chosen by a click that needs no update.
  for (int row = 1; row <= filled; ++row) n += At(cells, row, kChosen) == kRun;
  return n;
}

std::vector<int> ChosenRows(const Cells& cells) {
  std::vector<int> rows;
  const int filled = FilledRows(cells);
  for (int row = 1; row <= filled; ++row) {
    const int menu = MenuNumberOf(cells, row);
    if (At(cells, row, kChosen) == kRun && menu >= 1 && menu <= 66) rows.push_back(row);
  }
  return rows;
}

ui::CellStyle RowStyle(const Cells& cells, int row) {
  ui::CellStyle s;
  s.fill = row % 2 == 1 ? kOddRowFill : ui::kWhite;
  s.text = ui::kBlack;
  s.textOffsetX = 2;
  s.textOffsetY = 2;
  if (row < 0 || row >= kGridRows || At(cells, row, kMenu).empty()) return s;
  // Chosen is tested before needed, so choosing a row that needs an update turns it from red to
  // green.
  if (At(cells, row, kChosen) == kRun) {
    s.text = ui::kGreen;
    s.bold = true;
  } else if (At(cells, row, kUpdate) == kNeeded) {
    s.text = ui::kRed;
    s.bold = true;
  }
  return s;
}

RebuiltLists RebuildLists(Cells& cells, std::u16string_view release, const text::DateTime& today,
                          const StampReader& stamps) {
  RebuiltLists out;
  const int filled = FilledRows(cells);
  // Only the first 99 rows are refreshed and written to the menu list; the build list further down
  // still covers all filled rows.
  const int rebuilt = std::min(filled, 99);
  for (int row = 1; row <= rebuilt; ++row) {
    if (At(cells, row, kState) == kNotInstalled) {
      for (int c : {4, 5, 6, 7, 8, 9, int(kListBuild), int(kNewestCopy), int(kInstalledCopy)}) At(cells, row, c).clear();
      continue;
    }
    // Three characters cannot exceed 999, so the range test in effect catches a minus sign: a cell
    // starting with -12 leaves the row's cells unchanged, though its line is still listed.
    const std::u16string head = At(cells, row, kInstalledCol).substr(0, 3);
    const int number = text::ToIntC(head);
    if (number < 0 || number > 999) continue;
    At(cells, row, kListBuild) = head;
    runtime::BuildStampTexts stamp;
    stamps(At(cells, row, kFile), stamp);
    if (stamp.build.empty()) {
      // No program file: no build to list.
      At(cells, row, kNewest) = u"-1";
      At(cells, row, kListBuild).clear();
      continue;
    }
    At(cells, row, kNewest) = stamp.build + u" " + stamp.date;
    At(cells, row, kNewestNumber) = stamp.date;
    At(cells, row, kListBuild) = stamp.build;
    At(cells, row, kNewestCopy) = stamp.build;
    At(cells, row, kInstalledDate) = stamp.date;
  }
  out.menuList.Add(std::u16string(release) + u"," + text::FormatYmdSlash(today));
  for (int row = 1; row <= rebuilt; ++row) {
    std::u16string line;
    for (int c = kListMark; c <= kListExplanation; ++c) line += At(cells, row, c) + u",";
    // The date goes out as field 7 and the build as field 8; FillMenuStatusGrid shows field 7
    // after the listed build for installed menus.
    out.menuList.Add(line + At(cells, row, kInstalledDate) + u"," + At(cells, row, kListBuild));
  }
  for (int row = 1; row <= filled; ++row)
    out.buildList.Add(At(cells, row, kMenu) + u"," + At(cells, row, kListBuild));
  return out;
}

int32_t WriteRebuiltLists(const RebuiltLists& lists) {
  // No menu line to write, or a list there that cannot be read: both files
  // stay as they are.
  if (lists.buildList.Count() == 0) return fs::kNotFound;
  // Both files are tested before either is written, so trouble with the second is found while the
  // first still has its old contents.
  for (std::u16string_view file : {kMenuListFile, runtime::kBuildListFile})
    if (int rc = runtime::CheckRewritable(file); rc != 0) return rc;
  fs::CreateDirectories(u"\\BX41\\Menu");
  const int a = fs::SaveStringList(kMenuListFile, lists.menuList);
  const int b = fs::SaveStringList(runtime::kBuildListFile, lists.buildList);
  return a != fs::kOk ? a : b;
}

int ScrollUp(int topRow) { return topRow >= 10 ? topRow - 9 : 1; }
int ScrollDown(int topRow) { return std::min(topRow + 9, 190); }

int GestureLeftCol(int leftCol, int gesture) {
  if (gesture == ui::kGestureLeft) return std::min(leftCol + 6, 24);
  if (gesture == ui::kGestureRight) return std::max(leftCol - 6, 0);
  return leftCol;
}

int GestureTopRow(int topRow, int gesture) {
  // The lowest result is 1, which keeps the title row from becoming the top row: 8 and 7 both lead
  // to 1.
  if (gesture == ui::kGestureUp) return topRow < 8 ? 1 : topRow - 7;
  if (gesture == ui::kGestureDown) return std::min(topRow + 7, kGridRows - 1);
  return topRow;
}

Bounds ScaledAboutCentre(Bounds now, double factor, int designWidth, int designHeight) {
  // The design size is applied before the offset is taken, so the centre holds even at the
  // minimum: left 100 and width 400 at factor 0.5, with a design width of 300, give width 300 and
  // left 150.
  const int width = std::max(static_cast<int>(now.width * factor), designWidth);
  const int height = std::max(static_cast<int>(now.height * factor), designHeight);
  return {now.left + (now.width - width) / 2, now.top + (now.height - height) / 2, width, height};
}

std::u16string GestureName(int gesture) {
  switch (gesture) {
    case ui::kGestureLeft: return u"sgLeft";
    case ui::kGestureRight: return u"sgRight";
    case ui::kGestureUp: return u"sgUp";
    case ui::kGestureDown: return u"sgDown";
    case ui::kGestureCheck: return u"sgCheck";
    case ui::kGestureSemiCircleLeft: return u"sgSemiCircleLeft";
    case ui::kGestureSemiCircleRight: return u"sgSemiCircleRight";
    case ui::kGestureChevronDown: return u"sgChevronDown";
    default: return u"Could not translate gesture identifier";
  }
}

}  // namespace launcher::menu
