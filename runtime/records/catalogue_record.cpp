/*
 * Converts one fixed-size text record between its file bytes and an array of UTF-16 units, and
 * lays out the units of a new record. Build and Blank share StampHead and StampEnd, so both carry
 * the same head and closing CR LF. Build's zero padding is what lets TextOf find where a shorter
 * text ends.
 */
#include "runtime/records/catalogue_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/records/record_address.h"

namespace runtime {

template <int N>
typename TextRecord<N>::Units TextRecord<N>::Decode(std::span<const char, kBytes> bytes) {
  Units units;
  // The file's byte order is the machine's: the image is the units.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units.data(), bytes.data(), kBytes);
    return units;
  }
  for (int i = 0; i < N; ++i) {
    // Without the uint8_t casts a char of 0x80 or more could sign-extend into the high byte; the
    // bytes E5 65 give 0x65E5.
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return units;
}

template <int N>
void TextRecord<N>::Encode(const Units& units, std::span<char, kBytes> bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes.data(), units.data(), kBytes);
    return;
  }
  for (int i = 0; i < N; ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
}

template <int N>
std::u16string TextRecord<N>::TextOf(const Units& units) {
  auto end = std::find(units.begin(), units.end(), u'\0');
  return std::u16string(units.begin(), end);
}

template <int N>
void TextRecord<N>::StampHead(int32_t n, Units& units) {
  units[0] = u'0';
  units[1] = u'0';
  units[2] = u',';
  // The last six digits of n + 1000000, as the earlier versions formed them.
  int64_t v = static_cast<int64_t>(n) + 1000000;
  // Negative remainders would give units below '0'. For n = 42 the loop writes 1000042 from unit 8
  // back to unit 3, giving 000042.
  if (v < 0) v = -v;
  for (int i = 8; i >= 3; --i) {
    units[i] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  }
}

template <int N>
void TextRecord<N>::StampEnd(Units& units) {
  units[N - 2] = u'\r';
  units[N - 1] = u'\n';
}

template <int N>
typename TextRecord<N>::Units TextRecord<N>::Blank(int32_t n) {
  Units units;
  units.fill(u' ');
  StampHead(n, units);
  StampEnd(units);
  return units;
}

template <int N>
int TextRecord<N>::Build(int32_t n, std::u16string_view text, Units& units) {
  if (text.size() > static_cast<size_t>(kCapacity)) return kRecordTextTooLong;
  units.fill(u'\0');
  StampHead(n, units);
  std::copy(text.begin(), text.end(), units.begin() + kTextOffset);
  // A text of kCapacity units ends at unit N - 5, so this pair takes N - 4 and N - 3, directly
  // before StampEnd's. No U+0000 is left then, and TextOf returns all N units.
  units[kTextOffset + text.size()] = u'\r';
  units[kTextOffset + text.size() + 1] = u'\n';
  StampEnd(units);
  return 0;
}

template struct TextRecord<2048>;
template struct TextRecord<512>;

std::u16string BlockFilePath(RecordKind kind, int block) {
  return kind == RecordKind::kBib ? BlockPath(BibRecord::kFolder, BibRecord::kFilePrefix, block)
                                  : BlockPath(HoldingRecord::kFolder, HoldingRecord::kFilePrefix, block);
}

}  // namespace runtime
