// bx41message at a real window: an X server of the test's own with a window
// manager, the board started in quiet mode on an installed drive whose
// group shares a drive. The window is painted while the first receive
// holds the window thread, an empty inbox leaves it minimised with the
// timer running, and the timer's receive that finds a message brings the
// window back with the message listed. Skipped, saying why, only when the
// X tools are missing or no X server starts here.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/installed_drive.h"
#include "testkit/wait.h"
#include "testkit/x_display.h"

namespace {

namespace sfs = std::filesystem;

std::string Utf16File(std::u16string_view text) { return "\xFF\xFE" + text::ToUtf16Le(text); }

void HostWrite(const sfs::path& p, const std::string& bytes) {
  sfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The bound of every wait for the window (a loaded machine under the
// sanitizers included).
bool Within30s(const std::function<bool()>& done) { return testkit::WaitUntil(done, std::chrono::seconds(30)); }

TEST(BoardAtARealWindow, QuietModeIsPaintedMinimisedAndBroughtBackByTheTimersReceive) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41message"));
  testkit::XDisplay x;
  if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";

  // School 123 of a group on the shared drive S:, its inbox empty.
  const sfs::path share = drive.Root() / "share";
  std::ofstream(drive.Root() / "drives", std::ios::app) << "S: " << share.string() << "\n";
  HostWrite(drive.D("BXGYO/BXI/school41.txt"), testkit::Cp932Lines({"1,123", "2,西中学校"}));
  HostWrite(drive.D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines({"1,0", "2,S", "5,1,北地区"}));
  HostWrite(share / "env/user.txt", testkit::Cp932Lines({"45,東小学校,1,北地区", "123,西中学校,1,北地区"}));
  sfs::create_directories(share / "Message/123");

  const sfs::path arrived = drive.Root() / "arrived", done = drive.Root() / "done";
  auto running = drive.Launch(
      "bx41message", {"13", "m"},
      {"waitfor " + arrived.string() + " 120000", "state TMainForm", "tick TMainForm.Ttimer",
       "state TMainForm.CLBitiran", "waitfor " + done.string() + " 120000", "state TMainForm", "close TMainForm"},
      // The X libraries read strings past their ends and keep allocations:
      // the sanitizer leaves those to them.
      {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(), "ASAN_OPTIONS=detect_leaks=0"});

  const std::string id = x.FindWindow("BibriumV4.1  メッセージ");
  // The first receive holds the window thread for its notice: what the
  // screen shows then is what the person sees.
  bool painted = false, minimised = false, back = false, paintedBack = false, stays = false;
  if (!id.empty()) {
    Within30s([&] {
      if (x.Iconic(id)) return true;
      if (std::optional<testkit::XDisplay::Rect> r = x.Geometry(id))
        painted = painted || testkit::LooksPainted(x.Pixels(*r));
      return false;
    });
    minimised = Within30s([&] { return x.Iconic(id); });
  }
  if (minimised) {
    // The timer fires minutes later, with the person in another program:
    // the focus has left the board, and the board has taken note of it.
    Within30s([&] { return x.Run("xdotool getactivewindow").find(id) == std::string::npos; });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    HostWrite(share / "Message/123/045241108164209M.txt", Utf16File(u"届きました\r\n"));
    std::ofstream(arrived) << "";
    back = Within30s([&] { return !x.Iconic(id) && x.Viewable(id); });
    if (back) {
      paintedBack = Within30s([&] {
        std::optional<testkit::XDisplay::Rect> r = x.Geometry(id);
        return r && testkit::LooksPainted(x.Pixels(*r));
      });
      // The focus the window manager gives the window back is no return of
      // the person's: no receive runs that would find nothing and minimise
      // it again (its notice alone holds two seconds).
      std::this_thread::sleep_for(std::chrono::seconds(5));
      stays = !x.Iconic(id) && x.Viewable(id);
    }
  }
  std::ofstream(arrived) << "";
  std::ofstream(done) << "";
  testkit::ProgramRun run = drive.Finish(running);

  ASSERT_FALSE(id.empty()) << "the window did not appear on " << x.Name() << ": "
                           << x.Run("xdotool search --name . getwindowname %@");
  EXPECT_TRUE(painted) << "the window stayed unpainted while the first receive ran";
  ASSERT_TRUE(minimised) << "an empty inbox in quiet mode left the window open";
  for (const std::string& l : run.transcript)
    EXPECT_EQ(l.find("\"event\":\"error\""), std::string::npos) << l;  // a tick of a timer not running, too
  EXPECT_TRUE(back) << "the timer's receive found a message and left the window minimised";
  EXPECT_TRUE(paintedBack);
  EXPECT_TRUE(stays) << "the window went back to its icon with the message unread";
  std::vector<std::string> states;
  for (const std::string& l : run.transcript)
    if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"control\"") == std::string::npos)
      states.push_back(l);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_NE(states[0].find("\"window\":\"minimized\""), std::string::npos) << states[0];
  EXPECT_NE(states[1].find("\"window\":\"normal\""), std::string::npos) << states[1];
  EXPECT_TRUE(run.State("CLBitiran", {text::ToUtf8(u"(東小学校から)045241108164209M.txt")}));
  EXPECT_TRUE(sfs::is_empty(share / "Message/123"));
  EXPECT_EQ(run.exitCode, 0);
}

// Minimised in quiet mode, the board is brought back by the person (a click
// on its task-bar entry: the window manager maps and focuses it). The
// receive that return runs holds the window for its notice, and the window
// is drawn whole while it does, not a black frame, before it goes back to
// its icon with nothing new.
TEST(BoardAtARealWindow, ARestoreFromTheTaskBarIsPaintedWholeWhileTheNoticeHolds) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41message"));
  testkit::XDisplay x;
  if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";
  const sfs::path share = drive.Root() / "share";
  std::ofstream(drive.Root() / "drives", std::ios::app) << "S: " << share.string() << "\n";
  HostWrite(drive.D("BXGYO/BXI/school41.txt"), testkit::Cp932Lines({"1,123", "2,西中学校"}));
  HostWrite(drive.D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines({"1,0", "2,S", "5,1,北地区"}));
  HostWrite(share / "env/user.txt", testkit::Cp932Lines({"45,東小学校,1,北地区", "123,西中学校,1,北地区"}));
  sfs::create_directories(share / "Message/123");
  const sfs::path done = drive.Root() / "done";
  auto running = drive.Launch("bx41message", {"13", "m"}, {"waitfor " + done.string() + " 120000", "close TMainForm"},
                              {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(), "ASAN_OPTIONS=detect_leaks=0"});
  const std::string id = x.FindWindow("BibriumV4.1  メッセージ");
  bool minimised = false, restored = false, painted = false;
  if (!id.empty()) minimised = Within30s([&] { return x.Iconic(id); });
  if (minimised) {
    // Away in another program first, as the person was.
    Within30s([&] { return x.Run("xdotool getactivewindow").find(id) == std::string::npos; });
    x.Run("xdotool windowactivate " + id);
    restored = Within30s([&] { return !x.Iconic(id) && x.Viewable(id); });
    // While the return's receive holds the window: is it drawn?
    Within30s([&] {
      if (!x.Iconic(id) && x.Viewable(id))
        if (std::optional<testkit::XDisplay::Rect> r = x.Geometry(id))
          painted = painted || testkit::LooksPainted(x.Pixels(*r), 0.9);
      return painted || x.Iconic(id);
    });
  }
  std::ofstream(done) << "";
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(id.empty()) << "the window did not appear on " << x.Name();
  ASSERT_TRUE(minimised) << "an empty inbox in quiet mode left the window open";
  ASSERT_TRUE(restored) << "the window manager did not bring the board back";
  EXPECT_TRUE(painted) << "the board stayed a black frame while its notice held the window";
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
