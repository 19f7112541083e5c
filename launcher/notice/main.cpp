// bx41notice: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "launcher/notice/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "Bld.004 2019/03/11";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41notice", launcher::notice::CreateForms, ui_qt::RunProgram);
}
