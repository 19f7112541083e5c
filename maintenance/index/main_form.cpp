#include "maintenance/index/main_form.h"

namespace maintenance::index {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41mkindex") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace maintenance::index
