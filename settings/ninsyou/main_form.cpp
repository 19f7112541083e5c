#include "settings/ninsyou/main_form.h"

namespace settings::ninsyou {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41ninsyou") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace settings::ninsyou
