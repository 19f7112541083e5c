// The look-up side of the synonym tree \BXRUIGO: the file of a word, the
// exact line of the word and the synonyms it lists, and the widening of a
// key list by the synonyms of its keys. Building the tree is not here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"

namespace search::skensaku {

inline constexpr std::u16string_view kSynonymRoot = u"\\BXRUIGO";

// \BXRUIGO\d\f of the word's first unit c: d = c div 512, f = c mod 512;
// "" for an empty word.
std::u16string SynonymFileOf(std::u16string_view word);

// Appends the synonyms of every line "w/,..." of w's file to `found`; 1 when
// one was appended, else 0 (no file, no such line, an empty word).
int LookupSynonyms(std::u16string_view word, std::vector<std::u16string>& found);

// Adds the synonyms of every key of the list to it; repeats are left for
// the drop of short keys.
void ExpandSynonyms(text::StringList& keyList);

}  // namespace search::skensaku
