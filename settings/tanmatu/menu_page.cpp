/*
 * Turns the files and list entries behind the start menu page into plain values and back, without
 * touching a control. LoadMenuList supplies the entries from which LoadMenuAssignment builds a
 * default when no assignment can be used, and both the default and later changes go out through
 * SaveMenuAssignment. List indices pass through ButtonGridOf to PlaceOfSlot to become pixel
 * positions. LoadMenuLevel finds the level that CheckMenuLogin then demands. Nothing is kept
 * between calls except in the files.
 */
#include "settings/tanmatu/menu_page.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "runtime/files/file_rewrite.h"
#include "platform/text/search.h"

namespace settings::tanmatu {
namespace {

}  // namespace

int StartMenuEntryOf(int32_t kind) {
  if (kind == 1) return 0;
  if (kind == 0) return 1;
  return -1;
}

int32_t StartMenuKindOf(int entry) { return entry == 0 ? 1 : 0; }

int LoadMenuList(std::vector<std::u16string>& entries) {
  entries.clear();
  if (!fs::FileExists(kMenuListPath)) return -1;
  text::StringList lines;
  if (fs::LoadStringList(kMenuListPath, lines) < 0) return -1;
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 3 || f[0] != u"+") continue;
    // The parts are joined without quoting, so a name holding a comma later splits into more than
    // two fields. LoadMenuAssignment and AssignableMenu both pass over such an entry.
    entries.push_back(f[1] + u"," + f[2]);
  }
  return 0;
}

int MenuAssignment::RowCount() const { return text::ToIntC(rows[0][1]); }
int MenuAssignment::ColumnCount() const { return text::ToIntC(rows[0][2]); }

int LoadMenuAssignment(const std::vector<std::u16string>& menuList, MenuAssignment& a) {
  a = {};
  text::StringList lines;
  if (fs::FileExists(kAssignmentPath) && fs::LoadStringList(kAssignmentPath, lines) >= 0 && lines.Count() > 0) {
    for (int r = 0; r < lines.Count() && r < kAssignmentRows; ++r) {
      std::vector<std::u16string> f = text::SplitCommaText(lines[r]);
      // Row 0 has only three meaningful fields. Fields a line lacks stay empty, and lines past the
      // hundredth are ignored.
      const int keep = r == 0 ? 3 : 4;
      for (int c = 0; c < keep && c < int(f.size()); ++c) a.rows[r][c] = f[c];
    }
    return 0;
  }
  // A file there that does not read is left as it is (the save refuses it).
  a.rows[0] = {u"0", u"4", u"5", u""};
  int slot = 1;
  for (size_t e = 1; e < menuList.size() && slot < kAssignmentRows; ++e) {
    std::vector<std::u16string> f = text::SplitCommaText(menuList[e]);
    if (f.size() != 2) continue;
    a.rows[slot] = {text::IntToText(slot), f[0], f[1], u""};
    // The slot only advances for an entry that was used, so the default has no gaps even where
    // entries are skipped.
    ++slot;
  }
  return SaveMenuAssignment(a);
}

// Rows with an empty first field are left out, and loading places lines by position, not by that
// field. If row 5 were blank, row 6 would come back as row 5.
text::StringList AssignmentLines(const MenuAssignment& a) {
  text::StringList lines;
  for (const auto& row : a.rows)
    if (!row[0].empty()) lines.Add(row[0] + u"," + row[1] + u"," + row[2]);
  return lines;
}

int SaveMenuAssignment(const MenuAssignment& a) {
  if (runtime::CheckRewritable(kAssignmentPath) < 0) return -2;
  if (!fs::DirectoryExists(u"C:\\BX41WARITUKE")) fs::CreateDirectories(u"C:\\BX41WARITUKE");
  return fs::SaveStringList(kAssignmentPath, AssignmentLines(a)) < 0 ? -2 : 0;
}

// Any other count, including 0 from an empty field, gives entry 0, the four rows. ColumnEntryOf
// falls back on five columns the same way.
int RowEntryOf(int rows) { return rows == 3 ? 1 : rows == 2 ? 2 : 0; }
int ColumnEntryOf(int columns) { return columns == 4 ? 1 : columns == 3 ? 2 : columns == 2 ? 3 : 0; }

// Entries 1 and 2, for example, give 3 rows 42 apart and 3 columns 260 apart, so 9 slots.
ButtonGrid ButtonGridOf(int rowEntry, int columnEntry) {
  ButtonGrid g{4, 5, 30, 134};
  if (rowEntry == 1) g.rows = 3, g.rowStep = 42;
  if (rowEntry == 2) g.rows = 2, g.rowStep = 57;
  if (columnEntry == 1) g.columns = 4, g.columnStep = 179;
  if (columnEntry == 2) g.columns = 3, g.columnStep = 260;
  if (columnEntry == 3) g.columns = 2, g.columnStep = 400;
  return g;
}

SlotPlace PlaceOfSlot(const ButtonGrid& g, int slot) {
  // In the 4 × 5 grid slot 7 has row 6 % 4 = 2 and column 6 / 4 = 1, so it sits at 147, 193.
  const int row = (slot - 1) % g.rows, column = (slot - 1) / g.rows;
  return {13 + column * g.columnStep, 133 + row * g.rowStep};
}

int32_t AssignableMenu(std::u16string_view entry, std::u16string& name) {
  std::vector<std::u16string> f = text::SplitCommaText(entry);
  if (f.size() != 2) return 0;
  const int32_t menu = text::ToIntC(f[0]);
  if (menu < 2 || menu > 100) return 0;
  name = f[1];
  return menu;
}

int LoadMenuLevel(int32_t& requiredLevel) {
  requiredLevel = 0;
  if (!fs::FileExists(kMenuLevelsPath)) return -1;
  text::StringList lines;
  if (fs::LoadStringList(kMenuLevelsPath, lines) < 0) return -1;
  if (lines.Count() == 0) return -2;
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 3 || text::ToIntC(f[0]) != kAccessSettingsMenu) continue;
    requiredLevel = text::ToIntC(f[2]);
    // The first line for the menu decides, even if its level is 0.
    break;
  }
  return requiredLevel == 0 ? -2 : 0;
}

int CheckMenuLogin(const std::vector<UserLine>& users, std::u16string_view name, std::u16string_view password,
                   int32_t requiredLevel) {
  if (name.empty()) return -1;
  if (password.empty()) return -2;
  for (size_t r = 0; r < users.size() && r < size_t(kAssignmentRows); ++r) {
    const UserLine& u = users[r];
    if (u.name.empty()) continue;
    // A line that fails does not end the search, so the same name on a later line can still be
    // admitted.
    if (u.name == name && u.password == password && text::ToIntC(u.level) >= requiredLevel) return 1;
  }
  return -3;
}

CounterShortcut CounterShortcutOf(std::u16string_view programFolder, bool networkPath) {
  if (networkPath) {
    std::u16string folder(programFolder);
    return {folder + u"\\bx41counter.exe", folder + u"\\"};
  }
  // Only the drive letter is kept, and the folder is fixed: "D:\Apps" gives "D:\BX41\Bin\". A path
  // without a drive falls back on C.
  std::u16string drive = programFolder.size() >= 2 && programFolder[1] == u':'
                             ? std::u16string(programFolder.substr(0, 1)) : std::u16string(u"C");
  return {drive + u":\\BX41\\Bin\\bx41counter.exe", drive + u":\\BX41\\Bin\\"};
}

}  // namespace settings::tanmatu
