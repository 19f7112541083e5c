#include "runtime/index/search_key.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/index/key_dictionaries.h"

namespace runtime {

namespace {

constexpr char16_t kMask = u'*';
constexpr char16_t kLongVowel = u'\u30FC';  // ー

bool In(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }

char16_t ClassOf(char16_t c, char16_t before, bool first) {
  if (In(c, u'0', u'9') || In(c, u'\uFF10', u'\uFF19')) return u'1';
  if (In(c, u'a', u'z') || In(c, u'A', u'Z') || In(c, u'\uFF41', u'\uFF5A') ||
      In(c, u'\uFF21', u'\uFF3A')) {
    return u'2';
  }
  if (In(c, u'\u30A1', u'\u30FA') || In(c, u'\uFF66', u'\uFF9E')) return u'3';
  if (c == kLongVowel && !first && before == u'3') return u'3';
  if (In(c, u'\u3041', u'\u3096')) return u'4';
  if (c == kLongVowel && !first && before == u'4') return u'4';
  if (In(c, u'\u2E80', u'\u2FD5') || In(c, u'\u3400', u'\u4DB5') || In(c, u'\u4E00', u'\u9FFF') ||
      In(c, u'\uE815', u'\uE864') || In(c, u'\uF900', u'\uFA6D')) {
    return u'5';
  }
  return u'0';
}

void Mask(std::u16string& text, int pos, size_t length) {
  for (size_t k = 0; k < length; ++k) text[pos - 1 + k] = kMask;
}

bool OnlyMasks(std::u16string_view word) {
  return word.find_first_not_of(kMask) == std::u16string_view::npos;
}

bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// One run of the segmentation over a 1-based view of the text and classes.
class Segmenter {
 public:
  Segmenter(SearchKey& keys, std::u16string_view text, std::u16string& classes)
      : keys_(keys), t_(text), c_(classes), n_(static_cast<int>(text.size())) {}

  void Run(int wordMode) {
    if (wordMode == 1) {
      for (char16_t& c : c_) {
        if (c == u'4') c = u'0';
      }
    }
    Numbers();
    Units(u'5', true);
    Units(u'3', false);
    LatinRuns();
  }

 private:
  // Class at a 1-based position; '0' outside the kept class string. The
  // classes come padded with '0' at position 0 and past the text's end.
  char16_t C(int i) const { return c_[static_cast<size_t>(i)]; }
  // text::Copy of the text, without the copy.
  std::u16string_view Part(int pos, int count) const {
    if (pos < 1) pos = 1;
    if (count <= 0 || static_cast<size_t>(pos) > t_.size()) return {};
    return t_.substr(static_cast<size_t>(pos) - 1, static_cast<size_t>(count));
  }
  void Emit(int from, int to) { keys_.AddSearchKey(Part(from, to - from + 1)); }
  // The first position from i on (up to the text's end) of class cls; past
  // the end when there is none. The passes act only at their own class,
  // so they step over the positions before it.
  int NextOf(int i, char16_t cls) const {
    const size_t at = c_.find(cls, static_cast<size_t>(i));
    return at == std::u16string::npos ? n_ + 1 : std::min(static_cast<int>(at), n_ + 1);
  }
  void EmitTail(int s) {
    if (s > 1) Emit(s, n_);
  }

  void Numbers() {
    int s = C(1) == u'1' ? 1 : 0;
    for (int i = 2; i <= n_ - 1; ++i) {
      i = NextOf(i, u'1');  // both steps need a digit at i
      if (i > n_ - 1) break;
      if (C(i) == u'1' && C(i + 1) == u'5') {
        if (kCounterKanji.find(t_[i]) != std::u16string_view::npos) {
          c_[static_cast<size_t>(i) + 1] = u'0';
          // With no start recorded the text from position 1 is taken, i + 2
          // units long and cut at the end, as the earlier versions did.
          keys_.AddSearchKey(Part(s, i - s + 2));
          s = 0;
        }
      } else if (C(i - 1) != u'1' && C(i) == u'1') {
        s = i;
      }
    }
  }

  // Passes 2 and 3: a run of `run` units with the hiragana that follow it.
  // Only the kanji pass has the rules for position 2 and a lone unit.
  void Units(char16_t run, bool kanjiRules) {
    int s = C(1) == run ? 1 : 0;
    for (int i = 2; i <= n_ - 1; ++i) {
      if (s == 0) {
        // Outside a segment only a unit of the run at i or at i + 1 starts one.
        const int at = NextOf(i, run);
        if (at > n_) break;
        i = std::max(i, at - 1);
      }
      const char16_t c = C(i), next = C(i + 1);
      if (s > 0 && c == run && next == u'4') continue;
      if (kanjiRules && i == 2 && s > 0 && c == u'0') {
        Emit(1, 2);
        s = 0;
      } else if (s > 0 && c == run && next == u'0') {
        Emit(s, i);
        s = 0;
      } else if (s == 0 && c != run && next == run) {
        s = i + 1;
      } else if (s > 0 && c == run && next != run && next != u'4') {
        Emit(s, i);
        s = 0;
      } else if (s > 0 && c == u'4' && next != u'4') {
        Emit(s, i);
        s = 0;
      } else if (kanjiRules && C(i - 1) != run && c == run && next == u'0') {
        Emit(i, i);
        s = 0;
      } else if (s == 0 && c == run) {
        s = i;
      }
    }
    EmitTail(s);
  }

  void LatinRuns() {
    int s = C(1) == u'2' ? 1 : 0;
    for (int i = 2; i <= n_ - 1; ++i) {
      if (s == 0) {
        const int at = NextOf(i, u'2');
        if (at > n_) break;
        i = std::max(i, at - 1);
      }
      const char16_t c = C(i), next = C(i + 1);
      if (s > 0 && c == u'2' && next == u'2') continue;
      if (s == 0 && c != u'2' && next == u'2') {
        s = i + 1;
      } else if (s > 0 && c == u'2' && next != u'2') {
        Emit(s, i);
        s = 0;
      } else if (s == 0 && c == u'2') {
        s = i;
      }
    }
    EmitTail(s);
  }

  SearchKey& keys_;
  std::u16string_view t_;
  std::u16string& c_;
  int n_;
};

}  // namespace

namespace {

// By unit, its class; only "ー" depends on the unit before, and ClassOf
// gives every other unit the same class whatever comes before it.
const std::vector<char16_t>& ClassTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0x10000);
    for (uint32_t u = 0; u < 0x10000; ++u) t[u] = ClassOf(static_cast<char16_t>(u), u'0', true);
    return t;
  }();
  return table;
}

// Into a string that keeps its buffer from text to text.
void FillClassString(std::u16string_view text, std::u16string& classes) {
  const std::vector<char16_t>& table = ClassTable();
  classes.resize(text.size());
  char16_t before = u'0';
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == kLongVowel) {
      before = i > 0 && (before == u'3' || before == u'4') ? before : u'0';
    } else {
      before = table[c];
    }
    classes[i] = before;
  }
}

}  // namespace

std::u16string ClassString(std::u16string_view text) {
  std::u16string classes;
  FillClassString(text, classes);
  return classes;
}

std::u16string NormaliseVariants(const VariantPairs& pairs, std::u16string_view text) {
  std::u16string out(text);
  const int count = std::min(pairs.variants.Count(), pairs.standards.Count());
  for (int i = 0; i < count; ++i) {
    const std::u16string& variant = pairs.variants[i];
    const std::u16string& standard = pairs.standards[i];
    if (variant.empty() || standard.empty() || standard[0] == variant[0]) continue;
    for (int at = text::Pos(variant, out); at > 0; at = text::Pos(variant, out)) {
      out[at - 1] = standard[0];
    }
  }
  return out;
}

void MarkPrefixWords(text::StringList& sorted) {
  for (int j = 1; j < sorted.Count(); ++j) {
    if (BeginsWith(sorted[j], sorted[j - 1])) sorted[j - 1] = u"****";
  }
}

SearchKey::SearchKey(std::u16string dropWordFile) : dropWordFile_(std::move(dropWordFile)) {
  keys_.SetSorted(true);
  singleKanji_.SetSorted(true);
  dropWords_.SetTag(kDictionaryNotLoaded);
  singleKanji_.SetTag(kDictionaryNotLoaded);
}

void SearchKey::ClassifyChars(std::u16string_view text) {
  if (!text.empty()) FillClassString(text, classes_);
}

void SearchKey::AddSearchKey(std::u16string_view segment) {
  ClassifyChars(segment);
  char16_t kept[kMaxKeyUnits];
  size_t n = 0;
  for (size_t i = 0; i < segment.size() && i < classes_.size() && n < kMaxKeyUnits; ++i) {
    if (classes_[i] != u'0' && segment[i] != u'\u3000') kept[n++] = segment[i];
  }
  AddKey(std::u16string_view(kept, n));
}

void SearchKey::SegmentPhrase(std::u16string_view text, int wordMode) {
  // AddSearchKey reclassifies each segment, so the passes work on a copy,
  // padded so that every position the passes read (0 to the text's length
  // + 1) is in it.
  thread_local std::u16string classes;
  classes.assign(text.size() + 2, u'0');
  classes_.copy(classes.data() + 1, std::min(text.size(), classes_.size()));
  Segmenter(*this, text, classes).Run(wordMode);
}

// Masking only writes "*", so a word without "*" can occur in the masked
// text only where it occurred in the original, and such a place only stops
// being an occurrence: the first place of the original that still holds
// the word is the first occurrence in the masked text. Words holding "*"
// are searched in the masked text as the plain walk does.
namespace {

bool HoldsAt(std::u16string_view text, size_t at, std::u16string_view word) {
  return text.compare(at, word.size(), word) == 0;
}

using Occurrences = std::vector<WordFinder::Occurrence>;
using OccurrenceIt = Occurrences::const_iterator;

// Calls apply(word, first, last) for each word of [lo, hi) among the
// candidates, in list order, the word counted from lo: [first, last) its
// occurrences in the original text, empty for a word holding "*".
template <typename Apply>
void ForEachCandidate(const Occurrences& found, const std::vector<int>& masked, int32_t lo, int32_t hi,
                      Apply&& apply) {
  auto byWord = [](const WordFinder::Occurrence& o, int32_t w) { return o.word < w; };
  auto o = std::lower_bound(found.begin(), found.end(), lo, byWord);
  const auto oEnd = std::lower_bound(o, found.end(), hi, byWord);
  auto m = std::lower_bound(masked.begin(), masked.end(), lo);
  const auto mEnd = std::lower_bound(m, masked.end(), hi);
  while (o != oEnd || m != mEnd) {
    if (m != mEnd && (o == oEnd || *m <= o->word)) {
      apply(*m - lo, o, o);
      ++m;
      continue;
    }
    auto last = o;
    while (last != oEnd && last->word == o->word) ++last;
    apply(o->word - lo, o, last);
    o = last;
  }
}

}  // namespace

struct SearchKey::ListFinder {
  WordFinder finder;
  int32_t kanaEnd = 0;  // words [0, kanaEnd) are the kana words
  int32_t dropEnd = 0;  // then the drop words, then the extra words
  int32_t extraEnd = 0;
  std::vector<std::u16string> extra;
};

std::u16string SearchKey::AddKanaWordKeys(std::u16string_view text) {
  if (finder_) {
    thread_local Occurrences found;
    finder_->finder.FindOccurrences(text, found);
    std::u16string copy(text);
    MaskKanaWords(copy, found);
    return copy;
  }
  std::u16string copy(text);
  for (int w = 0; w < kanaWords_.Count(); ++w) {
    const std::u16string& word = kanaWords_[w];
    const int at = text::Pos(word, copy);
    if (at == 0) continue;
    AddKey(word);
    Mask(copy, at, word.size());
  }
  return copy;
}

void SearchKey::MaskKanaWords(std::u16string& copy, const Occurrences& found) {
  ForEachCandidate(found, finder_->finder.MaskedWords(), 0, finder_->kanaEnd,
                   [&](int w, OccurrenceIt first, OccurrenceIt last) {
    const std::u16string& word = kanaWords_[w];
    if (first == last) {
      const int at = text::Pos(word, copy);
      if (at == 0) return;
      AddKey(word);
      Mask(copy, at, word.size());
      return;
    }
    for (auto o = first; o != last; ++o) {
      if (!HoldsAt(copy, static_cast<size_t>(o->at), word)) continue;
      AddKey(word);
      Mask(copy, o->at + 1, word.size());
      return;
    }
  });
}

namespace {

void MaskEveryPlace(std::u16string& out, const std::u16string& word) {
  // A word of masks would be found again in its own mask for ever.
  if (word.empty() || OnlyMasks(word)) return;
  for (int at = text::Pos(word, out); at > 0; at = text::Pos(word, out)) Mask(out, at, word.size());
}

}  // namespace

std::u16string SearchKey::MaskDropWords(std::u16string_view text) const {
  if (finder_) {
    thread_local Occurrences found;
    finder_->finder.FindOccurrences(text, found);
    std::u16string out(text);
    MaskDropWordsAt(out, found);
    return out;
  }
  std::u16string out(text);
  for (int w = 0; w < dropWords_.Count(); ++w) MaskEveryPlace(out, dropWords_[w]);
  return out;
}

void SearchKey::MaskDropWordsAt(std::u16string& out, const Occurrences& found) const {
  // Masking the leftmost place that still holds the word, again and again,
  // masks each place of the original in order that still holds it.
  ForEachCandidate(found, finder_->finder.MaskedWords(), finder_->kanaEnd, finder_->dropEnd,
                   [&](int w, OccurrenceIt first, OccurrenceIt last) {
    const std::u16string& word = dropWords_[w];
    if (first == last) {
      MaskEveryPlace(out, word);
      return;
    }
    for (auto o = first; o != last; ++o) {
      if (HoldsAt(out, static_cast<size_t>(o->at), word)) Mask(out, o->at + 1, word.size());
    }
  });
}

bool SearchKey::ExtraWordsInPhrase(std::u16string_view masked, std::vector<int>& found) const {
  if (!phraseWalked_ || !finder_) return false;
  found.clear();
  const int32_t lo = finder_->dropEnd;
  ForEachCandidate(phraseFound_, finder_->finder.MaskedWords(), lo, finder_->extraEnd,
                   [&](int w, OccurrenceIt first, OccurrenceIt last) {
    if (first == last) {
      found.push_back(w);
      return;
    }
    const std::u16string& word = finder_->extra[static_cast<size_t>(w)];
    for (auto o = first; o != last; ++o) {
      if (HoldsAt(masked, static_cast<size_t>(o->at), word)) {
        found.push_back(w);
        return;
      }
    }
  });
  return true;
}

// The pairs by the first unit of their variant, chained in list order. A
// pair can only act on a text that holds that unit, and the only unit a pair
// brings in is the first of its standard.
struct SearchKey::VariantIndex {
  std::vector<int32_t> first;  // by unit: the first pair, -1 none
  std::vector<int32_t> next;   // by pair: the next pair with the same unit
};

std::u16string SearchKey::NormaliseVariants(std::u16string_view text) const {
  if (!variantIndex_) return runtime::NormaliseVariants(variants_, text);
  const VariantIndex& index = *variantIndex_;
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> due;
  for (char16_t unit : text) {
    for (int32_t p = index.first[unit]; p >= 0; p = index.next[p]) due.push(p);
  }
  std::u16string out(text);
  int32_t last = -1;
  while (!due.empty()) {
    const int32_t p = due.top();
    due.pop();
    if (p == last) continue;
    last = p;
    const std::u16string& variant = variants_.variants[p];
    const char16_t standard = variants_.standards[p][0];
    bool replaced = false;
    for (int at = text::Pos(variant, out); at > 0; at = text::Pos(variant, out)) {
      out[at - 1] = standard;
      replaced = true;
    }
    if (!replaced) continue;
    for (int32_t q = index.first[standard]; q >= 0; q = index.next[q]) {
      if (q > p) due.push(q);
    }
  }
  return out;
}

void SearchKey::IndexWordLists(const std::vector<std::u16string>& extraWords) {
  std::vector<std::u16string> words = kanaWords_.Lines();
  words.insert(words.end(), dropWords_.Lines().begin(), dropWords_.Lines().end());
  words.insert(words.end(), extraWords.begin(), extraWords.end());
  auto finder = std::make_shared<ListFinder>();
  finder->kanaEnd = kanaWords_.Count();
  finder->dropEnd = finder->kanaEnd + dropWords_.Count();
  finder->extraEnd = static_cast<int32_t>(words.size());
  finder->finder = WordFinder(words);
  finder->extra = extraWords;
  finder_ = std::move(finder);
  auto index = std::make_shared<VariantIndex>();
  index->first.assign(0x10000, -1);
  const int count = std::min(variants_.variants.Count(), variants_.standards.Count());
  index->next.assign(static_cast<size_t>(count), -1);
  // Chained from the back so that each chain runs in list order.
  for (int i = count - 1; i >= 0; --i) {
    const std::u16string& variant = variants_.variants[i];
    const std::u16string& standard = variants_.standards[i];
    if (variant.empty() || standard.empty() || standard[0] == variant[0]) continue;
    index->next[i] = index->first[variant[0]];
    index->first[variant[0]] = i;
  }
  variantIndex_ = std::move(index);
}

bool SearchKey::IsSingleKanjiAdmitted(std::u16string_view kanji) const {
  return singleKanji_.Tag() == kDictionaryLoaded && text::Pos(kanji, singleKanjiText_) > 0;
}

int SearchKey::LoadDropWordDictionary() {
  finder_.reset();
  dropWords_.SetTag(kDictionaryLoaded);
  dropWords_.Clear();
  text::StringList lines;
  if (fs::LoadStringList(dropWordFile_, lines) < 0 || lines.Count() == 0 || !IsDictionaryText(lines)) {
    dropWords_.SetTag(kDictionaryNotLoaded);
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
  MarkPrefixWords(work);
  std::vector<std::u16string> kept;
  for (int j = work.Count() - 1; j >= 0; --j) {
    if (!work[j].empty() && work[j][0] != kMask) kept.push_back(work[j]);
  }
  dropWords_.AddLines(std::move(kept));
  return 0;
}

int SearchKey::LoadSingleKanjiDictionary() {
  singleKanji_.SetTag(kDictionaryLoaded);
  singleKanji_.Clear();
  singleKanjiText_.clear();
  text::StringList lines;
  if (fs::LoadStringList(kSingleKanjiFile, lines) < 0 || lines.Count() == 0 || !IsDictionaryText(lines)) {
    singleKanji_.SetTag(kDictionaryNotLoaded);
    return -1;
  }
  singleKanji_.AddLines(lines.TakeLines());
  if (singleKanji_.Count() >= 2 && singleKanji_.Count() <= 32768) {
    // Equal neighbours: the first of each run stays.
    std::vector<std::u16string> sorted = singleKanji_.TakeLines();
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    singleKanji_.AddLines(std::move(sorted));
  }
  singleKanjiText_ = singleKanji_.Text();
  return 0;
}

std::u16string CutPhrase(SearchKey& keys, std::u16string_view text, const PhraseCut& cut) {
  std::u16string t(text);
  // One walk over the phrase finds the words of all three lists: masking
  // only takes occurrences away, so the later rules read theirs from it.
  const bool walk = keys.finder_ && (cut.kanaWords || cut.compoundKeys || cut.dropWords);
  if (walk) {
    keys.finder_->finder.FindOccurrences(t, keys.phraseFound_);
    keys.phraseWalked_ = true;
  }
  if (cut.kanaWords) {
    if (walk) {
      keys.MaskKanaWords(t, keys.phraseFound_);
    } else {
      t = keys.AddKanaWordKeys(t);
    }
  }
  if (cut.compoundKeys) cut.compoundKeys(keys, t);
  keys.phraseWalked_ = false;
  if (cut.dropWords) {
    if (walk) {
      keys.MaskDropWordsAt(t, keys.phraseFound_);
    } else {
      t = keys.MaskDropWords(t);
    }
  }
  keys.ClassifyChars(t);
  if (cut.segment) {
    keys.SegmentPhrase(t, cut.wordMode);
  } else if (cut.split) {
    cut.split(keys, t);
  }
  return t;
}

}  // namespace runtime
