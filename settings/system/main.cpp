// bx41system: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "settings/system/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1026,2019/07/18$\0BBLD2026,2019/07/18$\0Bld.026 2019/07/18";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41system", settings::system::CreateForms, ui_qt::RunProgram);
}
