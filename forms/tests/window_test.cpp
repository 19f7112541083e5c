// A whole program in a real window: an X server of its own (Xvfb) with a
// window manager, the program started on the installed drive, and a
// person's clicks and keys sent through the X server (xdotool), so the
// window system delivers them where the keyboard focus is. Skipped, saying
// why, only when no X server can be started here.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "settings/files/password_scramble.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/wait.h"
#include "testkit/x_display.h"

namespace {

// A command's output (xdotool), its exit status in `ok`.
std::string Xdo(const std::string& display, const std::string& command, bool* ok = nullptr) {
  std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  FILE* f = popen(full.c_str(), "r");
  std::string out;
  if (!f) return out;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  int status = pclose(f);
  if (ok) *ok = status == 0;
  return out;
}

int ShellValue(const std::string& shell, const std::string& key) {
  size_t at = shell.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

TEST(RealWindow, SchoolSettingsTakeTheirNumbersFromTheKeyboardAndRegister) {
  if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  testkit::XDisplay x;
  if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";
  ASSERT_TRUE(drive.Installed("bx41school"));
  // Three grades before: the six the person types must reach the grades field.
  std::ofstream(drive.D("BXGYO/BXI/school41.txt"), std::ios::binary)
      << testkit::Cp932Lines({u"1,1", u"2,デモ小学校", u"3,3"});
  const std::filesystem::path done = drive.Root() / "done";
  // The program waits for the person; when the test is through it closes.
  auto running = drive.Launch("bx41school", {"14"}, {"waitfor " + done.string() + " 120000"},
                              // The X libraries read strings past their ends and keep
                              // allocations: the sanitizer leaves those to them.
                              {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(), "ASAN_OPTIONS=detect_leaks=0"});
  const std::string id = x.FindWindow("学校設定", 45);
  const bool found = !id.empty();
  ::testing::AssertionResult active = ::testing::AssertionFailure() << "the window did not appear";
  if (found) {
    Xdo(x.Name(), "xdotool windowactivate --sync " + id);
    // The keys go where the keyboard is: to this window once it has it.
    active = testkit::WaitFor("the school settings window to have the keyboard",
                              [&] { return x.FocusWindow() == id; }, std::chrono::seconds(30));
    const std::string geometry = Xdo(x.Name(), "xdotool getwindowgeometry --shell " + id);
    // The window holds the menu bar over the form's client area (501 high).
    const int height = ShellValue(geometry, "HEIGHT");
    const int menu = height - 501;
    auto click = [&](int x0, int y0) {
      Xdo(x.Name(), "xdotool mousemove --sync --window " + id + " " + std::to_string(x0) + " " + std::to_string(y0) +
                         " click 1");
    };
    click(250, menu + 51);  // 学校番号
    Xdo(x.Name(), "xdotool key --delay 30 ctrl+a");
    Xdo(x.Name(), "xdotool type --delay 30 12");
    Xdo(x.Name(), "xdotool key --delay 30 Return Return");
    Xdo(x.Name(), "xdotool type --delay 30 6");
    Xdo(x.Name(), "xdotool key --delay 30 Return");
    click(830, menu + 465);  // 登録
  }
  const std::filesystem::path school = drive.D("BXGYO/BXI/school41.txt");
  std::string saved;
  if (found)
    testkit::WaitUntil([&] { return (saved = testkit::HostBytes(school)).find("1,012") != std::string::npos; },
                       std::chrono::seconds(30));
  std::ofstream(done) << "";
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_TRUE(found) << "the window did not appear on " << x.Name() << ": "
                     << Xdo(x.Name(), "xdotool search --name . getwindowname %@") << " / "
                     << (run.transcript.empty() ? std::string() : run.transcript.front());
  ASSERT_TRUE(active);
  EXPECT_NE(saved.find("1,012\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("3,6\r\n"), std::string::npos) << saved;
  EXPECT_NE(run.exitCode, -1000) << "the program did not end";
}

// The first visible window whose name matches, waiting up to `seconds`;
// empty when none came.
std::string FindWindow(const std::string& display, const std::string& name, int seconds = 45) {
  bool found = false;
  std::string id = Xdo(display, "timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" +
                                    name + "'", &found);
  id = id.substr(0, id.find('\n'));
  return found ? id : std::string();
}

bool Visible(const std::string& display, const std::string& name) {
  bool found = false;
  Xdo(display, "xdotool search --onlyvisible --name '" + name + "'", &found);
  return found;
}

// A click on the close box the window manager draws at the right end of
// the window's title bar, over its client area.
void CloseBox(const std::string& display, const std::string& id) {
  const int width = ShellValue(Xdo(display, "xdotool getwindowgeometry --shell " + id), "WIDTH");
  Xdo(display, "xdotool mousemove --sync --window " + id + " " + std::to_string(width - 10) + " -10 click 1");
}

// The window manager's close key on the window it has made active.
void WmClose(const std::string& display, const std::string& id) {
  Xdo(display, "xdotool windowactivate --sync " + id);
  Xdo(display, "xdotool key --clearmodifiers alt+F4");
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

// Waits, bounded, for the process to end on its own.
bool EndsWithin(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

const std::vector<std::string> QtOn(const testkit::XDisplay& x) {
  // No script: the program waits for the person alone. The X libraries read
  // strings past their ends and keep allocations: the sanitizer leaves
  // those to them.
  return {"BX41_UI=qt", "BX41_UI_SCRIPT=", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(), "ASAN_OPTIONS=detect_leaks=0"};
}

// A holdings catalogue with a few records, for an extraction with hits.
void SeedCatalogue(const testkit::InstalledDrive& drive) {
  std::ofstream(drive.D("BXGYO/BXI/HIMOKU.csv"), std::ios::binary) << testkit::Cp932Lines({"1,図書費"});
  std::ofstream(drive.D("BXGYO/BXI/SIRYOU.csv"), std::ios::binary) << testkit::Cp932Lines({"1,図書"});
  std::ofstream(drive.D("BXGYO/BXI/SYUBETU.csv"), std::ios::binary) << testkit::Cp932Lines({"1,購入"});
  catalogue::siryou::testing::CatalogueFixture data(drive.D(""));
  data.Control(3, 3, 1);
  data.States({{1, 1, 20210405}, {2, 1, 20210410}, {3, 1, 20210411}});
  for (int32_t n : {1, 2, 3}) data.TitledPair(n, u"本");
}

TEST(RealWindow, AModalDialogHoldsTheMainWindowAndTheLastCloseEndsTheProgram) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  testkit::XDisplay x;
  if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";
  ASSERT_TRUE(drive.Installed("bx41siryou"));
  SeedCatalogue(drive);
  auto running = drive.Launch("bx41siryou", {"24"}, {}, QtOn(x));
  const std::string main = FindWindow(x.Name(), "蔵書目録");
  std::string dialog, owner;
  bool heldOff = false, dialogClosed = false, ended = false, modal = false, keptAbove = false;
  if (!main.empty()) {
    Xdo(x.Name(), "xdotool windowactivate --sync " + main);
    const int menu = ShellValue(Xdo(x.Name(), "xdotool getwindowgeometry --shell " + main), "HEIGHT") - 620;
    // The menu bar's second item, 蔵書資料.
    Xdo(x.Name(), "xdotool mousemove --sync --window " + main + " 96 " + std::to_string(menu / 2) + " click 1");
    dialog = FindWindow(x.Name(), "蔵書資料");
  }
  if (!dialog.empty()) {
    owner = x.TransientFor(dialog);
    modal = x.HasState(dialog, "_NET_WM_STATE_MODAL");
    CloseBox(x.Name(), main);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    heldOff = Alive(running.pid) && Visible(x.Name(), "蔵書目録") && Visible(x.Name(), "蔵書資料");
    // The click on the window behind raised nothing over its dialog.
    const std::vector<std::string> stack = x.Stacking();
    const auto place = [&](const std::string& id) { return std::find(stack.begin(), stack.end(), id) - stack.begin(); };
    keptAbove = place(dialog) < std::ssize(stack) && place(main) < place(dialog);
    WmClose(x.Name(), dialog);
    testkit::WaitUntil([&] { return !Visible(x.Name(), "蔵書資料"); }, std::chrono::seconds(30));
    dialogClosed = !Visible(x.Name(), "蔵書資料") && Alive(running.pid);
    CloseBox(x.Name(), main);
    ended = EndsWithin(running.pid, 30000);
  }
  if (!ended) kill(running.pid, SIGTERM);
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(main.empty()) << "the window did not appear on " << x.Name();
  ASSERT_FALSE(dialog.empty()) << "the menu did not open the holdings list: "
                               << Xdo(x.Name(), "xdotool search --name . getwindowname %@");
  EXPECT_EQ(owner, main) << "the dialog names no owner for the window manager";
  EXPECT_TRUE(modal);
  EXPECT_TRUE(keptAbove) << "the window behind was raised over its dialog";
  EXPECT_TRUE(heldOff) << "the close request to the window behind the dialog went through";
  EXPECT_TRUE(dialogClosed);
  EXPECT_TRUE(ended) << "the program did not end with its window";
  EXPECT_EQ(run.exitCode, 0);

  // The lock went with the process: a new start opens the window, and a
  // terminate signal ends that one.
  auto again = drive.Launch("bx41siryou", {"24"}, {}, QtOn(x));
  const bool opened = !FindWindow(x.Name(), "蔵書目録").empty();
  kill(again.pid, SIGTERM);
  const bool stopped = EndsWithin(again.pid, 30000);
  if (!stopped) kill(again.pid, SIGKILL);
  testkit::ProgramRun second = drive.Finish(again);
  EXPECT_TRUE(opened) << (second.transcript.empty() ? std::string() : second.transcript.front());
  EXPECT_FALSE(second.Has({"既に起動しています"}));
  EXPECT_TRUE(stopped);
}

TEST(RealWindow, TheCatalogueListIsSavedThroughTheFileDialogOnTheDrive) {
  if (!Have("Xvfb") || !Have("xdotool") || !Have("openbox")) GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
  testkit::InstalledDrive drive;
  testkit::XDisplay x;
  if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";
  ASSERT_TRUE(drive.Installed("bx41siryou"));
  SeedCatalogue(drive);
  const std::filesystem::path out = drive.D("siryou_out.csv");
  auto running = drive.Launch("bx41siryou", {"24"}, {}, QtOn(x));
  const std::string main = FindWindow(x.Name(), "蔵書目録");
  bool saved = false;
  ::testing::AssertionResult dialogReady = ::testing::AssertionFailure() << "the window did not appear";
  ::testing::AssertionResult boxReady = dialogReady, boxGone = dialogReady;
  if (!main.empty()) {
    Xdo(x.Name(), "xdotool windowactivate --sync " + main);
    const int menu = ShellValue(Xdo(x.Name(), "xdotool getwindowgeometry --shell " + main), "HEIGHT") - 620;
    auto click = [&](int x0, int y0) {
      Xdo(x.Name(), "xdotool mousemove --sync --window " + main + " " + std::to_string(x0) + " " +
                         std::to_string(menu + y0) + " click 1");
    };
    click(450, 20);  // 抽出実行
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    click(920, 404);  // ファイル出力
    // The dialog opens with the keyboard in its name field, once the
    // window manager has given it the keyboard.
    const std::string dialog = FindWindow(x.Name(), "名前を付けて保存");
    dialogReady = testkit::WaitFor("the save dialog to have the keyboard",
                                   [&] { return !dialog.empty() && x.FocusWindow() == dialog; },
                                   std::chrono::seconds(30));
    Xdo(x.Name(), "xdotool key --delay 20 ctrl+a BackSpace");
    Xdo(x.Name(), "xdotool type --delay 20 '" + out.string() + "'");
    Xdo(x.Name(), "xdotool key Return");
    saved = testkit::WaitUntil([&] { return std::filesystem::exists(out); }, std::chrono::seconds(30));
    // The message box comes up beside the main window; its OK takes Return
    // once the box has the keyboard, and the main window takes the close
    // once the box is gone.
    const auto shown = [&] {
      const std::string ids = Xdo(x.Name(), "xdotool search --onlyvisible --name .");
      return std::count(ids.begin(), ids.end(), '\n');
    };
    long withBox = 0;
    boxReady = testkit::WaitFor("the saved message to have the keyboard", [&] {
      const std::string focus = x.FocusWindow();
      return (withBox = shown()) >= 2 && !focus.empty() && focus != main && focus != dialog;
    }, std::chrono::seconds(30));
    Xdo(x.Name(), "xdotool key Return");  // the message's OK
    boxGone = testkit::WaitFor("the saved message to close", [&] { return shown() < withBox; },
                               std::chrono::seconds(30));
    CloseBox(x.Name(), main);
  }
  if (!EndsWithin(running.pid, 30000)) kill(running.pid, SIGTERM);
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(main.empty()) << "the window did not appear on " << x.Name();
  EXPECT_TRUE(dialogReady);
  EXPECT_TRUE(saved) << Xdo(x.Name(), "xdotool search --name . getwindowname %@");
  EXPECT_TRUE(boxReady);
  EXPECT_TRUE(boxGone);
  EXPECT_TRUE(run.Shown("D:\\\\siryou_out.csv に保存しました。")) << (run.transcript.empty() ? "" : run.transcript.back());
  EXPECT_NE(testkit::HostBytes(out).find("\r\n"), std::string::npos);
  EXPECT_EQ(run.exitCode, 0);
}

// The access settings at a real window: a save turns its button off while
// it has the keyboard; the Enters a person presses after it reach no other
// button, so no menu's level moves and the window stays.
TEST(RealWindow, EnterAfterTheAccessSettingsSaveChangesNothing) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  testkit::InstalledDrive drive;
  testkit::XDisplay x;
  if (!x.Start(drive.Root())) GTEST_SKIP() << "Xvfb could not start an X server here";
  ASSERT_TRUE(drive.Installed("bx41ninsyou"));
  std::ofstream(drive.D("BXGYO/BXI/bxsysenv41.txt"), std::ios::binary) << testkit::Cp932Lines({u"3,0,1", u"7,1"});
  std::ofstream(drive.D("BXGYO/BXI/scrt.bxi"), std::ios::binary)
      << testkit::Cp932Lines({u"3,master," + settings::ScramblePassword(u"root1"),
                              u"2,taro," + settings::ScramblePassword(u"abc")});
  const std::filesystem::path levels = drive.D("BXGYO/BXI/ninsyou41.bxi");
  std::ofstream(levels, std::ios::binary) << testkit::Cp932Lines({u"10,貸出,1", u"23,書誌検索,2", u"35,相互貸借,0"});
  const std::string levelsBefore = testkit::HostBytes(levels);
  const std::filesystem::path users = drive.D("BXGYO/BXI/scrt.bxi");
  auto running = drive.Launch("bx41ninsyou", {"59"}, {}, QtOn(x));
  const std::string main = FindWindow(x.Name(), "認証設定");
  std::string usersSaved;
  bool stayed = false;
  ::testing::AssertionResult savedUsers = ::testing::AssertionFailure() << "the window did not appear";
  ::testing::AssertionResult keyboard = savedUsers;
  if (!main.empty()) {
    Xdo(x.Name(), "xdotool windowactivate --sync " + main);
    // Anything above the form's client area (562 high) is the menu bar's.
    const int top = ShellValue(Xdo(x.Name(), "xdotool getwindowgeometry --shell " + main), "HEIGHT") - 562;
    auto click = [&](int x0, int y0) {
      Xdo(x.Name(), "xdotool mousemove --sync --window " + main + " " + std::to_string(x0) + " " +
                         std::to_string(top + y0) + " click 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    };
    const std::string usersBefore = testkit::HostBytes(users);
    click(60, 108);   // taro
    click(160, 448);  // 設定値変更 (users): 2 becomes 3
    click(560, 108);  // menu 23
    click(300, 448);  // ユーザーの更新: saves, then turns itself off
    savedUsers = testkit::WaitFor("the users' save", [&] { return testkit::HostBytes(users) != usersBefore; },
                                  std::chrono::seconds(30));
    usersSaved = testkit::HostBytes(users);
    // The Enters go where the keyboard is: still this window.
    keyboard = testkit::WaitFor("the access settings window to have the keyboard",
                                [&] { return x.FocusWindow() == main; }, std::chrono::seconds(30));
    Xdo(x.Name(), "xdotool key --delay 200 Return Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    stayed = Visible(x.Name(), "認証設定") && Alive(running.pid);
    // 認証の更新 saves the levels as the grid shows them, if anything moved.
    click(760, 448);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CloseBox(x.Name(), main);
  }
  if (!EndsWithin(running.pid, 30000)) kill(running.pid, SIGTERM);
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_FALSE(main.empty()) << "the window did not appear on " << x.Name();
  ASSERT_TRUE(savedUsers);
  EXPECT_TRUE(keyboard);
  EXPECT_NE(usersSaved.find(",taro,"), std::string::npos) << "the users' save did not run";
  EXPECT_EQ(testkit::HostBytes(users), usersSaved);
  EXPECT_EQ(testkit::HostBytes(levels), levelsBefore) << "an Enter after the save changed a menu's level";
  EXPECT_TRUE(stayed) << "an Enter after the save closed the window";
}

}  // namespace
