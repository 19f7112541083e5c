// The forced shutdown after a run: only a command the installation names
// in BX41_SHUTDOWN_COMMAND (split at blanks, run without a shell) is run.
#pragma once

namespace proc {

inline constexpr int kShutdownFailed = -1;        // the command did not start or failed
inline constexpr int kShutdownNotAvailable = -2;  // no command configured

// 0 when the configured command ran and exited with 0.
int RequestShutdown();

}  // namespace proc
