// UTF-16 text in memory and its UTF-8 and UTF-16LE forms at the boundaries
// (host paths, the terminal, Qt, catalogue records). Never throws: invalid
// input becomes U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace text {

std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// UTF-16LE bytes without a byte-order mark; an odd last byte becomes U+FFFD.
// Unpaired surrogates are kept as they are, so a record read and written
// back keeps its bytes (ToUtf8 replaces them).
std::u16string FromUtf16Le(std::string_view bytes);
std::string ToUtf16Le(std::u16string_view utf16);

}  // namespace text
