// The main form of bx41sougo and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace loans::sougo {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
};

class TKasiDialog : public ui::Form {
 public:
  explicit TKasiDialog(ui::Application& app) : ui::Form(app, u"TKasiDialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace loans::sougo
