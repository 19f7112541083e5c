/*
 * Fetches text and pages from a local test server and checks decoding, request headers, time
 * limits and failure results. Each server test registers responses by path and then fetches them
 * through server.Url. The plain getters return text alone, so a failed fetch and an empty body
 * look the same; the status forms add the HTTP status and a net error that separate them. List
 * texts are decoded as CP932, book pages as UTF-8.
 */
#include "runtime/web/http_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/net/net_result.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/local_server.h"

namespace runtime {
namespace {

namespace sfs = std::filesystem;
using Response = testkit::LocalHttpServer::Response;

// Gives a plain response that tests adjust further, for example by cutting it short or slowing it
// down.
Response Body(std::string body, int status = 200) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

class HttpTextTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  HttpTextTest() : root(sfs::temp_directory_path() / ("http_text_" + std::to_string(::getpid()))) {
    sfs::create_directories(root);
  }
  ~HttpTextTest() override {
    std::error_code ec;
    // The error_code overload reports failure without throwing a filesystem error, which must not
    // escape a destructor.
    sfs::remove_all(root, ec);
  }
  sfs::path root;
};

TEST_F(HttpTextTest, BodiesComeBackWholeAndDecodedOnce) {
  testkit::LocalHttpServer server(root);
  ASSERT_TRUE(server.Running()) << server.Error();
  // A double-byte character across the first 1024-byte boundary.
  std::string straddle = std::string(1023, 'a') + text::ToCp932(u"蔵") + std::string(1475, 'b');
  // 1023 + 2 + 1475 = 2500 confirms that the character takes two bytes, at offsets 1023 and 1024.
  // Decoding each 1024-byte piece by itself would split it.
  ASSERT_EQ(straddle.size(), 2500u);
  server.SetResponse("/straddle.txt", Body(straddle));
  // The body ends exactly on the boundary, so a full piece here is followed by nothing.
  server.SetResponse("/exact.txt", Body(std::string(1024, 'z')));
  server.SetResponse("/empty.txt", Body(""));
  server.SetResponse("/unsized.txt", [] { Response r = Body(text::ToCp932(u"お知らせ")); r.noLength = true; return r; }());
  server.SetResponse("/missing.txt", Body("Not Found", 404));
  server.SetResponse("/cut.txt", [] { Response r = Body("0123456789"); r.truncateAt = 4; return r; }());

  struct Case {
    const char* path;
    std::u16string want;
  } cases[] = {
      {"/straddle.txt", std::u16string(1023, u'a').append(u"蔵").append(1475, u'b')},
      {"/exact.txt", std::u16string(1024, u'z')},
      {"/empty.txt", u""},
      {"/unsized.txt", u"お知らせ"},
      {"/missing.txt", u"Not Found"},  // the caller judges an error page
      {"/cut.txt", u"0123"},           // what came before the break
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The paths are ASCII, so widening each char gives the right UTF-16 text.
    std::u16string url = server.Url(std::u16string(c.path, c.path + std::strlen(c.path)));
    EXPECT_EQ(HttpGetText(url), c.want);
    EXPECT_EQ(HttpGetText(url, HttpTextVariant::kCommunicationTest), c.want);
    EXPECT_EQ(HttpGetText(url, HttpTextVariant::kMemoryList), c.want);
  }
}

TEST_F(HttpTextTest, OnlyTheListsAskForAFreshCopy) {
  testkit::LocalHttpServer server(root);
  ASSERT_TRUE(server.Running()) << server.Error();
  server.SetResponse("/UpdateBX41/bx41bldlist.txt", Body("24,42\r\n"));
  HttpGetText(server.Url(u"/UpdateBX41/bx41bldlist.txt"), HttpTextVariant::kLists);
  HttpGetText(server.Url(u"/UpdateBX41/bx41bldlist.txt"), HttpTextVariant::kMemoryList);
  // The order of the two fetches matters below: entry 0 is the kLists request, entry 1 the
  // kMemoryList one.
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[1].Header("Cache-Control"), "");
  EXPECT_EQ(requests[0].Header("User-Agent"), "MyApp");
}

TEST_F(HttpTextTest, AnAddressThatDoesNotOpenGivesTheEmptyText) {
  testkit::RefusingPort refusing;
  std::u16string url = u"http://127.0.0.1:" + [&] {
    std::string p = std::to_string(refusing.Port());
    return std::u16string(p.begin(), p.end());
  }() + u"/x.txt";
  EXPECT_EQ(HttpGetText(url), u"");
  EXPECT_EQ(HttpGetText(url, HttpTextVariant::kCommunicationTest), u"") << "a session was had";
  EXPECT_EQ(HttpGetText(url, HttpTextVariant::kMemoryList), u"");
  std::u16string page = u"old";
  // A refused connection gives the same -1 as an empty page, so this result alone does not tell a
  // caller which of them happened.
  EXPECT_EQ(HttpGetPage(url, page), -1);
  EXPECT_EQ(HttpGetText(u"not an address"), u"");
}

// Each fetch ends within its caller's time, shortened by the installation
// setting; past it the text is empty, as for any failed fetch.
TEST_F(HttpTextTest, ASlowServerEndsInTheCallersTimeWithTheEmptyText) {
  testkit::LocalHttpServer server(root);
  ASSERT_TRUE(server.Running()) << server.Error();
  // At 10 bytes every 50 ms the whole body would need about 500 seconds, yet no single wait comes
  // near the limit. Only a limit on the fetch as a whole ends it in time.
  Response trickle = Body(std::string(100000, 'x'));
  trickle.trickleBytes = 10;
  trickle.trickleMs = 50;
  // Here the body does not start for 60 seconds, which covers the wait for the first byte.
  Response mute = Body("0,054\r\n");
  mute.stallMs = 60000;
  mute.stallAfter = 0;
  server.SetResponse("/trickle.txt", trickle);
  server.SetResponse("/mute.txt", mute);
  // 600 ms replaces the callers' longer times and keeps the test short. The variable belongs to
  // the whole process, so it has to be unset again before other tests fetch.
  setenv(kWebTimeLimitVariable, "600", 1);
  EXPECT_EQ(FetchTimeLimitMs(kMenuListFetchMs), 600);
  for (const char* path : {"/trickle.txt", "/mute.txt"}) {
    SCOPED_TRACE(path);
    const std::u16string url = server.Url(text::FromUtf8(path));
    EXPECT_EQ(HttpGetText(url), u"");
    const HttpTextResult r = HttpGetTextWithStatus(url, HttpTextVariant::kLists, kBuildListFetchMs);
    // The status form names the time-out that the plain getter shows only as empty text. Bytes
    // that had already trickled in are dropped, whereas a transfer broken by the server keeps its
    // part.
    EXPECT_EQ(r.error, net::kTimeOut);
    EXPECT_EQ(r.text, u"");
  }
  // The setting only shortens; a bad value is none.
  setenv(kWebTimeLimitVariable, "999999", 1);
  // The smaller of setting and caller's time wins, so 999999 changes nothing here while 600 did
  // above.
  EXPECT_EQ(FetchTimeLimitMs(kNoticeFetchMs), kNoticeFetchMs);
  setenv(kWebTimeLimitVariable, "-5", 1);
  EXPECT_EQ(FetchTimeLimitMs(kNoticeFetchMs), kNoticeFetchMs);
  unsetenv(kWebTimeLimitVariable);
  EXPECT_EQ(FetchTimeLimitMs(kNoticeFetchMs), kNoticeFetchMs);
  // A spent budget makes no fetch; a fresh one gives the caller's own time.
  EXPECT_EQ(FetchBudget(0).Next(kNoticeFetchMs), 0);
  EXPECT_EQ(FetchBudget(600000).Next(kNoticeFetchMs), kNoticeFetchMs);
}

TEST_F(HttpTextTest, TheStatusVariantTellsAnErrorPageAndABrokenTransfer) {
  testkit::LocalHttpServer server(root);
  ASSERT_TRUE(server.Running()) << server.Error();
  server.SetResponse("/ok.txt", Body(text::ToCp932(u"0,054\r\n")));
  server.SetResponse("/missing.txt", Body("Not Found", 404));
  server.SetResponse("/cut.txt", [] { Response r = Body("0123456789"); r.truncateAt = 4; return r; }());
  testkit::RefusingPort refusing;
  const std::string port = std::to_string(refusing.Port());
  // Status and error are independent: a 404 page is a completed transfer with kOk, and a cut body
  // keeps its 200 next to kTransfer. Status 0 goes with the fetches that got no answer at all.
  const struct {
    std::u16string url;
    std::u16string text;
    int32_t status;
    int32_t error;
  } cases[] = {
      {server.Url(u"/ok.txt"), u"0,054\r\n", 200, net::kOk},
      {server.Url(u"/missing.txt"), u"Not Found", 404, net::kOk},
      {server.Url(u"/cut.txt"), u"0123", 200, net::kTransfer},
      {u"http://127.0.0.1:" + std::u16string(port.begin(), port.end()) + u"/x.txt", u"", 0, net::kNoConnection},
      {u"not an address", u"", 0, net::kBadAddress},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
    HttpTextResult r = HttpGetTextWithStatus(c.url);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.error);
  }
  // The lists still ask for a fresh copy.
  EXPECT_EQ(server.Requests().front().Header("Cache-Control"), "no-cache");
}

TEST_F(HttpTextTest, BookPagesAreUtf8AndAnEmptyPageIsMinusOne) {
  testkit::LocalHttpServer server(root);
  ASSERT_TRUE(server.Running()) << server.Error();
  // These are the UTF-8 bytes of 蔵書, three per character; read as CP932 they would give other
  // text.
  server.SetResponse("/isbn.html", Body("<p>\xE8\x94\xB5\xE6\x9B\xB8</p>"));
  server.SetResponse("/none.html", Body(""));
  std::u16string page;
  EXPECT_EQ(HttpGetPage(server.Url(u"/isbn.html"), page), 0);
  EXPECT_EQ(page, u"<p>蔵書</p>");
  EXPECT_EQ(HttpGetPage(server.Url(u"/none.html"), page), -1);
  // The status form tells an error page holding text from a page.
  server.SetResponse("/gone.html", Body("<p>\xE8\x94\xB5</p>", 404));
  // The error page's text comes back as it is, so a caller has to look at the status before using
  // it.
  HttpTextResult gone = HttpGetPageWithStatus(server.Url(u"/gone.html"));
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.text, u"<p>蔵</p>");
}

}  // namespace
}  // namespace runtime
