#include "launcher/menu/main_form.h"

namespace launcher::menu {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41menu") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::menu
