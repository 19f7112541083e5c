// The record filter of the holdings list: one record pair's texts become
// a line of fifty slot values when the item meets the run's conditions.
// Plain functions over texts; the block loader is the only one that reads
// files.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::siryou {

inline constexpr int kProvisionalSlots = 50;

// A chosen code table entry; code -1 when the condition is not set.
struct CodeCondition {
  int code = -1;
  std::u16string text;
};

// The coded holdings tags in the order of their result codes -2 .. -8.
enum CodedTag : int {
  kAcquisitionTag = 0,  // y 受入区分
  kShelvingTag,         // B 別置
  kBookshopTag,         // M 購入書店
  kAffiliationTag,      // Z 所属・教科
  kShelfTag,            // F 書棚
  kLoanClassTag,        // o 禁帯・可貸
  kExpenseTag,          // Y 受入費目
  kCodedTags
};

struct NumberRange {
  int64_t start = -1, end = -1;
  bool set() const { return start != -1; }
};

struct HoldingConditions {
  NumberRange ClassRange, AcceptanceYearRange, PublicationYearRange;
  std::array<CodeCondition, kCodedTags> codes{};
  int SizeClass = -1;
  int MatchMode = 0;  // 0 code, 1 text, 2 both
  int IncludeUnknown = 0;
};

// The dialog's material boxes (全資料 checked by default).
struct MaterialBoxes {
  bool all = true, book = false, av = false, magazine = false;
};

// Material selection sums: 1 books, 10 AV, 100 magazines, 111 every kind.
inline constexpr int kEveryMaterial = 111;

// 0 and the line (50 values, each followed by ",") when the item passes;
// else the negative reason and no line. `selection` is the material sum.
int FilterHoldingRecord(int32_t n, std::u16string_view holdingText, std::u16string_view bibText,
                        const HoldingConditions& conditions, int selection, int excludeWithdrawn,
                        const MaterialBoxes& boxes, std::u16string* line);

// The size class of a size text, 0..7.
int SizeClassOf(std::u16string_view size);

// The run arguments of one block.
struct HoldingRun {
  HoldingConditions conditions;
  int selection = kEveryMaterial;
  int priceMode = 0;
  int excludeWithdrawn = 0;
  MaterialBoxes boxes;
};

// Reads block k's two files once each and filters the slots whose numbers
// lie in first..last, appending to `lines`. The number of lines after it;
// a block with a missing or unreadable file adds nothing.
int LoadHoldingBlock(int block, int32_t first, int32_t last, const HoldingRun& run,
                     std::vector<std::u16string>& lines);

}  // namespace catalogue::siryou
