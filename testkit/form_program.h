// A program's forms in this process, headless, on a temporary drive: the
// command line of its start ("bx41system 15"), the log of its menu written at
// every severity, a stopped clock so lock waits take no time, and the pages
// it opens recorded instead of opened. Test support only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proc/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "testkit/temp_drive.h"

namespace testkit {

// A log record as it landed in the log file.
struct LoggedRecord {
  std::u16string event, code, message, detail;
  bool operator==(const LoggedRecord&) const = default;
};

class FormProgram {
 public:
  // `today` is the fake clock's date; the log day file follows it.
  FormProgram(const char* program, const char* menu, text::DateTime today);
  ~FormProgram();
  FormProgram(const FormProgram&) = delete;
  FormProgram& operator=(const FormProgram&) = delete;

  // CP932 lines, each ended by CR LF.
  static std::string Lines(const std::vector<std::u16string>& lines);
  void WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const;
  // A fresh application (a second start of the program).
  void NewApp();
  // The records of today's log file.
  std::vector<LoggedRecord> Records() const;
  bool HasRecord(std::u16string_view event) const;
  std::vector<std::u16string> MessageTexts() const;
  bool Shown(std::u16string_view text) const;

  TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  ui::HeadlessBackend* view = nullptr;
  std::vector<std::u16string> opened;  // targets of shell::Open

 private:
  std::string arguments_[2];
  const char* argv_[2] = {};
  std::u16string logFile_;
  std::string oldOpener_;
  bool hadOpener_ = false;
};

}  // namespace testkit
