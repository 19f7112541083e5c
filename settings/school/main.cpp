// bx41school: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "settings/school/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1048,2019/06/26$\0BBLD2048,2019/06/26$\0Bld.048 2019/06/26";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41school", settings::school::CreateForms, ui_qt::RunProgram);
}
