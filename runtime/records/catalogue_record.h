// The two fixed-size UTF-16LE text records of a catalogue item: BibRecord
// (2048 units) and HoldingRecord (512 units), their block files and the byte
// image of one record. Knows nothing of programs or of the fields inside.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

// A text that does not fit the record: refused, nothing is written.
inline constexpr int kRecordTextTooLong = -11;

// Layout of one record of N units (offsets in units, bytes = 2 x units):
//   0-1 "00", 2 ",", 3-8 the registration number in six digits,
//   9.. the tagged text, CR LF, U+0000 padding, N-2..N-1 CR LF.
template <int N>
struct TextRecord {
  static constexpr int kUnits = N;
  static constexpr int kBytes = 2 * N;
  static constexpr int kHeadUnits = 9;
  static constexpr int kTextOffset = 9;
  // Head, text and CR LF within N-2 units, their NUL within N-1 units.
  static constexpr int kCapacity = N - 13;
  using Units = std::array<char16_t, N>;

  static Units Decode(std::span<const char, kBytes> bytes);
  static void Encode(const Units& units, std::span<char, kBytes> bytes);

  // The record's text: units up to the first U+0000, or all of them.
  static std::u16string TextOf(const Units& units);
  // Units 0-8: "00," and n + 1000000 without its first digit.
  static void StampHead(int32_t n, Units& units);
  // Units N-2 and N-1: CR LF.
  static void StampEnd(Units& units);
  // The blank record of a new block file: head of n, blanks, CR LF.
  static Units Blank(int32_t n);
  // Head, text, CR LF, NUL padding, CR LF; kRecordTextTooLong when the text
  // exceeds kCapacity (units untouched then), else 0.
  static int Build(int32_t n, std::u16string_view text, Units& units);
};

struct BibRecord : TextRecord<2048> {
  static constexpr std::u16string_view kFolder = u"\\BXDAT\\ZBDATA41";
  static constexpr std::u16string_view kFilePrefix = u"BSYOSIn";
};
struct HoldingRecord : TextRecord<512> {
  static constexpr std::u16string_view kFolder = u"\\BXDAT\\ZLDATA41";
  static constexpr std::u16string_view kFilePrefix = u"LSYOSIn";
};

enum class RecordKind { kBib, kHolding };

// "\BXDAT\ZBDATA41\BSYOSIn" or "\BXDAT\ZLDATA41\LSYOSIn" + decimal block.
std::u16string BlockFilePath(RecordKind kind, int block);

extern template struct TextRecord<2048>;
extern template struct TextRecord<512>;

}  // namespace runtime
