// A small program of the tests: a main form with one control of each common
// kind and a dialog it shows modally. Its handlers write what they saw into
// `events`, and Bshow reports the state in a message box, so a test reads
// the behaviour from the model or from a transcript.
#pragma once
#include <string>
#include <vector>

#include "platform/text/string_list.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/resize_kit.h"

namespace ui_sample {

class TSubDialog : public ui::Form {
 public:
  explicit TSubDialog(ui::Application& app);
  void FormActivate() override;

  ui::Label Lprompt{this, u"Lprompt"};
  ui::Edit Ename{this, u"Ename"};
  ui::Button Bok{this, u"Bok"};
  ui::Button Bcancel{this, u"Bcancel"};
  int activations = 0;
};

class TMainForm : public ui::Form {
 public:
  explicit TMainForm(ui::Application& app);
  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;

  void Log(std::u16string e) { events.push_back(std::move(e)); }
  std::u16string StateText() const;
  // The memo, the ticks, the grid's cell and the combo's choice.
  std::u16string DetailText() const;

  ui::MainMenu MainMenu1{this, u"MainMenu1"};
  ui::MenuItem& N1;
  ui::MenuItem& N2;
  ui::Label Ltitle{this, u"Ltitle"};
  ui::Label Lcount{this, u"Lcount"};
  ui::Edit Ename{this, u"Ename"};
  ui::CheckBox CBflag{this, u"CBflag"};
  ui::RadioButton RBa{this, u"RBa"};
  ui::RadioButton RBb{this, u"RBb"};
  ui::ComboBox CBkind{this, u"CBkind"};
  ui::ListBox LBnames{this, u"LBnames"};
  ui::Panel Pbox{this, u"Pbox"};
  ui::Button Binner{&Pbox, u"Binner"};
  ui::Button Bopen{this, u"Bopen"};
  ui::Button Bask{this, u"Bask"};
  ui::Button Bshow{this, u"Bshow"};
  ui::StringGrid SGdata{this, u"SGdata"};
  ui::Memo Mnote{this, u"Mnote"};
  ui::CheckListBox CLBopts{this, u"CLBopts"};
  ui::Button Bdetail{this, u"Bdetail"};
  ui::StatusBar SBhelp{this, u"SBhelp"};
  ui::Timer Timer1{this, u"Timer1"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};
  text::StringList LBkari;  // a hidden work list

  std::vector<std::u16string> events;
  int activations = 0, ticks = 0, changes = 0;
  bool refuseClose = false;
  bool terminateAtCreate = false;
  int dialogResult = -1;
  std::u16string answerText;
};

// Creates the main form and the dialog, in that order.
void CreateForms(ui::Application& app);

}  // namespace ui_sample
