// The book lookup by ISBN on the two public book services: the typed ISBN's
// check, the page addresses, the cleaning of a fetched page, the fields cut
// out of it by markers, and the fetches. Knows no window: the dialog shows
// a BookLookupResult.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/web/build_check.h"

namespace search::skensaku {

// Installation settings naming the two services ("host", "host:port" or a
// full "http(s)://host").
inline constexpr const char* kBookHostVariable = "BX41_BOOK_HOST";
using runtime::kNdlHostVariable;  // the loan desk's lookup asks the same service
// Unset, they name hosts that never resolve, as BX41_WEB_HOST does.
inline constexpr std::u16string_view kDefaultBookHost = u"http://bx41-book.invalid";
inline constexpr std::u16string_view kBookPagePath = u"/webcatplus/details/book/isbn/";
inline constexpr std::u16string_view kNdlBooksPath = u"/books";

inline constexpr std::u16string_view kIsbnFormatMessage = u"ISBNの形式が正しくありません！";

// The services' bases from the settings, without a slash at the end.
std::u16string BookHostBase();
std::u16string NdlHostBase();

// The ISBN to ask for: every "-" removed and the first "x" made "X"; true
// only for 10 ASCII digits (the last may be "X") or 13 ASCII digits.
bool LookupIsbnOf(std::u16string_view typed, std::u16string& isbn);
// The book page of a checked ISBN on the book service.
std::u16string BookPageAddress(std::u16string_view isbn);
// The book page for the dialog's ISBN field as shown (hyphens kept); empty
// when the field holds anything but digits, "-" and "X".
std::u16string BookPageAddressOfField(std::u16string_view isbnField);

// What one lookup found; every value empty when not found.
struct BookLookupResult {
  std::u16string title, titleReading, author, series, volume, publisher, publicationDate,
      pages, size, isbn, nationalBibliographyNumber, bookId, description, contents,
      ndlAddress, classification, price;
};

// The three cleaning steps, each over the whole text, every occurrence, in
// the order of its replacement list.
std::u16string CleanPageText(std::u16string_view text);
std::u16string ConvertListMarks(std::u16string_view text);
std::u16string StripPageMarkup(std::u16string_view text);

// Where the book page's own links point: the book service's base (the
// page's own address follows it) and the NDL book-page prefix (the NDL base
// and "/books").
struct BookPageHosts {
  std::u16string book;
  std::u16string ndlPrefix;
};
BookPageHosts ConfiguredBookPageHosts();

// Fills `result` from a book page already cleaned (CleanPageText, then
// ConvertListMarks). 1 when the title marker was found, else 0. A page
// shorter than any offset gives empty values.
int ParseBookPage(std::u16string_view page, const BookPageHosts& hosts, BookLookupResult& result);
// Classification and price from an NDL page as fetched. 1 when the class
// marker was found, else 0.
int ParseNdlBookPage(std::u16string_view page, BookLookupResult& result);

// FetchBookPage: -1 for an empty ISBN, -8 when no answer came; otherwise
// the parse's result. An answer other than 2xx is an empty page.
int FetchBookPage(std::u16string_view isbn, BookLookupResult& result);
// FetchNdlBookPage: -1 for an empty address, -8 when no answer came,
// otherwise ParseNdlBookPage's result.
int FetchNdlBookPage(std::u16string_view address, BookLookupResult& result);

// The whole lookup of a typed ISBN: `result` emptied, the ISBN checked (-1
// when malformed: nothing fetched), the two pages fetched, a volume joined
// to the title with "・". 0 otherwise; the caller shows the result only
// when its title is not empty.
int LookupIsbnOnWeb(std::u16string_view typed, BookLookupResult& result);

}  // namespace search::skensaku
