/*
 * Checks how Windows paths become host paths below a temporary root, and how the current folder
 * and drive are read back as Windows paths. A path goes through the drive map first, then its
 * parts are matched against the folders on the disk without regard to case. The map and the
 * process's working directory are state shared by every resolution, so the tests change one or the
 * other and look at what the next call answers.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

// D: holds BX41/Bin (the current directory), BXGYO/BXI and a Japanese
// folder; a share is mapped beside the drives.
class Resolve : public ::testing::Test {
 protected:
  // The folders are made in mixed spellings such as "Pub", so a case can tell a name found on the
  // disk from one echoed back. The share is added to a copy of the present map, which keeps C: and
  // D: in it.
  void SetUp() override {
    stdfs::create_directories(drive_.Root() / "D" / "BXGYO" / "BXI");
    stdfs::create_directories(drive_.Root() / "D" / "BXGYO" / "相互41");
    stdfs::create_directories(drive_.Root() / "share" / "Pub");
    drive_.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", "x");
    DriveMap map = Drives();
    map.Add(u"\\\\server\\share", drive_.Root() / "share");
    SetDrives(map);
  }

  // A host path built from the folder alone, without the drive map, so it names the same place
  // even after a test maps D: elsewhere.
  stdfs::path D(const std::string& rel) const { return drive_.Root() / "D" / rel; }

  testkit::TempDrive drive_;
};

struct PathCase {
  const char16_t* win;
  const char* host;  // below the temporary root
};

// Parts that exist take the disk's spelling and the rest stay as asked. A ".." at a drive's root
// is dropped: from D:\BX41\Bin, two of the five in "..\..\..\..\..\x" reach the root, the other
// three do nothing, and the result is D/x.
TEST_F(Resolve, WindowsPathsFindTheirHostFolders) {
  const PathCase cases[] = {
      {u"\\BXGYO\\BXI\\school41.txt", "D/BXGYO/BXI/school41.txt"},  // current drive
      {u"\\bxgyo\\bxi\\SCHOOL41.TXT", "D/BXGYO/BXI/school41.txt"},  // case ignored
      {u"/BXGYO/BXI/school41.txt", "D/BXGYO/BXI/school41.txt"},     // either separator
      {u"\\BX41\\bin", "D/BX41/Bin"},
      {u"\\bx41\\BIN\\New\\File.txt", "D/BX41/Bin/New/File.txt"},    // new parts as spelled
      {u"D:\\BXGYO\\\\.\\BXI", "D/BXGYO/BXI"},
      {u"C:\\BX41LENV\\bxtanmatu.txt", "C/BX41LENV/bxtanmatu.txt"},
      {u"c:\\", "C"},
      {u"bxi.txt", "D/BX41/Bin/bxi.txt"},                            // relative to cwd
      {u"..\\Menu", "D/BX41/Menu"},
      {u"D:x.txt", "D/BX41/Bin/x.txt"},                              // D: holds the cwd
      {u"C:x.txt", "C/x.txt"},
      {u"\\BXGYO\\相互41\\kariuke.txt", "D/BXGYO/相互41/kariuke.txt"},
      {u"\\\\SERVER\\share\\pub\\a.txt", "share/Pub/a.txt"},
      {u"//server/share", "share"},
      {u"\\..\\..\\etc\\passwd", "D/etc/passwd"},                    // escape stopped
      {u"..\\..\\..\\..\\..\\x", "D/x"},
      {u"C:\\..\\D\\BX41", "C/D/BX41"},                              // never into D's folder
      {u"\\bxgyo\\BXI\\12\\3", "D/BXGYO/BXI/12/3"},                // case-free names, missing
      {u"\\BXGYO\\BXI\\12\\3", "D/BXGYO/BXI/12/3"},
      {u"\\BXGYO\\bxi\\相互\\x", "D/BXGYO/BXI/相互/x"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.win));
    std::optional<stdfs::path> host = ToHost(c.win);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->lexically_normal(), (drive_.Root() / c.host).lexically_normal());
  }
}

TEST_F(Resolve, MissingDrivesAndBadPathsGiveNothing) {
  // The last path is given its length, 8, to carry the NUL and the x after it. Without the length
  // it would end at the NUL and be \BXGYO, which resolves.
  for (const std::u16string& win : {std::u16string(u"E:\\BXDAT"), std::u16string(u"\\\\other\\share\\x"),
                                   std::u16string(u"\\\\server"), std::u16string(),
                                   std::u16string(u"\\BXGYO\0x", 8)}) {
    SCOPED_TRACE(text::ToUtf8(win));
    EXPECT_FALSE(ToHost(win).has_value());
    EXPECT_FALSE(FileExists(win));
    std::string bytes;
    EXPECT_EQ(ReadFile(win, bytes), kNotFound);
    EXPECT_EQ(WriteFile(win, "x"), kNotFound);
  }
  EXPECT_FALSE(DrivePresent(u"E:"));
  EXPECT_EQ(FreeSpace(u"E:"), -1);
}

TEST_F(Resolve, CurrentDirectoryIsAWindowsPath) {
  EXPECT_EQ(CurrentDirectory(), u"D:\\BX41\\Bin");
  EXPECT_EQ(CurrentDrive(), u"D:");

  // Asked for in lower case, the folder is reported as the disk spells it.
  EXPECT_EQ(SetCurrentDirectory(u"\\bxgyo\\相互41"), 0);
  EXPECT_EQ(CurrentDirectory(), u"D:\\BXGYO\\相互41");
  EXPECT_EQ(*ToHost(u"kariuke.txt"), D("BXGYO/相互41/kariuke.txt"));

  EXPECT_EQ(SetCurrentDirectory(u"C:\\"), 0);
  EXPECT_EQ(CurrentDirectory(), u"C:\\");
  EXPECT_EQ(CurrentDrive(), u"C:");
  // Root-relative paths follow the current drive.
  EXPECT_EQ(*ToHost(u"\\BX41LENV"), drive_.Root() / "C" / "BX41LENV");

  EXPECT_EQ(SetCurrentDirectory(u"D:\\NoSuchFolder"), -1);
  EXPECT_EQ(SetCurrentDirectory(u"E:\\"), -1);
  EXPECT_EQ(CurrentDirectory(), u"C:\\");
}

TEST_F(Resolve, TheCurrentDriveFollowsEveryChangeOfTheCurrentFolder) {
  // The current drive is kept between resolutions; a change of folder by
  // any means, or a new drive map, is seen at the next one.
  const stdfs::path c = drive_.Root() / "C";
  struct Step {
    const char* name;
    stdfs::path cwd;    // changed to with chdir(2), empty: a new drive map
    const char* host;   // of "\x\y" below the temporary root, null: none
  };
  stdfs::create_directories(drive_.Root() / "off");
  const Step kSteps[] = {
      {"on D:", D("BXGYO"), "D/x/y"},
      {"on C:", c, "C/x/y"},
      {"off the drives", drive_.Root() / "off", nullptr},
      {"back on D:", D("BX41/Bin"), "D/x/y"},
      {"C: mapped where D: was", stdfs::path(), "C/x/y"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (step.cwd.empty()) {
      // Only the map changes here. The process still stands in D/BX41/Bin, which now lies on C:,
      // so \x\y must land in the host folder D. A remembered "D:" would lead to "elsewhere"
      // instead.
      DriveMap map;
      map.Add(u"C:", D(""));
      map.Add(u"D:", drive_.Root() / "elsewhere");
      SetDrives(map);
      EXPECT_EQ(ToHost(u"\\x\\y"), D("x/y"));
      continue;
    }
    // Goes straight to the system, past SetCurrentDirectory, so a drive remembered only by that
    // function would be out of date here.
    ASSERT_EQ(::chdir(step.cwd.c_str()), 0);
    const std::optional<stdfs::path> host = ToHost(u"\\x\\y");
    if (step.host == nullptr) {
      EXPECT_FALSE(host.has_value());
    } else {
      EXPECT_EQ(host, drive_.Root() / step.host);
    }
  }
}

TEST_F(Resolve, OffTheDrivesOnlyFullPathsResolve) {
  ASSERT_EQ(::chdir(drive_.Root().c_str()), 0);  // holds the drives, lies on none
  EXPECT_EQ(CurrentDirectory(), u"");
  EXPECT_EQ(CurrentDrive(), u"");
  EXPECT_FALSE(ToHost(u"\\BXGYO").has_value());
  EXPECT_FALSE(ToHost(u"relative.txt").has_value());
  EXPECT_EQ(*ToHost(u"D:\\BXGYO"), D("BXGYO"));
}

TEST_F(Resolve, DrivePresenceFollowsTheFolder) {
  EXPECT_TRUE(DrivePresent(u"C:"));
  EXPECT_TRUE(DrivePresent(u"d:"));
  EXPECT_TRUE(DrivePresent(u"\\\\server\\share"));
  EXPECT_GT(FreeSpace(u"D:"), 0);

  // The mapped folder does not exist, which stands for a drive that is absent. Creating a folder
  // on it must fail without making the drive's own root, or files meant for the backup drive would
  // land on the disk beneath; the last check looks for that root.
  DriveMap map = Drives();
  map.Add(u"E:", drive_.Root() / "backup");  // mapped, but not plugged in
  SetDrives(map);
  EXPECT_FALSE(DrivePresent(u"E:"));
  EXPECT_EQ(FreeSpace(u"E:"), -1);
  EXPECT_EQ(CreateDirectories(u"E:\\BX41BACKUP"), kNotFound);
  EXPECT_FALSE(stdfs::exists(drive_.Root() / "backup"));
}

}  // namespace
}  // namespace fs
