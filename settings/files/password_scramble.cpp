/*
 * Adds or subtracts a fixed offset per character position through one helper, so scrambling and
 * unscrambling stay exact inverses.
 */
#include "settings/files/password_scramble.h"

namespace settings {
namespace {

std::u16string Shift(std::u16string_view in, int sign) {
  std::u16string out(in);
  for (size_t i = 0; i < out.size() && i < kScrambledLength; ++i) {
    // The sum is taken as int and cut to 16 bits, so it wraps both ways: U+0041 at index 0 becomes
    // 0xE3E8.
    out[i] = static_cast<char16_t>(static_cast<uint16_t>(out[i]) +
                                   sign * static_cast<int>(kPasswordOffsets[i]));
  }
  return out;
}

}  // namespace

std::u16string ScramblePassword(std::u16string_view password) { return Shift(password, 1); }

std::u16string UnscramblePassword(std::u16string_view scrambled) { return Shift(scrambled, -1); }

bool IsStorablePassword(std::u16string_view password) {
  for (char16_t c : password) {
    if (c < u'\u0021' || c > u'\u007E') return false;
  }
  return true;
}

}  // namespace settings
