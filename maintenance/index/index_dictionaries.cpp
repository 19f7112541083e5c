#include "maintenance/index/index_dictionaries.h"

#include <algorithm>
#include <numeric>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/index/key_dictionaries.h"

namespace maintenance::index {
namespace {

// The word-list rule: a sorted work list, the prefix pass, then the words
// gathered from the last to the first.
void GatherWords(text::StringList& work, text::StringList& target) {
  runtime::MarkPrefixWords(work);
  std::vector<std::u16string> kept;
  for (int j = work.Count() - 1; j >= 0; --j) {
    const std::u16string& word = work[j];
    if (!word.empty() && word[0] != u'*') kept.push_back(word);
  }
  target.AddLines(std::move(kept));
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
  if (fs::LoadStringList(runtime::kKanaWordFile, lines) < 0 || lines.Count() == 0 ||
      !runtime::IsDictionaryText(lines)) {
    return -1;
  }
  std::vector<std::u16string> words;
  for (const std::u16string& line : lines.Lines()) {
    for (std::u16string& word : text::SplitCommaText(line)) {
      if (!word.empty()) words.push_back(std::move(word));
    }
  }
  text::StringList work;
  work.SetSorted(true);
  work.AddLines(std::move(words));
  GatherWords(work, target);
  return 0;
}

int IndexDictionaries::LoadCompoundWordDictionary() {
  compounds_.Clear();
  compoundsIndexed_ = false;
  text::StringList lines;
  if (fs::LoadStringList(runtime::kCompoundWordFile, lines) < 0 || lines.Count() == 0 ||
      !runtime::IsDictionaryText(lines)) {
    return -1;
  }
  std::vector<std::u16string> entries;
  for (const std::u16string& line : lines.Lines()) {
    for (std::u16string& entry : runtime::CompoundEntries(line)) entries.push_back(std::move(entry));
  }
  text::StringList work;
  work.SetSorted(true);
  work.AddLines(std::move(entries));
  GatherWords(work, compounds_);
  return 0;
}

int IndexDictionaries::LoadVariantDictionary() {
  runtime::VariantPairs& pairs = keys_.Variants();
  pairs.variants.Clear();
  pairs.standards.Clear();
  text::StringList lines;
  if (fs::LoadStringList(runtime::kVariantFile, lines) < 0 || lines.Count() == 0 ||
      !runtime::IsDictionaryText(lines)) {
    return -1;
  }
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
  // The compounds ride along in the walk the key rules make over a phrase.
  keys_.IndexWordLists(compounds);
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

bool IndexDictionaries::OrderByRanks(const std::vector<std::u16string_view>& keys) {
  const size_t n = keys.size();
  // Keys are put in order by the rank of their first unit (most are told
  // apart so); keys whose first units share a rank by the ranks of the
  // first units that differ (text::CompareByRanks), and where those do not
  // decide either, by CompareText. A key whose first unit is not ranked
  // sends the whole list through SortTexts.
  std::vector<uint64_t>& ranked = sortRanked_;
  ranked.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t rank = text::LeadingRank(keys[i]);
    if (rank == 0) return false;
    ranked[i] = (uint64_t{rank} << 32) | i;
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<uint32_t>& index = sortIndex_;
  index.resize(n);
  for (size_t i = 0; i < n; ++i) index[i] = static_cast<uint32_t>(ranked[i]);
  auto before = [&](uint32_t a, uint32_t b) {
    const int r = text::CompareByRanks(keys[a], keys[b]);
    return r != 0 ? r < 0 : text::CompareText(keys[a], keys[b]) < 0;
  };
  for (size_t from = 0; from < n;) {
    size_t to = from + 1;
    while (to < n && (ranked[to] >> 32) == (ranked[from] >> 32)) ++to;
    if (to - from > 1) std::sort(index.begin() + static_cast<std::ptrdiff_t>(from),
                                 index.begin() + static_cast<std::ptrdiff_t>(to), before);
    from = to;
  }
  return true;
}

void IndexDictionaries::SortKeys(std::vector<std::u16string>& keys) {
  sortViews_.assign(keys.begin(), keys.end());
  if (!OrderByRanks(sortViews_)) {
    text::SortTexts(keys);
    return;
  }
  const size_t n = keys.size();
  std::vector<std::u16string>& sorted = sortedKeys_;
  sorted.resize(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = std::move(keys[sortIndex_[i]]);
  keys.swap(sorted);
}

void IndexDictionaries::SortKeys(runtime::KeyBuffer& keys) {
  std::vector<runtime::KeyBuffer::Span>& spans = keys.Spans();
  sortViews_.clear();
  for (const runtime::KeyBuffer::Span& span : spans) sortViews_.push_back(keys.View(span));
  if (!OrderByRanks(sortViews_)) {
    // Rare: the keys go through SortTexts as texts and come back as new ones.
    std::vector<std::u16string> texts(sortViews_.begin(), sortViews_.end());
    text::SortTexts(texts);
    keys.Clear();
    for (const std::u16string& key : texts) keys.Add(key);
    return;
  }
  const size_t n = spans.size();
  sortSpans_.resize(n);
  for (size_t i = 0; i < n; ++i) sortSpans_[i] = spans[sortIndex_[i]];
  spans.swap(sortSpans_);
}

}  // namespace maintenance::index
