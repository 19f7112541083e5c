// The school settings program in this process, headless, on a temporary
// drive: its forms created as at start with "14".
#pragma once
#include <gtest/gtest.h>

#include "settings/school/main_form.h"
#include "testkit/form_program.h"

namespace settings::school::testing {

using Logged = testkit::LoggedRecord;

inline constexpr std::u16string_view kSystemFile = u"D:\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kSchoolFile = u"D:\\BXGYO\\BXI\\school41.txt";
inline constexpr std::u16string_view kUserFile = u"D:\\BXGYO\\BXI\\scrt.bxi";
inline constexpr std::u16string_view kTerminalFile = u"C:\\BX41LENV\\bxtanmatu.txt";

class SchoolForm : public ::testing::Test, protected testkit::FormProgram {
 protected:
  SchoolForm() : testkit::FormProgram("bx41school", "14", text::DateTime{2026, 4, 6, 9, 0, 0, 0}) {}

  // Creates the forms as the program's start does and shows the main form;
  // null when the start-up ended the program.
  TMainForm* Start();
  // A person types into a field (it takes the focus) and presses Enter.
  static void Type(ui::Edit& field, std::u16string_view text) { field.UserSetText(text); }
  static void Enter(ui::Control& field) { field.UserKey(0x0D, u'\r'); }
};

}  // namespace settings::school::testing
