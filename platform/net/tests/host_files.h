// Fixture files of the network tests, written and read on host paths as
// bytes, so the transfers are checked byte for byte.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace net::testing {

inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace net::testing
