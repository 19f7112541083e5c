#include "search/skensaku/index_search.h"

#include <map>
#include <set>

#include "platform/text/c_number.h"
#include "runtime/catalogue_records.h"
#include "runtime/index_tree.h"
#include "runtime/record_state.h"
#include "search/skensaku/search_keys.h"

namespace search::skensaku {
namespace {

std::u16string Padded(int32_t v, size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return std::u16string(s.begin(), s.end());
}

// The value of the first item of `tag`: up to `limit` units after ",$<tag>",
// cut before the next ",$".
bool ItemValue(std::u16string_view text, char16_t tag, size_t limit, std::u16string& value) {
  const std::u16string marker = std::u16string(u",$") + tag;
  const size_t p = text.find(marker);
  if (p == std::u16string_view::npos) return false;
  std::u16string_view v = text.substr(p + 3, limit);
  const size_t end = v.find(u",$");
  value = std::u16string(v.substr(0, end));
  return true;
}

}  // namespace

PublicationValues ExtractPublication(std::u16string_view bibText) {
  PublicationValues v;
  ItemValue(bibText, u'P', 50, v.publisher);
  ItemValue(bibText, u'p', 50, v.year);
  return v;
}

bool ExtractHoldingTitle(std::u16string_view holdingText, std::u16string& title) {
  title.clear();
  if (!ItemValue(holdingText, u'T', 500, title)) return false;
  if (!title.empty() && (title[0] == u'1' || title[0] == u'2')) title.erase(0, 1);
  return true;
}

int MatchPublisher(std::u16string_view LpubN, std::u16string_view filter) {
  if (!filter.empty() && LpubN.find(filter) != std::u16string_view::npos) return 1;
  if (!LpubN.empty() && filter.find(LpubN) != std::u16string_view::npos) return 1;
  return -1;
}

int MatchPublicationYear(std::u16string_view LpubY, int32_t year, int mode) {
  const int32_t y = text::ToIntC(LpubY);
  if (y == 0) return -1;
  const bool ok = (mode == 1 && year >= y) || (mode == 2 && year == y) || (mode == 3 && y >= year);
  return ok ? 1 : -1;
}

int MatchPublicationFilter(int32_t number, const PublicationFilter& filter) {
  if (number < 0 || number > filter.lastRegistrationNumber) return -1;
  runtime::RecordMemo memo;
  if (runtime::ReadBibRecord(number, memo) != 1) return 9;
  const PublicationValues v = ExtractPublication(memo.current);
  int publisher = 1, year = 1;
  if (!filter.publisher.empty()) publisher = MatchPublisher(v.publisher, filter.publisher);
  if (filter.yearMode != 0) year = MatchPublicationYear(v.year, filter.year, filter.yearMode);
  return publisher == 1 && year == 1 ? 9 : -2;
}

std::u16string TitleForList(std::u16string_view title) {
  std::u16string t(title);
  for (char16_t& c : t) {
    if (c == u',' || c == u' ') c = u'/';
    else if (c == u'"') c = u'\uFF02';
  }
  return t;
}

int IndexSearch(const text::StringList& keyList, int n, const SearchOptions& options, int32_t maxHits,
                const PublicationFilter& filter, HitLists& hits) {
  hits.Clear();
  if (n <= 0) return 0;
  const int32_t share = 1000 / n;
  std::map<int32_t, int32_t> scores;  // number -> merged score
  for (const std::u16string& listed : keyList.Lines()) {
    if (listed.empty() || (listed.size() == 1 && !options.OneCharKeys)) continue;
    std::u16string key = listed.size() == 1 ? listed + kOneCharMark : listed.substr(0, runtime::kMaxIndexKeyUnits);
    std::vector<runtime::IndexHit> found;
    if (runtime::LookUpIndex(key, found) < 0) continue;
    std::set<int32_t> numbers;  // once per key, however many lines hold it
    for (const runtime::IndexHit& h : found) numbers.insert(h.number);
    for (int32_t number : numbers) {
      if (filter.On() && MatchPublicationFilter(number, filter) != 9) continue;
      int32_t& s = scores[number];
      s += share;
      if (s > 990) s = 1000;
    }
  }
  // The cut takes the lowest numbers; the ordering comes afterwards.
  for (auto [number, score] : scores) {
    if (maxHits != 0 && hits.Count() >= maxHits) break;
    hits.LBzn.Add(Padded(number, 6));
    hits.LBper.Add(Padded(score, 4));
    std::u16string title;
    const int state = runtime::GetRecordState(number);
    if (state == 1) {
      runtime::RecordMemo memo;
      if (runtime::ReadHoldingRecord(number, memo) == 1) ExtractHoldingTitle(memo.current, title);
    }
    if (state == runtime::kStateDeleted) hits.LBtitle.Add(std::u16string(kDiscardedTitle));
    else if (title.empty()) hits.LBtitle.Add(std::u16string(kUnknownTitle));
    else hits.LBtitle.Add(TitleForList(title));
  }
  return hits.Count();
}

}  // namespace search::skensaku
