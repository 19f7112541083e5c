// Fixtures of the web lookup and sharing tests: an environment variable for
// one test, and synthetic book and NDL pages written from the markers the
// lookup cuts by (no captured page).
#pragma once
#include <optional>
#include <string>

namespace search::skensaku::webtest {

// Sets (or, with nullptr, unsets) a variable and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The values a synthetic book page carries; an empty value leaves its row out.
struct BookFields {
  std::u16string title, titleReading, author, series, volume, publisher, date, pages, size, isbn,
      nbn, bookId, description, contents;
  std::u16string authorLabel = u"著作者等";
  std::u16string isbnLabel = u"ISBN";
  bool seriesWithUnderline = true;
  std::u16string ndlPath = u"/books/R100000002-I000001234567";
};

// 銀河鉄道の夜 上, 宮沢賢治, 新潮社 ... with the NBN 20987654 and the book ID 98765.
BookFields GingaBook();

// The book page: its own address below `bookHost`, the main part between
// the markers with one table row per value, and the link to the NDL page
// below `ndlHost`.
std::u16string BookPage(const BookFields& fields, const std::u16string& bookHost,
                        const std::u16string& ndlHost);
// An NDL book page with the NDC cell and the price cell.
std::u16string NdlPage(const std::u16string& ndc, const std::u16string& price);

}  // namespace search::skensaku::webtest
