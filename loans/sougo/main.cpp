// bx41sougo: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "loans/sougo/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1028,2019/07/13$\0BBLD2028,2019/07/13$\0Bld.028 2019/07/13";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41sougo", loans::sougo::CreateForms, ui_qt::RunProgram);
}
