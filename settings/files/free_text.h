// Free text (a school name, a user name) kept in a comma-split settings line.
// Knows nothing of which file holds the value.
#pragma once
#include <string>
#include <string_view>

namespace settings {

// The value with each half-width blank as U+3000, each comma as "，" and each
// double quote as "＂", and its control characters as the records store
// them (runtime::WithoutControls: tab, CR, LF, CR LF as U+3000, the others
// dropped): the comma-text split or the line split would cut the value at
// any of them, so a value stored this way reads back whole.
std::u16string StoreFreeText(std::u16string_view value);

}  // namespace settings
