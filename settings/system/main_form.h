// The main form of bx41system and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace settings::system {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
  void OwnStartUp() override;
};

class TTourokuDialog : public ui::Form {
 public:
  explicit TTourokuDialog(ui::Application& app) : ui::Form(app, u"TTourokuDialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::system
