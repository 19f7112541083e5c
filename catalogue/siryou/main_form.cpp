#include "catalogue/siryou/main_form.h"

namespace catalogue::siryou {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41siryou") {
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TSiryouDialog, TNbookDialog, THelpDialog, TMKwebDialog, TWeb4Dialog>(app); }

}  // namespace catalogue::siryou
