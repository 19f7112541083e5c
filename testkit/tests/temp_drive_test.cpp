/*
 * Checks TempDrive from both sides: what a test sees while the object lives, and what the process
 * is left with afterwards. Fixture texts are compared as raw bytes as well as read back, so an
 * error made alike in writing and reading would still show. The last tests cover the byte helpers
 * that those comparisons use.
 */
#include "testkit/temp_drive.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs/drive_map.h"
#include "testkit/bytes.h"

namespace testkit {
namespace {

namespace stdfs = std::filesystem;

TEST(TempDrive, SetsUpDrivesAndUndoesEverything) {
  const stdfs::path cwd = stdfs::current_path();
  ::setenv("BX41_DRIVES", "/nowhere/drives", 1);
  // The variable and the map get recognisable values first, so that the checks after the scope can
  // tell a real restore from a mere reset.
  fs::SetDrives(fs::DriveMap::Parse("Q: /nowhere\n"));
  stdfs::path root;
  {
    TempDrive drive;
    root = drive.Root();
    EXPECT_EQ(fs::CurrentDirectory(), u"D:\\BX41\\Bin");
    EXPECT_EQ(std::string(::getenv("BX41_DRIVES")), drive.MapFile().native());
    EXPECT_EQ(drive.Host(u"C:\\BX41LENV\\a.txt"), root / "C" / "BX41LENV" / "a.txt");
    // The outer map is replaced, not extended: its Q: is out of reach while the temporary drives
    // are active.
    EXPECT_EQ(fs::Drives().Find(u"Q:"), nullptr);
    ::chmod((root / "D").c_str(), 0500);  // a test may leave a folder read-only
  }
  // D was left without write permission while it still held BX41, so removal depends on the
  // destructor adding the permission back.
  EXPECT_FALSE(stdfs::exists(root));
  EXPECT_EQ(stdfs::current_path(), cwd);
  EXPECT_EQ(std::string(::getenv("BX41_DRIVES")), "/nowhere/drives");
  ASSERT_NE(fs::Drives().Find(u"Q:"), nullptr);
  ::unsetenv("BX41_DRIVES");
  { TempDrive drive; }
  // With no variable set beforehand, it must be gone again and not merely empty.
  EXPECT_EQ(::getenv("BX41_DRIVES"), nullptr);
}

TEST(TempDrive, WritesAndReadsFixtureEncodings) {
  TempDrive drive;
  drive.WriteCp932(u"\\BXGYO\\BXI\\school41.txt", u"学校,－\r\n");
  // The full-width hyphen is the telling character: code page 932 pairs 81 7c with U+FF0D, where
  // other Shift_JIS tables use U+2212.
  EXPECT_EQ(Hex(drive.ReadBytes(u"\\BXGYO\\BXI\\school41.txt")), "8a 77 8d 5a 2c 81 7c 0d 0a");
  EXPECT_EQ(drive.ReadCp932(u"\\BXGYO\\BXI\\school41.txt"), u"学校,－\r\n");

  drive.WriteUtf16Le(u"\\u.txt", u"A学", true);
  // After the mark each unit has its low byte first, so 学 (U+5B66) is stored as 66 5b.
  EXPECT_EQ(Hex(drive.ReadBytes(u"\\u.txt")), "ff fe 41 00 66 5b");
  EXPECT_EQ(drive.ReadUtf16Le(u"\\u.txt"), u"A学");
  // Rewriting the same file with a shorter text also shows that old content is cut off: two bytes
  // remain, not six.
  drive.WriteUtf16Le(u"\\u.txt", u"A", false);
  EXPECT_EQ(Hex(drive.ReadBytes(u"\\u.txt")), "41 00");
  EXPECT_EQ(drive.ReadUtf16Le(u"\\u.txt"), u"A");

  EXPECT_TRUE(drive.Exists(u"\\BXGYO"));
  EXPECT_FALSE(drive.Exists(u"\\missing.txt"));
  EXPECT_EQ(drive.ReadBytes(u"\\missing.txt"), "");
  // No E: is mapped here, so this reads as a missing file does instead of aborting.
  EXPECT_EQ(drive.ReadBytes(u"E:\\x"), "");
}

TEST(TempDrive, MoreDrivesReachTheMapFile) {
  TempDrive drive;
  const stdfs::path e = drive.AddDrive(u"E:");
  const stdfs::path share = drive.AddDrive(u"\\\\server\\share");
  drive.AddDrive(u"F:", false);
  EXPECT_TRUE(stdfs::is_directory(e));
  EXPECT_EQ(drive.Host(u"E:\\BXDAT"), e / "BXDAT");
  // The share was added in lower case and is looked up in upper case, so the match must ignore
  // case.
  EXPECT_EQ(drive.Host(u"\\\\SERVER\\share\\x"), share / "x");
  // A drive that is not plugged in still has a host path; just its folder is absent.
  EXPECT_EQ(drive.Host(u"F:\\"), drive.Root() / "drive_F");
  EXPECT_FALSE(stdfs::exists(drive.Root() / "drive_F"));
  // A program started now reads the same map.
  fs::DriveMap seen = fs::DriveMap::FromEnvironment();
  ASSERT_NE(seen.Find(u"E:"), nullptr);
  EXPECT_EQ(seen.Find(u"E:")->folder, e);
  EXPECT_NE(seen.Find(u"\\\\server\\share"), nullptr);
  EXPECT_NE(seen.Find(u"C:"), nullptr);
}

TEST(Bytes, HexIsReadable) {
  EXPECT_EQ(Hex(""), "");
  // The explicit length is needed because the first byte is zero and would end a plain C string.
  EXPECT_EQ(Hex(std::string("\x00\xff\x0a", 3)), "00 ff 0a");
  EXPECT_EQ(Cp932(u"ｱ"), "\xb1");
}

TEST(Bytes, BytesEqualPointsAtTheFirstDifference) {
  EXPECT_TRUE(BytesEqual("abc", "abc"));
  std::string big(5000, 'x');
  std::string other = big;
  other[4000] = 'y';
  ::testing::AssertionResult r = BytesEqual(big, other);
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("first difference at byte 4000"), std::string::npos);
  // The inputs are 5000 bytes each, so this limit proves that the message does not print them
  // whole.
  EXPECT_LT(std::string(r.message()).size(), 400u);
  r = BytesEqual("abc", "ab");
  ASSERT_FALSE(r);
  // When one text is the start of the other, the first difference is at the shorter one's length,
  // here 2.
  EXPECT_NE(std::string(r.message()).find("sizes 3 and 2, first difference at byte 2"),
            std::string::npos);
}

}  // namespace
}  // namespace testkit
