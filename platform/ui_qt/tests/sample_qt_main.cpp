// The sample program of the tests with the Qt view.
#include "platform/ui/tests/sample_forms.h"
#include "platform/ui_qt/run_program.h"

int main(int argc, char** argv) {
  return ui_qt::RunProgram(argc, argv, {u"ui_sample"}, ui_sample::CreateForms);
}
