/*
 * Folds key text to one spelling: after widening, U+FF10 to U+FF5A drop to ASCII, so U+FF21
 * becomes "A", then "a".
 */
#include "runtime/key_text.h"

#include "platform/text/width.h"

namespace runtime {

std::u16string NormaliseKeyText(std::u16string_view text) {
  std::u16string out = text::ToFullWidth(text);
  for (char16_t& c : out) {
    if (c >= 0xFF10 && c <= 0xFF5A) c = static_cast<char16_t>(c - 0xFEE0);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

}  // namespace runtime
