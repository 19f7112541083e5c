/*
 * Finds a program file, builds its argument and environment arrays and runs it with execve in one
 * of three modes. Spawn looks in the current directory and StartCommand on PATH; both refuse once
 * a close was requested, and both end in Run. Run prepares the arrays before it forks and learns
 * through a close-on-exec pipe whether execve worked. The observer and the environment changes are
 * shared by the whole process, each behind its own mutex, while the wait pump belongs to one
 * thread.
 */
#include "platform/proc/spawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/proc/close_request.h"
#include "platform/text/unicode.h"

namespace proc {
namespace {

struct ObserverSlot {
  std::mutex mutex;
  SpawnObserver observer;
};

ObserverSlot& TheObserver() {
  static ObserverSlot slot;
  return slot;
}

struct ChildEnvironment {
  std::mutex mutex;
  // nullopt marks a name to be left out of the child's environment; a name that is not in the map
  // passes through from the process unchanged.
  std::map<std::string, std::optional<std::string>> changes;
};

ChildEnvironment& TheChildEnvironment() {
  static ChildEnvironment env;
  return env;
}

// NAME=value lines for execve, built before fork: the child may call only
// async-signal-safe functions.
std::vector<std::string> ChildEnvironmentLines() {
  ChildEnvironment& env = TheChildEnvironment();
  std::lock_guard<std::mutex> guard(env.mutex);
  std::vector<std::string> lines;
  // Inherited entries with a recorded change are skipped here, so the second loop adds a new value
  // once and a removed name not at all. With A=1, B=1 and C=1 inherited, A set to 2 and B removed,
  // the lines are C=1 and A=2.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    if (env.changes.count(name) == 0) lines.emplace_back(entry);
  }
  for (const auto& [name, value] : env.changes) {
    if (value) lines.push_back(name + "=" + *value);
  }
  return lines;
}

// Folds A to Z only, whatever the locale; the bytes of non-ASCII letters in a UTF-8 name must
// match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// stat follows links, so a link to a program counts. The regular-file test keeps out folders,
// whose x bit would satisfy access as well.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An entry of the current directory spelled `name` regardless of case.
std::string FindInCurrentDirectory(const std::string& name) {
  // The exact spelling wins even if other spellings exist. Without it the first match in readdir
  // order is taken, and that order is not sorted.
  if (IsExecutableFile("./" + name)) return "./" + name;
  DIR* dir = opendir(".");
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, name) && IsExecutableFile(std::string("./") + entry->d_name)) {
      found = std::string("./") + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The bound is inclusive so that an empty last entry is still visited, as in "/bin:", where
  // start reaches 5, the size. That entry is skipped, start becomes 6 and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    // An empty or relative entry would mean the current directory.
    if (!dir.empty() && dir[0] == '/' && IsExecutableFile(dir + "/" + name)) return dir + "/" + name;
    start = end + 1;
  }
  return {};
}

struct Command {
  std::string file;               // what execve runs
  std::vector<std::string> args;  // argv, args[0] the program's name
  std::vector<std::string> env;   // NAME=value
};

// The pointers lead into the command's own strings, so the command must stay alive and unchanged
// until execve has read them. The null pointer ends the array, as execve requires.
std::vector<char*> EnvpOf(Command& command) {
  std::vector<char*> envp;
  for (std::string& e : command.env) envp.push_back(e.data());
  envp.push_back(nullptr);
  return envp;
}

std::vector<char*> ArgvOf(Command& command) {
  std::vector<char*> argv;
  for (std::string& a : command.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Between fork and exec only async-signal-safe calls: the parent may have
// other threads.
[[noreturn]] void ExecChild(const char* file, char* const* argv, char* const* envp, int reportFd) {
  // The signal mask and ignored signals survive an exec, so they are reset here; otherwise the new
  // program could start with signals blocked or SIGPIPE ignored.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  execve(file, argv, envp);
  const int err = errno;
  // Reached only when execve failed: the errno bytes in the pipe tell the parent so.
  [[maybe_unused]] ssize_t n = write(reportFd, &err, sizeof err);
  // _exit rather than exit: the stdio buffers and atexit handlers copied from the parent must not
  // be flushed or run a second time.
  _exit(127);
}

// True when the report pipe closed with nothing in it: the exec succeeded.
bool ExecSucceeded(int readFd) {
  int err = 0;
  ssize_t n;
  // Blocks until an errno arrives or the last write end closes. The parent must have closed its
  // own write end before, or a successful exec would never show as end of file.
  do {
    n = read(readFd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(readFd);
  return n == 0;
}

// The pump of this thread's Wait starts (SetWaitPump).
thread_local WaitPump waitPump;

// Gives the exit code, or 128 plus the signal number: a program killed by SIGKILL (9) gives 137.
// The polled wait needs both pumped and a pump set on this thread; otherwise waitpid blocks.
int WaitFor(pid_t pid, bool pumped = false) {
  int status = 0;
  pid_t rc;
  if (pumped && waitPump) {
    // Polled, so the caller's windows go on painting while it waits.
    for (;;) {
      rc = waitpid(pid, &status, WNOHANG);
      if (rc == 0) {
        waitPump();
        struct timespec nap = {0, 20 * 1000 * 1000};
        nanosleep(&nap, nullptr);
        continue;
      }
      if (rc < 0 && errno == EINTR) continue;
      break;
    }
  } else {
    do {
      rc = waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
  }
  if (rc != pid) return kCannotStart;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kCannotStart;
}

int Run(LaunchMode mode, Command command) {
  if (command.file.empty()) return kCannotStart;
  command.env = ChildEnvironmentLines();
  std::vector<char*> argv = ArgvOf(command);
  std::vector<char*> envp = EnvpOf(command);
  const char* file = command.file.c_str();

  if (mode == LaunchMode::Overlay) {
    std::fflush(nullptr);  // what the caller printed must not be lost
    execve(file, argv.data(), envp.data());
    // Reached only when execve failed; the process is still itself and the caller goes on.
    return kCannotStart;
  }

  int report[2];
  // O_CLOEXEC closes the write end when the exec succeeds, which is the success signal. Setting it
  // as the pipe is made also keeps a program that another thread starts at this moment from
  // holding that end open.
  if (pipe2(report, O_CLOEXEC) != 0) return kCannotStart;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return kCannotStart;
  }
  if (pid == 0) {
    close(report[0]);
    if (mode == LaunchMode::Wait) ExecChild(file, argv.data(), envp.data(), report[1]);
    // No wait: the grandchild runs the program and is handed to init, so
    // no zombie stays with us and no SIGCHLD handling is needed.
    const pid_t grandchild = fork();
    if (grandchild == 0) ExecChild(file, argv.data(), envp.data(), report[1]);
    if (grandchild < 0) {
      const int err = errno;
      [[maybe_unused]] ssize_t n = write(report[1], &err, sizeof err);
    }
    // The grandchild still holds its copy of the write end, so the parent hears of its exec even
    // after this process has ended.
    _exit(0);
  }
  close(report[1]);
  const bool started = ExecSucceeded(report[0]);
  if (mode == LaunchMode::NoWait) {
    WaitFor(pid);  // the intermediate child ends at once
    return started ? 0 : kCannotStart;
  }
  // The child is reaped even when its exec failed, so no zombie stays. Its 127 is then replaced by
  // kCannotStart, whereas a program that itself exits with 127 has that code passed on.
  const int code = WaitFor(pid, true);
  return started ? code : kCannotStart;
}

}  // namespace

std::string_view LaunchModeName(LaunchMode mode) {
  switch (mode) {
    case LaunchMode::Wait: return "wait";
    case LaunchMode::NoWait: return "nowait";
    case LaunchMode::Overlay: return "overlay";
  }
  // Serves a value outside the enumerators, which a cast can produce.
  return "wait";
}

std::vector<std::u16string> SplitArguments(std::u16string_view args) {
  std::vector<std::u16string> out;
  std::u16string word;
  for (char16_t c : args) {
    if (c == u' ' || c == u'\t') {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word. Runs
      // of blanks add nothing, because only a non-empty word is pushed.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

std::string FindProgramFile(std::u16string_view program) {
  std::string name = text::ToUtf8(program);
  // The length 3 brings the NUL into the set; without it the view would end after the backslash.
  if (name.empty() || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return {};
  std::string bare = name;
  // A name that is just ".exe" has no more than four characters and stays whole, so the bare name
  // is never empty.
  if (bare.size() > 4 && SameIgnoringCase(std::string_view(bare).substr(bare.size() - 4), ".exe")) {
    bare.resize(bare.size() - 4);
  }
  if (bare == "." || bare == "..") return {};
  std::string found = FindInCurrentDirectory(bare);
  // The name as given comes second: for "tool.exe" with both files present, "tool" is the one
  // found.
  if (found.empty() && bare != name) found = FindInCurrentDirectory(name);
  return found;
}

int Spawn(LaunchMode mode, std::u16string_view program, std::u16string_view args) {
  // The system is closing the program: nothing more is started.
  if (CloseRequested()) return kCannotStart;
  SpawnObserver observer;
  {
    ObserverSlot& slot = TheObserver();
    std::lock_guard<std::mutex> guard(slot.mutex);
    // Copied under the lock and called after it is released, so an observer may call
    // SetSpawnObserver without a deadlock.
    observer = slot.observer;
  }
  if (observer) observer(mode, program, args);

  Command command;
  command.file = FindProgramFile(program);
  if (command.file.empty()) return kCannotStart;
  command.args.push_back(command.file.substr(2));  // the name after "./"
  for (const std::u16string& a : SplitArguments(args)) command.args.push_back(text::ToUtf8(a));
  return Run(mode, std::move(command));
}

void SetWaitPump(WaitPump pump) { waitPump = std::move(pump); }

void SetSpawnObserver(SpawnObserver observer) {
  ObserverSlot& slot = TheObserver();
  std::lock_guard<std::mutex> guard(slot.mutex);
  slot.observer = std::move(observer);
}

void SetChildVariable(std::string name, std::optional<std::string> value) {
  ChildEnvironment& env = TheChildEnvironment();
  std::lock_guard<std::mutex> guard(env.mutex);
  // nullopt is stored, not erased, since the entry is what hides the process's own variable.
  env.changes[std::move(name)] = std::move(value);
}

std::optional<std::string> ChildVariable(const std::string& name) {
  {
    ChildEnvironment& env = TheChildEnvironment();
    std::lock_guard<std::mutex> guard(env.mutex);
    // A stored nullopt is returned as well, so a removed name does not fall through to getenv.
    if (auto it = env.changes.find(name); it != env.changes.end()) return it->second;
  }
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

int StartCommand(LaunchMode mode, const std::vector<std::u16string>& argv) {
  if (argv.empty() || argv[0].empty() || CloseRequested()) return kCannotStart;
  Command command;
  for (const std::u16string& a : argv) command.args.push_back(text::ToUtf8(a));
  // execve takes a C string and would stop at the NUL, running a shorter name than the one asked
  // for.
  if (command.args[0].find('\0') != std::string::npos) return kCannotStart;
  // When nothing is found the file is empty, and Run refuses it.
  command.file = FindOnPath(command.args[0]);
  return Run(mode, std::move(command));
}

}  // namespace proc
