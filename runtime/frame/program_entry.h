// The process entry of every program: the command line kept for the
// program, the single-instance guard with the program's name and message,
// then the forms in order through the view's entry helper. Inline, as it
// names the window layer (see menu_form.h).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/proc/command_line.h"
#include "platform/proc/named_mutex.h"
#include "platform/ui/run_program.h"
#include "runtime/services/program_profile.h"
#include "runtime/files/result.h"

namespace runtime {

// ui::RunProgram or ui_qt::RunProgram.
using ViewEntry = int (*)(int argc, char** argv, const ui::ProgramInfo& info, const ui::FormsFactory& factory);

// kNormalExit after a normal run, kAlreadyRunningExit when another instance
// holds the program's name (its message shown with the stop icon);
// kUnknownProgramExit for a name of no program, its message on the standard
// error (result.h). A guard that cannot be made lets
// the program run unguarded. The guard is held until the process ends.
inline int RunSuiteProgram(int argc, char** argv, std::u16string_view program, const ui::FormsFactory& forms,
                           ViewEntry view) {
  proc::SetArguments(argc, argv);
  if (FindProfile(program) == nullptr) {
    std::fprintf(stderr, "%s\n", UnknownProgramMessage(program).c_str());
    return kUnknownProgramExit;
  }
  const ProgramProfile& profile = ProfileOf(program);
  ui::ProgramInfo info{std::u16string(profile.program)};
  proc::NamedMutex guard;
  if (!profile.instanceName.empty() &&
      proc::NamedMutex::Acquire(profile.instanceName, guard) == proc::kHeldElsewhere) {
    return view(argc, argv, info, [&profile](ui::Application& app) {
      app.MessageBox(profile.instanceMessage, kInstanceCaption, ui::Buttons::kOk, ui::Icon::kStop);
      app.Terminate(kAlreadyRunningExit);
    });
  }
  return view(argc, argv, info, forms);
}

}  // namespace runtime
