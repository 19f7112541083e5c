// Desktop shortcuts as freedesktop .desktop files in the user's desktop
// folder, every value escaped as the Desktop Entry format requires.
// Knows nothing of which programs get shortcuts.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr int kBadName = -3;      // not a plain file name
inline constexpr int kNoFolder = -4;     // target or working folder on no drive
inline constexpr int kCannotWrite = -5;  // the desktop folder or file cannot be written
inline constexpr int kBadEnvironment = -6;  // an environment entry env would not take as one

struct Shortcut {
  std::u16string name;           // the file's name without extension: "BibriumV41"
  std::u16string target;         // Windows path of the program: "D:\BX41\Bin\bx41start.exe"
  std::u16string arguments;      // one text, split at blanks: "30"
  std::u16string workingFolder;  // Windows path: "D:\BX41\Bin\"
  std::u16string description;    // "BibriumV41起動"
};

// What a shortcut carries beyond the shell link's own values.
struct LinkExtras {
  // "NAME=value" entries (host text) the program is started with, through
  // env, so that a desktop's start finds what this start found.
  std::vector<std::string> environment;
  // Windows path of the icon file; none when it is empty or not there.
  std::u16string icon;
};

// XDG_DESKTOP_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME or ~/.config),
// else ~/Desktop. Empty when no home folder is known.
std::filesystem::path DesktopFolder();

// DesktopFolder()/name.desktop; empty for a name that is not plain.
std::filesystem::path ShortcutFile(std::u16string_view name);

// True when the shortcut file of `name` is on the desktop (callers that must
// never replace one ask first).
bool ShortcutExists(std::u16string_view name);

// The host file of a program named by a Windows path: "D:\BX41\Bin\x.exe"
// is the program file "x" (or "x.exe" when that is what exists); empty when
// neither exists or the drive is not there.
std::optional<std::filesystem::path> ProgramFileOf(std::u16string_view winPath);

// Writes the shortcut whole (a temporary file renamed over the old one, so
// an existing shortcut is replaced). A target named "x.exe" runs the program
// file "x" when only that exists. 0, kBadName, kNoFolder, kCannotWrite or
// kBadEnvironment.
int CreateDesktopShortcut(const Shortcut& shortcut, const LinkExtras& extras = {});

// The text of a .desktop file for a program (host path), its arguments and
// working folder (host path), with the shortcut's name and description; an
// environment runs the program through env, an icon (host path) is named.
std::string DesktopEntryText(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, std::u16string_view name,
                             std::u16string_view description, const std::vector<std::string>& environment = {},
                             const std::string& icon = {});

// Where env is, which a desktop runs without a PATH of the user's.
inline constexpr const char* kEnvProgram = "/usr/bin/env";

// The escapes of the format, on UTF-8 text: a string value (\\ \n \t \r,
// \s for a blank at either end) and one argument of the Exec key (quoted
// when it holds a reserved character, "%" doubled), the latter still to be
// escaped as a string value.
std::string EscapeValue(std::string_view value);
std::string QuoteExecArgument(std::string_view argument);

}  // namespace shell
