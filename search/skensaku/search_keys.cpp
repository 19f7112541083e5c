/*
 * Turns a phrase into the sorted key list of a search. ExtractKeys drives the work: it puts the
 * typed phrase in the SearchKey's working list, has the shared CutPhrase cut it with the compound
 * and separator steps passed as callbacks, prunes the result and copies it to the caller's list.
 * The working list lives in the dictionaries object and is rewritten by each call, so calls
 * sharing one object must not overlap.
 */
#include "search/skensaku/search_keys.h"

#include "platform/text/comma_text.h"
#include "runtime/index/key_text.h"
#include "search/skensaku/synonyms.h"

namespace search::skensaku {
namespace {

std::u16string Marked(std::u16string key) {
  // The mark makes the key two units long, so it passes the later tests that drop one-unit keys.
  if (key.size() == 1) key += kOneCharMark;
  return key;
}

// A sorted list with each text once (equal texts are neighbours).
void RemoveEqualNeighbours(text::StringList& list) {
  for (int i = list.Count() - 1; i >= 1; --i)
    if (list[i] == list[i - 1]) list.Delete(i);
}

}  // namespace

std::u16string NormaliseSearchText(std::u16string_view text) {
  std::u16string t = runtime::NormaliseKeyText(text);
  size_t p = t.find(u"978");
  // Only a match at the very start counts: "4-10-101" becomes "410101", while "a4-10" keeps its
  // hyphen.
  if (p == std::u16string::npos) p = t.find(u'4');
  if (p == 0) std::erase_if(t, [](char16_t c) { return c == u'-' || c == u'\uFF0D'; });
  return t;
}

void SplitAtSeparators(runtime::SearchKey& keys, std::u16string_view text) {
  std::u16string t(text);
  for (char16_t& c : t)
    if (c == u'\uFF0F' || c == u'/' || c == u'\uFF0C') c = u',';
  for (std::u16string& item : text::SplitCommaText(t)) keys.Keys().Add(std::move(item));
}

void AddCompoundSearchKeys(runtime::SearchKey& keys, const std::vector<std::u16string>& compounds,
                           std::u16string_view text) {
  for (const std::u16string& entry : compounds) {
    const std::vector<std::u16string> f = text::SplitCommaText(entry);
    // An entry "ABCD,AB,C,D" found in the text adds AB, C＊, D＊ and CD; one with fewer than two
    // parts is passed over.
    if (f.size() <= 2 || f[0].empty() || text.find(f[0]) == std::u16string_view::npos) continue;
    keys.Keys().Add(Marked(f[1]));
    keys.Keys().Add(Marked(f[2]));
    if (f.size() > 3) {
      keys.Keys().Add(Marked(f[3]));
      keys.Keys().Add(f[2] + f[3]);
    }
  }
}

void PruneSearchKeys(runtime::SearchKey& keys, const SearchOptions& options) {
  text::StringList pruned;
  pruned.SetSorted(true);
  for (const std::u16string& key : keys.Keys().Lines()) {
    std::u16string k = key;
    // With the single-kanji dictionary on, a one-unit key it doesn't admit stays unmarked and is
    // dropped below.
    if (options.OneCharKeys && k.size() == 1 &&
        (!options.UseSingleKanjiDictionary || keys.IsSingleKanjiAdmitted(k)))
      k += kOneCharMark;
    if (k.size() != 1) pruned.Add(std::move(k));
  }
  RemoveEqualNeighbours(pruned);
  keys.Keys().Clear();
  for (const std::u16string& k : pruned.Lines()) keys.Keys().Add(k);
}

void DropShortKeys(text::StringList& keyList, const SearchOptions& options) {
  // Runs backwards so that a deletion doesn't shift entries still to be checked.
  for (int i = keyList.Count() - 1; i >= 0; --i) {
    const size_t len = keyList[i].size();
    if (len == 0 || (!options.OneCharKeys && len < 2)) keyList.Delete(i);
  }
  RemoveEqualNeighbours(keyList);
}

int ExtractKeys(SearchDictionaries& d, const SearchOptions& options, std::u16string_view phrase,
                text::StringList& keyList) {
  runtime::SearchKey& keys = d.keys;
  keyList.Clear();
  keyList.SetSorted(true);
  keys.ClearClassString();
  keys.Keys().Clear();
  keys.Keys().Add(std::u16string(phrase.substr(0, runtime::kMaxKeyUnits)));

  runtime::PhraseCut cut;
  cut.kanaWords = options.UseKanaWordDictionary;
  if (options.UseCompoundDictionary)
    cut.compoundKeys = [&d](runtime::SearchKey& k, std::u16string_view t) { AddCompoundSearchKeys(k, d.compounds, t); };
  cut.dropWords = true;
  cut.segment = options.AutoSplit;
  cut.wordMode = options.WordSplit ? 1 : 0;
  cut.split = SplitAtSeparators;
  runtime::CutPhrase(keys, phrase, cut);

  PruneSearchKeys(keys, options);
  for (const std::u16string& k : keys.Keys().Lines()) keyList.Add(k);
  const int n = keyList.Count();
  // The synonyms widen the list but not the count the scores divide by.
  if (options.UseSynonyms) ExpandSynonyms(keyList);
  // Comes after the synonyms so that the texts they add meet the same length rule.
  DropShortKeys(keyList, options);
  return n;
}

}  // namespace search::skensaku
