#include "platform/shell/office_work.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/proc/spawn.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;


// NAME's value in a NUL-separated block of NAME=value entries; "" when it
// is not there (as the office takes an empty one).
std::string Entry(const std::string& block, std::string_view name) {
  size_t at = 0;
  while (at < block.size()) {
    size_t end = block.find('\0', at);
    if (end == std::string::npos) end = block.size();
    const std::string_view entry(block.data() + at, end - at);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
      return std::string(entry.substr(name.size() + 1));
    at = end + 1;
  }
  return {};
}

struct ProcessStat {
  pid_t parent = 0;
  long long ticks = 0;  // processor time used (user and system)
};

// A process's parent and processor time; nullopt when it is gone.
std::optional<ProcessStat> StatOf(const std::string& dir) {
  const std::string text = ReadProcessFile(dir + "/stat");
  // The name in parentheses may hold blanks: the fields follow its end.
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(nameEnd + 1));
  std::string field;
  ProcessStat s;
  // Field 3 (the state) is the first after the name; the parent is field
  // 4, utime field 14 and stime 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 4) s.parent = static_cast<pid_t>(std::atol(field.c_str()));
    if (n == 14 || n == 15) s.ticks += std::atoll(field.c_str());
  }
  if (!fields) return std::nullopt;
  return s;
}

// Whether the process holds the file open.
bool Holds(const std::string& dir, const std::string& file) {
  DIR* fds = opendir((dir + "/fd").c_str());
  if (!fds) return false;
  bool holds = false;
  char target[4096];
  while (const dirent* e = readdir(fds)) {
    if (e->d_name[0] == '.') continue;
    const ssize_t n = readlink((dir + "/fd/" + e->d_name).c_str(), target, sizeof target);
    if (n > 0 && static_cast<size_t>(n) == file.size() && file.compare(0, file.size(), target, n) == 0) {
      holds = true;
      break;
    }
  }
  closedir(fds);
  return holds;
}

// The office processes of this profile by id, with their ticks now;
// `holding` whether one holds `document` open.
std::map<pid_t, long long> OfficeProcesses(const std::string& document, bool* holding) {
  std::map<pid_t, long long> found;
  const std::string home = proc::ChildVariable("HOME").value_or("");
  const std::string config = proc::ChildVariable("XDG_CONFIG_HOME").value_or("");
  DIR* all = opendir("/proc");
  if (!all) return found;
  while (const dirent* e = readdir(all)) {
    const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
    if (pid <= 0) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    if (ReadProcessFile(dir + "/comm") != "soffice.bin\n") continue;
    struct stat owner {};
    if (stat(dir.c_str(), &owner) != 0 || owner.st_uid != getuid()) continue;
    const std::string env = ReadProcessFile(dir + "/environ");
    if (Entry(env, "HOME") != home || Entry(env, "XDG_CONFIG_HOME") != config) continue;
    // A conversion or check with a profile of its own is no office of ours.
    if (ReadProcessFile(dir + "/cmdline").find("-env:UserInstallation=") != std::string::npos) continue;
    const std::optional<ProcessStat> process = StatOf(dir);
    if (!process) continue;
    // A child the office forks bears its name until it runs its own
    // program: no office process of its own.
    if (ReadProcessFile("/proc/" + std::to_string(process->parent) + "/comm") == "soffice.bin\n") continue;
    found[pid] = process->ticks;
    if (!document.empty() && !*holding) *holding = Holds(dir, document);
  }
  closedir(all);
  return found;
}

struct Looks {
  std::mutex mutex;
  Clock::time_point at;
  std::string document;
  std::map<pid_t, long long> ticks;
  bool working = false;
};

}  // namespace

std::string ReadProcessFile(const std::string& file) {
  // Not through a stream: libstdc++'s file buffer throws on a failed read,
  // and a process that ends between the open and the read fails it (ESRCH).
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      bytes.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Half a file is no file: the process is taken as gone.
    if (n < 0) bytes.clear();
    break;
  }
  ::close(fd);
  return bytes;
}

bool OfficeAtWork(const std::string& document) {
  static Looks looks;
  std::lock_guard<std::mutex> guard(looks.mutex);
  const Clock::time_point now = Clock::now();
  const auto since = now - looks.at;
  if (looks.at != Clock::time_point() && since < std::chrono::milliseconds(kOfficeLookMs) &&
      document == looks.document)
    return looks.working;
  bool holding = false;
  std::map<pid_t, long long> ticks = OfficeProcesses(document, &holding);
  // A measure from long ago tells nothing of the office now.
  const bool fresh = looks.at != Clock::time_point() && since <= std::chrono::milliseconds(4 * kOfficeLookMs);
  bool working = holding;
  if (fresh) {
    static const long perSecond = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    long long used = 0;
    for (const auto& [pid, t] : ticks) {
      const auto before = looks.ticks.find(pid);
      // A process started since the last look is the office starting.
      if (before == looks.ticks.end()) working = true;
      else used += t - before->second;
    }
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    if (used * 1000 * 1000 > static_cast<long long>(kOfficeWorkPerMille) * ms * perSecond) working = true;
  }
  looks.at = now;
  looks.document = document;
  looks.ticks = std::move(ticks);
  looks.working = working;
  return working;
}

}  // namespace shell
