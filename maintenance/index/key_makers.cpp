/*
 * Turns the fields of one catalogue record into a sorted, pruned key list. MakeRecordKeys
 * redirects the shared SearchKey into the record's buffer, cuts the free text, then runs the
 * helper for each item that is switched on. Only when all keys are gathered does it sort them,
 * prune them and hand out views, because the pruning compares neighbours and the marking of single
 * kanji still writes to the buffer. The author helpers depend on the class string that SearchKey
 * keeps from the last ClassifyChars, so classifying and splitting must stay paired. Several
 * working buffers are thread-local or belong to the caller and are overwritten by the next use.
 */
#include "maintenance/index/key_makers.h"

#include <algorithm>

#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/index/key_text.h"

namespace maintenance::index {
namespace {

constexpr char16_t kIdeographicBlank = u'\u3000';
constexpr std::u16string_view kInvalidDateKey = u"********************";

// Drops two different units in one pass; a caller with only one to drop passes it twice.
std::u16string Without(std::u16string_view text, char16_t a, char16_t b) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c != a && c != b) out += c;
  }
  return out;
}

// Drops the units before the first katakana of the class string, in the
// text and its classes alike.
void SkipToKatakana(std::u16string& text, std::u16string& classes) {
  // Both strings are cut at the same index, so a position keeps meaning the same unit in each.
  // Without a katakana both end up empty.
  const size_t at = classes.find(u'3');
  if (at == std::u16string::npos) {
    text.clear();
    classes.clear();
  } else {
    text.erase(0, at);
    classes.erase(0, at);
  }
}

// Units of class '0' count as separators and are left out. The loop stops at the shorter of the
// two strings.
std::u16string KeepClassed(std::u16string_view text, std::u16string_view classes) {
  std::u16string out;
  for (size_t i = 0; i < text.size() && i < classes.size(); ++i) {
    if (classes[i] != u'0') out += text[i];
  }
  return out;
}

// Adds the given name, then family and given joined. With classes "3330333" the match is at 2, so
// the family is units 0 to 2 and the given name starts at 4. Without a match the given part stays
// empty and the whole text counts as family.
void AddReadingKeys(runtime::SearchKey& keys, std::u16string_view person, std::u16string_view classes) {
  std::u16string_view familyText = person, familyClasses = classes, givenText, givenClasses;
  const size_t f = classes.find(u"303");
  if (f != std::u16string_view::npos) {
    // family: the units up to the first katakana of the match; given: from
    // the katakana after the separator.
    familyText = person.substr(0, f + 1);
    familyClasses = classes.substr(0, f + 1);
    givenText = person.substr(std::min(person.size(), f + 2));
    givenClasses = classes.substr(std::min(classes.size(), f + 2));
  }
  const std::u16string family = KeepClassed(familyText, familyClasses);
  const std::u16string given = KeepClassed(givenText, givenClasses);
  keys.AddSearchKey(given);
  keys.AddSearchKey(family + given);
}

// An empty prefix counts as no match, unlike the usual meaning. A text shorter than the prefix
// needs no check, since substr then gives a shorter string that cannot be equal.
bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool IsKanjiUnit(std::u16string_view key) { return runtime::ClassString(key) == u"5"; }

}  // namespace

void AddPhraseKey(runtime::SearchKey& keys, std::u16string_view text) {
  thread_local std::u16string v;  // kept from record to record
  v.clear();
  for (char16_t c : text) {
    if (c != u' ' && c != kIdeographicBlank) v += c;
  }
  // The cut is made here only when a blank was dropped; a text without blanks goes on to
  // AddSearchKey at its full length.
  if (v.size() != text.size() && v.size() > runtime::kMaxKeyUnits) v.resize(runtime::kMaxKeyUnits);
  keys.AddSearchKey(v);
}

void SplitAuthorName(runtime::SearchKey& keys, std::u16string_view text) {
  if (text.empty()) return;
  std::u16string_view v = text;
  // The position in the class string is used as a position in the text, which holds only while
  // both come from the same value. The name ends before the first unit of class '1'.
  const size_t digit = keys.KeptClassString().find(u'1');
  if (digit != std::u16string::npos) v = v.substr(0, digit);
  // "∥" may also come as "‖" from a Shift-JIS decoder other than CP932.
  const size_t mark = std::min(v.find(u'\u2225'), v.find(u'\u2016'));
  // npos is the largest size_t, so the min above gives the earlier mark, or the only one present.
  if (mark != std::u16string_view::npos) v = v.substr(0, mark);
  // An ideographic blank anywhere wins over a slash, even over one that stands before it.
  size_t p = v.find(kIdeographicBlank);
  if (p == std::u16string_view::npos) p = v.find(u'\uFF0F');  // ／
  std::u16string_view family = v, given;
  if (p != std::u16string_view::npos) {
    family = v.substr(0, p);
    given = v.substr(p + 1, 100);
    given = given.substr(0, given.find(u'\uFF0C'));  // ，
  }
  // "AB／CD" gives the keys "ABCD" and "CD"; the family "AB" gets no key of its own, but it begins
  // the joined one. If only one part has text, that part is the single key.
  if (!family.empty() && !given.empty()) {
    thread_local std::u16string joined;  // kept from record to record
    joined.assign(family);
    joined.append(given);
    keys.AddSearchKey(joined);
    keys.AddSearchKey(given);
  } else if (!family.empty()) {
    keys.AddSearchKey(family);
  } else if (!given.empty()) {
    keys.AddSearchKey(given);
  }
}

void SplitAuthorReading(runtime::SearchKey& keys, std::u16string_view text) {
  std::u16string t(text);
  std::u16string c = keys.KeptClassString();
  // Makes the classes exactly as long as the text, so the cuts below fit both; a unit without a
  // class counts as a separator.
  c.resize(t.size(), u'0');
  SkipToKatakana(t, c);
  // Two persons are parted by a katakana and three other units.
  std::u16string person1 = t, classes1 = c, person2, classes2;
  // With classes "33033000333" the match is at 4: the first person is units 0 to 5, the second
  // starts at 8. A gap of one or two units does not part persons, which leaves the single
  // separator inside a name to AddReadingKeys.
  const size_t q = c.find(u"3000");
  if (q != std::u16string::npos) {
    person1 = t.substr(0, q + 2);
    classes1 = c.substr(0, q + 2);
    person2 = t.substr(std::min(t.size(), q + 4));
    classes2 = c.substr(std::min(c.size(), q + 4));
    SkipToKatakana(person2, classes2);
  }
  AddReadingKeys(keys, person1, classes1);
  if (!person2.empty()) AddReadingKeys(keys, person2, classes2);
}

// Any value beginning with E or C maps to one fixed class, whatever follows. After K the number is
// padded to three units: "K7" gives "007", "K91" gives "091", and "K" alone gives an empty string
// that the caller skips.
std::u16string NormaliseClassKey(std::u16string_view text) {
  if (text.empty()) return {};
  const char16_t first = text[0];
  if (first == u'E' || first == u'e') return u"726.6";
  if (first == u'C' || first == u'c') return u"779.8";
  if (first != u'K' && first != u'k') return std::u16string(text);
  const std::u16string_view rest = text.substr(1);
  switch (rest.size()) {
    case 0:
      return {};
    case 1:
      return u"00" + std::u16string(rest);
    case 2:
      return u"0" + std::u16string(rest);
    default:
      return std::u16string(rest);
  }
}

// The limit of 17 units counts hyphens, as they are dropped last. "4-12-345678-9(1)" is first cut
// at the bracket and becomes "4123456789".
std::u16string NormaliseIsbnKey(std::u16string_view text) {
  std::u16string_view v = text.substr(0, 17);
  v = v.substr(0, v.find(u'('));
  return Without(v, u'-', u'-');
}

std::u16string NormaliseOriginalTitleKey(std::u16string_view text) {
  return Without(text, kIdeographicBlank, u' ');
}

std::u16string NormaliseDateKey(runtime::SearchKey& keys, std::u16string_view text) {
  std::u16string v(text);
  bool separated = false;
  for (char16_t& c : v) {
    if (c == u'-' || c == u'/' || c == u'.') {
      c = u',';
      separated = true;
    }
  }
  const std::vector<std::u16string> fields = text::SplitCommaText(v);
  if (fields.size() >= 3) {
    // Reads leading digits only, so an empty field or one that starts with another unit is 0. The
    // cap of 10^12 keeps the multiplication by 10000 below, and the sum, within int64_t however
    // long the field is.
    auto number = [](std::u16string_view s) {
      int64_t value = 0;
      for (char16_t c : s) {
        if (c < u'0' || c > u'9') break;
        value = std::min<int64_t>(value * 10 + (c - u'0'), 1000000000000LL);
      }
      return value;
    };
    // The weights do the zero padding: "1/2/3" gives 10000 + 200 + 3 = 10203. Fields after the
    // third are ignored.
    return text::IntToText(number(fields[0]) * 10000 + number(fields[1]) * 100 + number(fields[2]));
  }
  // Eight units as they stand only without a separator: with one the key
  // would hold a comma, which an index line cannot hold.
  if (text.size() == 8 && !separated) return std::u16string(text);
  // The key goes straight into the list; the empty return value keeps the caller from adding a
  // second one.
  keys.AddKey(kInvalidDateKey);
  return {};
}

void AddCompoundWordKeys(const IndexDictionaries& dictionaries, runtime::SearchKey& keys,
                         std::u16string_view text) {
  thread_local std::vector<int> found;  // kept from record to record
  // The dictionary is searched only when SearchKey cannot supply the entries for this text itself.
  if (!keys.ExtraWordsInPhrase(text, found)) dictionaries.FindCompounds(text, found);
  std::vector<std::u16string> scratch;
  for (int e : found) {
    const std::vector<std::u16string>& fields = dictionaries.CompoundFields(e, scratch);
    // Each entry is checked against the text again, so one whose compound does not occur in it
    // adds nothing, nor does one without a second field.
    if (fields.size() < 2 || !text::Contains(text, fields[0])) continue;
    keys.AddKey(fields[0]);
    keys.AddKey(fields[1]);
    if (fields.size() >= 3) {
      keys.AddKey(fields[2]);
      keys.AddKey(fields[1], fields[2]);
    }
  }
}

namespace {

// From the end: the key at position i is compared with the one before,
// and either of them may go. The keys before position i are always the
// first i of the list, so one pass marks what goes and the caller moves
// the rest.
const std::vector<char>& PrunedKeys(const std::vector<std::u16string_view>& keys) {
  // The returned reference holds only until the next call on this thread, so the caller must use
  // the marks at once.
  thread_local std::vector<char> gone;  // kept from record to record
  gone.assign(keys.size(), 0);
  if (keys.size() < 2) return gone;
  size_t current = keys.size() - 1;  // the key now at position i
  // For "AB", "ABC", "ABCD" the last key stays current and removes "ABC", then "AB". Equal keys
  // also begin with each other, so of duplicates the last one stays. The loop ends at 1, so the
  // length of the key at position 0 is not tested.
  for (size_t i = keys.size() - 1; i >= 1; --i) {
    if (keys[current].size() == 1) {
      gone[current] = 1;
      current = i - 1;
    } else if (BeginsWith(keys[current], keys[i - 1])) {
      gone[i - 1] = 1;
    } else {
      current = i - 1;
    }
  }
  return gone;
}

template <typename T>
void KeepUnpruned(std::vector<T>& list, const std::vector<char>& gone) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (gone[i]) continue;
    // The check avoids moving an element onto itself while nothing has been dropped yet.
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

// A null list means the caller does not want the refusals. Refused units of another class than
// kanji are not reported.
void Reject(std::u16string_view key, std::vector<std::u16string>* rejected) {
  if (rejected != nullptr && IsKanjiUnit(key) &&
      std::find(rejected->begin(), rejected->end(), key) == rejected->end()) {
    rejected->emplace_back(key);
  }
}

}  // namespace

void PruneKeys(std::vector<std::u16string>& keys, const runtime::SearchKey& singleKanji, bool tankanzi,
               std::vector<std::u16string>* rejected) {
  if (tankanzi) {
    for (std::u16string& key : keys) {
      if (key.size() != 1) continue;
      if (singleKanji.IsSingleKanjiAdmitted(key)) {
        // The mark makes the key two units long, so the one-unit rule of the pruning no longer
        // removes it.
        key += u'\uFF0A';  // ＊
      } else {
        Reject(key, rejected);
      }
    }
  }
  if (keys.size() < 2) return;
  thread_local std::vector<std::u16string_view> views;
  views.assign(keys.begin(), keys.end());
  // The marks are complete before any string moves; after that the views may point at moved
  // strings and must not be read.
  KeepUnpruned(keys, PrunedKeys(views));
}

void PruneKeys(runtime::KeyBuffer& keys, const runtime::SearchKey& singleKanji, bool tankanzi,
               std::vector<std::u16string>* rejected) {
  std::vector<runtime::KeyBuffer::Span>& spans = keys.Spans();
  if (tankanzi) {
    for (runtime::KeyBuffer::Span& span : spans) {
      if (span.length != 1) continue;
      // The unit is copied out so that the key does not point into the buffer while Store adds to
      // it.
      const char16_t unit = keys.View(span)[0];
      const std::u16string_view key(&unit, 1);
      if (singleKanji.IsSingleKanjiAdmitted(key)) {
        span = keys.Store(key, u"\uFF0A");  // ＊
      } else {
        Reject(key, rejected);
      }
    }
  }
  if (spans.size() < 2) return;
  thread_local std::vector<std::u16string_view> views;
  views.clear();
  // Views are taken only after the last Store, since they point into the buffer.
  for (const runtime::KeyBuffer::Span& span : spans) views.push_back(keys.View(span));
  KeepUnpruned(spans, PrunedKeys(views));
}

namespace {

// While set, the rules add their keys to the record's buffer.
class Collecting {
 public:
  Collecting(runtime::SearchKey& keys, runtime::KeyBuffer& buffer) : keys_(keys) { keys_.CollectKeysInto(&buffer); }
  // Runs on an exception too, so the SearchKey, which outlives this call, does not keep a pointer
  // to the record's buffer.
  ~Collecting() { keys_.CollectKeysInto(nullptr); }
  Collecting(const Collecting&) = delete;
  Collecting& operator=(const Collecting&) = delete;

 private:
  runtime::SearchKey& keys_;
};

}  // namespace

void MakeRecordKeys(const IndexRecordFields& fields, const IndexItems& items, const KeyOptions& options,
                    IndexDictionaries& dictionaries, RecordKeyViews& out) {
  runtime::SearchKey& keys = dictionaries.Keys();
  runtime::KeyBuffer& buffer = out.buffer;
  // One buffer serves every folded value, so each must be turned into keys before the next
  // NormaliseKeyText overwrites it.
  std::u16string& v = out.folded;
  buffer.Clear();
  out.keys.clear();
  out.rejected.clear();
  {
    Collecting collecting(keys, buffer);
    auto add = [&](std::u16string_view key) { keys.AddKey(key); };

    // The free text is not gated by an item; `minimum` only leaves dictionaries out of its
    // cutting.
    runtime::NormaliseKeyText(fields.freeText, v);
    if (!v.empty()) {
      runtime::PhraseCut cut;
      cut.kanaWords = !options.minimum;
      cut.dropWords = !options.minimum;
      if (!options.minimum) {
        cut.compoundKeys = [&dictionaries](runtime::SearchKey& k, std::u16string_view t) {
          AddCompoundWordKeys(dictionaries, k, t);
        };
      }
      cut.wordMode = 0;
      runtime::CutPhrase(keys, v, cut);
    }
    auto phrases = [&](std::initializer_list<const std::u16string*> values, bool evenEmpty) {
      for (const std::u16string* value : values) {
        if (!evenEmpty && value->empty()) continue;
        runtime::NormaliseKeyText(*value, v);
        AddPhraseKey(keys, v);
      }
    };
    if (items[kItemTitle]) phrases({&fields.title1, &fields.title2}, false);
    if (items[kItemTitleReading]) phrases({&fields.titleReading1, &fields.titleReading2}, false);
    // An empty series gives an empty key, which the writer skips.
    if (items[kItemSeries]) phrases({&fields.series}, true);
    if (items[kItemSeriesReading]) phrases({&fields.seriesReading}, true);
    if (items[kItemAuthor]) {
      for (const std::u16string& author : fields.author) {
        if (author.empty()) continue;
        runtime::NormaliseKeyText(author, v);
        keys.ClassifyChars(v);
        SplitAuthorName(keys, v);
      }
    }
    if (items[kItemAuthorReading]) {
      for (const std::u16string& reading : fields.authorReading) {
        if (reading.empty()) continue;
        runtime::NormaliseKeyText(reading, v);
        keys.ClassifyChars(v);
        SplitAuthorReading(keys, v);
      }
    }
    if (items[kItemClass]) {
      for (const std::u16string* value : {&fields.class1, &fields.class2}) {
        if (value->empty()) continue;
        const std::u16string key = NormaliseClassKey(*value);
        if (!key.empty()) add(key);
      }
    }
    if (items[kItemOriginalTitle] && !fields.originalTitle.empty()) {
      runtime::NormaliseKeyText(fields.originalTitle, v);
      add(NormaliseOriginalTitleKey(v));
    }
    // ISBN, class and date values are used as they come, without NormaliseKeyText, so their
    // helpers recognise only the half-width letters and signs they compare with.
    if (items[kItemIsbn] && !fields.isbn.empty()) add(NormaliseIsbnKey(fields.isbn));
    if (items[kItemNationalNumber] && !fields.nationalNumber.empty()) {
      runtime::NormaliseKeyText(fields.nationalNumber, v);
      add(v);
    }
    if (items[kItemAcceptanceDate] && !fields.acceptanceDate.empty()) {
      const std::u16string key = NormaliseDateKey(keys, fields.acceptanceDate);
      if (!key.empty()) add(key);
    }
    if (items[kItemLedgerNumber] && !fields.ledgerNumber.empty()) {
      runtime::NormaliseKeyText(fields.ledgerNumber, v);
      add(v);
    }
  }
  dictionaries.SortKeys(buffer);
  PruneKeys(buffer, keys, options.tankanzi, &out.rejected);
  for (const runtime::KeyBuffer::Span& span : buffer.Spans()) out.keys.push_back(buffer.View(span));
}

RecordKeys MakeRecordKeys(const IndexRecordFields& fields, const IndexItems& items, const KeyOptions& options,
                          IndexDictionaries& dictionaries) {
  RecordKeyViews views;
  MakeRecordKeys(fields, items, options, dictionaries, views);
  RecordKeys out;
  // Copies the text out of the views, because their buffer ends with this function; the rejected
  // strings own their text and can be moved.
  out.keys.assign(views.keys.begin(), views.keys.end());
  out.rejected = std::move(views.rejected);
  return out;
}

}  // namespace maintenance::index
