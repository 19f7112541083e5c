// The search's cut of a phrase into search keys: the text fold shared with
// the index builder plus the ISBN rule, and the extraction on the shared
// SearchKey rules with the search's own steps (key 1 as typed, compound
// keys, the split at separators, the pruning of one-unit keys and the
// final drop of short keys). Knows no window: the key lists are plain lists.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/index/search_key.h"
#include "search/skensaku/search_state.h"

namespace search::skensaku {

inline constexpr char16_t kOneCharMark = u'\uFF0A';  // "＊"

// Full width, U+FF10..U+FF5A back, a-z; then a text that begins with "978"
// (or, holding no "978", with "4") loses every "-" and "－".
std::u16string NormaliseSearchText(std::u16string_view text);

// The dictionaries the extraction walks: the search's SearchKey (kana words,
// drop words, single kanji; its Keys() is the working list LBkarikey) and
// the compound entries "compound,part,part..." (LBhukugougo).
struct SearchDictionaries {
  runtime::SearchKey keys{std::u16string(runtime::kSearchDropWordFile)};
  std::vector<std::u16string> compounds;
};

// Keys of "／", "/" and "，"-separated items of the text, as they stand.
void SplitAtSeparators(runtime::SearchKey& keys, std::u16string_view text);
// The parts of every compound entry found in the text (one-unit parts
// marked), and the third and fourth joined.
void AddCompoundSearchKeys(runtime::SearchKey& keys, const std::vector<std::u16string>& compounds,
                           std::u16string_view text);
// One-unit keys marked (when the options admit them) or dropped; equal
// keys once.
void PruneSearchKeys(runtime::SearchKey& keys, const SearchOptions& options);
// Keys shorter than 2 units (unless one-unit keys are on) and empty keys
// removed, equal neighbours once.
void DropShortKeys(text::StringList& keyList, const SearchOptions& options);

// Fills the sorted key list (LBkeylist) from the phrase; the result is the
// key count n (SearchKeyCount), 0 when no key was found.
int ExtractKeys(SearchDictionaries& dictionaries, const SearchOptions& options, std::u16string_view phrase,
                text::StringList& keyList);

}  // namespace search::skensaku
