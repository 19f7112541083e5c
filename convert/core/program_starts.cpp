/*
 * Forwards both virtual calls with their arguments unchanged and returns the callee's int, so
 * callers see its result codes directly.
 */
#include "convert/core/program_starts.h"

#include "platform/shell/open.h"

namespace convert {

int ProgramStarts::Launch(const runtime::CommandLineRow& row, const runtime::LaunchRequest& request) {
  return runtime::LaunchProgram(row, request);
}

int ProgramStarts::Open(std::u16string_view target, std::u16string_view verb) { return shell::Open(target, verb); }

}  // namespace convert
