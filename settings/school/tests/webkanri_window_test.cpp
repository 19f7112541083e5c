// The sharing-server dialog of bx41school at a real window (an X server of
// the test's own, openbox): its FTP test against a server that takes the
// connection and says nothing keeps the dialog drawn whole, the progress
// line saying the server is being reached. Skipped, saying why, only when
// the X tools are missing or no X server starts here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testkit/installed_drive.h"
#include "testkit/local_server.h"
#include "testkit/waiting_window.h"
#include "testkit/x_display.h"

namespace {

namespace sfs = std::filesystem;

TEST(WaitingWindow, TheSharingDialogsServerTestShowsWhatItWaitsForWhileTheServerIsSilent) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41school"));
  testkit::XDisplay x;
  if (!x.Start(drive.Root(), testkit::XDisplay::Pictures::kNone))
    GTEST_SKIP() << "Xvfb could not start an X server here";
  // The FTP kind with no server yet: the dialog opens without a wait.
  testkit::PutHostBytes(drive.D("BXGYO/BXI/school41.txt"), testkit::Cp932Lines({"1,7", "2,西小"}));
  testkit::PutHostBytes(drive.D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines({"1,1", "12,lib"}));
  std::optional<testkit::SilentPort> silent(std::in_place);
  const std::string at = "127.0.0.1:" + std::to_string(silent->Port());
  const sfs::path released = drive.Root() / "released";
  // Tests after the first in case it is over before the test looks.
  const testkit::InstalledDrive::Running running = drive.Launch(
      "bx41school", {"14"},
      {"menu TMainForm.N3", "set TWebkanriDialog.EftpSVadrs " + at, "click TWebkanriDialog.BtestFtp",
       "click TWebkanriDialog.BtestFtp", "click TWebkanriDialog.BtestFtp", "waitfor " + released.string() + " 120000"},
      {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(), "ASAN_OPTIONS=detect_leaks=0"});
  const std::string id = x.FindWindow("相互貸借ユーザーとWeb運用管理", 60);
  // The dialog's client area is 1081 x 701; the FTP panel at 553,92 of it.
  const ::testing::AssertionResult shown =
      id.empty() ? ::testing::AssertionFailure() << "no dialog"
                 : testkit::ShowsWhileWaiting(x, id, 701,
                                              {{"the server typed", {677, 100, 200, 18}},
                                               {"the test button", {957, 102, 92, 17}},
                                               {"the line saying the server is reached", {809, 252, 200, 18}}},
                                              [&] { return silent->ClientWaiting(); }, std::chrono::seconds(40));
  silent.reset();
  std::ofstream(released) << "";
  const testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(id.empty()) << "no sharing dialog came on " << x.Name();
  EXPECT_TRUE(shown) << "the dialog while its server test waited";
  EXPECT_TRUE(run.Has({"\"event\":\"message\"", "通信に失敗しました！"}));
}

}  // namespace
