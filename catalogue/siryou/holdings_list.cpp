#include "catalogue/siryou/holdings_list.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/catalogue_records.h"
#include "runtime/record_state.h"

namespace catalogue::siryou {
namespace {

std::u16string Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// The value of field `index` of a line of comma-ended values.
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
  // together only for the comparisons its first units leave open.
  struct Keyed {
    std::array<char16_t, kSortPrefix> prefix;
    uint8_t prefixSize;
    uint32_t index;
    std::u16string_view Prefix() const { return {prefix.data(), prefixSize}; }
  };
  std::vector<Keyed> keyed(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    Keyed& k = keyed[i];
    k.index = static_cast<uint32_t>(i);
    size_t at = std::min(keys[i].size(), kSortPrefix);
    std::copy_n(keys[i].begin(), at, k.prefix.begin());
    if (at < kSortPrefix) k.prefix[at++] = u',';
    const size_t rest = std::min(lines[i].size(), kSortPrefix - at);
    std::copy_n(lines[i].begin(), rest, k.prefix.begin() + ptrdiff_t(at));
    k.prefixSize = static_cast<uint8_t>(at + rest);
  }
  std::u16string a, b;
  const auto whole = [&](const Keyed& k, std::u16string& text) -> std::u16string_view {
    text.assign(keys[k.index]);
    text += u',';
    text += lines[k.index];
    return text;
  };
  // Ranks that decide on the first units decide the whole texts (what
  // follows cannot change them; two cut prefixes of equal size tell
  // nothing). The rest go to the full comparison, so the order is the
  // texts' own.
  const auto before = [&](const Keyed& x, const Keyed& y) {
    int r = text::CompareByRanks(x.Prefix(), y.Prefix());
    if (r != 0) return r < 0;
    const std::u16string_view wx = whole(x, a), wy = whole(y, b);
    if (wx.size() > kSortPrefix || wy.size() > kSortPrefix) r = text::CompareByRanks(wx, wy);
    if (r == 0) r = text::CompareText(wx, wy);
    return r < 0;
  };
  // A range run lists its items in number order, the order of sort 0.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::sort(keyed.begin(), keyed.end(), before);
  std::vector<uint32_t> order;
  order.reserve(keyed.size());
  for (const Keyed& k : keyed) order.push_back(k.index);
  return order;
}

std::vector<std::u16string> SortProvisionalList(const std::vector<std::u16string>& lines, int mode) {
  const int slot = SortSlotOf(mode);
  std::vector<std::u16string_view> keys, kept;
  keys.reserve(lines.size());
  kept.reserve(lines.size());
  for (const std::u16string& line : lines) {
    if (line.empty() || FieldCount(line) <= 50) continue;
    keys.push_back(FieldOf(line, slot - 1));
    kept.push_back(line);
  }
  std::vector<uint32_t> order = KeyedTextOrder(keys, kept);
  if (mode % 2 == 1) std::reverse(order.begin(), order.end());
  std::vector<std::u16string> sorted;
  sorted.reserve(order.size());
  for (const uint32_t i : order) sorted.emplace_back(kept[i]);
  return sorted;
}

ProvisionalPage ShowProvisionalRange(const std::vector<std::u16string>& sorted, int32_t start, int32_t rangeStart,
                                     int32_t rangeEnd) {
  ProvisionalPage page;
  if (rangeStart <= 0) rangeStart = 1;
  if (rangeEnd <= 0) rangeEnd = 1000000;
  if (start < 1) start = 1;
  // Pages go by position in the sorted run, so that every sort order
  // reaches every item: the page of items start..start+999 of the lines
  // within the range.
  int32_t low = 0, high = 0, position = 0;
  for (const std::u16string& line : sorted) {
    if (line.empty() || FieldCount(line) <= 50) continue;
    const int32_t n = LineNumber(line);
    if (n < rangeStart || n > rangeEnd) continue;
    if (++position < start || page.rows.size() >= size_t(kHoldingPageRows)) continue;
    page.rows.push_back(line);
    if (low == 0 || n < low) low = n;
    if (n > high) high = n;
  }
  page.rangeText = page.rows.empty() ? std::u16string(u"---")
                                     : Decimal(low) + u"-" + Decimal(high) + u" (" + Decimal(int64_t(page.rows.size())) + u")";
  if (position > kHoldingPageRows) {
    page.paging = true;
    // The last page is kept by ▼, the first by ▲.
    const int32_t lastPage = (position - 1) / kHoldingPageRows * kHoldingPageRows + 1;
    page.nextStart = int32_t(std::min<int64_t>(int64_t(start) + kHoldingPageRows, lastPage));
    page.previousStart = std::max(std::min(start, lastPage + kHoldingPageRows) - kHoldingPageRows, 1);
  }
  return page;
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
  return Decimal(n) + u"," + fields.ClassNumber + u"/" + fields.Title + u",0,0";
}

ProvisionalPage ShowProvisionalAll(const std::vector<std::u16string>& sorted) {
  ProvisionalPage page;
  for (const std::u16string& line : sorted) {
    if (line.empty() || FieldCount(line) <= 50) continue;
    page.rows.push_back(line);
    if (page.rows.size() >= size_t(kHoldingPageRows)) break;
  }
  return page;
}

}  // namespace catalogue::siryou
