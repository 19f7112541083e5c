// The main form of bx41siryou and the dialogs it creates at start.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/menu_form.h"

namespace catalogue::siryou {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
};

class TSiryouDialog : public ui::Form {
 public:
  explicit TSiryouDialog(ui::Application& app) : ui::Form(app, u"TSiryouDialog") {}
};

class TNbookDialog : public ui::Form {
 public:
  explicit TNbookDialog(ui::Application& app) : ui::Form(app, u"TNbookDialog") {}
};

class THelpDialog : public ui::Form {
 public:
  explicit THelpDialog(ui::Application& app) : ui::Form(app, u"THelpDialog") {}
};

class TMKwebDialog : public ui::Form {
 public:
  explicit TMKwebDialog(ui::Application& app) : ui::Form(app, u"TMKwebDialog") {}
};

class TWeb4Dialog : public ui::Form {
 public:
  explicit TWeb4Dialog(ui::Application& app) : ui::Form(app, u"TWeb4Dialog") {}
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace catalogue::siryou
