// The append-only lists of \BXDAT: new arrivals (新着41.bxi) and
// re-registrations (再登録41.bxi), 32-byte little-endian entries in the
// order appended. One append is one write of the whole entry.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

inline constexpr std::u16string_view kNewArrivalFile = u"\\BXDAT\\新着41.bxi";
inline constexpr std::u16string_view kReRegistrationFile = u"\\BXDAT\\再登録41.bxi";

struct NewArrivalEntry {
  static constexpr int kSize = 32;
  static constexpr int kRegistrationNumberAt = 0;  // int32
  static constexpr int kPublicationYearAt = 4;     // int16, 1900..2050 else 0
  static constexpr int kAcceptanceYearAt = 6;      // int16, 1900..2050 else 0
  static constexpr int kClassGroupAt = 8;          // int16, 0..9, 10 none
  static constexpr int kSeparateShelvingCodeAt = 10;  // int16, 0..99 else 0
  static constexpr int kMaterialTypeCodeAt = 12;   // int16; 14..31 zero

  int32_t registrationNumber = 0;
  int16_t publicationYear = 0;
  int16_t acceptanceYear = 0;
  int16_t classGroup = 0;
  int16_t separateShelvingCode = 0;
  int16_t materialTypeCode = 0;

  static NewArrivalEntry Decode(std::span<const char, kSize> bytes);
  void Encode(std::span<char, kSize> bytes) const;
};

// Values carried over unchanged from the earlier version's list.
struct ReRegistrationEntry {
  static constexpr int kSize = 32;
  static constexpr int kValue1At = 0;   // int32 x 4 at 0, 4, 8, 12
  static constexpr int kValue5At = 16;  // int16
  static constexpr int kValue6At = 18;  // int16; 20..31 zero

  int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
  int16_t value5 = 0, value6 = 0;

  static ReRegistrationEntry Decode(std::span<const char, kSize> bytes);
  void Encode(std::span<char, kSize> bytes) const;
};

inline constexpr int kListNotOpened = -1;
inline constexpr int kListNotWritten = -2;

// 0 appended (the file created when missing); a code above.
int AppendNewArrival(const NewArrivalEntry& entry);
int AppendReRegistration(const ReRegistrationEntry& entry);

// The whole entries of a new-arrival file's bytes; a torn tail is ignored.
std::vector<NewArrivalEntry> DecodeNewArrivals(std::string_view bytes);
// The bytes of a whole new-arrival file (the holdings catalogue's rewrite).
std::string EncodeNewArrivals(const std::vector<NewArrivalEntry>& entries);

}  // namespace runtime
