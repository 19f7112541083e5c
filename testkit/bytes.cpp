/*
 * Turns byte strings into readable hex and back, builds CP932 fixture bytes, and compares two byte
 * strings by printing a short hex window around their first difference.
 */
#include "testkit/bytes.h"

#include <algorithm>

#include "platform/text/codec.h"

namespace testkit {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 3);
  // Read as unsigned char: where char is signed, a byte such as 0x82 would be negative and the
  // shift would index outside kDigits.
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

std::string FromHex(std::string_view hex) {
  std::string out;
  // Takes two digits and skips one separator without looking at it, so "82 a0" is read at 0 and 3.
  // A pair that does not start with a hex digit makes stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 3) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::string Cp932(std::u16string_view text) { return text::ToCp932(text); }

namespace {

template <typename Lines>
std::string LinesBytes(const Lines& lines) {
  std::string bytes;
  for (std::u16string_view l : lines) bytes += text::ToCp932(l) + "\r\n";
  return bytes;
}

}  // namespace

std::string Cp932Lines(std::initializer_list<std::u16string_view> lines) { return LinesBytes(lines); }
std::string Cp932Lines(const std::vector<std::u16string>& lines) { return LinesBytes(lines); }

::testing::AssertionResult BytesEqual(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const size_t common = std::min(expected.size(), actual.size());
  size_t at = 0;
  while (at < common && expected[at] == actual[at]) ++at;
  // The window starts 8 bytes before the difference, or at 0: a difference at byte 20 shows bytes
  // 12 to 35. If one string begins with the other, at is the shorter length.
  const size_t from = at < 8 ? 0 : at - 8;
  auto around = [&](std::string_view s) {
    return from >= s.size() ? std::string() : Hex(s.substr(from, 24));
  };
  return ::testing::AssertionFailure()
         << "sizes " << expected.size() << " and " << actual.size()
         << ", first difference at byte " << at << "\n  expected from byte " << from
         << ": " << around(expected) << "\n  actual   from byte " << from << ": "
         << around(actual);
}

}  // namespace testkit
