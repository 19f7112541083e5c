// bx41message at a real window: an X server of the test's own with a window
// manager, the board started in quiet mode on an installed drive whose
// group shares a drive; what the screen shows is read back from the X
// server while the board holds its window. Skipped, saying why, only when
// the X tools are missing or no X server starts here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "loans/message/tests/host_files.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/installed_drive.h"
#include "testkit/wait.h"
#include "testkit/x_display.h"

namespace {

namespace sfs = std::filesystem;

using loans::message::testing::HostWrite;
using loans::message::testing::Utf16File;

// The bound of every wait for the window (a loaded machine under the
// sanitizers included).
bool Within30s(const std::function<bool()>& done) { return testkit::WaitUntil(done, std::chrono::seconds(30)); }

// What the screen shows of a part of a window.
struct Area {
  uint32_t colour = 0;  // the colour most of its pixels have
  double share = 0;     // their share
  double dark = 0;      // the share of dark pixels: text
};

std::ostream& operator<<(std::ostream& out, const Area& a) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "%06X", unsigned(a.colour));
  return out << colour << " on " << a.share << ", dark " << a.dark;
}

// The part x0..x1, y0..y1 of a window's pixels, `width` a row.
Area Look(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1) {
  std::map<uint32_t, size_t> counts;
  size_t all = 0, dark = 0;
  const int height = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
  for (int y = y0; y < y1 && y < height; ++y)
    for (int x = x0; x < x1 && x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      ++counts[p];
      ++all;
      const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
      dark += p != 0 && sum < 3 * 0x70;
    }
  Area a;
  for (const auto& [colour, n] : counts)
    if (double(n) / double(all) > a.share) a = {colour, double(n) / double(all), 0};
  if (all) a.dark = double(dark) / double(all);
  return a;
}

// The board of school 123 started in quiet mode at a real window: an X
// server of the test's own with a window manager, the group on the shared
// drive S:, its inbox empty.
class BoardAtARealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
      GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
    ASSERT_TRUE(drive.Installed("bx41message"));
    if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";
    share = drive.Root() / "share";
    std::ofstream(drive.Root() / "drives", std::ios::app) << "S: " << share.string() << "\n";
    HostWrite(drive.D("BXGYO/BXI/school41.txt"), testkit::Cp932Lines({"1,123", "2,西中学校"}));
    HostWrite(drive.D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines({"1,0", "2,S", "5,1,北地区"}));
    HostWrite(share / "env/user.txt", testkit::Cp932Lines({"45,東小学校,1,北地区", "123,西中学校,1,北地区"}));
    sfs::create_directories(share / "Message/123");
  }
  // Starts the board with `script`; the id of its window, "" when none came.
  // With `holdNotices` each notice, once drawn, stays until the test lets it
  // go (Release), however long a busy machine takes to look at it.
  std::string Launch(const std::vector<std::string>& script, bool holdNotices = false) {
    std::vector<std::string> env = {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(),
                                    // The X libraries read strings past their ends and keep
                                    // allocations: the sanitizer leaves those to them.
                                    "ASAN_OPTIONS=detect_leaks=0"};
    if (holdNotices) env.push_back("BX41_NOTICE_HOLD=" + notice.string());
    running = drive.Launch("bx41message", {"13", "m"}, script, env);
    return x.FindWindow("BibriumV4.1  メッセージ");
  }
  // Whether a notice holds the window (BX41_NOTICE_HOLD), and its end.
  bool NoticeHolds() const { return sfs::exists(notice); }
  void Release() const {
    std::error_code ec;
    sfs::remove(notice, ec);
  }
  // A notice held, waited for; the failure names it.
  ::testing::AssertionResult NoticeComes(const std::string& whose) const {
    return testkit::WaitFor(whose + " notice (" + notice.string() + ")", [&] { return NoticeHolds(); },
                            std::chrono::seconds(30));
  }
  // The window's form lines of the transcript ("state TMainForm").
  static std::vector<std::string> FormStates(const testkit::ProgramRun& run) {
    std::vector<std::string> states;
    for (const std::string& l : run.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"control\"") == std::string::npos)
        states.push_back(l);
    return states;
  }

  testkit::InstalledDrive drive;
  testkit::XDisplay x;
  sfs::path share;
  sfs::path notice = drive.Root() / "notice";
  testkit::InstalledDrive::Running running;
};

// The window is painted while the first receive holds the window thread,
// an empty inbox leaves it minimised with the timer running, and the
// timer's receive that finds a message brings the window back with the
// message listed.
TEST_F(BoardAtARealWindow, QuietModeIsPaintedMinimisedAndBroughtBackByTheTimersReceive) {
  const sfs::path arrived = drive.Root() / "arrived", done = drive.Root() / "done";
  const std::string id = Launch({"waitfor " + arrived.string() + " 120000", "state TMainForm",
                                 "tick TMainForm.Ttimer", "state TMainForm.CLBitiran",
                                 "waitfor " + done.string() + " 120000", "state TMainForm", "close TMainForm"},
                                true);
  // The first receive holds the window thread for its notice: what the
  // screen shows then is what the person sees. The test holds the notice
  // until it has looked.
  ::testing::AssertionResult held = ::testing::AssertionFailure() << "the window did not appear";
  bool painted = false, minimised = false, back = false, paintedBack = false, stays = false;
  if (!id.empty()) {
    held = NoticeComes("the first receive's");
    if (held)
      painted = Within30s([&] {
        const std::optional<testkit::XDisplay::Rect> r = x.Geometry(id);
        return r && testkit::LooksPainted(x.Pixels(*r));
      });
    Release();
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
      // the person's: no receive runs that would find nothing, hold its
      // notice and minimise the window again.
      std::this_thread::sleep_for(std::chrono::seconds(5));
      stays = !x.Iconic(id) && x.Viewable(id) && !NoticeHolds();
    }
  }
  std::ofstream(arrived) << "";
  std::ofstream(done) << "";
  Release();
  testkit::ProgramRun run = drive.Finish(running);

  ASSERT_FALSE(id.empty()) << "the window did not appear on " << x.Name() << ": "
                           << x.Run("xdotool search --name . getwindowname %@");
  ASSERT_TRUE(held);
  EXPECT_TRUE(painted) << "the window stayed unpainted while the first receive's notice held it";
  ASSERT_TRUE(minimised) << "an empty inbox in quiet mode left the window open";
  for (const std::string& l : run.transcript)
    EXPECT_EQ(l.find("\"event\":\"error\""), std::string::npos) << l;  // a tick of a timer not running, too
  EXPECT_TRUE(back) << "the timer's receive found a message and left the window minimised";
  EXPECT_TRUE(paintedBack);
  EXPECT_TRUE(stays) << "the window went back to its icon with the message unread";
  const std::vector<std::string> states = FormStates(run);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_NE(states[0].find("\"window\":\"minimized\""), std::string::npos) << states[0];
  EXPECT_NE(states[1].find("\"window\":\"normal\""), std::string::npos) << states[1];
  EXPECT_TRUE(run.State("CLBitiran", {text::ToUtf8(u"(東小学校から)045241108164209M.txt")}));
  EXPECT_TRUE(sfs::is_empty(share / "Message/123"));
  EXPECT_EQ(run.exitCode, 0);
}

// Minimised in quiet mode, the board is brought back by the person (a click
// on its task-bar entry: the window manager maps and focuses it). The
// receive that return runs holds the window for its notice: the window is
// drawn while it does, the notice over the list of what the receive box
// holds, not a black frame; with nothing new it goes back to its icon.
TEST_F(BoardAtARealWindow, ARestoreFromTheTaskBarIsDrawnWhileTheNoticeHoldsThenMinimisedAgain) {
  // Lines enough to fill the list, whatever the height of the menu bar over it.
  for (int i = 0; i < 9; ++i)
    HostWrite(drive.D("BXGYO/Message/RECVbox/04524110816420" + std::to_string(i) + "M.tx_"), Utf16File(u"読んだ"));
  const sfs::path done = drive.Root() / "done";
  const std::string id =
      Launch({"waitfor " + done.string() + " 120000", "state TMainForm", "close TMainForm"}, true);
  bool minimised = false, restored = false, heldDrawn = false, iconicAgain = false;
  ::testing::AssertionResult returnsNotice = ::testing::AssertionFailure() << "the board was not minimised";
  Area notice, list;
  if (!id.empty()) {
    // The start's receive and its notice first.
    NoticeComes("the start's");
    Release();
    minimised = Within30s([&] { return x.Iconic(id); });
  }
  if (minimised) {
    // Away in another program first, as the person was.
    Within30s([&] { return x.Run("xdotool getactivewindow").find(id) == std::string::npos; });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    x.Run("xdotool windowactivate " + id);
    // The return's receive holds its notice until the test has looked.
    returnsNotice = NoticeComes("the return's receive's");
    if (returnsNotice) {
      restored = Within30s([&] { return !x.Iconic(id) && x.Viewable(id); });
      heldDrawn = restored && Within30s([&] {
        const std::optional<testkit::XDisplay::Rect> r = x.Geometry(id);
        if (!r) return false;
        const std::vector<uint32_t> pixels = x.Pixels(*r);
        // The notice panel over the memo (design 192..592 x 180..240) and
        // the received list (8..388 x 244..394), both below a menu bar of
        // 18 to 40 pixels.
        notice = Look(pixels, r->width, 410, 222, 580, 256);
        list = Look(pixels, r->width, 20, 286, 380, 410);
        return notice.colour != 0 && notice.colour != 0xFFFFFF && notice.share > 0.5 && list.colour == 0xFFFFFF &&
               list.share > 0.5 && list.dark > 0.005;
      });
    }
    Release();
    iconicAgain = returnsNotice && Within30s([&] { return x.Iconic(id); });
  }
  std::ofstream(done) << "";
  Release();
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(id.empty()) << "the window did not appear on " << x.Name();
  ASSERT_TRUE(minimised) << "an empty inbox in quiet mode left the window open";
  ASSERT_TRUE(returnsNotice) << "the person's return ran no receive";
  ASSERT_TRUE(restored) << "the window manager did not bring the board back";
  EXPECT_TRUE(heldDrawn) << "no picture of the notice over the listed lines while it held the window; last seen: "
                         << "notice " << notice << ", list " << list;
  EXPECT_TRUE(iconicAgain) << "the return's receive found nothing and left the window open";
  const std::vector<std::string> states = FormStates(run);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_NE(states[0].find("\"window\":\"minimized\""), std::string::npos) << states[0];
  EXPECT_EQ(run.exitCode, 0);
}

// The person types in another program's window while the board waits at
// its icon; the timer's receive finds a message and brings the board back.
// The keyboard stays with the other window (a key logger, xev): the text
// typed after the restore reaches it, not the board's controls, and the
// board's window comes back below it and asks for attention instead (the
// window manager's demand-attention state or the urgency hint). The
// person's own return to the board still gives it the keyboard.
TEST_F(BoardAtARealWindow, TheTimersRestoreLeavesTheKeyboardWithTheProgramInFront) {
  if (x.Run("command -v xev").empty()) GTEST_SKIP() << "xev (x11-utils) not installed (scripts/install-deps)";
  const sfs::path arrived = drive.Root() / "arrived", done = drive.Root() / "done";
  const std::string id = Launch({"waitfor " + arrived.string() + " 120000", "tick TMainForm.Ttimer",
                                 "state TMainForm", "state TMainForm.CLBitiran", "waitfor " + done.string() + " 120000",
                                 "close TMainForm"});
  ASSERT_FALSE(id.empty()) << "the window did not appear on " << x.Name();
  const bool minimised = Within30s([&] { return x.Iconic(id); });
  // The other program: a window that logs the keys it receives, over part
  // of where the board comes back.
  const sfs::path keys = drive.Root() / "keys.txt";
  std::string pid = x.Run("sh -c 'xev -name keylogger -geometry 400x300+300+200 -event keyboard >" + keys.string() +
                          " 2>&1 & echo $!'");
  pid = pid.substr(0, pid.find('\n'));
  const std::string other = x.FindWindow("^keylogger$");
  const auto received = [&](const std::string& keysym) {
    std::ifstream in(keys);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return log.find("keysym " + keysym) != std::string::npos;
  };
  const auto focused = [&] { return x.Run("xdotool getwindowfocus").find(other) != std::string::npos; };
  bool before = false, back = false, after = false, stillFocused = false, attention = false, answered = false;
  std::string focusAfter, hints, state;
  std::vector<std::string> stacking;
  if (minimised && !other.empty()) {
    x.Run("xdotool windowactivate --sync " + other);
    Within30s(focused);
    x.Run("xdotool type --delay 20 ab");
    before = Within30s([&] { return received("0x61, a") && received("0x62, b"); });
    HostWrite(share / "Message/123/045241108164209M.txt", Utf16File(u"届きました\r\n"));
    std::ofstream(arrived) << "";
    back = Within30s([&] { return !x.Iconic(id) && x.Viewable(id); });
    const auto asksAttention = [&] {
      state = x.Run("xprop -id " + id + " _NET_WM_STATE");
      hints = x.Run("xprop -id " + id + " WM_HINTS");
      return state.find("_NET_WM_STATE_DEMANDS_ATTENTION") != std::string::npos ||
             hints.find("urgency hint set") != std::string::npos;
    };
    // The window manager has handled the map (the frame is shown) and the
    // board its restore (it asks for attention); a margin for anything
    // either does after, then what a person types goes where the keyboard is.
    if (back) Within30s(asksAttention);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    x.Run("xdotool type --delay 20 xyz");
    after = Within30s([&] { return received("0x78, x") && received("0x79, y") && received("0x7a, z"); });
    focusAfter = x.Run("xdotool getwindowfocus");
    stacking = x.Stacking();
    stillFocused = focused();
    attention = Within30s(asksAttention);
    // For a person to look at: the screen as it stands.
    if (const char* shot = std::getenv("BX41_BOARD_SCREENSHOT")) x.Run("scrot -o '" + std::string(shot) + "'");
    // The person answers the call (the task bar entry): the board takes the
    // keyboard, and the receive its return runs finds nothing new and sends
    // it back to its icon.
    x.Run("xdotool windowactivate " + id);
    answered = Within30s([&] { return x.Iconic(id); });
  }
  std::ofstream(arrived) << "";
  std::ofstream(done) << "";
  testkit::ProgramRun run = drive.Finish(running);
  if (!pid.empty()) x.Run("kill " + pid);

  ASSERT_TRUE(minimised) << "an empty inbox in quiet mode left the window open";
  ASSERT_FALSE(other.empty()) << "the key logger's window did not appear";
  ASSERT_TRUE(before) << "the key logger did not receive the keys typed before the restore";
  ASSERT_TRUE(back) << "the timer's receive found a message and left the window minimised";
  EXPECT_TRUE(after) << "the keys typed after the restore did not reach the window in front";
  EXPECT_TRUE(stillFocused) << "the keyboard went to window " << focusAfter << ", not the key logger " << other;
  EXPECT_TRUE(attention) << "the board does not ask for attention:\n" << state << hints;
  // Back below the window the person is using, not over it.
  const auto board = std::find(stacking.begin(), stacking.end(), id),
             logger = std::find(stacking.begin(), stacking.end(), other);
  EXPECT_TRUE(board != stacking.end() && logger != stacking.end() && board < logger)
      << "the board is not below the key logger: " << x.Run("xprop -root _NET_CLIENT_LIST_STACKING");
  EXPECT_TRUE(answered) << "the person's return to the board did not reach it";
  const std::vector<std::string> states = FormStates(run);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_NE(states[0].find("\"window\":\"normal\""), std::string::npos) << states[0];
  EXPECT_TRUE(run.State("CLBitiran", {text::ToUtf8(u"(東小学校から)045241108164209M.txt")}));
  // Nothing of the typing reached the board.
  for (const std::string& l : run.transcript) EXPECT_EQ(l.find("xyz"), std::string::npos) << l;
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
