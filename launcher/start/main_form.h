// The main form of bx41start and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace launcher::start {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
  void OwnStartUp() override;
  // The hand-over to the launcher the terminal settings name.
  void BstartClick();

  ui::Button Bstart{this, u"Bstart"};
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace launcher::start
