// bx41menuindex: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "launcher/menuindex/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1026,2019/07/19$\0BBLD2026,2019/07/19$\0Bld.026 2019/07/19";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41menuindex", launcher::menuindex::CreateForms, ui_qt::RunProgram);
}
