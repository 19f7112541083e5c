// The ISBN lookup without a window: the typed ISBN's rule, the cleaning
// steps, the fields cut from synthetic book and NDL pages built from the
// markers, pages cut short anywhere, and the fetches against the local
// HTTP server (its request log, error pages, a refused port).
#include "search/skensaku/isbn_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/text/unicode.h"
#include "search/skensaku/tests/web_fixtures.h"
#include "testkit/local_server.h"

namespace search::skensaku {
namespace {

testkit::LocalHttpServer::Response Answer(int status, const std::u16string& body) {
  testkit::LocalHttpServer::Response r;
  r.status = status;
  r.body = text::ToUtf8(body);
  return r;
}

// Half-width hyphens are taken out and a last x becomes a capital; what is left must be ten or
// thirteen characters. The check digit is not worked out: 4101092053 and 410109205X share their
// first nine digits and both pass.
TEST(IsbnLookup, TheTypedIsbnIsCheckedBeforeAnyRequest) {
  const struct {
    std::u16string typed;
    bool ok;
    std::u16string isbn;
  } cases[] = {
      {u"978-4-10-109205-8", true, u"9784101092058"},
      {u"9784101092058", true, u"9784101092058"},
      {u"4-10-109205-3", true, u"4101092053"},
      {u"410109205x", true, u"410109205X"},
      {u"410109205X", true, u"410109205X"},
      {u"41010920", false, {}},            // eight digits
      {u"4101092?53", false, {}},          // a sign would change the request
      {u"41010/2053", false, {}},
      {u"4101092%53", false, {}},
      {u"４１０１０９２０５３", false, {}},  // full-width digits
      {u"978－4101092058", false, {}},     // a full-width hyphen stays
      {u"x101092053", false, {}},          // X only as the last of ten
      {u"978410109205X", false, {}},       // never in thirteen
      {u"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.typed));
    std::u16string isbn;
    EXPECT_EQ(LookupIsbnOf(c.typed, isbn), c.ok);
    // The output is compared only on success, so nothing is laid down here about what a refused
    // input leaves in it.
    if (c.ok) {
      EXPECT_EQ(isbn, c.isbn);
    }
  }
}

// The field goes into the address as it stands, hyphens included, and nothing is corrected: the
// small x that LookupIsbnOf accepts is refused here. Signs such as "?" or "/" would change the
// address, so they give the empty text, as an empty field does.
TEST(IsbnLookup, TheWebcatButtonOpensOnlyAnIsbnField) {
  webtest::ScopedEnv host(kBookHostVariable, "http://books.test");
  EXPECT_EQ(BookPageAddressOfField(u"978-4-10-109205-8"),
            u"http://books.test/webcatplus/details/book/isbn/978-4-10-109205-8.html");
  EXPECT_EQ(BookPageAddressOfField(u"410109205X"),
            u"http://books.test/webcatplus/details/book/isbn/410109205X.html");
  for (std::u16string_view field : {u"", u"4101092053?a=1", u"../x", u"410109205x", u"４１０"}) {
    EXPECT_EQ(BookPageAddressOfField(field), u"") << text::ToUtf8(field);
  }
}

TEST(IsbnLookup, HostsComeFromTheSettingsWithADefault) {
  {
    webtest::ScopedEnv book(kBookHostVariable, "127.0.0.1:8080/");
    webtest::ScopedEnv ndl(kNdlHostVariable, "https://ndl.test");
    EXPECT_EQ(BookHostBase(), u"http://127.0.0.1:8080");
    EXPECT_EQ(ConfiguredBookPageHosts().ndlPrefix, u"https://ndl.test/books");
  }
  // The block above has ended, so its settings are gone. A null value leaves the variable unset,
  // and the default host comes in.
  webtest::ScopedEnv book(kBookHostVariable, nullptr);
  EXPECT_EQ(BookHostBase(), kDefaultBookHost);
}

// The text "<>" left by StripPageMarkup marks where a value ends: "x</td></tr>" becomes "x<>".
// Entities for angle brackets turn into full-width signs, so text that was escaped in the page
// cannot be mistaken for a tag afterwards. In the nested case, taking out "<p>" first puts a new
// "<strong>" together, which is why one pass is not enough.
TEST(IsbnLookup, CleaningStepsReplaceEveryOccurrenceInOrder) {
  const struct {
    std::u16string (*step)(std::u16string_view);
    std::u16string in, out;
  } cases[] = {
      {CleanPageText, u"宮沢, 賢治 'a'\r\n\t\f\"b\"", u"宮沢　賢治ab"},
      {ConvertListMarks, u"<li>a</li><li>b</li>&lt;&gt;&amp;", u"／a／b＜＞＆"},
      {StripPageMarkup, u"<tr><th>書名</th><td>x</td></tr>", u"書名<>x<>"},
      // Nested tags are removed until none is left.
      {StripPageMarkup, u"<str<p>ong>a</str</span>ong>", u"a"},
      {StripPageMarkup, u"a&amp;b</div>c<br/>d<br />e&#38;f&nbsp;", u"a＆b<>c<>def"},
      {StripPageMarkup, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.in));
    EXPECT_EQ(c.step(c.in), c.out);
  }
}

class BookPages : public ::testing::Test {
 protected:
  BookPageHosts hosts{u"http://books.test", u"https://ndl.test/books"};
  // The parser works on text that has been through both cleaning steps, so its markers have to be
  // met without blanks and quotes. The return code goes to last, which leaves the values as the
  // result.
  BookLookupResult Parse(const std::u16string& raw) {
    BookLookupResult r;
    last = ParseBookPage(ConvertListMarks(CleanPageText(raw)), hosts, r);
    return r;
  }
  int last = -1;
};

TEST_F(BookPages, EveryFieldIsCutByItsMarker) {
  // The page is built with the same hosts the parser is given, because the ID and the NDL address
  // are taken only from links to those hosts.
  const BookLookupResult r = Parse(webtest::BookPage(webtest::GingaBook(), hosts.book, u"https://ndl.test"));
  EXPECT_EQ(last, 1);
  EXPECT_EQ(r.title, u"銀河鉄道の夜");
  EXPECT_EQ(r.volume, u"上");
  EXPECT_EQ(r.titleReading, u"ギンガテツドウノヨル");
  EXPECT_EQ(r.author, u"宮沢賢治");
  EXPECT_EQ(r.series, u"新潮文庫");
  EXPECT_EQ(r.publisher, u"新潮社");
  EXPECT_EQ(r.publicationDate, u"1989.6");
  EXPECT_EQ(r.pages, u"361p");
  EXPECT_EQ(r.size, u"16cm");
  EXPECT_EQ(r.isbn, u"978-4-10-109205-8");
  EXPECT_EQ(r.nationalBibliographyNumber, u"20987654");
  EXPECT_EQ(r.bookId, u"98765");
  EXPECT_EQ(r.description, u"ジョバンニとカムパネルラの旅");
  // The slash between the two works comes from the page's list items, which ConvertListMarks has
  // joined into one line.
  EXPECT_EQ(r.contents, u"銀河鉄道の夜／よだかの星（BOOKデータベースより）");
  EXPECT_EQ(r.ndlAddress, u"https://ndl.test/books/R100000002-I000001234567");
}

TEST_F(BookPages, SecondMarkersAndMissingParts) {
  webtest::BookFields f = webtest::GingaBook();
  // The labels for the author and the ISBN each have a second form, and the values must come out
  // the same under it. The emptied parts must give empty values without shifting their neighbours.
  f.authorLabel = u"著作者名";
  f.isbnLabel = u"ISBN/ISSN";
  f.seriesWithUnderline = false;
  f.volume.clear();
  f.description.clear();
  f.contents.clear();
  BookLookupResult r = Parse(webtest::BookPage(f, hosts.book, u"https://ndl.test"));
  EXPECT_EQ(r.author, u"宮沢賢治");
  EXPECT_EQ(r.isbn, u"978-4-10-109205-8");
  EXPECT_EQ(r.series, u"/series/shincho");  // after "=" up to ">"
  EXPECT_EQ(r.volume, u"");
  EXPECT_EQ(r.description, u"");
  EXPECT_EQ(r.contents, u"");

  // Links to another NDL host, or the book service's ID on another host, are not taken.
  r = Parse(webtest::BookPage(webtest::GingaBook(), u"http://other.test", u"https://elsewhere.test"));
  EXPECT_EQ(r.ndlAddress, u"");
  EXPECT_EQ(r.bookId, u"");
  EXPECT_EQ(r.title, u"銀河鉄道の夜");

  f = webtest::GingaBook();
  f.title.clear();
  r = Parse(webtest::BookPage(f, hosts.book, u"https://ndl.test"));
  // The return value tells whether a title was found, so 0 here means a page without a book.
  EXPECT_EQ(last, 0);
  EXPECT_EQ(r.title, u"");
}

TEST_F(BookPages, APageCutShortAnywhereGivesEmptyValuesNotAFault) {
  const std::u16string page = ConvertListMarks(
      CleanPageText(webtest::BookPage(webtest::GingaBook(), hosts.book, u"https://ndl.test")));
  const std::u16string ndl = webtest::NdlPage(u"913.6:日本文学", u"660円");
  // Runs from the empty page to the whole one, so a cut falls inside every marker and value. There
  // is no expectation in the loop: reading past the end or an exception from a position out of
  // range is what would make it fail.
  for (size_t n = 0; n <= page.size(); ++n) {
    BookLookupResult r;
    ParseBookPage(std::u16string_view(page).substr(0, n), hosts, r);
    if (n < ndl.size()) ParseNdlBookPage(std::u16string_view(ndl).substr(0, n), r);
  }
  BookLookupResult r;
  EXPECT_EQ(ParseBookPage(u"", hosts, r), 0);
  // The main part starts 20 units after its marker.
  EXPECT_EQ(ParseBookPage(u"MAINPART123456789012>書名<", hosts, r), 1);
  EXPECT_EQ(r.title, u"");
}

// The classification ends at ":" and the price at "円" or, without it, at the next "<". In the
// third case the value is 84 units long and not 100, because the page ends first. The price is
// looked for on its own and is not affected.
TEST(NdlPages, ClassificationAndPrice) {
  const struct {
    std::u16string ndc, price;
    std::u16string classification, priceShown;
  } cases[] = {
      {u"913.6:日本文学", u"660円", u"913.6", u"660"},
      {u"913.6:", u"660", u"913.6", u"660"},  // no "円": up to "<"
      // No ":": the whole window of 100 units.
      {u"913", u"660円", u"913</td></tr>\n<tr><th>価格</th><td><span>660円</span></td></tr>\n</table></body></html>\n", u"660"},
  };
  for (const auto& c : cases) {
    BookLookupResult r;
    EXPECT_EQ(ParseNdlBookPage(webtest::NdlPage(c.ndc, c.price), r), 1);
    EXPECT_EQ(r.classification, c.classification);
    EXPECT_EQ(r.price, c.priceShown);
  }
  BookLookupResult r;
  EXPECT_EQ(ParseNdlBookPage(u"<p>no class</p>", r), 0);
  EXPECT_EQ(r.classification, u"");
}

class IsbnFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no request is tried without a
    // server.
    ASSERT_TRUE(server.Running()) << server.Error();
    base = text::ToUtf8(server.Url(u""));
    // The port is known only once the server runs, so the settings are made here and not in the
    // member list. Both hosts point to the same server and differ by path.
    book.emplace(kBookHostVariable, base.c_str());
    ndl.emplace(kNdlHostVariable, base.c_str());
  }
  void ServeGinga(int bookStatus = 200, bool withNdl = true) {
    // The page must carry the server's own address in its links, or the parser would not take the
    // NDL address and the second request would not be made.
    const std::u16string host = server.Url(u"");
    server.SetResponse("/webcatplus/details/book/isbn/9784101092058.html",
                       Answer(bookStatus, (webtest::BookPage(webtest::GingaBook(), host, host))));
    if (withNdl) {
      server.SetResponse("/books/R100000002-I000001234567",
                         Answer(200, (webtest::NdlPage(u"913.6:日本文学", u"660円"))));
    }
  }
  void TearDown() override {
    std::error_code ec;
    // The error code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(root, ec);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& r : server.Requests()) paths.push_back(r.path);
    return paths;
  }

  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("isbn_fetch_" + std::to_string(::getpid()));
  // The comma expression creates the folder before the server is given its path. This relies on
  // root being declared above server, since members are initialised in the order of their
  // declaration. The process number in the name keeps parallel runs apart.
  testkit::LocalHttpServer server{(std::filesystem::create_directories(root), root)};
  std::string base;
  std::optional<webtest::ScopedEnv> book, ndl;
};

TEST_F(IsbnFetch, TheLookupAsksForTheCheckedIsbnThenTheNdlPage) {
  ServeGinga();
  BookLookupResult r;
  EXPECT_EQ(LookupIsbnOnWeb(u"978-4-10-109205-8", r), 0);
  // The lookup joins title and volume with "・"; ParseBookPage gives them separately.
  EXPECT_EQ(r.title, u"銀河鉄道の夜・上");
  EXPECT_EQ(r.classification, u"913.6");
  EXPECT_EQ(r.price, u"660");
  // The order is fixed, as the second address is known only from the first page.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/webcatplus/details/book/isbn/9784101092058.html",
                                               "/books/R100000002-I000001234567"}));

  // No page is set up for this ISBN. The lookup still returns 0, and the logged path shows the
  // small x sent as a capital.
  EXPECT_EQ(LookupIsbnOnWeb(u"410109205x", r), 0);
  EXPECT_EQ(Paths().back(), "/webcatplus/details/book/isbn/410109205X.html");
  EXPECT_EQ(r.title, u"") << "a failed lookup does not repeat the book before";

  const size_t before = server.Requests().size();
  for (std::u16string_view typed : {u"41010920", u"4101092?53", u"４１０１０９２０５３"}) {
    EXPECT_EQ(LookupIsbnOnWeb(typed, r), -1);
  }
  // The count is the same as before, so a refused ISBN gives -1 without any request going out.
  EXPECT_EQ(server.Requests().size(), before);
}

TEST_F(IsbnFetch, AnErrorPageOrNoNdlPageShowsLess) {
  // The body is a complete book page, so only the status 404 can be the reason for the empty
  // title.
  ServeGinga(404);
  BookLookupResult r;
  EXPECT_EQ(FetchBookPage(u"9784101092058", r), 0);
  EXPECT_EQ(r.title, u"") << "a 404 page holding the markers is no book page";

  server.SetResponse("/webcatplus/details/book/isbn/9784101092058.html",
                     Answer(200, (webtest::BookPage(webtest::GingaBook(), server.Url(u""), server.Url(u"")))));
  // The error page carries the values 1 and 2, which would appear below if its status were
  // ignored. The book's own values stay.
  server.SetResponse("/books/R100000002-I000001234567", Answer(404, (webtest::NdlPage(u"1", u"2"))));
  EXPECT_EQ(LookupIsbnOnWeb(u"9784101092058", r), 0);
  EXPECT_EQ(r.title, u"銀河鉄道の夜・上");
  EXPECT_EQ(r.classification, u"");
  EXPECT_EQ(r.price, u"");
  // An empty address or ISBN gives -1, which differs from the 0 for a page that was answered but
  // holds no book.
  EXPECT_EQ(FetchNdlBookPage(u"", r), -1);
  EXPECT_EQ(FetchBookPage(u"", r), -1);
}

// The single fetches report -8 when no connection is made. The whole lookup turns this into 0 with
// empty values, so its caller sees -1 for a refused ISBN but cannot tell an unreachable host from
// an unknown book by the code.
TEST(IsbnFetchRefused, NoAnswerIsMinusEight) {
  testkit::RefusingPort refusing;
  const std::string base = "http://127.0.0.1:" + std::to_string(refusing.Port());
  webtest::ScopedEnv book(kBookHostVariable, base.c_str());
  BookLookupResult r;
  EXPECT_EQ(FetchBookPage(u"9784101092058", r), -8);
  EXPECT_EQ(FetchNdlBookPage(text::FromUtf8(base) + u"/books/x", r), -8);
  EXPECT_EQ(LookupIsbnOnWeb(u"9784101092058", r), 0);
  EXPECT_EQ(r.title, u"");
}

}  // namespace
}  // namespace search::skensaku
