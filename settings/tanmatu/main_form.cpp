#include "settings/tanmatu/main_form.h"

namespace settings::tanmatu {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41tanmatu") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TBKDialog>(app); }

}  // namespace settings::tanmatu
