/*
 * Converts between registration numbers and their block and slot, and builds block file paths from
 * the block.
 */
#include "runtime/records/record_address.h"

namespace runtime {

bool IsRegistrationNumber(int32_t n) {
  return n >= kFirstRegistrationNumber && n <= kLastRegistrationNumber;
}

RecordPlace PlaceOf(int32_t n) {
  // Numbers start at 1, so 1000 is slot 999 of block 0 and 1001 is slot 0 of block 1. Zero would
  // give slot -1.
  return {static_cast<int>((n - 1) / kRecordsPerBlock), static_cast<int>((n - 1) % kRecordsPerBlock)};
}

int64_t OffsetOf(int32_t n, int recordBytes) {
  return static_cast<int64_t>(PlaceOf(n).slot) * recordBytes;
}

int32_t NumberAt(int block, int slot) { return block * kRecordsPerBlock + slot + 1; }

std::u16string BlockPath(std::u16string_view folder, std::u16string_view prefix, int block) {
  std::u16string path(folder);
  path += u'\\';
  path += prefix;
  for (char c : std::to_string(block)) path += static_cast<char16_t>(c);
  return path;
}

}  // namespace runtime
