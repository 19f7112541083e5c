// The index search over the keys of the key list: one bucket of the index
// tree per key (runtime/index/index_tree.h), 1000 div n per key found, the sums
// capped, the publication filters, the MaxHits cut in number order and each
// hit's title from its state and holdings record. Knows no window: the
// hit lists LBzn, LBper and LBtitle are plain lists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/string_list.h"
#include "search/skensaku/search_state.h"

namespace search::skensaku {

inline constexpr std::u16string_view kDiscardedTitle = u"(廃棄データ)\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000";
inline constexpr std::u16string_view kUnknownTitle = u"(タイトル不明)\u3000\u3000\u3000\u3000\u3000\u3000\u3000";

// The three parallel hit lists, in ascending registration number.
struct HitLists {
  text::StringList LBzn;     // six digits
  text::StringList LBper;    // four digits, 0..1000
  text::StringList LBtitle;
  void Clear() { LBzn.Clear(), LBper.Clear(), LBtitle.Clear(); }
  int Count() const { return LBzn.Count(); }
};

// The publisher and year filters of the search window.
struct PublicationFilter {
  std::u16string publisher{};  // EpubN; empty: off
  int yearMode = 0;          // 0 off, 1 before (以前), 2 equal (一致), 3 after (以降)
  int32_t year = 0;          // EpubY as a number
  int32_t lastRegistrationNumber = 0;
  bool On() const { return !publisher.empty() || yearMode != 0; }
};

// P and p of a bibliographic text (LpubN, LpubY): up to 50 units after the
// tag, cut before the next ",$".
struct PublicationValues {
  std::u16string publisher, year;
};
PublicationValues ExtractPublication(std::u16string_view bibText);
// The first T item of a holdings text without its field digit; false when
// the text has no T item.
bool ExtractHoldingTitle(std::u16string_view holdingText, std::u16string& title);

// 1 or -1.
int MatchPublisher(std::u16string_view LpubN, std::u16string_view filter);
int MatchPublicationYear(std::u16string_view LpubY, int32_t year, int mode);
// 9 passes (also a record that cannot be read), -2 fails, -1 out of range.
int MatchPublicationFilter(int32_t number, const PublicationFilter& filter);

// "," and U+0020 as "/", '"' as "＂", so that a row of comma text keeps its fields.
std::u16string TitleForList(std::u16string_view title);

// The search proper: the hit count, the lists filled.
int IndexSearch(const text::StringList& keyList, int n, const SearchOptions& options, int32_t maxHits,
                const PublicationFilter& filter, HitLists& hits);

}  // namespace search::skensaku
