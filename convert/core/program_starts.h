// The one seam through which the converters start other programs and open
// the manual: runtime::LaunchProgram and shell::Open in the program, a
// recording double in tests.
#pragma once
#include <string_view>

#include "runtime/frame/launch.h"

namespace convert {

class ProgramStarts {
 public:
  virtual ~ProgramStarts() = default;
  // As runtime::LaunchProgram of the row.
  virtual int Launch(const runtime::CommandLineRow& row, const runtime::LaunchRequest& request);
  // As shell::Open.
  virtual int Open(std::u16string_view target, std::u16string_view verb);
};

}  // namespace convert
