// The index keys of one catalogue record: whole-value keys of titles and
// series, name keys of authors, the special keys (class, ISBN, original
// title, national number, dates, ledger number), dictionary keys and word
// segments of the free text, then the pruning. No window code.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/index/index_dictionaries.h"
#include "maintenance/index/index_settings.h"
#include "maintenance/index/record_fields.h"
#include "runtime/index/search_key.h"

namespace maintenance::index {

// The two options of the main window that the key makers read.
struct KeyOptions {
  bool minimum = false;   // CBminimum: no kana-word, compound or drop-word dictionary
  bool tankanzi = false;  // CBtankanzi: admitted single kanji become keys
};

struct RecordKeys {
  std::vector<std::u16string> keys;      // pruned, in text::CompareText order
  std::vector<std::u16string> rejected;  // single kanji that pruning refused
};

// The same as views into a buffer that is kept from record to record, so a
// build makes the keys of record after record without allocating. The
// views hold until the next MakeRecordKeys into the same object.
struct RecordKeyViews {
  std::vector<std::u16string_view> keys;
  std::vector<std::u16string> rejected;
  runtime::KeyBuffer buffer;
  std::u16string folded;  // the value being cut, kept for its buffer
};

// Step by step as MakeRecordKeys runs them. The adders add to the key list
// of `keys`; SplitAuthorName and SplitAuthorReading read the class string
// that ClassifyChars of the same text left just before.
void AddPhraseKey(runtime::SearchKey& keys, std::u16string_view text);
void SplitAuthorName(runtime::SearchKey& keys, std::u16string_view text);
void SplitAuthorReading(runtime::SearchKey& keys, std::u16string_view text);
std::u16string NormaliseClassKey(std::u16string_view text);
std::u16string NormaliseIsbnKey(std::u16string_view text);
std::u16string NormaliseOriginalTitleKey(std::u16string_view text);
// May add the invalid-date key (twenty "*") itself and then returns "".
// No key it gives holds a comma.
std::u16string NormaliseDateKey(runtime::SearchKey& keys, std::u16string_view text);
// The keys of every compound entry whose compound the text contains.
void AddCompoundWordKeys(const IndexDictionaries& dictionaries, runtime::SearchKey& keys,
                         std::u16string_view text);

// Rewrites a key list in text::CompareText order: with `tankanzi`, a one-unit
// key that the single-kanji dictionary admits gets "＊" after it and a
// refused one-unit kanji goes to `rejected` (once); then from the end, a
// one-unit key goes, and a key that the next one begins with goes (an empty
// key begins nothing, so it stays).
void PruneKeys(std::vector<std::u16string>& keys, const runtime::SearchKey& singleKanji, bool tankanzi,
               std::vector<std::u16string>* rejected);
// The same over the keys of a buffer, in the order of its Spans().
void PruneKeys(runtime::KeyBuffer& keys, const runtime::SearchKey& singleKanji, bool tankanzi,
               std::vector<std::u16string>* rejected);

// The record's keys from its fields, each step gated by its item.
RecordKeys MakeRecordKeys(const IndexRecordFields& fields, const IndexItems& items, const KeyOptions& options,
                          IndexDictionaries& dictionaries);
// The same keys into `out` (the build's way).
void MakeRecordKeys(const IndexRecordFields& fields, const IndexItems& items, const KeyOptions& options,
                    IndexDictionaries& dictionaries, RecordKeyViews& out);

}  // namespace maintenance::index
