/*
 * Checks how map text becomes drive roots, how a drive name or a host path finds its root, and
 * which file the map is read from. Parse, Find and Holding work on DriveMap objects local to a
 * test, and their folders need not exist. FromHost answers from the live map, so its test sets one
 * and puts the environment's map back. The remaining tests steer the lookup through BX41_DRIVES
 * and HOME, which belong to the whole process.
 */
#include "platform/fs/drive_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testkit/temp_drive.h"

namespace fs {
namespace {

// Of the ten lines four become roots, in the order they stand. The drive letter is made upper
// case, and blanks, a carriage return and a trailing slash are taken off, so "  c:
// /home/staff/c/  " gives C: and /home/staff/c.
TEST(DriveMapParse, ReadsLettersSharesAndSkipsTheRest) {
  DriveMap map = DriveMap::Parse(
      "# drives of the library\n"
      "D: /srv/library\r\n"
      "  c:   /home/staff/c/  \n"
      "\\\\server\\share /mnt/share\n"
      "E: relative/folder\n"     // not absolute: skipped
      "nonsense\n"
      "DD: /x\n"
      "\\\\server /only/server\n"
      "\n"
      "F: /srv/with blank");
  ASSERT_EQ(map.Roots().size(), 4u);
  EXPECT_EQ(map.Roots()[0].name, u"D:");
  EXPECT_EQ(map.Roots()[0].folder, "/srv/library");
  EXPECT_EQ(map.Roots()[1].name, u"C:");
  EXPECT_EQ(map.Roots()[1].folder, "/home/staff/c");
  EXPECT_EQ(map.Roots()[2].name, u"\\\\server\\share");
  // Blanks inside the folder are kept, and the last line counts without a line end.
  EXPECT_EQ(map.Roots()[3].folder, "/srv/with blank");
}

TEST(DriveMapParse, SkipsAByteOrderMark) {
  // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
  // the D would be read as one.
  DriveMap map = DriveMap::Parse("\xEF\xBB\xBF" "D: /srv/library\n");
  ASSERT_NE(map.Find(u"D:"), nullptr);
}

TEST(DriveMapParse, LaterLineWins) {
  DriveMap map = DriveMap::Parse("D: /a\nd: /b\n");
  // "D:" and "d:" are one name, so the second line replaces the folder and adds no second root.
  ASSERT_EQ(map.Roots().size(), 1u);
  EXPECT_EQ(map.Roots()[0].folder, "/b");
}

TEST(DriveMapFind, IgnoresCaseAndTrailingSeparator) {
  DriveMap map = DriveMap::Parse("D: /srv/library\n\\\\Server\\Share /mnt/share\n");
  for (const char16_t* name : {u"D:", u"d:", u"D:\\"}) {
    ASSERT_NE(map.Find(name), nullptr);
    EXPECT_EQ(map.Find(name)->folder, "/srv/library");
  }
  ASSERT_NE(map.Find(u"\\\\SERVER\\share"), nullptr);
  // Forward slashes separate a share's parts as backslashes do.
  EXPECT_EQ(map.Find(u"//server/SHARE")->folder, "/mnt/share");
  EXPECT_EQ(map.Find(u"E:"), nullptr);
  EXPECT_EQ(map.Find(u"\\\\server\\other"), nullptr);
  EXPECT_EQ(map.Find(u""), nullptr);
}

TEST(DriveMapHolding, LongestFolderWinsByWholeComponents) {
  DriveMap map = DriveMap::Parse("D: /srv/lib\nE: /srv/lib/sub\nF: /srv/li\n");
  ASSERT_NE(map.Holding("/srv/lib/sub/x"), nullptr);
  // "/srv/li" is also a textual prefix of this path but ends inside the component "lib", so only
  // D: and E: hold it, and E: has the longer folder.
  EXPECT_EQ(map.Holding("/srv/lib/sub/x")->name, u"E:");
  EXPECT_EQ(map.Holding("/srv/lib/other")->name, u"D:");
  EXPECT_EQ(map.Holding("/srv/lib")->name, u"D:");
  EXPECT_EQ(map.Holding("/srv/library"), nullptr);  // not below /srv/lib
  EXPECT_EQ(map.Holding("/elsewhere"), nullptr);
}

// The host path is normalised first: "./c/../d.txt" becomes "d.txt". The root folder itself keeps
// its separator, as "D:\", and a path on no drive gives an empty string.
TEST(DriveMapFromHost, NamesThePathOnTheDriveHoldingItMostClosely) {
  SetDrives(DriveMap::Parse("D: /srv/lib\nE: /srv/lib/sub\n\\\\server\\share /mnt/share\n"));
  const struct {
    const char* host;
    std::u16string win;
  } kCases[] = {
      {"/srv/lib/BX41/x.csv", u"D:\\BX41\\x.csv"},
      {"/srv/lib", u"D:\\"},
      {"/srv/lib/sub/a/b.txt", u"E:\\a\\b.txt"},  // the longer folder wins
      {"/srv/lib/./c/../d.txt", u"D:\\d.txt"},
      {"/mnt/share/お知らせ.txt", u"\\\\server\\share\\お知らせ.txt"},
      {"/srv/library/x.csv", u""},  // a longer name, not below /srv/lib
      {"/tmp/x.csv", u""},
  };
  for (const auto& c : kCases) EXPECT_EQ(FromHost(c.host), c.win) << c.host;
  // The live map is shared by the whole process; without this, later tests would see the three
  // roots set above.
  SetDrives(DriveMap::FromEnvironment());
}

TEST(DriveMapFromEnvironment, ReadsTheNamedFileOrMapsNothing) {
  testkit::TempDrive drive;
  DriveMap map = DriveMap::FromEnvironment();
  ASSERT_NE(map.Find(u"C:"), nullptr);
  EXPECT_EQ(map.Find(u"C:")->folder, drive.Root() / "C");
  EXPECT_EQ(map.Find(u"D:")->folder, drive.Root() / "D");

  ::setenv("BX41_DRIVES", (drive.Root() / "missing").c_str(), 1);
  // A named file that does not exist gives an empty map, not an error.
  EXPECT_TRUE(DriveMap::FromEnvironment().Roots().empty());
}

TEST(DriveMapFromEnvironment, WithoutTheVariableTheUsersFileCounts) {
  testkit::TempDrive drive;
  const char* home = std::getenv("HOME");
  // Copied because the pointer from getenv may no longer hold once setenv changes the variable.
  const std::string oldHome = home ? home : "";
  ::setenv("HOME", drive.Root().c_str(), 1);
  std::filesystem::create_directories(drive.Root() / ".config" / "bx41");
  {
    std::FILE* f = std::fopen((drive.Root() / ".config" / "bx41" / "drives").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("K: /srv/k\n", f);
    std::fclose(f);
  }
  // Unset and empty are the same here: both lead to the file below HOME.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value == nullptr) {
      ::unsetenv("BX41_DRIVES");
    } else {
      ::setenv("BX41_DRIVES", value, 1);
    }
    DriveMap map = DriveMap::FromEnvironment();
    ASSERT_EQ(map.Roots().size(), 1u);
    EXPECT_EQ(map.Roots()[0].folder, "/srv/k");
  }
  if (home) {
    ::setenv("HOME", oldHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

// Where every program looks for the map, which the messages and the desktop
// link name too.
TEST(DriveMapFromEnvironment, TheMapFileIsTheNamedOneElseTheUsersOne) {
  // Gives nullopt for an unset variable and an empty string for an empty one, so the end of the
  // test can restore either state exactly.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> drives = saved("BX41_DRIVES"), home = saved("HOME");
  const auto set = [](const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  };
  // A BX41_DRIVES that is not empty is taken as it stands, relative or not, and needs no HOME.
  // Otherwise HOME decides, and when that is unset or empty too the answer is an empty path.
  const struct {
    const char* drives;
    const char* home;
    const char* want;
  } kCases[] = {
      {"/srv/map", "/home/staff", "/srv/map"},
      {"rel/map", nullptr, "rel/map"},
      {"", "/home/staff", "/home/staff/.config/bx41/drives"},
      {nullptr, "/home/staff", "/home/staff/.config/bx41/drives"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.drives ? c.drives : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    set("BX41_DRIVES", c.drives);
    set("HOME", c.home);
    EXPECT_EQ(DriveMapFile(), std::filesystem::path(c.want));
  }
  set("BX41_DRIVES", drives ? drives->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
  // Takes the home folder as an argument, so the restored environment has no part in this answer.
  EXPECT_EQ(UserDriveMapFile("/h"), std::filesystem::path("/h/.config/bx41/drives"));
}

}  // namespace
}  // namespace fs
