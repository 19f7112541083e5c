/*
 * Checks, once per share kind, that a file written through one terminal's mount arrives on the
 * server and at the other terminal, and that a process can take a terminal's place. A share that
 * is not ready skips the test with its reason.
 */
#include "testkit/share_drive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "testkit/wait.h"

namespace testkit {
namespace {

namespace sfs = std::filesystem;

// A file that is missing gives "", so WaitUntil can poll with this before the file appears.
std::string Read(const sfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShareDriveTest : public ::testing::TestWithParam<ShareKind> {};

// What one terminal writes, the server holds and the other terminal reads.
TEST_P(ShareDriveTest, TwoMountsOfOneShare) {
  ShareDrive share(GetParam());
  if (!share.Ready()) GTEST_SKIP() << share.Name() << " share: " << share.Why();
  ASSERT_NE(share.Terminal(0), share.Terminal(1));
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the server's copy is read.
  std::ofstream(share.Terminal(0) / "from0.txt", std::ios::binary) << "zero";
  EXPECT_EQ(Read(share.Server() / "from0.txt"), "zero");
  EXPECT_TRUE(WaitUntil([&] { return Read(share.Terminal(1) / "from0.txt") == "zero"; }))
      << "terminal 1 never read what terminal 0 wrote";
  share.BecomeTerminal(1);
  std::error_code ec;
  EXPECT_EQ(sfs::current_path(ec), share.Terminal(1) / "BX41" / "Bin");
}

INSTANTIATE_TEST_SUITE_P(Shares, ShareDriveTest, ::testing::Values(ShareKind::kSftp, ShareKind::kSmb),
                         [](const auto& info) { return info.param == ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace testkit
