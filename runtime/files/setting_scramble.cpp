/*
 * Replaces each character by the one at the same index in the paired alphabet, the direction
 * deciding which of the two is searched.
 */
#include "runtime/files/setting_scramble.h"

namespace runtime {

std::u16string ScrambleSetting(std::u16string_view text, int direction) {
  std::u16string out(text);
  for (char16_t& c : out) {
    for (const ScramblePair& pair : kSettingScramble) {
      const std::u16string_view from = direction != 0 ? pair.plain : pair.code;
      const std::u16string_view to = direction != 0 ? pair.code : pair.plain;
      if (const size_t at = from.find(c); at != std::u16string_view::npos) {
        c = to[at];
        // `c` already holds its replacement, so later pairs must not be tried on it.
        break;
      }
    }
  }
  return out;
}

std::u16string UnscrambleSetting(std::u16string_view text, int mode) {
  return mode == 0 ? ScrambleSetting(text, 0) : std::u16string(text);
}

}  // namespace runtime
