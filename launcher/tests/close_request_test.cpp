// Whole programs on a laid-out drive meeting what the system and other
// terminals do to them: SIGTERM and SIGHUP while they run (a log-out, a
// shutdown, the session gone), in the headless and in the Qt view, and a
// notices folder holding entries that are no notice files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/installed_drive.h"
#include "testkit/special_files.h"
#include "testkit/wait.h"

namespace {

namespace sfs = std::filesystem;
using testkit::ProgramRun;

std::string U8(std::u16string_view s) { return text::ToUtf8(s); }

class SystemClose : public ::testing::Test {
 protected:
  std::string Registry() const { return testkit::HostBytes(drive.D("BXGYO/KIDOU41/kidoumenu0.txt")); }
  bool Registered() const { return Registry().find("24,") != std::string::npos; }

  testkit::InstalledDrive drive;
  const bool installed = drive.InstalledAll();
};

// The holdings catalogue waits in its window (or in a modal dialog) when
// the signal comes: it runs its close (the window state written, the
// registry line gone, "メニュー終了" logged), starts nothing, and ends.
TEST_F(SystemClose, EachSignalRunsTheCloseInBothViews) {
  ASSERT_TRUE(installed);
  const sfs::path never = drive.Root() / "never";
  const sfs::path windowFile = drive.Root() / "C/BX41LENV/BXZ/bxz_siryou_1.txt";
  struct Case {
    const char* name;
    int signal;
    const char* view;
    std::vector<std::string> script;
    bool modal;
  };
  const std::string wait = "waitfor " + never.string() + " 60000";
  const Case kCases[] = {
      {"SIGTERM headless", SIGTERM, "BX41_UI=headless", {"state TMainForm", wait}, false},
      {"SIGHUP headless", SIGHUP, "BX41_UI=headless", {"state TMainForm", wait}, false},
      {"SIGTERM in a modal dialog, headless", SIGTERM, "BX41_UI=headless",
       {"menu TMainForm.N28", "state THelpDialog", wait}, true},
      {"SIGTERM Qt", SIGTERM, "BX41_UI=qt", {"state TMainForm", wait}, false},
      {"SIGHUP in a modal dialog, Qt", SIGHUP, "BX41_UI=qt", {"menu TMainForm.N28", "state THelpDialog", wait},
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sfs::create_directories(windowFile.parent_path());
    std::ofstream(windowFile, std::ios::binary) << "800\r\n560\r\n20\r\n30\r\n";
    const auto old = sfs::last_write_time(windowFile) - std::chrono::hours(1);
    sfs::last_write_time(windowFile, old);
    const int ends = drive.CountLogRecords(U8(u"24,105,003,メニュー終了"));
    std::vector<std::string> script = c.script;
    // What the close must not reach: a start of another program.
    script.push_back("menu TMainForm.N21");
    const testkit::InstalledDrive::Running running =
        drive.Launch("bx41siryou", {"24"}, script, {c.view, "QT_QPA_PLATFORM=offscreen"});
    // Waiting in its window (or in the dialog) once the state is written.
    ASSERT_TRUE(testkit::WaitUntil([&] {
      return Registered() && testkit::HostBytes(running.transcript).find(c.modal ? "\"form\":\"THelpDialog\""
                                                                                 : "\"event\":\"state\"") !=
                                 std::string::npos;
    }));
    ::kill(running.pid, c.signal);
    const ProgramRun r = drive.Finish(running);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.Has({R"("event":"closerequest")"}));
    EXPECT_FALSE(r.Has({R"("event":"spawn")"}));
    EXPECT_FALSE(r.Has({R"("event":"error")"})) << "the rest of the script is not run";
    if (c.modal) {
      EXPECT_TRUE(r.Has({R"("event":"modal","form":"THelpDialog","result":"Cancel")"}));
    }
    EXPECT_FALSE(Registered()) << Registry();
    EXPECT_EQ(drive.CountLogRecords(U8(u"24,105,003,メニュー終了")), ends + 1);
    EXPECT_GT(sfs::last_write_time(windowFile), old) << "the window state is saved";
  }
}

// Entries under notice names that are no regular files, or too long for
// one: the viewer starts, shows the good notice and names the one it cannot.
TEST_F(SystemClose, TheNoticesViewerShowsTheGoodNoticesBesideEntriesThatAreNone) {
  ASSERT_TRUE(installed);
  const sfs::path folder = drive.D("BX41/Notice");
  sfs::remove_all(folder);
  sfs::create_directories(folder);
  std::ofstream(folder / "ntc_201907181.tx", std::ios::binary)
      << text::ToCp932(u"◇夏休みの貸出\r\n◆本文です。\r\n");
  ASSERT_EQ(::mkfifo((folder / "ntc_201907182.tx").c_str(), 0666), 0);
  sfs::create_symlink("/dev/zero", folder / "ntc_201907183.tx");
  sfs::create_symlink(folder / "gone", folder / "ntc_201907184.tx");
  {
    std::ofstream big(folder / "ntc_201907185.tx", std::ios::binary);
    big.seekp(int64_t{64} << 20);
    big << "\r\n";
  }
  ASSERT_EQ(::mkfifo((folder / "ntc_201906011.txt").c_str(), 0666), 0);
  const int sock = testkit::BoundSocket(folder / "ntc_201907186.tx");
  ASSERT_NE(sock, -1);
  const ProgramRun r = drive.Run(
      "bx41notice", {"66"},
      {"state TMainForm.Lmidokunum", "state TMainForm.Ltitle", "state TMainForm.LBnotice", "click TMainForm.Bnext",
       "close TMainForm"});
  ::close(sock);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("Lmidokunum", {U8(u"未読のお知らせが 2 件あります。")}));
  EXPECT_TRUE(r.State("Ltitle", {U8(u"◇夏休みの貸出")}));
  EXPECT_TRUE(r.State("LBnotice", {"\"items\":[]"}));
  EXPECT_TRUE(r.Shown(U8(u"ntc_201907185.tx を表示できませんでした。")));
  EXPECT_TRUE(sfs::is_fifo(folder / "ntc_201907182.tx"));
}

}  // namespace
