// The ANSI code page of every settings, list and log file (CP932, through
// glibc iconv under that name, never SHIFT_JIS) and EUC-JP-MS for web pages.
// A character the code page cannot hold is written as "?" (the Unicode
// look-alikes of its own characters, such as U+301C for "～" or U+2212 for
// "－", are written as those, one way); bytes that do not
// decode become U+FFFD, one for each bad character (a lead byte whose next
// byte is no trail byte counts alone, so a comma or CR after it survives).
// Nothing aborts.
#pragma once
#include <string>
#include <string_view>

namespace text {

std::string ToCp932(std::u16string_view utf16);
std::u16string FromCp932(std::string_view bytes);

std::string ToEucJpMs(std::u16string_view utf16);
std::u16string FromEucJpMs(std::string_view bytes);

}  // namespace text
