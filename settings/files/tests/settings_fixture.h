// A data drive for the settings files' tests: folders of the suite made, a
// program's runtime services with a log that keeps every record, and a
// stopped clock so lock waits take no time.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proc/clock.h"
#include "runtime/services/program_services.h"
#include "testkit/temp_drive.h"

namespace settings::testing {

// A log record as it landed in the log file.
struct LoggedRecord {
  std::u16string event, code, message, detail;
  bool operator==(const LoggedRecord&) const = default;
};

class SettingsFiles : public ::testing::Test {
 protected:
  SettingsFiles();
  ~SettingsFiles() override;

  // The bytes of `lines`, each in CP932 followed by CR LF.
  static std::string Lines(const std::vector<std::u16string>& lines);
  void WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const;
  // Fails with a readable hex diff when the file's bytes differ.
  void ExpectFile(std::u16string_view path, const std::vector<std::u16string>& lines) const;
  // A lock held by another terminal (owner 7).
  void HoldLock(std::u16string_view name) const;
  bool LockFileExists(std::u16string_view name) const;
  std::vector<LoggedRecord> Logged() const;

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  runtime::ProgramServices program;
};

}  // namespace settings::testing
