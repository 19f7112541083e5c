// The loan desk on a real school file server, mounted twice as two
// terminals (testkit/share_drive.h): a lend made on one is returned on the
// other. Skipped, saying why, without FUSE or a server.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loans/circulation/circulation_files.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/sougo/lending.h"
#include "platform/fs/drive_map.h"
#include "runtime/services/program_services.h"
#include "testkit/share_drive.h"
#include "testkit/two_processes.h"

namespace loans::sougo {
namespace {

namespace sfs = std::filesystem;
using testkit::ShareDrive;
using testkit::ShareKind;

// Checks that a lend written through one mount of a file server can be returned through the other.
// Each half runs as its own terminal with its own program services, so the two meet only in the
// files on the share. Between the halves the test looks at the server's side directly for the
// item's on-loan file.
class ShareDeskTest : public ::testing::TestWithParam<ShareKind> {};

TEST_P(ShareDeskTest, ALendOnOneTerminalIsReturnedOnTheOther) {
  ShareDrive share(GetParam());
  if (!share.Ready()) GTEST_SKIP() << share.Name() << " share: " << share.Why();
  std::error_code ec;
  for (const char* folder : {"BXGYO/HAITA41", "BXGYO/BXLGS41", "BXGYO/KASIDASI/相互41"})
    sfs::create_directories(share.Server() / folder, ec);
  constexpr int32_t kDate = 20240117;
  const std::u16string barcode = u"1014000321";
  // Runs one piece of work as the given terminal, counted from 0, so terminal 0 gets
  // TerminalNumber 1. The work returns 0 for success and 1 for failure.
  auto desk = [&](int terminal, const std::function<int(const CirculationPaths&)>& work) {
    testkit::RunAtOnce(1, [&](int) {
      share.BecomeTerminal(terminal);
      runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41sougo"));
      program.values.ExclusiveMode = 1;
      program.values.TerminalNumber = terminal + 1;
      program.values.LockWaitSeconds = 10;
      CirculationPaths paths = BuildCirculationPaths(kDate);
      // The pointer is to a local, so the work must not keep the paths beyond its call.
      paths.program = &program;
      return work(paths);
    });
  };
  desk(0, [&](const CirculationPaths& paths) {
    const LendRequest request{barcode, u"45", u"1027190077", u"5年2組21席 高橋一郎", u"20240131", u"20240131",
                              u"", 5, 2};
    return LendItem(paths, request, kDate) == 0 ? 0 : 1;
  });
  EXPECT_TRUE(sfs::exists(share.Server() / "BXGYO" / "KASIDASI" / "相互41" / "1014000321.txt"));
  desk(1, [&](const CirculationPaths& paths) {
    text::DateTime at;
    at.year = 2024, at.month = 1, at.day = 18, at.hour = 10;
    std::u16string dated;
    // The other terminal's mount may see the new file a moment late.
    int rc = -1;
    // At most 50 tries with 100 ms after each failure, about 5 seconds. The loop ends at the first
    // success, so the item is not returned twice.
    for (int i = 0; i < 50 && rc != 0; ++i) {
      rc = ReturnItem(paths, barcode, u"", u"1027190077", at, &dated);
      if (rc != 0) ::usleep(100 * 1000);
    }
    // Success needs the date text filled in as well as a zero code.
    return rc == 0 && !dated.empty() ? 0 : 1;
  });
  EXPECT_FALSE(sfs::exists(share.Server() / "BXGYO" / "KASIDASI" / "相互41" / "1014000321.txt"));
  // The drive map is shared by the whole process, so it is emptied for the tests that follow.
  fs::SetDrives({});
}

// The function supplies a readable ending for each test name, such as Sftp, in place of an index.
INSTANTIATE_TEST_SUITE_P(Shares, ShareDeskTest, ::testing::Values(ShareKind::kSftp, ShareKind::kSmb),
                         [](const auto& info) { return info.param == ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace loans::sougo
