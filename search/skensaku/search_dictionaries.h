// The search program's own loaders of its word dictionaries (variant pairs,
// kana words, compound entries) and the start-up load of all five in their
// order. The file layouts are the shared ones (runtime/index/key_dictionaries.h).
#pragma once
#include "search/skensaku/search_keys.h"

namespace search::skensaku {

// Each: 0 loaded, -1 file missing or without a line (its list left empty).
// Variant pairs in file order, as read: no pair is pruned.
int LoadSearchVariantDictionary(SearchDictionaries& d);
// Sorted, each word once; words beginning with "*" left out; a word that
// begins another stays.
int LoadSearchKanaWordDictionary(SearchDictionaries& d);
// The entries of every line by the reader the index builder uses, sorted,
// each once.
int LoadSearchCompoundDictionary(SearchDictionaries& d);

// Variants, kana words, compounds, drop words (delkotoba_zisyo.txt), single
// kanji; then the finders over the lists.
void LoadSearchDictionaries(SearchDictionaries& d);

}  // namespace search::skensaku
