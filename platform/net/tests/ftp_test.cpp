/*
 * Exercises FtpSession against a local test server on a temporary folder, looking at the files on
 * both sides as well as at the result codes. FtpTest repeats its cases for active and passive data
 * connections, with and without MLSD; FtpConnectTest and the plain tests leave connecting to the
 * test bodies. Where a server is used, the drive comes first, then the server rooted in it, then
 * the session. Several failing transfers are followed by a check that the old file is still whole
 * and that no temporary stays beside it.
 */
#include "platform/net/ftp.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "platform/net/tests/host_files.h"
#include "platform/proc/tests/proc_fixture.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace {

using net::FtpEntry;
using net::FtpMode;
using net::FtpSession;

using net::testing::ReadHostFile;
using net::testing::WriteHostFile;

// Sorting makes the comparison independent of the order in which the server lists the folder;
// char16_t code units decide, so ASCII names come before Japanese ones.
std::vector<std::pair<std::u16string, bool>> Sorted(const std::vector<FtpEntry>& entries) {
  std::vector<std::pair<std::u16string, bool>> out;
  for (const auto& e : entries) out.emplace_back(e.name, e.folder);
  std::sort(out.begin(), out.end());
  return out;
}

// Binary bytes that a text-mode transfer would change.
const std::string kProgram = std::string("MZ\0\r\n\n\r\x1a\xff\x82\xa0", 11) + std::string(200000, '\x90');

struct ServerKind {
  const char* name;
  FtpMode mode;
  bool mlsd;
};
void PrintTo(const ServerKind& kind, std::ostream* os) { *os << kind.name; }

class FtpTest : public ::testing::TestWithParam<ServerKind> {
 protected:
  // An ASSERT that fails in SetUp keeps the test body from running, so the cases can take a
  // logged-in session for granted.
  void SetUp() override {
    std::filesystem::create_directories(Root());
    // The server refuses the other mode's data connections.
    testkit::LocalFtpServer::Options only;
    // With mlsd off, List has to get by with LIST, so the listing test covers both parsers.
    only.mlsd = GetParam().mlsd;
    only.active = GetParam().mode == FtpMode::kActive;
    only.passive = GetParam().mode == FtpMode::kPassive;
    // The blank and the colon in the password must reach the server unchanged for the login at the
    // end of SetUp to work.
    server_ = std::make_unique<testkit::LocalFtpServer>(Root(), "school", "pa ss:word", only);
    ASSERT_TRUE(server_->Running()) << server_->Error();
    options_.mode = GetParam().mode;
    options_.connectTimeoutMs = 5000;
    options_.receiveTimeoutMs = 5000;
    ASSERT_EQ(session_.Connect(server_->HostPort(), u"school", u"pa ss:word", options_), net::kOk);
  }
  std::filesystem::path Root() const { return drive_.Root() / "ftp"; }
  std::filesystem::path Local(const char* name) const { return drive_.Root() / "C" / "BX41TMP" / name; }

  // Members are destroyed from the last to the first: the session goes before its server, and the
  // drive whose folder is served goes last.
  testkit::TempDrive drive_;
  std::unique_ptr<testkit::LocalFtpServer> server_;
  net::FtpOptions options_;
  FtpSession session_;
};

TEST_P(FtpTest, PutThenGetRoundTripsBytesExactly) {
  WriteHostFile(Local("bx41start"), kProgram);
  std::filesystem::create_directories(Root() / "group1" / "KousinBin");
  ASSERT_EQ(session_.PutFromHost(Local("bx41start"), u"group1/KousinBin/bx41start"), net::kOk);
  EXPECT_TRUE(ReadHostFile(Root() / "group1" / "KousinBin" / "bx41start") == kProgram);

  // With the local copy gone, the bytes compared below can have come from the server alone.
  std::filesystem::remove(Local("bx41start"));
  ASSERT_EQ(session_.GetToHost(u"group1/KousinBin/bx41start", Local("bx41start")), net::kOk);
  EXPECT_TRUE(ReadHostFile(Local("bx41start")) == kProgram);
}

TEST_P(FtpTest, GetOverwritesAndKeepsEmptyFiles) {
  WriteHostFile(Root() / "env" / "tiiki.txt", "1,北区\r\n");
  WriteHostFile(Root() / "env" / "empty.txt", "");
  // The old copy has 33 bytes and the new one 10, so writing over it without cutting it short
  // would leave a tail.
  WriteHostFile(Local("tiiki.txt"), "an older, longer copy of the list");
  EXPECT_EQ(session_.GetToHost(u"env/tiiki.txt", Local("tiiki.txt")), net::kOk);
  EXPECT_EQ(ReadHostFile(Local("tiiki.txt")), "1,北区\r\n");
  // Blanks, "%" and Japanese go into the address encoded and reach the server as UTF-8.
  WriteHostFile(Root() / "env" / "地域 100%.txt", "encoded");
  EXPECT_EQ(session_.GetToHost(u"env/地域 100%.txt", Local("regions.txt")), net::kOk);
  EXPECT_EQ(ReadHostFile(Local("regions.txt")), "encoded");
  // An empty file is a success with nothing received, and must still appear locally with size 0.
  EXPECT_EQ(session_.GetToHost(u"env/empty.txt", Local("empty.txt")), net::kOk);
  EXPECT_TRUE(std::filesystem::exists(Local("empty.txt")));
  EXPECT_EQ(std::filesystem::file_size(Local("empty.txt")), 0u);
}

TEST_P(FtpTest, MissingServerFileFailsAndLeavesTheLocalFile) {
  WriteHostFile(Local("123.txt"), "kept");
  EXPECT_EQ(session_.GetToHost(u"KousinBin/123.txt", Local("123.txt")), net::kNoSuchFile);
  EXPECT_EQ(ReadHostFile(Local("123.txt")), "kept");
  EXPECT_EQ(session_.GetToHost(u"KousinBin/456.txt", Local("456.txt")), net::kNoSuchFile);
  EXPECT_FALSE(std::filesystem::exists(Local("456.txt")));
  std::vector<std::string> left;
  // Local("x") serves just to reach its folder; finding 123.txt alone there shows that neither
  // failed get left a temporary.
  for (const auto& e : std::filesystem::directory_iterator(Local("x").parent_path())) {
    left.push_back(e.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"123.txt"});
  // The session goes on after a refusal.
  WriteHostFile(Root() / "test.txt", "ok");
  EXPECT_EQ(session_.GetToHost(u"test.txt", Local("test.txt")), net::kOk);
}

// A server that answers SIZE with 550 for every file: a file it has still
// comes, within its bound, and a missing one is told by RETR's own answer.
TEST(FtpSizeRefused, AFileStillComesAndAMissingOneIsToldInTheWordsOfRetr) {
  testkit::TempDrive drive;
  const std::filesystem::path root = drive.Root() / "ftp";
  WriteHostFile(root / "env" / "test.txt", "test");
  WriteHostFile(root / "env" / "big.txt", std::string(5000, 'b'));
  testkit::LocalFtpServer::Options options;
  options.sizeRefused = true;
  testkit::LocalFtpServer server(root, "school", "secret", options);
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpSession session;
  ASSERT_EQ(session.Connect(server.HostPort(), u"school", u"secret"), net::kOk);
  const std::filesystem::path local = drive.Root() / "C" / "BX41TMP" / "test.txt";
  std::filesystem::create_directories(local.parent_path());
  ASSERT_EQ(session.GetToHost(u"env/test.txt", local), net::kOk);
  EXPECT_EQ(ReadHostFile(local), "test");
  EXPECT_EQ(session.ServerReply(), u"");
  // SIZE gives no length here, yet the 5000 bytes must still run into the cap of 4096 and leave
  // the earlier local file in place.
  EXPECT_EQ(session.GetToHost(u"env/big.txt", local, 4096), net::kTooLarge);
  EXPECT_EQ(ReadHostFile(local), "test");
  EXPECT_EQ(session.GetToHost(u"env/none.txt", local), net::kNoSuchFile);
  EXPECT_EQ(ReadHostFile(local), "test");
  EXPECT_EQ(session.ServerReply().substr(0, 4), u"550 ");
  // Both SIZE and RETR answer 550 for a missing file, so the text is compared to tell whose words
  // were kept.
  EXPECT_NE(session.ServerReply(), u"550 Could not get file size.");
}

TEST_P(FtpTest, ListTellsFoldersFromFiles) {
  WriteHostFile(Root() / "KousinBin" / "bx41menu", "m");
  WriteHostFile(Root() / "KousinBin" / "read me.txt", "r");
  WriteHostFile(Root() / "KousinBin" / "利用校.txt", "u");
  std::filesystem::create_directories(Root() / "KousinBin" / "old");
  std::vector<FtpEntry> entries;
  ASSERT_EQ(session_.List(u"KousinBin", entries), net::kOk);
  const std::vector<std::pair<std::u16string, bool>> expected = {
      {u"bx41menu", false}, {u"old", true}, {u"read me.txt", false}, {u"利用校.txt", false}};
  EXPECT_EQ(Sorted(entries), expected);

  // An empty path means the folder the login starts in; here it holds just KousinBin.
  ASSERT_EQ(session_.List(u"", entries), net::kOk);
  EXPECT_EQ(Sorted(entries), (std::vector<std::pair<std::u16string, bool>>{{u"KousinBin", true}}));

  std::filesystem::create_directories(Root() / "empty");
  ASSERT_EQ(session_.List(u"empty/", entries), net::kOk);
  EXPECT_TRUE(entries.empty());

  // List must empty the vector even when it fails, or a caller would take old entries for the
  // folder's contents.
  entries.push_back({u"stale", false});
  EXPECT_EQ(session_.List(u"no-such-folder", entries), net::kRefused);
  EXPECT_TRUE(entries.empty());
}

TEST_P(FtpTest, CreateFolderRefusesOneThatExists) {
  ASSERT_EQ(session_.CreateFolder(u"data"), net::kOk);
  ASSERT_EQ(session_.CreateFolder(u"data/00"), net::kOk);
  EXPECT_TRUE(std::filesystem::is_directory(Root() / "data" / "00"));
  EXPECT_EQ(session_.CreateFolder(u"data"), net::kRefused);       // counted as failed by callers
  EXPECT_EQ(session_.CreateFolder(u"nope/01/02"), net::kRefused);  // no parents are made
  EXPECT_FALSE(std::filesystem::exists(Root() / "nope"));
}

TEST_P(FtpTest, DeleteRemovesOnlyThatFile) {
  WriteHostFile(Root() / "Message" / "a.txt", "a");
  WriteHostFile(Root() / "Message" / "b.txt", "b");
  EXPECT_EQ(session_.DeleteFile(u"Message/a.txt"), net::kOk);
  EXPECT_FALSE(std::filesystem::exists(Root() / "Message" / "a.txt"));
  EXPECT_TRUE(std::filesystem::exists(Root() / "Message" / "b.txt"));
  // A missing file is kRefused here; kNoSuchFile is what a get returns for it.
  EXPECT_EQ(session_.DeleteFile(u"Message/a.txt"), net::kRefused);
}

TEST_P(FtpTest, WindowsPathsGoThroughTheDriveMap) {
  WriteHostFile(Root() / "env" / "user.txt", "12,東小学校,2,北区\r\n");
  std::filesystem::create_directories(Local("x").parent_path());
  // The path is given in lower case while the folder on the host is BX41TMP, so the drive map has
  // to match names without regard to case.
  EXPECT_EQ(session_.Get(u"env/user.txt", u"C:\\bx41tmp\\down_user.txt"), net::kOk);
  EXPECT_EQ(ReadHostFile(Local("down_user.txt")), "12,東小学校,2,北区\r\n");
  EXPECT_EQ(session_.Put(u"C:\\BX41TMP\\down_user.txt", u"env/user2.txt"), net::kOk);
  EXPECT_EQ(ReadHostFile(Root() / "env" / "user2.txt"), "12,東小学校,2,北区\r\n");
  EXPECT_EQ(session_.Get(u"env/user.txt", u"Q:\\x.txt"), net::kLocalFile);
  // The local file is missing; no empty env/none.txt may appear on the server because of it.
  EXPECT_EQ(session_.Put(u"C:\\BX41TMP\\none.txt", u"env/none.txt"), net::kLocalFile);
  EXPECT_FALSE(std::filesystem::exists(Root() / "env" / "none.txt"));
}

TEST_P(FtpTest, PathsThatWouldSmuggleACommandAreRefused) {
  WriteHostFile(Root() / "keep.txt", "k");
  WriteHostFile(Local("up.txt"), "u");
  std::vector<FtpEntry> entries;
  // FTP commands end at CR LF, so sent as it stands this path would make the server read "DELE
  // keep.txt" as a command of its own; keep.txt serves to show that nothing of the kind arrived.
  const std::u16string bad = u"x\r\nDELE keep.txt";
  EXPECT_EQ(session_.CreateFolder(bad), net::kBadAddress);
  EXPECT_EQ(session_.DeleteFile(bad), net::kBadAddress);
  EXPECT_EQ(session_.GetToHost(bad, Local("g.txt")), net::kBadAddress);
  EXPECT_EQ(session_.PutFromHost(Local("up.txt"), bad), net::kBadAddress);
  EXPECT_EQ(session_.List(bad, entries), net::kBadAddress);
  // The length 10 is needed to keep the null and the "x" in the string; without it the constructor
  // would stop at "keep.txt".
  EXPECT_EQ(session_.DeleteFile(std::u16string(u"keep.txt\0x", 10)), net::kBadAddress);
  EXPECT_TRUE(std::filesystem::exists(Root() / "keep.txt"));
}

// Each kind's name becomes part of the test names, as in
// Modes/FtpTest.DeleteRemovesOnlyThatFile/Passive, so the names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, FtpTest,
                         ::testing::Values(ServerKind{"Active", FtpMode::kActive, true},
                                           ServerKind{"Passive", FtpMode::kPassive, true},
                                           ServerKind{"ActiveListOnly", FtpMode::kActive, false},
                                           ServerKind{"PassiveListOnly", FtpMode::kPassive, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using net::testing::NamesIn;

// Uploads replace a file only whole: every way one can go wrong leaves the
// old server file and no temporary beside it.
TEST(FtpUploadTest, AnUploadReplacesTheOldFileOnlyWhenItCameWhole) {
  const std::string oldList = "1,北区\r\n2,南区\r\n";
  struct Case {
    const char* name;
    size_t bytes;
    testkit::LocalFtpServer::Options server;
    bool replaced;
  };
  testkit::LocalFtpServer::Options cutSmall, cutLarge, noRename, noSize, noReplace;
  // The server drops the data connection after half the bytes and calls
  // the transfer complete: a small file is all sent by then (the size
  // check catches it), a large one is not (the transfer fails).
  cutSmall.cutUploadsAfter = 32 << 10;
  cutLarge.cutUploadsAfter = 4 << 20;
  noRename.refuse = {"RNFR"};
  // Without SIZE the stored length cannot be compared, and the upload must still go through.
  noSize.refuse = {"SIZE"};
  // Here the server will not rename onto an existing file, so the old one has to make way before
  // the new one can take its name.
  noReplace.replaceOnRename = false;
  const Case cases[] = {
      {"cut half-way, small", 64 << 10, cutSmall, false},
      {"cut half-way, large", 8 << 20, cutLarge, false},
      {"rename refused", 1000, noRename, false},
      {"a server without SIZE", 1000, noSize, true},
      {"a server that renames onto no file", 1000, noReplace, true},
      {"a plain server", 1000, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDrive drive;
    const std::filesystem::path root = drive.Root() / "ftp";
    WriteHostFile(root / "group1" / "env" / "user.txt", oldList);
    testkit::LocalFtpServer server(root, "school", "secret", c.server);
    ASSERT_TRUE(server.Running()) << server.Error();
    FtpSession session;
    ASSERT_EQ(session.Connect(server.HostPort(), u"school", u"secret"), net::kOk);
    std::string bytes(c.bytes, 'x');
    // Every seventh byte becomes a digit, 0, 7, 4, 1, 8 and so on, so that bytes lost or moved
    // inside the run of "x" show up in the comparison.
    for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = char('0' + i % 10);
    const std::filesystem::path local = drive.Root() / "C" / "BX41TMP" / "user.txt";
    WriteHostFile(local, bytes);

    const int rc = session.PutFromHost(local, u"group1/env/user.txt");
    // Just success or failure is compared; the exact code is left open and put into the failure
    // message by name.
    EXPECT_EQ(rc == net::kOk, c.replaced) << net::ErrorName(rc);
    EXPECT_TRUE(ReadHostFile(root / "group1" / "env" / "user.txt") == (c.replaced ? bytes : oldList));
    EXPECT_EQ(NamesIn(root / "group1" / "env"), std::vector<std::string>{"user.txt"});
  }
}

// Starts the server but leaves Connect to the tests, since the way a connection is made or ended
// is part of what they check.
class FtpConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(drive_.Root() / "ftp");
    server_ = std::make_unique<testkit::LocalFtpServer>(drive_.Root() / "ftp", "school", "secret");
    ASSERT_TRUE(server_->Running()) << server_->Error();
  }
  testkit::TempDrive drive_;
  std::unique_ptr<testkit::LocalFtpServer> server_;
};

TEST_F(FtpConnectTest, ANewFileTakesTheNameChosenFromTheListingJustBefore) {
  const std::filesystem::path inbox = drive_.Root() / "ftp" / "Message" / "041";
  WriteHostFile(inbox / "007msg240305091500Q.txt", "first");
  const std::filesystem::path local = drive_.Root() / "request.txt";
  WriteHostFile(local, "second");
  FtpSession session;
  ASSERT_EQ(session.Connect(server_->HostPort(), u"school", u"secret"), net::kOk);
  std::vector<std::u16string> seen;
  // Returns the first of two candidate names that the listing does not hold, or an empty string
  // when both are taken; it also records the names it was shown.
  const auto firstFree = [&](const std::vector<FtpEntry>& entries) -> std::u16string {
    for (const FtpEntry& e : entries) seen.push_back(e.name);
    for (std::u16string name : {u"007msg240305091500Q.txt", u"007msg240305091501Q.txt"}) {
      if (std::none_of(entries.begin(), entries.end(), [&](const FtpEntry& e) { return e.name == name; }))
        return name;
    }
    return {};
  };
  std::u16string placed;
  // The listing already holds 007msg240305091500Q.txt, so the chooser moves on to the name ending
  // in 501Q, and the first file must keep its contents.
  ASSERT_EQ(session.PutNewFromHost(local, u"Message/041", firstFree, placed), net::kOk);
  EXPECT_EQ(placed, u"007msg240305091501Q.txt");
  EXPECT_NE(std::find(seen.begin(), seen.end(), u"007msg240305091500Q.txt"), seen.end());
  EXPECT_EQ(ReadHostFile(inbox / "007msg240305091500Q.txt"), "first");
  EXPECT_EQ(ReadHostFile(inbox / "007msg240305091501Q.txt"), "second");

  // No free name: nothing placed, no temporary left.
  EXPECT_EQ(session.PutNewFromHost(local, u"Message/041", firstFree, placed), net::kRefused);
  // Both names are taken by now, the chooser returned an empty string, and placed must not keep
  // the name of the earlier upload.
  EXPECT_EQ(placed, u"");
  // The chosen name has to be a plain file name in the folder; one that climbs out with "../" is a
  // bad address.
  const auto bad = [](const std::vector<FtpEntry>&) { return std::u16string(u"../up.txt"); };
  EXPECT_EQ(session.PutNewFromHost(local, u"Message/041", bad, placed), net::kBadAddress);
  EXPECT_EQ(NamesIn(inbox), (std::vector<std::string>{"007msg240305091500Q.txt", "007msg240305091501Q.txt"}));
}

TEST_F(FtpConnectTest, ConnectFailuresAreTold) {
  testkit::RefusingPort refusing;
  testkit::SilentPort silent;
  auto at = [](int port) {
    std::string t = "127.0.0.1:" + std::to_string(port);
    return std::u16string(t.begin(), t.end());
  };
  struct Case {
    const char* name;
    std::u16string host;
    std::u16string user;
    std::u16string password;
    int error;
    // 300 ms serves the cases that need no answer from a server; the two refused logins set 10000
    // so that a slow reply is not mistaken for a time-out.
    long timeoutMs = 300;
  };
  const Case cases[] = {
      {"wrong password", server_->HostPort(), u"school", u"wrong", net::kLoginFailed, 10000},
      {"unknown user", server_->HostPort(), u"nobody", u"secret", net::kLoginFailed, 10000},
      {"refused", at(refusing.Port()), u"school", u"secret", net::kNoConnection},
      {"silent", at(silent.Port()), u"school", u"secret", net::kTimeOut},
      {"empty host", u"", u"school", u"secret", net::kBadAddress},
      {"line break in user", server_->HostPort(), u"school\r\nDELE x", u"secret", net::kBadAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::FtpOptions options;
    options.receiveTimeoutMs = c.timeoutMs;
    FtpSession session;
    EXPECT_EQ(session.Connect(c.host, c.user, c.password, options), c.error);
    EXPECT_FALSE(session.Connected());
    // A refused login carries the server's own words.
    if (c.error == net::kLoginFailed) {
      EXPECT_EQ(session.ServerReply().substr(0, 4), u"530 ");
    }
    std::vector<FtpEntry> entries;
    // A failed Connect must leave the session unusable, so a later call reports kNotConnected
    // rather than trying the server.
    EXPECT_EQ(session.List(u"", entries), net::kNotConnected);
  }
}

// A server that takes the connection and never greets is given up by the
// reply bound of the default options (a few seconds), not the longer
// silence a transfer may have; the bound asserted is the fault's, far
// above the bound itself.
TEST(FtpSilentServer, TheDefaultOptionsBoundTheGreeting) {
  testkit::SilentPort silent;
  const std::string host = "127.0.0.1:" + std::to_string(silent.Port());
  const net::FtpOptions defaults;
  EXPECT_LE(defaults.replyTimeoutMs, 5000);
  EXPECT_LE(defaults.connectTimeoutMs, 5000);
  FtpSession session;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(session.Connect(std::u16string(host.begin(), host.end()), u"school", u"secret"), net::kTimeOut);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // 12000 ms leaves room above the connect and reply bounds together, at most 5000 + 5000 by the
  // checks above.
  EXPECT_LT(ms, 12000) << "held " << ms << " ms";
  EXPECT_EQ(session.ServerReply(), u"");
}

// The fixture hands the password to its server by environment; one the
// test's own environment happens to hold must not take its place.
TEST(FtpServerFixture, ThePasswordGivenIsTheOneTheServerWants) {
  testkit::TempDrive drive;
  std::filesystem::create_directories(drive.Root() / "ftp");
  // Set before the server starts, since a child process takes over the environment of that moment.
  proc::testing::ScopedEnv stray("BX41_FTP_PASSWORD", "stray");
  testkit::LocalFtpServer server(drive.Root() / "ftp", "school", "secret");
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpSession session;
  EXPECT_EQ(session.Connect(server.HostPort(), u"school", u"secret"), net::kOk);
  FtpSession stale;
  EXPECT_EQ(stale.Connect(server.HostPort(), u"school", u"stray"), net::kLoginFailed);
}

TEST_F(FtpConnectTest, CloseEndsTheSession) {
  FtpSession session;
  ASSERT_EQ(session.Connect(server_->HostPort(), u"school", u"secret"), net::kOk);
  EXPECT_TRUE(session.Connected());
  // Moving hands the live connection over; Close on the new owner then has to end it.
  FtpSession moved = std::move(session);
  EXPECT_TRUE(moved.Connected());
  moved.Close();
  EXPECT_FALSE(moved.Connected());
  // After Close nothing may reach the server, which the missing data folder confirms.
  EXPECT_EQ(moved.CreateFolder(u"data"), net::kNotConnected);
  EXPECT_FALSE(std::filesystem::exists(drive_.Root() / "ftp" / "data"));
}

// A missing port means 21, and one that is given must be a number from 1 to 65535; brackets around
// an IPv6 address stay part of the host and keep its colons from being read as the port's.
TEST(FtpHost, HostAndPortAreSplit) {
  struct Case {
    std::u16string text;
    bool ok;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {u"ftp.example.test", true, "ftp.example.test", 21},
      {u"192.168.0.10:2121", true, "192.168.0.10", 2121},
      {u"[::1]:990", true, "[::1]", 990},
      {u"[::1]", true, "[::1]", 21},
      {u"host:", false, "", 0},
      {u"host:0", false, "", 0},
      {u"host:65536", false, "", 0},
      {u"host:21a", false, "", 0},
      {u":21", false, "", 0},
      {u"", false, "", 0},
      {u"a b", false, "", 0},
      {u"user@host", false, "", 0},
      {u"host/path", false, "", 0},
      {u"host#x", false, "", 0},
      {u"[::1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    int port = 0;
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // ASSERT ends the whole test at the first wrong verdict; host and port are compared just for
    // accepted text, as their values after a refusal are left open.
    ASSERT_EQ(net::SplitFtpHost(c.text, host, port), c.ok);
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

}  // namespace
