/*
 * Readies the form tests by putting a C: file and a school file on the drive before Start creates
 * the forms, leaving the system file to each test.
 */
#include "settings/system/tests/form_fixture.h"

namespace settings::system::testing {

SystemForm::SystemForm() : testkit::FormProgram("bx41system", "15", text::DateTime{2026, 4, 6, 9, 0, 0, 0}) {
  WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,3", u"2,0"});
  WriteLines(kSchoolFile, {u"1,7", u"2,テスト小学校"});
}

TMainForm* SystemForm::Start() {
  CreateForms(*app);
  if (app->Terminated()) return nullptr;
  auto* form = static_cast<TMainForm*>(app->MainForm());
  form->Show();
  return form;
}

}  // namespace settings::system::testing
