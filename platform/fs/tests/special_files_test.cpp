// What another terminal or school can leave where the suite reads its data
// (pipes, sockets, links to devices, dangling links, files of any length),
// the durability of saves inside and outside a batch, host names that are
// no Windows names, and the removal of a folder only while it is empty.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/text/search.h"
#include "testkit/special_files.h"
#include "testkit/temp_drive.h"
#include "testkit/wait.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

std::string HostRead(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateDirectories(kFolder), kOk);
    dir_ = drive_.Host(kFolder);
    drive_.WriteBytes(std::u16string(kFolder) + u"\\good.txt", "good");
    drive_.WriteBytes(std::u16string(kFolder) + u"\\large.txt", std::string(5000, 'x'));
    ASSERT_EQ(::mkfifo((dir_ / "fifo.txt").c_str(), 0666), 0);
    stdfs::create_symlink("/dev/zero", dir_ / "zero.txt");
    stdfs::create_symlink(dir_ / "gone", dir_ / "dangling.txt");
    stdfs::create_symlink(dir_ / "good.txt", dir_ / "linked.txt");
    socket_ = testkit::BoundSocket(dir_ / "socket.txt");
    ASSERT_NE(socket_, -1);
  }
  void TearDown() override { ::close(socket_); }

  static constexpr std::u16string_view kFolder = u"\\BXGYO\\Message\\RECVbox";
  static std::u16string At(std::u16string_view name) { return std::u16string(kFolder) + u"\\" + std::u16string(name); }

  testkit::TempDrive drive_;
  stdfs::path dir_;
  int socket_ = -1;
};

// None of these may block or read without end; a test that hangs here
// is the fault itself.
TEST_F(SpecialFiles, OnlyRegularFilesAreListedAndRead) {
  EXPECT_EQ(List(kFolder, u"*.txt"), (std::vector<std::u16string>{u"good.txt", u"large.txt", u"linked.txt"}));
  EXPECT_EQ(List(kFolder, u"*.txt", ListKind::kBoth).size(), 7u) << "everything is still there";
  struct Case {
    std::u16string name;
    int64_t limit;
    int result;
    std::string bytes;
  };
  const Case kCases[] = {
      {u"good.txt", -1, kOk, "good"},
      {u"linked.txt", 4, kOk, "good"},
      {u"large.txt", 4999, kTooLarge, ""},
      {u"large.txt", 5000, kOk, std::string(5000, 'x')},
      {u"fifo.txt", -1, kCannotOpen, ""},
      {u"zero.txt", -1, kCannotOpen, ""},
      {u"socket.txt", -1, kCannotOpen, ""},
      {u"dangling.txt", -1, kNotFound, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    std::string bytes = "before";
    EXPECT_EQ(ReadFile(At(c.name), bytes, c.limit), c.result);
    if (c.result == kOk || c.result == kTooLarge) {
      EXPECT_EQ(bytes, c.bytes);
    }
    text::StringList lines;
    EXPECT_EQ(LoadStringList(At(c.name), lines, c.limit), c.result);
    if (c.result != kOk && c.result != kTooLarge) {
      // Records and copies refuse them as well.
      RecordFile record;
      EXPECT_LT(record.Open(At(c.name)), 0);
      EXPECT_LT(ReadAt(At(c.name), 0, 16, bytes), 0);
      EXPECT_LT(CopyFile(At(c.name), At(u"copy.txt"), false), 0);
      EXPECT_FALSE(FileExists(At(c.name)));
    }
  }
  // A tree copy takes the regular files only.
  EXPECT_EQ(CopyTree(kFolder, u"\\BACKUP"), 3);
  EXPECT_EQ(List(u"\\BACKUP", u"*", ListKind::kBoth),
            (std::vector<std::u16string>{u"good.txt", u"large.txt", u"linked.txt"}));
}

// A file that tells no length (its size is 0 until it is read, as a file
// of /proc) grows past the limit as it is read: refused with nothing kept,
// however the limit falls against the read sizes; read whole where the
// limit holds it.
TEST_F(SpecialFiles, AFileOfNoLengthThatReadsPastTheLimitIsRefused) {
  stdfs::create_symlink("/proc/self/smaps", dir_ / "mapped.txt");
  ASSERT_EQ(stdfs::file_size(dir_ / "mapped.txt"), 0u);
  std::string whole;
  ASSERT_EQ(ReadFile(At(u"mapped.txt"), whole), kOk);
  ASSERT_GT(whole.size(), 8192u);
  EXPECT_EQ(whole.back(), '\n');
  // Its length changes from read to read (the process's own memory), by
  // far less than half.
  const int64_t size = static_cast<int64_t>(whole.size());
  std::vector<int64_t> limits = {0, 1, 4095, size / 2};
  // Around the first read's buffer where the file is longer.
  for (const int64_t around : {65535, 65536, 65537})
    if (around < size / 2) limits.push_back(around);
  for (const int64_t limit : limits) {
    SCOPED_TRACE(limit);
    std::string bytes = "before";
    EXPECT_EQ(ReadFile(At(u"mapped.txt"), bytes, limit), kTooLarge);
    EXPECT_EQ(bytes, "");
    text::StringList lines;
    EXPECT_EQ(LoadStringList(At(u"mapped.txt"), lines, limit), kTooLarge);
  }
  std::string bytes;
  EXPECT_EQ(ReadFile(At(u"mapped.txt"), bytes, size * 4), kOk);
  EXPECT_EQ(bytes.back(), '\n');
}

// Another terminal appends to a file past the limit while this one reads
// it, again and again: every read gives a whole beginning of the file no
// longer than the limit, or refuses it with nothing kept; once the file
// is past the limit, every read refuses it.
TEST_F(SpecialFiles, AFileThatGrowsPastTheLimitWhileItIsReadGivesABeginningOrIsRefused) {
  constexpr int64_t kLimit = 64 * 1024;
  constexpr int kChunk = 1000, kChunks = 4 * kLimit / kChunk;
  std::string all;
  for (int i = 0; i < kChunks; ++i) all += std::string(kChunk, static_cast<char>('a' + i % 26));
  drive_.WriteBytes(At(u"growing.txt"), "");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open((dir_ / "growing.txt").c_str(), O_WRONLY | O_APPEND);
    char go;
    if (fd < 0 || ::read(ready[0], &go, 1) != 1) ::_exit(1);
    for (int i = 0; i < kChunks; ++i)
      if (::write(fd, all.data() + i * kChunk, kChunk) != kChunk) ::_exit(2);
    ::_exit(0);
  }
  ::close(ready[0]);
  ASSERT_EQ(::write(ready[1], "g", 1), 1);
  ::close(ready[1]);
  int reads = 0, refused = 0, status = 0;
  for (bool done = false; !done; ++reads) {
    done = ::waitpid(writer, &status, WNOHANG) == writer;
    std::string bytes = "before";
    const int r = ReadFile(At(u"growing.txt"), bytes, kLimit);
    if (r == kTooLarge) {
      ++refused;
      EXPECT_EQ(bytes, "");
      continue;
    }
    ASSERT_EQ(r, kOk);
    ASSERT_LE(static_cast<int64_t>(bytes.size()), kLimit) << "read " << reads;
    ASSERT_TRUE(bytes == all.substr(0, bytes.size())) << "read " << reads << ", " << bytes.size() << " bytes";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(refused, 1);
  std::string bytes = "before";
  EXPECT_EQ(ReadFile(At(u"growing.txt"), bytes, kLimit), kTooLarge);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadFile(At(u"growing.txt"), bytes, 4 * kLimit), kOk);
  EXPECT_TRUE(bytes == all.substr(0, 4 * kLimit / kChunk * kChunk));
}

TEST(FromHostNames, ANameHoldingABackslashOrColonIsNoPathOnTheDrive) {
  testkit::TempDrive drive;
  const stdfs::path d = drive.Host(u"D:\\");
  const struct {
    std::string host;
    std::u16string win;
  } kCases[] = {
      {"BX41/out/x.csv", u"D:\\BX41\\out\\x.csv"},
      {"BX41/out/..\\..\\BX41\\x.csv", u""},  // typed in the dialog below D:
      {"BX41/out/C:x.csv", u""},
      {"BX41/a:b/x.csv", u""},
  };
  for (const auto& c : kCases) EXPECT_EQ(FromHost(d / c.host), c.win) << c.host;
}

TEST(RemoveEmptyFolder, RemovesOnlyWhatIsEmptyThen) {
  testkit::TempDrive drive;
  drive.WriteBytes(u"\\BXDAT\\廃棄41\\HAIKI.txt", "a record");
  ASSERT_EQ(CreateDirectories(u"\\BXDAT\\empty"), kOk);
  drive.WriteBytes(u"\\BXDAT\\file", "x");
  const struct {
    std::u16string path;
    int result;
    bool left;
  } kCases[] = {
      {u"\\BXDAT\\廃棄41", kExists, true},
      {u"\\BXDAT\\empty", kOk, false},
      {u"\\BXDAT\\missing", kOk, false},
      {u"\\BXDAT\\file", kCannotOpen, true},
      {u"\\", kCannotOpen, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RemoveEmptyFolder(c.path), c.result) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(stdfs::exists(drive.Host(c.path)), c.left);
  }
  EXPECT_EQ(drive.ReadBytes(u"\\BXDAT\\廃棄41\\HAIKI.txt"), "a record");
}

TEST(TreeCopy, FollowsNoLinkRefusesACopyIntoItselfAndNamesEachFailure) {
  testkit::TempDrive drive;
  drive.WriteBytes(u"\\BXDAT\\a.txt", "a");
  drive.WriteBytes(u"\\BXDAT\\sub\\b.txt", "b");
  const stdfs::path data = drive.Host(u"\\BXDAT");
  stdfs::create_directory_symlink(".", data / "loop");
  // A drive mapped through a link below the source is inside it.
  const stdfs::path e = drive.AddDrive(u"E:");
  stdfs::remove(e);
  stdfs::create_directory_symlink(data / "sub", e);
  EXPECT_TRUE(Within(u"\\BXDAT", u"E:\\BXDAT"));
  EXPECT_FALSE(Within(u"E:\\BXDAT", u"\\BXDAT"));
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"E:\\BXDAT"), kCannotOpen);
  EXPECT_FALSE(stdfs::exists(data / "sub" / "BXDAT")) << "nothing copied";

  const stdfs::path f = drive.AddDrive(u"F:");
  std::vector<TreeCopyFailure> failures;
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"F:\\BXDAT", {}, &failures), 2);
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(stdfs::exists(f / "BXDAT" / "loop")) << "the link to a folder is not followed";
  // A file that cannot go where it should: a folder of its name there.
  stdfs::remove(f / "BXDAT" / "a.txt");
  stdfs::create_directories(f / "BXDAT" / "a.txt" / "x");
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"F:\\BXDAT", {}, &failures), kIoError);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].file, u"\\BXDAT\\a.txt");
  EXPECT_EQ(failures[0].code, kCannotOpen);
  EXPECT_EQ(HostRead(f / "BXDAT" / "sub" / "b.txt"), "b") << "the copy went on";
}

class DurableSaves : public ::testing::Test {
 protected:
  ~DurableSaves() override { host::SetSyncFault(0); }
  testkit::TempDrive drive_;
};

// Inside a batch a rewrite replaces its target only once its data are on
// the disk: a reader outside sees the old file until the batch's commit, a
// write outside the batch is durable at once, and a failed sync replaces
// nothing and fails the batch.
TEST_F(DurableSaves, ABatchReplacesATargetOnlyWithDurableData) {
  drive_.WriteBytes(u"\\BXGYO\\a.txt", "old a");
  drive_.WriteBytes(u"\\BXGYO\\b.txt", "old b");
  drive_.WriteBytes(u"\\BXGYO\\c.txt", "old c");
  const stdfs::path a = drive_.Host(u"\\BXGYO\\a.txt"), b = drive_.Host(u"\\BXGYO\\b.txt");
  {
    WriteBatch batch;
    ASSERT_EQ(batch.Write(u"\\BXGYO\\a.txt", "new a"), kOk);
    ASSERT_EQ(batch.Write(u"\\BXGYO\\A.TXT", "newer a"), kOk);  // the same target, its case aside
    EXPECT_EQ(batch.Waiting(), 1u);
    EXPECT_EQ(HostRead(a), "old a") << "not yet durable";
    ASSERT_EQ(WriteFile(u"\\BXGYO\\c.txt", "new c"), kOk);
    EXPECT_EQ(HostRead(drive_.Host(u"\\BXGYO\\c.txt")), "new c") << "outside the batch: at once";
    EXPECT_EQ(batch.Commit(), kOk);
    EXPECT_EQ(HostRead(a), "newer a");
    ASSERT_EQ(batch.Write(u"\\BXGYO\\b.txt", "new b"), kOk);
    EXPECT_EQ(batch.Close(), kOk);
  }
  EXPECT_EQ(HostRead(b), "new b");
  {
    WriteBatch batch;
    ASSERT_EQ(batch.Write(u"\\BXGYO\\b.txt", "lost b"), kOk);
    host::SetSyncFault(EIO);
    EXPECT_EQ(batch.Close(), kIoError);
  }
  host::SetSyncFault(0);
  EXPECT_EQ(HostRead(b), "new b") << "the old file stays";
  EXPECT_EQ(List(u"\\BXGYO", u"*"), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt"}));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(drive_.Host(u"\\BXGYO")), stdfs::directory_iterator()), 3)
      << "no temporary left";
}

// A commit on a slow drive asks its lock once the syncs are done and
// renames nothing once the lock is found lost: the old file stays, and the
// commit, later writes and the close tell it. A share whose files take no
// mode keeps the rewrite going.
TEST_F(DurableSaves, ACommitUnderALostLockRenamesNothing) {
  drive_.WriteBytes(u"\\BXGYO\\g.txt", "old g");
  const stdfs::path g = drive_.Host(u"\\BXGYO\\g.txt");
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost);
    drive_.WriteBytes(u"\\BXGYO\\g.txt", "old g");
    int asked = 0;
    WriteBatch batch;
    batch.Under([&] { return ++asked, !lost; });
    ASSERT_EQ(batch.Write(u"\\BXGYO\\g.txt", lost ? "lost g" : "new g"), kOk);
    EXPECT_EQ(batch.Commit(), lost ? kLockLost : kOk);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(HostRead(g), lost ? "old g" : "new g");
    EXPECT_EQ(batch.Write(u"\\BXGYO\\g.txt", "later g"), lost ? kLockLost : kOk);
    batch.Under({});
    EXPECT_EQ(batch.Close(), lost ? kLockLost : kOk);
  }
  EXPECT_EQ(HostRead(g), "old g") << "nothing of the lost batch landed";
  host::SetChmodFault(EOPNOTSUPP);
  EXPECT_EQ(WriteFile(u"\\BXGYO\\g.txt", "no mode"), kOk);
  {
    WriteBatch batch;
    EXPECT_EQ(batch.Write(u"\\BXGYO\\g.txt", "no mode either"), kOk);
    EXPECT_EQ(batch.Close(), kOk);
  }
  host::SetChmodFault(EPERM);
  EXPECT_EQ(WriteFile(u"\\BXGYO\\g.txt", "still no mode"), kOk);
  host::SetChmodFault(0);
  EXPECT_EQ(HostRead(g), "still no mode");
  EXPECT_EQ(List(u"\\BXGYO", u"*"), (std::vector<std::u16string>{u"g.txt"}));
}

// Outside a batch a save flushes its folder after the rename, so the new
// name outlives a power cut; a flush that fails is told.
TEST_F(DurableSaves, ASaveWhoseFolderCannotBeFlushedIsTold) {
  drive_.WriteBytes(u"\\BXGYO\\c.txt", "old c");
  host::SetSyncFault(EIO);
  EXPECT_EQ(WriteFile(u"\\BXGYO\\c.txt", "new c"), kIoError);
  host::SetSyncFault(0);
  EXPECT_EQ(WriteFile(u"\\BXGYO\\c.txt", "newer c"), kOk);
  EXPECT_EQ(HostRead(drive_.Host(u"\\BXGYO\\c.txt")), "newer c");
}

// A run that only writes records in place is settled too, and a sync that
// fails is told.
TEST_F(DurableSaves, ABatchOfRecordsInPlaceIsSynced) {
  drive_.WriteBytes(u"\\BXGYO\\KASIKIROKU41\\Kbook_0", std::string(64, '\0'));
  host::SetSyncFault(EIO);
  {
    WriteBatch batch;
    batch.Settles(u"\\BXGYO\\KASIKIROKU41");
    RecordFile records;
    ASSERT_EQ(records.Open(u"\\BXGYO\\KASIKIROKU41\\Kbook_0", true), kOk);
    ASSERT_EQ(records.WriteAt(32, std::string(32, '\1')), kOk);
    EXPECT_EQ(batch.Close(), kIoError);
  }
  {
    WriteBatch batch;
    batch.Settles(u"\\BXGYO\\KASIKIROKU41");
    ASSERT_EQ(WriteAt(u"\\BXGYO\\KASIKIROKU41\\Kbook_0", 0, std::string(32, '\2')), kOk);
    EXPECT_EQ(batch.Close(), kIoError);
  }
  host::SetSyncFault(0);
  WriteBatch batch;
  batch.Settles(u"\\BXGYO\\KASIKIROKU41");
  ASSERT_EQ(WriteAt(u"\\BXGYO\\KASIKIROKU41\\Kbook_0", 0, std::string(32, '\3')), kOk);
  EXPECT_EQ(batch.Close(), kOk);
}

// A writer killed in the middle of a batch leaves every target whole: the
// old file or the new one, never a part.
TEST_F(DurableSaves, AKillInTheMiddleOfABatchLeavesWholeFiles) {
  constexpr int kFiles = 200;
  const std::string oldBytes(3000, 'o'), newBytes(7000, 'n');
  for (int i = 0; i < kFiles; ++i) drive_.WriteBytes(u"\\BXGYO\\U\\" + text::IntToText(i), oldBytes);
  const stdfs::path ready = drive_.Root() / "ready";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    WriteBatch batch;
    for (int round = 0;; ++round) {
      for (int i = 0; i < kFiles; ++i) (void)batch.Write(u"\\BXGYO\\U\\" + text::IntToText(i), newBytes);
      if (round == 0) std::ofstream(ready) << "x";
      (void)batch.Commit();  // syncs, renames
    }
  }
  EXPECT_TRUE(testkit::WaitUntil([&] { return stdfs::exists(ready); }));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(stdfs::exists(ready));
  for (int i = 0; i < kFiles; ++i) {
    const std::string bytes = HostRead(drive_.Host(u"\\BXGYO\\U\\" + text::IntToText(i)));
    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << i << ": " << bytes.size();
  }
}

}  // namespace
}  // namespace fs
