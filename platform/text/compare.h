// The one comparison of every sorted list of the system: ascending,
// case-insensitive and locale-aware (ICU's Japanese collation at identical
// strength over case-folded texts), ties broken by code units so the order is
// total and repeatable. Width and kana kind are not ignored: "ア", "ｱ" and
// "あ" are three texts. Digits compare one by one, so zero-padded numbers are
// in number order.
#pragma once
#include <cstdint>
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

// What the first unit of a text alone tells of its place in CompareText
// order, for sorts that would rather not make collation keys: two texts
// whose ranks are both nonzero and differ compare as their ranks, whatever
// follows. Equal ranks tell nothing. A unit is ranked when it starts no
// contraction, stands for itself in canonical decomposition, folds to one
// unit that does too, and its collation elements carry exactly one primary
// weight: then every text beginning with it begins with that primary, and
// texts whose first primaries differ are ordered by them. The rank is that
// primary's place among the ranked units'. The empty text ranks 1, below
// every unit; 0 for a first unit that is not ranked (or when no collation
// is available).
uint32_t LeadingRank(std::u16string_view s);

// The same, unit after unit: -1 or 1 when the ranks decide CompareText, 0
// when they do not (equal texts too). It passes over a run of equal units
// that begin no contraction, then over pairs of units of the same rank
// that weigh one primary each, and decides at the first pair whose ranks
// differ (or where one text ends and the other goes on with a primary).
// Ranks after the first unit are only those of units that nothing before
// them changes.
int CompareByRanks(std::u16string_view a, std::u16string_view b);

// The ranks CompareByRanks walks a text's units by (the first unit's rank
// at 0, the later units' after it), for the leading units the walk passes
// and goes on past (ranked where they stand, beginning no contraction, one
// primary weight each): their count, and their ranks in ranks[0..count).
// For two texts a and b whose ranks differ first at a place below both
// counts, CompareByRanks is the order of the ranks there. When both counts
// are the texts' sizes, CompareByRanks is the order of the two rank
// sequences, one that ends where the other goes on being the smaller, and 0
// when they are equal. A sort may keep the ranks and compare them alone.
// `ranks` holds at least s.size() values.
size_t WalkRanks(std::u16string_view s, uint16_t* ranks);

// Puts texts in CompareText order. Each text's collation key is made once,
// so a long list costs one collation per text rather than one per compare.
void SortTexts(std::vector<std::u16string>& texts);

}  // namespace text
