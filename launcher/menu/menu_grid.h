// The menu manager's status grid as plain cells: filled from the menu list
// and the installed build stamps, merged with the web copy, the marks of
// needed and chosen updates, the list copy and the rebuild of the local
// lists, the drawing rule and the scroll steps. No window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/menu/menu_lists.h"
#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "platform/ui/grid.h"
#include "runtime/web/build_stamp.h"

namespace launcher::menu {

inline constexpr int kGridRows = 200;
inline constexpr int kGridCols = 35;
// Columns of SGmenu.
enum Col : int {
  kState = 0, kMenu = 1, kName = 2, kFile = 3, kNewest = 4, kInstalledCol = 5, kUpdate = 6, kChosen = 7,
  kNewestNumber = 8, kInstalledBuild = 9, kListMark = 10, kListBuild = 14, kListExplanation = 15,
  kNewestCopy = 16, kInstalledCopy = 17, kInstalledDate = 18,
};
inline constexpr std::u16string_view kNeeded = u"必要";
inline constexpr std::u16string_view kDone = u"終了";
inline constexpr std::u16string_view kRun = u"実行";

// [row][col], kGridRows x kGridCols; row 0 is the title row.
using Cells = std::vector<std::vector<std::u16string>>;
Cells EmptyCells();
// Rows from 1 up to the first one without a state.
int FilledRows(const Cells& cells);

// Scans one installed program file (place 0) or one of the chosen release
// (place 1): the build, 0 for no stamp, -1 for no file.
using StampReader = std::function<int32_t(std::u16string_view file, runtime::BuildStampTexts& texts)>;
StampReader InstalledStamps();

// FillMenuStatusGrid: rows from the menu list's lines of five fields or
// more; the number of "必要" rows.
int FillMenuStatusGrid(Cells& cells, const text::StringList& list, const StampReader& stamps);
// The web copy's marks over the rows it names (lines of eight fields or
// more); its header into `header`. Nothing happens for an empty copy.
void MergeWebCopy(Cells& cells, const text::StringList& web, MenuListHeader& header);
// MenuListCopy's lines: the date, then one per filled row.
text::StringList MenuListCopyLines(const Cells& cells, std::u16string_view date);
// Columns 6 and 7 cleared, "必要" where the installed build is below the
// newest; the count.
int MarkUpdatesNeeded(Cells& cells);

// A click on a row: column 7 toggles. For a row not needing an update the
// result says whether the update panel is now to be shown (1) or hidden
// (0); -1 leaves it. Rows past the filled part are not chosen.
int ToggleChoice(Cells& cells, int row);
void MarkAllUpdates(Cells& cells, bool on);
int CountMarkedUpdates(const Cells& cells);
// Chosen rows whose menu is 1 to 66, in grid order.
std::vector<int> ChosenRows(const Cells& cells);

// SGmenuDrawCell.
inline constexpr ui::Color kOddRowFill = 0xEDFEFD;  // RGB 237, 254, 253
ui::CellStyle RowStyle(const Cells& cells, int row);

// Label2DblClick: the columns of rows 1 to 99 from the installed stamps,
// then the menu list and the build list written whole; 0, or the first
// failure (kNotFound when there is no menu row: nothing is written over).
struct RebuiltLists {
  text::StringList menuList, buildList;
};
RebuiltLists RebuildLists(Cells& cells, std::u16string_view release, const text::DateTime& today,
                          const StampReader& stamps);
int32_t WriteRebuiltLists(const RebuiltLists& lists);

// The scroll labels and the gestures.
int ScrollUp(int topRow);    // by 9, to row 1 below 10
int ScrollDown(int topRow);  // by 9, at most 190
int GestureLeftCol(int leftCol, int gesture);  // left/right by 6 within 0..24
int GestureTopRow(int topRow, int gesture);    // up/down by 7, to row 1 below 8
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};
// A semicircle: the form scaled about its centre, not below the design size.
Bounds ScaledAboutCentre(Bounds now, double factor, int designWidth, int designHeight);
// Image1Gesture's text.
std::u16string GestureName(int gesture);

}  // namespace launcher::menu
