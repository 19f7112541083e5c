// The stand-in for the menu programs of the suite outside this system: one
// program installed under each of their names. It says which program it
// stands for and what it was started with; as one of the three launchers it
// offers a button for each menu program of this system.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace standin {

// The name a stand-in runs under: argv[0]'s file name without a folder.
std::u16string ProgramName(const char* argv0);
bool IsLauncher(std::u16string_view program);

class TMainForm : public ui::Form {
 public:
  TMainForm(ui::Application& app, std::u16string program, std::u16string commandLine);
  // Starts a menu program as a launcher does: by its number, waiting. The
  // window paints while it waits; its buttons are disabled meanwhile, so a
  // click then is refused rather than held until the menu ends.
  void StartMenu(int32_t menuId);
  bool Waiting() const { return waiting_; }

  ui::Label Lprogram{this, u"Lprogram"};
  ui::Label Largs{this, u"Largs"};
  // The collection statistics started by a converter ("56 cvt"): a click
  // stands for a complete count, writes the record state files of the
  // catalogue and then the count's marker.
  std::unique_ptr<ui::Button> Bztoukei;
  std::vector<std::unique_ptr<ui::Button>> menuButtons;

 private:
  std::u16string program_;
  bool waiting_ = false;
};

// {"event":"standin","program":..,"args":..} appended to the transcript
// file, when there is one.
void RecordStart(const std::string& transcript, std::u16string_view program, std::u16string_view args);

}  // namespace standin
