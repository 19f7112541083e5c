// Finding text: first occurrence, positions from 1 in UTF-16 units, 0 when
// absent. An empty text is contained nowhere, so a search for it never loops.
// Also the small text helpers every caller needs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Position from 1 of the first occurrence of needle at or after position
// `from` (1-based; below 1 reads as 1); 0 when absent, when needle is empty
// or when `from` lies past the end.
int Pos(std::u16string_view needle, std::u16string_view haystack, int from = 1);
bool Contains(std::u16string_view haystack, std::u16string_view needle);

// Substring from a 1-based position, clamped to the text (Copy of the class
// library: Copy(s, 0, n) acts as Copy(s, 1, n)); empty for count <= 0.
std::u16string Copy(std::u16string_view s, int pos, int count);

std::u16string Trim(std::u16string_view s);       // blanks and controls <= U+0020
std::u16string LowerAscii(std::u16string_view s);
std::u16string UpperAscii(std::u16string_view s);

std::u16string IntToText(int64_t value);
// True for a text of one or more ASCII digits and nothing else.
bool AllDigits(std::u16string_view s);
// Decimal, left-padded with zeros to `width` digits (a sign stays in front:
// -5 at 3 gives "-005"); a longer number is never cut.
std::u16string ZeroPad(int64_t value, int width);

}  // namespace text
