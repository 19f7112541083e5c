// How a refused login is told: the session's code from the server's
// answers to USER and PASS, and the text every program shows for it, with
// the server's own line. A stub server answers each case in fixed words.
#include "settings/files/sharing_problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "platform/text/unicode.h"
#include "testkit/local_server.h"

namespace settings {
namespace {

// These are only the openings of the told text; it is compared by its beginning and its end, since
// the server's line follows.
constexpr std::u16string_view kWantsTls = u"サーバーは暗号化された接続（FTPS）を求めています。";
constexpr std::u16string_view kIdRefused = u"ユーザーIDまたはパスワードが受け付けられませんでした。";
constexpr std::u16string_view kNotTaken = u"サーバーが接続を受け付けませんでした。";

TEST(SharingLoginRefusals, EachRefusalIsToldAsWhatItIsWithTheServersLine) {
  using net::FtpTls;
  // One login against the stub server. The code is both what Connect must return and what the told
  // text is made from.
  struct Case {
    const char* name;
    const char* user;  // the answer to USER ("|" between the lines of one reply)
    // Filled in even where USER is refused: a password sent by mistake would then be answered with
    // 230, and the case would fail on its code.
    const char* pass;  // the answer to PASS
    FtpTls tls;
    int code;
    std::u16string_view reason;  // how the told text begins
    const char* line;            // the server's line it ends with
  };
  // The wording of the reply matters as well as its number. With TLS off, a 530 or 421 that speaks
  // of encryption or TLS becomes kTlsRequired; otherwise 530 is kLoginFailed and 421 is
  // kNoConnection. Once TLS has been tried, the 530 about encryption counts as an ordinary failed
  // login.
  const Case cases[] = {
      {"USER refused for want of encryption", "530 Non-anonymous sessions must use encryption.", "230 Logged in.",
       FtpTls::kOff, net::kTlsRequired, kWantsTls, "530 Non-anonymous sessions must use encryption."},
      // The server would not take AUTH either: TLS was tried, its words stand.
      {"the same with TLS tried and not offered", "530 Non-anonymous sessions must use encryption.",
       "230 Logged in.", FtpTls::kTry, net::kLoginFailed, kIdRefused,
       "530 Non-anonymous sessions must use encryption."},
      {"a bare refusal of USER (a user list)", "530 Permission denied.", "230 Logged in.", FtpTls::kOff,
       net::kLoginFailed, kIdRefused, "530 Permission denied."},
      {"a bare refusal of USER with TLS tried", "530 Permission denied.", "230 Logged in.", FtpTls::kTry,
       net::kLoginFailed, kIdRefused, "530 Permission denied."},
      {"331 then 530", "331 Please specify the password.", "530 Login incorrect.", FtpTls::kOff,
       net::kLoginFailed, kIdRefused, "530 Login incorrect."},
      {"331 then 530 with TLS tried", "331 Please specify the password.", "530 Login incorrect.", FtpTls::kTry,
       net::kLoginFailed, kIdRefused, "530 Login incorrect."},
      {"331 then a refusal naming TLS", "331 Password required.", "530 TLS required for this user.",
       FtpTls::kOff, net::kTlsRequired, kWantsTls, "530 TLS required for this user."},
      {"421 at USER", "421 There are too many connected users, please try later.", "230 Logged in.",
       FtpTls::kOff, net::kNoConnection, kNotTaken, "421 There are too many connected users, please try later."},
      {"421 at USER in two lines naming TLS",
       "421-Sorry, cleartext sessions and weak ciphers are not accepted on this server.|"
       "421 Please reconnect using TLS security mechanisms.",
       "230 Logged in.", FtpTls::kOff, net::kTlsRequired, kWantsTls,
       "421 Please reconnect using TLS security mechanisms."},
      {"331 then 230", "331 Please specify the password.", "230 Login successful.", FtpTls::kOff, net::kOk, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own server and session, so the commands recorded belong to this login
    // alone.
    testkit::StubFtpServer server(c.user, c.pass);
    ASSERT_TRUE(server.Running()) << server.Error();
    net::FtpOptions options;
    options.tls = c.tls;
    // The stub answers locally, so five seconds is a limit that ends a stalled case and not a time
    // the test normally takes.
    options.connectTimeoutMs = 5000;
    options.replyTimeoutMs = 5000;
    net::FtpSession session;
    const int rc = session.Connect(server.HostPort(), u"lib", u"Pw2024x", options);
    EXPECT_EQ(rc, c.code) << net::ErrorName(rc);
    // A refused login must not leave the session counting as connected.
    EXPECT_EQ(session.Connected(), c.code == net::kOk);
    const std::vector<std::string> commands = server.Commands();
    // The stub records the password command in masked form, so the search is for the asterisks and
    // not for the password.
    const bool passSent = std::find(commands.begin(), commands.end(), "PASS ***") != commands.end();
    // rfind with position 0 tests how the answer begins. Only a 331 asks for a password, so after
    // a 530 or 421 to USER no PASS may follow.
    EXPECT_EQ(passSent, std::string(c.user).rfind("331", 0) == 0) << "a refused user name is sent no password";
    // A successful login leaves no server reply behind and there is no problem to tell, so the
    // text checks are skipped.
    if (c.code == net::kOk) {
      EXPECT_EQ(session.ServerReply(), u"");
      continue;
    }
    EXPECT_EQ(text::ToUtf8(session.ServerReply()), c.line);
    const std::u16string told = SharingServerProblem(rc, session.ServerReply());
    EXPECT_EQ(told.substr(0, c.reason.size()), c.reason) << text::ToUtf8(told);
    const std::u16string tail = u"（サーバーの応答：" + text::FromUtf8(c.line) + u"）";
    // This has to stop the test before the next line: with a shorter text the unsigned subtraction
    // would wrap and substr would throw.
    ASSERT_GE(told.size(), tail.size());
    EXPECT_EQ(told.substr(told.size() - tail.size()), tail) << text::ToUtf8(told);
  }
}

}  // namespace
}  // namespace settings
