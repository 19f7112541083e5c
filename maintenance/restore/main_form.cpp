#include "maintenance/restore/main_form.h"

namespace maintenance::restore {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41restore") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TSyosiKobetuDialog, TCmdDialog>(app); }

}  // namespace maintenance::restore
