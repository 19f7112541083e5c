// The ISBN lookup: the unescaping, the records cut from SRU answers written
// here from the markers, the title and class of a DC-NDL record, and the
// whole lookup against the local HTTP server (its request log, an error
// page, a cut body, a refused port) with the log record of a broken transfer.
#include "loans/circulation/ndl_lookup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "loans/circulation/holdings_text.h"
#include "loans/circulation/tests/circulation_fixture.h"
#include "platform/text/unicode.h"
#include "testkit/local_server.h"

namespace loans {
namespace {

// The record data as the service sends it: the RDF escaped once more.
std::u16string Escaped(std::u16string_view xml) {
  // The ampersand goes first: replaced after "<", it would turn the fresh "&lt;" into "&amp;lt;",
  // and one unescaping would no longer give the tag back.
  std::u16string out = ReplaceAllText(xml, u"&", u"&amp;");
  out = ReplaceAllText(out, u"<", u"&lt;");
  out = ReplaceAllText(out, u">", u"&gt;");
  return ReplaceAllText(out, u"\"", u"&quot;");
}

// The outer tags stay plain and the RDF inside is escaped, so entities in `inner` end up escaped
// twice: "&amp;" is sent as "&amp;amp;".
std::u16string Record(std::u16string_view inner) {
  return u"<record><recordSchema>dcndl</recordSchema><recordPacking>xml</recordPacking><recordData>" +
         Escaped(u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" + std::u16string(inner) +
                 u"\n</rdf:RDF>") +
         u"</recordData></record>";
}

// The count is written as a single digit, so at most nine records may be passed; ten would give
// ":" instead of a number.
std::u16string Answer(const std::vector<std::u16string>& records) {
  std::u16string body = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<searchRetrieveResponse><numberOfRecords>" +
                        std::u16string(1, static_cast<char16_t>(u'0' + records.size())) + u"</numberOfRecords><records>";
  for (const std::u16string& r : records) body += r;
  return body + u"</records></searchRetrieveResponse>";
}

// `title` goes in unescaped, so a caller writes "&amp;" for an ampersand and can plant any other
// entity or markup.
std::u16string Book(std::u16string_view title, std::u16string_view ndc = u"ndc9/913.6") {
  return u"<dcndl:BibResource><dcterms:title>" + std::u16string(title) +
         u"</dcterms:title><dcterms:subject rdf:resource=\"http://id.ndl.go.jp/class/" + std::u16string(ndc) +
         u"\"/></dcndl:BibResource>";
}

// The label stands ahead of an otherwise ordinary book, so a record dropped by the splitter is
// dropped for its label and not for a missing title.
std::u16string Edition(std::u16string_view label, std::u16string_view title) {
  return u"<dcndl:materialType rdf:resource=\"http://ndl.go.jp/ndltype/x\" rdfs:label=\"" + std::u16string(label) +
         u"\"/>" + Book(title);
}

// "&quot;" is removed and not turned into a quote, "&lt;" and "&gt;" become brackets, and line
// breaks vanish. "&amp;" stays, so what was escaped twice is left for ParseDcndlRecord to decode.
TEST(NdlRecords, UnescapingKeepsEveryOtherEntity) {
  const struct {
    std::u16string text, result;
  } cases[] = {
      {u"rdfs:label=&quot;DAISY&quot;", u"rdfs:label=DAISY"},
      {u"&lt;a&gt;b&lt;/a&gt;", u"<a>b</a>"},
      {u"Tom &amp;amp; Jerry", u"Tom &amp;amp; Jerry"},
      {u"a\r\nb\nc\rd", u"abcd"},
      {u"&amp;lt;", u"&amp;lt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeXmlText(c.text), c.result) << text::ToUtf8(c.text);
}

TEST(NdlRecords, RecordsAreCutByTheirMarkersAndEditionsDropped) {
  NdlLookup lookup;
  // Empty text gives -1 and text without markers gives 0; the lookup tests below see the two cases
  // as kNdlNoAnswer and kNdlNoRecord.
  EXPECT_EQ(SplitSruRecords(u"", lookup), -1);
  EXPECT_EQ(SplitSruRecords(u"<html>503</html>", lookup), 0);

  // A DAISY edition first: two kept, the chosen one is the answer's third.
  const std::u16string three = UnescapeXmlText(
      Answer({Record(Edition(u"DAISY", u"一")), Record(Book(u"二")), Record(Book(u"三"))}));
  // The dropped edition leaves no gap: 二 moves to index 0 and 三 to index 1.
  ASSERT_EQ(SplitSruRecords(three, lookup), 2);
  ASSERT_EQ(ParseDcndlRecord(lookup.records[1], lookup), 1);
  EXPECT_EQ(lookup.title, u"三");

  std::vector<std::u16string> seven;
  for (char16_t n = u'1'; n <= u'7'; ++n) seven.push_back(Record(Book(std::u16string(1, n))));
  // Five records are kept at most. The title "5" at index 4 shows that the sixth and seventh
  // neither replace nor push out an earlier one.
  ASSERT_EQ(SplitSruRecords(UnescapeXmlText(Answer(seven)), lookup), 5);
  ASSERT_EQ(ParseDcndlRecord(lookup.records[4], lookup), 1);
  EXPECT_EQ(lookup.title, u"5");

  // 20 characters after the start marker's "<", up to the end marker.
  ASSERT_EQ(SplitSruRecords(u"<recordData>12345678abc</recordData>", lookup), 1);
  // "<recordData>" is 12 characters long, so the 20 skipped also take the eight digits. In a
  // record built by Record those eight are "<rdf:RDF" once unescaped.
  EXPECT_EQ(lookup.records[0], u"abc");
  // Markers in the wrong order still count as one record, with empty text, so the return value
  // alone does not promise any content.
  ASSERT_EQ(SplitSruRecords(u"x</recordData>y<recordData>12345678z", lookup), 1);
  EXPECT_EQ(lookup.records[0], u"");  // the end marker stands before the start
  // Without an end marker the record runs to the end of the text.
  ASSERT_EQ(SplitSruRecords(u"<recordData>12345678tail", lookup), 1);
  EXPECT_EQ(lookup.records[0], u"tail");
  // Without a start marker the record begins at the first character, and nothing is skipped.
  ASSERT_EQ(SplitSruRecords(u"head</recordData>", lookup), 1);
  EXPECT_EQ(lookup.records[0], u"head");
  // Each label is tried as the sole record of an answer, so a count of 0 can come from that label
  // alone.
  for (std::u16string_view label : {u"DAISY", u"点字", u"録音", u"電子"}) {
    EXPECT_EQ(SplitSruRecords(UnescapeXmlText(Answer({Record(Edition(label, u"x"))})), lookup), 0)
        << text::ToUtf8(label);
  }
}

TEST(NdlRecords, TitleAndClassOfARecord) {
  // In a dc:title the name sits in a nested rdf:value, unlike the plain text of the dcterms:title
  // that Book writes. Two cases below show that the value is needed and that one after the closing
  // tag is not taken.
  const std::u16string valueTitle =
      u"<dc:title><rdf:Description><rdf:value>風の又三郎</rdf:value></rdf:Description></dc:title>";
  // Titles come out with blanks, commas and quotes in full width. Entities are decoded through
  // more than one layer: "&amp;#66;" in a title reaches the parser as "&amp;amp;#66;" and ends as
  // "B", while "&#0;" stays as readable text.
  const struct {
    std::u16string inner, title, classNumber;
  } cases[] = {
      {Book(u"坊っちゃん"), u"坊っちゃん", u"913.6"},
      {Book(u"Two words"), u"Two\u3000words", u"913.6"},
      {Book(u"x", u"ndc10/007.6"), u"x", u"007.6"},
      {Book(u"x", u"ndc8/911.56"), u"x", u"911.56"},
      {valueTitle, u"風の又三郎", u""},
      {u"<dc:title>風</dc:title>", u"", u""},  // no rdf:value: no title
      {u"<dc:title></dc:title><rdf:value>x</rdf:value>", u"", u""},
      {Book(u"Tom &amp; Jerry, Vol. 2"), u"Tom\u3000&\u3000Jerry，\u3000Vol.\u3000\u0032", u"913.6"},
      {Book(u"&quot;引用&quot; &#x41;&amp;#66;"), u"＂引用＂\u3000AB", u"913.6"},
      {Book(u"a&#9;b&#0;c"), u"a\u3000b&#0;c", u"913.6"},  // a tab as a blank; no NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.inner));
    NdlLookup lookup;
    ASSERT_EQ(SplitSruRecords(UnescapeXmlText(Answer({Record(c.inner)})), lookup), 1);
    // The result is 1 even for the cases without title or class, so 1 means that a record was
    // read, not that a title was found.
    EXPECT_EQ(ParseDcndlRecord(lookup.records[0], lookup), 1);
    EXPECT_EQ(lookup.title, c.title);
    EXPECT_EQ(lookup.classNumber, c.classNumber);
  }
  // The title set beforehand must be gone after an empty record, or a reused lookup would show the
  // previous book.
  NdlLookup lookup;
  lookup.title = u"前の題名";
  EXPECT_EQ(ParseDcndlRecord(u"", lookup), kNdlEmptyRecord);
  EXPECT_EQ(lookup.title, u"");
}

// Points the lookup at another host for the life of the object and then puts the environment back.
// Objects may be nested, as in the refused port test, because each one restores the value it
// found.
class ScopedHost {
 public:
  explicit ScopedHost(const std::string& value) {
    // The value is copied before setenv runs, since the pointer from getenv may not outlive a
    // change to the variable.
    if (const char* old = std::getenv(kNdlHostVariable)) old_ = old;
    setenv(kNdlHostVariable, value.c_str(), 1);
  }
  ~ScopedHost() {
    if (old_) {
      setenv(kNdlHostVariable, old_->c_str(), 1);
    } else {
      // A variable that was not set is removed again and not left empty, which getenv would report
      // as set.
      unsetenv(kNdlHostVariable);
    }
  }

 private:
  std::optional<std::string> old_;
};

// Shares one server among the tests, while the drive, the host setting and the log are new for
// each. The server is made before the first constructor runs, which needs its port.
class NdlLookupTest : public test::CirculationDrive {
 protected:
  // One server for the suite: its answers are set by each test.
  static void SetUpTestSuite() {
    // A writable array, because mkdtemp puts the name it chose over the X characters.
    char folder[] = "/tmp/bx41-ndl-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = new std::filesystem::path(folder);
    server_ = new testkit::LocalHttpServer(*root_);
  }
  static void TearDownTestSuite() {
    // The server goes before the folder it was given as its root.
    delete server_;
    server_ = nullptr;
    std::filesystem::remove_all(*root_);
    delete root_;
    root_ = nullptr;
  }

  // The request count is taken here so that Requests can leave out what earlier tests sent to the
  // shared server.
  NdlLookupTest() : host_("127.0.0.1:" + std::to_string(server_->Port())), firstRequest_(server_->Requests().size()) {
    MakeFolder(runtime::kLogFolder);
    runtime::LogEnvironment env;
    env.LogLevel = 3;
    env.LogFieldMask = u"111111111";
    env.menuText = u"35";
    // This date names the file that LogText reads; the two must change together.
    env.logDate = u"20240110";
    log_.SetEnvironment(env);
  }

  // Replaces the answer for the path until the next call, so one test can go through several
  // answers. With `truncateAt` at -1 the body is sent whole.
  void Answers(int status, const std::u16string& body, int truncateAt = -1) {
    testkit::LocalHttpServer::Response r;
    r.status = status;
    r.body = text::ToUtf8(body);
    r.truncateAt = truncateAt;
    server_->SetResponse("/api/sru", r);
  }
  std::u16string LogText() const { return drive.ReadCp932(u"\\BXGYO\\BXLGS41\\20240110.log"); }

  // The requests of this test.
  std::vector<testkit::LocalHttpServer::Request> Requests() const {
    // The server's log covers the whole suite; the slice starts at the first request made after
    // this test was constructed.
    const auto all = server_->Requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(firstRequest_), all.end()};
  }

  static std::filesystem::path* root_;
  static testkit::LocalHttpServer* server_;
  ScopedHost host_;
  size_t firstRequest_;
  runtime::OperationLog log_;
};

std::filesystem::path* NdlLookupTest::root_ = nullptr;
testkit::LocalHttpServer* NdlLookupTest::server_ = nullptr;

TEST_F(NdlLookupTest, TheRequestAsksForTheIsbnAndNothingElse) {
  ASSERT_TRUE(server_->Running()) << server_->Error();
  Answers(200, Answer({Record(Book(u"x"))}));
  EXPECT_EQ(LookupIsbnNdl(u"410109205X", log_).result, 1);
  // An "&" and "=" inside the ISBN must arrive as %26 and %3D, or the server would see an
  // additional parameter "x".
  EXPECT_EQ(LookupIsbnNdl(u"4101&x=1", log_).result, 1);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/api/sru?operation=searchRetrieve&query=isbn=410109205X&recordSchema=dcndl&onlyBib=true");
  EXPECT_EQ(requests[1].path, "/api/sru?operation=searchRetrieve&query=isbn=4101%26x%3D1&recordSchema=dcndl&onlyBib=true");
  const std::string query = requests[1].path.substr(requests[1].path.find('?') + 1);
  std::vector<std::string> keys;
  // For the last pair `find` gives npos, which `min` turns into the query's length; `from` then
  // passes the end and the loop stops. A key ends at the first "=", so "query=isbn=4101..." counts
  // as "query".
  for (size_t from = 0; from <= query.size();) {
    const size_t amp = std::min(query.find('&', from), query.size());
    const std::string pair = query.substr(from, amp - from);
    keys.push_back(pair.substr(0, pair.find('=')));
    from = amp + 1;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"operation", "query", "recordSchema", "onlyBib"}));
  EXPECT_EQ(NdlSearchAddress(u"978-4"), server_->Url(u"/api/sru?operation=searchRetrieve&query=isbn=978%2D4&recordSchema=dcndl&onlyBib=true"));
}

TEST_F(NdlLookupTest, TitleAndClassFromTheLastKeptRecord) {
  const std::u16string braille = Record(Edition(u"点字", u"点字版"));
  const std::u16string book = Record(
      u"<dc:title><rdf:Description><rdf:value>風の又三郎</rdf:value></rdf:Description></dc:title>"
      u"<dcterms:subject rdf:resource=\"http://id.ndl.go.jp/class/ndc8/911.56\"/>");
  Answers(200, Answer({braille, book}));
  NdlLookup found = LookupIsbnNdl(u"410109205X", log_);
  EXPECT_EQ(found.result, 1);
  EXPECT_EQ(found.title, u"風の又三郎");
  EXPECT_EQ(found.classNumber, u"911.56");
  EXPECT_EQ(found.recordCount, 1);

  // The third of four records is dropped, so three are kept, and the title is that of the last one
  // kept, not of the first.
  Answers(200, Answer({Record(Book(u"一")), Record(Book(u"二")), Record(Edition(u"録音", u"三")), Record(Book(u"四"))}));
  found = LookupIsbnNdl(u"410109205X", log_);
  EXPECT_EQ(found.result, 1);
  EXPECT_EQ(found.recordCount, 3);
  EXPECT_EQ(found.title, u"四");

  Answers(200, Answer({Record(Book(u"Tom &amp; Jerry, Vol. 2"))}));
  EXPECT_EQ(LookupIsbnNdl(u"410109205X", log_).title, u"Tom　&　Jerry，　Vol.　2");

  // A later lookup whose record has no title starts empty.
  Answers(200, Answer({Record(u"<dcterms:subject rdf:resource=\"http://id.ndl.go.jp/class/ndc9/913.6\"/>")}));
  found = LookupIsbnNdl(u"410109205X", log_);
  EXPECT_EQ(found.result, 1);
  EXPECT_EQ(found.title, u"");
  EXPECT_EQ(found.classNumber, u"913.6");
}

TEST_F(NdlLookupTest, AnswersWithoutAUsableRecord) {
  Answers(200, Answer({Record(Edition(u"電子", u"電子版"))}));
  NdlLookup lookup = LookupIsbnNdl(u"410109205X", log_);
  EXPECT_EQ(lookup.result, kNdlNoRecord);
  EXPECT_EQ(lookup.title + lookup.classNumber, u"");

  // The error page ends as kNdlNoRecord, the same result as a good answer whose records were all
  // dropped.
  Answers(503, u"<html><body>Service Unavailable</body></html>");
  EXPECT_EQ(LookupIsbnNdl(u"410109205X", log_).result, kNdlNoRecord);
  Answers(200, u"");
  EXPECT_EQ(LookupIsbnNdl(u"410109205X", log_).result, kNdlNoAnswer);
  // The eight digits are just what the splitter skips after the start tag, so one record is found
  // and its text is empty.
  Answers(200, Answer({u"<recordData>12345678</recordData>"}));
  EXPECT_EQ(LookupIsbnNdl(u"410109205X", log_).result, kNdlEmptyRecord);
  EXPECT_EQ(LogText(), u"");  // only a broken transfer is logged
}

TEST_F(NdlLookupTest, ABrokenTransferIsLoggedAndARefusedOneIsNot) {
  const std::u16string body = Answer({Record(Book(u"x"))});
  // The body breaks off after 40 bytes, well short of its full length. The caller gets the same
  // kNdlNoAnswer as for an empty body; the log record tells them apart.
  Answers(200, body, 40);
  NdlLookup lookup = LookupIsbnNdl(u"410109205X", log_);
  EXPECT_EQ(lookup.result, kNdlNoAnswer);
  EXPECT_EQ(lookup.title, u"");
  const std::u16string log = LogText();
  EXPECT_NE(log.find(u",35,001,808,Web検索エラー," + NdlSearchAddress(u"410109205X") + u","), std::u16string::npos)
      << text::ToUtf8(log);

  testkit::RefusingPort refused;
  // Covers the fixture's host until the test body ends. It is destroyed before `host_`, so the
  // values are restored in reverse order.
  ScopedHost host("127.0.0.1:" + std::to_string(refused.Port()));
  lookup = LookupIsbnNdl(u"410109205X", log_);
  EXPECT_EQ(lookup.result, kNdlNoAnswer);
  EXPECT_EQ(LogText(), log);  // no second record
}

}  // namespace
}  // namespace loans
