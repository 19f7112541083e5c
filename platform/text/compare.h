// The one comparison of every sorted list of the system: ascending,
// case-insensitive and locale-aware (ICU's Japanese collation at identical
// strength over case-folded texts), ties broken by code units so the order is
// total and repeatable. Width and kana kind are not ignored: "ア", "ｱ" and
// "あ" are three texts. Digits compare one by one, so zero-padded numbers are
// in number order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace text {

// < 0, 0 or > 0; 0 only for texts equal code unit for code unit.
int CompareText(std::u16string_view a, std::u16string_view b);

// The collation alone: < 0, 0 or > 0; 0 for texts that differ in case only
// (or are canonically equivalent, as "é" and "e" with U+0301).
int CollateText(std::u16string_view a, std::u16string_view b);

// Equal under the collation alone (case ignored), as a sorted list's search
// for duplicates sees it.
bool SameText(std::u16string_view a, std::u16string_view b);

// A text's collation key: two texts compare as CompareText compares them
// when their keys are compared byte for byte and equal keys are decided by
// the texts' code units. Meant for callers that sort the same texts again
// and again and keep each key. Empty when no collation is available.
std::string CollationKey(std::u16string_view s);

// Puts texts in CompareText order. Each text's collation key is made once,
// so a long list costs one collation per text rather than one per compare.
void SortTexts(std::vector<std::u16string>& texts);

}  // namespace text
