// The runs of the holdings list: the conditions of the condition list, the
// number range and its blocks, the extraction over a range, the ten sort
// modes and the pages of at most 1000 rows. Plain values; the dialog shows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/siryou/holdings_filter.h"

namespace catalogue::siryou {

inline constexpr int kHoldingPageRows = 1000;

// The conditions of the condition list's lines ("category,a,b"): ranges
// for 0, 1 and 9 (an end below the start becomes the start), codes and
// texts for 2..6, 8 and 10, the size class for 7; a later line of a
// category replaces an earlier one.
HoldingConditions HoldingConditionsOf(const std::vector<std::u16string>& lines, int matchMode, int includeUnknown);

// The blocks of a number range: (first-1) div 1000 .. (last-1) div 1000.
std::vector<int> HoldingBlocksOf(int32_t first, int32_t last);

// The number edits normalised in place; -1 when either is empty; else 0,
// the two swapped when the end is lower, and the numbers in first/last.
int CheckNumberRange(std::u16string& startText, std::u16string& endText, int32_t& first, int32_t& last);

// The filtered lines of every block of first..last, in the order found.
// Progress: the position and maximum (blocks x 1000) after each block.
std::vector<std::u16string> ExtractHoldingRange(int32_t first, int32_t last, const HoldingRun& run,
                                                const std::function<void(int, int)>& progress = {});

// The order of entries whose texts are keys[i] + "," + lines[i], as
// text::SortTexts would put those texts: indexes into keys and lines.
std::vector<uint32_t> KeyedTextOrder(const std::vector<std::u16string_view>& keys,
                                     const std::vector<std::u16string_view>& lines);

// The slot the sort mode keys on: 0/1 1, 2/3 9, 4/5 6, 6/7 32, 8/9 37.
int SortSlotOf(int mode);
// The lines of at least 50 values in the order of the mode: "key,line"
// texts in the system's text order, read backwards for odd modes. The
// order is of indexes into `lines`, which stand until the lines change.
std::vector<uint32_t> SortProvisionalOrder(const std::vector<std::u16string>& lines, int mode);
// The same lines copied in that order.
std::vector<std::u16string> SortProvisionalList(const std::vector<std::u16string>& lines, int mode);

struct ProvisionalPage {
  std::vector<std::u16string> rows;  // lines shown in rows 1..
  std::u16string rangeText;          // Lhani
  bool paging = false;               // ▲ and ▼ shown
  int32_t nextStart = 0;             // tag of Lhani: ▼
  int32_t previousStart = 0;         // tag of Lselnum: ▲
};
// The page of at most 1000 lines from position `start` (1-based, 0 or less
// 1) of the sorted lines whose numbers lie within rangeStart..rangeEnd (0
// or less: 1; an unset end: 1000000). With more than 1000 such lines the
// tags hold the positions of the next page (the last page keeps itself)
// and of the previous one (the first keeps itself).
ProvisionalPage ShowProvisionalRange(const std::vector<std::u16string>& sorted, int32_t start, int32_t rangeStart,
                                     int32_t rangeEnd);
// The same page of the lines in a SortProvisionalOrder order (an index past
// the lines names none).
ProvisionalPage ShowProvisionalRange(const std::vector<std::u16string>& lines, const std::vector<uint32_t>& order,
                                     int32_t start, int32_t rangeStart, int32_t rangeEnd);
// The first 1000 lines without a number test.
ProvisionalPage ShowProvisionalAll(const std::vector<std::u16string>& sorted);
ProvisionalPage ShowProvisionalAll(const std::vector<std::u16string>& lines, const std::vector<uint32_t>& order);

// One item added by number (new arrivals, the search panel): nothing when
// its state is not 1 (-1) or either record cannot be read (-2); else the
// filter's result, its line appended on 0. Both texts start empty, so a
// failed read never filters another item's text.
int AddHoldingItem(int32_t n, const HoldingRun& run, std::vector<std::u16string>& lines);
// The search panel's candidate "n,Class/Title,0,0" from fields cleared first.
std::u16string HoldingCandidateOf(int32_t n, int priceMode);

// The value of field `index` of a line of comma-ended values.
std::u16string_view FieldOf(std::u16string_view line, int index);

// The registration number of a line (its first value).
int32_t LineNumber(std::u16string_view line);

}  // namespace catalogue::siryou
