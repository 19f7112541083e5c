// The scrambled form of the passwords in the user file \BXGYO\BXI\scrt.bxi.
// Every reader and writer of that file uses this one table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

inline constexpr size_t kScrambledLength = 20;

// One offset per character position 1..20. Each lies in 0xDFDF..0xE6D9, so
// that U+0021..U+007E land in U+E000..U+E757, the user-defined characters
// that CP932 holds (F040..F9FC): a scrambled printable password survives the
// ANSI file and holds no comma, blank or double quote to break its line.
inline constexpr std::array<uint16_t, kScrambledLength> kPasswordOffsets = {
    0xE3A7, 0xE05B, 0xE5F1, 0xE1C4, 0xE6B2, 0xE02E, 0xE4D9, 0xE287, 0xE61D, 0xE13A,
    0xE55E, 0xDFF3, 0xE3E8, 0xE0C9, 0xE69A, 0xE24B, 0xE4A0, 0xE176, 0xE52F, 0xE30D,
};

// Positions 1..20 shifted by their offsets modulo 65536; later code units
// unchanged. Same length as the argument.
std::u16string ScramblePassword(std::u16string_view password);
std::u16string UnscramblePassword(std::u16string_view scrambled);

// Whether the writers take the password: printable ASCII U+0021..U+007E only
// (the empty password included).
bool IsStorablePassword(std::u16string_view password);

}  // namespace settings
