// The entry of every program: chooses the view from the environment,
// creates the application and the forms in order, runs, returns the exit
// code. BX41_UI selects the view ("headless"; "qt" or unset for the Qt
// view, which ui_qt::RunProgram provides), BX41_UI_SCRIPT names a script
// and BX41_UI_TRANSCRIPT a transcript file.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/application.h"

namespace ui {

struct ProgramInfo {
  std::u16string title;  // the application title (caption of plain messages)
};

// Creates the main form first, then the dialogs, each with
// app.CreateForm<T>(); a FormCreate that terminates stops the creation.
using FormsFactory = std::function<void(Application& app)>;

// The environment's choices.
struct ViewChoice {
  bool headless = false;
  std::string script;      // host path, empty for none
  std::string transcript;  // host path, empty for none
};
ViewChoice ViewFromEnvironment();

// The script of the program named `program`: BX41_UI_SCRIPT_<program> when
// set, otherwise BX41_UI_SCRIPT. Both are left out of the environment of
// the programs it starts (proc::SetChildVariable; the process's own
// environment is not changed), so they do not replay it: a child runs the
// script of its own variable, or none (and closes when it has nothing left
// to do).
// BX41_UI and BX41_UI_TRANSCRIPT stay, so children append to the same
// transcript.
std::string TakeScriptFromEnvironment(std::u16string_view program);

// Runs the program with `backend` (null: headless), its script taken as
// TakeScriptFromEnvironment(info.title) says. Spawns and opens are
// recorded in the transcript; a waited child makes the window active again
// when it ends. Returns the program's exit code.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const FormsFactory& factory,
               std::unique_ptr<Backend> backend = nullptr);

// The exit code of a program whose script cannot be read; it shows nothing.
inline constexpr int kUnreadableScriptExit = 2;

// The same on an application already made (tests): script and transcript
// as given, empty for none.
int RunApplication(Application& app, const ViewChoice& choice, const FormsFactory& factory);

}  // namespace ui
