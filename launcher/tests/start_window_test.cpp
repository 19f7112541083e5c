// The start menu at a real window (an X server of the test's own,
// openbox), on a drive laid out by scripts/install-drive, against a web
// server that takes the connection and says nothing. Skipped, saying why,
// only when the X tools are missing or no X server starts here.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testkit/installed_drive.h"
#include "testkit/local_server.h"
#include "testkit/waiting_window.h"
#include "testkit/x_display.h"

namespace {

// The start menu at its start, on an installed drive, against a web server
// that stays silent: its window, drawn whole, names what it waits for on
// its wait line while the build list is fetched.
TEST(WaitingWindow, TheStartMenuShowsWhatItWaitsForWhileTheServerIsSilent) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.InstalledAll());
  testkit::XDisplay x;
  if (!x.Start(drive.Root(), testkit::XDisplay::Pictures::kNone))
    GTEST_SKIP() << "Xvfb could not start an X server here";
  std::optional<testkit::SilentPort> silent(std::in_place);
  const testkit::InstalledDrive::Running running = drive.Launch(
      "bx41start", {}, {},
      {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(), "ASAN_OPTIONS=detect_leaks=0",
       "BX41_WEB_HOST=http://127.0.0.1:" + std::to_string(silent->Port()),
       // The launcher the start hands over to closes at once.
       "BX41_UI_SCRIPT_bx41category=" + drive.ScriptFile("category", {})});
  const std::string id = x.FindWindow("スタートメニュー", 60);
  // The client area as the form declares it (444 x 294), no menu bar.
  const ::testing::AssertionResult shown =
      id.empty() ? ::testing::AssertionFailure() << "no window"
                 : testkit::ShowsWhileWaiting(x, id, 294,
                                              {{"the title", {16, 8, 300, 20}},
                                               {"the easy start button", {24, 150, 184, 24}},
                                               {"the wait line", {16, 236, 412, 24}}},
                                              [&] { return silent->ClientWaiting(); });
  silent.reset();  // every fetch fails at once now, and the start hands over
  const testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(id.empty()) << "no start menu window came on " << x.Name();
  EXPECT_TRUE(shown) << "the start menu while the server was silent";
  EXPECT_TRUE(run.Has({R"({"event":"spawn","mode":"overlay","program":"bx41category.exe","args":"9"})"}));
}

}  // namespace
