// Windows that wait for a server, at a real window: an X server of the
// test's own (Xvfb, openbox), the program started against a server that
// accepts and never answers until the test lets it go. While it is silent
// the screen must show the window drawn with what it waits for: the
// waiting text's ink on a painted background where the program puts it.
// Skipped, saying why, only when no X server can be started here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"
#include "testkit/waiting_window.h"
#include "testkit/x_display.h"

namespace {

namespace sfs = std::filesystem;

struct Waiter {
  const char* what;
  const char* program;
  std::vector<std::string> args;
  const char* title;  // the window's caption, as xdotool matches it
  // A band of the window's client area (below its menu bar) that holds the
  // waiting text and nothing else that is dark, wide enough for a window
  // manager's frame counted in or not.
  testkit::XDisplay::Rect text;
};

const Waiter kWaiters[] = {
    // The cover over the whole window ("必要なファイルを読み込んでいます・・・"
    // in its middle) and the wait line naming the server at its foot.
    {"the menu manager's cover", "bx41menu", {"39"}, "メニュー管理", {200, 240, 460, 100}},
    {"the menu manager's wait line", "bx41menu", {"39"}, "メニュー管理", {30, 530, 500, 60}},
};

TEST(WaitingWindow, WhileTheServerIsSilentTheWindowShowsWhatItWaitsFor) {
  if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  for (const Waiter& w : kWaiters) {
    SCOPED_TRACE(w.what);
    testkit::TempDrive drive;
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BX41\\Menu"})
      sfs::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,1", u"7,0", u"9,1", u"10,0"}));
    drive.WriteBytes(u"D:\\BX41\\Menu\\bx41menulist.csv",
                     testkit::Cp932Lines({u"R4.1004,2019/08/20", u"+,23,書誌検索,bx41skensaku.exe,031,説明A,2019/08/15,031"}));
    sfs::create_directories(drive.Root() / "run");
    sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
    testkit::XDisplay x;
    if (!x.Start(drive.Root(), testkit::XDisplay::Pictures::kNone))
      GTEST_SKIP() << "Xvfb could not start an X server here";
    std::optional<testkit::SilentPort> silent(std::in_place);
    const std::string host = "http://127.0.0.1:" + std::to_string(silent->Port());
    const sfs::path script = drive.Root() / "script.txt", released = drive.Root() / "released";
    std::ofstream(script) << "waitfor " << released.string() << " 60000\n";
    int exitCode = -1;
    std::thread program([&] {
      // The X libraries read strings past their ends and keep allocations:
      // the sanitizer leaves those to them.
      exitCode = testkit::RunBuiltProgram(
          w.program, w.args,
          {"BX41_UI=qt", "BX41_UI_SCRIPT=" + script.string(), "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(),
           "ASAN_OPTIONS=detect_leaks=0", "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string(),
           "BX41_WEB_HOST=" + host, "HOME=" + drive.Root().string()});
    });
    // As long as the other window tests give a start on a busy machine.
    const std::string id = x.FindWindow(w.title, 60);
    // Bounded by what the screen shows, not by time: the server stays
    // silent (the fetch's own limit is longer) until this has looked.
    const ::testing::AssertionResult shown =
        id.empty() ? ::testing::AssertionFailure() << "no window"
                   : testkit::ShowsWhileWaiting(x, id, 600, {{w.what, w.text}},
                                                [&] { return silent->ClientWaiting(); });
    silent.reset();  // the fetch fails at once now, and the window goes on
    std::ofstream(released) << "";  // and then closes (its script's end)
    program.join();
    ASSERT_FALSE(id.empty()) << "no window \"" << w.title << "\" came on " << x.Name() << " (the program's exit code "
                             << exitCode << ")";
    EXPECT_TRUE(shown) << "the waiting text while the server was silent";
    EXPECT_EQ(exitCode, 0);
  }
}

}  // namespace
