/*
 * Cuts a record's comma text into "$"-tagged items, stores their values as named fields, and
 * reshapes dates, numbers and separators for the lists. ReadCataloguePair ties the parsers to the
 * record readers and fixes their order: clear, holdings, then bibliographic, because the second
 * parser draws the price from holdings values and may replace the class number. The date and code
 * helpers read numbers through LeadingNumber, which accepts any text, so they judge by the text's
 * shape what counts as unread.
 */
#include "catalogue/siryou/catalogue_fields.h"

#include <algorithm>
#include <limits>

#include "platform/proc/clock.h"
#include "platform/text/comma_text.h"
#include "runtime/prints/print_output.h"
#include "platform/text/search.h"

namespace catalogue::siryou {
namespace {

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The last `n` characters of the decimal text of v + 10^n: v in n digits.
// A v of 0 or more gives its own last n digits (the sum always has more
// than n), which a clamped leading number reaches without overflowing.
std::u16string LastDigits(int64_t v, int n) {
  int64_t base = 1;
  for (int i = 0; i < n; ++i) base *= 10;
  if (v >= 0) {
    std::u16string s = text::IntToText(v % base);
    return std::u16string(size_t(n) - s.size(), u'0') + s;
  }
  // A negative value wraps: -3 in two digits is 100 - 3, "97", and -150 gives "-50", cut to "50".
  std::u16string s = text::IntToText(v + base);
  return s.size() > size_t(n) ? s.substr(s.size() - size_t(n)) : s;
}

// 1-based position of the first unit equal to a or b; 0 when none.
size_t FirstOf(std::u16string_view s, char16_t a, char16_t b) {
  // The nearer of the two wins, unlike FirstPreferring: in "2020.7/4" this finds 5, while
  // FirstPreferring with "/" first finds 7.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == a || s[i] == b) return i + 1;
  return 0;
}
// The first `first`, else the first `second`: 1-based, 0 when neither.
size_t FirstPreferring(std::u16string_view s, char16_t first, char16_t second) {
  size_t p = s.find(first);
  if (p == std::u16string_view::npos) p = s.find(second);
  return p == std::u16string_view::npos ? 0 : p + 1;
}

// Characters from..to (1-based, inclusive), clamped.
std::u16string_view Chars(std::u16string_view s, size_t from, size_t to) {
  if (from < 1) from = 1;
  if (to > s.size()) to = s.size();
  if (from > to) return {};
  return s.substr(from - 1, to - from + 1);
}

// An item "$X..." of a tag the table knows: its tag, else 0.
char16_t TagOf(std::u16string_view item) { return item.size() >= 3 && item[0] == u'$' ? item[1] : 0; }

// The value from the fourth character when the third is one of `digits`.
std::u16string_view AfterDigit(std::u16string_view item, std::u16string_view digits) {
  // Reading item[2] needs the three characters that TagOf checks, so a tag must have been found
  // first. "$A1xyz" and "$Axyz" both give "xyz".
  const bool skip = digits.find(item[2]) != std::u16string_view::npos;
  return item.substr(skip ? 3 : 2);
}

// Calls each(item) for every item of the comma text that is not empty, in
// order; empty items hold no tag. Items are cut at blanks and commas where
// they stand, as the comma-text rule cuts them; from an item that opens with
// a double quote on, the rest goes through the rule itself.
template <typename Each>
void ForEachItem(std::u16string_view text, Each each) {
  // Control characters cut too, being below the blank; a full-width blank does not, so it stays
  // inside a value.
  const auto cuts = [](char16_t c) { return c <= u' ' || c == u','; };
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && cuts(text[i])) ++i;
    if (i < text.size() && text[i] == u'"') {
      // These items live just for this loop, so the callback must copy what it keeps, as the
      // assignments to the fields do.
      for (const std::u16string& item : text::SplitCommaText(text.substr(i)))
        if (!item.empty()) each(std::u16string_view(item));
      return;
    }
    const size_t start = i;
    while (i < text.size() && !cuts(text[i])) ++i;
    if (i > start) each(text.substr(start, i - start));
  }
}

}  // namespace

void ClearCatalogueFields(CatalogueFields& f) {
  // Emptied in place: a walk over thousands of records reuses the strings.
  static_assert(sizeof(CatalogueFields) == 28 * sizeof(std::u16string), "every field is cleared below");
  // A new field changes the struct's size and stops the build at the assertion; it must join this
  // list as well as the count.
  for (std::u16string* s :
       {&f.SeparateShelvingName, &f.LedgerNumber, &f.Bookshop, &f.WithdrawalText, &f.ExpenseItem, &f.PurchasePrice,
        &f.PriceWithTax, &f.BookSymbol, &f.MaterialType, &f.AcceptanceDate, &f.AcquisitionType, &f.ClassNumber,
        &f.Author, &f.ListPrice, &f.Price, &f.ContentNote, &f.Publisher, &f.Series, &f.Title, &f.AuthorReading,
        &f.Pages, &f.Volume, &f.Isbn, &f.Jan, &f.PublicationYear, &f.SeriesReading, &f.TitleReading, &f.Size})
    s->clear();
}

void ParseHoldingFields(std::u16string_view text, CatalogueFields& f) {
  ForEachItem(text, [&](std::u16string_view item) {
    const char16_t tag = TagOf(item);
    if (!tag) return;
    const std::u16string_view value = item.substr(2);
    switch (tag) {
      case u'B': f.SeparateShelvingName = value; break;
      case u'G': f.LedgerNumber = value; break;
      case u'M': f.Bookshop = value; break;
      case u'U': {
        const int64_t v = LeadingNumber(value);
        // Other numbers leave the text as it was, empty unless an earlier item set it.
        if (v == 1) f.WithdrawalText = u"除籍";
        else if (v == 2) f.WithdrawalText = u"不明";
        break;
      }
      case u'Y': f.ExpenseItem = value; break;
      case u'b': f.ClassNumber = value; break;
      case u'c': f.PurchasePrice = value; break;
      case u'd': f.PriceWithTax = value; break;
      case u'f': f.BookSymbol = value; break;
      case u'q': f.MaterialType = value; break;
      case u'u': f.AcceptanceDate = value; break;
      case u'y': f.AcquisitionType = value; break;
      default: break;
    }
  });
}

void ParseBibFields(std::u16string_view text, CatalogueFields& f, int priceMode) {
  // Flags, not a test for an empty field, mark the first item: "$T1" stores an empty title and
  // still shuts out later ones.
  bool author = false, title = false, authorReading = false, titleReading = false;
  ForEachItem(text, [&](std::u16string_view item) {
    const char16_t tag = TagOf(item);
    if (!tag) return;
    const std::u16string_view value = item.substr(2);
    switch (tag) {
      case u'A':
        if (!author) f.Author = AfterDigit(item, u"123"), author = true;
        break;
      case u'T':
        if (!title) f.Title = AfterDigit(item, u"12"), title = true;
        break;
      case u'a':
        if (!authorReading) f.AuthorReading = AfterDigit(item, u"12"), authorReading = true;
        break;
      case u't':
        if (!titleReading) f.TitleReading = AfterDigit(item, u"12"), titleReading = true;
        break;
      case u'C':
        f.ListPrice = value;
        // Price is set here alone, so a record without a C item keeps it empty even in the
        // purchase price modes.
        f.Price = PriceForMode(f.ListPrice, f, priceMode);
        break;
      case u'N': f.ContentNote = value; break;
      case u'P': f.Publisher = value.substr(0, value.find(u'?')); break;
      case u'S': f.Series = value; break;
      case u'b': f.ClassNumber = value; break;
      case u'g': f.Pages = value; break;
      case u'h': f.Volume = value; break;
      case u'i': f.Isbn = value; break;
      case u'j': f.Jan = value; break;
      case u'p': f.PublicationYear = value; break;
      case u's': f.SeriesReading = value; break;
      case u'z': f.Size = value; break;
      default: break;
    }
  });
}

std::u16string PriceForMode(std::u16string_view listPrice, const CatalogueFields& f, int priceMode) {
  switch (priceMode) {
    case kPurchasePrice: return f.PurchasePrice;
    case kPriceWithTax: return f.PriceWithTax;
    case kBlankPrice: return {};
    default: return std::u16string(listPrice);
  }
}

int64_t LeadingNumber(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  // One sign at most: "-5" gives -5, while "--5" meets no digit and gives 0.
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    const int d = s[i] - u'0';
    // Tests before multiplying, so v stops at the largest value and stays there for further
    // digits. Its negation still fits 64 bits.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return negative ? -v : v;
}

int ParseDateText(std::u16string_view s) {
  if (s.empty()) return 0;
  const size_t p = FirstOf(s, u'.', u'/');
  if (p == 0 && s.size() == 8) return static_cast<int>(LeadingNumber(s));
  // The month is read from characters 6 and 7 and the day from 8 on. "2021/3/9" reads "3/" as 3
  // and then "9"; "2021.11.3" reads "11" and ".3", whose separator becomes "0" so that
  // LeadingNumber does not stop at it. The results are 20210309 and 20211103.
  if (p == 5 && s.size() >= 8 && s.size() <= 10) {
    const int64_t year = LeadingNumber(Chars(s, 1, 4));
    const int64_t month = LeadingNumber(Chars(s, 6, 7));
    std::u16string day(Chars(s, 8, s.size()));
    if (!day.empty() && (day[0] == u'.' || day[0] == u'/')) day[0] = u'0';
    return static_cast<int>(year * 10000 + month * 100 + LeadingNumber(day));
  }
  return -1;
}

int ParseCodeValue(std::u16string_view s) {
  if (s.empty()) return -1;
  const int64_t v = LeadingNumber(s);
  if (v >= 1) return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(v);
  // Reached for values below 1: "0" and "0x" give 0, while "abc", "-3" and " 0" give -9.
  return s[0] == u'0' ? 0 : -9;
}

std::u16string PadDateText(std::u16string_view s) {
  const size_t p = FirstPreferring(s, u'/', u'.');
  // Eight digits, as the helper is meant for ("2020-7-4" is no date).
  if (s.size() == 8 && std::all_of(s.begin(), s.end(), IsDigit))
    return std::u16string(Chars(s, 1, 4)) + u"/" + std::u16string(Chars(s, 5, 6)) + u"/" + std::u16string(Chars(s, 7, 8));
  if (p != 5) return std::u16string(s);
  const std::u16string_view rest = s.substr(5);
  const size_t q0 = FirstPreferring(rest, u'/', u'.');
  if (q0 == 0) return std::u16string(s);
  // q0 counts within rest, so adding 5 brings it back to s. For "2020/7/4" q0 is 2 and q is 7,
  // leaving month "7", day "4" and the result "2020/07/04".
  const size_t q = q0 + 5;
  const int64_t month = LeadingNumber(Chars(s, p + 1, q - 1));
  const int64_t day = LeadingNumber(Chars(s, q + 1, q + 2));
  return std::u16string(Chars(s, 1, 4)) + u"/" + LastDigits(month, 2) + u"/" + LastDigits(day, 2);
}

// The year's width is free: "99/1/5" becomes "0099/01/05". A "/" anywhere is taken before a ".",
// so "2020.7/4" splits at the slash, finds no second separator and comes back unchanged.
std::u16string NormaliseDateText(std::u16string_view s) {
  const size_t p = FirstPreferring(s, u'/', u'.');
  if (p == 0) return std::u16string(s);
  const std::u16string_view year = Chars(s, 1, p - 1);
  const std::u16string_view rest = Chars(s, p + 1, p + 10);
  const size_t q = FirstPreferring(rest, u'/', u'.');
  if (q == 0) return std::u16string(s);
  const int64_t month = LeadingNumber(Chars(rest, 1, q - 1));
  const int64_t day = LeadingNumber(Chars(rest, q + 1, q + 2));
  return LastDigits(LeadingNumber(year), 4) + u"/" + LastDigits(month, 2) + u"/" + LastDigits(day, 2);
}

std::u16string FormatYearMonth(std::u16string_view s) {
  const size_t p = FirstPreferring(s, u'.', u'/');
  if (p != 5) return std::u16string(s);
  // Two characters after the separator suffice, since LeadingNumber stops at a second one:
  // "2021/3/9" takes "3/" and gives "2021.03".
  return std::u16string(Chars(s, 1, 4)) + u"." + LastDigits(LeadingNumber(Chars(s, p + 1, p + 2)), 2);
}

// A mode other than 1 gives the full-width comma; one character replaces one, so the length stays.
std::u16string ReplaceCommas(std::u16string_view s, int mode) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c == u',') c = mode == 1 ? u';' : u'，';
  return out;
}

std::u16string ReplaceFullWidthSlashes(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c == u'／') c = u'\u3000';
  return out;
}

std::u16string ReplaceFirstFullWidthSlash(std::u16string_view s) {
  std::u16string out(s);
  if (const size_t p = out.find(u'／'); p != std::u16string::npos) out[p] = u'\u3000';
  return out;
}

std::u16string NormaliseNumberText(std::u16string_view s) {
  if (s.empty()) return {};
  // The last six digits of the leading run, so that no run overflows.
  size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  int64_t v = 0;
  // Reducing at each digit keeps the last six: 9000002001 ends as 2001. Leading zeros vanish, so
  // "000012" gives "12", and a minus sign survives unless the rest is 0.
  for (; i < s.size() && IsDigit(s[i]); ++i) v = (v * 10 + (s[i] - u'0')) % 1000000;
  return text::IntToText(negative ? -v : v);
}

std::u16string SetTodayText() { return runtime::TodayTextOf(proc::TheClock().Now()); }

// Both texts and the fields are emptied before the first read, so a failure cannot leave values of
// the previous record behind. The holdings are parsed before the bibliographic read is tried,
// which is why they remain when that read fails.
int ReadCataloguePair(int32_t n, CatalogueRecordPair& pair, CatalogueFields& fields, int priceMode) {
  pair.holding.memo.clear();
  pair.bib.memo.clear();
  ClearCatalogueFields(fields);
  if (const int rc = runtime::ReadHoldingRecord(n, pair.holding, runtime::kCatalogueHoldingRead); rc != 0) return rc;
  ParseHoldingFields(pair.holding.memo, fields);
  if (const int rc = runtime::ReadBibRecord(n, pair.bib, runtime::kCatalogueBibRead); rc != 0) return rc;
  ParseBibFields(pair.bib.memo, fields, priceMode);
  return 0;
}

}  // namespace catalogue::siryou
