// The stand-in program, installed under the name of each menu program
// outside this system.
#include "platform/proc/command_line.h"
#include "platform/ui_qt/run_program.h"
#include "tools/standin/standin_form.h"

int main(int argc, char** argv) {
  proc::SetArguments(argc, argv);
  std::u16string program = standin::ProgramName(argc > 0 ? argv[0] : nullptr);
  std::u16string args;
  for (const std::u16string& a : proc::Arguments()) args += (args.empty() ? u"" : u" ") + a;
  standin::RecordStart(ui::ViewFromEnvironment().transcript, program, args);
  return ui_qt::RunProgram(argc, argv, {program}, [&](ui::Application& app) {
    app.CreateForm<standin::TMainForm>(program, args);
  });
}
