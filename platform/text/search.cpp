/*
 * Searches, cuts and converts UTF-16 text unit by unit, without a locale. Positions are 1-based
 * for callers and 0-based inside, so Pos and Copy shift by one at the string_view calls. IntToText
 * and ZeroPad share Digits and put the sign in front afterwards.
 */
#include "platform/text/search.h"

#include <algorithm>

namespace text {

int Pos(std::u16string_view needle, std::u16string_view haystack, int from) {
  if (needle.empty()) return 0;
  if (from < 1) from = 1;
  if (static_cast<size_t>(from) > haystack.size()) return 0;
  // Pos(u"a", u"banana", 3) searches from index 2, finds index 3 and returns 4.
  const size_t at = haystack.find(needle, static_cast<size_t>(from) - 1);
  return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool Contains(std::u16string_view haystack, std::u16string_view needle) {
  return Pos(needle, haystack) > 0;
}

std::u16string Copy(std::u16string_view s, int pos, int count) {
  if (pos < 1) pos = 1;
  if (count <= 0 || static_cast<size_t>(pos) > s.size()) return {};
  // substr cuts a count that runs past the end: Copy(u"abc", 2, 9) is "bc".
  return std::u16string(s.substr(static_cast<size_t>(pos) - 1, static_cast<size_t>(count)));
}

std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return std::u16string(s.substr(b, e - b));
}

std::u16string LowerAscii(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
  }
  return out;
}

std::u16string UpperAscii(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
  }
  return out;
}

namespace {

// Digits of |value| without a sign; unsigned so that INT64_MIN has one.
std::u16string Digits(int64_t value) {
  // Negating after the cast avoids signed overflow: INT64_MIN gives 9223372036854775808.
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::u16string out;
  // Tested after the first digit, so 0 gives "0"; digits come out last first, hence the reverse.
  do {
    out.push_back(static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::u16string IntToText(int64_t value) {
  std::u16string digits = Digits(value);
  return value < 0 ? u"-" + digits : digits;
}

bool AllDigits(std::u16string_view s) {
  // all_of is true for an empty range, so empty text is refused first.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::u16string ZeroPad(int64_t value, int width) {
  std::u16string digits = Digits(value);
  // A negative width must not reach the cast, where it would become a huge size.
  if (width > 0 && digits.size() < static_cast<size_t>(width)) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), u'0');
  }
  return value < 0 ? u"-" + digits : digits;
}

}  // namespace text
