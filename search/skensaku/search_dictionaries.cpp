/*
 * Fills the search's word dictionaries from their files. Each of the three loaders empties its
 * list before reading, so a failed load leaves an empty list rather than the entries of an earlier
 * one. LoadSearchDictionaries runs them, then the SearchKey's own loaders, and indexes the word
 * lists last.
 */
#include "search/skensaku/search_dictionaries.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/index/key_dictionaries.h"

namespace search::skensaku {
namespace {

// The lines of a dictionary file; false when it is missing or holds none.
bool LoadLines(std::u16string_view path, text::StringList& lines) {
  return fs::FileExists(path) && fs::LoadStringList(path, lines) == fs::kOk && lines.Count() > 0 &&
         runtime::IsDictionaryText(lines);
}

}  // namespace

int LoadSearchVariantDictionary(SearchDictionaries& d) {
  runtime::VariantPairs& pairs = d.keys.Variants();
  // The two lists run in parallel, entry i of `standards` belonging to entry i of `variants`, so
  // they must be cleared and extended together.
  pairs.variants.Clear();
  pairs.standards.Clear();
  text::StringList lines;
  if (!LoadLines(runtime::kVariantFile, lines)) return -1;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    if (fields.size() <= 1) continue;
    // A line "A,b,,c" adds the pairs b to A and c to A; the empty field is skipped.
    for (size_t i = 1; i < fields.size(); ++i) {
      if (fields[i].empty()) continue;
      pairs.variants.Add(fields[i]);
      pairs.standards.Add(fields[0]);
    }
  }
  return 0;
}

int LoadSearchKanaWordDictionary(SearchDictionaries& d) {
  text::StringList& kana = d.keys.KanaWords();
  kana.Clear();
  kana.SetSorted(true);
  text::StringList lines;
  if (!LoadLines(runtime::kKanaWordFile, lines)) return -1;
  std::vector<std::u16string> words;
  for (const std::u16string& line : lines.Lines())
    for (std::u16string& word : text::SplitCommaText(line))
      if (!word.empty()) words.push_back(std::move(word));
  text::SortTexts(words);
  // unique compares neighbours only, so the sort has to come before it.
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::erase_if(words, [](const std::u16string& word) { return word.starts_with(u'*'); });
  // Sorted and unique already: placing each word again would cost a
  // collation per comparison.
  kana.AssignInOrder(std::move(words));
  return 0;
}

int LoadSearchCompoundDictionary(SearchDictionaries& d) {
  d.compounds.clear();
  text::StringList lines;
  if (!LoadLines(runtime::kCompoundWordFile, lines)) return -1;
  for (const std::u16string& line : lines.Lines())
    for (std::u16string& entry : runtime::CompoundEntries(line)) d.compounds.push_back(std::move(entry));
  text::SortTexts(d.compounds);
  d.compounds.erase(std::unique(d.compounds.begin(), d.compounds.end()), d.compounds.end());
  return 0;
}

void LoadSearchDictionaries(SearchDictionaries& d) {
  // The results aren't looked at: a missing file leaves its list empty and the other dictionaries
  // still load.
  LoadSearchVariantDictionary(d);
  LoadSearchKanaWordDictionary(d);
  LoadSearchCompoundDictionary(d);
  d.keys.LoadDropWordDictionary();
  d.keys.LoadSingleKanjiDictionary();
  // Has to follow the loads, since it works over the lists they fill.
  d.keys.IndexWordLists();
}

}  // namespace search::skensaku
