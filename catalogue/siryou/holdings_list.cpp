#include "catalogue/siryou/holdings_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"
#include "platform/text/search.h"

namespace catalogue::siryou {
namespace {

// Enough for a date key, its comma and the item number that follows.
inline constexpr size_t kSortPrefix = 24;

size_t FieldCount(std::u16string_view line) { return size_t(std::count(line.begin(), line.end(), u',')) + 1; }

int CodedTagOfCategory(int category) {
  switch (category) {
    case 2: return kAcquisitionTag;
    case 3: return kShelvingTag;
    case 4: return kBookshopTag;
    case 5: return kAffiliationTag;
    case 6: return kShelfTag;
    case 8: return kLoanClassTag;
    case 10: return kExpenseTag;
    default: return -1;
  }
}

}  // namespace

std::u16string_view FieldOf(std::u16string_view line, int index) {
  size_t from = 0;
  for (int i = 0; i < index; ++i) {
    const size_t c = line.find(u',', from);
    if (c == std::u16string_view::npos) return {};
    from = c + 1;
  }
  const size_t c = line.find(u',', from);
  return line.substr(from, c == std::u16string_view::npos ? std::u16string_view::npos : c - from);
}

int32_t LineNumber(std::u16string_view line) { return static_cast<int32_t>(LeadingNumber(FieldOf(line, 0))); }

HoldingConditions HoldingConditionsOf(const std::vector<std::u16string>& lines, int matchMode, int includeUnknown) {
  HoldingConditions c;
  c.MatchMode = matchMode;
  c.IncludeUnknown = includeUnknown;
  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 3) continue;
    const int category = static_cast<int>(LeadingNumber(f[0]));
    if (category == 0 || category == 1 || category == 9) {
      NumberRange r{LeadingNumber(f[1]), LeadingNumber(f[2])};
      if (r.end < r.start) r.end = r.start;
      (category == 0 ? c.ClassRange : category == 1 ? c.AcceptanceYearRange : c.PublicationYearRange) = r;
    } else if (category == 7) {
      c.SizeClass = static_cast<int>(LeadingNumber(f[1]));
    } else if (const int t = CodedTagOfCategory(category); t >= 0) {
      c.codes[size_t(t)] = CodeCondition{static_cast<int>(LeadingNumber(f[1])), f[2]};
    }
  }
  return c;
}

std::vector<int> HoldingBlocksOf(int32_t first, int32_t last) {
  std::vector<int> blocks;
  if (first < 1 || last < first) return blocks;
  for (int b = (first - 1) / 1000; b <= (last - 1) / 1000; ++b) blocks.push_back(b);
  return blocks;
}

int CheckNumberRange(std::u16string& startText, std::u16string& endText, int32_t& first, int32_t& last) {
  startText = NormaliseNumberText(startText);
  endText = NormaliseNumberText(endText);
  if (startText.empty() || endText.empty()) return -1;
  first = static_cast<int32_t>(LeadingNumber(startText));
  last = static_cast<int32_t>(LeadingNumber(endText));
  if (last < first) {
    std::swap(first, last);
    std::swap(startText, endText);
  }
  return 0;
}

std::vector<std::u16string> ExtractHoldingRange(int32_t first, int32_t last, const HoldingRun& run,
                                                const std::function<void(int, int)>& progress) {
  std::vector<std::u16string> lines;
  const std::vector<int> blocks = HoldingBlocksOf(first, last);
  const int max = static_cast<int>(blocks.size()) * 1000;
  int position = 0;
  if (progress) progress(0, max);
  for (const int b : blocks) {
    LoadHoldingBlock(b, first, last, run, lines);
    position += 1000;
    if (progress) progress(position, max);
  }
  return lines;
}

int SortSlotOf(int mode) {
  static constexpr int kSlots[] = {1, 9, 6, 32, 37};
  return kSlots[std::clamp(mode, 0, 9) / 2];
}

std::vector<uint32_t> KeyedTextOrder(const std::vector<std::u16string_view>& keys,
                                     const std::vector<std::u16string_view>& lines) {
  // Each entry keeps the first units of its text, so most comparisons
  // touch neither the line nor the collation; the whole text is put
  // together only for the comparisons its first units leave open. When the
  // rank walk passes every one of those units, their ranks are kept too,
  // four to a word, and compared as numbers.
  constexpr size_t kWords = kSortPrefix / 4;
  struct Prefix {
    std::array<char16_t, kSortPrefix> units;
    uint8_t size;
    std::u16string_view View() const { return {units.data(), size}; }
  };
  // What the sort moves: the ranks and the entry (its prefix kept apart).
  struct Keyed {
    std::array<uint64_t, kWords> ranks;  // the ranks of the first `walked` units
    uint32_t index;
    uint8_t walked;
    bool whole;  // every unit of the prefix walked
  };
  std::vector<Prefix> prefixes(keys.size());
  std::vector<Keyed> keyed(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    Keyed& k = keyed[i];
    Prefix& p = prefixes[i];
    k.index = static_cast<uint32_t>(i);
    size_t at = std::min(keys[i].size(), kSortPrefix);
    std::copy_n(keys[i].begin(), at, p.units.begin());
    if (at < kSortPrefix) p.units[at++] = u',';
    const size_t rest = std::min(lines[i].size(), kSortPrefix - at);
    std::copy_n(lines[i].begin(), rest, p.units.begin() + ptrdiff_t(at));
    p.size = static_cast<uint8_t>(at + rest);
    // Ranks are 1 or more, so the zeros after a shorter prefix sort first.
    std::array<uint16_t, kSortPrefix> r{};
    const size_t walked = text::WalkRanks(p.View(), r.data());
    k.walked = static_cast<uint8_t>(walked);
    k.whole = walked == p.size;
    k.ranks = {};
    for (size_t u = 0; u < walked; ++u) k.ranks[u / 4] |= uint64_t{r[u]} << (48 - 16 * (u % 4));
  }
  std::u16string a, b;
  // The comparisons the kept units leave open: by the prefixes' walk, then
  // by the whole texts. Out of line, so the sort's own loop stays small.
  const auto open = [&] [[gnu::noinline]] (const Keyed& x, const Keyed& y, bool prefixesToo) {
    int r = prefixesToo ? text::CompareByRanks(prefixes[x.index].View(), prefixes[y.index].View()) : 0;
    if (r != 0) return r < 0;
    a.assign(keys[x.index]);
    a += u',';
    a += lines[x.index];
    b.assign(keys[y.index]);
    b += u',';
    b += lines[y.index];
    if (a.size() > kSortPrefix || b.size() > kSortPrefix) r = text::CompareByRanks(a, b);
    if (r == 0) r = text::CompareText(a, b);
    return r < 0;
  };
  // Ranks that decide on the first units decide the whole texts (what
  // follows cannot change them; two cut prefixes of equal size tell
  // nothing). The first place where the kept ranks differ decides when both
  // walks reached it; when both prefixes were walked whole, equal ranks are
  // equal prefixes as the walk sees them. The rest go to the full
  // comparison, so the order is the texts' own.
  const auto before = [&](const Keyed& x, const Keyed& y) {
    size_t w = 0;
    while (w < kWords && x.ranks[w] == y.ranks[w]) ++w;
    if (w == kWords) return open(x, y, !(x.whole && y.whole));
    const size_t place = w * 4 + size_t(std::countl_zero(x.ranks[w] ^ y.ranks[w])) / 16;
    if (place < std::min(x.walked, y.walked)) return x.ranks[w] < y.ranks[w];
    return open(x, y, true);
  };
  // A range run lists its items in number order, the order of sort 0.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::sort(keyed.begin(), keyed.end(), before);
  std::vector<uint32_t> order;
  order.reserve(keyed.size());
  for (const Keyed& k : keyed) order.push_back(k.index);
  return order;
}

std::vector<uint32_t> SortProvisionalOrder(const std::vector<std::u16string>& lines, int mode) {
  const int slot = SortSlotOf(mode);
  std::vector<std::u16string_view> keys, kept;
  std::vector<uint32_t> at;
  keys.reserve(lines.size());
  kept.reserve(lines.size());
  at.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    if (line.empty() || FieldCount(line) <= 50) continue;
    keys.push_back(FieldOf(line, slot - 1));
    kept.push_back(line);
    at.push_back(static_cast<uint32_t>(i));
  }
  std::vector<uint32_t> order = KeyedTextOrder(keys, kept);
  if (mode % 2 == 1) std::reverse(order.begin(), order.end());
  for (uint32_t& i : order) i = at[i];
  return order;
}

std::vector<std::u16string> SortProvisionalList(const std::vector<std::u16string>& lines, int mode) {
  std::vector<std::u16string> sorted;
  const std::vector<uint32_t> order = SortProvisionalOrder(lines, mode);
  sorted.reserve(order.size());
  for (const uint32_t i : order) sorted.push_back(lines[i]);
  return sorted;
}

namespace {

// The page of the lines `at(0..count)` gives, in that order.
template <typename LineAt>
ProvisionalPage PageOfRange(size_t count, LineAt at, int32_t start, int32_t rangeStart, int32_t rangeEnd) {
  ProvisionalPage page;
  if (rangeStart <= 0) rangeStart = 1;
  if (rangeEnd <= 0) rangeEnd = 1000000;
  if (start < 1) start = 1;
  // Pages go by position in the sorted run, so that every sort order
  // reaches every item: the page of items start..start+999 of the lines
  // within the range.
  int32_t low = 0, high = 0, position = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string* line = at(i);
    if (line == nullptr || line->empty() || FieldCount(*line) <= 50) continue;
    const int32_t n = LineNumber(*line);
    if (n < rangeStart || n > rangeEnd) continue;
    if (++position < start || page.rows.size() >= size_t(kHoldingPageRows)) continue;
    page.rows.push_back(*line);
    if (low == 0 || n < low) low = n;
    if (n > high) high = n;
  }
  page.rangeText = page.rows.empty() ? std::u16string(u"---")
                                     : text::IntToText(low) + u"-" + text::IntToText(high) + u" (" + text::IntToText(int64_t(page.rows.size())) + u")";
  if (position > kHoldingPageRows) {
    page.paging = true;
    // The last page is kept by ▼, the first by ▲.
    const int32_t lastPage = (position - 1) / kHoldingPageRows * kHoldingPageRows + 1;
    page.nextStart = int32_t(std::min<int64_t>(int64_t(start) + kHoldingPageRows, lastPage));
    page.previousStart = std::max(std::min(start, lastPage + kHoldingPageRows) - kHoldingPageRows, 1);
  }
  return page;
}

template <typename LineAt>
ProvisionalPage PageOfAll(size_t count, LineAt at) {
  ProvisionalPage page;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string* line = at(i);
    if (line == nullptr || line->empty() || FieldCount(*line) <= 50) continue;
    page.rows.push_back(*line);
    if (page.rows.size() >= size_t(kHoldingPageRows)) break;
  }
  return page;
}

// A position of an order that no longer names a line gives none.
auto OrderedLine(const std::vector<std::u16string>& lines, const std::vector<uint32_t>& order) {
  return [&](size_t i) { return order[i] < lines.size() ? &lines[order[i]] : nullptr; };
}

}  // namespace

ProvisionalPage ShowProvisionalRange(const std::vector<std::u16string>& sorted, int32_t start, int32_t rangeStart,
                                     int32_t rangeEnd) {
  return PageOfRange(sorted.size(), [&](size_t i) { return &sorted[i]; }, start, rangeStart, rangeEnd);
}

ProvisionalPage ShowProvisionalRange(const std::vector<std::u16string>& lines, const std::vector<uint32_t>& order,
                                     int32_t start, int32_t rangeStart, int32_t rangeEnd) {
  return PageOfRange(order.size(), OrderedLine(lines, order), start, rangeStart, rangeEnd);
}

int AddHoldingItem(int32_t n, const HoldingRun& run, std::vector<std::u16string>& lines) {
  if (runtime::GetRecordState(n) != 1) return -1;
  runtime::RecordMemo holding, bib;
  if (runtime::ReadHoldingRecord(n, holding, runtime::kCatalogueHoldingRead) != 0 ||
      runtime::ReadBibRecord(n, bib, runtime::kCatalogueBibRead) != 0)
    return -2;
  std::u16string line;
  const int rc = FilterHoldingRecord(n, holding.memo, bib.memo, run.conditions, run.selection, run.excludeWithdrawn,
                                     run.boxes, &line);
  if (rc == 0) lines.push_back(std::move(line));
  return rc;
}

std::u16string HoldingCandidateOf(int32_t n, int priceMode) {
  CatalogueRecordPair pair;
  CatalogueFields fields;
  ClearCatalogueFields(fields);
  (void)ReadCataloguePair(n, pair, fields, priceMode);
  return text::IntToText(n) + u"," + fields.ClassNumber + u"/" + fields.Title + u",0,0";
}

ProvisionalPage ShowProvisionalAll(const std::vector<std::u16string>& sorted) {
  return PageOfAll(sorted.size(), [&](size_t i) { return &sorted[i]; });
}

ProvisionalPage ShowProvisionalAll(const std::vector<std::u16string>& lines, const std::vector<uint32_t>& order) {
  return PageOfAll(order.size(), OrderedLine(lines, order));
}

}  // namespace catalogue::siryou
