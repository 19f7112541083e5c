// Two text operations of the loan desk over plain texts: the title and
// class number of an item from its holdings record text, and the
// replacement of every occurrence of a text.
#pragma once
#include <string>
#include <string_view>

namespace loans {

// How much of a record text the title scan looks at (its memo's first part).
inline constexpr size_t kHoldingsScanLength = 2048;

struct TitleAndClass {
  std::u16string title;
  std::u16string classNumber;
};

// The items ",$<tag><value>" of the first 2048 characters, up to the closing
// ",$$": the last "T" item before a "b" item is the title (its
// field number "1" left out, as the catalogue shows it), the "b" item the
// class number ("E726.6", the picture books' class with its prefix, becomes
// "726.6"). The scan ends once both were seen; what is not found is empty.
TitleAndClass ExtractTitleAndClass(std::u16string_view recordText);

// Every occurrence of `find` replaced from left to right, the scan going on
// after each replacement, so a replacement that holds `find` still ends.
// An empty `find` changes nothing.
std::u16string ReplaceAllText(std::u16string_view text, std::u16string_view find, std::u16string_view replacement);

}  // namespace loans
