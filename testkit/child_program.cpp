/*
 * Runs a built program to its end with an environment composed from the caller's entries and the
 * test's own, and splits the files it leaves into lines.
 */
#include "testkit/child_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

extern "C" char** environ;

namespace testkit {
namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

bool Inherited(const std::string& entry, const std::vector<std::string>& given) {
  if (entry.rfind("BX41_UI", 0) == 0) return false;
  const std::string name = NameOf(entry);
  for (const std::string& g : given)
    if (NameOf(g) == name) return false;
  return true;
}

}  // namespace

int RunBuiltProgram(const std::string& name, const std::vector<std::string>& env) {
  return RunBuiltProgram(name, {}, env);
}

int RunBuiltProgram(const std::string& name, const std::vector<std::string>& args,
                    const std::vector<std::string>& env) {
  const char* bin = std::getenv("BX41_BIN");
  std::string program = std::string(bin ? bin : ".") + "/" + name;
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e)
    if (Inherited(*e, env)) all.emplace_back(*e);
  // envp and argv hold pointers into all, words and program, so these must be complete first:
  // growing a vector later could move its strings and leave the pointers dangling.
  std::vector<char*> envp;
  for (std::string& s : all) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = args;
  std::vector<char*> argv{program.data()};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1000;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1001;
  // The status comes back as 0 to 255, so a program that exits with -2 is seen here as 254. One
  // ended by a signal gives -1001.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1001;
}

std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  // Splits at LF only, so the CR of a CR LF line stays at the end of its string.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testkit
