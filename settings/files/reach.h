// Why a settings program cannot reach a file of the drive, in words the
// person at the terminal can act on: the program folder on no drive, a
// drive the drive map does not name or whose folder is gone, a missing
// folder or file, or the system's own message.
#pragma once
#include <string>
#include <string_view>

namespace settings {

// Empty when the file is there to be read and written.
std::u16string WhyNotReached(std::u16string_view winPath);

// `message`, then the reason of `winPath` on lines of its own when one is
// found: what a program shows before it ends for want of the file.
std::u16string WithReason(std::u16string_view message, std::u16string_view winPath);

}  // namespace settings
