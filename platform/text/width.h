// Half-width and full-width folding as the platform did it for Japanese:
// ASCII U+0021..U+007E and the blank against U+FF01..U+FF5E and U+3000;
// half-width katakana against full-width katakana, voiced and semi-voiced
// marks combined ("ｶﾞ" <-> "ガ", "ﾊﾟ" <-> "パ", "ｳﾞ" <-> "ヴ"); a mark with no
// combined form stands alone as "゛" or "゜". Other characters (hiragana,
// kanji, katakana without a half-width form) pass unchanged.
#pragma once
#include <string>
#include <string_view>

namespace text {

std::u16string ToFullWidth(std::u16string_view s);
std::u16string ToHalfWidth(std::u16string_view s);

}  // namespace text
