/*
 * Checks the HTTP client against servers that the tests start on the loopback address. A global
 * environment first takes loopback out of any proxy's reach; the HttpTest fixture then gives a
 * test its own temporary drive and web server. A test puts a file under the server's root or sets
 * a canned response for a path, fetches the address, and compares error, status and body as
 * separate results, since an HTTP error page still counts as a completed fetch. The download tests
 * add a local target file, which must be either replaced whole or left as it was.
 */
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/net/tests/host_files.h"
#include "platform/proc/tests/proc_fixture.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::LocalHttpServer;

// The proxy comes from the environment; the local servers are reached
// directly whatever proxy the machine running the tests names.
class LoopbackDirect : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument makes setenv replace a value that is already there, and both spellings are
    // set because programs differ in which one they read. The change holds for the whole process.
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
};
// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest owns the object from here on and deletes it itself; nothing may delete it through
// this pointer.
const auto* const kLoopbackDirect = ::testing::AddGlobalTestEnvironment(new LoopbackDirect);

using net::testing::ReadHostFile;
using net::testing::WriteHostFile;

// Builds an address for a bare port, for the helpers that are not a LocalHttpServer and so have no
// Url(). The base is widened byte by byte, which is right only because it is pure ASCII.
std::u16string Loopback(int port, std::u16string_view path) {
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  return std::u16string(base.begin(), base.end()) + std::u16string(path);
}

// 2500 bytes of CP932 whose double-byte "あ" (82 A0) takes bytes 1023 and
// 1024, across the 1024-byte read boundary the callers once read in.
std::string StraddlingBody() {
  // The 1023 fillers take indexes 0 to 1022. After the two-byte character, each further byte is
  // its own index modulo 10, so index 1025 holds '5' and the last one, 2499, holds '9'; a lost or
  // doubled byte there shifts the digits.
  std::string body(1023, 'a');
  body += "\x82\xA0";
  while (body.size() < 2500) body += static_cast<char>('0' + body.size() % 10);
  return body;
}

// Gives each test a fresh drive and a fresh server, so canned responses and recorded requests do
// not leak from one test into the next.
class HttpTest : public ::testing::Test {
 protected:
  std::filesystem::path Www() const { return drive_.Root() / "www"; }
  void SetUp() override {
    // The server is given this folder as its root, so the folder is made first. If the server does
    // not run, the fatal assertion in SetUp keeps the test body from running and using it.
    std::filesystem::create_directories(Www());
    server_ = std::make_unique<LocalHttpServer>(Www());
    ASSERT_TRUE(server_->Running()) << server_->Error();
  }
  // Declared before the server so that it is destroyed after it: members go in reverse order, and
  // the folder must outlive the server that reads from it.
  testkit::TempDrive drive_;
  std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(HttpTest, BodiesArriveWholeWhateverTheirLength) {
  struct Case {
    const char* name;
    std::string body;
  };
  // The lengths sit at and just past 1024, where a block-wise reader would slip. The binary case
  // starts with a zero byte, so its length of 5 has to be given; without it the literal would
  // count as empty. With the fillers that body is 70005 bytes.
  const Case cases[] = {
      {"empty", ""},
      {"exactly one block", std::string(1024, 'x')},
      {"one past a block", std::string(1025, 'y')},
      {"cp932 across byte 1024", StraddlingBody()},
      {"binary with zeros and line ends", std::string("\0\r\n\x1a\xff", 5) + std::string(70000, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's position in the array gives the file its name, "/0.txt" for the first. This needs
    // c to be a reference into cases; with a copy the pointer difference would be meaningless.
    const std::string file = std::string("/") + std::to_string(&c - cases) + ".txt";
    // The leading slash is dropped because joining a path with an absolute one discards the left
    // side, and the file would land in the root of the host.
    WriteHostFile(Www() / file.substr(1), c.body);
    const net::HttpResponse r = net::HttpGet(server_->Url(std::u16string(file.begin(), file.end())));
    EXPECT_EQ(r.error, net::kOk) << net::ErrorName(r.error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), c.body.size());
    // Compared inside EXPECT_TRUE so that a failure prints the first 64 bytes in hex and not two
    // bodies of up to 70005 bytes.
    EXPECT_TRUE(r.body == c.body) << testkit::Hex(r.body.substr(0, 64));
  }
}

TEST_F(HttpTest, DoubleByteCharacterAcrossTheBoundaryDecodes) {
  WriteHostFile(Www() / "list.txt", StraddlingBody());
  const net::HttpResponse r = net::HttpGet(server_->Url(u"/list.txt"));
  ASSERT_EQ(r.error, net::kOk);
  const std::u16string text = text::FromCp932(r.body);
  // 2500 bytes hold one two-byte character, so they decode to 2499 UTF-16 units. A character torn
  // at the boundary would change the count or the unit at 1023.
  ASSERT_EQ(text.size(), 2499u);
  EXPECT_EQ(text[1023], u'あ');
  // Units 1020 to 1022 are the last fillers, 1023 is the character, and 1024 comes from byte 1025,
  // whose digit is 5.
  EXPECT_EQ(text.substr(1020, 5), u"aaaあ5");
}

// Keeps transport and HTTP outcome apart: error stays kOk whenever a whole answer came, and the
// caller has to look at status to learn that it was a 404 or 500. The page's bytes are handed over
// undecoded.
TEST_F(HttpTest, ErrorPagesComeBackWithTheirStatus) {
  struct Case {
    const char* path;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {"/gone.txt", 404, "<html>\x82\xa0 not here</html>"},
      {"/broken", 500, "server error page"},
      {"/nobody", 204, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LocalHttpServer::Response answer;
    answer.status = static_cast<int>(c.status);
    answer.body = c.body;
    server_->SetResponse(c.path, answer);
    const std::string p = c.path;
    const net::HttpResponse r = net::HttpGet(server_->Url(std::u16string(p.begin(), p.end())));
    EXPECT_EQ(r.error, net::kOk);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
  }
  // A file the server does not have is its own 404 page, not an error.
  const net::HttpResponse missing = net::HttpGet(server_->Url(u"/no/such/file.txt"));
  EXPECT_EQ(missing.error, net::kOk);
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(missing.body.empty());
}

TEST_F(HttpTest, ReloadAsksCachesForAFreshCopy) {
  WriteHostFile(Www() / "notice_1.txt", "notice");
  for (bool reload : {true, false}) {
    SCOPED_TRACE(reload ? "reload" : "plain");
    net::HttpOptions options;
    options.reload = reload;
    const std::u16string path = reload ? u"/notice_1.txt?r" : u"/notice_1.txt?p";
    ASSERT_EQ(net::HttpGet(server_->Url(path), options).error, net::kOk);
    // Held in a local of its own so that the reference taken to its last element below stays
    // valid.
    const auto requests = server_->Requests();
    ASSERT_FALSE(requests.empty());
    const auto& last = requests.back();
    EXPECT_EQ(last.method, "GET");
    // Without reload the header is expected to read as empty, so a plain fetch must not ask caches
    // for anything special.
    EXPECT_EQ(last.Header("Cache-Control"), reload ? "no-cache" : "");
    EXPECT_EQ(last.Header("Pragma"), reload ? "no-cache" : "");
    EXPECT_EQ(last.Header("User-Agent"), "MyApp");
  }
}

TEST_F(HttpTest, RedirectsAreFollowedUpToTheLimit) {
  WriteHostFile(Www() / "new.txt", "moved here");
  LocalHttpServer::Response moved;
  moved.status = 302;
  moved.location = "/new.txt";
  server_->SetResponse("/old.txt", moved);
  LocalHttpServer::Response loop;
  loop.status = 301;
  // The address redirects to itself, so only the redirect limit can end the fetch.
  loop.location = "/loop";
  server_->SetResponse("/loop", loop);

  const net::HttpResponse r = net::HttpGet(server_->Url(u"/old.txt"));
  EXPECT_EQ(r.error, net::kOk);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "moved here");

  net::HttpOptions options;
  options.maxRedirects = 3;
  EXPECT_EQ(net::HttpGet(server_->Url(u"/loop"), options).error, net::kTooManyRedirects);
}

// A web server must not be able to steer the client to a local file or to another protocol. The
// redirect's target is held to the same rule as an address given by the caller, hence the same
// kBadAddress.
TEST_F(HttpTest, RedirectToAnotherSchemeIsNotFollowed) {
  testkit::RefusingPort refusing;
  // The file really exists, so a client that did follow the file: address would bring its text
  // into the body and fail the check below.
  WriteHostFile(Www() / "secret.txt", "local file");
  const std::string targets[] = {
      "file://" + (Www() / "secret.txt").string(),
      "ftp://127.0.0.1:" + std::to_string(refusing.Port()) + "/x.txt",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    LocalHttpServer::Response away;
    away.status = 302;
    away.location = target;
    server_->SetResponse("/away", away);
    const net::HttpResponse r = net::HttpGet(server_->Url(u"/away"));
    EXPECT_EQ(r.error, net::kBadAddress) << net::ErrorName(r.error);
    EXPECT_EQ(r.body.find("local file"), std::string::npos);
  }
}

TEST_F(HttpTest, BodiesOverTheCapAreRefused) {
  const std::string big(5000, 'b');
  WriteHostFile(Www() / "big.txt", big);
  LocalHttpServer::Response unsized;  // no Content-Length: the cap must hold while reading
  unsized.body = big;
  unsized.noLength = true;
  server_->SetResponse("/unsized", unsized);
  struct Case {
    const char16_t* path;
    int64_t cap;
    int error;
  };
  // The cap is inclusive: a 5000-byte body passes at 5000 and is refused at 4999, with its length
  // announced or not.
  const Case cases[] = {
      {u"/big.txt", 4999, net::kTooLarge},
      {u"/big.txt", 5000, net::kOk},
      {u"/unsized", 4999, net::kTooLarge},
      {u"/unsized", 5000, net::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cap);
    net::HttpOptions options;
    options.maxBodyBytes = c.cap;
    const net::HttpResponse r = net::HttpGet(server_->Url(c.path), options);
    EXPECT_EQ(r.error, c.error) << net::ErrorName(r.error);
    // A body over the cap is dropped entirely, not cut to the cap, so a caller cannot take a part
    // for the whole.
    EXPECT_EQ(r.body, c.error == net::kOk ? big : "");
  }
}

TEST_F(HttpTest, ABrokenTransferKeepsWhatCame) {
  LocalHttpServer::Response cut;
  cut.body = std::string(5000, 'k');
  // The connection ends after 1500 of 5000 bytes. The status line had already come, so status is
  // 200 although the fetch failed; error has to be checked before the body is used.
  cut.truncateAt = 1500;
  server_->SetResponse("/cut", cut);
  const net::HttpResponse r = net::HttpGet(server_->Url(u"/cut"));
  EXPECT_EQ(r.error, net::kTransfer) << net::ErrorName(r.error);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string(1500, 'k'));
}

TEST_F(HttpTest, ASilenceLongerThanTheReceiveTimeOutEndsTheFetch) {
  struct Case {
    const char* name;
    int stallAfter;
  };
  // A stallAfter of -1 holds back even the headers, while 700 lets them and 700 body bytes through
  // first.
  const Case cases[] = {{"before the answer", -1}, {"in the middle of the body", 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer::Response slow;
    slow.body = std::string(2000, 's');
    slow.stallMs = 60000;  // far beyond the time-out, so the outcome never depends on timing
    slow.stallAfter = c.stallAfter;
    const std::string path = std::string("/slow") + std::to_string(c.stallAfter);
    server_->SetResponse(path, slow);
    // Long enough that a busy machine's server sends the first part well
    // within it, so the cut comes where the stall is and nowhere else.
    net::HttpOptions quick;
    quick.receiveTimeoutMs = 2500;
    const net::HttpResponse r = net::HttpGet(server_->Url(std::u16string(path.begin(), path.end())), quick);
    EXPECT_EQ(r.error, net::kTimeOut) << net::ErrorName(r.error);
    // What came before the silence is kept: nothing for -1, 700 bytes for the other case. The
    // negative value must be mapped to 0, as it would otherwise turn into a huge length.
    EXPECT_EQ(r.body, std::string(c.stallAfter < 0 ? 0 : c.stallAfter, 's'));
  }
}

// The total time ends a fetch that no silence time-out would: a server
// silent before its answer or after its first line, one that trickles
// (never silent long), and a redirect to such a one.
TEST_F(HttpTest, TheTotalTimeEndsAFetchWhateverTheServerDoes) {
  testkit::SilentPort silent;
  LocalHttpServer::Response mute, trickle, redirect;
  mute.body = std::string(100, 'm');
  mute.stallMs = 60000;
  mute.stallAfter = 0;  // headers, then nothing
  trickle.body = std::string(100000, 't');
  trickle.trickleBytes = 10;
  trickle.trickleMs = 50;  // 200 bytes a second: hours for the whole body
  redirect.status = 302;
  redirect.location = "/trickle.txt";
  server_->SetResponse("/mute.txt", mute);
  server_->SetResponse("/trickle.txt", trickle);
  server_->SetResponse("/moved.txt", redirect);
  const std::u16string cases[] = {Loopback(silent.Port(), u"/x.txt"), server_->Url(u"/mute.txt"),
                                  server_->Url(u"/trickle.txt"), server_->Url(u"/moved.txt")};
  for (const std::u16string& url : cases) {
    SCOPED_TRACE(text::ToUtf8(url));
    net::HttpOptions options;
    // Ten minutes of allowed silence rules out the receive time-out as the cause, so a kTimeOut
    // here can only come from the 700 ms total. In the redirected case that total spans both
    // requests.
    options.receiveTimeoutMs = 600000;
    options.totalTimeoutMs = 700;
    const net::HttpResponse r = net::HttpGet(url, options);
    EXPECT_EQ(r.error, net::kTimeOut) << net::ErrorName(r.error);
    // How much trickles in depends on timing, so the check is only that the body did not come
    // whole.
    EXPECT_LT(r.body.size(), 100000u);
  }
}

TEST_F(HttpTest, TheProxyComesFromTheEnvironment) {
  // The local server stands in for the proxy: it sees the whole address.
  LocalHttpServer::Response viaProxy;
  viaProxy.body = "through the proxy";
  // A client sends a proxy the full address in the request line, not just the path, so the
  // response is registered under the full address. The .invalid domain is reserved and never
  // resolves, so a direct fetch could not bring this body.
  server_->SetResponse("http://maker.invalid/UpdateBX41/bx41bldlist.txt", viaProxy);
  const std::u16string proxy = server_->Url(u"");
  net::HttpResponse r;
  {
    // The variable is set for this one fetch only; the block ends its scope before the results are
    // checked. The host is not among the NO_PROXY names set at the start, so the proxy applies to
    // it.
    proc::testing::ScopedEnv env("http_proxy", std::string(proxy.begin(), proxy.end()).c_str());
    r = net::HttpGet(u"http://maker.invalid/UpdateBX41/bx41bldlist.txt");
  }
  EXPECT_EQ(r.error, net::kOk) << net::ErrorName(r.error);
  EXPECT_EQ(r.body, "through the proxy");
}

TEST(HttpsTest, CertificatesAreChecked) {
  testkit::TempDrive drive;
  std::filesystem::create_directories(drive.Root() / "www");
  WriteHostFile(drive.Root() / "www" / "page.html", "secure page");
  LocalHttpServer server(drive.Root() / "www", LocalHttpServer::Options{true});
  ASSERT_TRUE(server.Running()) << server.Error();

  // Default options leave caFile empty, so the system's store decides, and it does not know the
  // test certificate. The second fetch changes nothing but caFile, which shows that trust alone
  // made the difference.
  const net::HttpResponse untrusted = net::HttpGet(server.Url(u"/page.html"));
  EXPECT_EQ(untrusted.error, net::kSecurity) << net::ErrorName(untrusted.error);
  EXPECT_TRUE(untrusted.body.empty());

  net::HttpOptions trusting;
  trusting.caFile = LocalHttpServer::CertificateFile();
  const net::HttpResponse trusted = net::HttpGet(server.Url(u"/page.html"), trusting);
  EXPECT_EQ(trusted.error, net::kOk) << net::ErrorName(trusted.error);
  EXPECT_EQ(trusted.body, "secure page");
}

// A certificate of a trusted authority issued to another name is told
// apart from one of an authority nobody trusts, as the FTP session tells
// them: the test authority's certificate is for 127.0.0.1 alone, so the
// same server reached as localhost is another name. Neither failure lets
// a byte of the body through, nor replaces a good local file; a redirect
// to another name is refused the same.
TEST(HttpsTest, ACertificateForAnotherNameIsToldApartFromAnUntrustedOne) {
  testkit::TempDrive drive;
  std::filesystem::create_directories(drive.Root() / "www");
  WriteHostFile(drive.Root() / "www" / "page.html", "secure page");
  LocalHttpServer::Options tls;
  tls.tls = true;
  tls.authority = true;
  LocalHttpServer server(drive.Root() / "www", tls);
  ASSERT_TRUE(server.Running()) << server.Error();
  LocalHttpServer selfSigned(drive.Root() / "www", LocalHttpServer::Options{true});
  ASSERT_TRUE(selfSigned.Running()) << selfSigned.Error();
  LocalHttpServer plain(drive.Root() / "www");
  ASSERT_TRUE(plain.Running()) << plain.Error();
  // Same server and port, but the host is spelled localhost, so only the name check can come out
  // differently from server.Url().
  const auto byName = [](const LocalHttpServer& s) {
    const std::string url = "https://localhost:" + std::to_string(s.Port()) + "/page.html";
    return std::u16string(url.begin(), url.end());
  };
  // The redirect starts on plain HTTP and leads to the TLS server under its other name, so the
  // certificate check has to apply to the later hop as well.
  plain.SetResponse("/moved.html", [&] {
    LocalHttpServer::Response r = LocalHttpServer::Response::Of(302, "");
    r.location = text::ToUtf8(byName(server));
    return r;
  }());

  struct Case {
    const char* name;
    std::u16string url;
    std::filesystem::path trusted;  // empty: the system's store
    int error;
  };
  // When both trust and name are wrong, trust is reported: that row expects kSecurity, not
  // kCertificateName. The self-signed certificate does hold the name localhost, so reaching it
  // that way succeeds once it is trusted.
  const Case cases[] = {
      {"its own name, its authority trusted", server.Url(u"/page.html"), LocalHttpServer::AuthorityFile(), net::kOk},
      {"another name, its authority trusted", byName(server), LocalHttpServer::AuthorityFile(),
       net::kCertificateName},
      {"redirected to another name", plain.Url(u"/moved.html"), LocalHttpServer::AuthorityFile(),
       net::kCertificateName},
      {"its authority known to nobody", server.Url(u"/page.html"), {}, net::kSecurity},
      {"another name and an authority not trusted", byName(server), LocalHttpServer::CertificateFile(),
       net::kSecurity},
      {"self-signed, trusted, a name it holds", byName(selfSigned), LocalHttpServer::CertificateFile(), net::kOk},
      {"self-signed, not trusted", selfSigned.Url(u"/page.html"), LocalHttpServer::AuthorityFile(),
       net::kSecurity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::HttpOptions options;
    options.caFile = c.trusted;
    const net::HttpResponse r = net::HttpGet(c.url, options);
    EXPECT_EQ(r.error, c.error) << net::ErrorName(r.error);
    EXPECT_EQ(r.body, c.error == net::kOk ? "secure page" : "");
    const std::filesystem::path local = drive.Root() / "C" / "BX41TMP" / "page.html";
    // Written anew for each case, since a successful one replaces it with the page and the next
    // failure would then be compared with the wrong text.
    WriteHostFile(local, "good");
    const net::HttpDownloadResult got = net::HttpDownloadToHost(c.url, local, options);
    EXPECT_EQ(got.error, c.error) << net::ErrorName(got.error);
    EXPECT_EQ(ReadHostFile(local), c.error == net::kOk ? "secure page" : "good");
  }
}

TEST(HttpFailures, NoAnswerGivesADistinctError) {
  testkit::RefusingPort refusing;
  testkit::SilentPort silent;
  // A port of 0 would mean the helper did not start, and the cases below would then fail for the
  // wrong reason.
  ASSERT_GT(refusing.Port(), 0);
  ASSERT_GT(silent.Port(), 0);
  net::HttpOptions quick;  // the connect time-out stays long: a silent server is a receive time-out
  quick.receiveTimeoutMs = 300;
  struct Case {
    const char* name;
    std::u16string url;
    int error;
  };
  // The first two reach the network and fail there; the others must be turned down on the address
  // alone. The line break case matters because a raw CR LF sent on would end the request line and
  // add a header of the address's choosing.
  const Case cases[] = {
      {"refused", Loopback(refusing.Port(), u"/x.txt"), net::kNoConnection},
      {"silent server", Loopback(silent.Port(), u"/x.txt"), net::kTimeOut},
      {"not http", u"ftp://127.0.0.1/x.txt", net::kBadAddress},
      {"local file", u"file:///etc/passwd", net::kBadAddress},
      {"no host", u"http://", net::kBadAddress},
      {"no host before the port", u"http://:8080/x.txt", net::kBadAddress},
      {"not an address", u"bx41 list", net::kBadAddress},
      {"line break", u"http://127.0.0.1/a\r\nX-Injected: 1", net::kBadAddress},
      {"empty", u"", net::kBadAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const net::HttpResponse r = net::HttpGet(c.url, quick);
    EXPECT_EQ(r.error, c.error) << net::ErrorName(r.error);
    // Zero tells that no status line was ever received, which no real HTTP status can be confused
    // with.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
  }
}

TEST(HttpAddress, BlanksAndNonAsciiGoPercentEncoded) {
  struct Case {
    std::u16string url;
    std::string wire;
  };
  // Encoding works on UTF-8 bytes, in the path and the query alike: 本 is E6 9C AC and becomes
  // %E6%9C%AC. A blank is encoded but a tab makes the address invalid, and an empty result stands
  // for a refused address. The scheme keeps its spelling, as HTTPS shows.
  const Case cases[] = {
      {u"http://127.0.0.1/UpdateBX41/bx41bldlist.txt", "http://127.0.0.1/UpdateBX41/bx41bldlist.txt"},
      {u"HTTPS://example.test/a b", "HTTPS://example.test/a%20b"},
      {u"http://127.0.0.1/検索?q=本", "http://127.0.0.1/%E6%A4%9C%E7%B4%A2?q=%E6%9C%AC"},
      {u"http://127.0.0.1/a\tb", ""},
      {u"javascript:alert(1)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(net::NormaliseHttpUrl(c.url), c.wire);
}

// Goes the whole way round with a blank and Japanese in the name: what is encoded for the request
// must decode on the server to the very bytes of the file name on disk.
TEST_F(HttpTest, PercentEncodedPathsReachTheFile) {
  WriteHostFile(Www() / "お知らせ 1.txt", "encoded");
  const net::HttpResponse r = net::HttpGet(server_->Url(u"/お知らせ 1.txt"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "encoded");
}

class HttpDownloadTest : public HttpTest {
 protected:
  std::filesystem::path Target() const { return drive_.Root() / "C" / "BX41TMP" / "bx41menulist.csv"; }
  // Shows that a download left no temporary beside its target. The count is needed too: in an
  // empty folder the loop would check nothing and pass. The folder must exist, or the iterator
  // throws.
  void ExpectOnlyTarget() const {
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(Target().parent_path())) {
      ++entries;
      EXPECT_EQ(e.path().filename(), Target().filename()) << "left behind: " << e.path();
    }
    EXPECT_EQ(entries, 1);
  }
};

TEST_F(HttpDownloadTest, BodyReplacesTheFileWhole) {
  WriteHostFile(Www() / "list.csv", StraddlingBody());
  // An older, shorter file is already in place, so this covers replacing and not just creating.
  WriteHostFile(Target(), "old list");
  const net::HttpDownloadResult r = net::HttpDownloadToHost(server_->Url(u"/list.csv"), Target());
  EXPECT_EQ(r.error, net::kOk);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.bytes, 2500);
  EXPECT_TRUE(ReadHostFile(Target()) == StraddlingBody());
  ExpectOnlyTarget();
}

TEST_F(HttpDownloadTest, FailuresLeaveTheOldFileAsItWas) {
  testkit::RefusingPort refusing;
  WriteHostFile(Www() / "big.csv", std::string(3000, 'q'));
  LocalHttpServer::Response cut;
  cut.body = std::string(3000, 'c');
  // With no length announced, the excess over the 1000-byte cap shows only while the body is being
  // read, when part of it may already have been taken in. The old file must survive that too.
  cut.noLength = true;
  server_->SetResponse("/cut", cut);
  struct Case {
    const char* name;
    std::u16string url;
    int64_t cap;
    int error;
  };
  // Unlike HttpGet, a download treats a 404 as an error, kHttpStatus, because the error page must
  // not take the place of the list.
  const Case cases[] = {
      {"404 page", server_->Url(u"/missing.csv"), 1 << 20, net::kHttpStatus},
      {"refused", Loopback(refusing.Port(), u"/x"), 1 << 20, net::kNoConnection},
      {"too large", server_->Url(u"/big.csv"), 1000, net::kTooLarge},
      {"too large while reading", server_->Url(u"/cut"), 1000, net::kTooLarge},
      {"bad address", u"gopher://127.0.0.1/", 1 << 20, net::kBadAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile(Target(), "old list");
    net::HttpOptions options;
    options.maxBodyBytes = c.cap;
    const net::HttpDownloadResult r = net::HttpDownloadToHost(c.url, Target(), options);
    EXPECT_EQ(r.error, c.error) << net::ErrorName(r.error);
    EXPECT_EQ(ReadHostFile(Target()), "old list");
    ExpectOnlyTarget();
  }
  // The status is still filled in next to the error, so a caller can tell which HTTP failure it
  // was.
  const net::HttpDownloadResult notFound = net::HttpDownloadToHost(server_->Url(u"/missing.csv"), Target());
  EXPECT_EQ(notFound.status, 404);
}

TEST_F(HttpDownloadTest, WindowsPathsGoThroughTheDriveMap) {
  WriteHostFile(Www() / "bx41menudown.txt", "down list");
  // The download does not create the target's folder, as the NoSuchFolder case below shows, so it
  // is made here. Drive C: is the folder "C" under the temporary drive's root, where the file is
  // then looked for.
  std::filesystem::create_directories(Target().parent_path());
  const net::HttpDownloadResult r =
      net::HttpDownload(server_->Url(u"/bx41menudown.txt"), u"C:\\BX41TMP\\bx41menudown.txt");
  EXPECT_EQ(r.error, net::kOk);
  EXPECT_EQ(ReadHostFile(Target().parent_path() / "bx41menudown.txt"), "down list");

  struct Case {
    const char16_t* path;
  };
  const Case cases[] = {
      {u"Q:\\BX41TMP\\x.txt"},           // a drive that is not there
      {u"C:\\NoSuchFolder\\x.txt"},      // the folder is missing
  };
  // The address is good in both cases, so kLocalFile can come only from the path.
  for (const Case& c : cases) {
    EXPECT_EQ(net::HttpDownload(server_->Url(u"/bx41menudown.txt"), c.path).error, net::kLocalFile);
  }
}

}  // namespace
