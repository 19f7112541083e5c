// The older version's record made into this version's two texts: the
// per-library names recoded from the lists, the bibliographic and the
// holdings text in their fixed item order, and the conversion of one
// registration number with its two writes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "convert/core/library_lists.h"
#include "convert/core/record_blocks.h"
#include "convert/v32/catalogue_records.h"

namespace convert::v32 {

// "code:name" of the first entry of the table whose second comma-text
// field is the name (or the name with its blanks as U+3000, as the
// detection adds it); empty when none.
std::u16string LookupV32Code(const LibraryLists& lists, CodeTable table, std::u16string_view name);

// The same lookups over lists that stay as they are for a whole step: each
// table's first entry of a name, found by one hash lookup.
class V32CodeIndex {
 public:
  explicit V32CodeIndex(const LibraryLists& lists);
  std::u16string Lookup(CodeTable table, std::u16string_view name) const;

 private:
  struct Code {
    size_t position;
    std::u16string text;
  };
  std::array<std::unordered_map<std::u16string, Code>, 7> codes_;
};

// Every `old` of the text replaced by `with`, left to right.
std::u16string ReplaceText(std::u16string_view text, std::u16string_view old, std::u16string_view with);

// The per-library names as "code:name"; a name no entry carries stays as
// it is, and a record without a material type gets "1:図書".
void RecodeV32Values(const V32CodeIndex& codes, V32SyosiValues& values);

// The texts (",$v" .. ",$$") of r, each item through runtime::FieldItem.
// The bibliographic text sets an empty title to "タイトル不在" first, which
// the holdings text then carries too.
std::u16string BuildBibRecordText(int32_t r, V32SyosiValues& values);
std::u16string BuildHoldingRecordText(int32_t r, const V32SyosiValues& values);

// The units above which the old converter warned of an overflow.
inline constexpr size_t kBibOverflow = 4000;
inline constexpr size_t kHoldingOverflow = 1000;
inline constexpr std::u16string_view kOverflowMessage =
    u"データがオーバーフローしました。\nこの表示が出たらQRVに連絡して下さい。";

// Where the conversion of a record reports: the work log's line of a
// shortened record and the overflow message.
struct V32RecordSinks {
  std::function<void(std::u16string_view line)> log;
  std::function<void(std::u16string_view message)> notify;
  // The records go through these when given, else through the runtime
  // writers one by one.
  RecordBlocks* bibBlocks = nullptr;
  RecordBlocks* holdingBlocks = nullptr;
};

// Reads and converts the record of r: the reader's -9, -1, -2; else 0 both
// records written, 1 the holdings record not written, 2 the bibliographic
// record not written, -1 neither. A text too long for its record loses
// whole items from its end and is logged.
int ConvertV32SyosiRecord(const V32CodeIndex& codes, int32_t r, V32SyosiValues& values, const V32RecordSinks& sinks,
                          V32SyosiFiles* files = nullptr);

}  // namespace convert::v32
