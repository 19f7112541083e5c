/*
 * Builds the text of a desktop launcher from Windows-style shortcut data and puts it in the user's
 * desktop folder. CreateDesktopShortcut settles the file's path first, then maps the target,
 * working folder and icon to host paths, and hands the finished text to WriteWhole. Checks come
 * before the first change on disk, so a refused shortcut leaves nothing behind. Exec passes two
 * layers of escaping, argument quoting and then value escaping, and the order matters.
 */
#include "platform/shell/desktop_shortcut.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/fs/name_match.h"
#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"

namespace shell {
namespace {

// HOME wins over the password database, but only as an absolute path; an unset, empty or relative
// one falls through to the entry of the effective user. An empty result means no home is known,
// and DesktopFolder passes that on.
std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* pw = getpwuid(geteuid());
  if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: "$HOME/..." or an
// absolute path in double quotes, with the shell's backslash escapes.
std::optional<std::filesystem::path> UserDirsDesktop(const std::filesystem::path& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path dir =
      config != nullptr && config[0] == '/' ? std::filesystem::path(config) : home / ".config";
  // A file that cannot be opened gives no lines, so the result stays nullopt and DesktopFolder
  // takes its default.
  std::ifstream in(dir / "user-dirs.dirs");
  std::optional<std::filesystem::path> found;
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_DESKTOP_DIR=\"";
    size_t start = line.find_first_not_of(" \t");
    // The key includes the opening quote and must be the first thing after blanks, so a
    // commented-out or unquoted setting is skipped.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value;
    bool closed = false;
    for (size_t i = start + key.size(); i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    // A value without its closing quote is ignored, and an earlier valid setting stays in force.
    if (!closed) continue;
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      // Drops "$HOME/" (6 characters) so that the rest is relative: "$HOME/Desk" gives home /
      // "Desk". A bare "$HOME" has only 5, where substr(5) is empty and the home folder itself
      // results.
      found = home / value.substr(value.size() > 5 ? 6 : 5);
    } else if (!value.empty() && value[0] == '/') {
      found = std::filesystem::path(value);
    }
  }
  return found;  // the last setting wins, as when the shell reads the file
}

// The characters that force quotes around an Exec argument. "%" is not among them, as
// QuoteExecArgument doubles it with or without quotes.
bool Reserved(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<':
    case '~': case '|': case '&': case ';': case '$': case '*': case '?': case '#':
    case '(': case ')': case '`':
      return true;
    default:
      return false;
  }
}

bool EndsWithExe(std::u16string_view path) {
  // More than four characters are required, so cutting off the extension never leaves an empty
  // path.
  if (path.size() <= 4) return false;
  std::u16string ext(path.substr(path.size() - 4));
  for (char16_t& c : ext) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return ext == u".exe";
}

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// What Exec should run: the bare program file when the ".exe" one is not
// there (the build installs programs without it). The bare name is looked
// up again, so its case is matched as the drive's files are.
std::optional<std::filesystem::path> ProgramFile(std::u16string_view winPath) {
  std::optional<std::filesystem::path> resolved = fs::ToHost(winPath);
  // A path that is no file is still returned when it has no ".exe" to drop; callers that need an
  // existing file must check, as ProgramFileOf does.
  if (!resolved || IsFile(*resolved) || !EndsWithExe(winPath)) return resolved;
  return fs::ToHost(winPath.substr(0, winPath.size() - 4));
}

// "NAME=value" with a name the shell would take.
bool EnvironmentEntry(std::string_view entry) {
  const size_t eq = entry.find('=');
  if (eq == 0 || eq == std::string_view::npos) return false;
  for (size_t i = 0; i < eq; ++i) {
    const char c = entry[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // Digits pass except in first place: "A1=x" is accepted, "1A=x" is not. The value after "=" is
    // not looked at and may be empty.
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

int WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
  // The temporary file sits in the target's own folder, which keeps the rename within one file
  // system, where it replaces the old file in one step. mkostemp fills in the X's in this string,
  // so temp then holds the real name.
  std::string temp = file.string() + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return kCannotWrite;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure too, or the loop could spin without progress.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Desktops start only launchers marked executable.
  ok = ok && fchmod(fd, 0755) == 0 && fsync(fd) == 0;
  // close stands on the left so that it runs even after an earlier failure.
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), file.c_str()) == 0) return 0;
  unlink(temp.c_str());
  return kCannotWrite;
}

}  // namespace

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ':
        // Blanks around the value would be taken for the layout's.
        out += (i == 0 || i + 1 == value.size()) ? "\\s" : " ";
        break;
      default: out += c;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view argument) {
  bool quote = argument.empty();
  for (char c : argument) quote = quote || Reserved(c);
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (c == '%') {
      out += "%%";  // a lone % would start a field code
      continue;
    }
    // Inside quotes these four need a backslash. One backslash in an argument becomes two here and
    // four once EscapeValue has run over the Exec line.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string DesktopEntryText(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, std::u16string_view name,
                             std::u16string_view description, const std::vector<std::string>& environment,
                             const std::string& icon) {
  std::string exec;
  if (!environment.empty()) {
    exec = kEnvProgram;
    for (const std::string& e : environment) exec += " " + QuoteExecArgument(e);
    exec += " ";
  }
  exec += QuoteExecArgument(program);
  for (const std::string& a : arguments) exec += " " + QuoteExecArgument(a);
  std::string out = "[Desktop Entry]\n";
  out += "Type=Application\n";
  out += "Version=1.0\n";
  out += "Name=" + EscapeValue(text::ToUtf8(name)) + "\n";
  out += "Comment=" + EscapeValue(text::ToUtf8(description)) + "\n";
  out += "Exec=" + EscapeValue(exec) + "\n";
  out += "Path=" + EscapeValue(workingFolder) + "\n";
  if (!icon.empty()) out += "Icon=" + EscapeValue(icon) + "\n";
  out += "Terminal=false\n";
  return out;
}

std::filesystem::path DesktopFolder() {
  const std::filesystem::path home = HomeFolder();
  if (home.empty()) return {};
  std::optional<std::filesystem::path> desktop = UserDirsDesktop(home);
  return desktop ? *desktop : home / "Desktop";
}

std::filesystem::path ShortcutFile(std::u16string_view name) {
  if (!fs::IsPlainName(name)) return {};
  const std::filesystem::path folder = DesktopFolder();
  if (folder.empty()) return {};
  return folder / (text::ToUtf8(name) + ".desktop");
}

bool ShortcutExists(std::u16string_view name) {
  const std::filesystem::path file = ShortcutFile(name);
  std::error_code ec;
  return !file.empty() && std::filesystem::exists(file, ec);
}

std::optional<std::filesystem::path> ProgramFileOf(std::u16string_view winPath) {
  std::optional<std::filesystem::path> file = ProgramFile(winPath);
  if (file && IsFile(*file)) return file;
  return std::nullopt;
}

int CreateDesktopShortcut(const Shortcut& shortcut, const LinkExtras& extras) {
  const std::filesystem::path file = ShortcutFile(shortcut.name);
  // ShortcutFile is empty both for a bad name and for an unknown home, so the name is tested again
  // to tell the two apart.
  if (file.empty()) return fs::IsPlainName(shortcut.name) ? kCannotWrite : kBadName;
  const std::optional<std::filesystem::path> target = ProgramFile(shortcut.target);
  const std::optional<std::filesystem::path> folder = fs::ToHost(shortcut.workingFolder);
  if (!target || !folder) return kNoFolder;
  for (const std::string& e : extras.environment)
    if (!EnvironmentEntry(e)) return kBadEnvironment;
  // env takes every word with "=" before the program for one more entry.
  if (!extras.environment.empty() && target->string().find('=') != std::string::npos) return kBadEnvironment;
  std::string icon;
  // An icon that cannot be found is left out and does not fail the shortcut.
  if (!extras.icon.empty())
    if (std::optional<std::filesystem::path> i = fs::ToHost(extras.icon); i && IsFile(*i)) icon = i->string();
  std::vector<std::string> arguments;
  // Split here so that each argument is quoted by itself; quoting the whole text would make it one
  // argument.
  for (const std::u16string& a : proc::SplitArguments(shortcut.arguments)) {
    arguments.push_back(text::ToUtf8(a));
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return kCannotWrite;
  return WriteWhole(file, DesktopEntryText(target->string(), arguments, folder->string(), shortcut.name,
                                           shortcut.description, extras.environment, icon));
}

}  // namespace shell
