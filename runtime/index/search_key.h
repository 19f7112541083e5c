// SearchKey: the key rules that the index builder and the search share, so
// that a record and a query are cut the same way (character classes, the
// four-pass segmentation, kana-word, drop-word and variant rules, the
// single-kanji test) with the lists they walk. Pipelines, the other
// dictionary loaders and the pruning belong to the index builder and the
// search; they fill and read the lists through the accessors below.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/index/word_finder.h"

namespace runtime {

// The drop-word dictionaries: the index builder's and the search's.
inline constexpr std::u16string_view kIndexDropWordFile = u"\\BXGYO\\BXI\\del_zisyo.txt";
inline constexpr std::u16string_view kSearchDropWordFile = u"\\BXGYO\\BXI\\delkotoba_zisyo.txt";
inline constexpr std::u16string_view kSingleKanjiFile = u"\\BXGYO\\BXI\\tankanji_zisyo.txt";

inline constexpr int kMaxKeyUnits = 50;
inline constexpr int kDictionaryLoaded = 0;     // a dictionary list's tag
inline constexpr int kDictionaryNotLoaded = -1;

// The 16 counter kanji that make a number with its counter a key.
inline constexpr std::u16string_view kCounterKanji = u"年月日時分秒章節回円冊巻千万億兆";

// Class of each unit: '1' digit, '2' Latin, '3' katakana, '4' hiragana,
// '5' kanji, '0' other. "ー" takes the class of a katakana or hiragana unit
// before it, else '0'.
std::u16string ClassString(std::u16string_view text);

// Variant characters and their standards, entry i of one list belonging to
// entry i of the other (LBizitaiI, LBizitaiB).
struct VariantPairs {
  text::StringList variants;
  text::StringList standards;
};
// Every variant replaced by the first unit of its standard; pairs with an
// empty variant, an empty standard or the same first unit change nothing.
std::u16string NormaliseVariants(const VariantPairs& pairs, std::u16string_view text);

// Walks a sorted list and replaces every entry that the next one begins
// with (a prefix or an equal text) by "****": of words sharing a
// beginning only the longest survives.
void MarkPrefixWords(text::StringList& sorted);

// A text's keys side by side in one buffer, each by its place and length,
// so that making the keys of record after record allocates nothing once
// the buffer has grown. Places stay good while keys are added; views
// (View) only until the next Add.
class KeyBuffer {
 public:
  struct Span {
    uint32_t from;
    uint32_t length;
  };
  void Clear() {
    units_.clear();
    spans_.clear();
  }
  void Add(std::u16string_view a, std::u16string_view b = {}) { spans_.push_back(Store(a, b)); }
  // Units stored without a key of their own, for a key that replaces
  // another in Spans(). Neither text may be a view of this buffer.
  Span Store(std::u16string_view a, std::u16string_view b = {}) {
    const Span span{static_cast<uint32_t>(units_.size()), static_cast<uint32_t>(a.size() + b.size())};
    units_.append(a);
    units_.append(b);
    return span;
  }
  std::u16string_view View(Span s) const { return std::u16string_view(units_).substr(s.from, s.length); }
  std::vector<Span>& Spans() { return spans_; }
  const std::vector<Span>& Spans() const { return spans_; }
  size_t Count() const { return spans_.size(); }

 private:
  std::u16string units_;
  std::vector<Span> spans_;
};

struct PhraseCut;

class SearchKey {
 public:
  // dropWordFile: kIndexDropWordFile or kSearchDropWordFile.
  explicit SearchKey(std::u16string dropWordFile = std::u16string(kIndexDropWordFile));

  // Computes and keeps the class string; an empty text keeps the old one.
  void ClassifyChars(std::u16string_view text);
  const std::u16string& KeptClassString() const { return classes_; }
  // The search clears it with its key lists before each query.
  void ClearClassString() { classes_.clear(); }

  // While a buffer is set, every rule below adds its keys there instead of
  // to Keys() (the index builder's record keys); nullptr goes back.
  void CollectKeysInto(KeyBuffer* buffer) { collect_ = buffer; }
  // Adds one key (or the two texts joined) to the buffer set, else to Keys().
  void AddKey(std::u16string_view key) {
    if (collect_ != nullptr) {
      collect_->Add(key);
    } else {
      keys_.Add(std::u16string(key));
    }
  }
  void AddKey(std::u16string_view a, std::u16string_view b) {
    if (collect_ != nullptr) {
      collect_->Add(a, b);
    } else {
      keys_.Add(std::u16string(a) + std::u16string(b));
    }
  }

  // Classifies the segment, drops its class-0 units and U+3000, and adds the
  // first 50 units to the key list (an empty result too).
  void AddSearchKey(std::u16string_view segment);
  // Cuts the text by the kept class string (ClassifyChars of this text just
  // before) into segments for AddSearchKey. wordMode 1 makes hiragana
  // separate (the search's word mode); the index builder passes 0.
  void SegmentPhrase(std::u16string_view text, int wordMode);
  // Masks the first occurrence of each kana word, in list order, adding each
  // word found to the key list. Returns the masked copy.
  std::u16string AddKanaWordKeys(std::u16string_view text);
  // Masks every occurrence of every drop word.
  std::u16string MaskDropWords(std::u16string_view text) const;
  std::u16string NormaliseVariants(std::u16string_view text) const;
  // The dictionary is loaded and its whole text holds the unit.
  bool IsSingleKanjiAdmitted(std::u16string_view kanji) const;

  // 0 loaded; -1 file missing, without a line or holding a NUL (list empty,
  // tag -1).
  int LoadDropWordDictionary();
  int LoadSingleKanjiDictionary();

  // Builds finders over the kana-word, drop-word and variant lists as they
  // stand, so that the three rules above look only at the words and pairs
  // that can occur in a text; the results stay those of the plain walk.
  // Taking one of those lists for change drops its finder (call again).
  // `extraWords` (the index builder's compounds) ride along in the walk
  // that CutPhrase makes over a phrase, see ExtraWordsInPhrase.
  void IndexWordLists(const std::vector<std::u16string>& extraWords = {});

  // Inside CutPhrase's compound hook, given the text the hook was given:
  // the ascending indices of the extra words that occur in it, and of every
  // extra word holding "*" (the caller checks those). False, and `found`
  // untouched, outside such a hook or without the finder.
  bool ExtraWordsInPhrase(std::u16string_view masked, std::vector<int>& found) const;

  // The lists the rules walk, for the pipelines, loaders and pruning of the
  // index builder and the search.
  text::StringList& Keys() { return keys_; }                 // sorted
  text::StringList& KanaWords() {  // list order
    finder_.reset();
    return kanaWords_;
  }
  text::StringList& DropWords() {  // descending
    finder_.reset();
    return dropWords_;
  }
  text::StringList& SingleKanji() { return singleKanji_; }   // sorted
  const std::u16string& SingleKanjiText() const { return singleKanjiText_; }
  VariantPairs& Variants() {
    variantIndex_.reset();
    return variants_;
  }
  const text::StringList& Keys() const { return keys_; }
  const text::StringList& KanaWords() const { return kanaWords_; }
  const text::StringList& DropWords() const { return dropWords_; }
  const VariantPairs& Variants() const { return variants_; }

 private:
  std::u16string dropWordFile_;
  std::u16string classes_;
  text::StringList keys_;
  KeyBuffer* collect_ = nullptr;
  text::StringList kanaWords_;
  text::StringList dropWords_;
  text::StringList singleKanji_;
  std::u16string singleKanjiText_;
  VariantPairs variants_;
  struct VariantIndex;
  // One finder over the kana words, then the drop words, then the extra
  // words, so that a phrase is walked once for all three.
  struct ListFinder;
  std::shared_ptr<const ListFinder> finder_;
  std::shared_ptr<const VariantIndex> variantIndex_;
  // CutPhrase's walk over the phrase while it runs: every occurrence of
  // the finder's words, by word and place.
  std::vector<WordFinder::Occurrence> phraseFound_;
  bool phraseWalked_ = false;

  // Both mask the text in place.
  void MaskKanaWords(std::u16string& text, const std::vector<WordFinder::Occurrence>& found);
  void MaskDropWordsAt(std::u16string& text, const std::vector<WordFinder::Occurrence>& found) const;
  friend std::u16string CutPhrase(SearchKey& keys, std::u16string_view text, const PhraseCut& cut);
};

// The order in which the index builder and the search apply the rules to
// one text, with hooks for the steps that are theirs.
struct PhraseCut {
  bool kanaWords = true;
  // AddCompoundWordKeys / AddCompoundSearchKeys; given the kana-masked text.
  std::function<void(SearchKey&, std::u16string_view)> compoundKeys;
  // The index builder's minimum index leaves out kana words, compound keys
  // and drop words alike; the search always masks its drop words.
  bool dropWords = true;
  // Segmentation by classes, or else the caller's split of the masked text.
  bool segment = true;
  int wordMode = 0;
  std::function<void(SearchKey&, std::u16string_view)> split;
};
// Kana words, compound keys, drop words, classes, then segmentation (or
// the split). Returns the text as the masking steps left it.
std::u16string CutPhrase(SearchKey& keys, std::u16string_view text, const PhraseCut& cut);

}  // namespace runtime
