// Numbers read the C way: optional leading blanks, optional sign, decimal
// digits up to the first other character; 0 when there is no digit. The
// value is clamped to the 32-bit range.
#pragma once
#include <cstdint>
#include <string_view>

namespace text {

int32_t ToIntC(std::u16string_view s);

}  // namespace text
