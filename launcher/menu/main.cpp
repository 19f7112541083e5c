// bx41menu: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "launcher/menu/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1028,2019/06/25$\0BBLD2028,2019/06/25$\0Bld.028 2019/06/25";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41menu", launcher::menu::CreateForms, ui_qt::RunProgram);
}
