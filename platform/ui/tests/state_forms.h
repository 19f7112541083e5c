// A form of the tests with one control of every kind, each in a state of
// its own (colours, masks, hidden parents, multi-selections), and a dialog
// it shows modally. The `state` tests read them in both views.
#pragma once
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"

namespace ui_sample {

class TStateDialog : public ui::Form {
 public:
  explicit TStateDialog(ui::Application& app);
  ui::Label Lnote{this, u"Lnote"};
  ui::Button Bok{this, u"Bok"};
};

class TStateForm : public ui::Form {
 public:
  explicit TStateForm(ui::Application& app);

  ui::MainMenu MainMenu1{this, u"MainMenu1"};
  ui::MenuItem& N1;
  ui::MenuItem& N11;
  ui::MenuItem& N2;
  ui::MenuItem& N21;
  ui::Label Lschool{this, u"Lschool"};
  ui::Label Lplain{this, u"Lplain"};
  ui::Edit Ename{this, u"Ename"};
  ui::Edit Epass{this, u"Epass"};
  ui::Memo Mnote{this, u"Mnote"};
  ui::Button Bgo{this, u"Bgo"};
  ui::Button Bsave{this, u"Bsave"};
  ui::BitButton BBopen{this, u"BBopen"};
  ui::CheckBox CBflag{this, u"CBflag"};
  ui::Panel Pradio{this, u"Pradio"};
  ui::RadioButton RBa{&Pradio, u"RBa"};
  ui::RadioButton RBb{&Pradio, u"RBb"};
  ui::RadioGroup RGkind{this, u"RGkind"};
  ui::ComboBox CBkind{this, u"CBkind"};
  ui::ListBox LBnames{this, u"LBnames"};
  ui::CheckListBox CLBdays{this, u"CLBdays"};
  ui::StringGrid SGdata{this, u"SGdata"};
  ui::Panel Phidden{this, u"Phidden"};
  ui::Button Binner{&Phidden, u"Binner"};
  ui::GroupBox GBopt{this, u"GBopt"};
  ui::PageControl PCmain{this, u"PCmain"};
  ui::TabSheet TSgeneral{&PCmain, u"TSgeneral"};
  ui::TabSheet TSdetail{&PCmain, u"TSdetail"};
  ui::Label Ldetail{&TSdetail, u"Ldetail"};
  ui::ProgressBar PBwork{this, u"PBwork"};
  ui::StatusBar SBhelp{this, u"SBhelp"};
  ui::StatusBar SBparts{this, u"SBparts"};
  ui::MonthCalendar MCday{this, u"MCday"};
  ui::DatePicker DPday{this, u"DPday"};
  ui::Image Iphoto{this, u"Iphoto"};
  int clicks = 0;
};

// The state form, then its dialog.
void CreateStateForms(ui::Application& app);

}  // namespace ui_sample
