#include "testkit/bytes.h"

#include "platform/text/codec.h"

namespace testkit {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

std::string Cp932(std::u16string_view text) { return text::ToCp932(text); }

}  // namespace testkit
