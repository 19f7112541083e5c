/*
 * Lays out a complete drive in a temporary folder by running the install script, then starts built
 * programs on it as separate processes. Launch writes the script file, composes the environment
 * and forks; Finish waits for the process and collects its exit code and transcript. Each launch
 * gets its own numbered files, so several programs can run on one drive at once. The log readers
 * work on whatever day files the programs have left, so call them after Finish to see a program's
 * complete output. The destructor restores XDG_RUNTIME_DIR and removes the folder.
 */
#include "testkit/installed_drive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/child_program.h"

extern "C" char** environ;

namespace testkit {
namespace {

namespace sfs = std::filesystem;

// An unset variable and an empty one both give "", which the constructor takes as a sign to use
// the built-in folder.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string VariableNameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

bool Named(const std::vector<std::string>& entries, const std::string& name) {
  return std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return VariableNameOf(e) == name; });
}

sfs::path RootForThisTest() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "drive";
  // Parameterized tests have a '/' in their suite and test names, which would otherwise make
  // nested folders. The process id keeps test processes running at the same time apart.
  std::replace(name.begin(), name.end(), '/', '_');
  return sfs::temp_directory_path() / ("bx41_" + std::to_string(::getpid()) + "_" + name);
}

}  // namespace

std::string HostBytes(const sfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutHostBytes(const sfs::path& file, std::string_view bytes) {
  std::error_code ec;
  // An error here is not reported by itself: the error code only keeps create_directories from
  // throwing.
  sfs::create_directories(file.parent_path(), ec);
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Cp932Lines(const std::vector<std::string>& utf8) {
  std::string bytes;
  for (const std::string& l : utf8) bytes += text::ToCp932(text::FromUtf8(l)) + "\r\n";
  return bytes;
}

InstalledDrive::InstalledDrive() : root_(RootForThisTest()) {
  // Clears what an earlier run with the same process id and test name may have left, so the
  // install starts from an empty folder.
  sfs::remove_all(root_);
  sfs::create_directories(root_ / "run");
  // A runtime folder must belong to its user alone (mode 0700) under the XDG base directory rules,
  // and programs may refuse one that is more open.
  sfs::permissions(root_ / "run", sfs::perms::owner_all);
  const std::string source = Env("BX41_SOURCE").empty() ? BX41_TESTKIT_SOURCE_DIR : Env("BX41_SOURCE");
  const std::string bin = Env("BX41_BIN").empty() ? BX41_TESTKIT_BIN_DIR : Env("BX41_BIN");
  // The drive's own home, which its programs get too: install-drive's
  // office settings go there, never into the tester's.
  const std::string cmd = "HOME='" + (root_ / "home").string() + "' XDG_CONFIG_HOME='" +
                          (root_ / "home/.config").string() + "' /usr/bin/python3 '" + source +
                          "/scripts/install-drive' '" + root_.string() + "' '" + bin + "' >/dev/null 2>&1";
  installedAll_ = std::system(cmd.c_str()) == 0;
  // The optional keeps "was not set" apart from "was empty", so the destructor can unset the
  // variable or put the old value back. The change comes after the install, which therefore still
  // ran with the tester's value.
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
  setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
}

InstalledDrive::~InstalledDrive() {
  if (oldRuntime_) setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // The error code form is used because an exception leaving a destructor would end the test
  // process.
  sfs::remove_all(root_, ec);
}

bool InstalledDrive::Installed(std::string_view program) const {
  return sfs::exists(D("BX41/Bin") / program);
}

std::string InstalledDrive::WebHost() const { return "http://127.0.0.1:" + std::to_string(refusing_.Port()); }

InstalledDrive::Running InstalledDrive::Launch(const std::string& program, const std::vector<std::string>& args,
                                               const std::vector<std::string>& script,
                                               const std::vector<std::string>& env) {
  // The first launch uses script1.txt and t1.jsonl, the second script2.txt and t2.jsonl.
  const std::string tag = std::to_string(++runs_);
  const sfs::path scriptFile = root_ / ("script" + tag + ".txt");
  Running running{-1, root_ / ("t" + tag + ".jsonl")};
  {
    // The inner block closes the stream, so the script is written out in full before the program
    // can open it.
    std::ofstream s(scriptFile);
    for (const std::string& l : script) s << l << "\n";
  }
  // The order decides who wins: the caller's entries go in first, then the defaults, then the
  // inherited ones, and a name already present is not added again. With "HOME=/x" in env, neither
  // the drive's home nor the tester's is added.
  std::vector<std::string> all = env;
  for (const std::string& d : std::vector<std::string>{"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(),
                        "BX41_UI_TRANSCRIPT=" + running.transcript.string(), "BX41_DRIVES=" + (root_ / "drives").string(),
                        "XDG_RUNTIME_DIR=" + (root_ / "run").string(), "BX41_WEB_HOST=" + WebHost(),
                        std::string("BX41_OPENER=/bin/true"),
                        // A program that makes a desktop shortcut makes it here.
                        "HOME=" + (root_ / "home").string(),
                        "XDG_CONFIG_HOME=" + (root_ / "home/.config").string()}) {
    if (!Named(all, VariableNameOf(d))) all.push_back(d);
  }
  // The test's own BX41_ settings never reach the program: it sees this drive only.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("BX41_", 0) != 0 && !Named(all, VariableNameOf(v))) all.push_back(v);
  }
  const std::string bin = D("BX41/Bin").string();
  // If fork fails, pid is -1 and Finish returns an untouched ProgramRun.
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so it neither runs the test's exit handlers nor flushes
    // copies of its buffered output. Exit code 127 stands for a folder that could not be entered
    // or a program that could not be started.
    if (chdir(bin.c_str()) != 0) _exit(127);
    std::vector<std::string> words = args;
    std::string name = program;
    std::vector<char*> argv{name.data()}, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& s : all) envp.push_back(s.data());
    envp.push_back(nullptr);
    // Relative to the folder entered above, so the program runs with D:\BX41\Bin as its working
    // folder.
    const std::string path = "./" + program;
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  running.pid = pid;
  return running;
}

ProgramRun InstalledDrive::Finish(const Running& running) {
  ProgramRun r;
  if (running.pid <= 0) return r;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // WNOHANG makes waitpid return 0 while the program still runs, so the loop can look at the
  // deadline every 10 ms instead of blocking for good.
  while (waitpid(running.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(running.pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends soon; it also reaps the process, which would
      // otherwise stay a zombie.
      waitpid(running.pid, &status, 0);
      ADD_FAILURE() << "the program did not end: " << running.transcript;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The status holds only the low eight bits; the signed cast turns 254 back into -2. After a
  // signal, the kill above included, exitCode keeps its initial value.
  if (WIFEXITED(status)) r.exitCode = static_cast<signed char>(WEXITSTATUS(status));
  r.transcript = FileLines(running.transcript);
  return r;
}

std::string InstalledDrive::ScriptFile(const std::string& name, const std::vector<std::string>& lines) const {
  const sfs::path file = root_ / name;
  std::ofstream s(file);
  for (const std::string& l : lines) s << l << "\n";
  return file.string();
}

std::vector<std::string> InstalledDrive::LogRecords() const {
  std::vector<std::string> out;
  std::error_code ec;
  std::vector<sfs::path> days;
  // With the error code, a missing log folder gives an empty loop and so no records, not an
  // exception.
  for (const auto& e : sfs::directory_iterator(D("BXGYO/BXLGS41"), ec)) days.push_back(e.path());
  // Directory order is unspecified; sorting by name makes the result repeatable.
  std::sort(days.begin(), days.end());
  for (const sfs::path& day : days) {
    for (std::string l : FileLines(day)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      // time,menu,event,code,message,detail,computer,user
      const std::string utf8 = text::ToUtf8(text::FromCp932(l));
      // Cuts the time off the front and computer and user off the back, so commas inside the
      // message or detail survive: "09:00,15,START,0,msg,a,b,pc,me" gives "15,START,0,msg,a,b".
      // Lines with fewer than three commas are skipped.
      const size_t first = utf8.find(','), last = utf8.rfind(',');
      if (first == std::string::npos || last == first) continue;
      const size_t lastTwo = utf8.rfind(',', last - 1);
      if (lastTwo == first) continue;
      out.push_back(utf8.substr(first + 1, lastTwo - first - 1));
    }
  }
  return out;
}

bool InstalledDrive::HasLogRecord(std::string_view record) const {
  const std::vector<std::string> all = LogRecords();
  // Compares whole records, so the message and detail must match as well; CountLogRecords takes
  // just the beginning.
  return std::find(all.begin(), all.end(), record) != all.end();
}

int InstalledDrive::CountLogRecords(std::string_view prefix) const {
  int n = 0;
  // rfind from position 0 can match only at the start, and each match adds 1. The prefix may end
  // inside a field: "15,ST" also counts "15,START" records.
  for (const std::string& r : LogRecords()) n += r.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace testkit
