/*
 * Orders catalogue list lines by one chosen field and turns them into numbered grid rows.
 * SortCatalogueList pulls the key field out of a line, Prepared brings it to a form whose digits
 * line up, and SortKeyOf makes from them a text that one plain ascending sort puts in order, for
 * descending lists too. Lines are split in full only after the sort, when they become rows. The
 * functions share no changing state.
 */
#include "catalogue/siryou/catalogue_list.h"

#include <algorithm>
#include <optional>

#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace catalogue::siryou {
namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSeparator(char16_t c) { return c == u'/' || c == u'.'; }

std::u16string Two(int64_t v) { return text::ZeroPad(v % 100, 2); }

// The prepared key text of a field.
std::u16string Prepared(std::u16string_view key, int field) {
  switch (field) {
    case kSortClass: {
      // Zeros fill the class number to nine digits, with one more character when a point stands
      // fourth: 913.6 becomes 913.600000 and 913 becomes 913000000. DigitValue then reads
      // 913600000 and 913000000, which compare digit by digit.
      std::u16string s = std::u16string(key) + u"00000000000";
      return s.substr(0, s.size() >= 4 && s[3] == u'.' ? 10 : 9);
    }
    case kSortDate: return DateSortKey(key);
    case kSortYear: return FormatYearMonth(key);
    default: return std::u16string(key);
  }
}

}  // namespace

const std::vector<SortMenuItem>& SortMenuItems() {
  // In the date pair N14 is ascending and N13 descending; in the other pairs the lower item name
  // is ascending.
  static const std::vector<SortMenuItem> kItems = {
      {u"N11", u"N6", kSortNumber, false, u"登録番号－昇順"},
      {u"N12", u"N6", kSortNumber, true, u"登録番号－降順"},
      {u"N14", u"N7", kSortDate, false, u"受入年月日－昇順"},
      {u"N13", u"N7", kSortDate, true, u"受入年月日－降順"},
      {u"N15", u"N8", kSortYear, false, u"出版年－昇順"},
      {u"N16", u"N8", kSortYear, true, u"出版年－降順"},
      {u"N17", u"N9", kSortClass, false, u"分類番号－昇順"},
      {u"N18", u"N9", kSortClass, true, u"分類番号－降順"},
      {u"N19", u"N10", kSortLedger, false, u"原簿番号－昇順"},
      {u"N20", u"N10", kSortLedger, true, u"原簿番号－降順"},
  };
  return kItems;
}

std::u16string DateSortKey(std::u16string_view s) {
  if (s.size() == 10 && IsSeparator(s[4]) && IsSeparator(s[7])) return std::u16string(s);
  if (s.size() == 8 && std::none_of(s.begin(), s.end(), IsSeparator)) return std::u16string(s);
  // 2019/4/1 is eight characters long but holds separators, so it comes here and gives 2019/04/01;
  // 2019/4 has no day and gives 2019/04/00.
  if (s.size() > 5 && IsSeparator(s[4])) {
    const std::u16string_view rest = s.substr(5);
    const size_t q = std::find_if(rest.begin(), rest.end(), IsSeparator) - rest.begin();
    const int64_t month = LeadingNumber(rest.substr(0, q));
    const int64_t day = q < rest.size() ? LeadingNumber(rest.substr(q + 1)) : 0;
    return std::u16string(s.substr(0, 4)) + u"/" + Two(month) + u"/" + Two(day);
  }
  // Zeros give the lowest key, so lines without a usable date lead an ascending list and, turned
  // into nines, end a descending one.
  return u"00000000";
}

int64_t DigitValue(std::u16string_view s) {
  int64_t v = 0;
  // Ten digits reach 9999999999 at most, which int64_t holds without overflow.
  for (char16_t c : s.substr(0, std::min<size_t>(s.size(), 10)))
    if (IsAsciiDigit(c)) v = v * 10 + (c - u'0');
  return v;
}

std::u16string SortKeyOf(std::u16string_view keyText, int field, bool descending) {
  int64_t v = DigitValue(keyText);
  // The offset gives numbers below 900000000 the same nine digits, so filling on the right keeps
  // their order: 5 becomes 1000000050 and 12 becomes 1000000120, where the bare digits would put
  // 12 first.
  if (field == kSortNumber) v += 100000000;
  std::u16string key = text::IntToText(v);
  if (key.size() < 10) {
    if (field == kSortLedger) key.insert(0, 10 - key.size(), u'0');
    else key.append(10 - key.size(), u'0');
  }
  // 1000000050 becomes 8999999949, so the ascending sort serves both directions and ties still go
  // by ascending line number text.
  if (descending)
    for (char16_t& c : key) c = static_cast<char16_t>(u'9' - (c - u'0'));
  return key;
}

namespace {

// A line without blanks, controls or quotes splits at its commas alone, as
// the comma-text rule splits it.
bool Plain(std::u16string_view line) {
  return std::none_of(line.begin(), line.end(), [](char16_t c) { return c <= u' ' || c == u'"'; });
}

std::vector<std::u16string> Fields(std::u16string_view line) {
  if (!Plain(line)) return text::SplitCommaText(line);
  std::vector<std::u16string> out;
  size_t start = 0;
  for (size_t comma; (comma = line.find(u',', start)) != std::u16string_view::npos; start = comma + 1)
    out.emplace_back(line.substr(start, comma - start));
  if (!line.empty()) out.emplace_back(line.substr(start));
  return out;
}

// Field `field` of a line with at least 20 fields, or nullopt.
std::optional<std::u16string> KeyField(std::u16string_view line, int field) {
  if (!Plain(line)) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 20) return std::nullopt;
    return std::move(f[size_t(field)]);
  }
  if (std::count(line.begin(), line.end(), u',') < 19) return std::nullopt;
  size_t start = 0;
  // At least nineteen commas are certain here and the sort fields end at 18, so each find
  // succeeds; a failed one would return npos, and adding 1 would wrap back to 0.
  for (int k = 0; k < field; ++k) start = line.find(u',', start) + 1;
  const size_t end = line.find(u',', start);
  return std::u16string(line.substr(start, end == std::u16string_view::npos ? line.size() - start : end - start));
}

}  // namespace

std::vector<GridRow> SortCatalogueList(const std::vector<std::u16string>& load, int field, bool descending) {
  struct Line {
    std::u16string key;     // ten digits
    std::u16string number;  // the line number as text
    size_t j;
  };
  std::vector<Line> lines;
  lines.reserve(load.size());
  for (size_t j = 0; j < load.size(); ++j) {
    std::optional<std::u16string> key = KeyField(load[j], field);
    if (!key || key->empty()) continue;
    lines.push_back({SortKeyOf(Prepared(*key, field), field, descending), text::IntToText(int64_t(j)), j});
  }
  // The sort line "key,number" in text order: the ten-digit key, then the
  // line number as text.
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    if (const int c = a.key.compare(b.key); c != 0) return c < 0;
    return a.number < b.number;
  });
  std::vector<GridRow> rows;
  rows.reserve(std::min<size_t>(lines.size(), kGridRows));
  for (const Line& l : lines) {
    if (rows.size() >= size_t(kGridRows)) break;
    std::vector<std::u16string> f = Fields(load[l.j]);
    GridRow row;
    row[0] = text::IntToText(int64_t(rows.size() + 1));
    // Column 0 holds the row number, so field c goes to column c + 1, and fields past the last
    // column are dropped.
    for (size_t c = 0; c + 1 < size_t(kGridColumns) && c < f.size(); ++c) row[c + 1] = std::move(f[c]);
    rows.push_back(std::move(row));
  }
  return rows;
}

int RowsDown(int top, int step, int lastRow) { return std::min(top + step, lastRow); }
int RowsUp(int top, int step) { return std::max(top - step, 1); }

}  // namespace catalogue::siryou
