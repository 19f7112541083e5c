// The names and numbers the index trees are made of, for the writer and the
// deletion alike.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace maintenance::index {

// The leading decimal digits of a text, 0 when there are none.
inline int64_t LeadingNumber(std::u16string_view s) {
  int64_t value = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT64_C(1) << 40);
  }
  return value;
}

// A folder and a name in it, joined the drive's way.
inline std::u16string Join(std::u16string_view a, std::u16string_view b) {
  std::u16string out(a);
  out += u'\\';
  out += b;
  return out;
}

// Folder and file names of a tree: decimals below `limit`, unpadded (or of
// two digits exactly when `padded`).
inline bool IsTreeName(std::u16string_view name, int limit = 128, bool padded = false) {
  if (name.empty() || name.size() > 3) return false;
  if (!std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) return false;
  if (padded) return name.size() == 2;
  if (name.size() > 1 && name[0] == u'0') return false;
  return LeadingNumber(name) < limit;
}

}  // namespace maintenance::index
