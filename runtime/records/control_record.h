// The control record \BXDAT\Ebase41 (ControlRecord, 128 bytes) and the
// program forms of ReadControlRecord. Shows nothing; the label of the last
// number is a plain text the form copies.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::u16string_view kControlRecordFile = u"\\BXDAT\\Ebase41";

struct ControlRecord {
  static constexpr int kSize = 128;
  static constexpr int kRecordCountAt = 0;             // int32
  static constexpr int kLastRegistrationNumberAt = 4;  // int32
  static constexpr int kHighestBlockIndexAt = 8;       // int32; 12..127 reserved, zero

  int32_t recordCount = 0;
  int32_t lastRegistrationNumber = 0;
  int32_t highestBlockIndex = 0;

  static ControlRecord Decode(std::span<const char, kSize> bytes);
  void Encode(std::span<char, kSize> bytes) const;  // reserved bytes zero
};

// What a program keeps of the control record.
struct ControlState {
  int32_t recordCount = 0;
  int32_t lastRegistrationNumber = 0;
  int32_t highestBlockIndex = 999;  // 999 whenever the record could not be read
  std::u16string lastNumberLabel;   // Llastzn / Llastznum
  int lastNumberTag = 0;            // the label's tag (holdings catalogue)
};

struct ControlReadForm {
  bool createsWhenMissing;    // the search writes 128 zero bytes
  bool clearsLabelWhenMissing;
  bool keepsRecordCount;
  bool tagsLabel;
};
inline constexpr ControlReadForm kSearchControlRead{true, false, true, false};
inline constexpr ControlReadForm kCatalogueControlRead{false, true, true, true};
inline constexpr ControlReadForm kIndexBuilderControlRead{false, false, false, false};

inline constexpr int kControlMissing = -1;        // missing (and not created)
inline constexpr int kControlNotOpened = -2;
inline constexpr int kControlShort = -3;          // fewer than 128 bytes

// 0 read (or created); a code above. HighestBlockIndex is clamped to 0..999
// after a read and is 999 after any failure.
int ReadControlRecord(ControlState& state, const ControlReadForm& form = kSearchControlRead);
// Creates or replaces Ebase41 with the record (the converters' write).
int WriteControlRecord(const ControlRecord& record);

}  // namespace runtime
