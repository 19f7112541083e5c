// Readable bytes for test failures.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace text_test {

inline std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  // Reading each byte as unsigned char keeps 0xE5 printing as e5, not sign-extended to ffffffe5.
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

}  // namespace text_test
