// The sample program of the tests, headless only.
#include "platform/ui/run_program.h"
#include "platform/ui/tests/sample_forms.h"

int main(int argc, char** argv) {
  return ui::RunProgram(argc, argv, {u"ui_sample"}, ui_sample::CreateForms);
}
