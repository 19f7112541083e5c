// bx41skensaku's ISBN mode at a real window (an X server of the test's
// own, openbox) against servers that take the connection and say nothing:
// while the book sites are silent the ISBN panel is drawn whole with the
// number being looked up; while the group's FTP server is silent at the
// mode's first entry the window is drawn whole, the panel saying the
// server is being reached. Skipped, saying why, only when the X tools are
// missing or no X server starts here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/installed_drive.h"
#include "testkit/waiting_window.h"

namespace {

namespace sfs = std::filesystem;

// A synonym tree (no build offered) and the ISBN mode in the menu.
class WaitingWindow : public testkit::SilentServerWindowTest {
 protected:
  WaitingWindow() : SilentServerWindowTest("bx41skensaku") {}
  void SetUp() override {
    SilentServerWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sfs::create_directories(drive().D("BXRUIGO"));
    testkit::PutHostBytes(drive().Root() / "C" / "BX41LENV" / "bxtanmatu_skensaku.txt",
                          testkit::Cp932Lines({"14,1,"}));
  }
};

TEST_F(WaitingWindow, TheIsbnLookupShowsThePanelWhileTheBookSiteIsSilent) {
  // The group on a shared drive: nothing waits before the lookup.
  sfs::create_directories(drive().Root() / "Y");
  std::ofstream(drive().Root() / "drives", std::ios::app) << "Y: " << (drive().Root() / "Y").string() << "\n";
  testkit::PutHostBytes(drive().D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines({"1,0", "2,Y", "5,1,東部"}));
  const std::string host = "http://127.0.0.1:" + std::to_string(silent().Port());
  // A second lookup in case the first is over before the test looks.
  Launch({"23"},
         {"menu TMainForm.ISBN1", "set TMainForm.Eisbn 978-4-10-109205-8", "key TMainForm.Eisbn Enter",
          "key TMainForm.Eisbn Enter"},
         {"BX41_BOOK_HOST=" + host, "BX41_NDL_HOST=" + host});
  const std::string id = FindWindow("書誌検索");
  // The panel Pisbn at 200,200 of the client area (984 x 640).
  const ::testing::AssertionResult shown = ShowsWhileWaiting(id, 640,
                                                             {{"the panel's title", {214, 210, 460, 18}},
                                                              {"the ISBN being looked up", {296, 242, 200, 20}},
                                                              {"the lookup button", {526, 242, 112, 20}}});
  const testkit::ProgramRun run = Finish();
  ASSERT_FALSE(id.empty()) << "no search window came on " << x().Name();
  EXPECT_TRUE(shown) << "the ISBN panel while the book sites were silent";
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(WaitingWindow, TheIsbnModesFirstEntryShowsWhatItWaitsForWhileTheSharingServerIsSilent) {
  // The group on an FTP server that greets no one: the region and server
  // lists wait for it (the school list is then not tried).
  testkit::PutHostBytes(drive().D("BXGYO/BXI/web_kyouyuu_env.txt"),
                        testkit::Cp932Lines({"1,1", "11,127.0.0.1:" + std::to_string(silent().Port()), "12,lib",
                                             "5,1,東部"}));
  Launch({"23"}, {"menu TMainForm.ISBN1"});
  const std::string id = FindWindow("書誌検索");
  // The panel Pisbn at 200,200 of the client area (984 x 640); the mode
  // link at the top right stands for the rest of the window.
  const ::testing::AssertionResult shown =
      ShowsWhileWaiting(id, 640,
                        {{"the detail panel's link", {842, 12, 120, 16}},
                         {"the panel's title", {214, 210, 460, 18}},
                         {"the lookup button", {526, 242, 112, 20}},
                         {"the line saying the server is reached", {294, 270, 160, 18}}});
  const testkit::ProgramRun run = Finish();
  ASSERT_FALSE(id.empty()) << "no search window came on " << x().Name();
  EXPECT_TRUE(shown) << "the window while the sharing server was silent";
  EXPECT_TRUE(run.Has({"\"event\":\"message\"", "共有サーバーに接続できませんでした。"}));
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
