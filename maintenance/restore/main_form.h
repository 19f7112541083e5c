// The main form of bx41restore and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace maintenance::restore {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
};

class TSyosiKobetuDialog : public ui::Form {
 public:
  explicit TSyosiKobetuDialog(ui::Application& app) : ui::Form(app, u"TSyosiKobetuDialog") {}
};

class TCmdDialog : public ui::Form {
 public:
  explicit TCmdDialog(ui::Application& app) : ui::Form(app, u"TCmdDialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace maintenance::restore
