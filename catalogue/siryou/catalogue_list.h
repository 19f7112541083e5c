// The sorted list of the holdings catalogue: the five sort keys over the
// list lines of the last extraction, and the rules of paging and marking
// the list grid. Plain values; the form draws.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/siryou/catalogue_extraction.h"

namespace catalogue::siryou {

// The sort fields of a list line (grid column - 1).
enum SortField : int { kSortNumber = 0, kSortYear = 6, kSortClass = 7, kSortDate = 14, kSortLedger = 18 };

struct SortMenuItem {
  std::u16string_view item, keyItem;
  int field;
  bool descending;
  std::u16string_view mode;  // Lsortmode
};
// N11..N20 under their key items N6..N10.
const std::vector<SortMenuItem>& SortMenuItems();
inline constexpr std::u16string_view kFirstSortMode = u"登録番号－昇順";

// The acceptance-date key: "YYYY/MM/DD" (or eight digits) as it stands, a
// date with its separator at 5 padded, anything else "00000000".
std::u16string DateSortKey(std::u16string_view text);
// The digits among the first ten characters as one number (0 for none).
int64_t DigitValue(std::u16string_view text);
// The ten-digit key of a prepared key text: digits filled with zeros on the
// right (ledger numbers on the left, so they sort by value); descending
// keys are the ascending ones with every digit d as 9 - d.
std::u16string SortKeyOf(std::u16string_view keyText, int field, bool descending);

// The grid rows of the list lines in the order of the field: lines of fewer
// than 20 fields and lines with an empty key are left out; equal keys keep
// the order of their line numbers as text. At most 9999 rows.
std::vector<GridRow> SortCatalogueList(const std::vector<std::u16string>& load, int field, bool descending);

// Paging of the grid's top row (rows 1..lastRow).
int RowsDown(int top, int step, int lastRow);
int RowsUp(int top, int step);

}  // namespace catalogue::siryou
