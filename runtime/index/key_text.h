// The fold every index key and search key goes through before the key
// rules cut it, so that a record and a query meet on the same text.
#pragma once
#include <string>
#include <string_view>

namespace runtime {

// Everything to full width first (half-width katakana with their voiced
// marks combined), then U+FF10..U+FF5A back to ASCII and A-Z to a-z. So
// digits, letters and the signs from ":" to "@" and "[" to "`" end up
// half-width, while "！".."／", "｛｜｝～" and the blank (U+3000) stay full.
std::u16string NormaliseKeyText(std::u16string_view text);
// The same into `out`, whose buffer is kept from text to text (`text` must
// not be a view of `out`).
void NormaliseKeyText(std::u16string_view text, std::u16string& out);

}  // namespace runtime
