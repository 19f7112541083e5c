#include "launcher/menuindex/main_form.h"

namespace launcher::menuindex {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41menuindex") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::menuindex
