// bx41start: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "launcher/start/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1054,2019/08/11$\0BBLD2054,2019/08/11$\0Bld.054 2019/08/11";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41start", launcher::start::CreateForms, ui_qt::RunProgram);
}
