/*
 * Loads the tables behind the menu finder and checks logins against them: the keyword index, the
 * grid of menus by number, and the levels that menus ask for. The loaders fill an object of the
 * caller and answer with a code or state, so the form decides what to show. Menu numbers are row
 * indexes throughout, and numbers outside the grid are dropped while loading.
 */
#include "launcher/menuindex/menu_files.h"

#include "launcher/menuindex/menu_search.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace launcher::menuindex {
namespace {

// The name a start looks for: ".exe" dropped, letters folded.
std::u16string ProgramKey(std::u16string_view name) {
  std::u16string key = text::LowerAscii(name);
  // "BX41Kantan.EXE" becomes "bx41kantan"; a name that is only ".exe" keeps it, so the key does
  // not become empty.
  if (key.size() > 4 && key.compare(key.size() - 4, 4, u".exe") == 0) key.resize(key.size() - 4);
  return key;
}

}  // namespace

MenuGrid EmptyMenuGrid() { return MenuGrid(kMenuRows); }

IndexState LoadMenuIndexFile(text::StringList& index) {
  if (!fs::FileExists(kMenuIndexFile)) return IndexState::kMissing;
  text::StringList loaded;
  if (fs::LoadStringList(kMenuIndexFile, loaded) < 0) return IndexState::kMissing;
  for (int i = 1; i < loaded.Count(); ++i)
    if (!loaded[i].empty()) loaded[i] = NormaliseWidth(loaded[i]);
  index = std::move(loaded);
  return index.Count() > 1 ? IndexState::kUsable : IndexState::kUnusable;
}

int LoadMenuList(MenuGrid& grid) {
  // The old rows are gone even when the list cannot be read and -1 is returned.
  grid = EmptyMenuGrid();
  text::StringList list;
  if (!fs::FileExists(kMenuListFile) || fs::LoadStringList(kMenuListFile, list) < 0) return -1;
  int row = 0;
  for (const std::u16string& line : list.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() <= 7 || f[3].empty()) continue;
    // A line without a number goes into the row of the line before.
    if (!f[1].empty()) row = text::ToIntC(f[1]);
    // After a number outside the grid, following lines without a number fall into row 0, which no
    // menu uses.
    if (row < 0 || row >= kMenuRows) {
      row = 0;
      continue;
    }
    auto& cells = grid[size_t(row)];
    // An empty field keeps what the row already holds, so a continuation line replaces only the
    // cells it fills. The mark is set outside this helper, with "*" for an empty field.
    auto put = [&](MenuColumn c, const std::u16string& v) {
      if (!v.empty()) cells[c] = v;
    };
    put(kNumber, f[1]);
    put(kName, f[2]);
    put(kProgram, f[3]);
    cells[kMark] = f[0].empty() ? u"*" : f[0];
    put(kBuild, f[4]);
    put(kExplanation, f[5]);
    put(kSeventh, f[6]);
    put(kEighth, f[7]);
  }
  return 0;
}

int RebuildInstalledMenuList(MenuGrid& grid) {
  // Files and grid rows are compared by key, so letter case and a missing ".exe" do not matter.
  for (const std::u16string& file : fs::List(kProgramFolder, u"*")) {
    const std::u16string key = ProgramKey(file);
    for (int r = 1; r < kMenuRows; ++r)
      if (!grid[size_t(r)][kProgram].empty() && ProgramKey(grid[size_t(r)][kProgram]) == key)
        grid[size_t(r)][kMark] = u"2";
  }
  text::StringList out;
  for (int r = 1; r < kMenuRows; ++r) {
    const auto& cells = grid[size_t(r)];
    if (cells[kProgram].empty()) continue;
    std::u16string line;
    for (int c = 0; c <= 6; ++c) line += (c ? u"," : u"") + cells[size_t(c)];
    out.Add(line);
  }
  int rc = fs::SaveStringList(kInstalledMenuFile, out);
  return rc < 0 ? rc : 0;
}

bool IsBareProgramName(std::u16string_view program) {
  if (program.empty() || program == u"." || program == u"..") return false;
  for (char16_t u : program)
    if (u == u'\\' || u == u'/' || u == u':' || u == 0) return false;
  return true;
}

int32_t MenuLevels::LevelOf(int32_t menu) const {
  // Comes before the range test, so in this state even an unknown number asks for level 3.
  if (allAdministrator) return 3;
  if (menu < 0 || menu >= kMenuRows) return 0;
  return text::ToIntC(levels[size_t(menu)]);
}

int LoadMenuAuthLevels(std::u16string_view path, MenuLevels& levels) {
  text::StringList list;
  if (!fs::FileExists(path) || fs::LoadStringList(path, list) < 0) return -1;
  if (list.Count() == 0) return -3;
  // Cleared only after a successful read; on -1 or -3 the caller keeps its old levels.
  levels = MenuLevels{};
  for (const std::u16string& line : list.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 3) continue;
    const int32_t menu = text::ToIntC(f[0]);
    if (menu <= 0 || menu >= kMenuRows) continue;
    levels.levels[size_t(menu)] = f[2];
  }
  return 1;
}

int LoadMenuLevelsFailClosed(MenuLevels& levels) {
  const int rc = LoadMenuAuthLevels(settings::kMenuLevelsPath, levels);
  if (rc == 1) return rc;
  if (LoadMenuAuthLevels(settings::kDefaultMenuLevelsPath, levels) != 1) {
    levels = MenuLevels{};
    levels.allAdministrator = true;
  }
  // The code of the first file is returned even when the default levels took its place.
  return rc;
}

int CheckMenuLogin(const std::vector<settings::UserLine>& users, std::u16string_view user,
                   std::u16string_view password, int32_t levelToMeet) {
  if (user.empty()) return -1;
  if (password.empty()) return -2;
  // Only the first 100 entries count, nameless ones included. A right password with level 2
  // against a required 3 still ends in -3, the same code as a wrong password.
  for (size_t i = 0; i < users.size() && i < 100; ++i) {
    const settings::UserLine& u = users[i];
    if (u.name.empty()) continue;
    if (u.name == user && u.password == password && text::ToIntC(u.level) >= levelToMeet) return 1;
  }
  return -3;
}

}  // namespace launcher::menuindex
