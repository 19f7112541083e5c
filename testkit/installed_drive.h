// A data drive laid out by scripts/install-drive in a fresh temporary folder,
// the build's programs in D:\BX41\Bin, for tests that run whole programs as
// processes: headless, driven by a script, read through their transcripts,
// their files and the operation log. Test support only.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testkit/local_server.h"
#include "testkit/program_run.h"

namespace testkit {

class InstalledDrive {
 public:
  // Named after the running test; the folder is removed at the end. The
  // test process's own XDG_RUNTIME_DIR is the drive's too while it lives,
  // so guards the test takes meet the programs'.
  InstalledDrive();
  ~InstalledDrive();
  InstalledDrive(const InstalledDrive&) = delete;
  InstalledDrive& operator=(const InstalledDrive&) = delete;

  // The install ran and left `program` in the program folder (a test binary
  // may run before every program of the build exists).
  bool Installed(std::string_view program) const;
  // The install itself succeeded, every program included.
  bool InstalledAll() const { return installedAll_; }

  std::filesystem::path Root() const { return root_; }
  // The host path of a path below D: ("BXGYO/BXI/school41.txt").
  std::filesystem::path D(std::string_view rel) const { return root_ / "D" / rel; }
  // The maker's web server every program is given: a port held here on
  // which nothing answers.
  std::string WebHost() const;

  struct Running {
    pid_t pid = -1;
    std::filesystem::path transcript;
  };
  // Starts `program` from D:\BX41\Bin with the arguments, the script, a
  // home folder below the root (HOME, XDG_CONFIG_HOME) and further
  // environment entries ("NAME=value", taking the place of the defaults of
  // the same name), and returns at once.
  Running Launch(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& script = {}, const std::vector<std::string>& env = {});
  // Waits, bounded, for a launched program to end; a program still running
  // after two minutes is killed and the test fails.
  ProgramRun Finish(const Running& running);
  ProgramRun Run(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& script = {}, const std::vector<std::string>& env = {}) {
    return Finish(Launch(program, args, script, env));
  }
  // A script file of its own below the root (for a program another starts).
  std::string ScriptFile(const std::string& name, const std::vector<std::string>& lines) const;

  // Every record of the operation log as "menu,event,code,message,detail"
  // (UTF-8), the day files in name order.
  std::vector<std::string> LogRecords() const;
  bool HasLogRecord(std::string_view record) const;
  // The records that begin with `prefix`.
  int CountLogRecords(std::string_view prefix) const;

 private:
  std::filesystem::path root_;
  bool installedAll_ = false;
  RefusingPort refusing_;
  std::optional<std::string> oldRuntime_;
  int runs_ = 0;
};

// The bytes of a file on the host; "" when it is missing.
std::string HostBytes(const std::filesystem::path& file);
// A host file written whole, its folders made.
void PutHostBytes(const std::filesystem::path& file, std::string_view bytes);
// UTF-8 lines as CP932 bytes, each ended by CR LF.
std::string Cp932Lines(const std::vector<std::string>& utf8);

}  // namespace testkit
