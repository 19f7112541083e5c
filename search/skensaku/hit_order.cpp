#include "search/skensaku/hit_order.h"

#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/catalogue_records.h"
#include "runtime/record_state.h"

namespace search::skensaku {

std::u16string TitleSortKey(std::u16string_view title) {
  std::u16string key(title.substr(0, 14));
  while (key.size() < 14) key += u'\u3000';
  return key;
}

std::u16string DisplayedScore(std::u16string_view perMille) {
  std::u16string s(perMille.substr(0, 4));
  if (s.size() < 4) return s;
  if (s[0] == u'0') s[0] = u' ';
  s[3] = u' ';
  return s;
}

std::vector<std::u16string> OrderHits(const HitLists& hits, int order, int32_t matchRateLimit, int32_t maxHits) {
  text::StringList sorted;
  sorted.SetSorted(true);
  for (int i = 0; i < hits.Count(); ++i) {
    const std::u16string& number = hits.LBzn[i];
    const std::u16string& score = hits.LBper[i];
    const std::u16string& title = hits.LBtitle[i];
    if (order == kOrderByNumber) sorted.Add(number + u"," + score + u"," + title);
    else if (order == kOrderByTitle) sorted.Add(TitleSortKey(title) + u"," + score + u"," + number);
    else sorted.Add(score + u"," + number + u"," + title);
  }
  std::vector<std::u16string> rows;
  const std::vector<std::u16string>& lines = sorted.Lines();
  if (order == kOrderByNumber) {
    for (const std::u16string& l : lines) rows.push_back(l.substr(0, 7) + DisplayedScore(l.substr(7, 4)) + l.substr(11));
  } else if (order == kOrderByTitle) {
    for (const std::u16string& l : lines) {
      const std::vector<std::u16string> f = text::SplitCommaText(l);
      if (f.size() == 3) rows.push_back(f[0] + u"," + DisplayedScore(f[1]) + u"," + f[2]);
    }
  } else {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) rows.push_back(DisplayedScore(it->substr(0, 4)) + it->substr(4));
  }
  const size_t scoreField = order == kOrderByNumber || order == kOrderByTitle ? 1 : 0;
  std::erase_if(rows, [&](const std::u16string& row) {
    const std::vector<std::u16string> f = text::SplitCommaText(row);
    return (f.size() > scoreField ? text::ToIntC(f[scoreField]) : 0) < matchRateLimit;
  });
  if (maxHits != 0 && rows.size() > size_t(maxHits)) rows.resize(size_t(maxHits));
  return rows;
}

int32_t RowRegistrationNumber(std::u16string_view row, int order) {
  const std::vector<std::u16string> f = text::SplitCommaText(row);
  if (f.size() <= 2) return -1;
  const size_t field = order == kOrderByNumber ? 0 : order == kOrderByTitle ? 2 : 1;
  return text::ToIntC(f[field]);
}

int SecondSearch(int32_t r, std::u16string_view text) {
  const std::u16string_view needle = text.substr(0, 98);
  if (runtime::GetRecordState(r) != 1) return -1;
  runtime::RecordMemo bib, holding;
  const bool bibRead = runtime::ReadBibRecord(r, bib) == 1;
  const bool holdingRead = runtime::ReadHoldingRecord(r, holding) == 1;
  auto holds = [&](const std::u16string& stored, size_t limit) {
    std::u16string_view s(stored);
    s = s.substr(0, std::min(s.find(u'\0'), limit));
    return s.find(needle) != std::u16string_view::npos;
  };
  if (bibRead && holds(bib.buffer.empty() ? bib.current : bib.buffer, 2048)) return 0;
  if (holdingRead && holds(holding.buffer.empty() ? holding.current : holding.buffer, 512)) return 0;
  return -1;
}

}  // namespace search::skensaku
