/*
 * Looks up a typed ISBN on the web and fills a result with the book's data. The number is checked
 * and reduced to plain form, the book page is fetched and cleaned, and tables of markers tell
 * where each field starts and how it is cut. If that page holds a link to the national library's
 * page, a second fetch adds classification and price. Text positions count from 1, with 0 for not
 * found. The cleaning must come before the parsing, because the markers are written for text
 * without spaces, quotes or line breaks.
 */
#include "search/skensaku/isbn_lookup.h"

#include <span>

#include "platform/net/net_result.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"
#include "runtime/web/http_text.h"

namespace search::skensaku {

namespace {

// One replacement of a cleaning step. Consecutive rows marked `untilGone`
// are applied as a group again and again until none of them occurs.
struct Replacement {
  std::u16string_view from;
  std::u16string_view to;
  bool untilGone = false;
};

// Rows apply in order. ", " must come before " ", or the blank would already be gone and the comma
// would stay.
constexpr Replacement kCleanPageText[] = {
    {u", ", u"　"}, {u" ", u""},  {u"\n", u""}, {u"\r", u""},
    {u"\t", u""},   {u"\f", u""}, {u"\"", u""}, {u"'", u""},
};

// Escaped signs become full-width ones, so a "<" inside a title does not end the value where the
// cuts look for "<". The "／" for a list item is what the contents search later looks for.
constexpr Replacement kConvertListMarks[] = {
    {u"<li>", u"／"}, {u"</li>", u""}, {u"&lt;", u"＜"}, {u"&gt;", u"＞"}, {u"&amp;", u"＆"},
};

// Expects cleaned text: "<spanclass=st>" is a tag that has lost its blank and quotes. Cell ends
// become "<>" instead of vanishing, which leaves the "<" and ">" that the field markers and cuts
// depend on.
constexpr Replacement kStripPageMarkup[] = {
    {u"&lt;", u"＜"},
    {u"&gt;", u"＞"},
    {u"&#38;", u""},
    {u" </A>", u""},
    {u"</a>", u""},
    {u"<br />", u""},
    {u"<strong>", u"", true},
    {u"</strong>", u"", true},
    {u"<span>", u"", true},
    {u"</span>", u"", true},
    {u"</p>", u"", true},
    {u"<p>", u"", true},
    {u"&nbsp;", u""},
    {u"&rsquo;", u""},
    {u"<table>", u""},
    {u"</table>", u""},
    {u"<tr>", u""},
    {u"</tr>", u""},
    {u"<th>", u""},
    {u"</th>", u""},
    {u"<td>", u"<>"},
    {u"</td>", u"<>"},
    {u"<h2>", u""},
    {u"</h2>", u""},
    {u"<spanclass=st>", u""},
    {u"<strong>", u""},
    {u"</strong>", u""},
    {u"&amp;", u"＆"},
    {u"</div>", u"<>"},
    {u"<br/>", u"<>"},
};

// Every occurrence, left to right; what was put in is not searched again.
bool ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // `from` must not be empty, or the search would never move on.
  size_t at = text.find(from);
  if (at == std::u16string::npos) return false;
  std::u16string out;
  out.reserve(text.size());
  size_t start = 0;
  while (at != std::u16string::npos) {
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
    at = text.find(from, start);
  }
  out.append(text, start, std::u16string::npos);
  text = std::move(out);
  return true;
}

std::u16string Apply(std::u16string_view input, std::span<const Replacement> steps) {
  std::u16string text(input);
  for (size_t i = 0; i < steps.size();) {
    if (!steps[i].untilGone) {
      ReplaceAll(text, steps[i].from, steps[i].to);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < steps.size() && steps[end].untilGone) ++end;
    bool changed = true;
    // Removing one tag can join the pieces of another: "<str<p>ong>" becomes "<strong>" only after
    // "<p>" is gone, so the group runs again. It ends because these rows only shorten the text.
    while (changed) {
      changed = false;
      for (size_t k = i; k < end; ++k) changed |= ReplaceAll(text, steps[k].from, steps[k].to);
    }
    i = end;
  }
  return text;
}

// The n units from position p (from 1); shorter at the end, empty past it.
std::u16string Window(std::u16string_view text, int p, int n) {
  if (p < 1 || n <= 0) return {};
  return text::Copy(text, p, n);
}

// The text before the first `mark`, the whole text when there is none.
std::u16string UpTo(std::u16string_view text, std::u16string_view mark) {
  const int at = text::Pos(mark, text);
  return at > 0 ? std::u16string(text.substr(0, at - 1)) : std::u16string(text);
}

// The first of the markers found: its position and its length; 0 when none.
struct Found {
  int at = 0;
  int length = 0;
};
Found FindFirst(std::u16string_view text, std::u16string_view first, std::u16string_view second) {
  // The first marker wins wherever it stands, even when the second occurs earlier in the text.
  if (int at = text::Pos(first, text); at > 0) return {at, static_cast<int>(first.size())};
  if (!second.empty()) {
    if (int at = text::Pos(second, text); at > 0) return {at, static_cast<int>(second.size())};
  }
  return {};
}

// How a field's value is cut from its window.
enum class Cut {
  kUpToLt,       // the text before "<"
  kAfterHtml,    // after "html>": a window of 200, then before "<"
  kNbn,          // after "=nbn>": eight units
  kSeries,       // after "<u>" before "<", else after "=" before ">"
  kVolume,       // before "<", only when there is one
  kBeforeTarget  // before "target", only when there is one
};

// The fields with a closing marker: marker (and the one tried when it is
// missing), the window's start after the marker's position (the second
// marker's own start) and length, and the cut.
struct FieldMarker {
  // The member to fill, so that one loop can serve all rows. The skips count from the first unit
  // of the marker, not from its end.
  std::u16string BookLookupResult::*value;
  std::u16string_view marker;
  int skip;
  std::u16string_view altMarker;
  int altSkip;
  int length;
  Cut cut;
};

// For the plain fields the skip is the marker's length plus one, to pass the ">" of "<>". In
// ">書名<>ABC<>" the marker is at 1, 1 + 5 is the "A", and the cut before "<" gives "ABC". The
// author's skip of 20 need not hit the value, since its cut searches on for "html>".
constexpr FieldMarker kBookPageFields[] = {
    {&BookLookupResult::title, u">書名<", 5, {}, 0, 300, Cut::kUpToLt},
    {&BookLookupResult::author, u">著作者等<", 20, u">著作者名<", 20, 200, Cut::kAfterHtml},
    {&BookLookupResult::titleReading, u">書名ヨミ<", 7, {}, 0, 200, Cut::kUpToLt},
    {&BookLookupResult::publisher, u">出版元<", 6, {}, 0, 100, Cut::kUpToLt},
    {&BookLookupResult::publicationDate, u">刊行年月<", 7, {}, 0, 50, Cut::kUpToLt},
    {&BookLookupResult::pages, u">ページ数<", 7, {}, 0, 50, Cut::kUpToLt},
    {&BookLookupResult::size, u">大きさ<", 6, {}, 0, 50, Cut::kUpToLt},
    {&BookLookupResult::isbn, u">ISBN<", 7, u">ISBN/ISSN<", 12, 50, Cut::kUpToLt},
    {&BookLookupResult::nationalBibliographyNumber, u"全国書誌番号", 10, {}, 0, 200, Cut::kNbn},
    {&BookLookupResult::series, u">シリーズ名<", 7, {}, 0, 500, Cut::kSeries},
    {&BookLookupResult::volume, u">巻冊次", 6, {}, 0, 30, Cut::kVolume},
};

std::u16string CutValue(std::u16string_view window, Cut cut) {
  switch (cut) {
    case Cut::kUpToLt:
      return UpTo(window, u"<");
    case Cut::kAfterHtml: {
      const int d = text::Pos(u"html>", window);
      return d > 0 ? UpTo(Window(window, d + 5, 200), u"<") : std::u16string();
    }
    case Cut::kNbn: {
      const int k = text::Pos(u"=nbn>", window);
      return k > 0 ? Window(window, k + 5, 8) : std::u16string();
    }
    case Cut::kSeries: {
      // An underlined name is preferred; otherwise the text of the first attribute value up to ">"
      // is taken.
      if (int n = text::Pos(u"<u>", window); n > 0) return UpTo(Window(window, n + 3, 300), u"<");
      const int o = text::Pos(u"=", window);
      return o > 0 ? UpTo(Window(window, o + 1, 300), u">") : std::u16string();
    }
    case Cut::kVolume:
    case Cut::kBeforeTarget: {
      // Unlike the cut before "<" for plain fields, a missing end mark gives an empty value here
      // and not the whole window.
      const int at = text::Pos(cut == Cut::kVolume ? u"<" : u"target", window);
      return at > 0 ? std::u16string(window.substr(0, at - 1)) : std::u16string();
    }
  }
  return {};
}

// The book ID: "/book/" + ID + ".html" in the 80 units after the first
// occurrence of the service's own address.
std::u16string BookIdOf(std::u16string_view page, std::u16string_view bookBase) {
  const int e = bookBase.empty() ? 0 : text::Pos(bookBase, page);
  if (e <= 0) return {};
  const std::u16string near = Window(page, e + static_cast<int>(bookBase.size()), 80);
  const int h = text::Pos(u"/book/", near);
  if (h <= 0) return {};
  // The 30 units must also hold ".html", so an ID longer than 25 units is not found.
  const std::u16string after = Window(near, h + 6, 30);
  const int dot = text::Pos(u".html", after);
  return dot > 0 ? after.substr(0, dot - 1) : std::u16string();
}

std::u16string MainPartOf(std::u16string page) {
  const int g = text::Pos(u"MAINPART", page);
  // Overwrites the first MAINPART in the local copy, so that the search for "end_of_MAINPART"
  // below cannot match at that place.
  if (g > 0) page[g - 1] = u'_';
  // The end marks are tried in this order and the first one present is used. With none, the window
  // is 8000 units.
  int l = text::Pos(u"書棚を選択して下さい", page);
  if (l == 0) l = text::Pos(u"Elements-002", page);
  if (l == 0) l = text::Pos(u"end_of_MAINPART", page);
  const std::u16string main = Window(page, g + 20, l > 0 ? l - 1 : 8000);
  return ConvertListMarks(CleanPageText(StripPageMarkup(main)));
}

std::u16string DescriptionOf(std::u16string_view main) {
  const int v = text::Pos(u"detailMainText", main);
  if (v <= 0) return {};
  const std::u16string w = Window(main, v + 20, 500);
  // Skips the rest of the opening tag. Without a ">" b is 0 and the text starts at the window's
  // first unit.
  const int b = text::Pos(u">", w);
  std::u16string description = UpTo(Window(w, b + 1, 500), u"<");
  // A text with the contents heading is the table of contents, which ContentsOf handles, so it is
  // not kept as a description.
  if (text::Contains(description, u"[目次]")) description.clear();
  return description;
}

std::u16string ContentsOf(std::u16string_view main) {
  const Found a = FindFirst(main, u"[目次]", u"目次");
  if (a.at <= 0) return {};
  const std::u16string w = Window(main, a.at + 10, 500);
  int skip = 4;
  // The form with the list mark is tried first, so that its "／" is skipped too and does not open
  // the contents.
  int d = text::Pos(u"-A>／", w);
  if (d == 0) {
    skip = 3;
    d = text::Pos(u"-A>", w);
  }
  if (d <= 0) return {};
  const std::u16string rest = Window(w, d + skip, 500);
  const int lt = text::Pos(u"<", rest);
  if (lt <= 0) return rest;
  return rest.substr(0, lt - 1) + u"（BOOKデータベースより）";
}

int32_t FetchPage(std::u16string_view address, std::u16string& page) {
  runtime::HttpTextResult answer = runtime::HttpGetPageWithStatus(address);
  page.clear();
  // Only a status of 0 is reported as a failure. Any other answer outside 200 to 299 returns 0
  // with an empty page, in which the parsers find nothing.
  if (answer.status == 0) return -8;
  // An error page is no book page, whatever it holds.
  if (answer.status >= 200 && answer.status < 300) page = std::move(answer.text);
  return 0;
}

}  // namespace

std::u16string BookHostBase() { return runtime::ServerBaseFrom(kBookHostVariable, kDefaultBookHost); }
std::u16string NdlHostBase() { return runtime::NdlHostBase(); }

// Tests the form only: ten or thirteen units, all digits, with X allowed as the last of ten.
// "4-00-310101-x" gives "400310101X". On false, isbn still holds the text without hyphens, so use
// it only after true.
bool LookupIsbnOf(std::u16string_view typed, std::u16string& isbn) {
  isbn.clear();
  for (char16_t c : typed) {
    if (c != u'-') isbn.push_back(c);
  }
  if (size_t x = isbn.find(u'x'); x != std::u16string::npos) isbn[x] = u'X';
  if (isbn.size() != 10 && isbn.size() != 13) return false;
  for (size_t i = 0; i < isbn.size(); ++i) {
    const char16_t c = isbn[i];
    const bool digit = c >= u'0' && c <= u'9';
    const bool finalX = c == u'X' && isbn.size() == 10 && i == 9;
    if (!digit && !finalX) return false;
  }
  return true;
}

std::u16string BookPageAddress(std::u16string_view isbn) {
  return BookHostBase() + std::u16string(kBookPagePath) + std::u16string(isbn) + u".html";
}

// Stricter on characters than LookupIsbnOf but without a length test: a small x or a blank gives
// an empty address, and hyphens stay in the address.
std::u16string BookPageAddressOfField(std::u16string_view isbnField) {
  if (isbnField.empty()) return {};
  for (char16_t c : isbnField) {
    if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'X')) return {};
  }
  return BookPageAddress(isbnField);
}

std::u16string CleanPageText(std::u16string_view text) { return Apply(text, kCleanPageText); }
std::u16string ConvertListMarks(std::u16string_view text) { return Apply(text, kConvertListMarks); }
std::u16string StripPageMarkup(std::u16string_view text) { return Apply(text, kStripPageMarkup); }

BookPageHosts ConfiguredBookPageHosts() {
  return {BookHostBase(), NdlHostBase() + std::u16string(kNdlBooksPath)};
}

int ParseBookPage(std::u16string_view page, const BookPageHosts& hosts, BookLookupResult& result) {
  // Taken from the whole page, since the link may lie outside the main part that the other fields
  // are read from.
  result.bookId = BookIdOf(page, hosts.book);
  const std::u16string main = MainPartOf(std::u16string(page));
  result.description = DescriptionOf(main);
  result.contents = ContentsOf(main);
  bool titleFound = false;
  for (const FieldMarker& f : kBookPageFields) {
    Found at = FindFirst(main, f.marker, {});
    int skip = f.skip;
    if (at.at == 0 && !f.altMarker.empty()) {
      at = FindFirst(main, f.altMarker, {});
      skip = f.altSkip;
    }
    // A field whose markers are missing keeps the value it had, so the caller must pass a fresh
    // result.
    if (at.at == 0) continue;
    // Set by the marker alone: the return value is 1 even when the title cut from it is empty.
    if (f.value == &BookLookupResult::title) titleFound = true;
    result.*f.value = CutValue(Window(main, at.at + skip, f.length), f.cut);
  }
  if (const int p = hosts.ndlPrefix.empty() ? 0 : text::Pos(hosts.ndlPrefix, main); p > 0) {
    // The window starts at the prefix itself, so the address is complete. It ends at "target"
    // because cleaning removed the quote and blank that stood between the link and that attribute.
    result.ndlAddress = CutValue(Window(main, p, 200), Cut::kBeforeTarget);
  }
  return titleFound ? 1 : 0;
}

int ParseNdlBookPage(std::u16string_view page, BookLookupResult& result) {
  int found = 0;
  if (const int a = text::Pos(u">NDC", page); a > 0) {
    // Only the NDC heading decides the return value; a price found without it still returns 0.
    found = 1;
    const std::u16string w = Window(page, a + 5, 100);
    const int b = text::Pos(u"td>", w);
    const std::u16string cell = b > 0 ? Window(w, b + 3, 100) : std::u16string();
    result.classification = UpTo(cell, u":");
  }
  if (const int b = text::Pos(u">価格", page); b > 0) {
    const std::u16string w = Window(page, b + 3, 100);
    const int c = text::Pos(u"span>", w);
    const std::u16string cell = c > 0 ? Window(w, c + 5, 100) : std::u16string();
    // "1200円" gives "1200". Without the yen sign the text up to the next tag is taken.
    result.price = text::Contains(cell, u"円") ? UpTo(cell, u"円") : UpTo(cell, u"<");
  }
  return found;
}

int FetchBookPage(std::u16string_view isbn, BookLookupResult& result) {
  if (isbn.empty()) return -1;
  std::u16string page;
  const int32_t rc = FetchPage(BookPageAddress(isbn), page);
  // Parsed even after a failed fetch: the page is then empty, so book ID, description and contents
  // are cleared, and the negative code is returned in place of the parse result.
  const int parsed = ParseBookPage(ConvertListMarks(CleanPageText(page)), ConfiguredBookPageHosts(), result);
  return rc < 0 ? rc : parsed;
}

int FetchNdlBookPage(std::u16string_view address, BookLookupResult& result) {
  if (address.empty()) return -1;
  std::u16string page;
  const int32_t rc = FetchPage(address, page);
  const int parsed = ParseNdlBookPage(page, result);
  return rc < 0 ? rc : parsed;
}

int LookupIsbnOnWeb(std::u16string_view typed, BookLookupResult& result) {
  // Clears what an earlier look-up left, also when the typed number is then refused.
  result = BookLookupResult{};
  std::u16string isbn;
  if (!LookupIsbnOf(typed, isbn)) return -1;
  FetchBookPage(isbn, result);
  // Must follow the first fetch, which supplies the address. Without one it returns -1 and sends
  // no request. Both results are ignored: 0 from here means that the number was well formed, and
  // the fields show what was found.
  FetchNdlBookPage(result.ndlAddress, result);
  // The volume joins the title last: "ABC" and "2" become "ABC・2".
  if (!result.title.empty() && !result.volume.empty()) result.title += u"・" + result.volume;
  return 0;
}

}  // namespace search::skensaku
