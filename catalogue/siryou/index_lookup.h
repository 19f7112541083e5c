// The keyword lookup of the selection panels: the typed text looked up as a
// substring of the keys of its one bucket of the index tree, one candidate
// line per record found, for the new-arrivals add panel or the holdings
// list's search panel.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::siryou {

enum class LookupTarget { kNewArrivals, kHoldingsList };

// Appends to `list` a NewArrivalLine (new arrivals) or "n,Class/Title,0,0"
// (holdings list) per record in use whose key holds the text without its
// hyphens, the numbers once each in ascending text order. The count of the
// list; 0 for a text under two units (no file read); -1 when the bucket is
// not there (the list unchanged).
int SearchIndexTree(std::u16string_view text, LookupTarget target, std::vector<std::u16string>& list);

}  // namespace catalogue::siryou
