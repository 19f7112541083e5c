// The start menu as a whole program on a drive laid out by
// scripts/install-drive, headless: the hand-over replaces it by the
// launcher's stand-in, and a missing settings file runs the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "testkit/installed_drive.h"
#include "testkit/local_server.h"

namespace {

namespace sfs = std::filesystem;

class StartProgram : public ::testing::Test {
 protected:
  StartProgram() : root(drive.Root()), installed(drive.InstalledAll()) {}

  sfs::path D(const std::string& rel) const { return drive.D(rel); }
  void Write(const sfs::path& p, const std::string& bytes) const {
    sfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Runs bx41start from D:\BX41\Bin with no argument and waits for the
  // process (the launcher it became, or itself).
  testkit::ProgramRun Start() { return drive.Run("bx41start", {}); }
  static std::string LastSpawn(const testkit::ProgramRun& r) {
    std::string last;
    for (const std::string& l : r.transcript)
      if (l.rfind(R"({"event":"spawn")", 0) == 0) last = l;
    return last;
  }
  // Whether a record of `event` is in the log.
  bool Logged(const std::string& event) const {
    for (const std::string& r : drive.LogRecords()) {
      const size_t a = r.find(','), b = r.find(',', a + 1);
      if (r.substr(a + 1, b - a - 1) == event) return true;
    }
    return false;
  }

  testkit::InstalledDrive drive;
  sfs::path root;
  bool installed = false;
};

TEST_F(StartProgram, TheEasyStartKindHandsOverToItsLauncher) {
  ASSERT_TRUE(installed);
  // Key 2 as the terminal settings editor writes its "0:簡単起動メニュー".
  Write(root / "C/BX41LENV/bxtanmatu.txt", "1,0\r\n2,1\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n");
  testkit::ProgramRun r = Start();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(LastSpawn(r), R"({"event":"spawn","mode":"overlay","program":"bx41kantan.exe","args":"9"})");
  EXPECT_TRUE(r.Has({R"({"event":"standin","program":"bx41kantan","args":"9"})"})) << "the start menu became it";
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(Logged("126") && Logged("127"));
  EXPECT_TRUE(sfs::exists(root / "home/Desktop/BibriumV41.desktop"));
}

TEST_F(StartProgram, AMissingSystemFileIsMadeByTheSystemSettingsAndTheStartGoesOn) {
  ASSERT_TRUE(installed);
  sfs::remove(D("BXGYO/BXI/bxsysenv41.txt"));
  testkit::ProgramRun r = Start();
  EXPECT_TRUE(r.Shown("システム設定ファイルが見つかりません！\\n設定を開始します。"));
  EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"wait","program":"bx41system.exe","args":"15 0"})"}));
  EXPECT_TRUE(sfs::exists(D("BXGYO/BXI/bxsysenv41.txt"))) << "the system settings wrote their defaults";
  EXPECT_TRUE(Logged("106") && Logged("107"));
  EXPECT_FALSE(Logged("108"));
  EXPECT_EQ(LastSpawn(r), R"({"event":"spawn","mode":"overlay","program":"bx41category.exe","args":"9"})");
  EXPECT_TRUE(r.Has({R"({"event":"standin","program":"bx41category","args":"9"})"}));
}

}  // namespace

namespace {

// The whole program against a web server that answers and then stays silent,
// and one that trickles: the start hands over within its budget, the log
// says the build list failed. The time limit is shortened for the test
// (BX41_START_TEST_LIMIT_MS=0 runs it with the programs' own limits); the
// time from start to hand-over is printed, never asserted.
TEST_F(StartProgram, ASilentOrTricklingWebServerHoldsTheStartOnlyItsTime) {
  ASSERT_TRUE(installed);
  testkit::LocalHttpServer web(root / "web");
  ASSERT_TRUE(web.Running()) << web.Error();
  testkit::LocalHttpServer::Response mute, trickle;
  mute.body = std::string(2000, 'm');
  mute.stallMs = 600000;
  mute.stallAfter = 0;
  trickle.body = std::string(100000, 't');
  trickle.trickleBytes = 10;
  trickle.trickleMs = 1000;  // 10 bytes a second
  const char* limit = std::getenv("BX41_START_TEST_LIMIT_MS");
  const std::u16string url = web.Url(u"");
  const std::string host = "BX41_WEB_HOST=" + std::string(url.begin(), url.end());
  for (const auto* slow : {&mute, &trickle}) {
    SCOPED_TRACE(slow == &mute ? "silent" : "trickle");
    for (const char* path : {"/UpdateBX41/bx41bldlist.txt", "/Notice/notice_1.txt", "/Notice/notice_2.txt",
                             "/Notice/notice_3.txt"})
      web.SetResponse(path, *slow);
    const auto start = std::chrono::steady_clock::now();
    testkit::ProgramRun r =
        drive.Run("bx41start", {}, {}, {host, std::string("BX41_WEB_TIME_LIMIT_MS=") + (limit ? limit : "1500")});
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << (slow == &mute ? "silent" : "trickle") << " web server: start to hand-over " << ms << " ms\n";
    EXPECT_EQ(LastSpawn(r), R"({"event":"spawn","mode":"overlay","program":"bx41category.exe","args":"9"})");
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(Logged("115"));
  }
}

}  // namespace
