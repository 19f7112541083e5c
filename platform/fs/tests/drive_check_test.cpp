/*
 * Runs CheckDrive against a temporary local drive and against real shares, and compares both the
 * result and the message made from it. A refusal is planted with SetDriveCheckFault, which sets
 * state outside the fixture, so the destructor clears it before the next test. The share tests
 * swap the drive map by hand and are skipped where the share is not ready.
 */
#include "platform/fs/drive_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "testkit/share_drive.h"
#include "testkit/temp_drive.h"

namespace fs {
namespace {

namespace sfs = std::filesystem;

class DriveCheckTest : public ::testing::Test {
 protected:
  // The planted fault outlives the fixture object, so it is cleared here even when an assertion
  // ends a test early.
  ~DriveCheckTest() override { SetDriveCheckFault(DriveStep::kNone, 0); }
  // No file of the check is left on the drive.
  bool NoneLeft() const {
    // Looks at the top folder of D: without descending. rfind from position 0 matches only a name
    // that begins with the prefix.
    for (const auto& e : sfs::directory_iterator(drive_.Root() / "D"))
      if (e.path().filename().string().rfind(".bx41check", 0) == 0) return false;
    return true;
  }
  testkit::TempDrive drive_;
};

TEST_F(DriveCheckTest, ALocalDiskIsNotTriedAndPassesWhenAsked) {
  EXPECT_FALSE(CheckDrive(u"D:").tried) << "a local disk costs nothing at start";
  // With true the check runs even on the local disk that the call above left untried.
  const DriveCheck check = CheckDrive(u"D:", true);
  EXPECT_TRUE(check.tried);
  EXPECT_EQ(check.failed, DriveStep::kNone);
  EXPECT_EQ(DriveCheckText(u"D:", check), u"");
  EXPECT_TRUE(NoneLeft()) << "the check leaves no file";
  EXPECT_FALSE(CheckDrive(u"Q:", true).tried) << "an unmapped drive";
}

// Each refused step is told with the system's reason and what to use.
TEST_F(DriveCheckTest, ARefusedStepIsToldWithTheSystemsReason) {
  struct Case {
    DriveStep step;
    int err;
    const char16_t* step_text;
  };
  const Case kCases[] = {
      {DriveStep::kCreateExclusive, EPERM, u"排他制御ファイルの作成ができません：Operation not permitted"},
      {DriveStep::kRenameOver, EINVAL, u"ファイルの置き換え（名前の変更で上書き）ができません：Invalid argument"},
      {DriveStep::kSync, EIO, u"ディスクへの書き出し（同期）ができません：Input/output error"},
      {DriveStep::kAppend, EIO, u"ファイルへの追記ができません：Input/output error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    SetDriveCheckFault(c.step, c.err);
    const DriveCheck check = CheckDrive(u"D:", true);
    EXPECT_EQ(check.failed, c.step);
    EXPECT_EQ(check.err, c.err);
    const std::u16string text = DriveCheckText(u"D:", check);
    // A result of 0 means the message must begin with this line; the reason and the advice may
    // stand anywhere after it.
    EXPECT_EQ(text.rfind(u"ドライブ D: は共有ドライブとして使えません。\n", 0), 0u);
    EXPECT_NE(text.find(c.step_text), std::u16string::npos);
    EXPECT_NE(text.find(u"mount -t cifs"), std::u16string::npos) << "what to use instead";
    EXPECT_TRUE(NoneLeft());
  }
}

// An I/O error of a share is told as such, never as a missing file.
TEST_F(DriveCheckTest, AnIoErrorIsToldAsOneNotAsSomethingElse) {
  EXPECT_EQ(RefusalText(EIO), u"入出力エラーです（ドライブとの接続を確認して下さい）");
  EXPECT_NE(RefusalText(EIO), RefusalText(ENOENT));
  // Unlike EIO, which has a fixed Japanese text, this errno is told with the system's own words
  // inside the message.
  EXPECT_NE(RefusalText(EOPNOTSUPP).find(u"Operation not supported"), std::u16string::npos);
}

// The real shares the suite was tried on hold every step.
class DriveCheckOnShare : public ::testing::TestWithParam<testkit::ShareKind> {};

TEST_P(DriveCheckOnShare, EveryStepHolds) {
  testkit::ShareDrive share(GetParam());
  if (!share.Ready()) GTEST_SKIP() << share.Name() << " share: " << share.Why();
  SetDrives(share.MapOf(0));
  // No second argument here: the share must be recognised as one for the check to run at all.
  const DriveCheck check = CheckDrive(u"D:");
  SetDrives({});
  EXPECT_TRUE(check.tried) << "a FUSE share is checked";
  EXPECT_EQ(check.failed, DriveStep::kNone) << check.err;
  // Only the start is compared, so a type such as "fuse.sshfs" passes.
  EXPECT_EQ(check.fileSystem.rfind("fuse", 0), 0u) << check.fileSystem;
}

INSTANTIATE_TEST_SUITE_P(Shares, DriveCheckOnShare,
                         ::testing::Values(testkit::ShareKind::kSftp, testkit::ShareKind::kSmb),
                         [](const auto& info) { return info.param == testkit::ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace fs
