#include "search/skensaku/main_form.h"

namespace search::skensaku {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41skensaku") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TItiranDialog, TSyousaiDialog>(app); }

}  // namespace search::skensaku
