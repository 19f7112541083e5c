/*
 * Reads and writes the two comma-separated login files, one for users and one for menu levels. The
 * loaders split each line into fields, and user passwords are unscrambled on the way in. The
 * savers do their input checks first, then work inside RunLocked and write the whole file anew. A
 * UserFile links loading to saving: LoadUserFile keeps the raw lines beside the rows, and
 * SaveUsers compares them with the disk to notice an administrator line changed by
 * SaveMasterAccount. That comparison holds only if the same UserFile goes from the load to the
 * save.
 */
#include "settings/files/user_files.h"

#include <optional>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "settings/files/free_text.h"
#include "settings/files/password_scramble.h"

namespace settings {
namespace {

// A column the line does not have reads as empty, so short lines still load.
std::u16string Field(const std::vector<std::u16string>& f, size_t i) {
  return i < f.size() ? f[i] : std::u16string();
}

template <size_t N>
std::u16string LevelName(const std::array<std::u16string_view, N>& names,
                         std::u16string_view level) {
  // Blank is answered before the conversion, so it never takes the name of level 0. Otherwise "2"
  // gives the third name, and "7" gives an empty one because the range check guards the index.
  if (level.empty()) return {};
  const int32_t n = text::ToIntC(level);
  return n >= 0 && n < static_cast<int32_t>(N) ? std::u16string(names[n]) : std::u16string();
}

// The three-field minimum is what lets LoadMasterAccount index fields 1 and 2 directly. The level
// is compared as text, so "03" does not count.
bool IsAdministratorLine(const std::u16string& line) {
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  return f.size() >= 3 && f[0] == u"3";
}

// Only the first match is the master line; later level 3 lines are treated as ordinary users by
// both savers.
std::optional<int> FirstAdministrator(const text::StringList& lines) {
  for (int i = 0; i < lines.Count(); ++i) {
    if (IsAdministratorLine(lines[i])) return i;
  }
  return std::nullopt;
}

std::u16string UserLineText(std::u16string_view level, std::u16string_view name,
                            std::u16string_view scrambled) {
  // The level is typed into the grid as well: a blank or comma in it must
  // not push the name and password into other fields.
  return StoreFreeText(level) + u"," + StoreFreeText(name) + u"," + std::u16string(scrambled);
}

// A grid row as SaveUsers writes it: its password cut to 20.
struct KeptUser {
  // Points into file.rows, so it holds only until that vector changes; SaveUsers reloads the file
  // after its last use.
  const UserRow* row;
  std::u16string password;
};

// Whether a kept row is the administrator line `line` exactly as loaded.
bool RowIsLine(const KeptUser& user, const std::u16string& line) {
  // The comparison is on plain text, the form LoadUserFile gave the row. levelName is left out
  // because it is derived from the level.
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  return user.row->level == Field(f, 0) && user.row->name == Field(f, 1) &&
         user.password == UnscramblePassword(Field(f, 2));
}


}  // namespace

// Both parts are cleared first, so a failure leaves an empty grid. Row i comes from loaded line i,
// and a level without a name is still kept as written.
int LoadUserFile(UserFile& file) {
  file.rows.clear();
  file.loaded.Clear();
  if (!fs::FileExists(kUserAccountsPath)) return -1;
  if (fs::LoadStringList(kUserAccountsPath, file.loaded) < 0) return -1;
  for (const std::u16string& line : file.loaded.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    UserRow row;
    row.name = Field(f, 1);
    row.password = UnscramblePassword(Field(f, 2));
    row.level = Field(f, 0);
    row.levelName = LevelName(kUserLevelNames, row.level);
    file.rows.push_back(std::move(row));
  }
  return 0;
}

// Unlike the grid reader, this one reports an existing file without lines as -2 rather than 0.
int LoadUserFile(std::vector<UserLine>& out) {
  out.clear();
  text::StringList lines;
  if (!fs::FileExists(kUserAccountsPath)) return -1;
  if (fs::LoadStringList(kUserAccountsPath, lines) < 0) return -1;
  if (lines.Count() == 0) return -2;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    out.push_back({Field(f, 0), Field(f, 1), UnscramblePassword(Field(f, 2))});
  }
  return 0;
}

int SaveUsers(runtime::ProgramServices& program, UserFile& file) {
  // The grid is changed only by the reload after a good write: a refused
  // password, a lock not obtained or a failed write leave the user's edits.
  std::vector<KeptUser> kept;
  for (const UserRow& row : file.rows) {
    // Skipped ahead of the password check, so a row being deleted cannot block the save.
    if (row.name.empty() || row.name == u"=") continue;
    // The cut comes before the check, so a character that will be dropped anyway cannot cause a
    // refusal.
    KeptUser user{&row, row.password.substr(0, kScrambledLength)};
    if (!IsStorablePassword(user.password)) return kPasswordRefused;
    kept.push_back(std::move(user));
  }
  const std::optional<int> loadedMaster = FirstAdministrator(file.loaded);
  const int rc = runtime::RunLocked(program, kUserAccountsLock, 1, [&] {
    text::StringList current;
    if (runtime::LoadForRewrite(kUserAccountsPath, current) < 0) return kLoginWriteFailed;
    const std::optional<int> currentMaster = FirstAdministrator(current);
    // The master line belongs to the school settings program: where it
    // changed on disk and these rows did not touch it, keep the new one.
    std::optional<std::u16string> newerMaster;
    // Also true when the loaded file had no administrator and one has appeared since. If the disk
    // now has none, the grid's rows stand as they are.
    if (currentMaster &&
        (!loadedMaster || file.loaded[*loadedMaster] != current[*currentMaster])) {
      newerMaster = current[*currentMaster];
    }
    text::StringList lines;
    bool masterPlaced = false;
    for (const KeptUser& user : kept) {
      // Only the first untouched master row gives way to the newer line; an identical second row
      // is written as itself. If the master row was edited or deleted in the grid, nothing matches
      // and the grid's version wins.
      if (newerMaster && loadedMaster && !masterPlaced &&
          RowIsLine(user, file.loaded[*loadedMaster])) {
        lines.Add(*newerMaster);
        masterPlaced = true;
        continue;
      }
      lines.Add(UserLineText(user.row->level, user.row->name, ScramblePassword(user.password)));
    }
    // No row can stand for an administrator added after the load, so the line goes first, where
    // FirstAdministrator finds it ahead of any level 3 row in the grid.
    if (newerMaster && !loadedMaster) lines.Insert(0, *newerMaster);
    return fs::SaveStringList(kUserAccountsPath, lines) < 0 ? kLoginWriteFailed : 0;
  });
  if (rc == runtime::kLockNotObtained) return kLoginLockNotObtained;
  // The write has already succeeded, so a failed reload does not change the result.
  if (rc == 0) (void)LoadUserFile(file);
  return rc;
}

int SaveMasterAccount(runtime::ProgramServices& program, const MasterAccountEdit& edit) {
  if (edit.name.empty() || edit.password.empty() || edit.confirm.empty() ||
      edit.scrambled.empty()) {
    return kMasterIncomplete;
  }
  const std::u16string scrambled(std::u16string_view(edit.scrambled).substr(0, kScrambledLength));
  // The check works on plain characters, so the cut scrambled text is unscrambled just for it.
  // What reaches the file is edit.scrambled, not edit.password.
  if (!IsStorablePassword(UnscramblePassword(scrambled))) return kPasswordRefused;
  const std::u16string master = UserLineText(u"3", edit.name, scrambled);
  const int rc = runtime::RunLocked(program, kUserAccountsLock, 1, [&] {
    text::StringList lines;
    // Lines that could not be read are never replaced by the master line alone.
    if (runtime::LoadForRewrite(kUserAccountsPath, lines) < 0) return kLoginWriteFailed;
    // Replacing in place keeps the other users' lines and their order.
    if (const std::optional<int> at = FirstAdministrator(lines)) {
      lines[*at] = master;
    } else {
      lines.Insert(0, master);
    }
    return fs::SaveStringList(kUserAccountsPath, lines) < 0 ? kLoginWriteFailed : 0;
  });
  return rc == runtime::kLockNotObtained ? -3 : rc;
}

int LoadMasterAccount(std::u16string& name, std::u16string& password) {
  name.clear();
  password.clear();
  text::StringList lines;
  if (fs::LoadStringList(kUserAccountsPath, lines) < 0) return -1;
  const std::optional<int> at = FirstAdministrator(lines);
  if (!at) return -1;
  const std::vector<std::u16string> f = text::SplitCommaText(lines[*at]);
  name = f[1];
  password = UnscramblePassword(f[2]);
  return 0;
}

// When neither file exists, rows keeps its former content, as it is cleared only after that test.
// The copy's own result is ignored because the existence check that follows decides.
int LoadMenuLevels(std::vector<MenuLevelRow>& rows) {
  if (!fs::FileExists(kMenuLevelsPath)) {
    if (!fs::FileExists(kDefaultMenuLevelsPath)) return -1;
    (void)fs::CopyFile(kDefaultMenuLevelsPath, kMenuLevelsPath, false);
  }
  rows.clear();
  if (!fs::FileExists(kMenuLevelsPath)) return -2;
  text::StringList lines;
  if (fs::LoadStringList(kMenuLevelsPath, lines) < 0) return -2;
  if (lines.Count() == 0) return 0;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2 || text::ToIntC(f[0]) == 54) continue;
    int32_t level = f.size() >= 3 ? text::ToIntC(f[2]) : 0;
    // Keeps the index inside the four names: a level of "7" is loaded as "0" with the first name.
    if (level < 0 || level > 3) level = 0;
    rows.push_back({f[0], f[1], text::IntToText(level), std::u16string(kMenuLevelNames[level])});
  }
  return 1;
}

// The lines are built before locking because nothing from the disk is merged in; the rows replace
// the whole file.
int SaveMenuLevels(runtime::ProgramServices& program, const std::vector<MenuLevelRow>& rows) {
  text::StringList lines;
  for (const MenuLevelRow& row : rows) {
    if (row.menuId.empty()) continue;
    lines.Add(row.menuId + u"," + StoreFreeText(row.name) + u"," + row.level);
  }
  const int rc = runtime::RunLocked(program, kMenuLevelsLock, 1, [&] {
    if (runtime::CheckRewritable(kMenuLevelsPath) < 0) return kLoginWriteFailed;
    return fs::SaveStringList(kMenuLevelsPath, lines) < 0 ? kLoginWriteFailed : 0;
  });
  return rc == runtime::kLockNotObtained ? kLoginLockNotObtained : rc;
}

}  // namespace settings
