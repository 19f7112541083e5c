// The page "メニューの構成" without its form: the start menu kind codes,
// the installed menus offered for the easy-start buttons, the easy-start
// assignment file and the preview's layout, and the terminal's menu login.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "settings/files/user_files.h"

namespace settings::tanmatu {

inline constexpr std::u16string_view kMenuListPath = u"\\BX41\\Menu\\bx41menulist.csv";
inline constexpr std::u16string_view kAssignmentPath = u"C:\\BX41WARITUKE\\bx41warituke.txt";
inline constexpr std::u16string_view kAssignmentSavedMessage = u"メニュー割り付けを更新しました。";
inline constexpr std::u16string_view kNoSlotMessage = u"最初に左のメニューバーをクリックして下さい。";

// CBtopmenu's entries and the start menu's routing codes: the first entry
// (the easy-start launcher) is 1, the second (the category launcher) 0.
// Another stored value shows no entry (-1).
int StartMenuEntryOf(int32_t kind);
int32_t StartMenuKindOf(int entry);

// "number,name" of every line of the menu list marked "+" with three
// fields or more, in list order. 0; -1 the list is missing.
int LoadMenuList(std::vector<std::u16string>& entries);

inline constexpr int kAssignmentRows = 100;
inline constexpr int kSlotCount = 20;
// The hidden grid of the assignment: row 0 holds "0", rows, columns; row s
// normally slot s, menu number, name (and a fourth field kept, never written).
struct MenuAssignment {
  std::array<std::array<std::u16string, 4>, kAssignmentRows> rows{};
  int RowCount() const;     // row 0, column 1 as a number
  int ColumnCount() const;  // row 0, column 2 as a number
};

// The file's lines into the grid (0, nothing written), or, when it is
// missing or empty, the default: "0,4,5" and slots from the second menu of
// `menuList` on, written at once (0, or -2 when that write failed).
int LoadMenuAssignment(const std::vector<std::u16string>& menuList, MenuAssignment& assignment);
text::StringList AssignmentLines(const MenuAssignment& assignment);
// Writes the file whole. 0; -2 not written (also when a file there cannot
// be read).
int SaveMenuAssignment(const MenuAssignment& assignment);

// The preview's row and column lists by their entry: "4行" "3行" "2行" and
// "5列" "4列" "3列" "2列".
inline constexpr std::array<std::u16string_view, 3> kRowEntries = {u"4行", u"3行", u"2行"};
inline constexpr std::array<std::u16string_view, 4> kColumnEntries = {u"5列", u"4列", u"3列", u"2列"};
int RowEntryOf(int rows);
int ColumnEntryOf(int columns);

struct ButtonGrid {
  int rows, columns, rowStep, columnStep;
  int Slots() const { return rows * columns; }
};
ButtonGrid ButtonGridOf(int rowEntry, int columnEntry);
struct SlotPlace {
  int left, top;
  bool operator==(const SlotPlace&) const = default;
};
// Slot 1..20 down the columns: tops 133 + k × row step, lefts 13 + c × column step.
SlotPlace PlaceOfSlot(const ButtonGrid& grid, int slot);

// The list entry's menu number when it can be assigned (2 to 100, the entry
// splitting into exactly two fields), else 0; `name` gets field 1.
int32_t AssignableMenu(std::u16string_view entry, std::u16string& name);

// Menu 59's required level from the menu-level file. 0; -1 the file is
// missing; -2 it is empty or holds no line of menu 59 with a level above 0.
inline constexpr int32_t kAccessSettingsMenu = 59;
int LoadMenuLevel(int32_t& requiredLevel);

// 1 admitted; -1 no user name; -2 no password; -3 no user of that exact
// name and password with a level of at least `requiredLevel`.
int CheckMenuLogin(const std::vector<UserLine>& users, std::u16string_view name, std::u16string_view password,
                   int32_t requiredLevel);

// The counter's shortcut from the program folder (a drive path, or a
// network path beginning with "\").
struct CounterShortcut {
  std::u16string target, workingFolder;
};
CounterShortcut CounterShortcutOf(std::u16string_view programFolder, bool networkPath);

}  // namespace settings::tanmatu
