#include "platform/text/compare.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace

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
