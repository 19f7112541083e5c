// Reads of places other schools and terminals write take only a regular
// file of its own; folders a writer makes are on the disk before it says
// done; and a test's watch sees every new name a writer leaves unsynced.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "testkit/durable_watch.h"
#include "testkit/special_files.h"
#include "testkit/temp_drive.h"

namespace fs::no_follow_test {
namespace {

namespace stdfs = std::filesystem;

class NoFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateDirectories(kFolder), kOk);
    dir_ = drive_.Host(kFolder);
    drive_.WriteBytes(At(u"plain.txt"), "plain");
    drive_.WriteBytes(u"\\BXGYO\\BXI\\secret.txt", "inside");
    std::ofstream(outside_ / "secret", std::ios::binary) << "outside";
    stdfs::create_symlink(drive_.Host(u"\\BXGYO\\BXI\\secret.txt"), dir_ / "inside.txt");
    stdfs::create_symlink(outside_ / "secret", dir_ / "outside.txt");
    stdfs::create_symlink(dir_ / "gone", dir_ / "dangling.txt");
    ASSERT_EQ(::mkfifo((dir_ / "fifo.txt").c_str(), 0666), 0);
    stdfs::create_directory(dir_ / "folder.txt");
    socket_ = testkit::BoundSocket(dir_ / "socket.txt");
    ASSERT_NE(socket_, -1);
  }
  void TearDown() override {
    ::close(socket_);
    stdfs::remove_all(outside_);
  }
  static std::u16string At(std::u16string_view name) { return std::u16string(kFolder) + u"\\" + std::u16string(name); }

  static constexpr std::u16string_view kFolder = u"\\Message\\045";
  testkit::TempDrive drive_;
  stdfs::path dir_;
  stdfs::path outside_ = [] {
    stdfs::path p = stdfs::temp_directory_path() / ("bx41-outside-" + std::to_string(::getpid()));
    stdfs::create_directories(p);
    return p;
  }();
  int socket_ = -1;
};

// A link into the drive or out of it, and whatever else is no regular file,
// is refused without a wait; a link is still followed where that is asked.
TEST_F(NoFollow, OnlyARegularFileOfItsOwnIsRead) {
  const struct {
    std::u16string name;
    int refused;   // Links::kRefuse
    int followed;  // Links::kFollow
    std::string bytes;
  } kCases[] = {
      {u"plain.txt", kOk, kOk, "plain"},
      {u"inside.txt", kCannotOpen, kOk, "inside"},
      {u"outside.txt", kCannotOpen, kOk, "outside"},
      {u"dangling.txt", kCannotOpen, kNotFound, ""},
      {u"fifo.txt", kCannotOpen, kCannotOpen, ""},
      {u"socket.txt", kCannotOpen, kCannotOpen, ""},
      {u"folder.txt", kCannotOpen, kCannotOpen, ""},
      {u"missing.txt", kNotFound, kNotFound, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    std::string bytes;
    EXPECT_EQ(ReadFile(At(c.name), bytes, -1, Links::kRefuse), c.refused);
    if (c.refused == kOk) {
      EXPECT_EQ(bytes, c.bytes);
    }
    text::StringList lines;
    EXPECT_EQ(LoadStringList(At(c.name), lines, -1, Links::kRefuse), c.refused);
    bytes.clear();
    EXPECT_EQ(ReadFile(At(c.name), bytes), c.followed);
    if (c.followed == kOk) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
  // The bound holds as before.
  std::string bytes;
  EXPECT_EQ(ReadFile(At(u"plain.txt"), bytes, 4, Links::kRefuse), kTooLarge);
  // Nothing was changed by the looks.
  EXPECT_TRUE(stdfs::is_symlink(dir_ / "outside.txt"));
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\BXI\\secret.txt"), "inside");
}

// Every level a durable creation makes is synced into its parent right
// after it is made; levels already there cost nothing.
TEST(DurableFolders, EachNewLevelIsSyncedIntoItsParent) {
  testkit::TempDrive drive;
  ASSERT_EQ(CreateDirectories(u"\\BXGYO"), kOk);
  std::vector<std::string> trace;
  SetDurableRecorder([&](DurableEvent e, const std::string& path) {
    const char* kind = e == DurableEvent::kCreate ? "create " : e == DurableEvent::kSyncFolder ? "syncfolder " : "other ";
    trace.push_back(kind + stdfs::relative(path, drive.Host(u"\\BXGYO").parent_path()).string());
  });
  ASSERT_EQ(CreateDirectoriesDurable(u"\\BXGYO\\KASITOUKEI41\\2026\\S"), kOk);
  ASSERT_EQ(CreateDirectoriesDurable(u"\\BXGYO\\KASITOUKEI41\\2026\\T"), kOk);
  ASSERT_EQ(CreateDirectoriesDurable(u"\\BXGYO\\KASITOUKEI41\\2026\\T"), kOk);
  SetDurableRecorder(nullptr);
  const std::vector<std::string> want = {
      "create BXGYO/KASITOUKEI41",      "syncfolder BXGYO",
      "create BXGYO/KASITOUKEI41/2026", "syncfolder BXGYO/KASITOUKEI41",
      "create BXGYO/KASITOUKEI41/2026/S", "syncfolder BXGYO/KASITOUKEI41/2026",
      "create BXGYO/KASITOUKEI41/2026/T", "syncfolder BXGYO/KASITOUKEI41/2026",
  };
  EXPECT_EQ(trace, want);
  EXPECT_TRUE(DirectoryExists(u"\\BXGYO\\KASITOUKEI41\\2026\\T"));
  // A file in its place is no folder, as for the plain creation.
  drive.WriteBytes(u"\\BXGYO\\file", "x");
  EXPECT_EQ(CreateDirectoriesDurable(u"\\BXGYO\\file\\2026"), kCannotOpen);
}

// Each way a writer makes a new name is seen by the watch until the
// folder holding it is synced: an append that makes its file, a run's
// new file, folder and appended file, an exclusive creation, a folder made.
TEST(DurableFolders, TheWatchSeesEveryNewNameUntilItsFolderIsSynced) {
  testkit::TempDrive drive;
  ASSERT_EQ(CreateDirectories(u"\\BXGYO\\Box"), kOk);
  const std::string box = drive.Host(u"\\BXGYO\\Box").string();
  const std::string gyo = drive.Host(u"\\BXGYO").string();
  using Vs = std::vector<std::string>;
  const struct {
    const char* name;
    std::function<int()> write;
    Vs unsynced;  // besides any data
  } kCases[] = {
      {"append", [] { return AppendFile(u"\\BXGYO\\Box\\a.txt", "a"); }, {"entry in " + box}},
      {"append again", [] { return AppendFile(u"\\BXGYO\\Box\\a.txt", "a"); }, {}},
      {"exclusive", [] { return CreateExclusive(u"\\BXGYO\\Box\\b.txt", "b"); }, {"entry in " + box}},
      {"run's new file",
       [] {
         FolderRun run;
         return run.Open(u"\\BXGYO\\Box") == kOk ? run.CreateNew(u"c.txt", "c") : kNotFound;
       },
       {"entry in " + box}},
      {"run's append",
       [] {
         FolderRun run;
         return run.Open(u"\\BXGYO\\Box") == kOk ? run.AppendFile(u"1", "1") : kNotFound;
       },
       {"entry in " + box}},
      {"run's folder",
       [] {
         FolderRun run;
         return run.Open(u"\\BXGYO\\Box") == kOk && run.MakeFolder(u"2") == 1 ? kOk : kIoError;
       },
       {"entry in " + box}},
      {"folders", [] { return CreateDirectories(u"\\BXGYO\\New\\Deep"); },
       {"entry in " + gyo, "entry in " + gyo + "/New"}},
      {"folders made durably", [] { return CreateDirectoriesDurable(u"\\BXGYO\\Newer\\Deep"); }, {}},
  };
  testkit::DurableWatch watch;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.write(), kOk);
    Vs entries;
    for (const std::string& u : watch.Unsynced())
      if (u.rfind("entry in ", 0) == 0) entries.push_back(u);
    EXPECT_EQ(entries, c.unsynced);
  }
  // Synced, nothing waits.
  ASSERT_EQ(AppendFile(u"\\BXGYO\\Box\\d.txt", "d"), kOk);
  ASSERT_EQ(SyncFile(u"\\BXGYO\\Box\\d.txt"), kOk);
  ASSERT_EQ(SyncFolder(u"\\BXGYO\\Box"), kOk);
  EXPECT_EQ(watch.Unsynced(), Vs{});
}

}  // namespace
}  // namespace fs::no_follow_test
