// One inbox, both forms: the local FTP server and a mapped drive letter run
// the same table of operations; then what each form does when its server
// or folder is not there.
#include "loans/messages/inbox_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "loans/messages/message_files.h"
#include "platform/fs/files.h"
#include "platform/net/net_result.h"
#include "platform/text/unicode.h"
#include "runtime/services/operation_log.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace loans {
namespace {

namespace sfs = std::filesystem;

// Gives each test a temporary drive with two places for an inbox: the directory an FTP server
// serves, and the host directory behind the letter S:. The tests prepare and check files there
// directly, so a transport's result is not judged by the transport itself.
class InboxForms : public ::testing::Test {
 protected:
  InboxForms() {
    ftpRoot = drive.Root() / "ftp";
    sfs::create_directories(ftpRoot);
    share = drive.AddDrive(u"S:");
  }
  // The password is a parameter so that a test can also log in with a wrong one.
  settings::SharingServerValues Server(const testkit::LocalFtpServer& server, const char16_t* password) const {
    settings::SharingServerValues v;
    v.ftp = true;
    v.ftpServer = server.HostPort();
    v.ftpUser = u"bx41";
    v.ftpPassword = password;
    return v;
  }

  testkit::TempDrive drive;
  sfs::path ftpRoot, share;
};

TEST_F(InboxForms, BothFormsListFetchDeleteMakeAndPutTheSameWay) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  struct Form {
    const char* name;
    std::unique_ptr<InboxTransport> inbox;
    sfs::path folder;  // the inbox on the host
  };
  // The FTP form is given its whole folder, base included, while the drive form builds Message/123
  // from the letter and the school. Each row therefore names the host directory where its files
  // must appear.
  Form forms[] = {{"ftp", FtpInbox(Server(server, u"pw"), u"north/Message/123"), ftpRoot / "north/Message/123"},
                  {"drive", DriveInbox(u"S", u"123"), share / "Message/123"}};
  for (Form& f : forms) {
    SCOPED_TRACE(f.name);
    InboxTransport& inbox = *f.inbox;
    ASSERT_EQ(inbox.Open(), 0);
    std::vector<InboxEntry> entries;
    EXPECT_EQ(inbox.MakeFolder(), 0);
    ASSERT_TRUE(sfs::is_directory(f.folder));
    EXPECT_EQ(inbox.List(entries), 0);
    EXPECT_TRUE(entries.empty());

    // The length 6 is given because the text holds zero bytes, which would end it early: FF FE,
    // then "a" and "b" in UTF-16LE. The literal is split after \xFE because the following "a"
    // would otherwise be read as a further hex digit.
    testkit::PutHostBytes(f.folder / "045241108164209M.txt", std::string("\xFF\xFE" "a\0b\0", 6));
    // A folder ending in .txt looks like a message by name, so only the entry's folder flag tells
    // them apart.
    sfs::create_directories(f.folder / "sub.txt");
    ASSERT_EQ(inbox.List(entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    for (const InboxEntry& e : entries) EXPECT_EQ(e.folder, e.name == u"sub.txt");

    std::string bytes;
    EXPECT_EQ(inbox.Fetch(u"045241108164209M.txt", bytes), 0);
    EXPECT_EQ(bytes, testkit::HostBytes(f.folder / "045241108164209M.txt"));
    EXPECT_EQ(inbox.Fetch(u"missing.txt", bytes), kInboxFailed);
    // A name that climbs out of the inbox fails with the same code as a missing file.
    EXPECT_EQ(inbox.Fetch(u"..\\x.txt", bytes), kInboxFailed);
    EXPECT_EQ(inbox.Delete(u"045241108164209M.txt"), 0);
    EXPECT_FALSE(sfs::exists(f.folder / "045241108164209M.txt"));

    std::u16string placed;
    // The chooser is handed the names already present and answers with the name to use, or an
    // empty one when its only candidate is taken.
    const auto exact = [](const std::vector<std::u16string>& present) {
      for (const std::u16string& n : present)
        if (n == u"045241108164209M.txt") return std::u16string();
      return std::u16string(u"045241108164209M.txt");
    };
    EXPECT_EQ(inbox.PutNew("hello", exact, placed), 0);
    EXPECT_EQ(placed, u"045241108164209M.txt");
    EXPECT_EQ(testkit::HostBytes(f.folder / "045241108164209M.txt"), "hello");
    // The first put left the name in the folder, so the chooser now answers empty; the put must
    // fail and "hello" must survive.
    EXPECT_EQ(inbox.PutNew("again", exact, placed), kInboxFailed) << "never over another";
    EXPECT_EQ(testkit::HostBytes(f.folder / "045241108164209M.txt"), "hello");
    inbox.Close();
  }
  EXPECT_FALSE(drive.Exists(kUploadStaging)) << "the staging file goes after the upload";
}

TEST_F(InboxForms, AServerOrDriveThatIsNotThereGivesTheConnectionCode) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  EXPECT_EQ(FtpInbox(Server(server, u"wrong"), u"Message/045")->Open(), kInboxNoConnection);
  testkit::RefusingPort refusing;
  settings::SharingServerValues gone = Server(server, u"pw");
  const std::string port = std::to_string(refusing.Port());
  // The port's digits are ASCII, so widening them one by one gives the right text.
  gone.ftpServer = u"127.0.0.1:" + std::u16string(port.begin(), port.end());
  EXPECT_EQ(FtpInbox(gone, u"Message/045")->Open(), kInboxNoConnection);
  EXPECT_EQ(DriveInbox(u"Q", u"045")->Open(), kInboxNoConnection);
  EXPECT_EQ(DriveInbox(u"", u"045")->Open(), kInboxNoConnection);
  drive.AddDrive(u"T:", false);
  EXPECT_EQ(DriveInbox(u"T", u"045")->Open(), kInboxNoConnection);
}

TEST_F(InboxForms, AFolderInTheNameOfTheNewFileOnTheDriveFailsThePut) {
  std::unique_ptr<InboxTransport> inbox = DriveInbox(u"S", u"045");
  ASSERT_EQ(inbox->Open(), 0);
  ASSERT_EQ(inbox->MakeFolder(), 0);
  sfs::create_directories(share / "Message/045/123241108164209M.txt");
  std::u16string placed;
  // This chooser ignores the listing and insists on the taken name, so the collision is met when
  // the file is created and not while choosing.
  const auto always = [](const std::vector<std::u16string>&) { return std::u16string(u"123241108164209M.txt"); };
  EXPECT_EQ(inbox->PutNew("x", always, placed), kInboxFailed);
  EXPECT_TRUE(sfs::is_directory(share / "Message/045/123241108164209M.txt"));
}

// A receive box whose every numbered name for the message is blocked by a
// dangling link: the receive ends, the message stays in the inbox for the
// next receive, and the failure is logged.
TEST_F(InboxForms, AReceiveBoxBlockedPastTheBoundEndsTheReceiveAndKeepsTheMessage) {
  const std::u16string name = u"045241108164209M.txt";
  testkit::PutHostBytes(share / "Message/045" / "045241108164209M.txt", "body");
  testkit::PutHostBytes(share / "Message/045" / "045241108164210M.txt", "other");
  ASSERT_TRUE(EnsureBox(kReceiveBox));
  const sfs::path box = drive.Host(kReceiveBox);
  // Takes every name a placing may try: the plain one for n = 1, then 045241108164209_2M.txt up to
  // 045241108164209_1000M.txt. One link fewer would leave a free name and the message would be
  // placed.
  for (int n = 1; n <= kPlaceTries; ++n) {
    const std::u16string blocked = n == 1 ? name : NumberedName(name, n);
    // The link's target does not exist, so a check that follows links finds no file, yet the name
    // is still occupied for a new one.
    sfs::create_symlink(drive.Root() / "nowhere", box / sfs::path(std::string(blocked.begin(), blocked.end())));
  }
  sfs::create_directories(drive.Host(runtime::kLogFolder));
  runtime::OperationLog log;
  runtime::LogEnvironment env;
  env.LogLevel = 3;
  env.LogFieldMask = u"111111111";
  env.menuText = u"45";
  // The log's file name follows this date: the test reads 20241108.log below.
  env.logDate = u"20241108";
  log.SetEnvironment(env);

  std::unique_ptr<InboxTransport> inbox = DriveInbox(u"S", u"045");
  ASSERT_EQ(inbox->Open(), 0);
  const ReceiveCount count = ReceiveInto(*inbox, true, &log);
  // Both messages count as found; one fails and one is placed, so a blocked name does not stop the
  // rest of the receive.
  EXPECT_EQ(count.found, 2);
  EXPECT_EQ(count.failed, 1);
  EXPECT_EQ(count.placed, 1) << "the other message still comes in";
  EXPECT_EQ(testkit::HostBytes(share / "Message/045" / "045241108164209M.txt"), "body");
  // A placed message leaves the inbox, while the failed one above keeps its bytes there.
  EXPECT_FALSE(sfs::exists(share / "Message/045" / "045241108164210M.txt"));
  const std::u16string logged = drive.ReadCp932(u"\\BXGYO\\BXLGS41\\20241108.log");
  EXPECT_NE(logged.find(u"メッセージ受信失敗"), std::u16string::npos);
  EXPECT_NE(logged.find(name), std::u16string::npos);
}

// An inbox whose listing fails with a network code, and that counts what
// is asked of it after that.
class FailingList : public InboxTransport {
 public:
  explicit FailingList(int code) : code_(code) {}
  int Open() override { return 0; }
  void Close() override {}
  // The listing itself reports only the general failure; the reason is available through LastError
  // alone, which the receive has to consult.
  int List(std::vector<InboxEntry>& entries) override {
    entries.clear();
    return kInboxFailed;
  }
  // The comma operator counts the call first and then returns the failure. The other counted
  // operations do the same.
  int Fetch(std::u16string_view, std::string&) override { return ++asked, kInboxFailed; }
  int64_t SizeOf(std::u16string_view) override { return ++asked, -1; }
  int Delete(std::u16string_view) override { return ++asked, kInboxFailed; }
  int FetchServerFile(std::u16string_view, std::u16string_view, std::string&) override { return ++asked, kInboxFailed; }
  int MakeFolder() override { return ++asked, kInboxFailed; }
  int PutNew(std::string_view, const NameChooser&, std::u16string&) override { return ++asked, kInboxFailed; }
  std::u16string Folder() const override { return u"north/Message/123"; }
  int LastError() const override { return code_; }
  int asked = 0;

 private:
  int code_;
};

// A listing the server refuses for its reach (login, certificate, time,
// data connection) is told by its code; an inbox folder not there yet is
// an empty inbox. Nothing more is asked either way.
TEST(ReceiveInto, AListingTheServerCannotGiveIsToldByItsCode) {
  // The first four codes must come back unchanged in unreadable; the last two must give 0, as for
  // an inbox without messages.
  const struct {
    int code;
    int unreadable;
  } kCases[] = {
      {net::kLoginFailed, net::kLoginFailed}, {net::kSecurity, net::kSecurity}, {net::kTimeOut, net::kTimeOut},
      {net::kTransfer, net::kTransfer},       {net::kRefused, 0},               {net::kNoSuchFile, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    FailingList inbox(c.code);
    const ReceiveCount count = ReceiveInto(inbox, true);
    EXPECT_EQ(count.unreadable, c.unreadable);
    EXPECT_EQ(count.found, 0);
    // Zero also rules out an attempt to make the missing folder.
    EXPECT_EQ(inbox.asked, 0);
  }
}

}  // namespace
}  // namespace loans

namespace loans {
namespace {

// Counts the fetches made through it; everything else goes to the inbox.
class CountingInbox : public InboxTransport {
 public:
  explicit CountingInbox(std::unique_ptr<InboxTransport> inner) : inner_(std::move(inner)) {}
  int Open() override { return inner_->Open(); }
  void Close() override { inner_->Close(); }
  int List(std::vector<InboxEntry>& entries) override { return inner_->List(entries); }
  int Fetch(std::u16string_view name, std::string& bytes) override {
    // The name is recorded before the call is passed on, so a fetch that fails or is refused for
    // its size counts too.
    fetched.emplace_back(name);
    return inner_->Fetch(name, bytes);
  }
  int64_t SizeOf(std::u16string_view name) override { return inner_->SizeOf(name); }
  int Delete(std::u16string_view name) override { return inner_->Delete(name); }
  int FetchServerFile(std::u16string_view p, std::u16string_view t, std::string& b) override {
    return inner_->FetchServerFile(p, t, b);
  }
  int MakeFolder() override { return inner_->MakeFolder(); }
  int PutNew(std::string_view b, const NameChooser& c, std::u16string& p) override { return inner_->PutNew(b, c, p); }
  std::u16string Folder() const override { return inner_->Folder(); }
  int LastError() const override { return inner_->LastError(); }
  std::vector<std::u16string> fetched;

 private:
  std::unique_ptr<InboxTransport> inner_;
};

// A message past the bound of a message file, on the drive and on the
// server: the first receive tells it (name and size) and leaves it, every
// later receive skips it without fetching it; the others come in. Nothing
// is written beside it in the inbox; once it is gone from the inbox the
// terminal forgets it.
TEST_F(InboxForms, AnOversizedMessageIsToldOnceAndNeverFetchedAgain) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  const std::u16string big = u"045241108164209M.txt";
  // One byte past the bound, 4194305, the smallest size that must be turned away.
  const int64_t bigSize = fs::kMessageFileLimit + 1;
  struct Form {
    const char* name;
    // A function and not a transport, because every round opens a new one. What the terminal knows
    // in round 1 can then come only from the list file.
    std::function<std::unique_ptr<InboxTransport>()> make;
    sfs::path folder;
  };
  const Form forms[] = {
      {"drive", [] { return DriveInbox(u"S", u"045"); }, share / "Message/045"},
      {"ftp", [&] { return FtpInbox(Server(server, u"pw"), u"north/Message/045"); }, ftpRoot / "north/Message/045"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    // Both forms use the same small names and bytes. Without an emptied box, the second form's
    // messages would count as already there and placed would be 0.
    sfs::remove_all(drive.Host(kReceiveBox));
    ASSERT_TRUE(EnsureBox(kReceiveBox));
    sfs::create_directories(form.folder);
    {
      // The inner scope closes the stream, so all bytes are on disk before the first receive.
      std::ofstream out(form.folder / "045241108164209M.txt", std::ios::binary);
      out << std::string(static_cast<size_t>(bigSize), 'x');
    }
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      // Each round adds a message with a new stamp, 045241108164310M.txt in round 0, then
      // ...311M.txt and ...312M.txt, so each receive has exactly one to place.
      testkit::PutHostBytes(form.folder / ("0452411081643" + std::to_string(10 + round) + "M.txt"), "small");
      CountingInbox inbox(form.make());
      ASSERT_EQ(inbox.Open(), 0);
      const ReceiveCount count = ReceiveInto(inbox, true);
      inbox.Close();
      EXPECT_EQ(count.placed, 1);
      // The big message and this round's small one; the earlier small ones left the inbox when
      // they were placed.
      EXPECT_EQ(count.found, 2);
      const bool first = round == 0;
      ASSERT_EQ(count.oversized.size(), first ? 1u : 0u);
      if (first) {
        EXPECT_EQ(count.oversized[0].name, big);
        EXPECT_EQ(count.oversized[0].size, bigSize);
      }
      EXPECT_EQ(count.skipped, first ? 0 : 1);
      // The big message is asked for once, in the first round; later rounds must recognise it by
      // name before any fetch.
      EXPECT_EQ(std::count(inbox.fetched.begin(), inbox.fetched.end(), big), first ? 1 : 0);
      EXPECT_TRUE(sfs::exists(form.folder / "045241108164209M.txt"));
    }
    // Nothing but the big message stays in the inbox: no mark beside it.
    EXPECT_EQ(std::distance(sfs::directory_iterator(form.folder), sfs::directory_iterator()), 1);
    sfs::remove(form.folder / "045241108164209M.txt");
    // The inbox is now empty, so this receive drops the last remembered name, and an empty list is
    // deleted rather than written empty. The next form thus starts without a list.
    CountingInbox after(form.make());
    ASSERT_EQ(after.Open(), 0);
    (void)ReceiveInto(after, true);
    after.Close();
    EXPECT_FALSE(fs::FileExists(kOversizedListPath)) << "forgotten once gone from the inbox";
  }
  const OversizedMessage m{big, bigSize};
  // The sender's name is passed in separately, since the message record holds only the file name
  // and size.
  const std::u16string told = OversizedText(m, u"東小学校");
  for (std::u16string_view part : {u"東小学校", u"045241108164209M.txt", u"4194305 バイト", u"4MB"})
    EXPECT_NE(told.find(part), std::u16string::npos) << text::ToUtf8(std::u16string(part));
}

}  // namespace
}  // namespace loans
