// The rows of the provisional hit list LBitiran from the hit lists: ordered
// by match rate, registration number or title, the score shown as a
// percentage, the match-rate limit and the MaxHits cut; and the second
// search that narrows the rows by a text of the records. Knows no window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/skensaku/index_search.h"

namespace search::skensaku {

inline constexpr int kOrderByRate = 0, kOrderByNumber = 1, kOrderByTitle = 2;

// The title padded with U+3000 to 14 units, or cut to 14.
std::u16string TitleSortKey(std::u16string_view title);
// "0500" as " 50 ": a leading 0 and the last digit become blanks.
std::u16string DisplayedScore(std::u16string_view perMille);
// The rows for the order (any other value is the match-rate order).
std::vector<std::u16string> OrderHits(const HitLists& hits, int order, int32_t matchRateLimit, int32_t maxHits);
// The registration number of a row of that order; -1 for a row of 2
// fields or fewer.
int32_t RowRegistrationNumber(std::u16string_view row, int order);

// 0 when the bibliographic or holdings text of record r, in use, holds the
// first 98 units of `text` (exactly as stored); -1 otherwise.
int SecondSearch(int32_t r, std::u16string_view text);

}  // namespace search::skensaku
