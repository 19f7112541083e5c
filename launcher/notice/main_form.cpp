#include "launcher/notice/main_form.h"

namespace launcher::notice {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41notice") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::notice
