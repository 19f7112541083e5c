// The sharing-server dialog of bx41school at a real window (an X server of
// the test's own, openbox): its FTP test against a server that takes the
// connection and says nothing keeps the dialog drawn whole, the progress
// line saying the server is being reached. Skipped, saying why, only when
// the X tools are missing or no X server starts here.
#include <gtest/gtest.h>

#include <string>

#include "testkit/installed_drive.h"
#include "testkit/waiting_window.h"

namespace {

class WaitingWindow : public testkit::SilentServerWindowTest {
 protected:
  WaitingWindow() : SilentServerWindowTest("bx41school") {}
};

TEST_F(WaitingWindow, TheSharingDialogsServerTestShowsWhatItWaitsForWhileTheServerIsSilent) {
  // The FTP kind with no server yet: the dialog opens without a wait.
  testkit::PutHostBytes(drive().D("BXGYO/BXI/school41.txt"), testkit::Cp932Lines({"1,7", "2,西小"}));
  testkit::PutHostBytes(drive().D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines({"1,1", "12,lib"}));
  const std::string at = "127.0.0.1:" + std::to_string(silent().Port());
  // Tests after the first in case it is over before the test looks.
  Launch({"14"}, {"menu TMainForm.N3", "set TWebkanriDialog.EftpSVadrs " + at, "click TWebkanriDialog.BtestFtp",
                  "click TWebkanriDialog.BtestFtp", "click TWebkanriDialog.BtestFtp"});
  const std::string id = FindWindow("相互貸借ユーザーとWeb運用管理");
  // The dialog's client area is 1081 x 701; the FTP panel at 553,92 of it.
  const ::testing::AssertionResult shown =
      ShowsWhileWaiting(id, 701,
                        {{"the server typed", {677, 100, 200, 18}},
                         {"the test button", {957, 102, 92, 17}},
                         {"the line saying the server is reached", {809, 252, 200, 18}}});
  const testkit::ProgramRun run = Finish();
  ASSERT_FALSE(id.empty()) << "no sharing dialog came on " << x().Name();
  EXPECT_TRUE(shown) << "the dialog while its server test waited";
  EXPECT_TRUE(run.Has({"\"event\":\"message\"", "通信に失敗しました！"}));
}

}  // namespace
