#include "platform/text/compare.h"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace text {
namespace {

// The Japanese collation at identical strength, with case taken out by
// folding both texts first: case is the only difference the sorted lists
// ignore. The Japanese tailoring ranks "ア" and "ｱ" equal at every level
// below identical, and a width difference must not make two lines
// duplicates.
icu::Collator* JapaneseCollator() {
  // One per thread: a collator is not to be shared between threads.
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("ja"), status));
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    c->setStrength(icu::Collator::IDENTICAL);
    c->setAttribute(UCOL_CASE_LEVEL, UCOL_OFF, status);
    c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_OFF, status);
    return c;
  }();
  return collator.get();
}

std::u16string FoldCase(std::u16string_view s) {
  std::u16string out(s.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), s.data(),
                            static_cast<int32_t>(s.size()), U_FOLD_CASE_DEFAULT, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {  // folding can lengthen ("ß" -> "ss")
    out.assign(static_cast<size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = u_strFoldCase(out.data(), n, s.data(), static_cast<int32_t>(s.size()),
                      U_FOLD_CASE_DEFAULT, &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::u16string(s);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Most keys are digits, small letters, kana and kanji, which have no case:
// those are compared as they stand, without a folded copy.
bool MayHaveCase(std::u16string_view s) {
  for (char16_t c : s) {
    if (c >= u'A' && c <= u'Z') return true;
    if (c >= 0x80 && !(c >= 0x3000 && c <= 0x9FFF)) return true;
  }
  return false;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The collation key of a text, its terminating zero included; keys compare
// byte for byte as the collator compares the texts.
std::string SortKey(const icu::Collator& collator, std::u16string_view s) {
  std::u16string folded;
  if (MayHaveCase(s)) s = folded = FoldCase(s);
  std::string key(s.size() * 4 + 16, '\0');
  auto make = [&] {
    return collator.getSortKey(s.data(), static_cast<int32_t>(s.size()),
                               reinterpret_cast<uint8_t*>(key.data()),
                               static_cast<int32_t>(key.size()));
  };
  int32_t n = make();
  if (n > static_cast<int32_t>(key.size())) {
    key.assign(static_cast<size_t>(n), '\0');
    n = make();
  }
  key.resize(static_cast<size_t>(std::max(n, 0)));
  return key;
}

// The units a key is made of: ASCII, the CJK symbols, kana and ideographs,
// and the full- and half-width forms. Others are not ranked.
bool RankedRange(char16_t u) {
  return (u >= 0x20 && u <= 0x7E) || (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Primary weights of a unit's collation elements: the 32-bit elements of
// the iterator, where a continuation (low bits 0xC0) goes on the primary
// of the element before.
int PrimaryCount(const icu::RuleBasedCollator& collator, char16_t unit) {
  std::unique_ptr<icu::CollationElementIterator> it(
      collator.createCollationElementIterator(icu::UnicodeString(static_cast<UChar>(unit))));
  if (!it) return -1;
  int count = 0;
  UErrorCode status = U_ZERO_ERROR;
  for (int32_t ce; (ce = it->next(status)) != icu::CollationElementIterator::NULLORDER && U_SUCCESS(status);) {
    const bool continuation = (ce & 0xC0) == 0xC0;
    if (!continuation && icu::CollationElementIterator::primaryOrder(ce) != 0) ++count;
  }
  return U_SUCCESS(status) ? count : -1;
}

// By unit: its rank as a text's first unit and as a later one (0 none);
// whether a run of equal units that holds it may be passed over; and
// whether it gives exactly one primary weight, so that a walk may go on
// past it and another unit of the same rank.
struct UnitRanks {
  std::vector<uint16_t> first = std::vector<uint16_t>(0x10000, 0);
  std::vector<uint16_t> later = std::vector<uint16_t>(0x10000, 0);
  std::vector<bool> passable = std::vector<bool>(0x10000, false);
  std::vector<bool> single = std::vector<bool>(0x10000, false);
};

// Built once per process from the collator the comparisons use.
UnitRanks BuildUnitRanks() {
  UnitRanks ranks;
  const icu::Collator* base = JapaneseCollator();
  const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(base);
  if (rules == nullptr) return ranks;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> primary(base->clone());
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (!primary || U_FAILURE(status)) return ranks;
  primary->setStrength(icu::Collator::PRIMARY);
  // The first units of every contraction, the tailoring's and the root's;
  // and the units whose elements depend on what comes before them (as "ー"
  // after a kana): the last unit of a context string, or the first of a
  // contraction that ends it.
  icu::UnicodeSet contractions, withContexts;
  ucol_getContractionsAndExpansions(rules->toUCollator(), contractions.toUSet(), nullptr, false, &status);
  ucol_getContractionsAndExpansions(rules->toUCollator(), withContexts.toUSet(), nullptr, true, &status);
  if (U_FAILURE(status)) return ranks;
  std::vector<bool> starts(0x10000, false), follows(0x10000, false);
  for (icu::UnicodeSetIterator it(contractions); it.next();) {
    const icu::UnicodeString& s = it.isString() ? it.getString() : icu::UnicodeString(it.getCodepoint());
    const UChar32 first = s.char32At(0);
    if (first >= 0 && first < 0x10000) starts[static_cast<size_t>(first)] = true;
  }
  auto follow = [&](UChar32 c) {
    if (c >= 0 && c < 0x10000) follows[static_cast<size_t>(c)] = true;
  };
  for (icu::UnicodeSetIterator it(withContexts); it.next();) {
    if (!it.isString() || contractions.contains(it.getString())) continue;
    const icu::UnicodeString& s = it.getString();
    follow(s.char32At(s.length() - 1));
    for (int32_t k = s.moveIndex32(0, 1); k < s.length(); k = s.moveIndex32(k, 1)) {
      if (contractions.contains(s.tempSubString(k))) follow(s.char32At(k));
    }
  }
  struct Unit {
    std::string key;  // primary-strength sort key of the unit that leads
    char16_t unit;
  };
  std::vector<Unit> units;
  std::string empty;
  {
    uint8_t buffer[8];
    const int32_t n = primary->getSortKey(u"", 0, buffer, sizeof buffer);
    empty.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::max(n, 0)));
  }
  auto startsNone = [&](char32_t u) { return u < 0x10000 && !(u >= 0xD800 && u <= 0xDFFF) && !starts[u]; };
  for (uint32_t u = 0; u < 0x10000; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    if (!RankedRange(unit)) continue;
    // The collation sees the folded text, decomposed: its first unit leads.
    const char16_t one[1] = {unit};
    const std::u16string folded = MayHaveCase(std::u16string_view(one, 1)) ? FoldCase(std::u16string_view(one, 1))
                                                                           : std::u16string(one, 1);
    if (folded.size() != 1 || !startsNone(folded[0])) continue;
    UErrorCode s = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(static_cast<UChar>(folded[0])), s);
    if (U_FAILURE(s) || decomposed.isEmpty()) continue;
    // Equal units passed over must not begin a contraction that reaches on.
    bool startsNothing = true;
    for (int32_t k = 0; k < decomposed.length(); ++k) startsNothing = startsNothing && startsNone(decomposed[k]);
    ranks.passable[unit] = startsNothing;
    const UChar32 lead = decomposed.char32At(0);
    if (!startsNone(static_cast<char32_t>(lead)) || u_getCombiningClass(lead) != 0) continue;
    if (PrimaryCount(*rules, static_cast<char16_t>(lead)) != 1) continue;
    const UChar leadUnit = static_cast<UChar>(lead);
    uint8_t buffer[64];
    const int32_t n = primary->getSortKey(&leadUnit, 1, buffer, sizeof buffer);
    if (n <= 0 || n > static_cast<int32_t>(sizeof buffer)) continue;
    std::string key(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    if (key == empty) continue;  // no primary weight after all
    units.push_back(Unit{std::move(key), unit});
  }
  std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.key < b.key; });
  uint16_t rank = 1;  // the empty text's
  for (size_t i = 0; i < units.size(); ++i) {
    if (i == 0 || units[i].key != units[i - 1].key) ++rank;
    ranks.first[units[i].unit] = rank;
  }
  // A later unit is ranked only when nothing before it can change it: it
  // follows in no contraction or context, and neither do the units of its
  // fold and decomposition.
  for (uint32_t u = 0; u < 0x10000; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    if (ranks.first[unit] == 0 || follows[unit]) continue;
    const char16_t one[1] = {unit};
    const std::u16string folded = MayHaveCase(std::u16string_view(one, 1)) ? FoldCase(std::u16string_view(one, 1))
                                                                           : std::u16string(one, 1);
    UErrorCode s = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(static_cast<UChar>(folded[0])), s);
    bool free = U_SUCCESS(s) && !follows[folded[0]];
    for (int32_t k = 0; free && k < decomposed.length(); ++k) free = !follows[decomposed[k]];
    if (free) ranks.later[unit] = ranks.first[unit];
    // Precomposed units count with their marks: a mark may weigh too.
    ranks.single[unit] = ranks.passable[unit] && PrimaryCount(*rules, folded[0]) == 1;
  }
  return ranks;
}

const UnitRanks& Ranks() {
  static const UnitRanks ranks = BuildUnitRanks();
  return ranks;
}

}  // namespace

uint32_t LeadingRank(std::u16string_view s) {
  const UnitRanks& ranks = Ranks();
  if (s.empty()) return JapaneseCollator() == nullptr ? 0 : 1;
  return ranks.first[s[0]];
}

int CompareByRanks(std::u16string_view a, std::u16string_view b) {
  const UnitRanks& ranks = Ranks();
  // While the texts agree unit for unit, each unit is the same in both
  // (whatever it weighs); after that, each pair of units must weigh one
  // primary each, equal, for the walk to go on, and a later unit counts
  // only if nothing before it changes it.
  bool same = true;
  for (size_t k = 0;; ++k) {
    const std::vector<uint16_t>& at = k == 0 ? ranks.first : ranks.later;
    if (k == a.size() || k == b.size()) {
      if (a.size() == b.size()) return 0;  // equal texts, or equal primaries
      // The text that goes on, with a primary weight, is the greater.
      if (k == a.size()) return at[b[k]] != 0 ? -1 : 0;
      return at[a[k]] != 0 ? 1 : 0;
    }
    if (same && a[k] == b[k]) {
      if (!ranks.passable[a[k]]) return 0;
      continue;
    }
    same = false;
    const uint32_t ra = at[a[k]], rb = at[b[k]];
    if (ra == 0 || rb == 0) return 0;
    if (ra != rb) return ra < rb ? -1 : 1;
    if (!ranks.single[a[k]] || !ranks.single[b[k]]) return 0;
  }
}

size_t WalkRanks(std::u16string_view s, uint16_t* out) {
  const UnitRanks& ranks = Ranks();
  for (size_t k = 0; k < s.size(); ++k) {
    const char16_t u = s[k];
    const uint16_t r = (k == 0 ? ranks.first : ranks.later)[u];
    if (r == 0 || !ranks.passable[u] || !ranks.single[u]) return k;
    out[k] = r;
  }
  return s.size();
}

int CollateText(std::u16string_view a, std::u16string_view b) {
  std::u16string folded_a, folded_b;
  if (MayHaveCase(a)) a = folded_a = FoldCase(a);
  if (MayHaveCase(b)) b = folded_b = FoldCase(b);
  const std::u16string_view fa = a, fb = b;
  icu::Collator* collator = JapaneseCollator();
  if (collator == nullptr) return Sign(fa.compare(fb));  // no locale data
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator->compare(fa.data(), static_cast<int32_t>(fa.size()),
                                               fb.data(), static_cast<int32_t>(fb.size()), status);
  if (U_FAILURE(status)) return Sign(fa.compare(fb));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
  const int r = CollateText(a, b);
  return r != 0 ? r : Sign(a.compare(b));
}

bool SameText(std::u16string_view a, std::u16string_view b) { return CollateText(a, b) == 0; }

std::string CollationKey(std::u16string_view s) {
  const icu::Collator* collator = JapaneseCollator();
  return collator == nullptr ? std::string() : SortKey(*collator, s);
}

void SortTexts(std::vector<std::u16string>& texts) {
  const icu::Collator* collator = JapaneseCollator();
  if (texts.size() < 2 || collator == nullptr) {
    std::sort(texts.begin(), texts.end(),
              [](const std::u16string& a, const std::u16string& b) { return CompareText(a, b) < 0; });
    return;
  }
  struct Keyed {
    std::string key;
    size_t index;
  };
  std::vector<Keyed> keyed(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) keyed[i] = Keyed{SortKey(*collator, texts[i]), i};
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    const int r = a.key.compare(b.key);
    return r != 0 ? r < 0 : texts[a.index] < texts[b.index];
  });
  std::vector<std::u16string> sorted;
  sorted.reserve(texts.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(texts[k.index]));
  texts.swap(sorted);
}

}  // namespace text
