// The two scans of the catalogue's block files themselves: the full-text
// search (every key of the key list in the folded text of every registered
// record, optionally its holdings record too) and the classification search
// (one key in the classification item). Each block is read in one pass;
// the hit lists are plain lists. Knows no window: the progress is a callback.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/index/search_key.h"
#include "search/skensaku/index_search.h"

namespace search::skensaku {

// The record text as NormaliseKeyText folds it (full width, U+FF10..U+FF5A
// back, A-Z lowered), in one table-driven pass into `out`.
void FoldText(std::u16string_view text, std::u16string& out);
inline std::u16string FoldText(std::u16string_view text) {
  std::u16string out;
  FoldText(text, out);
  return out;
}

// Full-width digits, "．" and letters to ASCII, A-Z lowered; the same rules
// fold a record's classification value before the comparison.
std::u16string NormaliseClassSearchKey(std::u16string_view text);

// The title item (",$T") of a bibliographic text: 10 units of its value,
// after the leading field digit "1" or "2". 0, or -1 when there is none.
int ExtractShortTitle(std::u16string_view bibText, std::u16string& shortTitle);

// The classification value of a text: the 10 units after the first ",$b",
// cut before a ",$" within them; false without ",$b".
bool ClassificationValue(std::u16string_view text, std::u16string& value);

inline constexpr std::u16string_view kClassUnknownTitle = u"［不明］";

struct CatalogueScan {
  int32_t highestBlock = 0;        // HighestBlockIndex
  bool holdings = false;           // CBzenKobetu: the holdings blocks too
  PublicationFilter filter{};      // publisher and year of each record's own text
  int32_t maxHits = 0;             // 0: no cut
  const runtime::SearchKey* variants = nullptr;  // NormaliseVariants when set
  std::function<void()> blockDone{};             // after every block index
};

// The full-text search over the keys of the list with the share 1000 div n:
// the hit lists in ascending number, the count listed.
int FullTextScan(const CatalogueScan& scan, const text::StringList& keyList, int n, HitLists& hits);

// The classification search for `key` (already normalised): LBitiran's
// rows "100,nnnnnn,title" and the hit lists (1000 and the title each), the
// rows' count.
int ClassScan(const CatalogueScan& scan, std::u16string_view key, HitLists& hits, std::vector<std::u16string>& rows);

}  // namespace search::skensaku
