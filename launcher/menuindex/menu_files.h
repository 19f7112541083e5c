// The finder's menu files and login rules, with no window: the menu grid
// filled from the menu list, the installed-menu list, the menu levels, the
// program file a menu may start, and the login check.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "settings/files/user_files.h"

namespace launcher::menuindex {

inline constexpr std::u16string_view kMenuIndexFile = u"\\BX41\\Menu\\bx41menuindex.csv";
inline constexpr std::u16string_view kMenuListFile = u"\\BX41\\Menu\\bx41menulist.csv";
inline constexpr std::u16string_view kInstalledMenuFile = u"\\BXGYO\\BXI\\bx4menuindex.csv";
inline constexpr std::u16string_view kProgramFolder = u"\\BX41\\Bin";

inline constexpr int kMenuRows = 700;
inline constexpr int kMenuColumns = 8;

// SGexe: row = menu number; columns number, name, program file, mark,
// explanation, newest build, the list's eighth field, its seventh.
enum MenuColumn { kNumber = 0, kName, kProgram, kMark, kExplanation, kBuild, kEighth, kSeventh };
using MenuGrid = std::vector<std::array<std::u16string, kMenuColumns>>;
MenuGrid EmptyMenuGrid();

// The menu index: the list LBindex, lines after the first normalised.
enum class IndexState { kUsable, kUnusable, kMissing };
IndexState LoadMenuIndexFile(text::StringList& index);

// Fills the grid from the menu list (emptied first). 0, or -1 when the list
// is missing.
int LoadMenuList(MenuGrid& grid);

// Marks "2" on the rows whose program the program folder holds (".exe"
// dropped, letter case ignored, as a start finds it) and writes the
// installed-menu list. 0, or the write's failure code.
int RebuildInstalledMenuList(MenuGrid& grid);

// True for a program file a start may name: a bare file name, no
// separator, no drive, not "." or "..".
bool IsBareProgramName(std::u16string_view program);

// SGninsyou: the required level per menu number.
struct MenuLevels {
  std::vector<std::u16string> levels = std::vector<std::u16string>(kMenuRows);
  bool allAdministrator = false;  // no level file could be read: every menu asks for 3
  int32_t LevelOf(int32_t menu) const;
};
// Reads `path` into the levels. 1 loaded; -1 missing (or unreadable); -3 empty.
int LoadMenuAuthLevels(std::u16string_view path, MenuLevels& levels);
// The start-up's read: the shared file, else the shipped default, else
// every menu at level 3. The shared file's result.
int LoadMenuLevelsFailClosed(MenuLevels& levels);

// CheckMenuLogin over the user grid's lines (passwords plain): 1 accepted;
// -1 empty name; -2 empty password; -3 no such user with this password
// (letter case counts) and a level at least `levelToMeet`.
int CheckMenuLogin(const std::vector<settings::UserLine>& users, std::u16string_view user,
                   std::u16string_view password, int32_t levelToMeet);

}  // namespace launcher::menuindex
