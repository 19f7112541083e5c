// Where registration number n lives: block file (n-1) div 1000, slot
// (n-1) mod 1000. Every reader and writer of a per-number file (record
// texts, record states, loan states) places its records through this unit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr int32_t kFirstRegistrationNumber = 1;
inline constexpr int32_t kLastRegistrationNumber = 999999;
inline constexpr int kRecordsPerBlock = 1000;
inline constexpr int kHighestBlock = 999;

// A registration number outside 1..999999: refused before any file is touched.
inline constexpr int kRecordNumberOutOfRange = -10;

struct RecordPlace {
  int block = 0;  // BlockIndex, 0..999
  int slot = 0;   // 0..999
};

bool IsRegistrationNumber(int32_t n);
// The place of n; only meaningful when IsRegistrationNumber(n).
RecordPlace PlaceOf(int32_t n);
// The byte offset of n's record in its block file for records of `recordBytes`.
int64_t OffsetOf(int32_t n, int recordBytes);
// The registration number of a slot of a block.
int32_t NumberAt(int block, int slot);

// folder + "\" + prefix + decimal block, e.g. "\BXDAT\ZBDATA41\BSYOSIn12".
std::u16string BlockPath(std::u16string_view folder, std::u16string_view prefix, int block);

}  // namespace runtime
