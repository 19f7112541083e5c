// The system settings program in this process, headless, on a temporary
// drive: its forms created as at start with the menu number 15, the log of
// menu 15 on, a stopped clock so lock waits take no time, and the pages it
// opens recorded.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/proc/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "settings/system/main_form.h"
#include "testkit/temp_drive.h"

namespace settings::system::testing {

// A log record as it landed in the log file.
struct Logged {
  std::u16string event, code, message, detail;
  bool operator==(const Logged&) const = default;
};

inline constexpr std::u16string_view kSystemFile = u"D:\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kSchoolFile = u"D:\\BXGYO\\BXI\\school41.txt";

class SystemForm : public ::testing::Test {
 protected:
  SystemForm();
  ~SystemForm() override;

  // CP932 lines, each ended by CR LF.
  static std::string Lines(const std::vector<std::u16string>& lines);
  void WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const;
  // Creates the forms as the program's start does; the main form, or null
  // when the start-up ended the program.
  TMainForm* Start();
  // A fresh application (a second start of the program).
  void NewApp();
  std::vector<Logged> Records() const;
  bool HasRecord(std::u16string_view event) const;
  std::vector<std::u16string> MessageTexts() const;
  bool Shown(std::u16string_view text) const;

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  ui::HeadlessBackend* view = nullptr;
  std::vector<std::u16string> opened;  // targets of shell::Open

 private:
  std::string oldOpener_;
};

}  // namespace settings::system::testing
