// What a receive takes from an inbox any terminal or school can write, and
// what it leaves after a kill or a power cut: only plain files come in, the
// receive box holds them on the disk before a sender's copy goes, and a
// kill at any point leaves each message on one side at least. The memory of
// messages too large holds the entries of two boards at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "loans/messages/inbox_transport.h"
#include "loans/messages/message_files.h"
#include "loans/messages/oversized_messages.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/proc/clock.h"
#include "platform/text/unicode.h"
#include "runtime/services/lock_file.h"
#include "runtime/services/operation_log.h"
#include "runtime/services/service_profiles.h"
#include "testkit/installed_drive.h"
#include "testkit/child_program.h"
#include "testkit/durable_watch.h"
#include "testkit/special_files.h"
#include "testkit/temp_drive.h"
#include "testkit/two_processes.h"
#include "testkit/wait.h"

namespace loans::receive_test {
namespace {

namespace sfs = std::filesystem;

// Everything else goes to the inbox; `beforeFetch` and `beforeDelete` see
// each name first.
class WatchedInbox : public InboxTransport {
 public:
  explicit WatchedInbox(std::unique_ptr<InboxTransport> inner) : inner_(std::move(inner)) {}
  int Open() override { return inner_->Open(); }
  void Close() override { inner_->Close(); }
  int List(std::vector<InboxEntry>& entries) override { return inner_->List(entries); }
  int Fetch(std::u16string_view name, std::string& bytes) override {
    if (beforeFetch) beforeFetch(name);
    return inner_->Fetch(name, bytes);
  }
  int64_t SizeOf(std::u16string_view name) override { return inner_->SizeOf(name); }
  int Delete(std::u16string_view name) override {
    if (beforeDelete) beforeDelete(name);
    return inner_->Delete(name);
  }
  int FetchServerFile(std::u16string_view p, std::u16string_view t, std::string& b) override {
    return inner_->FetchServerFile(p, t, b);
  }
  int MakeFolder() override { return inner_->MakeFolder(); }
  int PutNew(std::string_view b, const NameChooser& c, std::u16string& p) override { return inner_->PutNew(b, c, p); }
  std::u16string Folder() const override { return inner_->Folder(); }
  int LastError() const override { return inner_->LastError(); }
  std::function<void(std::u16string_view)> beforeFetch, beforeDelete;

 private:
  std::unique_ptr<InboxTransport> inner_;
};

class Receive : public ::testing::Test {
 protected:
  Receive() {
    share = drive.AddDrive(u"S:");
    inbox = share / "Message/045";
    sfs::create_directories(inbox);
    sfs::create_directories(drive.Host(runtime::kLogFolder));
    runtime::LogEnvironment env;
    env.LogLevel = 3;
    env.LogFieldMask = u"111111111";
    env.menuText = u"45";
    env.logDate = u"20241108";
    log.SetEnvironment(env);
  }
  sfs::path Box() const { return drive.Host(kReceiveBox); }
  std::vector<std::string> BoxNames() const {
    std::vector<std::string> names;
    // A killed writer's temporary is no name of the box (listings pass it over).
    for (const auto& e : sfs::directory_iterator(Box()))
      if (!fs::host::IsTempName(e.path().filename().string())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::u16string Logged() const { return drive.ReadCp932(u"\\BXGYO\\BXLGS41\\20241108.log"); }

  testkit::TempDrive drive;
  sfs::path share, inbox;
  runtime::OperationLog log;
};

// Each kind of entry a writer of the inbox folder can leave: only the plain
// files are received and deleted; every other stays as it was, is logged
// once and gives nothing of what it leads to.
TEST_F(Receive, OnlyPlainFilesOfTheInboxAreReceived) {
  const sfs::path outside = drive.Root().parent_path() / (drive.Root().filename().string() + "-outside");
  testkit::PutHostBytes(outside / "secret", "outside the drive");
  testkit::PutHostBytes(share / "env/user.txt", "inside the drive");
  testkit::PutHostBytes(inbox / "045241108090000M.txt", "plain one");
  testkit::PutHostBytes(inbox / "045241108090001M.txt", "plain two");
  testkit::PutHostBytes(inbox / "045241108090002M.txt", "swapped after the listing");
  sfs::create_symlink(outside / "secret", inbox / "045241108090003M.txt");
  sfs::create_symlink(share / "env/user.txt", inbox / "045241108090004M.txt");
  sfs::create_symlink(share / "nowhere", inbox / "045241108090005M.txt");
  ASSERT_EQ(::mkfifo((inbox / "045241108090006M.txt").c_str(), 0666), 0);
  const int socket = testkit::BoundSocket(inbox / "045241108090007M.txt");
  ASSERT_NE(socket, -1);
  sfs::create_directories(inbox / "045241108090008M.txt");
  sfs::create_directory_symlink(share / "env", inbox / "045241108090009M.txt");
  ASSERT_TRUE(EnsureBox(kReceiveBox));

  WatchedInbox watched(DriveInbox(u"S", u"045"));
  watched.beforeFetch = [&](std::u16string_view name) {
    if (name != u"045241108090002M.txt") return;
    sfs::remove(inbox / "045241108090002M.txt");
    sfs::create_symlink(outside / "secret", inbox / "045241108090002M.txt");
  };
  ASSERT_EQ(watched.Open(), 0);
  const ReceiveCount count = ReceiveInto(watched, true, &log);
  ::close(socket);

  EXPECT_EQ(count.placed, 2);
  EXPECT_EQ(count.failed, 6) << "the links, the pipe and the socket; no folder";
  EXPECT_EQ(BoxNames(), (std::vector<std::string>{"045241108090000M.txt", "045241108090001M.txt"}));
  EXPECT_EQ(testkit::HostBytes(Box() / "045241108090000M.txt"), "plain one");
  EXPECT_EQ(testkit::HostBytes(Box() / "045241108090001M.txt"), "plain two");
  EXPECT_FALSE(sfs::exists(sfs::symlink_status(inbox / "045241108090000M.txt")));
  EXPECT_FALSE(sfs::exists(sfs::symlink_status(inbox / "045241108090001M.txt")));
  // None of the others deleted, each as it was.
  for (const char* link : {"045241108090002M.txt", "045241108090003M.txt", "045241108090004M.txt",
                           "045241108090005M.txt", "045241108090009M.txt"})
    EXPECT_TRUE(sfs::is_symlink(inbox / link)) << link;
  EXPECT_EQ(sfs::symlink_status(inbox / "045241108090006M.txt").type(), sfs::file_type::fifo);
  EXPECT_EQ(sfs::symlink_status(inbox / "045241108090007M.txt").type(), sfs::file_type::socket);
  EXPECT_TRUE(sfs::is_directory(sfs::symlink_status(inbox / "045241108090008M.txt")));
  EXPECT_EQ(testkit::HostBytes(outside / "secret"), "outside the drive");
  const std::u16string logged = Logged();
  for (int n = 2; n <= 7; ++n) {
    const std::u16string name = u"04524110809000" + text::IntToText(n) + u"M.txt";
    size_t times = 0;
    for (size_t at = logged.find(name); at != std::u16string::npos; at = logged.find(name, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << text::ToUtf8(name);
  }
  sfs::remove_all(outside);
}

// The box's new names are on the disk before the first inbox copy goes:
// at every delete nothing the receive made waits for a sync.
TEST_F(Receive, TheBoxIsSyncedBeforeAnyInboxCopyGoes) {
  for (int n = 0; n < 3; ++n) testkit::PutHostBytes(inbox / ("04524110809000" + std::to_string(n) + "M.txt"), "m" + std::to_string(n));
  testkit::PutHostBytes(Box() / "045241108090001M.txt", "m1");  // there already: kept, and its copy goes too
  ASSERT_TRUE(EnsureBox(kReceiveBox));
  testkit::DurableWatch watch;
  WatchedInbox watched(DriveInbox(u"S", u"045"));
  std::vector<std::vector<std::string>> atDeletes;
  watched.beforeDelete = [&](std::u16string_view) { atDeletes.push_back(watch.Unsynced()); };
  ASSERT_EQ(watched.Open(), 0);
  const ReceiveCount count = ReceiveInto(watched, true, &log);
  EXPECT_EQ(count.placed, 2);
  EXPECT_EQ(count.kept, 1);
  ASSERT_EQ(atDeletes.size(), 3u);
  for (const std::vector<std::string>& waiting : atDeletes) EXPECT_EQ(waiting, std::vector<std::string>{});
  EXPECT_EQ(watch.Unsynced(), std::vector<std::string>{});
  EXPECT_TRUE(sfs::is_empty(inbox));
}

// A new box, and the message folder above it, are on the disk as made.
TEST_F(Receive, ANewBoxIsSyncedIntoItsParents) {
  testkit::DurableWatch watch;
  ASSERT_TRUE(EnsureBox(kReceiveBox));
  EXPECT_EQ(watch.Unsynced(), std::vector<std::string>{});
  EXPECT_TRUE(sfs::is_directory(Box()));
}

// The receive's steps, told to a test by a child: each durable event and
// each delete is a line of `trace`; at step `stopAt` the child waits there
// to be killed.
struct Steps {
  std::string trace;
  int stopAt;
  int seen = 0;
  void Step(const std::string& what) {
    const int fd = ::open(trace.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    const std::string line = what + "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
    if (++seen == stopAt)
      for (;;) ::pause();
  }
};

// A receive on a slow drive killed at each of its steps (after each
// message is placed, after the box's sync, after each delete) and while a
// flush is under way: every message is in the inbox or whole in the box,
// and the next receive leaves each in the box once.
TEST_F(Receive, AKillAtAnyPointLeavesEachMessageOnOneSideAtLeast) {
  const std::map<std::string, std::string> messages = {
      {"045241108090000M.txt", "first"}, {"045241108090001M.txt", "second"}, {"045241108090002M.txt", "third"}};
  const sfs::path trace = drive.Root() / "steps.txt";
  constexpr int kSteps = 7;  // three placings, the sync, three deletes
  struct Point {
    int stopAt;    // the child waits at that step
    int killAfter;  // killed once this many steps are seen
  };
  std::vector<Point> points;
  for (int k = 1; k <= kSteps; ++k) points.push_back({k, k});
  // While the next message's data is flushed (the child goes on).
  for (int k = 1; k <= 2; ++k) points.push_back({0, k});
  for (const Point& point : points) {
    SCOPED_TRACE("stop " + std::to_string(point.stopAt) + ", kill after " + std::to_string(point.killAfter));
    sfs::remove_all(Box());
    sfs::remove(trace);
    for (const auto& [name, bytes] : messages) testkit::PutHostBytes(inbox / name, bytes);
    ASSERT_TRUE(EnsureBox(kReceiveBox));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fs::host::SetSyncDelay(200);
      Steps steps{trace.string(), point.stopAt};
      fs::SetDurableRecorder([&](fs::DurableEvent e, const std::string& path) {
        if (e == fs::DurableEvent::kCreate) steps.Step("create " + path);
        if (e == fs::DurableEvent::kSyncFolder) steps.Step("syncfolder " + path);
      });
      WatchedInbox watched(DriveInbox(u"S", u"045"));
      watched.beforeDelete = [&](std::u16string_view name) { steps.Step("delete " + text::ToUtf8(name)); };
      if (watched.Open() != 0) ::_exit(2);
      (void)ReceiveInto(watched, true);
      ::_exit(0);
    }
    const bool reached =
        testkit::WaitUntil([&] { return static_cast<int>(testkit::FileLines(trace).size()) >= point.killAfter; });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(reached) << "the child's step " << point.killAfter;
    for (const auto& [name, bytes] : messages) {
      const bool inInbox = sfs::exists(inbox / name) && testkit::HostBytes(inbox / name) == bytes;
      const bool inBox = sfs::exists(Box() / name) && testkit::HostBytes(Box() / name) == bytes;
      EXPECT_TRUE(inInbox || inBox) << name;
      EXPECT_TRUE(inInbox || !sfs::exists(inbox / name)) << name << " whole or gone";
    }
    // Whatever the kill left, the next receive takes each once.
    std::unique_ptr<InboxTransport> again = DriveInbox(u"S", u"045");
    ASSERT_EQ(again->Open(), 0);
    (void)ReceiveInto(*again, true);
    std::vector<std::string> want;
    for (const auto& [name, bytes] : messages) {
      want.push_back(name);
      EXPECT_EQ(testkit::HostBytes(Box() / name), bytes) << name;
    }
    EXPECT_EQ(BoxNames(), want);
    EXPECT_TRUE(sfs::is_empty(inbox));
  }
}

// Remembers `count` messages too large, one board's own names, as terminal
// `terminal`, each in a receive of its own; the saves that failed.
int RememberMany(int terminal, int count, const std::vector<std::u16string>& inboxNames) {
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41message"));
  program.values.ExclusiveMode = 1;
  program.values.LockWaitSeconds = 30;
  program.values.TerminalNumber = terminal;
  int failures = 0;
  for (int done = 0; done < count;) {
    OversizedMemory memory;
    memory.Remember({inboxNames[static_cast<size_t>((terminal - 1) * count + done)], 5000000 + done});
    const int rc = memory.Save(inboxNames, &program);
    if (rc == runtime::kLockNotObtained) continue;
    if (rc == 0) ++done;
    else if (++failures > 100) break;
  }
  return failures;
}

// Two boards remembering messages too large at the same moment: the list
// keeps every entry of both.
TEST(OversizedMemoryShared, TwoBoardsAtOnceKeepEachOthersEntries) {
  testkit::TempDrive drive;
  ASSERT_TRUE(sfs::create_directories(drive.Host(u"\\BXGYO\\HAITA41")));
  ASSERT_TRUE(sfs::create_directories(drive.Host(u"\\BXGYO\\Message")));
  constexpr int kEach = 15;
  std::vector<std::u16string> names;
  for (int i = 0; i < 2 * kEach; ++i) names.push_back(u"0452411081" + text::IntToText(10000 + i) + u"M.txt");
  proc::SetClock(std::make_shared<testkit::ShortSleepClock>(text::DateTime{2024, 11, 8, 9, 0, 0}));
  testkit::RunTwoAtOnce([&](int child) { return std::min(RememberMany(child + 1, kEach, names), 100); });
  proc::SetClock(nullptr);
  OversizedMemory after;
  for (const std::u16string& name : names) EXPECT_TRUE(after.Knows(name)) << text::ToUtf8(name);
  // Gone from the inbox, forgotten; the others stay.
  const std::vector<std::u16string> left(names.begin() + 1, names.end());
  EXPECT_EQ(after.Save(left), 0);
  OversizedMemory later;
  EXPECT_FALSE(later.Knows(names[0]));
  EXPECT_TRUE(later.Knows(names[1]));
}

// A list that cannot be read (no plain file of its own) is never written
// over; the receive goes on as if nothing were remembered.
TEST(OversizedMemoryShared, AListThatCannotBeReadIsNeverWrittenOver) {
  testkit::TempDrive drive;
  drive.WriteBytes(u"\\BXGYO\\BXI\\other.txt", "a.txt\t1\n");
  ASSERT_TRUE(sfs::create_directories(drive.Host(u"\\BXGYO\\Message")));
  sfs::create_symlink(drive.Host(u"\\BXGYO\\BXI\\other.txt"), drive.Host(kOversizedListPath));
  OversizedMemory memory;
  EXPECT_FALSE(memory.Knows(u"a.txt")) << "not read through the link";
  memory.Remember({u"b.txt", 5000000});
  EXPECT_LT(memory.Save({u"a.txt", u"b.txt"}), 0);
  EXPECT_TRUE(sfs::is_symlink(drive.Host(kOversizedListPath)));
  EXPECT_EQ(drive.ReadBytes(u"\\BXGYO\\BXI\\other.txt"), "a.txt\t1\n");
}

}  // namespace
}  // namespace loans::receive_test
