#include "settings/system/main_form.h"

#include "runtime/settings_readers.h"

namespace settings::system {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41system") {
}

// Until the program's own loaders come, the system settings are read by the
// reference rules so that the update offer knows its two flags.
void TMainForm::OwnStartUp() {
  runtime::ReadSystemSettings(Skeleton().Services());
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TTourokuDialog>(app); }

}  // namespace settings::system
