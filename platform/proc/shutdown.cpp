/*
 * Splits the command from the environment at blanks and tabs, waits for it, and turns a nonzero
 * exit, a signal or a failed start into kShutdownFailed.
 */
#include "platform/proc/shutdown.h"

#include <cstdlib>

#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"

namespace proc {

int RequestShutdown() {
  const char* command = std::getenv("BX41_SHUTDOWN_COMMAND");
  if (command == nullptr) return kShutdownNotAvailable;
  const std::vector<std::u16string> argv = SplitArguments(text::FromUtf8(command));
  if (argv.empty()) return kShutdownNotAvailable;
  return StartCommand(LaunchMode::Wait, argv) == 0 ? 0 : kShutdownFailed;
}

}  // namespace proc
