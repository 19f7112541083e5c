// The school settings program in this process, headless, on a temporary
// drive: its forms created as at start with "14", the log of menu 14 on, a
// stopped clock so lock waits take no time, and the pages it opens recorded.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/proc/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "settings/school/main_form.h"
#include "testkit/temp_drive.h"

namespace settings::school::testing {

struct Logged {
  std::u16string event, code, message, detail;
  bool operator==(const Logged&) const = default;
};

inline constexpr std::u16string_view kSystemFile = u"D:\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kSchoolFile = u"D:\\BXGYO\\BXI\\school41.txt";
inline constexpr std::u16string_view kUserFile = u"D:\\BXGYO\\BXI\\scrt.bxi";
inline constexpr std::u16string_view kTerminalFile = u"C:\\BX41LENV\\bxtanmatu.txt";

class SchoolForm : public ::testing::Test {
 protected:
  SchoolForm();
  ~SchoolForm() override;

  static std::string Lines(const std::vector<std::u16string>& lines);
  void WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const;
  // Creates the forms as the program's start does and shows the main form;
  // null when the start-up ended the program.
  TMainForm* Start();
  std::vector<Logged> Records() const;
  bool HasRecord(std::u16string_view event) const;
  bool Shown(std::u16string_view text) const;
  // A person types into a field (it takes the focus) and presses Enter.
  static void Type(ui::Edit& field, std::u16string_view text) { field.UserSetText(text); }
  static void Enter(ui::Control& field) { field.UserKey(0x0D, u'\r'); }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  ui::HeadlessBackend* view = nullptr;
  std::vector<std::u16string> opened;  // targets of shell::Open

 private:
  std::string oldOpener_;
};

}  // namespace settings::school::testing
