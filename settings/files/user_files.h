// The login files of the data drive: the users \BXGYO\BXI\scrt.bxi (level,
// name, scrambled password) and the menu access levels
// \BXGYO\BXI\ninsyou41.bxi (menu, name, required level), with their readers
// and writers. Plain rows in and out; the programs bind their grids to them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"
#include "runtime/files/result.h"

namespace settings {

inline constexpr std::u16string_view kUserAccountsPath = u"\\BXGYO\\BXI\\scrt.bxi";
inline constexpr std::u16string_view kMenuLevelsPath = u"\\BXGYO\\BXI\\ninsyou41.bxi";
inline constexpr std::u16string_view kDefaultMenuLevelsPath = u"\\BX41\\ninsyou41.bxi";
// Both writers of the user file take this one lock for it.
inline constexpr std::u16string_view kUserAccountsLock = u"ninsyouuser";
inline constexpr std::u16string_view kMenuLevelsLock = u"ninsyou";

inline constexpr std::u16string_view kLoginFileLockMessage = u"排他抑制の為に更新できません！";
inline constexpr std::u16string_view kMasterIncompleteMessage =
    u"入力データが不完全なため、マスターアカウント・パスワードを変更することはできません。";

inline constexpr std::array<std::u16string_view, 4> kUserLevelNames = {u"無効", u"生徒", u"職員",
                                                                       u"管理者"};
inline constexpr std::array<std::u16string_view, 4> kMenuLevelNames = {u"なし", u"生徒", u"職員",
                                                                       u"管理者"};

inline constexpr int kLoginLockNotObtained = runtime::kLockNotObtained;
inline constexpr int kLoginWriteFailed = -2;
inline constexpr int kPasswordRefused = -4;  // a character outside U+0021..U+007E

// A row of the access settings program's user grid. A name of "=" marks a
// row for deletion; an empty name is an empty row.
struct UserRow {
  std::u16string name;
  std::u16string password;   // plain
  std::u16string level;      // as written
  std::u16string levelName;  // of kUserLevelNames, empty for another level
};

// The user grid and the file's lines as they were when it was loaded, so a
// save can tell its own changes from another writer's.
struct UserFile {
  std::vector<UserRow> rows;
  text::StringList loaded;
};

// The access settings program's reader: one row per line. 0 loaded, -1 the
// file is missing (no rows).
int LoadUserFile(UserFile& file);

// The three-column reader of the menu finder and the terminal settings
// (LoadUserFile over UserLine rows).
struct UserLine {
  std::u16string level, name, password;  // password plain
};
// 0 loaded, -1 the file is missing, -2 it holds no line.
int LoadUserFile(std::vector<UserLine>& lines);

// Writes the rows (deleted and empty ones left out, passwords cut to 20)
// under the lock "ninsyouuser" from ExclusiveMode 1. The file is re-read
// under the lock: a master line that the school settings program changed
// meanwhile, and that these rows left as loaded, is kept as it now is. A
// good write reloads `file`, so the cut passwords show. 0 written; -999 lock
// not obtained, -4 password refused, -2 write failed or the file there
// cannot be read: file and rows as they
// were.
int SaveUsers(runtime::ProgramServices& program, UserFile& file);

// The school settings program's master account save.
struct MasterAccountEdit {
  std::u16string name;        // Eacount
  std::u16string password;    // Epass1
  std::u16string confirm;     // Epass2
  std::u16string scrambled;   // Lpassencoded, set when the password was confirmed
};
inline constexpr int kMasterIncomplete = 1;  // nothing written: show the message
// Re-reads the user file under the lock "ninsyouuser" (ExclusiveMode 1 and
// more) and replaces only the first administrator line, or puts the master
// line first when there is none, so no other user is lost. 0 written;
// 1 incomplete input; -3 lock not obtained; -4 password refused; -2 write
// failed or the file there cannot be read (then it is left as it is).
// Passwords longer than 20 are cut to their first 20.
int SaveMasterAccount(runtime::ProgramServices& program, const MasterAccountEdit& edit);

// The first administrator line (three fields or more, field 0 "3") of the
// user file: its name and plain password. 0 found, -1 none or no file.
int LoadMasterAccount(std::u16string& name, std::u16string& password);

// A row of the menu grid.
struct MenuLevelRow {
  std::u16string menuId;
  std::u16string name;
  std::u16string level;      // decimal 0..3
  std::u16string levelName;  // of kMenuLevelNames
};

// Copies the default \BX41\ninsyou41.bxi when the shared file is missing,
// then reads it, leaving out lines of fewer than two fields and menu 54;
// a missing or out-of-range level reads as 0. 1 loaded, 0 the file is empty,
// -1 neither file exists, -2 the shared file is missing after the copy.
int LoadMenuLevels(std::vector<MenuLevelRow>& rows);

// Writes the rows with a menu under the lock "ninsyou" from ExclusiveMode 1.
// 0 written; -999 lock not obtained (file untouched); -2 write failed or a
// file there that cannot be read (left as it is).
int SaveMenuLevels(runtime::ProgramServices& program, const std::vector<MenuLevelRow>& rows);

}  // namespace settings
