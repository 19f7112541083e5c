// The main form of bx41skensaku and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace search::skensaku {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
};

class TItiranDialog : public ui::Form {
 public:
  explicit TItiranDialog(ui::Application& app) : ui::Form(app, u"TItiranDialog") {}
};

class TSyousaiDialog : public ui::Form {
 public:
  explicit TSyousaiDialog(ui::Application& app) : ui::Form(app, u"TSyousaiDialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace search::skensaku
