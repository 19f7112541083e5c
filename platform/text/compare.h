// The one comparison of every sorted list of the system: ascending,
// case-insensitive and locale-aware (ICU's Japanese collation, case ignored),
// ties broken by code units so the order is total and repeatable.
#pragma once
#include <string_view>

namespace text {

// < 0, 0 or > 0; 0 only for texts equal code unit for code unit.
int CompareText(std::u16string_view a, std::u16string_view b);

// The collation alone: < 0, 0 or > 0, 0 for texts that differ in case only
// (or not at all).
int CollateText(std::u16string_view a, std::u16string_view b);

// Equal under the collation alone (case ignored), as a sorted list's search
// for duplicates sees it.
bool SameText(std::u16string_view a, std::u16string_view b);

}  // namespace text
