#include "maintenance/index/index_dictionaries.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/key_dictionaries.h"

namespace maintenance::index {
namespace {

constexpr size_t kMaxCollationKeys = 250000;  // a half-full table of 2^19
constexpr size_t kMaxCollationBytes = size_t{24} << 20;

// The word-list rule: a sorted work list, the prefix pass, then the words
// gathered from the last to the first.
void GatherWords(text::StringList& work, text::StringList& target) {
  runtime::MarkPrefixWords(work);
  for (int j = work.Count() - 1; j >= 0; --j) {
    const std::u16string& word = work[j];
    if (!word.empty() && word[0] != u'*') target.Add(word);
  }
}

}  // namespace

IndexDictionaries::IndexDictionaries() : keys_(std::u16string(runtime::kIndexDropWordFile)) {
  keys_.Keys().SetSorted(false);
}

void IndexDictionaries::Load() {
  LoadVariantDictionary();
  LoadKanaWordDictionary();
  LoadCompoundWordDictionary();
  LoadDropWordDictionary();
  LoadSingleKanjiDictionary();
  IndexLists();
}

int IndexDictionaries::LoadKanaWordDictionary() {
  text::StringList& target = keys_.KanaWords();
  target.Clear();
  text::StringList lines;
  if (fs::LoadStringList(runtime::kKanaWordFile, lines) < 0 || lines.Count() == 0) return -1;
  text::StringList work;
  work.SetSorted(true);
  for (const std::u16string& line : lines.Lines()) {
    for (std::u16string& word : text::SplitCommaText(line)) {
      if (!word.empty()) work.Add(std::move(word));
    }
  }
  GatherWords(work, target);
  return 0;
}

int IndexDictionaries::LoadCompoundWordDictionary() {
  compounds_.Clear();
  compoundsIndexed_ = false;
  text::StringList lines;
  if (fs::LoadStringList(runtime::kCompoundWordFile, lines) < 0 || lines.Count() == 0) return -1;
  text::StringList work;
  work.SetSorted(true);
  for (const std::u16string& line : lines.Lines()) {
    for (std::u16string& entry : runtime::CompoundEntries(line)) work.Add(std::move(entry));
  }
  GatherWords(work, compounds_);
  return 0;
}

int IndexDictionaries::LoadVariantDictionary() {
  runtime::VariantPairs& pairs = keys_.Variants();
  pairs.variants.Clear();
  pairs.standards.Clear();
  text::StringList lines;
  if (fs::LoadStringList(runtime::kVariantFile, lines) < 0 || lines.Count() == 0) return -1;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> items = text::SplitCommaText(line);
    if (items.size() < 2) continue;
    const std::u16string& standard = items[0];
    for (size_t k = 1; k < items.size(); ++k) {
      // Empty variants, empty standards and a character paired with itself
      // would change nothing or replace without end.
      if (items[k].empty() || standard.empty() || items[k] == standard) continue;
      pairs.variants.Add(items[k]);
      pairs.standards.Add(standard);
    }
  }
  return 0;
}

void IndexDictionaries::IndexLists() {
  keys_.IndexWordLists();
  std::vector<std::u16string> compounds;
  compounds.reserve(static_cast<size_t>(compounds_.Count()));
  compoundFields_.clear();
  compoundFields_.reserve(static_cast<size_t>(compounds_.Count()));
  for (const std::u16string& entry : compounds_.Lines()) {
    compoundFields_.push_back(SplitEntry{entry, text::SplitCommaText(entry)});
    const std::vector<std::u16string>& fields = compoundFields_.back().fields;
    // An entry without a part is never used; "" keeps its place unfound.
    compounds.push_back(fields.size() >= 2 ? fields[0] : std::u16string());
  }
  compoundFinder_ = runtime::WordFinder(compounds);
  compoundsIndexed_ = true;
}

void IndexDictionaries::FindCompounds(std::u16string_view text, std::vector<int>& found) const {
  if (compoundsIndexed_) {
    compoundFinder_.Find(text, found);
    // A compound holding "*" is reported always; the text is not masked
    // here, so it counts only where it occurs, which the caller checks.
    return;
  }
  found.resize(static_cast<size_t>(compounds_.Count()));
  std::iota(found.begin(), found.end(), 0);
}

const std::vector<std::u16string>& IndexDictionaries::CompoundFields(int e,
                                                                  std::vector<std::u16string>& scratch) const {
  const std::u16string& entry = compounds_[e];
  if (e >= 0 && static_cast<size_t>(e) < compoundFields_.size() && compoundFields_[e].entry == entry) {
    return compoundFields_[e].fields;
  }
  scratch = text::SplitCommaText(entry);
  return scratch;
}

// An arena record: the text's unit count and its key's byte count, then
// the units and the key.
uint32_t IndexDictionaries::CollationKeyAt(std::u16string_view text) {
  uint64_t hash = std::hash<std::u16string_view>()(text) | 1;
  const size_t mask = collationSlots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    CollationSlot& slot = collationSlots_[i];
    if (slot.hash == 0) {
      const std::string key = text::CollationKey(text);
      const uint32_t units = static_cast<uint32_t>(text.size());
      const uint32_t bytes = static_cast<uint32_t>(key.size());
      slot.hash = hash;
      slot.offset = static_cast<uint32_t>(collationArena_.size());
      collationArena_.append(reinterpret_cast<const char*>(&units), sizeof units);
      collationArena_.append(reinterpret_cast<const char*>(&bytes), sizeof bytes);
      collationArena_.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
      collationArena_ += key;
      ++collationCount_;
      return slot.offset;
    }
    if (slot.hash != hash) continue;
    const char* at = collationArena_.data() + slot.offset;
    uint32_t units = 0;
    std::memcpy(&units, at, sizeof units);
    if (units == text.size() && std::memcmp(at + 8, text.data(), text.size() * sizeof(char16_t)) == 0) {
      return slot.offset;
    }
  }
}

void IndexDictionaries::SortKeys(std::vector<std::u16string>& keys) {
  if (keys.size() > kMaxCollationKeys) {
    text::SortTexts(keys);  // the same order, without the table
    return;
  }
  // Bounded, so a long run does not grow it: emptied when full.
  if (collationSlots_.empty() || collationCount_ + keys.size() > kMaxCollationKeys ||
      collationArena_.size() > kMaxCollationBytes) {
    collationSlots_.assign(size_t{1} << 19, CollationSlot{});
    collationArena_.clear();
    collationArena_.reserve(kMaxCollationBytes + (size_t{1} << 20));
    collationCount_ = 0;
  }
  const size_t n = keys.size();
  // Most keys are told apart by their first unit's rank; collation keys are
  // made only for keys whose first units share a rank. A key whose first
  // unit is not ranked sends the whole list the way of the collation keys.
  std::vector<uint64_t>& ranked = sortRanked_;
  ranked.resize(n);
  bool allRanked = true;
  for (size_t i = 0; i < n && allRanked; ++i) {
    const uint32_t rank = text::LeadingRank(keys[i]);
    allRanked = rank != 0;
    ranked[i] = (uint64_t{rank} << 32) | i;
  }
  std::vector<uint32_t>& index = sortIndex_;
  index.resize(n);
  if (allRanked) {
    std::sort(ranked.begin(), ranked.end());
    for (size_t i = 0; i < n; ++i) index[i] = static_cast<uint32_t>(ranked[i]);
    for (size_t from = 0; from < n;) {
      size_t to = from + 1;
      while (to < n && (ranked[to] >> 32) == (ranked[from] >> 32)) ++to;
      if (to - from > 1) SortByCollation(keys, index.data() + from, index.data() + to);
      from = to;
    }
  } else {
    std::iota(index.begin(), index.end(), 0);
    SortByCollation(keys, index.data(), index.data() + n);
  }
  std::vector<std::u16string>& sorted = sortedKeys_;
  sorted.resize(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = std::move(keys[index[i]]);
  keys.swap(sorted);
}

// The indices [first, last) into keys put in CompareText order by their
// kept collation keys, then their code units.
void IndexDictionaries::SortByCollation(const std::vector<std::u16string>& keys, uint32_t* first, uint32_t* last) {
  std::vector<uint32_t>& offsets = sortOffsets_;
  offsets.resize(keys.size());
  for (uint32_t* i = first; i != last; ++i) offsets[*i] = CollationKeyAt(keys[*i]);
  // The arena may have moved while it grew; the views are taken after.
  std::vector<std::string_view>& order = sortViews_;
  order.resize(keys.size());
  for (uint32_t* i = first; i != last; ++i) {
    const char* at = collationArena_.data() + offsets[*i];
    uint32_t units = 0, bytes = 0;
    std::memcpy(&units, at, sizeof units);
    std::memcpy(&bytes, at + 4, sizeof bytes);
    order[*i] = std::string_view(at + 8 + units * sizeof(char16_t), bytes);
  }
  std::sort(first, last, [&](uint32_t a, uint32_t b) {
    const int r = order[a].compare(order[b]);
    return r != 0 ? r < 0 : keys[a] < keys[b];
  });
}

}  // namespace maintenance::index
