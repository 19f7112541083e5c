#include "loans/sougo/main_form.h"

namespace loans::sougo {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41sougo") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TKasiDialog>(app); }

}  // namespace loans::sougo
