// The main form of bx41school and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace settings::school {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
};

class TWebkanriDialog : public ui::Form {
 public:
  explicit TWebkanriDialog(ui::Application& app) : ui::Form(app, u"TWebkanriDialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::school
