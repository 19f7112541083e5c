/*
 * Checks the writer of .desktop shortcut files from its text rules up to the file on disk. The
 * first tests feed plain strings to the escaping, quoting and entry-text functions and read the
 * results back with the small parser and line helpers at the top. The fixture tests then create
 * shortcuts in a temporary home folder, with drive D: mapped to a temporary folder, and inspect
 * the file, its mode and the error codes. Those tests share the HOME and XDG_CONFIG_HOME variables
 * and the drive map, which the fixture sets before each test and resets after it.
 */
#include "platform/shell/desktop_shortcut.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/fs/drive_map.h"
#include "platform/proc/tests/proc_fixture.h"
#include "platform/text/unicode.h"

namespace shell {
namespace {

using proc::testing::ReadLines;
using proc::testing::ScopedEnv;
using Args = std::vector<std::string>;

// Reads an Exec value back by the format's rules, independently of the
// writer: string escapes first, then quoting, then "%%".
Args ParseExec(const std::string& value) {
  // The value escapes are the outer layer, so they are undone before any quoting is looked at. The
  // argument a\b stands in the file as "a\\\\b"; this pass leaves "a\\b", and the quoting pass
  // below turns that into a\b.
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      // After a backslash, s, n, t and r name white space; any other character stands for itself,
      // which also turns a double backslash into one.
      unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      unescaped += value[i];
    }
  }
  Args args;
  std::string word;
  // inWord is kept apart from whether word is empty: a bare "" opens and closes a quote without
  // adding a character, and must still count as an argument.
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '\\' && i + 1 < unescaped.size()) {
        // Inside quotes a backslash makes the next character literal, so an escaped quote does not
        // end the quoted part.
        word += unescaped[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == ' ') {
      if (inWord) args.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '"') {
      // A quote opens a word but does not end one already begun; only a space outside quotes
      // separates arguments.
      quoted = inWord = true;
    } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      word += '%';
      ++i;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  // No space follows the last argument, so it is still pending when the loop ends.
  if (inWord) args.push_back(word);
  for (std::string& a : args) {  // "%%" inside quotes too
    std::string out;
    for (size_t i = 0; i < a.size(); ++i) {
      out += a[i];
      // The first "%" of a pair has been copied and the second is skipped; a single "%" stays as
      // it is.
      if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
    }
    a = out;
  }
  return args;
}

// Returns the value of the line that starts with the key and "=". The match is tied to the start
// of the line, so "Exec=" inside another value does not count. A missing or repeated key fails the
// test without stopping it; the result is then empty or the last value found.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& key) {
  std::string found;
  int count = 0;
  for (const std::string& line : lines) {
    if (line.rfind(key + "=", 0) == 0) {
      found = line.substr(key.size() + 1);
      ++count;
    }
  }
  EXPECT_EQ(1, count) << key;
  return found;
}

// Splits at each line feed. Blank lines in between are kept, but a final line feed adds no empty
// line at the end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Only a space at either end becomes "\s"; the inner spaces of " lead and trail " stay. A line
// feed becomes a backslash and "n", which keeps the value on its one line.
TEST(DesktopEntryTest, ValuesAreEscaped) {
  const struct {
    std::string value, want;
  } kCases[] = {
      {"BibriumV41起動", "BibriumV41起動"},
      {"a\\b", "a\\\\b"},
      {"line\nExec=x", "line\\nExec=x"},
      {"tab\there\r", "tab\\there\\r"},
      {" lead and trail ", "\\slead and trail\\s"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.want, EscapeValue(c.value));
  }
}

// A space or ";" only needs the quotes, while a quote, "$", backtick or backslash also gets a
// backslash inside them. "%" is doubled and needs no quotes. An empty argument must become "" or
// it would vanish from the command. These results do not yet hold the value escapes, which the
// entry's text adds on top.
TEST(DesktopEntryTest, ExecArgumentsAreQuotedWhenTheyMustBe) {
  const struct {
    std::string argument, want;
  } kCases[] = {
      {"30", "30"},
      {"/srv/BX41/Bin/bx41start", "/srv/BX41/Bin/bx41start"},
      {"/srv/my library/bx41start", "\"/srv/my library/bx41start\""},
      {"a\"b", "\"a\\\"b\""},
      {"$HOME", "\"\\$HOME\""},
      {"`id`", "\"\\`id\\`\""},
      {"a\\b", "\"a\\\\b\""},
      {"a;b", "\"a;b\""},
      {"100%", "100%%"},
      {"", "\"\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(c.want, QuoteExecArgument(c.argument));
  }
}

TEST(DesktopEntryTest, ExecReadsBackAsTheSameArguments) {
  const Args kCases[] = {
      {"/srv/BX41/Bin/bx41start"},
      {"/srv/図書館 BX41/Bin/bx41counter", "30"},
      {"/srv/a\\b/c", "$(rm -rf ~)", "it's", "\"q\"", "50%", "%f", "", "`x`", "a\\\\b"},
      {"/srv/x", "two\nlines", "\ttab", " lead"},
  };
  for (const Args& c : kCases) {
    SCOPED_TRACE(c[0]);
    // The first element of a case is the program and the rest are its arguments; the whole list
    // must come back, including the empty argument in the middle.
    const Args arguments(c.begin() + 1, c.end());
    const std::string text = DesktopEntryText(c[0], arguments, "/srv/BX41/Bin", u"n", u"d");
    EXPECT_EQ(c, ParseExec(ValueOf(LinesOf(text), "Exec")));
  }
}

// The argument, folder, name and description each carry a line feed followed by "Exec=". If one
// were written raw, its tail would become a line of its own and the count of Exec lines would
// exceed one.
TEST(DesktopEntryTest, ALineBreakInAValueCannotAddAKey) {
  const std::string text = DesktopEntryText("/srv/x", {"a\nExec=/bin/evil"}, "/srv\nExec=/bin/evil",
                                            u"name\nExec=/bin/evil", u"d\nExec=/bin/evil");
  const std::vector<std::string> lines = LinesOf(text);
  EXPECT_EQ("[Desktop Entry]", lines.at(0));
  EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("Exec=", 0) == 0; }));
  EXPECT_EQ("name\\nExec=/bin/evil", ValueOf(lines, "Name"));
  EXPECT_EQ("/srv\\nExec=/bin/evil", ValueOf(lines, "Path"));
}

// A home folder and a drive D: with the program folder, both temporary.
class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = proc::testing::MakeTempDir();
    ASSERT_FALSE(temp_.empty());
    home_ = temp_ / "home";
    bin_ = temp_ / "drive" / "BX41" / "Bin";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(bin_);
    std::ofstream(bin_ / "bx41start") << "program";
    fs::DriveMap map;
    map.Add(u"D:", temp_ / "drive");
    fs::SetDrives(map);
    // HOME decides where the desktop folder is looked for. XDG_CONFIG_HOME is cleared so that the
    // machine's own setting cannot lead away from the .config folder under the temporary home.
    homeEnv_.emplace("HOME", home_.c_str());
    configEnv_.emplace("XDG_CONFIG_HOME", nullptr);
  }
  void TearDown() override {
    configEnv_.reset();
    homeEnv_.reset();
    // The drive map outlives the fixture, so an empty one is put back before the folder it points
    // to is removed.
    fs::SetDrives(fs::DriveMap());
    // With an error code, remove_all reports a failed clean-up there instead of throwing out of
    // the test.
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
  }
  // Opening the stream truncates the file, so each call replaces what an earlier case wrote.
  void WriteUserDirs(const std::filesystem::path& config, const std::string& text) {
    std::filesystem::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  std::filesystem::path temp_, home_, bin_;
  // Optional because the guards can only be made in SetUp, once the temporary home is known, and
  // TearDown ends them explicitly.
  std::optional<ScopedEnv> homeEnv_, configEnv_;
};

TEST_F(ShortcutTest, TheDesktopFolderComesFromTheUserDirs) {
  // Without a user-dirs file the answer is "Desktop" under the home folder, though that folder
  // does not exist yet.
  EXPECT_EQ(home_ / "Desktop", DesktopFolder());
  const struct {
    std::string text;
    std::filesystem::path want;
  } kCases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
       home_ / "デスクトップ"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"/srv/desk top\"\n",
       "/srv/desk top"},
      {"XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\n", home_ / "a\"b"},
      {"XDG_DESKTOP_DIR=\"relative/desk\"\n", home_ / "Desktop"},  // not a form the file may hold
      {"XDG_DESKTOP_DIR=\"$HOME/unclosed\n", home_ / "Desktop"},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", home_ / "Desktop"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    WriteUserDirs(home_ / ".config", c.text);
    EXPECT_EQ(c.want, DesktopFolder());
  }
  // The .config file of the last case is still there and names no desktop folder, so the answer
  // below can only come from the folder XDG_CONFIG_HOME names. "$HOME" in it still means the home
  // folder.
  ScopedEnv config("XDG_CONFIG_HOME", (temp_ / "cfg").c_str());
  WriteUserDirs(temp_ / "cfg", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(home_ / "Schreibtisch", DesktopFolder());
}

TEST_F(ShortcutTest, AShortcutIsWrittenAndReplaced) {
  Shortcut s{u"BX41カウンター", u"D:\\BX41\\Bin\\bx41start.exe", u"30", u"D:\\BX41\\Bin\\",
             u"BX41カウンター"};
  // SetUp makes no Desktop folder, so the call has to create it.
  ASSERT_EQ(0, CreateDesktopShortcut(s));
  const std::filesystem::path file = home_ / "Desktop" / "BX41カウンター.desktop";
  EXPECT_EQ(file, ShortcutFile(s.name));
  std::vector<std::string> lines = ReadLines(file);
  EXPECT_EQ("[Desktop Entry]", lines.at(0));
  EXPECT_EQ("Application", ValueOf(lines, "Type"));
  EXPECT_EQ("BX41カウンター", ValueOf(lines, "Name"));
  // The ".exe" of the drive's name is the bare program file here.
  EXPECT_EQ((Args{(bin_ / "bx41start").string(), "30"}), ParseExec(ValueOf(lines, "Exec")));
  // The working folder was given with a trailing backslash, and the written path ends without a
  // separator.
  EXPECT_EQ(bin_.string(), std::filesystem::path(ValueOf(lines, "Path")).string());
  struct stat st {};
  ASSERT_EQ(0, stat(file.c_str(), &st));
  // The mask drops the file type bits. Some desktops start an entry only when its file is
  // executable.
  EXPECT_EQ(0755u, st.st_mode & 0777);

  // An empty argument string must give no argument at all, not an empty one after the program.
  s.arguments = u"";
  s.description = u"BibriumV41起動";
  ASSERT_EQ(0, CreateDesktopShortcut(s));
  lines = ReadLines(file);
  EXPECT_EQ((Args{(bin_ / "bx41start").string()}), ParseExec(ValueOf(lines, "Exec")));
  EXPECT_EQ("BibriumV41起動", ValueOf(lines, "Comment"));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(home_ / "Desktop"),
                             std::filesystem::directory_iterator()));  // no temporary left
}

TEST_F(ShortcutTest, ProgramFilesAreFoundWithOrWithoutExe) {
  std::ofstream(bin_ / "bx41tool.exe") << "program";
  // Without its ".exe", bx41dir.exe would match this folder, but a folder is not a program.
  std::filesystem::create_directory(bin_ / "bx41dir");
  const struct {
    std::u16string path;
    std::optional<std::filesystem::path> want;
  } kCases[] = {
      {u"D:\\BX41\\Bin\\bx41start.exe", bin_ / "bx41start"},
      {u"D:\\bx41\\bin\\BX41START.EXE", bin_ / "bx41start"},
      {u"D:\\BX41\\Bin\\bx41start", bin_ / "bx41start"},
      {u"D:\\BX41\\Bin\\bx41tool.exe", bin_ / "bx41tool.exe"},
      {u"D:\\BX41\\Bin\\bx41counter.exe", std::nullopt},
      {u"D:\\BX41\\Bin\\bx41dir.exe", std::nullopt},
      {u"Q:\\BX41\\Bin\\bx41start.exe", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.want, ProgramFileOf(c.path));
  }
}

TEST_F(ShortcutTest, AnExistingShortcutIsSeen) {
  EXPECT_FALSE(ShortcutExists(u"BibriumV41"));
  ASSERT_EQ(0, CreateDesktopShortcut({u"BibriumV41", u"D:\\BX41\\Bin\\bx41start.exe", u"",
                                      u"D:\\BX41\\Bin\\", u"BibriumV41起動"}));
  EXPECT_TRUE(ShortcutExists(u"BibriumV41"));
  EXPECT_FALSE(ShortcutExists(u"BX41カウンター"));
  EXPECT_FALSE(ShortcutExists(u"../BibriumV41"));
}

TEST_F(ShortcutTest, BadNamesAndUnmappedDrivesWriteNothing) {
  const struct {
    Shortcut shortcut;
    int want;
  } kCases[] = {
      {{u"", u"D:\\BX41\\Bin\\bx41start.exe", u"", u"D:\\BX41\\Bin\\", u"d"}, kBadName},
      {{u"..", u"D:\\BX41\\Bin\\bx41start.exe", u"", u"D:\\BX41\\Bin\\", u"d"}, kBadName},
      {{u"a/b", u"D:\\BX41\\Bin\\bx41start.exe", u"", u"D:\\BX41\\Bin\\", u"d"}, kBadName},
      {{u"..\\x", u"D:\\BX41\\Bin\\bx41start.exe", u"", u"D:\\BX41\\Bin\\", u"d"}, kBadName},
      {{u"x", u"Q:\\BX41\\Bin\\bx41start.exe", u"", u"D:\\BX41\\Bin\\", u"d"}, kNoFolder},
      {{u"x", u"D:\\BX41\\Bin\\bx41start.exe", u"", u"Q:\\BX41\\Bin\\", u"d"}, kNoFolder},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.shortcut.name + u" " + c.shortcut.target));
    EXPECT_EQ(c.want, CreateDesktopShortcut(c.shortcut));
  }
  // Neither SetUp nor a refused call makes the folder, so names and drives are checked before
  // anything is created.
  EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop"));
}

TEST_F(ShortcutTest, TheEnvironmentGoesThroughEnvAndTheIconIsNamed) {
  std::ofstream(bin_ / "bx41start.svg") << "<svg/>";
  const Shortcut s{u"BibriumV41", u"D:\\BX41\\Bin\\bx41start.exe", u"", u"D:\\BX41\\Bin\\", u"BibriumV41起動"};
  // The values hold a space, quotes, "$" and "%", so they reach env unchanged only if each
  // assignment is quoted as one argument.
  const Args env{"BX41_DRIVES=/srv/my map/drives", "BX41_OPENER=xdg-open \"$1\"", "BX41_WEB_HOST=http://h/%20"};
  ASSERT_EQ(0, CreateDesktopShortcut(s, {env, u"D:\\BX41\\Bin\\bx41start.svg"}));
  std::vector<std::string> lines = ReadLines(home_ / "Desktop" / "BibriumV41.desktop");
  // env takes the leading NAME=value arguments as variables and runs the first argument that is
  // not one, so the program must follow the assignments.
  Args want{kEnvProgram};
  want.insert(want.end(), env.begin(), env.end());
  want.push_back((bin_ / "bx41start").string());
  EXPECT_EQ(want, ParseExec(ValueOf(lines, "Exec")));
  EXPECT_EQ((bin_ / "bx41start.svg").string(), ValueOf(lines, "Icon"));

  // No icon file: no Icon key, which a desktop would show as a broken picture.
  ASSERT_EQ(0, CreateDesktopShortcut(s, {{}, u"D:\\BX41\\Bin\\none.svg"}));
  lines = ReadLines(home_ / "Desktop" / "BibriumV41.desktop");
  // With no environment given, the command starts with the program itself and env is left out.
  EXPECT_EQ((Args{(bin_ / "bx41start").string()}), ParseExec(ValueOf(lines, "Exec")));
  EXPECT_EQ(0, std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Icon=", 0) == 0; }));

  // What env would not take for an entry, or would take the program for one.
  std::filesystem::create_directories(temp_ / "drive" / "a=b");
  // The program really exists here, so the "=" in its path is what gets the shortcut refused, not
  // a missing file.
  std::ofstream(temp_ / "drive" / "a=b" / "bx41start") << "program";
  const struct {
    Shortcut shortcut;
    Args environment;
  } kRefused[] = {
      {s, {"=x"}}, {s, {"NO EQUALS"}}, {s, {"1X=y"}}, {s, {"A-B=c"}},
      {{u"BibriumV41", u"D:\\a=b\\bx41start.exe", u"", u"D:\\a=b\\", u"d"}, {"BX41_DRIVES=/m"}},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.environment[0]);
    EXPECT_EQ(kBadEnvironment, CreateDesktopShortcut(c.shortcut, {c.environment, u""}));
  }
  EXPECT_EQ((Args{(bin_ / "bx41start").string()}),
            ParseExec(ValueOf(ReadLines(home_ / "Desktop" / "BibriumV41.desktop"), "Exec")))
      << "a refused shortcut leaves the one there";
}

TEST_F(ShortcutTest, AnUnwritableDesktopIsReported) {
  // A regular file in the folder's place blocks the write whatever the user's rights; removed
  // permissions would not stop root.
  std::ofstream(home_ / "Desktop") << "a file where the folder should be";
  EXPECT_EQ(kCannotWrite, CreateDesktopShortcut({u"BibriumV41", u"D:\\BX41\\Bin\\bx41start.exe",
                                                 u"", u"D:\\BX41\\Bin\\", u"BibriumV41起動"}));
}

}  // namespace
}  // namespace shell
