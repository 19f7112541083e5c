// The main form of bx41school and the dialogs it creates at start. The form
// shows the five school fields and the master account; what its handlers
// decide is in school_edit.h.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "runtime/frame/menu_form.h"
#include "settings/files/school_settings.h"
#include "settings/school/school_edit.h"
#include "settings/school/webkanri_dialog.h"

namespace settings::school {

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void OwnStartUp() override;
  void FormActivate() override;
  void OwnCloseQuery(bool& canClose) override;
  void FormCloseQuery(bool& canClose) override;

  // Handlers.
  void BBokClick();
  void EschoolnumExit();
  void N11Click();
  void N13Click();
  void N3Click();
  void N5Click();
  void N6Click();

  bool FormActive() const { return formActive_; }
  bool SchoolDirty() const { return schoolDirty_; }
  bool AccountDirty() const { return accountDirty_; }
  // Key 1 of the school settings as read at start (the sharing dialog's own school).
  int32_t LoadedSchoolNumber() const { return table_.loadedSchoolNumber; }

  ui::Label Lheading{this, u"Lheading"};
  ui::Label Lhaita{this, u"Lhaita"};
  ui::Edit Eschoolnum{this, u"Eschoolnum"};
  ui::Edit Eschoolname{this, u"Eschoolname"};
  ui::Edit Egakunen{this, u"Egakunen"};
  ui::Edit Ekumi{this, u"Ekumi"};
  ui::Edit Eninzuu{this, u"Eninzuu"};
  ui::Edit Eacount{this, u"Eacount"};
  ui::Edit Epass1{this, u"Epass1"};
  ui::Edit Epass2{this, u"Epass2"};
  ui::Label Lpassencoded{this, u"Lpassencoded"};
  ui::BitButton BBok{this, u"BBok"};
  ui::BitButton BBclose{this, u"BBclose"};

  ui::MenuItem* N1 = nullptr;
  ui::MenuItem* N11 = nullptr;
  ui::MenuItem* N13 = nullptr;
  ui::MenuItem* N12 = nullptr;
  ui::MenuItem* N3 = nullptr;
  ui::MenuItem* N4 = nullptr;
  ui::MenuItem* N5 = nullptr;
  ui::MenuItem* N6 = nullptr;
  ui::MenuItem* N7 = nullptr;
  ui::MenuItem* N8 = nullptr;
  ui::MenuItem* N9 = nullptr;
  ui::MenuItem* N10 = nullptr;
  ui::MenuItem* N14 = nullptr;
  ui::MenuItem* N15 = nullptr;

 private:
  void LayOut();
  void BuildMenus();
  void Wire();
  void EnterIn(ui::Edit& field, ui::Edit* next);
  void Epass2Enter();
  void Edited(bool school, bool account);
  // The save of 登録 or the close's Yes; true when nothing flagged is left.
  bool Save();
  SchoolFields ReadFields() const;
  void Focus(ui::Control& c) { SetActiveControl(&c); }

  SchoolTable table_;
  std::u16string storedPassword_;
  bool hasStored_ = false;
  bool formActive_ = false;
  bool schoolDirty_ = false;
  bool accountDirty_ = false;
  bool startSystemOnClose_ = false;
  bool startAccessSettingsOnClose_ = false;
  std::vector<std::unique_ptr<ui::Label>> texts_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::school
