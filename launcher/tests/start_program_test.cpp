// The start menu as a whole program on a drive laid out by
// scripts/install-drive, headless: the hand-over replaces it by the
// launcher's stand-in, and a missing settings file runs the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/program_run.h"

namespace {

namespace sfs = std::filesystem;
extern "C" char** environ;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
std::string SourceDir() { return Env("BX41_SOURCE").empty() ? BX41_SOURCE_DIR : Env("BX41_SOURCE"); }
std::string BinDir() { return Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN"); }

class StartProgram : public ::testing::Test {
 protected:
  StartProgram()
      : root(sfs::temp_directory_path() / ("bx41_start_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    sfs::remove_all(root);
    sfs::create_directories(root / "run");
    sfs::permissions(root / "run", sfs::perms::owner_all);
    std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/scripts/install-drive' '" + root.string() + "' '" +
                      BinDir() + "'";
    installed = std::system(cmd.c_str()) == 0;
  }
  ~StartProgram() override {
    std::error_code ec;
    sfs::remove_all(root, ec);
  }
  sfs::path D(const std::string& rel) const { return root / "D" / rel; }
  void Write(const sfs::path& p, const std::string& bytes) const {
    sfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Runs bx41start from D:\BX41\Bin with no argument and waits for the
  // process (the launcher it became, or itself).
  testkit::ProgramRun Start() {
    const sfs::path transcript = root / "t.jsonl";
    std::vector<std::string> env = {
        "BX41_UI=headless",
        "BX41_UI_TRANSCRIPT=" + transcript.string(),
        "BX41_DRIVES=" + (root / "drives").string(),
        "XDG_RUNTIME_DIR=" + (root / "run").string(),
        "BX41_WEB_HOST=http://127.0.0.1:" + std::to_string(refusing.Port()),
        "BX41_OPENER=/bin/true",
        "HOME=" + (root / "home").string(),
        "XDG_CONFIG_HOME=" + (root / "home/.config").string(),
    };
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("BX41_", 0) != 0 && v.rfind("XDG_", 0) != 0 && v.rfind("HOME=", 0) != 0) env.push_back(v);
    }
    const std::string bin = D("BX41/Bin").string();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(bin.c_str()) != 0) _exit(127);
      std::string prog = "bx41start";
      std::vector<char*> argv{prog.data(), nullptr}, envp;
      for (auto& s : env) envp.push_back(s.data());
      envp.push_back(nullptr);
      execve("./bx41start", argv.data(), envp.data());
      _exit(127);
    }
    testkit::ProgramRun r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exitCode = static_cast<signed char>(WEXITSTATUS(status));
    r.transcript = testkit::FileLines(transcript);
    return r;
  }
  static std::string LastSpawn(const testkit::ProgramRun& r) {
    std::string last;
    for (const std::string& l : r.transcript)
      if (l.rfind(R"({"event":"spawn")", 0) == 0) last = l;
    return last;
  }
  // Event and detail of every record of the day's log.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : sfs::directory_iterator(D("BXGYO/BXLGS41")))
      for (const std::string& line : testkit::FileLines(e.path())) {
        std::string utf8 = text::ToUtf8(text::FromCp932(line));
        size_t a = utf8.find(',', utf8.find(',') + 1), b = utf8.find(',', a + 1);
        out.push_back(utf8.substr(a + 1, b - a - 1));
      }
    return out;
  }
  bool Logged(const std::string& event) const {
    for (const std::string& e : Events())
      if (e == event) return true;
    return false;
  }

  sfs::path root;
  bool installed = false;
  testkit::RefusingPort refusing;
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
