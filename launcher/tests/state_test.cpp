// A whole program read from outside through the script's `state` action:
// the menu finder's web-status mark and its main form's caption, headless.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testkit/child_program.h"

namespace {

namespace sfs = std::filesystem;
extern "C" char** environ;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

class ProgramStateTest : public ::testing::Test {
 protected:
  ProgramStateTest()
      : root(sfs::temp_directory_path() / ("bx41_state_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    sfs::remove_all(root);
    sfs::create_directories(root / "run");
    sfs::permissions(root / "run", sfs::perms::owner_all);
    std::string source = Env("BX41_SOURCE").empty() ? BX41_SOURCE_DIR : Env("BX41_SOURCE");
    std::string bin = Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN");
    std::string cmd = "/usr/bin/python3 '" + source + "/scripts/install-drive' '" + root.string() + "' '" + bin + "'";
    installed = std::system(cmd.c_str()) == 0;
  }
  ~ProgramStateTest() override {
    std::error_code ec;
    sfs::remove_all(root, ec);
  }

  // Runs the program from D:\BX41\Bin, headless, with the script; the
  // transcript's lines, or none when it did not end with 0.
  std::vector<std::string> Run(const std::string& program, const std::string& arg, const std::string& script) {
    sfs::path scriptFile = root / "script.txt", transcript = root / "t.jsonl";
    sfs::remove(transcript);
    std::ofstream(scriptFile) << script;
    std::vector<std::string> env = {
        "BX41_UI=headless",
        "BX41_UI_SCRIPT=" + scriptFile.string(),
        "BX41_UI_TRANSCRIPT=" + transcript.string(),
        "BX41_DRIVES=" + (root / "drives").string(),
        "XDG_RUNTIME_DIR=" + (root / "run").string(),
        "BX41_WEB_HOST=http://127.0.0.1:9",
        "BX41_OPENER=/bin/true",
    };
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("BX41_", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(v);
    }
    std::string folder = (root / "D/BX41/Bin").string();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      std::string name = program, a = arg, path = "./" + program;
      char* argv[] = {name.data(), a.data(), nullptr};
      std::vector<char*> envp;
      for (std::string& s : env) envp.push_back(s.data());
      envp.push_back(nullptr);
      execve(path.c_str(), argv, envp.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return testkit::FileLines(transcript);
  }

  sfs::path root;
  bool installed = false;
};

struct WebMarkCase {
  const char* key7;  // the system settings' web communication switch
  const char* mark;  // Lidhttp as the menu finder shows it
};

TEST_F(ProgramStateTest, TheMenuFindersWebMarkAndCaptionReadThroughState) {
  ASSERT_TRUE(installed);
  const WebMarkCase cases[] = {{"0", "◆"}, {"1", "◇"}};
  for (const WebMarkCase& c : cases) {
    SCOPED_TRACE(c.key7);
    // The installed defaults with key 7 changed.
    sfs::path settings = root / "D/BXGYO/BXI/bxsysenv41.txt";
    std::string bytes;
    {
      std::ifstream in(settings, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = bytes.find("\r\n7,");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 4, 1, c.key7);
    std::ofstream(settings, std::ios::binary) << bytes;
    std::vector<std::string> lines = Run("bx41menuindex", "5", "state TMainForm.Lidhttp\nstate TMainForm\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(R"({"event":"state","form":"TMainForm","control":"Lidhttp","kind":"label","visible":true,"enabled":true,"text":")") +
                            c.mark + "\"}");
    EXPECT_EQ(lines[1].rfind(R"({"event":"state","form":"TMainForm","caption":"BibriumV4.1 目的からメニューを開く","visible":true,"modal":false,"bounds":[)", 0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2], R"({"event":"exit","code":0})");
  }
}

}  // namespace
