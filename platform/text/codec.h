// The ANSI code page of every settings, list and log file (CP932, through
// glibc iconv under that name, never SHIFT_JIS) and EUC-JP-MS for web pages.
// A character the code page cannot hold is written as "?"; bytes that do not
// decode become U+FFFD. Nothing aborts.
#pragma once
#include <string>
#include <string_view>

namespace text {

std::string ToCp932(std::u16string_view utf16);
std::u16string FromCp932(std::string_view bytes);

std::string ToEucJpMs(std::u16string_view utf16);
std::u16string FromEucJpMs(std::string_view bytes);

}  // namespace text
