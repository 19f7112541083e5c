// A program's start in the Qt view against a bare QApplication showing one
// widget, both on the same platform plugin (offscreen unless
// QT_QPA_PLATFORM says otherwise). Each program runs from a small temporary
// drive with a script of one line, "close TMainForm", so it shows its main
// form, closes it at the first wait for the user and exits by itself; the
// peer shows its widget and quits at the same point of its loop. Runs are
// interleaved (peer, then each program in the Qt view, then headless) so a
// busy machine weighs on all of them alike; the first round only warms up.
// Wall times are the lowest and the median of the rounds, CPU the median of
// user + system time; the ratios are to the peer's figures of the same kind.
// A second peer shows one label of Japanese text instead of an empty
// widget, so it loads the font database and shapes text as every form with
// a caption does; "text x" is the CPU ratio to it.
//
//   bench_start [rounds, default 20] [program menu-number ...]
//   (default: bx41siryou 24 bx41system 15)
//
// This binary links Qt Widgets alone, so it is the bare peer itself (run as
// `bench_start --peer`, or `--peer-text` for the label). The programs are taken from BX41_BIN, else from the
// build's program folder.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

int RunPeer(int argc, char** argv, bool text) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bench"));
  window.resize(640, 480);
  // The empty widget stays without a label, so the first peer is as it was.
  std::unique_ptr<QLabel> label;
  if (text) label = std::make_unique<QLabel>(QString::fromUtf8("資料の一覧（図書館の本）"), &window);
  window.show();
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return QApplication::exec();
}

struct Sample {
  double wall = 0, cpu = 0;
};

struct Subject {
  std::string label;
  std::vector<std::string> argv;
  std::vector<std::string> env;  // over the bench's own environment
  std::vector<Sample> samples;
};

// The bench's environment less the variables a run sets itself.
std::vector<std::string> BaseEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("BX41_UI") || v.starts_with("BX41_DRIVES=") || v.starts_with("XDG_RUNTIME_DIR=")) continue;
    out.emplace_back(v);
  }
  return out;
}

// One run to its end: false when it could not start or did not exit with 0.
bool RunOnce(const Subject& s, const std::vector<std::string>& base, Sample& sample) {
  std::vector<std::string> env = base;
  env.insert(env.end(), s.env.begin(), s.env.end());
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = s.argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage use{};
  if (::wait4(pid, &status, 0, &use) != pid) return false;
  sample.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sample.cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
               double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  double low = 0, median = 0, cpu = 0;
};

Figures FiguresOf(const Subject& s) {
  std::vector<double> wall, cpu;
  for (const Sample& x : s.samples) {
    wall.push_back(x.wall);
    cpu.push_back(x.cpu);
  }
  Figures f;
  f.low = wall.empty() ? 0 : *std::min_element(wall.begin(), wall.end());
  f.median = Median(wall);
  f.cpu = Median(cpu);
  return f;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--peer") == 0) return RunPeer(argc, argv, false);
  if (argc > 1 && std::strcmp(argv[1], "--peer-text") == 0) return RunPeer(argc, argv, true);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
  std::vector<std::pair<std::string, std::string>> programs;
  for (int i = 2; i + 1 < argc; i += 2) programs.emplace_back(argv[i], argv[i + 1]);
  if (programs.empty()) programs = {{"bx41siryou", "24"}, {"bx41system", "15"}};
  const char* binEnv = std::getenv("BX41_BIN");
  const stdfs::path bin = binEnv && *binEnv ? stdfs::path(binEnv) : stdfs::path(BX41_PROGRAM_DIR);
  std::error_code ec;
  const stdfs::path self = stdfs::read_symlink("/proc/self/exe", ec);

  // The drive: C: and D: in a new folder, the program folder current.
  char pattern[] = "/tmp/bx41-start-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const stdfs::path root = pattern;
  stdfs::create_directories(root / "C");
  stdfs::create_directories(root / "D" / "BX41" / "Bin");
  stdfs::create_directories(root / "xdg");
  ::chmod((root / "xdg").c_str(), 0700);
  std::ofstream(root / "drives") << "C: " << (root / "C").native() << "\nD: " << (root / "D").native() << "\n";
  std::ofstream(root / "close.txt") << "close TMainForm\n";
  stdfs::current_path(root / "D" / "BX41" / "Bin");

  const std::vector<std::string> common = {"BX41_DRIVES=" + (root / "drives").native(),
                                           "XDG_RUNTIME_DIR=" + (root / "xdg").native()};
  std::vector<Subject> subjects;
  subjects.push_back({"bare QApplication", {self.native(), "--peer"}, common, {}});
  subjects.push_back({"bare QApplication, one label", {self.native(), "--peer-text"}, common, {}});
  for (const char* view : {"qt", "headless"}) {
    for (const auto& [name, menu] : programs) {
      Subject s{name + " " + menu + " (" + view + ")", {(bin / name).native(), menu}, common, {}};
      s.env.push_back(std::string("BX41_UI=") + view);
      s.env.push_back("BX41_UI_SCRIPT=" + (root / "close.txt").native());
      subjects.push_back(std::move(s));
    }
  }

  const std::string before = LoadAverage();
  const std::vector<std::string> base = BaseEnvironment();
  bool ok = true;
  for (int r = 0; r < rounds + 1 && ok; ++r) {
    for (Subject& s : subjects) {
      Sample sample;
      if (!RunOnce(s, base, sample)) {
        std::fprintf(stderr, "%s: did not start or did not exit with 0\n", s.label.c_str());
        ok = false;
        break;
      }
      if (r > 0) s.samples.push_back(sample);
    }
  }
  stdfs::current_path("/", ec);
  stdfs::remove_all(root, ec);
  if (!ok) return 1;

  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("start, %d interleaved rounds, platform %s, load average %s -> %s\n", rounds, platform,
              before.c_str(), LoadAverage().c_str());
  std::printf("%-32s %9s %9s %9s %7s %7s %7s %7s\n", "", "low ms", "median ms", "cpu ms", "low x", "med x",
              "cpu x", "text x");
  const Figures floor = FiguresOf(subjects[0]);
  const Figures text = FiguresOf(subjects[1]);
  for (const Subject& s : subjects) {
    Figures f = FiguresOf(s);
    std::printf("%-32s %9.1f %9.1f %9.1f %7.2f %7.2f %7.2f %7.2f\n", s.label.c_str(), f.low * 1e3,
                f.median * 1e3, f.cpu * 1e3, f.low / floor.low, f.median / floor.median, f.cpu / floor.cpu,
                f.cpu / text.cpu);
  }
  return 0;
}
