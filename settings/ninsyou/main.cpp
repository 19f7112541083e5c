// bx41ninsyou: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "settings/ninsyou/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1018,2019/08/07$\0BBLD2018,2019/07/19$\0Bld.018 2019/07/19";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41ninsyou", settings::ninsyou::CreateForms, ui_qt::RunProgram);
}
