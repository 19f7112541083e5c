// bx41message: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "loans/message/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "Bld.016 2019/06/27";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41message", loans::message::CreateForms, ui_qt::RunProgram);
}
