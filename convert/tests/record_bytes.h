// The earlier versions' binary fields as the converter tests write them:
// little-endian numbers and UTF-16 record slots; and the school year that a
// whole program run takes from the real clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"

namespace convert::testing {

inline std::string Le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
inline std::string Le32(int32_t v) { return Le16(v & 0xffff) + Le16((v >> 16) & 0xffff); }

// The UTF-16LE units of a text.
inline std::string Utf16(std::u16string_view t) {
  std::string b;
  for (char16_t ch : t) b += Le16(ch);
  return b;
}

// UTF-8 fixture text as the UTF-16LE units of a record slot of `size` bytes.
inline std::string Slot(const std::string& utf8, size_t size) {
  std::string b = text::ToUtf16Le(text::FromUtf8(utf8));
  b.resize(size, '\0');
  return b;
}

// A version 3.2 catalogue record: state byte, list price, copy number,
// CP932 tagged text.
inline std::string V32Record(char state, const std::string& utf8) {
  std::string b(2048, '\0');
  b[32] = state;
  b.replace(12, 4, Le32(800));
  b.replace(52, 4, "0001");
  const std::string t = text::ToCp932(text::FromUtf8(utf8));
  b.replace(80, t.size(), t);
  return b;
}

// A borrower record of the version 3.2 lending files: number, kind and a
// blank-padded name.
inline std::string BlankPaddedUserRecord(int32_t number, char kind, std::u16string_view name) {
  std::string n = text::ToCp932(name);
  n.resize(16, ' ');
  return Le32(number) + std::string{kind, '\0'} + n + std::string(2, '\0');
}

// A loan event of the version 3.2 lending files.
inline std::string LendingRecord(int32_t registration, int32_t borrower, int32_t date, int event) {
  return Le32(registration) + Le32(borrower) + Le32(date) + std::string{static_cast<char>(event)} + std::string(3, '\0');
}

// The school year of today (it begins in April), as a program run takes it.
inline int SchoolYearNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mon + 1 >= 4 ? local.tm_year + 1900 : local.tm_year + 1899;
}

}  // namespace convert::testing
