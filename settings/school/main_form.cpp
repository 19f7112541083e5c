#include "settings/school/main_form.h"

#include "runtime/settings_readers.h"

namespace settings::school {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41school") {
}

// Until the program's own loaders come, the system settings are read by the
// reference rules so that the update offer knows its two flags.
void TMainForm::OwnStartUp() {
  runtime::ReadSystemSettings(Skeleton().Services());
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TWebkanriDialog>(app); }

}  // namespace settings::school
