// The backup on a drive that refuses it, and links in the copied folders.
#include <chrono>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/core/backup.h"
#include "platform/fs/durability.h"
#include "platform/fs/host_file.h"
#include "testkit/installed_drive.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

namespace sfs = std::filesystem;

void WriteHost(const sfs::path& p, std::string_view bytes) {
  sfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

class BackupTest : public ::testing::Test {
 public:
  ~BackupTest() override { fs::SetRefusalFault(0); }
  LogSink Sink() {
    return [this](std::u16string_view l) { lines.emplace_back(l); };
  }
  std::u16string Run(std::vector<BackupFailure>* failed = nullptr) {
    lines.clear();
    return RunBackup(kV4Texts, u"E:", ListBackupDrives(), false, Sink(), [] { return true; }, failed);
  }
  testkit::TempDrive drive;
  std::vector<std::u16string> lines;
};

// A stick that cannot take the folders is told with the drive's reason;
// the words of a target inside its source are kept for that alone.
TEST_F(BackupTest, ARefusingDriveIsToldAsSuchNotAsATargetInsideTheSource) {
  const sfs::path e = drive.AddDrive(u"E:");
  drive.WriteBytes(u"D:\\BXDAT\\a.bin", "a");
  drive.WriteBytes(u"D:\\BXGYO\\b.txt", "b");
  // Files where the folders would go: the folders cannot be made.
  WriteHost(e / "BXDAT", "");
  WriteHost(e / "BXGYO", "");
  struct Case {
    const char* name;
    int err;
    std::u16string reason;
  };
  const Case kCases[] = {
      {"write-protected", EROFS, u"書き込み禁止です"},
      {"full", ENOSPC, u"空き容量がありません"},
      {"no permission", EACCES, u"書き込む権限がありません"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::SetRefusalFault(c.err);
    std::vector<BackupFailure> failed;
    // No folder was copied: failed, not "partly" (the program folder not
    // asked for is no success).
    EXPECT_EQ(Run(&failed), u"バックアップ失敗！");
    ASSERT_EQ(failed.size(), 2u);
    for (const BackupFailure& f : failed) EXPECT_EQ(f.reason, c.reason);
    EXPECT_EQ(lines[2], u"　　コピー失敗：\\BXDAT（" + c.reason + u"）");
  }
  fs::SetRefusalFault(0);
  std::vector<BackupFailure> failed;
  (void)Run(&failed);
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_NE(failed[0].reason, u"コピー先がコピー元の中にあります");
}

TEST_F(BackupTest, ALinkToAFileOutsideTheFolderIsNotCopiedAndIsLogged) {
  const sfs::path e = drive.AddDrive(u"E:");
  drive.WriteBytes(u"D:\\BXDAT\\a.bin", "a");
  drive.WriteBytes(u"D:\\BXGYO\\b.txt", "b");
  const sfs::path outside = drive.Root() / "elsewhere" / "secret.txt";
  WriteHost(outside, "secret");
  sfs::create_symlink(outside, drive.Host(u"D:\\BXDAT\\secretlink.txt"));
  // A link to a file of the folder itself is copied as that file.
  sfs::create_symlink(drive.Host(u"D:\\BXDAT\\a.bin"), drive.Host(u"D:\\BXDAT\\alias.bin"));
  EXPECT_EQ(Run(), u"バックアップ完了");
  EXPECT_FALSE(sfs::exists(sfs::symlink_status(e / "BXDAT/secretlink.txt")));
  EXPECT_EQ(testkit::HostBytes(e / "BXDAT/alias.bin"), "a");
  EXPECT_EQ(testkit::HostBytes(e / "BXDAT/a.bin"), "a");
  const std::vector<std::u16string> expected = {u"◆バックアップ実行", u"　・BXDATコピー完了",
                                                u"　　コピー対象外（フォルダー外へのリンク）：\\BXDAT\\secretlink.txt",
                                                u"　・BXGYOコピー完了"};
  EXPECT_EQ(lines, expected);
}

// Files the drive refuses one by one (a stick that fills up) are each told
// with the drive's reason, and "partly" only when a folder was copied.
TEST_F(BackupTest, FilesARefusingDriveDidNotTakeAreToldWithItsReason) {
  const sfs::path e = drive.AddDrive(u"E:");
  drive.WriteBytes(u"D:\\BXDAT\\a.bin", "a");
  drive.WriteBytes(u"D:\\BXGYO\\b.txt", "b");
  // A folder where a file would go: that file cannot be copied.
  const auto old = sfs::file_time_type::clock::now() - std::chrono::hours(1);
  sfs::create_directories(e / "BXDAT" / "a.bin" / "x");
  sfs::last_write_time(e / "BXDAT" / "a.bin", old);
  fs::SetRefusalFault(ENOSPC);
  std::vector<BackupFailure> failed;
  EXPECT_EQ(Run(&failed), u"バックアップ一部失敗！") << "b.txt was copied";
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].reason, u"空き容量がありません");
  // Neither file taken: failed.
  sfs::remove(e / "BXGYO" / "b.txt");
  sfs::create_directories(e / "BXGYO" / "b.txt" / "x");
  sfs::last_write_time(e / "BXGYO" / "b.txt", old);
  failed.clear();
  EXPECT_EQ(Run(&failed), u"バックアップ失敗！");
  EXPECT_EQ(failed.size(), 2u);
  for (const BackupFailure& f : failed) EXPECT_EQ(f.reason, u"空き容量がありません");
  fs::SetRefusalFault(0);
}

}  // namespace
}  // namespace convert
