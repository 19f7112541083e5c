// A whole program in a real window: an X server of its own (Xvfb) with a
// window manager, the program started on the installed drive, and a
// person's clicks and keys sent through the X server (xdotool), so the
// window system delivers them where the keyboard focus is. Skipped, saying
// why, only when no X server can be started here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

// A child process of the test, ended with it.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      (void)keepFd;
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(Child&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
  Child& operator=(Child&& o) noexcept {
    std::swap(pid_, o.pid_);
    return *this;
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// An X server on a display it picks itself; empty when none started.
struct XServer {
  Child server, manager;
  std::string display;

  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    server = Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   {}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[16];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, size_t(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) return false;
    display = ":" + number.substr(0, number.find('\n'));
    manager = Child({"openbox"}, {"DISPLAY=" + display});
    return true;
  }
};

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
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb could not start an X server here";
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41school"));
  // Three grades before: the six the person types must reach the grades field.
  std::ofstream(drive.D("BXGYO/BXI/school41.txt"), std::ios::binary)
      << testkit::Cp932Lines({u"1,1", u"2,デモ小学校", u"3,3"});
  const std::filesystem::path done = drive.Root() / "done";
  // The program waits for the person; when the test is through it closes.
  auto running = drive.Launch("bx41school", {"14"}, {"waitfor " + done.string() + " 120000"},
                              // The X libraries read strings past their ends and keep
                              // allocations: the sanitizer leaves those to them.
                              {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display, "ASAN_OPTIONS=detect_leaks=0"});
  bool found = false;
  std::string id = Xdo(x.display, "timeout 15 xdotool search --sync --onlyvisible --name '学校設定'", &found);
  id = id.substr(0, id.find('\n'));
  if (found && !id.empty()) {
    Xdo(x.display, "xdotool windowactivate --sync " + id);
    const std::string geometry = Xdo(x.display, "xdotool getwindowgeometry --shell " + id);
    // The window holds the menu bar over the form's client area (501 high).
    const int height = ShellValue(geometry, "HEIGHT");
    const int menu = height - 501;
    auto click = [&](int x0, int y0) {
      Xdo(x.display, "xdotool mousemove --sync --window " + id + " " + std::to_string(x0) + " " + std::to_string(y0) +
                         " click 1");
    };
    click(250, menu + 51);  // 学校番号
    Xdo(x.display, "xdotool key --delay 30 ctrl+a");
    Xdo(x.display, "xdotool type --delay 30 12");
    Xdo(x.display, "xdotool key --delay 30 Return Return");
    Xdo(x.display, "xdotool type --delay 30 6");
    Xdo(x.display, "xdotool key --delay 30 Return");
    click(610, menu + 465);  // 登録
  }
  const std::filesystem::path school = drive.D("BXGYO/BXI/school41.txt");
  std::string saved;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < until && saved.find("1,012") == std::string::npos;
       std::this_thread::sleep_for(std::chrono::milliseconds(100)))
    saved = testkit::HostBytes(school);
  std::ofstream(done) << "";
  testkit::ProgramRun run = drive.Finish(running);
  ASSERT_TRUE(found) << "the window did not appear on " << x.display << ": "
                     << Xdo(x.display, "xdotool search --name . getwindowname %@") << " / "
                     << (run.transcript.empty() ? std::string() : run.transcript.front());
  EXPECT_NE(saved.find("1,012\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("3,6\r\n"), std::string::npos) << saved;
  EXPECT_NE(run.exitCode, -1000) << "the program did not end";
}

}  // namespace
