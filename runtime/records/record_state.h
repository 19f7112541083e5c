// The record state files \BXDAT\BXZFLAG41\BXZFLAGn<k>: one 40-byte
// RecordStateEntry per registration number, written by programs outside
// this system and only read here (never written, so a read-only drive works).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/string_list.h"

namespace runtime {

inline constexpr std::u16string_view kRecordStateFolder = u"\\BXDAT\\BXZFLAG41";
inline constexpr std::u16string_view kRecordStateFilePrefix = u"BXZFLAGn";

std::u16string RecordStateFilePath(int block);

struct RecordStateEntry {
  static constexpr int kSize = 40;
  static constexpr int kRegistrationNumberAt = 0;  // int32
  static constexpr int kAcceptanceDateAt = 4;      // int32 yyyymmdd
  static constexpr int kReserved12At = 12;         // int16, read and unused
  static constexpr int kExpenseItemCodeAt = 16;    // int16
  static constexpr int kAcquisitionTypeCodeAt = 18;  // int16
  static constexpr int kMaterialTypeCodeAt = 27;   // int8
  static constexpr int kStatusAt = 28;             // int8
  static constexpr int kClassGroupAt = 30;         // int8
  static constexpr int kReserved31At = 31;         // int8, read and unused
  static constexpr int kReserved32At = 32;         // int8, read and unused

  int32_t registrationNumber = 0;
  int32_t acceptanceDate = 0;
  int16_t reserved12 = 0;
  int16_t expenseItemCode = 0;
  int16_t acquisitionTypeCode = 0;
  int8_t materialTypeCode = 0;
  int8_t status = 0;  // 0 none; 1..3 a record (2 withdrawn); 4 deleted
  int8_t classGroup = 0;
  int8_t reserved31 = 0;
  int8_t reserved32 = 0;

  static RecordStateEntry Decode(std::span<const char, kSize> bytes);
  // Writes the fields over `bytes`, keeping the bytes no field covers.
  void Encode(std::span<char, kSize> bytes) const;
};

// The entry's values as the readers take them.
struct RecordStateValues {
  int acceptanceYear = 0;   // 1950..2050, else 0
  int acceptanceMonth = 0;  // 1..12, else 0
  int acceptanceDay = 0;    // 1..31, else 0
  int expenseItemCode = 0;  // below 0 -> 0, above 49 -> 50
  int acquisitionTypeCode = 0;  // outside 0..100 -> 0
  int materialTypeCode = 0;     // outside 0..100 -> 0
  int status = 0;
  int classGroup = 10;      // outside 0..10 -> 10
  int reserved31 = 0;       // outside 0..3 -> 0
  int reserved32 = 0;       // outside 0..7 -> 0
};
RecordStateValues ClampedValues(const RecordStateEntry& entry);

struct StateListForm {
  bool clearsFirst;
  bool returnsZero;
};
inline constexpr StateListForm kCatalogueStateList{false, false};  // LBsyosiDnum
inline constexpr StateListForm kSearchStateList{true, true};       // LBzflaglist

// Adds the decimal block number of every existing state file, 0 up to
// highestBlockIndex (at most 999; a negative one lists nothing). The line
// count, or 0 (search form).
int ListRecordStateFiles(int highestBlockIndex, text::StringList& list,
                         const StateListForm& form = kCatalogueStateList);

inline constexpr int kStateNotOpened = -1;
inline constexpr int kStateShort = -2;
inline constexpr int kStateOtherNumber = -3;
inline constexpr int kStateDeleted = -4;

// 1 a record; 0 none or no state file; a code above, or
// kRecordNumberOutOfRange. The entry read is left in *entry when given.
int GetRecordState(int32_t n, RecordStateEntry* entry = nullptr);

// The first converter's form: n as text (leading digits, else 0); 10 when n
// is below 1, above highestNumber or 999999, its file missing or its entry
// short; -1 when the file cannot be opened; else the entry's ClassGroup byte.
int GetRecordClassGroup(std::u16string_view numberText, int32_t highestNumber);

}  // namespace runtime
