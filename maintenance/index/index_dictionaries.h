// The index builder's dictionaries as it loads them at start: the shared
// key rules' lists (variants, kana words, drop words, single kanji) and its
// own compound-word list, with the finders that let each record text be
// matched in one pass.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/search_key.h"
#include "runtime/word_finder.h"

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

  // Sorts texts in text::CompareText order: by the rank of their first unit
  // (text::LeadingRank), and where that does not decide, by one collation
  // key per distinct text kept across calls (bounded, so a long run does
  // not grow it).
  void SortKeys(std::vector<std::u16string>& keys);

 private:
  runtime::SearchKey keys_;
  text::StringList compounds_;
  runtime::WordFinder compoundFinder_;
  bool compoundsIndexed_ = false;
  struct SplitEntry {
    std::u16string entry;
    std::vector<std::u16string> fields;
  };
  std::vector<SplitEntry> compoundFields_;  // by entry, as IndexLists met it
  // The collation keys met, each kept beside its text in one arena and
  // found through an open table of hashes: one look at the table and one at
  // the arena for a text met before.
  struct CollationSlot {
    uint64_t hash = 0;  // 0: free
    uint32_t offset = 0;
  };
  uint32_t CollationKeyAt(std::u16string_view text);
  void SortByCollation(const std::vector<std::u16string>& keys, uint32_t* first, uint32_t* last);
  std::vector<CollationSlot> collationSlots_;
  std::string collationArena_;
  size_t collationCount_ = 0;
  std::vector<uint64_t> sortRanked_;
  std::vector<uint32_t> sortOffsets_, sortIndex_;
  std::vector<std::string_view> sortViews_;
  std::vector<std::u16string> sortedKeys_;
};

}  // namespace maintenance::index
