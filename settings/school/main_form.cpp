#include "settings/school/main_form.h"

namespace settings::school {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41school") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TWebkanriDialog>(app); }

}  // namespace settings::school
