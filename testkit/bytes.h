// Byte strings for test failures: readable hex and CP932 shorthand.
#pragma once
#include <string>
#include <string_view>

namespace testkit {

// "82 a0 0d 0a": two lower-case digits per byte, blank-separated, so that
// EXPECT_EQ(Hex(a), Hex(b)) shows where two byte strings part.
std::string Hex(std::string_view bytes);

// The CP932 bytes of a text (text::ToCp932).
std::string Cp932(std::u16string_view text);

}  // namespace testkit
