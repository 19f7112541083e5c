/*
 * Creates the forms, then tests for termination before the main form is fetched and shown.
 */
#include "settings/school/tests/form_fixture.h"

namespace settings::school::testing {

TMainForm* SchoolForm::Start() {
  CreateForms(*app);
  if (app->Terminated()) return nullptr;
  auto* form = static_cast<TMainForm*>(app->MainForm());
  form->Show();
  return form;
}

}  // namespace settings::school::testing
