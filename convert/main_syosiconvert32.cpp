// bx41syosiconvert32: the Qt view, or headless when BX41_UI asks for it.
#include "convert/main_form.h"
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"

// The version text doubles as the build stamp.
[[gnu::used]] static const char kBuildStamps[] = "Bld.026 2017/10/26 ";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41syosiconvert32", convert::CreateForms32, ui_qt::RunProgram);
}
