// The system settings saved with exclusive control from two terminals at
// once on a real school file server (testkit/share_drive.h): both saves
// succeed, one after the other, and the file is one of them, whole.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/drive_map.h"
#include "platform/text/codec.h"
#include "runtime/services/program_services.h"
#include "settings/files/system_settings.h"
#include "settings/system/system_edit.h"
#include "testkit/share_drive.h"
#include "testkit/two_processes.h"

namespace settings::system {
namespace {

namespace sfs = std::filesystem;
using testkit::ShareDrive;
using testkit::ShareKind;

// Binary mode keeps the CR LF pairs that the row search below relies on. A file that can't be
// opened reads as an empty string, so the content check then fails.
std::string Read(const sfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShareSaveTest : public ::testing::TestWithParam<ShareKind> {};

// Three rounds reuse the same folders, so from the second round on both terminals overwrite an
// existing file.
TEST_P(ShareSaveTest, TwoTerminalsSaveTheSystemSettingsWithExclusiveControl) {
  ShareDrive share(GetParam());
  // An environment without this kind of share skips the case and gives the reason instead of
  // failing.
  if (!share.Ready()) GTEST_SKIP() << share.Name() << " share: " << share.Why();
  std::error_code ec;
  for (const char* folder : {"BXGYO/HAITA41", "BXGYO/BXLGS41", "BXGYO/BXI"})
    sfs::create_directories(share.Server() / folder, ec);
  // The two terminals differ only in the wait text, 7 for terminal 0 and 9 for terminal 1, so the
  // saved row tells whose save came last.
  auto settingsOf = [](int terminal) {
    SystemSettings s;
    s.ExclusiveMode = 1;
    s.LockWaitText = terminal == 0 ? u"7" : u"9";
    return s;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    testkit::RunTwoAtOnce([&](int terminal) {
      // The terminal's view of the share is set up first, before the services and the save touch
      // any path.
      share.BecomeTerminal(terminal);
      runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41system"));
      program.values.ExclusiveMode = 1;
      program.values.TerminalNumber = terminal + 1;
      program.values.LockWaitSeconds = 20;
      const SaveOutcome outcome = SaveSystemEdits(program, settingsOf(terminal), u"105");
      return outcome.rc == 0 ? 0 : 1;
    });
    const std::string bytes = Read(share.Server() / "BXGYO" / "BXI" / "bxsysenv41.txt");
    // The row may open the file or follow a line break, so both places are tried. Either terminal
    // may come last.
    EXPECT_TRUE(bytes.find("\r\n3,1,7,") != std::string::npos || bytes.find("\r\n3,1,9,") != std::string::npos ||
                bytes.rfind("3,1,7,", 0) == 0 || bytes.rfind("3,1,9,", 0) == 0)
        << bytes;
    EXPECT_FALSE(sfs::exists(share.Server() / "BXGYO" / "HAITA41" / "bxsysenv_H.txt")) << "the lock is given back";
  }
  // Drops the drive mapping so that it doesn't carry over into later tests.
  fs::SetDrives({});
}

INSTANTIATE_TEST_SUITE_P(Shares, ShareSaveTest, ::testing::Values(ShareKind::kSftp, ShareKind::kSmb),
                         [](const auto& info) { return info.param == ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace settings::system
