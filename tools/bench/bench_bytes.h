// The little-endian numbers of the earlier versions' binary files, as the
// conversion benchmarks write them into their generated data.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

inline std::string Le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
inline std::string Le32(int32_t v) { return Le16(v & 0xffff) + Le16((v >> 16) & 0xffff); }

}  // namespace bench
