// Byte strings for test failures: readable hex, CP932 shorthand and a
// comparison that points at the first differing byte.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// "82 a0 0d 0a": two lower-case digits per byte, blank-separated, so that
// EXPECT_EQ(Hex(a), Hex(b)) shows where two byte strings part.
std::string Hex(std::string_view bytes);

// The bytes that Hex writes as "82 a0 0d 0a", for fixtures written in hex.
std::string FromHex(std::string_view hex);

// The CP932 bytes of a text (text::ToCp932).
std::string Cp932(std::u16string_view text);

// A settings or list file's bytes: each line in CP932, ended by CR LF.
std::string Cp932Lines(std::initializer_list<std::u16string_view> lines);
std::string Cp932Lines(const std::vector<std::u16string>& lines);

// EXPECT_TRUE(BytesEqual(expected, actual)): on a difference, the sizes, the
// offset of the first differing byte and a few bytes of each around it, so
// that a 4 MB block file does not flood the output.
::testing::AssertionResult BytesEqual(std::string_view expected, std::string_view actual);

}  // namespace testkit
