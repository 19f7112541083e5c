// bx41tanmatu: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "settings/tanmatu/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1036,2019/08/08$\0BBLD2036,2019/08/08$\0Bld.036 2019/08/08";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41tanmatu", settings::tanmatu::CreateForms, ui_qt::RunProgram);
}
