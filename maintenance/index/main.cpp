// bx41mkindex: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "maintenance/index/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1034,2019/07/18$\0BBLD2034,2019/07/18$\0Bld.034 2019/07/18 ";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41mkindex", maintenance::index::CreateForms, ui_qt::RunProgram);
}
