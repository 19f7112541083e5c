/*
 * Cuts tagged record texts into the fields of the detail dialog and the hit grid. RecordItems is
 * the base: ParseBasicRecord, ParseLocalRecord and FillHitRowCells walk its items, while
 * ExtractShortTitle looks up one title directly. The parsers write into structures handed in by
 * the caller and set just what the text holds, so earlier values stay unless the caller starts
 * with fresh ones. SortHitRows works on rows already filled, and the date formatters return a text
 * whose layout they don't recognise unchanged. Nothing here keeps state between calls.
 */
#include "search/skensaku/record_detail.h"

#include <algorithm>
#include <limits>

#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

constexpr size_t kBibUnits = 2047;
constexpr size_t kHoldingValueUnits = 500;
constexpr std::u16string_view kMarker = u",$";

std::u16string TwoDigits(int32_t v) {
  std::u16string s = text::IntToText(v);
  if (v >= 0 && v < 10) s.insert(s.begin(), u'0');
  return s;
}

// Works like substr but gives an empty view when `from` is past the end, where substr would throw;
// the date and title code relies on this for short texts.
std::u16string_view Units(std::u16string_view s, size_t from, size_t count = std::u16string_view::npos) {
  return from >= s.size() ? std::u16string_view() : s.substr(from, count);
}

// The first and second field of T, t, A and a: "1" and "2" choose, a plain
// value fills the first empty one, a third is dropped.
void PutNumbered(std::u16string_view v, std::u16string& first, std::u16string& second) {
  // A numbered value replaces what its field held, a plain one doesn't: "春", "1夏", "秋" in turn
  // leave 夏 in the first field and 秋 in the second.
  if (!v.empty() && v[0] == u'1') first = v.substr(1);
  else if (!v.empty() && v[0] == u'2') second = v.substr(1);
  else if (first.empty()) first = v;
  else if (second.empty()) second = v;
}

void SplitAt(std::u16string& from, std::u16string& rest, char16_t mark) {
  const size_t p = from.find(mark);
  // Without the mark both texts stay as they were; with it, `rest` is overwritten even if nothing
  // follows the mark.
  if (p == std::u16string::npos) return;
  rest = from.substr(p + 1);
  from.resize(p);
}

}  // namespace

std::vector<RecordItem> RecordItems(std::u16string_view text, size_t maxValue) {
  std::vector<RecordItem> items;
  size_t p = text.find(kMarker);
  while (p != std::u16string_view::npos && p + 2 < text.size()) {
    RecordItem item;
    item.tag = text[p + 2];
    const size_t start = p + 3;
    // Searching from the tag on keeps the item's own marker from being found again.
    // ",$T1abc,$Q12,$$" gives T "1abc", Q "12" and an empty "$".
    const size_t next = text.find(kMarker, p + 2);
    size_t end = next;
    if (end == std::u16string_view::npos) {
      // Commas inside earlier values are kept, since those values run to the next marker; the last
      // value stops at its first comma.
      end = text.find(u',', start);
      if (end == std::u16string_view::npos) end = text.size();
    }
    // In ",$,$T" the first tag is "," with `next` 2 and `start` 3; the guard keeps the unsigned
    // length from wrapping to a huge count.
    item.value = std::u16string(Units(text, start, end > start ? end - start : 0));
    if (maxValue && item.value.size() > maxValue) item.value.resize(maxValue);
    items.push_back(std::move(item));
    p = next;
  }
  return items;
}

int ParseBasicRecord(std::u16string_view bibText, BasicRecordFields& f) {
  const std::u16string_view text = bibText.substr(0, std::min(bibText.size(), kBibUnits));
  if (text.find(kMarker) == std::u16string_view::npos) return -1;
  for (const RecordItem& item : RecordItems(text)) {
    const std::u16string& v = item.value;
    switch (item.tag) {
      case u'T': PutNumbered(v, f.EbookN, f.Ebook2N); break;
      case u't': PutNumbered(v, f.EbookY, f.Ebook2Y); break;
      case u'A': PutNumbered(v, f.EwriterN, f.Ewriter2N); break;
      case u'a': PutNumbered(v, f.EwriterY, f.Ewriter2Y); break;
      case u'S': f.EsrN = v; break;
      case u's': f.EsrY = v; break;
      case u'P': f.EpubN = v; break;
      case u'p': f.EpubY = v; break;
      case u'C': f.Eteika = v; break;
      case u'g': f.Epage = v; break;
      case u'z': f.Esize = v; break;
      case u'H': f.Ehanb = v; break;
      case u'i': f.Eisbn = v; break;
      case u'b': f.Ebunrui = v; break;
      case u'L': f.Ezenkoku = v; break;
      case u'Q': f.EsyosiID = v; break;
      case u'K': f.EkenmeiN = v; break;
      case u'k': f.EkenmeiY = v; break;
      case u'D': f.Mtyuuki = v; break;
      case u'N': f.Mnaiyou = v; break;
      case u'I': f.Msyuuroku = v; break;
      case u'W': f.Mtyosya = v; break;
      default: break;
    }
  }
  if (!f.EwriterN.empty()) {
    // A trailing ";" goes first, else the split would overwrite Ewriter2N with an empty text.
    if (f.EwriterN.back() == u';') f.EwriterN.pop_back();
    SplitAt(f.EwriterN, f.Ewriter2N, u';');
  }
  // The ";" split must come before the "/" split so that each author keeps the right reading:
  // "A/a;B/b" becomes "A/a" and "B/b", then A with a and B with b. A reading found here replaces
  // one from an `a` item.
  if (!f.EwriterN.empty()) SplitAt(f.EwriterN, f.EwriterY, u'/');
  if (!f.Ewriter2N.empty()) SplitAt(f.Ewriter2N, f.Ewriter2Y, u'/');
  return 0;
}

int ParseLocalRecord(std::u16string_view holdingText, int mode, LocalRecordFields& fields) {
  if (holdingText.find(kMarker) == std::u16string_view::npos) return -1;
  bool q = false;
  // The whole text is cut up front; modes 1 and 2 shorten only what is stored, up to and including
  // the item looked for.
  for (RecordItem& item : RecordItems(holdingText, kHoldingValueUnits)) {
    const char16_t tag = item.tag;
    if (tag == u'u') fields.AcceptanceDateText = item.value;
    if (tag == u'Q') fields.LsyosiID = item.value, q = true;
    if (tag == u'T') {
      const std::u16string& v = item.value;
      fields.LtitleN = !v.empty() && (v[0] == u'1' || v[0] == u'2') ? v.substr(1) : v;
    }
    // The item is moved away here, so its value has to be read above this line.
    fields.items.push_back(std::move(item));
    if (mode == 1 && tag == u'T') return 1;
    if (mode == 2 && tag == u'u') return 1;
  }
  return mode == 0 && q ? 1 : 0;
}

int ExtractShortTitle(std::u16string_view bibText, std::u16string_view tag, std::u16string& shortTitle) {
  const size_t p = bibText.find(tag);
  if (p == std::u16string_view::npos || tag.size() < 3) return -1;
  // The window starts on the tag letter, past this item's ",$", so the marker search finds the
  // next item; the letter itself is then skipped. ",$T1abcdefghijkl,$A" gives "abcdefghij".
  const std::u16string_view w = Units(bibText, p + 2, 300);
  const size_t end = w.find(kMarker);
  const std::u16string_view v = Units(w.substr(0, end), 1);
  shortTitle = std::u16string(!v.empty() && (v[0] == u'1' || v[0] == u'2') ? Units(v, 1, 10) : v.substr(0, 10));
  return 0;
}

std::u16string RecordKindText(int recordKind) {
  switch (recordKind) {
    case 1: return u"除籍資料";
    case 2: return u"不明資料";
    default: return {};
  }
}

LoanDisplay LoanDisplayOf(const runtime::BookLoanState& state) {
  LoanDisplay d;
  const int loan = state.loanFlag, reserved = state.reservationFlag;
  if (loan > 0 && reserved == 0) d.itemIndex = 1;
  else if (loan == 0 && reserved > 0) d.itemIndex = 3;
  else if (loan > 0 && reserved > 0) d.itemIndex = 2;
  if (loan > 0) {
    const std::u16string t = text::IntToText(state.dueDate);
    // The due date is read as eight digits, so 20240307 gives 2024年03月07日; a shorter number leaves
    // the later parts empty.
    d.dueText = std::u16string(Units(t, 0, 4)) + u"年" + std::u16string(Units(t, 4, 2)) + u"月" +
                std::u16string(Units(t, 6, 2)) + u"日";
  }
  return d;
}

void FillHitRowCells(std::u16string_view bibText, HitRow& row) {
  std::u16string text(bibText.substr(0, std::min(bibText.size(), kBibUnits)));
  std::replace(text.begin(), text.end(), u' ', u'_');
  auto join = [](std::u16string& cell, std::u16string_view v, bool slashes) {
    std::u16string t(v);
    if (slashes) t = CommaToSlash(t);
    cell = cell.empty() ? t : cell + u"：" + t;
  };
  for (const RecordItem& item : RecordItems(text)) {
    const std::u16string& v = item.value;
    switch (item.tag) {
      case u'T':
        // A "1" title replaces the cell and other titles are appended after "：", so "1本" then "2上"
        // gives 本：上. Appending adds to whatever the cell held, so a row used again must have cells
        // 2 and 4 emptied first.
        if (!v.empty() && v[0] == u'1') row[2] = v.substr(1);
        else join(row[2], !v.empty() && v[0] == u'2' ? std::u16string_view(v).substr(1) : v, false);
        break;
      case u'A':
        if (!v.empty() && v[0] == u'1') row[4] = CommaToSlash(v.substr(1));
        else join(row[4], !v.empty() && v[0] == u'2' ? std::u16string_view(v).substr(1) : v, true);
        break;
      case u'S': row[3] = v; break;
      case u'b': row[5] = v; break;
      case u'p': row[6] = FormatPublicationYear(v); break;
      case u'L': row[10] = v; break;
      case u'Q': row[11] = v; break;
      default: break;
    }
  }
}

std::u16string HitRowNumberText(std::u16string_view row, int order) {
  const std::vector<std::u16string> f = text::SplitCommaText(row);
  auto field = [&](size_t i) { return i < f.size() ? f[i] : std::u16string(); };
  // Order 1 takes field 0, order 2 field 2 and other orders field 1. A text that isn't six units
  // long gives way to field 3, then field 4; the last one tried is returned whatever its length.
  std::u16string t = field(order == 1 ? 0 : order == 2 ? 2 : 1);
  if (t.size() != 6 && f.size() > 3) t = f[3];
  if (t.size() != 6 && f.size() > 4) t = f[4];
  return t;
}

void SortHitRows(std::vector<HitRow>& rows, int k, bool ascending) {
  if (k < 0 || k >= kHitColumns) return;
  size_t filled = 0;
  while (filled < rows.size() && filled < size_t(kHitRowsFilled) && !rows[filled][0].empty()) ++filled;
  struct Line {
    std::u16string text;
    size_t row;
  };
  std::vector<Line> lines;
  for (size_t r = 0; r < filled; ++r) {
    // Cell k leads the line, and cells 0 to 11 break ties between rows that agree in it.
    std::u16string t = rows[r][k] + u",";
    for (int c = 0; c < 12; ++c) t += rows[r][c] + u",";
    lines.push_back({std::move(t), r});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return text::CompareText(a.text, b.text) < 0; });
  // Reversing after the sort also turns round the order of rows whose lines are equal.
  if (!ascending) std::reverse(lines.begin(), lines.end());
  std::vector<HitRow> sorted;
  sorted.reserve(filled);
  // Each row index occurs once, so no row is moved from twice; rows from `filled` on stay in
  // place.
  for (const Line& l : lines) sorted.push_back(std::move(rows[l.row]));
  std::move(sorted.begin(), sorted.end(), rows.begin());
}

std::u16string CommaToSlash(std::u16string_view text) {
  std::u16string t(text);
  std::replace(t.begin(), t.end(), u',', u'/');
  return t;
}

std::u16string FormatPublicationYear(std::u16string_view v) {
  // "2003.4" becomes "2003.04"; anything after the two units that follow the point is dropped.
  if (v.size() > 5 && v.find(u'.') == 4)
    return std::u16string(v.substr(0, 5)) + TwoDigits(text::ToIntC(Units(v, 5, 2)));
  return std::u16string(v);
}

std::u16string FormatAcceptanceDate(std::u16string_view v) {
  const size_t n = v.size();
  auto firstSeparator = [](std::u16string_view s) -> size_t {  // 1-based, 0 for none
    // A "/" wins over a "." that stands before it, so "2003.4/15" reports 7, not 5, and is
    // returned unchanged.
    size_t c = s.find(u'/');
    if (c == std::u16string_view::npos) c = s.find(u'.');
    return c == std::u16string_view::npos ? 0 : c + 1;
  };
  const size_t c = firstSeparator(v);
  if (n == 8 && c == 0)
    return std::u16string(v.substr(0, 4)) + u"/" + std::u16string(v.substr(4, 2)) + u"/" + std::u16string(v.substr(6, 2));
  if (n > 7 && c == 5) {
    const std::u16string y(v.substr(0, 4));
    std::u16string w(v);
    // Masking the first separator lets the same search find the second one. For "2003/4/15" that
    // is `e` 7, which as a 0-based index is where the day starts, giving 2003/04/15.
    w[4] = u'_';
    const size_t e = firstSeparator(w);
    if (e > 6)
      return y + u"/" + TwoDigits(text::ToIntC(Units(v, 5, 2))) + u"/" + TwoDigits(text::ToIntC(Units(v, e, 2)));
    return y + u"/" + std::u16string(v.substr(5));
  }
  return std::u16string(v);
}

int64_t ReadTypedNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t v = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const int d = text[i] - u'0';
    // Tests before multiplying, so too many digits stop at the largest int64 instead of
    // overflowing; negating that value is still in range.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return negative ? -v : v;
}

}  // namespace search::skensaku
