// A small program the process tests start. Its arguments are actions, run
// in order:
//   record=FILE         where the report goes (written whole at the end and
//                       before an overlay)
//   await=FILE          wait until FILE exists (gives up after 20 s)
//   lock=NAME           take the named mutex and keep it; reports its result
//   wait=PROG:A,B       start PROG with "A B" and wait; reports the result
//   overlay=PROG:A,B    replace this process by PROG with "A B"; reports
//                       the result when that fails
//   exit=N              the exit code (0 when absent)
//   kill=N              end at once by signal N
//   env=NAME            reports "env NAME=value", or "env NAME unset"
// The report has "arg0 NAME", one line "arg X" per argument, then one line
// per action result.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/proc/command_line.h"
#include "platform/proc/named_mutex.h"
#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"

namespace {

std::string Value(const std::string& arg, const std::string& key) {
  return arg.rfind(key, 0) == 0 ? arg.substr(key.size()) : std::string();
}

void Report(const std::string& file, const std::vector<std::string>& lines) {
  if (file.empty()) return;
  const std::string temp = file + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
  }
  std::rename(temp.c_str(), file.c_str());  // the test sees the report whole
}

// "PROG:A,B" -> program and the one-text argument "A B".
void SplitTarget(const std::string& value, std::u16string& program, std::u16string& args) {
  const size_t colon = value.find(':');
  program = text::FromUtf8(value.substr(0, colon));
  std::string rest = colon == std::string::npos ? std::string() : value.substr(colon + 1);
  for (char& c : rest) {
    if (c == ',') c = ' ';
  }
  args = text::FromUtf8(rest);
}

}  // namespace

int main(int argc, char** argv) {
  proc::SetArguments(argc, argv);
  std::vector<std::string> lines;
  std::string record;
  int code = 0;
  std::vector<proc::NamedMutex> held;
  lines.push_back("arg0 " + text::ToUtf8(proc::Argument(0)));
  for (const std::u16string& a : proc::Arguments()) lines.push_back("arg " + text::ToUtf8(a));
  for (const std::u16string& a16 : proc::Arguments()) {
    const std::string a = text::ToUtf8(a16);
    std::u16string program, args;
    if (std::string v = Value(a, "record="); !v.empty()) {
      record = v;
    } else if (std::string v = Value(a, "await="); !v.empty()) {
      for (int i = 0; i < 2000 && access(v.c_str(), F_OK) != 0; ++i) usleep(10000);
    } else if (std::string v = Value(a, "lock="); !v.empty()) {
      proc::NamedMutex mutex;
      const int rc = proc::NamedMutex::Acquire(text::FromUtf8(v), mutex);
      lines.push_back("lock " + v + " " + std::to_string(rc));
      held.push_back(std::move(mutex));
    } else if (std::string v = Value(a, "wait="); !v.empty()) {
      SplitTarget(v, program, args);
      lines.push_back("wait " + std::to_string(proc::Spawn(proc::LaunchMode::Wait, program, args)));
    } else if (std::string v = Value(a, "overlay="); !v.empty()) {
      SplitTarget(v, program, args);
      Report(record, lines);
      lines.push_back("overlay " +
                      std::to_string(proc::Spawn(proc::LaunchMode::Overlay, program, args)));
    } else if (std::string v = Value(a, "kill="); !v.empty()) {
      std::signal(std::atoi(v.c_str()), SIG_DFL);
      std::raise(std::atoi(v.c_str()));
    } else if (std::string v = Value(a, "env="); !v.empty()) {
      const char* value = std::getenv(v.c_str());
      lines.push_back("env " + v + (value != nullptr ? "=" + std::string(value) : " unset"));
    } else if (std::string v = Value(a, "exit="); !v.empty()) {
      code = std::atoi(v.c_str());
    }
  }
  Report(record, lines);
  return code;
}
