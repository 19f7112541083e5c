/*
 * Turns the raw hit lists into the sorted text rows that the search window lists, and reads
 * registration numbers back out of such rows. OrderHits joins number, score and title in an order
 * that suits the sort, sorts the lines, rewrites scores from per mille to percent, then drops weak
 * rows and cuts the rest. The field layout thus depends on `order`, and RowRegistrationNumber must
 * be given the same value. SecondSearch stands apart: it tests one record's stored text for a
 * further string.
 */
#include "search/skensaku/hit_order.h"

#include <algorithm>

#include "platform/text/c_number.h"
#include "platform/text/compare.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"

namespace search::skensaku {

std::u16string TitleSortKey(std::u16string_view title) {
  // Cut or padded with ideographic spaces to exactly 14 units, so the fields after the key start
  // at the same place in each line.
  std::u16string key(title.substr(0, 14));
  while (key.size() < 14) key += u'\u3000';
  return key;
}

std::u16string DisplayedScore(std::u16string_view perMille) {
  std::u16string s(perMille.substr(0, 4));
  if (s.size() < 4) return s;
  // "0500" becomes " 50 " and "1000" becomes "100 ". The last digit is blanked, not rounded, so
  // "0666" shows as 66. Texts shorter than four units pass through unchanged.
  if (s[0] == u'0') s[0] = u' ';
  s[3] = u' ';
  return s;
}

namespace {

bool AllDigits(std::u16string_view s, size_t width) {
  return s.size() == width && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Number and score as the searches write them (six and four digits): their
// lines then sort by those digits before any text, so the sorted list's
// order needs no collation. Anything else goes the general way.
bool FixedWidths(const HitLists& hits) {
  for (int i = 0; i < hits.Count(); ++i)
    if (!AllDigits(hits.LBzn[i], 6) || !AllDigits(hits.LBper[i], 4)) return false;
  return true;
}

int32_t Digits(std::u16string_view s) {
  // Expects plain digits, as checked by FixedWidths; six of them fit easily in 32 bits.
  int32_t v = 0;
  for (char16_t c : s) v = v * 10 + (c - u'0');
  return v;
}

// The lines of LBsort, in its order.
std::vector<std::u16string> SortLines(const HitLists& hits, int order) {
  const int count = hits.Count();
  std::vector<std::u16string> lines;
  lines.reserve(size_t(count));
  auto line = [&](int i) {
    const std::u16string& number = hits.LBzn[i];
    const std::u16string& score = hits.LBper[i];
    const std::u16string& title = hits.LBtitle[i];
    if (order == kOrderByNumber) return number + u"," + score + u"," + title;
    if (order == kOrderByTitle) return TitleSortKey(title) + u"," + score + u"," + number;
    return score + u"," + number + u"," + title;
  };
  // Titles need the text comparison, and so do numbers or scores of unexpected width; the numeric
  // path below would misread those.
  if (order == kOrderByTitle || !FixedWidths(hits)) {
    for (int i = 0; i < count; ++i) lines.push_back(line(i));
    text::SortTexts(lines);
    return lines;
  }
  // Score then number, or the number alone; equal digits fall back to the
  // whole line's order.
  std::vector<std::pair<int64_t, int>> keyed;
  keyed.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const int64_t number = Digits(hits.LBzn[i]), score = Digits(hits.LBper[i]);
    // Six-digit numbers stay below 1000000, so they can't spill into the score: score 500 and
    // number 12 give 500000012. A score of 1000 with a large number comes close to the 32-bit
    // limit and a larger one passes it, hence int64_t.
    keyed.emplace_back(order == kOrderByNumber ? number : score * 1000000 + number, i);
  }
  std::vector<std::u16string> texts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) texts[size_t(i)] = line(i);
  // Sorts small key and index pairs instead of the strings, which stay in place for the tie-break.
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return text::CompareText(texts[size_t(a.second)], texts[size_t(b.second)]) < 0;
  });
  // Each index occurs once in `keyed`, so moving the strings out is harmless now that the
  // comparisons are done.
  for (const auto& k : keyed) lines.push_back(std::move(texts[size_t(k.second)]));
  return lines;
}

// A shown score of digits (" 50 ", "100 ") at `at`, then a comma.
bool ShownScoreAt(std::u16string_view row, size_t at) {
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // The length test comes first and covers the comma at at + 4, so the later index reads stay
  // inside the row.
  return row.size() > at + 4 && (row[at] == u' ' || digit(row[at])) && digit(row[at + 1]) && digit(row[at + 2]) &&
         row[at + 3] == u' ' && row[at + 4] == u',';
}

// The score field of a row, read as the comma-text rule reads it.
int32_t RowScore(std::u16string_view row, size_t field) {
  // A row that starts with the shown score (" 50 ,") or with a number and
  // the shown score ("000012, 50 ,") reads the same without a split.
  if (field == 0 && ShownScoreAt(row, 0)) return text::ToIntC(row.substr(0, 4));
  if (field == 1 && row.size() > 6 && row[6] == u',' && AllDigits(row.substr(0, 6), 6) && ShownScoreAt(row, 7))
    return text::ToIntC(row.substr(7, 4));
  const std::vector<std::u16string> f = text::SplitCommaText(row);
  // A row without the field counts as 0 and is dropped by any limit above 0.
  return f.size() > field ? text::ToIntC(f[field]) : 0;
}

}  // namespace

std::vector<std::u16string> OrderHits(const HitLists& hits, int order, int32_t matchRateLimit, int32_t maxHits) {
  const std::vector<std::u16string> lines = SortLines(hits, order);
  std::vector<std::u16string> rows;
  rows.reserve(lines.size());
  if (order == kOrderByNumber) {
    // Relies on a six-digit number and a four-digit score: "000012,0500,title" is cut at 7 and 11
    // and becomes "000012, 50 ,title".
    for (const std::u16string& l : lines) rows.push_back(l.substr(0, 7) + DisplayedScore(l.substr(7, 4)) + l.substr(11));
  } else if (order == kOrderByTitle) {
    for (const std::u16string& l : lines) {
      const std::vector<std::u16string> f = text::SplitCommaText(l);
      if (f.size() == 3) rows.push_back(f[0] + u"," + DisplayedScore(f[1]) + u"," + f[2]);
    }
  } else {
    // The lines are sorted ascending, so reading them backwards puts the highest score first;
    // among equal scores the higher number comes first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) rows.push_back(DisplayedScore(it->substr(0, 4)) + it->substr(4));
  }
  const size_t scoreField = order == kOrderByNumber || order == kOrderByTitle ? 1 : 0;
  // The limit is compared with the shown percentage: a score of 0333 counts as 33 and falls to a
  // limit of 34.
  std::erase_if(rows, [&](const std::u16string& row) { return RowScore(row, scoreField) < matchRateLimit; });
  // Cutting after the sort and the filter keeps the leading rows of the chosen order; 0 means no
  // cut.
  if (maxHits != 0 && rows.size() > size_t(maxHits)) rows.resize(size_t(maxHits));
  return rows;
}

int32_t RowRegistrationNumber(std::u16string_view row, int order) {
  const std::vector<std::u16string> f = text::SplitCommaText(row);
  if (f.size() <= 2) return -1;
  // Matches the line layouts built in SortLines: the number is first, last or in the middle. A row
  // with fewer than three fields has already returned -1.
  const size_t field = order == kOrderByNumber ? 0 : order == kOrderByTitle ? 2 : 1;
  return text::ToIntC(f[field]);
}

int SecondSearch(int32_t r, std::u16string_view text) {
  // At most the first 98 units take part, and they are compared literally, without any folding. An
  // empty text is found in whichever record can be read.
  const std::u16string_view needle = text.substr(0, 98);
  if (runtime::GetRecordState(r) != 1) return -1;
  runtime::RecordMemo bib, holding;
  const bool bibRead = runtime::ReadBibRecord(r, bib) == 1;
  const bool holdingRead = runtime::ReadHoldingRecord(r, holding) == 1;
  auto holds = [&](const std::u16string& stored, size_t limit) {
    std::u16string_view s(stored);
    // Stops at the first NUL or at the limit, whichever is nearer. Without a NUL, find returns
    // npos, and std::min then picks the limit.
    s = s.substr(0, std::min(s.find(u'\0'), limit));
    return s.find(needle) != std::u16string_view::npos;
  };
  // The buffer is preferred, with `current` used when it is empty. The holdings record is tried
  // next, within a shorter limit of 512 units.
  if (bibRead && holds(bib.buffer.empty() ? bib.current : bib.buffer, 2048)) return 0;
  if (holdingRead && holds(holding.buffer.empty() ? holding.current : holding.buffer, 512)) return 0;
  return -1;
}

}  // namespace search::skensaku
