// The main form of bx41tanmatu and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace settings::tanmatu {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
};

class TBKDialog : public ui::Form {
 public:
  explicit TBKDialog(ui::Application& app) : ui::Form(app, u"TBKDialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::tanmatu
