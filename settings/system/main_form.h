// The main form of bx41system and the dialogs it creates at start. The form
// shows every system setting; what its handlers decide is in system_edit.h.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/menu_form.h"
#include "settings/files/system_settings.h"
#include "settings/system/system_edit.h"

namespace settings::system {

// The explanation dialog of "排他制御について" and "登録番号について".
class TTourokuDialog : public ui::Form {
 public:
  explicit TTourokuDialog(ui::Application& app);
  void FormActivate() override;

  // Set before the modal showing: the exclusive-control panel covers the
  // registration-number explanation.
  bool ShowExclusiveControl = false;

  // The registration-number explanation; Phaita, made after it, lies on top.
  ui::Panel Ptouroku{this, u"Ptouroku"};
  ui::Panel Phaita{this, u"Phaita"};
  ui::BitButton BBclose{this, u"BBclose"};

 private:
  std::vector<std::unique_ptr<ui::Label>> texts_;
};

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void OwnStartUp() override;
  void OwnCloseQuery(bool& canClose) override;

  // Handlers.
  void BsaveClick();
  void BhaitaClick();
  void BtestClick();
  void BinitialClick();
  void WEB1Click();
  void kono1Click();
  void LclosePrirekiClick();
  void N2Click() { Close(); }
  void N3Click() { ShowExplanation(true); }
  void N4Click() { ShowExplanation(false); }
  void RBqrvwebokClick() { SetCommunication(false); }
  void RBqrvwebnoClick() { SetCommunication(true); }
  void CBmatizikanClick();

  // The change flag of the system settings file.
  bool SettingsChanged() const { return settingsChanged_; }

  // Item labels and header.
  ui::Label Ltitle{this, u"Ltitle"};
  ui::Label Lschool{this, u"Lschool"};
  ui::Label Litem1{this, u"Litem1"}, Litem2{this, u"Litem2"}, Litem3{this, u"Litem3"},
      Litem4{this, u"Litem4"}, Litem5{this, u"Litem5"}, Litem6{this, u"Litem6"},
      Litem7{this, u"Litem7"}, Litem9{this, u"Litem9"}, Litem10{this, u"Litem10"};

  // 1. menu authentication
  ui::Panel Panel1{this, u"Panel1"};
  ui::RadioButton RBnoninsyou{&Panel1, u"RBnoninsyou"};
  ui::RadioButton RByesninsyou{&Panel1, u"RByesninsyou"};
  // 2. duplicate starts
  ui::ComboBox CBzyuuhuku{this, u"CBzyuuhuku"};
  // 3. exclusive control
  ui::ComboBox CBhaita{this, u"CBhaita"};
  ui::Label Lmatizikan{this, u"Lmatizikan"};
  ui::ComboBox CBmatizikan{this, u"CBmatizikan"};
  ui::Button Bhaita{this, u"Bhaita"};
  ui::Label Lhaitanote{this, u"Lhaitanote"};

  // 4. book barcode
  ui::Panel Panel2{this, u"Panel2"};
  ui::RadioButton RBbkstd10{&Panel2, u"RBbkstd10"}, RBbkstd7{&Panel2, u"RBbkstd7"},
      RBbkv310{&Panel2, u"RBbkv310"}, RBbkv36{&Panel2, u"RBbkv36"}, RBbkcustom{&Panel2, u"RBbkcustom"};
  ui::Label Lbktotal{&Panel2, u"Lbktotal"}, Lbktotalunit{&Panel2, u"Lbktotalunit"};
  ui::Edit Ebktotal{&Panel2, u"Ebktotal"};
  ui::Label Lbkexample{&Panel2, u"Lbkexample"};
  ui::Label Lbarexp1{&Panel2, u"Lbarexp1"}, Lbarz{&Panel2, u"Lbarz"};
  ui::Label Lbknote1{&Panel2, u"Lbknote1"}, Lbknote2{&Panel2, u"Lbknote2"}, Lbknote3{&Panel2, u"Lbknote3"};
  ui::Panel Pbkcustom{&Panel2, u"Pbkcustom"};
  ui::Label Lbkzenketa{&Pbkcustom, u"Lbkzenketa"};
  ui::Label Lbksyust{&Pbkcustom, u"Lbksyust"}, Lbksyulen{&Pbkcustom, u"Lbksyulen"};
  ui::Label Lbkkanst{&Pbkcustom, u"Lbkkanst"}, Lbkkanlen{&Pbkcustom, u"Lbkkanlen"};
  ui::Label Lbkbanst{&Pbkcustom, u"Lbkbanst"}, Lbkbanlen{&Pbkcustom, u"Lbkbanlen"};

  // 5. user barcode
  ui::Panel Panel3{this, u"Panel3"};
  ui::RadioButton RBusstd10{&Panel3, u"RBusstd10"}, RBusstd7{&Panel3, u"RBusstd7"},
      RBusv36{&Panel3, u"RBusv36"}, RBuscustom{&Panel3, u"RBuscustom"};
  ui::Label Lustotal{&Panel3, u"Lustotal"}, Lustotalunit{&Panel3, u"Lustotalunit"};
  ui::Edit Eustotal{&Panel3, u"Eustotal"};
  ui::Label Lusexample{&Panel3, u"Lusexample"};
  ui::Label Lbarexp2{&Panel3, u"Lbarexp2"}, Lbaru{&Panel3, u"Lbaru"};
  ui::Label Lusnote1{&Panel3, u"Lusnote1"}, Lusnote2{&Panel3, u"Lusnote2"}, Lusnote3{&Panel3, u"Lusnote3"},
      Lusnote4{&Panel3, u"Lusnote4"}, Lusnote5{&Panel3, u"Lusnote5"}, Lusnote6{&Panel3, u"Lusnote6"};
  ui::Panel Puscustom{&Panel3, u"Puscustom"};
  ui::Label Luszenketa{&Puscustom, u"Luszenketa"};
  ui::Label Lussyust{&Puscustom, u"Lussyust"}, Lussyulen{&Puscustom, u"Lussyulen"};
  ui::Label Lussikist{&Puscustom, u"Lussikist"}, Lussikilen{&Puscustom, u"Lussikilen"};
  ui::Label Luskanst{&Puscustom, u"Luskanst"}, Luskanlen{&Puscustom, u"Luskanlen"};
  ui::Label Lusnenst{&Puscustom, u"Lusnenst"}, Lusnenlen{&Puscustom, u"Lusnenlen"};
  ui::Label Lusbanst{&Puscustom, u"Lusbanst"}, Lusbanlen{&Puscustom, u"Lusbanlen"};
  ui::Label Lussyubetu{&Puscustom, u"Lussyubetu"}, Lusseito{&Puscustom, u"Lusseito"},
      Lussyoku{&Puscustom, u"Lussyoku"}, Lusippan{&Puscustom, u"Lusippan"};

  // 6. web data source
  ui::ComboBox CBsyozou{this, u"CBsyozou"};
  ui::Label Lsyozounote{this, u"Lsyozounote"};
  // 7. communication with the maker's web server
  ui::Panel Panel4{this, u"Panel4"};
  ui::RadioButton RBqrvwebok{&Panel4, u"RBqrvwebok"}, RBqrvwebno{&Panel4, u"RBqrvwebno"};
  ui::Button Btest{this, u"Btest"};
  ui::Label Lwebtest{this, u"Lwebtest"};
  ui::Label Lqrvnote{this, u"Lqrvnote"};
  // 9. automatic build check
  ui::Panel Panel5{this, u"Panel5"};
  ui::RadioButton RBautomenuY{&Panel5, u"RBautomenuY"}, RBautomenuN{&Panel5, u"RBautomenuN"};
  // 10. where the manual opens
  ui::Panel Panel6{this, u"Panel6"};
  ui::RadioButton RBmanWeb{&Panel6, u"RBmanWeb"}, RBmanLocal{&Panel6, u"RBmanLocal"};

  ui::Button Bsave{this, u"Bsave"};
  ui::Button Binitial{this, u"Binitial"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::Memo Mdata{this, u"Mdata"};

  // The change notes.
  ui::Panel Pkousinrireki{this, u"Pkousinrireki"};
  ui::Label Lrirekititle{&Pkousinrireki, u"Lrirekititle"}, Lrirekinote{&Pkousinrireki, u"Lrirekinote"};
  ui::Memo Mrireki{&Pkousinrireki, u"Mrireki"};
  ui::Label LclosePrireki{&Pkousinrireki, u"LclosePrireki"};

  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

  ui::MenuItem* N2 = nullptr;
  ui::MenuItem* N3 = nullptr;
  ui::MenuItem* N4 = nullptr;
  ui::MenuItem* WEB1 = nullptr;
  ui::MenuItem* N6 = nullptr;
  ui::MenuItem* N8 = nullptr;
  ui::MenuItem* N9 = nullptr;
  ui::MenuItem* kono1 = nullptr;
  ui::MenuItem* N11 = nullptr;

 private:
  void LayOut();
  void LayOutBarcodes();
  void BuildMenus();
  void Wire();
  // A person's edit of a setting.
  void Edited();
  // The settings the controls show; fields the form does not show come
  // from the file as loaded.
  SystemSettings ReadControls() const;
  // The file's settings into the controls; no handler counts it as an edit.
  void ShowSettings(const SystemSettings& s);
  void ShowLayout(Barcode barcode, const SystemSettings& s);
  void ShowBarcodePattern(Barcode barcode);
  void ChooseKind(Barcode barcode, int32_t kind);
  void SetCommunication(bool disabled);
  void ShowExplanation(bool exclusiveControl);
  // The save of the button or the close; true when written.
  bool Save(std::u16string_view failureEvent);

  SystemSettings loaded_;
  bool settingsChanged_ = false;
  bool loading_ = false;
  std::vector<std::unique_ptr<ui::Label>> captions_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::system
