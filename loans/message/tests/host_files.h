// Files of the board tests on host paths, as bytes: the inboxes, receive
// boxes and settings the tests lay out and read back.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/text/unicode.h"

namespace loans::message::testing {

inline std::string HostRead(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void HostWrite(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A message file as the board writes one: UTF-16LE after its byte order mark.
inline std::string Utf16File(std::u16string_view text) { return "\xFF\xFE" + text::ToUtf16Le(text); }

}  // namespace loans::message::testing
