/*
 * Works out which counts of new arrivals to offer for m available ones, and reads back a typed
 * count.
 */
#include "convert/core/new_arrivals.h"

#include "platform/text/search.h"

namespace convert {

NewArrivalChoices NewArrivalChoicesOf(Source source, int32_t m) {
  NewArrivalChoices c;
  const std::u16string count = text::IntToText(m);
  // The older converter's bounds are inclusive.
  const int32_t shift = source == Source::kV32 ? 1 : 0;
  if (m < 100) c.items.push_back(count);
  if (m > 100 - shift) c.items.push_back(u"100");
  if (m > 500 - shift) c.items.push_back(u"500");
  if (m > 1000 - shift) {
    c.items.push_back(u"1000");
    c.items.push_back(count);
  }
  // With m = 1200 the items are 100, 500, 1000 and 1200, and the preset text is 500.
  c.text = m <= 500 - shift ? count : u"500";
  return c;
}

std::optional<int32_t> ParseNewArrivalCount(std::u16string_view raw) {
  const std::u16string t = text::Trim(raw);
  // Nine digits reach at most 999999999, which fits int32_t, so the loop cannot overflow.
  if (t.empty() || t.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (char16_t ch : t) {
    if (ch < u'0' || ch > u'9') return std::nullopt;
    value = value * 10 + (ch - u'0');
  }
  return value;
}

}  // namespace convert
