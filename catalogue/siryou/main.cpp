// bx41siryou: the Qt view, or headless when BX41_UI asks for it.
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"
#include "catalogue/siryou/main_form.h"

// The build stamps the menu manager finds in the program file.
[[gnu::used]] static const char kBuildStamps[] = "BBLD1042,2019/08/26$\0BBLD2042,2019/08/26$\0Bld.042 2019/08/26";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41siryou", catalogue::siryou::CreateForms, ui_qt::RunProgram);
}
