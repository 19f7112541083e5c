// The finder's search, with no window: the width fold, the character
// classes, the keywords cut from a typed purpose, and the rating and
// ranking of the menu index lines. The form only shows what these give.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::menuindex {

inline constexpr int kMaxKeywords = 200;
inline constexpr int kMaxKeptLines = 200;
inline constexpr int kMaxResults = 20;
inline constexpr int kButtonCount = 9;
inline constexpr int kHighestScoredMenu = 99;

// Match modes, as the radio buttons RBitti100, RBitti75 and RBor give them.
enum class MatchMode { kAll = 0, kHigh = 1, kAny = 2 };

// A..Z and the full-width digits and letters become a..z and 0..9; every
// other unit stays.
std::u16string NormaliseWidth(std::u16string_view text);

// One class character per unit: "0" other, "1" digit, "2" Latin,
// "3" katakana, "4" hiragana, "5" kanji (the finder's own table).
std::u16string ClassifyCharacters(std::u16string_view text);

// The keywords of a (normalised) purpose: runs of Latin, katakana and kanji
// cut where the class changes among them, blank-separated. The same
// keywords joined by "/" are appended to `display`.
std::u16string ExtractKeywords(std::u16string_view text, std::u16string& display);

// The keyword text split at "/", blanks, "，", "／" and "　" into at most
// 200 words. The count, or -1 for an empty text.
int SplitSearchWords(std::u16string_view keywords, std::vector<std::u16string>& words);

// A search over the index (`index[0]` is the edition label, the other
// lines normalised): the menu numbers of the result list, best first, at
// most 20. `keywordCount` is SplitSearchWords' count (below 1: no
// keyword, no result).
struct Ranking {
  int keywordCount = -1;
  std::vector<int32_t> menus;
};
Ranking RankMenus(const std::vector<std::u16string>& index, std::u16string_view keywords, MatchMode mode);

}  // namespace launcher::menuindex
