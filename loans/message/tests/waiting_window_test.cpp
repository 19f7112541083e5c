// bx41message at a real window against a sharing server that takes the
// connection and says nothing (an X server of the test's own, openbox): the
// start's fetch of the group's lists and a receive each wait with the window
// drawn whole, naming the server it waits for. Skipped, saying why, only
// when the X tools are missing or no X server starts here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "loans/message/tests/host_files.h"
#include "runtime/files/setting_scramble.h"
#include "platform/text/unicode.h"
#include "testkit/installed_drive.h"
#include "testkit/waiting_window.h"

namespace {

using loans::message::testing::HostWrite;

// What stands on the board while it waits: the server line, and two of
// its buttons (the client area of 784 x 501 below the menu bar).
const std::vector<testkit::WaitingBand> kBoardBands = {
    {"the sharing server's line", {100, 26, 330, 20}},
    {"the receive button", {404, 358, 72, 17}},
    {"the close button", {680, 436, 92, 17}},
};

class WaitingWindow : public testkit::SilentServerWindowTest {
 protected:
  WaitingWindow() : SilentServerWindowTest("bx41message") {}
};

// School 123 of a group on an FTP server that stays silent until released:
// the start's fetch of the group (the first connection), then a receive
// the script asks for (the next ones; one more in case the first is over
// before the test looks).
TEST_F(WaitingWindow, TheBoardsStartAndReceiveShowTheWindowWhileTheServerIsSilent) {
  const std::string host = "127.0.0.1:" + std::to_string(silent().Port());
  HostWrite(drive().D("BXGYO/BXI/school41.txt"), testkit::Cp932Lines({"1,123", "2,西中学校"}));
  HostWrite(drive().D("BXGYO/BXI/web_kyouyuu_env.txt"),
            testkit::Cp932Lines({"1,1", "5,1,北地区", "11," + host, "12,bx41",
                                 "13," + text::ToUtf8(runtime::ScrambleSetting(u"pw", 1)), "15,north"}));
  Launch({"13", "f"}, {"click TMainForm.Bcheck", "click TMainForm.Bcheck"});
  const std::string id = FindWindow("BibriumV4.1  メッセージ");
  const ::testing::AssertionResult start =
      ShowsWhileWaiting(id, 501, kBoardBands, std::chrono::seconds(15),
                        [&] { return silent().Connections() == 1 && silent().ClientWaiting(); },
                        [&] { return silent().Connections() > 1; });
  // Each wait ends by the session's own bound (a few seconds) here.
  const ::testing::AssertionResult receive =
      ShowsWhileWaiting(id, 501, kBoardBands, std::chrono::seconds(40),
                        [&] { return silent().Connections() >= 2 && silent().ClientWaiting(); });
  const testkit::ProgramRun run = Finish();
  ASSERT_FALSE(id.empty()) << "no board window came on " << x().Name();
  EXPECT_TRUE(start) << "the board while the start fetched the group's lists";
  EXPECT_TRUE(receive) << "the board while the receive waited";
  // The server was told unreachable once, at the start.
  EXPECT_EQ(run.Count({"\"event\":\"message\"", "共有サーバーに接続できませんでした。"}), 1);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
