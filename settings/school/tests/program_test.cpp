// bx41school as a whole process on a drive laid out by scripts/install-drive,
// headless, driven by a script; what it shows, starts and logs is read from
// its transcript, its files and the operation log.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/program_run.h"

extern "C" char** environ;

namespace {

namespace sfs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string ReadAll(const sfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Cp932Lines(const std::vector<std::string>& utf8) {
  std::string bytes;
  for (const std::string& l : utf8) bytes += text::ToCp932(text::FromUtf8(l)) + "\r\n";
  return bytes;
}

using testkit::ProgramRun;

class SchoolProgramTest : public ::testing::Test {
 protected:
  SchoolProgramTest()
      : root(sfs::temp_directory_path() /
             ("bx41_school_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    sfs::remove_all(root);
    sfs::create_directories(root / "run");
    sfs::permissions(root / "run", sfs::perms::owner_all);
    const std::string source = Env("BX41_SOURCE").empty() ? BX41_SOURCE_DIR : Env("BX41_SOURCE");
    const std::string bin = Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN");
    const std::string cmd = "/usr/bin/python3 '" + source + "/scripts/install-drive' '" + root.string() + "' '" +
                            bin + "' >/dev/null 2>&1";
    // Only this program is needed; the others may not be built yet.
    installed = std::system(cmd.c_str()) >= 0 && sfs::exists(D("BX41/Bin/bx41school"));
  }
  ~SchoolProgramTest() override {
    std::error_code ec;
    sfs::remove_all(root, ec);
  }

  sfs::path D(const std::string& rel) const { return root / "D" / rel; }
  sfs::path SystemFile() const { return D("BXGYO/BXI/bxsysenv41.txt"); }
  void WriteSystem(const std::vector<std::string>& lines) const {
    std::ofstream(SystemFile(), std::ios::binary) << Cp932Lines(lines);
  }

  // Runs bx41school "14" (and a second argument) from D:\BX41\Bin with the script; waits (bounded)
  // for its end.
  ProgramRun Start(const std::vector<std::string>& script, const std::string& second = {},
                   const std::vector<std::string>& extraEnv = {}) {
    static int n = 0;
    const std::string tag = std::to_string(++n);
    const sfs::path scriptFile = root / ("script" + tag + ".txt");
    const sfs::path transcript = root / ("t" + tag + ".jsonl");
    {
      std::ofstream s(scriptFile);
      for (const std::string& l : script) s << l << "\n";
    }
    std::vector<std::string> env = extraEnv;
    for (const std::string& e : std::initializer_list<std::string>{"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(),
                                 "BX41_UI_TRANSCRIPT=" + transcript.string(),
                                 "BX41_DRIVES=" + (root / "drives").string(),
                                 "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                 "BX41_WEB_HOST=http://127.0.0.1:9", std::string("BX41_OPENER=/bin/true")}) {
      env.push_back(e);
    }
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("BX41_", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = "./bx41school", arg = "14", arg2 = second;
    char* argv[] = {program.data(), arg.data(), second.empty() ? nullptr : arg2.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, D("BX41/Bin").c_str());
    pid_t pid = 0;
    ProgramRun r;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "bx41school did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.transcript = Lines(ReadAll(transcript));
    return r;
  }

  // "14,event,code,message,detail" of every record so far.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    if (!sfs::exists(D("BXGYO/BXLGS41"))) return out;
    for (const auto& e : sfs::directory_iterator(D("BXGYO/BXLGS41"))) {
      for (const std::string& l : Lines(ReadAll(e.path()))) {
        const std::string utf8 = text::ToUtf8(text::FromCp932(l));
        const size_t first = utf8.find(','), lastTwo = utf8.rfind(',', utf8.rfind(',') - 1);
        out.push_back(utf8.substr(first + 1, lastTwo - first - 1));
      }
    }
    return out;
  }
  bool HasRecord(const std::string& record) const {
    for (const std::string& r : Records())
      if (r == record) return true;
    return false;
  }
  int CountRecords(const std::string& prefix) const {
    int n = 0;
    for (const std::string& r : Records()) n += r.rfind(prefix, 0) == 0;
    return n;
  }

  sfs::path root;
  bool installed = false;
};

int IndexOf(const std::vector<std::string>& records, const std::string& record) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i] == record) return int(i);
  return -1;
}

TEST_F(SchoolProgramTest, TheHandOversStartTheOtherSettingsProgramAfterTheClose) {
  ASSERT_TRUE(installed);
  struct Case {
    std::string item, program, args, record;
  };
  const Case cases[] = {
      {"N13", "bx41system", "15", "14,114,201,外部メニューコール,bx41system.exe"},
      {"N11", "bx41ninsyou", "59", "14,115,201,外部メニューコール,bx41ninsyou.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    sfs::remove_all(D("BXGYO/BXLGS41"));
    sfs::create_directories(D("BXGYO/BXLGS41"));
    const ProgramRun r = Start({"menu TMainForm." + c.item});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Has({"変更を保存しますか？"}));
    EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", c.program, "\"args\":\"" + c.args + "\""}));
    const std::vector<std::string> records = Records();
    const int closed = IndexOf(records, "14,113,008,スタートメニュー終了,－");
    const int handedOver = IndexOf(records, c.record);
    EXPECT_GE(closed, 0);
    EXPECT_GT(handedOver, closed);
    // Only the one program is started.
    EXPECT_EQ(r.Count({"\"event\":\"spawn\""}), 1);
  }
}

TEST_F(SchoolProgramTest, AnUnsavedEditIsAskedAboutBeforeTheHandOver) {
  ASSERT_TRUE(installed);
  const ProgramRun r = Start({"set TMainForm.Egakunen 9", "answer No", "menu TMainForm.N13"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", "変更を保存しますか？", "保存の確認"}));
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "bx41system", "\"args\":\"15\""}));
  EXPECT_FALSE(r.Errors());
}

TEST_F(SchoolProgramTest, TheLoanDesksStartIsAPlainStart) {
  ASSERT_TRUE(installed);
  std::ofstream(D("BXGYO/BXI/bxsysenv41.txt"), std::ios::binary) << Cp932Lines({"3,2,3,", "7,0,", "9,1,"});
  std::ofstream(D("BXGYO/BXI/school41.txt"), std::ios::binary) << Cp932Lines({"1,12", "2,北小学校"});
  const ProgramRun r = Start({"state TMainForm.Eschoolnum", "state TMainForm.Lhaita", "state TMainForm.BBok",
                              "set TMainForm.Epass1 ab", "state TMainForm.Epass1", "menu TMainForm.N3",
                              "state TMainForm.BBok"},
                             "so");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(HasRecord("14,104,002,メニュー起動,14"));
  EXPECT_TRUE(r.State("Eschoolnum", {"\"text\":\"012\""}));
  EXPECT_TRUE(r.State("Lhaita", {"\"text\":\"自動排他\""}));
  EXPECT_TRUE(r.State("BBok", {"\"enabled\":false"}));
  EXPECT_TRUE(r.State("Epass1", {"\"text\":\"**\""}));
  EXPECT_TRUE(r.Has({"\"event\":\"modal\"", "TWebkanriDialog"}));
  EXPECT_TRUE(r.State("BBok", {"\"enabled\":true"}));
  // The account edit is still pending at the end: the close asks.
  EXPECT_TRUE(r.Has({"変更を保存しますか？"}));
  EXPECT_FALSE(r.Errors());
}

}  // namespace
