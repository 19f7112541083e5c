// The system settings program in this process, headless, on a temporary
// drive: its forms created as at start with the menu number 15.
#pragma once
#include <gtest/gtest.h>

#include "settings/system/main_form.h"
#include "testkit/form_program.h"

namespace settings::system::testing {

using Logged = testkit::LoggedRecord;

inline constexpr std::u16string_view kSystemFile = u"D:\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kSchoolFile = u"D:\\BXGYO\\BXI\\school41.txt";

class SystemForm : public ::testing::Test, protected testkit::FormProgram {
 protected:
  SystemForm();
  // Creates the forms as the program's start does; the main form, or null
  // when the start-up ended the program.
  TMainForm* Start();
};

}  // namespace settings::system::testing
