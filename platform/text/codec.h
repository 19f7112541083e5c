// The ANSI code page of every settings, list and log file (CP932, through
// glibc iconv under that name, never SHIFT_JIS) and EUC-JP-MS for web pages.
// A character the code page cannot hold is written as "?" (the Unicode
// look-alikes of its own characters, such as U+301C for "～" or U+2212 for
// "－", are written as those, one way); bytes that do not
// decode become U+FFFD, one for each bad character (a lead byte whose next
// byte is no trail byte counts alone, so a comma or CR after it survives).
// Nothing aborts.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

std::string ToCp932(std::u16string_view utf16);
std::u16string FromCp932(std::string_view bytes);

// Decodes into `out`, which has room for bytes.size() units, the same units
// as FromCp932; the count written, or kNoCp932Table when the system's codec
// gave no table (then FromCp932 takes the codec's own loop). `clean` is
// false when a unit is U+0000 or U+FFFD.
inline constexpr size_t kNoCp932Table = static_cast<size_t>(-1);
size_t DecodeCp932Units(std::string_view bytes, char16_t* out, bool& clean);

// The codec's own loop, which FromCp932 answers from a table made by it.
std::u16string FromCp932ByCodec(std::string_view bytes);

std::string ToEucJpMs(std::u16string_view utf16);
std::u16string FromEucJpMs(std::string_view bytes);

}  // namespace text
