// The records of many hits read in ascending number: each block's file
// opened once and neighbouring records read in one go, so that the titles of
// ten thousand hits cost a few reads per block instead of one look-up of the
// file and one read per record. What each number gets is what
// GetRecordState, ReadHoldingRecord and ReadBibRecord give it. Knows no
// window.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"

namespace search::skensaku {

// Read codes of a record, as the standard record read gives them.
inline constexpr int kRunRead = 1, kRunNoBlock = 0, kRunCannotOpen = -1, kRunShort = -2;

class RecordRunReader {
 public:
  // The block files folder\prefix<block> of records of `recordBytes`.
  RecordRunReader(std::u16string_view folder, std::u16string_view prefix, int recordBytes);

  // Calls take(i, code, bytes) for every numbers[i], in order; `numbers`
  // ascending. code: kRunRead with the record's bytes, kRunNoBlock,
  // kRunCannotOpen, kRunShort, or runtime::kRecordNumberOutOfRange for a
  // number that is not a registration number.
  void Read(std::span<const int32_t> numbers, const std::function<void(size_t, int, std::string_view)>& take);

 private:
  void ReadRun(std::span<const int32_t> run, size_t first,
               const std::function<void(size_t, int, std::string_view)>& take);

  std::u16string folder_, prefix_;
  int recordBytes_;
  fs::RecordFile file_;
  std::string bytes_;
};

// GetRecordState of every number, in order (numbers ascending).
void ReadRecordStates(std::span<const int32_t> numbers, std::vector<int>& states);

}  // namespace search::skensaku
