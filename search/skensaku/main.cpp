// bx41skensaku: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "search/skensaku/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1052,2019/08/15$\0BBLD2052,2019/08/15$\0Bld.052 2019/08/15";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41skensaku", search::skensaku::CreateForms, ui_qt::RunProgram);
}
