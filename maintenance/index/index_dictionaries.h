// The index builder's dictionaries as it loads them at start: the shared
// key rules' lists (variants, kana words, drop words, single kanji) and its
// own compound-word list, with the finders that let each record text be
// matched in one pass.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/index/search_key.h"
#include "runtime/index/word_finder.h"

namespace maintenance::index {

class IndexDictionaries {
 public:
  IndexDictionaries();

  // All five in the order of the program's start: variants, kana words,
  // compounds, drop words, single kanji; then the finders are built.
  void Load();

  // Each: 0, or -1 when the file is missing or holds no line (list empty).
  // Kana words and compounds follow the word-list rule: sorted, a word that
  // the next one begins with dropped, kept in descending order.
  int LoadKanaWordDictionary();
  int LoadCompoundWordDictionary();
  // Pairs in file order, without those with an empty side or equal sides.
  int LoadVariantDictionary();
  // The shared loaders, as they are.
  int LoadDropWordDictionary() { return keys_.LoadDropWordDictionary(); }
  int LoadSingleKanjiDictionary() { return keys_.LoadSingleKanjiDictionary(); }
  // After a list was changed by hand (tests), so the finders see it.
  void IndexLists();

  // The rules with their lists; its key list is the record's, unsorted
  // while the keys are gathered (MakeRecordKeys sorts it once).
  runtime::SearchKey& Keys() { return keys_; }
  const runtime::SearchKey& Keys() const { return keys_; }
  // Entries "compound,part 1,part 2,..." in descending order (LBchhukugougo).
  text::StringList& CompoundWords() { return compounds_; }
  const text::StringList& CompoundWords() const { return compounds_; }
  // Ascending indices of the compound entries whose compound occurs in the
  // text (every entry when the finder was not built).
  void FindCompounds(std::u16string_view text, std::vector<int>& found) const;
  // Entry e of CompoundWords() split at its commas: kept from IndexLists
  // while the entry is unchanged, else split into `scratch`.
  const std::vector<std::u16string>& CompoundFields(int e, std::vector<std::u16string>& scratch) const;

  // Sorts texts in text::CompareText order, by the ranks of their units
  // where those decide (text::LeadingRank, text::CompareByRanks) and by
  // CompareText where they do not.
  void SortKeys(std::vector<std::u16string>& keys);
  // The same for the keys of a buffer: its Spans() put in that order.
  void SortKeys(runtime::KeyBuffer& keys);

 private:
  // The order of the texts by their ranks into sortIndex_; false, and no
  // order, when a first unit is not ranked.
  bool OrderByRanks(const std::vector<std::u16string_view>& keys);

  runtime::SearchKey keys_;
  text::StringList compounds_;
  runtime::WordFinder compoundFinder_;
  bool compoundsIndexed_ = false;
  struct SplitEntry {
    std::u16string entry;
    std::vector<std::u16string> fields;
  };
  std::vector<SplitEntry> compoundFields_;  // by entry, as IndexLists met it
  // Work vectors of SortKeys, kept from record to record.
  std::vector<uint64_t> sortRanked_;
  std::vector<uint32_t> sortIndex_;
  std::vector<std::u16string> sortedKeys_;
  std::vector<std::u16string_view> sortViews_;
  std::vector<runtime::KeyBuffer::Span> sortSpans_;
};

}  // namespace maintenance::index
