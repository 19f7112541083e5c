// Little-endian integers inside the byte images of the binary records, read
// and written byte by byte so that no struct is ever cast over a buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace runtime::le {

inline uint32_t U32(std::span<const char> b, size_t at) {
  // Each byte passes through uint8_t because char may be signed: 0x80 would otherwise widen to
  // 0xFFFFFF80 and set all the higher bits. Bytes 78 56 34 12 give 0x12345678. The span is not
  // bounds-checked, so `at` + 3 must lie inside it.
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
inline int32_t I32(std::span<const char> b, size_t at) { return static_cast<int32_t>(U32(b, at)); }
inline int16_t I16(std::span<const char> b, size_t at) {
  // Joined as unsigned and made signed last: FE FF gives 0xFFFE, which is -2.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(b[at])) |
                              static_cast<uint16_t>(static_cast<uint8_t>(b[at + 1])) << 8);
}
inline int8_t I8(std::span<const char> b, size_t at) {
  return static_cast<int8_t>(static_cast<uint8_t>(b[at]));
}

inline void PutU32(std::span<char> b, size_t at, uint32_t v) {
  // Lowest byte first, the inverse of U32: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutI32(std::span<char> b, size_t at, int32_t v) { PutU32(b, at, static_cast<uint32_t>(v)); }
inline void PutI16(std::span<char> b, size_t at, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  b[at] = static_cast<char>(u & 0xFF);
  b[at + 1] = static_cast<char>(u >> 8);
}
inline void PutI8(std::span<char> b, size_t at, int8_t v) {
  b[at] = static_cast<char>(static_cast<uint8_t>(v));
}

}  // namespace runtime::le
