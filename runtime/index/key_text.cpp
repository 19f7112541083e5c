#include "runtime/index/key_text.h"

#include "platform/text/width.h"

namespace runtime {
namespace {

bool IsHalfWidthKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

// The second step: U+FF10..U+FF5A back to ASCII, then A-Z to a-z.
char16_t Back(char16_t c) {
  if (c >= 0xFF10 && c <= 0xFF5A) c = static_cast<char16_t>(c - 0xFEE0);
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

}  // namespace

std::u16string NormaliseKeyText(std::u16string_view text) {
  std::u16string out;
  NormaliseKeyText(text, out);
  return out;
}

void NormaliseKeyText(std::u16string_view text, std::u16string& out) {
  // Without half-width katakana (whose voiced marks combine with the unit
  // before) the width fold maps unit by unit, so both steps go in one pass.
  bool halfKana = false;
  for (char16_t c : text) halfKana = halfKana || IsHalfWidthKana(c);
  if (!halfKana) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      if (c == u' ') {
        c = u'\u3000';
      } else if (c >= 0x21 && c <= 0x7E) {
        c = static_cast<char16_t>(c - 0x21 + 0xFF01);
      }
      out[i] = Back(c);
    }
    return;
  }
  out = text::ToFullWidth(text);
  for (char16_t& c : out) c = Back(c);
}

}  // namespace runtime
