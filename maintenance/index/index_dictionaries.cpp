#include "maintenance/index/index_dictionaries.h"

#include <algorithm>
#include <numeric>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/key_dictionaries.h"

namespace maintenance::index {
namespace {

constexpr size_t kMaxCollationKeys = 200000;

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
  for (const std::u16string& entry : compounds_.Lines()) {
    const std::vector<std::u16string> fields = text::SplitCommaText(entry);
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

void IndexDictionaries::SortKeys(std::vector<std::u16string>& keys) {
  if (collationKeys_.size() > kMaxCollationKeys) collationKeys_.clear();
  std::vector<const std::string*> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    auto it = collationKeys_.find(keys[i]);
    if (it == collationKeys_.end()) it = collationKeys_.emplace(keys[i], text::CollationKey(keys[i])).first;
    order[i] = &it->second;
  }
  std::vector<size_t> index(keys.size());
  std::iota(index.begin(), index.end(), 0);
  std::sort(index.begin(), index.end(), [&](size_t a, size_t b) {
    const int r = order[a]->compare(*order[b]);
    return r != 0 ? r < 0 : keys[a] < keys[b];
  });
  std::vector<std::u16string> sorted;
  sorted.reserve(keys.size());
  for (size_t i : index) sorted.push_back(std::move(keys[i]));
  keys.swap(sorted);
}

}  // namespace maintenance::index
