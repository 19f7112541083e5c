#include "loans/message/main_form.h"

namespace loans::message {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41message") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace loans::message
