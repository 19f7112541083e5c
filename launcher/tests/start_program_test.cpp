// The start menu as a whole program on a drive laid out by
// scripts/install-drive, headless: the hand-over replaces it by the
// launcher's stand-in, and a missing settings file runs the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "testkit/child_program.h"
#include "testkit/installed_drive.h"
#include "testkit/local_server.h"
#include "testkit/wait.h"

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

// Started where no drive map names its folder (a desktop's start without
// the map): the school settings it calls say why, and no launcher follows.
TEST_F(StartProgram, WithoutItsDriveTheSchoolSettingsItCallsSayWhy) {
  ASSERT_TRUE(installed);
  const sfs::path noMap = root / "no map";
  testkit::ProgramRun r = drive.Run("bx41start", {}, {}, {"BX41_DRIVES=" + noMap.string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown("学校設定ファイルが見つかりません！\\n設定を開始します。"));
  EXPECT_EQ(LastSpawn(r), R"({"event":"spawn","mode":"wait","program":"bx41school.exe","args":"14 0"})");
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", "システム設定ファイルを作成できませんでした！",
                     "どのドライブにも割り当てられていません。", noMap.string() + "」がありません。"}));
  EXPECT_FALSE(sfs::exists(root / "home/Desktop/BibriumV41.desktop"));
}

// The value of a key of a desktop entry, its string escapes undone.
std::string EntryValue(const sfs::path& file, const std::string& key) {
  for (const std::string& line : testkit::FileLines(file)) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string out;
    for (size_t i = key.size() + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char c = line[++i];
        out += c == 's' ? ' ' : c;
      } else {
        out += line[i];
      }
    }
    return out;
  }
  return "<no " + key + ">";
}

// The icon the start menu puts on the desktop, started as a desktop starts
// it: GLib's own launcher reads the entry (Exec, Path) and runs it with
// nothing of this test's environment but HOME and the view; the link itself
// must carry the drive map and the installation's settings.
TEST_F(StartProgram, TheDesktopIconStartsThisInstallationAsADesktopDoes) {
  ASSERT_TRUE(installed);
  if (!sfs::exists("/usr/bin/gio")) GTEST_SKIP() << "no /usr/bin/gio (libglib2.0-bin) to start the icon with";
  // The drive and its map file below folders with blanks, as a school names them.
  const sfs::path library = root / "my library", mapFile = root / "drive map" / "drives";
  sfs::rename(root / "D", library);
  sfs::create_directory_symlink(library, root / "D");
  Write(mapFile, "C: " + (root / "C").string() + "\nD: " + library.string() + "\n");
  const sfs::path desktop = root / "home/Desktop/BibriumV41.desktop";
  const struct {
    const char* what;
    std::string drivesVariable;  // as the first start is given it
    sfs::path ownMap;            // the per-user map, when the test lays one
    bool linkNamesMap;
  } kCases[] = {
      {"a drive map file given to the start", "BX41_DRIVES=" + mapFile.string(), {}, true},
      {"the map installed where every program finds it", "BX41_DRIVES=", root / "home/.config/bx41/drives", false},
  };
  int run = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    sfs::remove(desktop);
    if (!c.ownMap.empty()) {
      sfs::create_directories(c.ownMap.parent_path());
      sfs::copy_file(mapFile, c.ownMap);
    }
    testkit::ProgramRun first = drive.Run("bx41start", {}, {}, {c.drivesVariable});
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(sfs::exists(desktop));
    EXPECT_EQ(EntryValue(desktop, "Name"), "BibriumV41");
    EXPECT_EQ(EntryValue(desktop, "Comment"), "BibriumV41起動");
    EXPECT_EQ(EntryValue(desktop, "Path"), (library / "BX41/Bin").string());
    EXPECT_EQ(EntryValue(desktop, "Icon"), (library / "BX41/Bin/bx41start.svg").string());
    const std::string exec = EntryValue(desktop, "Exec");
    EXPECT_EQ(exec.find("\"BX41_DRIVES=" + mapFile.string() + "\"") != std::string::npos, c.linkNamesMap) << exec;
    EXPECT_NE(exec.find("BX41_WEB_HOST=" + drive.WebHost()), std::string::npos) << exec;
    EXPECT_NE(exec.find("\"" + (library / "BX41/Bin/bx41start").string() + "\""), std::string::npos) << exec;

    const sfs::path script = root / ("icon" + std::to_string(++run) + ".txt"),
                    transcript = root / ("icon" + std::to_string(run) + ".jsonl");
    Write(script, "");
    std::vector<std::string> env{"HOME=" + (root / "home").string(), "QT_QPA_PLATFORM=offscreen",
                                 "BX41_UI=headless", "BX41_UI_SCRIPT=" + script.string(),
                                 "BX41_UI_TRANSCRIPT=" + transcript.string()};
    const pid_t gio = fork();
    if (gio == 0) {
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::string file = desktop.string();
      char gioName[] = "gio", launch[] = "launch";
      char* argv[] = {gioName, launch, file.data(), nullptr};
      execve("/usr/bin/gio", argv, envp.data());
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(gio, &status, 0), gio);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "gio launch failed";
    // The start menu hands over by overlay: the launcher it became ends the run.
    ASSERT_TRUE(testkit::WaitUntil([&] {
      for (const std::string& l : testkit::FileLines(transcript))
        if (l.rfind(R"({"event":"exit")", 0) == 0) return true;
      return false;
    })) << transcript;
    testkit::ProgramRun icon;
    icon.transcript = testkit::FileLines(transcript);
    EXPECT_FALSE(icon.Shown("学校設定ファイルが見つかりません！\\n設定を開始します。")) << "it found its drive";
    EXPECT_EQ(LastSpawn(icon), R"({"event":"spawn","mode":"overlay","program":"bx41category.exe","args":"9"})");
    EXPECT_TRUE(icon.Has({R"({"event":"standin","program":"bx41category","args":"9"})"}));
    EXPECT_FALSE(icon.Errors());
    if (!c.ownMap.empty()) sfs::remove(c.ownMap);
  }
  int starts = 0;
  for (const std::string& r : drive.LogRecords()) starts += r.find(",102,002,メニュー起動,0") != std::string::npos;
  EXPECT_EQ(starts, 4) << "every start on the one drive";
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

namespace {

// The wait line read from inside each wait (the script's `waiting` lines):
// it names what the start waits for and the server, for the build list
// (refused at once) and then for the first notice (a server that stays
// silent), while the window waits.
TEST_F(StartProgram, WhileTheWebServerIsSilentTheWaitLineSaysWhatItWaitsFor) {
  ASSERT_TRUE(installed);
  testkit::LocalHttpServer web(root / "web");
  ASSERT_TRUE(web.Running()) << web.Error();
  testkit::LocalHttpServer::Response mute;
  mute.body = std::string(2000, 'm');
  mute.stallMs = 600000;
  mute.stallAfter = 0;
  web.SetResponse("/UpdateBX41/bx41bldlist.txt", testkit::LocalHttpServer::Response::Of(404, "no"));
  for (const char* path : {"/Notice/notice_1.txt", "/Notice/notice_2.txt", "/Notice/notice_3.txt"})
    web.SetResponse(path, mute);
  const std::u16string url = web.Url(u"");
  const std::string host(url.begin(), url.end());
  testkit::ProgramRun r =
      drive.Run("bx41start", {}, {"waiting", "state TMainForm.Lwait", "waiting", "state TMainForm.Lwait"},
                {"BX41_WEB_HOST=" + host, "BX41_WEB_TIME_LIMIT_MS=1500"});
  const std::string server = host.substr(0, host.find_last_not_of('/') + 1);
  EXPECT_TRUE(r.Has({"\"control\":\"Lwait\"", "\"visible\":true", "最新ビルド情報を確認しています…", server}));
  EXPECT_TRUE(r.Has({"\"control\":\"Lwait\"", "\"visible\":true", "お知らせを確認しています…(1/3)", server}));
  EXPECT_EQ(LastSpawn(r), R"({"event":"spawn","mode":"overlay","program":"bx41category.exe","args":"9"})");
  EXPECT_FALSE(r.Errors());
}

}  // namespace
