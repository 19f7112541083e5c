// bx41syosiconvert: the Qt view, or headless when BX41_UI asks for it.
#include "convert/main_form.h"
#include "platform/ui_qt/run_program.h"
#include "runtime/frame/program_entry.h"

// The version text doubles as the build stamp.
[[gnu::used]] static const char kBuildStamps[] = "Bld.044 2019/08/08 ";

int main(int argc, char** argv) {
  return runtime::RunSuiteProgram(argc, argv, u"bx41syosiconvert", convert::CreateForms, ui_qt::RunProgram);
}
