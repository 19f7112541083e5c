/*
 * Drives the file functions on a temporary drive and checks them through the host's own calls,
 * from whole-file writes and appends to records, listings, tree copies and removals. Forked
 * writers, an inotify watch and a polling thread show what another process would see halfway
 * through. Faults are planted in process-wide state before a fork, so the children inherit them,
 * and are cleared afterwards. Leftover temporaries are told by host::IsTempName and made old by
 * setting their write time, since a later write removes them only past a certain age.
 */
#include "platform/fs/files.h"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/host_file.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;
using testkit::Hex;

// Records what happens to the names of one host folder (inotify), so a test
// can tell a file written in place from one that appeared complete.
class NameWatch {
 public:
  // Without IN_NONBLOCK the read in EventsOn would wait for ever once the queue is empty. Only
  // changes made after this constructor are seen.
  explicit NameWatch(const stdfs::path& dir) : fd_(::inotify_init1(IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~NameWatch() { ::close(fd_); }

  // The events on `name` so far: "create", "modify", "close", "moved", blank-separated.
  std::string EventsOn(const std::string& name) {
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(struct inotify_event) char buf[65536];
    // Reads until the queue is empty, when read returns -1. What was found stays in events_, so a
    // second call adds to the first; use one watch for one name.
    for (;;) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<struct inotify_event*>(p);
        // An event on the folder itself has no name and a len of 0. Otherwise the name is padded
        // with NULs, so it is compared as a C string.
        if (e->len > 0 && name == e->name) {
          // An event that is none of the first three is taken for a move, the only other kind
          // asked for that carries a name.
          const char* what = (e->mask & IN_CREATE)        ? "create"
                             : (e->mask & IN_MODIFY)      ? "modify"
                             : (e->mask & IN_CLOSE_WRITE) ? "close"
                                                          : "moved";
          if (!events_.empty()) events_ += ' ';
          events_ += what;
        }
        // Records differ in length: the header is followed by len bytes of name and padding.
        p += sizeof(struct inotify_event) + e->len;
      }
    }
    return events_;
  }

 private:
  int fd_;
  std::string events_;
};

class Files : public ::testing::Test {
 protected:
  // Every name in a host folder, temporaries included.
  std::vector<std::string> HostNames(std::u16string_view win) const {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(drive_.Host(win))) {
      names.push_back(e.path().filename().native());
    }
    // The folder gives its names in no fixed order; sorting lets tests compare them with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  testkit::TempDrive drive_;
};

TEST_F(Files, WriteFileReplacesWholeAndLeavesNoTemporary) {
  drive_.WriteBytes(u"\\BXGYO\\BXI\\school41.txt", "old contents that are longer");
  ::chmod(drive_.Host(u"\\BXGYO\\BXI\\school41.txt").c_str(), 0640);

  // Started after the old file is in place, so its creation is not among the events.
  NameWatch watch(drive_.Host(u"\\BXGYO\\BXI"));
  // Spelled in another case on purpose: the existing school41.txt must be replaced and no second
  // file made beside it.
  ASSERT_EQ(WriteFile(u"\\bxgyo\\bxi\\SCHOOL41.TXT", "new"), kOk);
  EXPECT_EQ(watch.EventsOn("school41.txt"), "moved");  // renamed over, never written through
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\BXI\\school41.txt"), "new");
  // The host's own listing would show a temporary, which List leaves out.
  EXPECT_EQ(HostNames(u"\\BXGYO\\BXI"), std::vector<std::string>{"school41.txt"});
  struct stat st;
  ASSERT_EQ(::stat(drive_.Host(u"\\BXGYO\\BXI\\school41.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the rewrite keeps who may read it

  ASSERT_EQ(WriteFile(u"\\BXGYO\\BXI\\新規.txt", ""), kOk);
  // 80 characters of 3 bytes and 4 for ".txt" make 244. That leaves 11 of the 255 bytes a Linux
  // file name commonly may have, so a temporary's name cannot simply add a process number and a
  // suffix to the whole of it.
  const std::u16string longName = std::u16string(80, u'書') + u".txt";  // 244 bytes in UTF-8
  ASSERT_EQ(WriteFile(u"\\BXGYO\\BXI\\" + longName, "x"), kOk);
  ASSERT_EQ(CreateExclusive(u"\\BXGYO\\BXI\\x" + longName, "x"), kOk);
  EXPECT_TRUE(stdfs::exists(drive_.Root() / "D" / "BXGYO" / "BXI" / "新規.txt"));
}

TEST_F(Files, WriteFileFailureKeepsTheOldFile) {
  drive_.WriteBytes(u"\\BXGYO\\log.txt", std::string(100, 'a'));
  // A file size limit makes the write of the temporary fail part-way.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. At 1000 bytes it
  // lets the old 100 bytes stand and cuts the 5000 byte write.
  small.rlim_cur = 1000;
  // A write past the limit raises SIGXFSZ, which would end the process; ignored, the write fails
  // with an error instead. Limit and handler are put back before the expectations, as both hold
  // for the whole process.
  sighandler_t previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int rc = WriteFile(u"\\BXGYO\\log.txt", std::string(5000, 'b'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);

  EXPECT_EQ(rc, kIoError);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\log.txt"), std::string(100, 'a'));
  EXPECT_EQ(HostNames(u"\\BXGYO"), std::vector<std::string>{"log.txt"});
}

TEST_F(Files, WriteFileErrors) {
  EXPECT_EQ(WriteFile(u"\\NoFolder\\a.txt", "x"), kNotFound);
  EXPECT_FALSE(drive_.Exists(u"\\NoFolder"));
  drive_.WriteBytes(u"\\Folder\\inner.txt", "x");
  // A folder, or the drive's root in the next line, cannot be replaced by a file, and what lies in
  // it is left alone.
  EXPECT_EQ(WriteFile(u"\\Folder", "x"), kCannotOpen);
  EXPECT_EQ(WriteFile(u"D:\\", "x"), kCannotOpen);
  EXPECT_EQ(drive_.ReadBytes(u"\\Folder\\inner.txt"), "x");
}

TEST_F(Files, ReadFileGivesBytesOrACode) {
  // The length is given because the content begins with a NUL, where a plain literal would end.
  drive_.WriteBytes(u"\\a.bin", std::string("\0\x82\xa0\r\n", 5));
  std::string bytes = "stale";
  ASSERT_EQ(ReadFile(u"\\A.BIN", bytes), kOk);
  EXPECT_EQ(Hex(bytes), "00 82 a0 0d 0a");
  EXPECT_EQ(ReadFile(u"\\missing.bin", bytes), kNotFound);
  EXPECT_EQ(ReadFile(u"\\BX41", bytes), kCannotOpen);
  EXPECT_EQ(Hex(bytes), "00 82 a0 0d 0a");  // untouched by the failures
}

// Files of every size around the read sizes, into a string reused larger
// and smaller than each: the same bytes as the host's own read.
TEST_F(Files, ReadFileGivesEverySizeWholeIntoAReusedString) {
  std::string reused(100, 'x');
  // The sizes go up and then down to 3, so bytes left over from the 4096000 before it would show
  // in the reused string.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{65536}, size_t{65537},
                            size_t{4096000}, size_t{3}, size_t{4096000 + 17}}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    // i * 131 alone repeats every 256 bytes, which would hide a block read from the wrong place.
    // With i / 7 added the pattern repeats every 1792 bytes, which divides neither 4096 nor 65536.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 131 + i / 7);
    drive_.WriteBytes(u"\block.bin", content);
    ASSERT_EQ(ReadFile(u"\block.bin", reused), kOk);
    EXPECT_EQ(reused.size(), size);
    EXPECT_TRUE(reused == drive_.ReadBytes(u"\block.bin"));
    // The same read into a string with no content or room from earlier rounds.
    std::string fresh;
    ASSERT_EQ(ReadFile(u"\block.bin", fresh), kOk);
    EXPECT_TRUE(fresh == reused);
  }
}

TEST_F(Files, AppendAddsToTheEndAndCreates) {
  ASSERT_EQ(AppendFile(u"\\log.txt", "one\r\n"), kOk);
  ASSERT_EQ(AppendFile(u"\\LOG.TXT", "two\r\n"), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"\\log.txt"), "one\r\ntwo\r\n");
  // The missing file is created, a missing folder is not.
  EXPECT_EQ(AppendFile(u"\\NoFolder\\log.txt", "x"), kNotFound);
  EXPECT_EQ(AppendFile(u"\\BX41", "x"), kCannotOpen);
}

// A share that fails appends for a while (smbnetfs answers EIO for
// seconds): a passing failure is tried again and the line lands once; a
// lasting one, or a full, read-only or forbidden drive, is told with its
// reason and nothing is doubled; of a write cut short only the rest is
// written, and a part that landed unreported is never written again.
TEST_F(Files, AnAppendTheShareFailsIsTriedAgainOrToldNeverDoubled) {
  struct Case {
    const char* name;
    // `err` is the errno the append gets and `calls` the number of calls the fault lasts.
    int err, calls;
    // `landed` is how many bytes reach the file all the same, and `told` whether the write reports
    // them.
    size_t landed;
    bool told;
    int rc;
    const char* after;
  };
  // In the last row "two" lands and is reported, the next call fails, and the retry sends only
  // "-2" and the line end. In the row before it "two" lands behind an error; sending the line
  // again would double it, so the append gives up and the file ends in "two".
  const Case kCases[] = {
      {"one passing I/O error", EIO, 1, 0, false, kOk, "one\r\ntwo-2\r\n"},
      {"the share busy three times", EAGAIN, 3, 0, false, kOk, "one\r\ntwo-2\r\n"},
      {"an I/O error that lasts", EIO, 1000, 0, false, kIoError, "one\r\n"},
      {"a full drive, not tried again", ENOSPC, 1, 0, false, kIoError, "one\r\n"},
      {"no permission, not tried again", EACCES, 1, 0, false, kIoError, "one\r\n"},
      {"a read-only drive, not tried again", EROFS, 1, 0, false, kIoError, "one\r\n"},
      {"a part landed unreported", EIO, 1, 3, false, kIoError, "one\r\ntwo"},
      {"a short write, then an I/O error", EIO, 2, 3, true, kOk, "one\r\ntwo-2\r\n"},
  };
  for (const Case& c : kCases) {
    drive_.WriteBytes(u"\\BXGYO\\day.log", "one\r\n");
    host::SetAppendFault(c.err, c.calls, c.landed, c.told);
    const int rc = AppendFile(u"\\BXGYO\\day.log", "two-2\r\n");
    // Taken right after the append, before anything else writes.
    const int why = LastWriteError();
    host::SetAppendFault(0, 0);
    EXPECT_EQ(rc, c.rc) << c.name;
    EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\day.log"), c.after) << c.name;
    // After a success the reason is 0, even when failures were overcome on the way.
    EXPECT_EQ(why, c.rc == kOk ? 0 : c.err) << c.name << ": the system's reason for the message";
  }
  // The mount is usable after: the next append lands as usual.
  ASSERT_EQ(AppendFile(u"\\BXGYO\\day.log", "three\r\n"), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\day.log"), "one\r\ntwo-2\r\nthree\r\n");
}

TEST_F(Files, AppendsOfSeveralProcessesStayWhole) {
  const std::u16string log = u"\\BXGYO\\op.log";
  // The file exists before the fork, so the children race only in appending and not in creating
  // it.
  drive_.WriteBytes(log, "");
  constexpr int kWriters = 4, kLines = 200;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child repeats one letter, so a line mixed from two writers would show two. _exit
      // below keeps a child from running the exit handlers and flushing the buffers it inherited.
      std::string line(300, static_cast<char>('a' + w));
      line += "\r\n";
      for (int i = 0; i < kLines; ++i) AppendFile(log, line);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);

  std::string all = drive_.ReadBytes(log);
  // 4 writers, 200 lines and 302 bytes a line make 241600. A lost or overwritten line would make
  // the file shorter.
  ASSERT_EQ(all.size(), size_t{kWriters * kLines * 302});
  // Steps by whole lines: each slice must be 300 times its own first letter and a line end,
  // whichever writer it came from.
  for (size_t at = 0; at < all.size(); at += 302) {
    ASSERT_EQ(all.substr(at, 302), std::string(300, all[at]) + "\r\n") << "at " << at;
  }
}

TEST_F(Files, RecordsAtOffsets) {
  const std::u16string block = u"\\BXDAT\\ZLDATA41\\LSYOSIn0";
  // Three records of 8 bytes; offset 8 below is the second, and the dots around it show what a
  // write touched.
  drive_.WriteBytes(block, std::string(3 * 8, '.'));

  ASSERT_EQ(WriteAt(u"\\bxdat\\zldata41\\lsyosin0", 8, "RECORD-2"), kOk);
  EXPECT_EQ(drive_.ReadBytes(block), "........RECORD-2........");  // nothing cut

  std::string record;
  EXPECT_EQ(ReadAt(block, 8, 8, record), 8);
  EXPECT_EQ(record, "RECORD-2");
  // The file has 24 bytes, so a read of 8 at offset 20 gives the last 4.
  EXPECT_EQ(ReadAt(block, 20, 8, record), 4);  // short at the end
  EXPECT_EQ(record, "....");
  // Starting past the end is no error: the count is 0 and the string is emptied. A negative offset
  // is refused.
  EXPECT_EQ(ReadAt(block, 100, 8, record), 0);
  EXPECT_EQ(record, "");
  EXPECT_EQ(ReadAt(block, -1, 8, record), kIoError);

  EXPECT_EQ(ReadAt(u"\\BXDAT\\ZLDATA41\\LSYOSIn9", 0, 8, record), kNotFound);
  EXPECT_EQ(WriteAt(u"\\BXDAT\\ZLDATA41\\LSYOSIn9", 0, "x"), kNotFound);
  EXPECT_FALSE(drive_.Exists(u"\\BXDAT\\ZLDATA41\\LSYOSIn9"));  // never created
}

// A held lock's refresh where the share cannot write in place: the file
// stays the one under its name (never replaced), and a file gone is never
// made again.
TEST_F(Files, AppendsAndRewritesInPlaceKeepTheFileAndMakeNone) {
  const std::u16string lock = u"\\BXGYO\\HAITA41\\t_H.take";
  drive_.WriteBytes(lock, "1,100\r\n00000000\r\n");
  struct stat before {};
  ASSERT_EQ(::stat(drive_.Host(lock).c_str(), &before), 0);
  ASSERT_EQ(AppendExisting(lock, "00000001\r\n"), kOk);
  EXPECT_EQ(drive_.ReadBytes(lock), "1,100\r\n00000000\r\n00000001\r\n");
  // The new content has 17 bytes and the old 27, so the rest must be cut off as well.
  ASSERT_EQ(RewriteInPlace(lock, "1,100\r\n00000002\r\n"), kOk);
  EXPECT_EQ(drive_.ReadBytes(lock), "1,100\r\n00000002\r\n");
  struct stat after {};
  ASSERT_EQ(::stat(drive_.Host(lock).c_str(), &after), 0);
  // A rename over the name would bring a new inode; the same number shows the file itself was
  // written.
  EXPECT_EQ(after.st_ino, before.st_ino) << "written where it lies";

  const std::u16string gone = u"\\BXGYO\\HAITA41\\u_H.take";
  EXPECT_EQ(AppendExisting(gone, "x"), kNotFound);
  EXPECT_EQ(RewriteInPlace(gone, "x"), kNotFound);
  EXPECT_FALSE(drive_.Exists(gone)) << "never made";
  EXPECT_EQ(AppendExisting(u"\\BXGYO", "x"), kCannotOpen);
  EXPECT_EQ(RewriteInPlace(u"\\BXGYO", "x"), kCannotOpen);
}

TEST_F(Files, CreateExclusiveTakesAFreeNameOnly) {
  drive_.WriteBytes(u"\\BXGYO\\HAITA41\\school_H.txt", "7\r\n");
  // The other spelling counts as the same name, so it is taken, and the old content stays.
  EXPECT_EQ(CreateExclusive(u"\\BXGYO\\HAITA41\\SCHOOL_H.TXT", "3\r\n"), kExists);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\HAITA41\\school_H.txt"), "7\r\n");

  ASSERT_EQ(CreateExclusive(u"\\BXGYO\\HAITA41\\kidoumenu_H.txt", "3\r\n"), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\HAITA41\\kidoumenu_H.txt"), "3\r\n");
  EXPECT_EQ(HostNames(u"\\BXGYO\\HAITA41"),
            (std::vector<std::string>{"kidoumenu_H.txt", "school_H.txt"}));
  EXPECT_EQ(CreateExclusive(u"\\NoFolder\\x_H.txt", "3\r\n"), kNotFound);
}

// Drives without hard links, or also without a rename that never replaces,
// for the life of one case (inherited by the processes it forks).
class Faults {
 public:
  // 0 leaves the real call in use. All three settings are global, so an instance must be alive
  // before the fork or the call it is meant for, and only one at a time.
  Faults(int link, int noReplace, bool replaces = false) {
    host::SetLinkFault(link);
    host::SetNoReplaceRenameFault(noReplace);
    host::SetNoReplaceRenameReplaces(replaces);
  }
  ~Faults() {
    host::SetLinkFault(0);
    host::SetNoReplaceRenameFault(0);
    host::SetNoReplaceRenameReplaces(false);
  }
};

// One way a file system may behave, given as the errnos to plant and the outcome to expect.
struct DriveKind {
  const char* name;
  int link;       // errno of link(2), 0 for the real call
  int noReplace;  // errno of renameat2(RENAME_NOREPLACE)
  bool creates;   // exclusive creation can be had at all
  bool replaces = false;  // the no-replace rename replaces all the same
};
// With no hard link the no-replace rename is the second way. In the third row both fail, so
// creation must be refused and not risk replacing a file. In the last the rename reports success
// even over an existing file, so its result alone cannot show that the name was free.
constexpr DriveKind kDriveKinds[] = {
    {"hard links", 0, 0, true},
    {"no hard links (vfat)", EPERM, 0, true},
    {"no hard links, no no-replace rename", EPERM, EINVAL, false},
    {"no hard links, a no-replace rename that replaces (GVfs)", EPERM, 0, true, true},
};

// Sizes of `host` seen while it is watched; each must be 0 (absent) or whole.
class SizeWatch {
 public:
  // Polls without pause until stopped. A missing file is passed over, while a file of any size but
  // whole_ counts as partial, an empty one included.
  explicit SizeWatch(stdfs::path host)
      : thread_([this, host] {
          while (!stop_) {
            struct stat st;
            if (::stat(host.c_str(), &st) == 0 && st.st_size != static_cast<off_t>(whole_)) {
              partial_ = true;
            }
          }
        }) {}
  ~SizeWatch() { Stop(); }
  // Stops the thread first, so the answer is final; the watch sees nothing after this call.
  bool SawPartial() {
    Stop();
    return partial_;
  }
  // 4194304 bytes, large enough for a poll to fall in the middle of a write made under the final
  // name.
  static constexpr size_t whole_ = 1 << 22;  // a bibliographic block

 private:
  // Runs twice when SawPartial was called, the second time from the destructor; joinable() is
  // false by then.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> stop_{false};
  std::atomic<bool> partial_{false};
  // Declared last because members are made in order: the thread reads stop_ as soon as it starts,
  // so both flags must exist before it.
  std::thread thread_;
};

TEST_F(Files, CreateExclusiveHasOneWinnerAndAWholeFile) {
  const std::u16string name = u"\\BXDAT\\ZBDATA41\\BSYOSIn0";
  // Makes the folder and puts in a file that must still be there, alone or beside the new one,
  // after each round.
  drive_.WriteBytes(u"\\BXDAT\\ZBDATA41\\other", "");
  constexpr int kRacers = 4;
  constexpr size_t kSize = SizeWatch::whole_;
  for (const DriveKind& kind : kDriveKinds) {
    SCOPED_TRACE(kind.name);
    (void)DeleteFile(name);
    // Set before the forks, so every racer works under the same drive kind.
    Faults faults(kind.link, kind.noReplace, kind.replaces);
    // A finished temporary given its name by a hard link shows as "create" alone, one renamed as
    // "moved". A "modify" would mean it was written under its final name.
    NameWatch watch(drive_.Host(u"\\BXDAT\\ZBDATA41"));
    SizeWatch sizes(drive_.Host(name));
    std::vector<pid_t> children;
    for (int r = 0; r < kRacers; ++r) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Each racer writes its own letter, so a file put together from two of them would be seen.
        // The exit code carries the outcome: 0 created, 1 name taken, 2 any other failure.
        int rc = CreateExclusive(name, std::string(kSize, static_cast<char>('A' + r)));
        ::_exit(rc == kOk ? 0 : rc == kExists ? 1 : 2);
      }
      children.push_back(pid);
    }
    int winners = 0, losers = 0, refused = 0;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) ++winners;
      if (WEXITSTATUS(status) == 1) ++losers;
      if (WEXITSTATUS(status) == 2) ++refused;
    }
    // No reader polling the name saw a part of the block.
    EXPECT_FALSE(sizes.SawPartial());
    if (!kind.creates) {
      // Where neither way works no racer may win, and none may leave a file behind.
      EXPECT_EQ(refused, kRacers);
      EXPECT_EQ(HostNames(u"\\BXDAT\\ZBDATA41"), std::vector<std::string>{"other"});
      continue;
    }
    // The name appeared once and was never written through.
    EXPECT_EQ(watch.EventsOn("BSYOSIn0"), kind.link == 0 ? "create" : "moved");
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(losers, kRacers - 1);
    std::string bytes = drive_.ReadBytes(name);
    ASSERT_EQ(bytes.size(), kSize);
    // All bytes equal the first, so the content comes from one racer.
    EXPECT_EQ(bytes, std::string(kSize, bytes[0]));
    EXPECT_EQ(HostNames(u"\\BXDAT\\ZBDATA41"), (std::vector<std::string>{"BSYOSIn0", "other"}));
  }
}

TEST_F(Files, CopyThatMustNotReplaceGivesTheWholeSourceOrFails) {
  const std::string source(300000, 'S');  // more than one read of the copy
  drive_.WriteBytes(u"\\src.dat", source);
  for (const DriveKind& kind : kDriveKinds) {
    SCOPED_TRACE(kind.name);
    (void)DeleteFile(u"C:\\copy.dat");
    Faults faults(kind.link, kind.noReplace, kind.replaces);
    // true asks for a copy that must not replace. Source and target lie on different drives of the
    // map.
    const int rc = CopyFile(u"\\src.dat", u"C:\\copy.dat", true);
    if (kind.creates) {
      EXPECT_EQ(rc, kOk);
      EXPECT_EQ(drive_.ReadBytes(u"C:\\copy.dat"), source);
      // A second copy finds the name taken and leaves the first alone.
      drive_.WriteBytes(u"\\src.dat", "other");
      // The source now holds "other", so a copy that replaced the first would change the bytes
      // checked next.
      EXPECT_EQ(CopyFile(u"\\src.dat", u"C:\\copy.dat", true), kExists);
      EXPECT_EQ(drive_.ReadBytes(u"C:\\copy.dat"), source);
      drive_.WriteBytes(u"\\src.dat", source);
    } else {
      EXPECT_EQ(rc, kCannotOpen);
      EXPECT_FALSE(drive_.Exists(u"C:\\copy.dat"));
    }
    EXPECT_EQ(HostNames(u"C:\\"), kind.creates ? std::vector<std::string>{"copy.dat"}
                                               : std::vector<std::string>{});
  }
}

// Sets the last write time of a host file `age` back from now.
void Age(const stdfs::path& host, std::chrono::milliseconds age) {
  stdfs::last_write_time(host, stdfs::file_time_type::clock::now() - age);
}

// The names in `dir` that host::IsTempName knows as temporaries, sorted so they can be compared.
std::vector<std::string> TempsIn(const stdfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    if (host::IsTempName(e.path().filename().native())) names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Files, TemporaryOfAKilledWriterGoesWithALaterWriteOnceAbandoned) {
  const std::u16string folder = u"\\BXDAT\\ZBDATA41";
  const std::u16string name = u"\\BXDAT\\ZBDATA41\\BSYOSIn3";
  const stdfs::path dir = drive_.Host(folder);
  // 16 MiB keep the writer busy long enough for the kill to fall inside a write.
  const std::string big(1 << 24, 'K');
  struct Case {
    const char* name;
    int (*write)(std::u16string_view, std::string_view);
  };
  const Case kCases[] = {
      {"rewrite", [](std::u16string_view p, std::string_view b) { return WriteFile(p, b); }},
      {"exclusive creation",
       [](std::u16string_view p, std::string_view b) {
         // Deletes the file after creating it; otherwise the child's second turn would find the
         // name taken and write no more.
         const int rc = CreateExclusive(p, b);
         (void)DeleteFile(p);
         return rc;
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    drive_.WriteBytes(name, "old");
    drive_.WriteBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn30", "neighbour");
    // Killed until one dies inside a write and leaves its temporary.
    std::vector<std::string> left;
    // A kill can fall between two writes and leave nothing, so up to 20 children are tried.
    for (int tries = 0; tries < 20 && left.empty(); ++tries) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The child loops until it is killed and never gets back into the test's own code.
        for (;;) (void)c.write(name, big);
      }
      // Waits until a temporary shows up, for about 2 seconds at most: 20000 looks with 100
      // microseconds between them.
      for (int polls = 0; polls < 20000 && TempsIn(dir).empty(); ++polls) ::usleep(100);
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      left = TempsIn(dir);
    }
    // One writer has one temporary at a time, so exactly one is left.
    ASSERT_EQ(left.size(), 1u);
    // Readers never see it.
    EXPECT_EQ(List(folder, u"*"), (std::vector<std::u16string>{u"BSYOSIn3", u"BSYOSIn30"}));
    // A temporary of the same name's neighbour is not this file's to clear.
    const std::string other = ".BSYOSIn30.77-1" + std::string(host::kTempSuffix);
    drive_.WriteBytes(folder + u"\\" + text::FromUtf8(other), "x");
    // Made old as well, so that only its name protects it.
    Age(dir / other, std::chrono::hours(2));

    // Young, it may belong to a writer still at work: it stays.
    (void)DeleteFile(name);
    // The name was freed above, so that the exclusive creation can succeed as the rewrite does.
    ASSERT_EQ(c.write(name, "second"), kOk);
    std::vector<std::string> both{left[0], other};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(TempsIn(dir), both);

    // Just past the age limit, by one minute; the next write of the same name then removes it.
    Age(dir / left[0], std::chrono::milliseconds(host::kAbandonedTempMs) + std::chrono::minutes(1));
    ASSERT_EQ(c.write(name, "third"), kOk);
    EXPECT_EQ(TempsIn(dir), std::vector<std::string>{other});
    // Cleared by hand, as no write in this test would, so the next case starts without it.
    stdfs::remove(dir / other);
  }
}

TEST_F(Files, ABatchOfRewritesShowsWholeFilesAndSweepsEachFolderOnce) {
  const std::u16string folder = u"\\BXIDX\\97\\0";
  ASSERT_EQ(CreateDirectories(folder), kOk);
  const stdfs::path dir = drive_.Host(folder);
  drive_.WriteBytes(folder + u"\\98", "old");
  // Abandoned temporaries of two other names in the folder, and a young one.
  const std::string oldA = ".5.31-1" + std::string(host::kTempSuffix);
  const std::string oldB = ".7.31-2" + std::string(host::kTempSuffix);
  const std::string young = ".9.31-3" + std::string(host::kTempSuffix);
  for (const std::string& t : {oldA, oldB, young}) drive_.WriteBytes(folder + u"\\" + text::FromUtf8(t), "x");
  Age(dir / oldA, std::chrono::hours(2));
  Age(dir / oldB, std::chrono::hours(2));
  {
    WriteBatch batch;
    // The first write of a batch in a folder clears abandoned temporaries of any name there, so
    // both old ones go though neither belongs to "98". The young one stays.
    ASSERT_EQ(batch.Write(folder + u"\\98", "new"), kOk);
    ASSERT_EQ(batch.Commit(), kOk);
    EXPECT_EQ(drive_.ReadBytes(folder + u"\\98"), "new");
    EXPECT_EQ(TempsIn(dir), std::vector<std::string>{young});
    ASSERT_EQ(CreateExclusive(folder + u"\\99", "made"), kOk);
    // The same name again after a commit: the batch takes it as new work, which Close then lands.
    ASSERT_EQ(batch.Write(folder + u"\\98", "newer"), kOk);
    EXPECT_EQ(batch.Close(), kOk);
    // Closing a closed batch does nothing and still gives kOk.
    EXPECT_EQ(batch.Close(), kOk);
  }
  EXPECT_EQ(drive_.ReadBytes(folder + u"\\98"), "newer");
  EXPECT_EQ(drive_.ReadBytes(folder + u"\\99"), "made");
  EXPECT_EQ(TempsIn(dir), std::vector<std::string>{young});
  EXPECT_EQ(List(folder, u"*"), (std::vector<std::u16string>{u"98", u"99"}));
  // After the batch, writes flush each file again and sweep by name only.
  Age(dir / young, std::chrono::hours(2));
  ASSERT_EQ(WriteFile(folder + u"\\98", "last"), kOk);
  // The third temporary is old by now but belongs to "9". A write outside a batch clears only
  // leftovers of its own name, here "98".
  EXPECT_EQ(TempsIn(dir), std::vector<std::string>{young});
}

// A run's reads, listings and rewrites below its folder give what the
// functions by path give; a rewrite of what a read found (under the
// caller's lock) lands with the batch's commit, keeps the file's mode and
// still refuses a file its user may not write.
TEST_F(Files, AFolderRunReadsListsAndRewritesBelowItsFolder) {
  ASSERT_EQ(CreateDirectories(u"\\BXIDX\\97\\0\\77"), kOk);
  ASSERT_EQ(CreateDirectories(u"\\BXIDX\\Abc"), kOk);
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "old");
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\99", "kept");
  drive_.WriteBytes(u"\\BXIDX\\Abc\\2", "two");
  stdfs::permissions(drive_.Host(u"\\BXIDX\\97\\0\\98"), stdfs::perms(0640));
  // Declared before the run, which is given its address, so the batch is destroyed last.
  WriteBatch batch;
  FolderRun run;
  ASSERT_EQ(run.Open(u"\\BXIDX", &batch), kOk);
  struct Read {
    const char* name;
    std::u16string relative;
    // -1 sets no bound. With a bound of 3 the 4 bytes of "kept" give kTooLarge and not a shortened
    // read.
    int64_t limit;
    int result;
    std::string bytes;
  };
  const Read kReads[] = {
      {"a file", u"97\\0\\98", -1, kOk, "old"},
      {"missing", u"97\\0\\1", -1, kNotFound, ""},
      {"below a missing folder", u"96\\0\\1", -1, kNotFound, ""},
      {"a folder", u"97\\0\\77", -1, kCannotOpen, ""},
      {"longer than the bound", u"97\\0\\99", 3, kTooLarge, ""},
      {"below a name with case", u"ABC\\2", -1, kOk, "two"},
  };
  for (const Read& r : kReads) {
    SCOPED_TRACE(r.name);
    std::string bytes = "x";
    FileSeen seen;
    EXPECT_EQ(run.Read(r.relative, bytes, r.limit, &seen), r.result);
    if (r.result == kOk) {
      EXPECT_EQ(bytes, r.bytes);
      // A successful read also hands back the file's stat data, which Rewrite below takes in place
      // of a look of its own.
      EXPECT_TRUE(seen.found && S_ISREG(seen.st.st_mode));
    }
  }
  std::vector<std::u16string> names;
  EXPECT_EQ(run.List(u"97\\0", ListKind::kFiles, names), kOk);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"98", u"99"}));
  // An empty relative path means the folder the run was opened on.
  EXPECT_EQ(run.List({}, ListKind::kFolders, names), kOk);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"97", u"Abc"}));
  EXPECT_EQ(run.List(u"96", ListKind::kBoth, names), kNotFound);
  EXPECT_TRUE(names.empty());
  // A file cannot be listed, and is reported as not found like a missing folder.
  EXPECT_EQ(run.List(u"97\\0\\98", ListKind::kBoth, names), kNotFound);  // a file

  std::string bytes;
  FileSeen seen;
  ASSERT_EQ(run.Read(u"97\\0\\98", bytes, -1, &seen), kOk);
  ASSERT_EQ(run.Rewrite(u"97\\0\\98", "new", &seen), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\98"), "old") << "held back till the commit";
  // "abc" is found as the existing "Abc", and the rewrite must land in that folder, as the check
  // after the commit shows.
  ASSERT_EQ(run.Read(u"abc\\2", bytes, -1, &seen), kOk);
  ASSERT_EQ(run.Rewrite(u"abc\\2", "new two", &seen), kOk);
  // With no earlier read there is nothing to hand over; null also serves for a name that does not
  // exist yet.
  ASSERT_EQ(run.Rewrite(u"97\\0\\5", "made", nullptr), kOk);
  EXPECT_EQ(run.Rewrite(u"96\\0\\5", "lost", nullptr), kNotFound);
  ASSERT_EQ(batch.Commit(), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\98"), "new");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\Abc\\2"), "new two");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\5"), "made");
  // The mask takes the permission bits alone. The rewrite keeps 0640, though the content was
  // replaced.
  EXPECT_EQ(stdfs::status(drive_.Host(u"\\BXIDX\\97\\0\\98")).permissions() & stdfs::perms::all, stdfs::perms(0640));

  // A file its user may not write stays as it is (an administrator may).
  const stdfs::path locked = drive_.Host(u"\\BXIDX\\97\\0\\99");
  stdfs::permissions(locked, stdfs::perms(0444));
  ASSERT_EQ(run.Read(u"97\\0\\99", bytes, -1, &seen), kOk);
  // Permission bits do not hold root back, so the refusal can only be seen as an ordinary user.
  if (::geteuid() != 0) {
    EXPECT_EQ(run.Rewrite(u"97\\0\\99", "over", &seen), kCannotOpen);
    ASSERT_EQ(batch.Commit(), kOk);
    EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\99"), "kept");
  }
  EXPECT_EQ(batch.Close(), kOk);
  EXPECT_TRUE(TempsIn(drive_.Host(u"\\BXIDX\\97\\0")).empty());
}

// A folder a batch's run listed with a killed writer's temporary in it is
// still swept by the batch's first rewrite there (only a listing without
// any spares the rewrites their look through the folder).
TEST_F(Files, AFolderRunsListingSparesTheSweepOnlyWhereItShowedNoTemporary) {
  ASSERT_EQ(CreateDirectories(u"\\BXIDX\\97\\0"), kOk);
  const stdfs::path dir = drive_.Host(u"\\BXIDX\\97\\0");
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\98", "old");
  // A temporary of "98" itself, in the form the writers use, made older than the limit below.
  const std::string abandoned = ".98.31-1" + std::string(host::kTempSuffix);
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\" + text::FromUtf8(abandoned), "x");
  Age(dir / abandoned, std::chrono::milliseconds(host::kAbandonedTempMs) + std::chrono::minutes(1));
  {
    WriteBatch batch;
    FolderRun run;
    ASSERT_EQ(run.Open(u"\\BXIDX", &batch), kOk);
    std::vector<std::u16string> names;
    ASSERT_EQ(run.List(u"97\\0", ListKind::kFiles, names), kOk);
    // The listing hides the temporary from its caller, yet the batch must still learn that one was
    // there.
    EXPECT_EQ(names, std::vector<std::u16string>{u"98"});
    std::string bytes;
    FileSeen seen;
    ASSERT_EQ(run.Read(u"97\\0\\98", bytes, -1, &seen), kOk);
    ASSERT_EQ(run.Rewrite(u"97\\0\\98", "new", &seen), kOk);
    EXPECT_EQ(batch.Close(), kOk);
  }
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\98"), "new");
  EXPECT_TRUE(TempsIn(dir).empty()) << "the listing showed the temporary: the rewrite sweeps it";
}

// A watched name answers as FileExists at every look, its folder found
// without regard to case at the first, and follows a new drive map.
TEST_F(Files, AFileWatchAnswersAsFileExists) {
  // Made in lower case while the watch asks in upper case, so a plain host lookup of the spelled
  // path would miss it.
  const stdfs::path folder = drive_.Host(u"D:\\") / "bxgyo" / "haita41";
  stdfs::create_directories(folder);
  const stdfs::path mark = folder / "bxidx_H.wait";
  const stdfs::path other = drive_.Root() / "other";
  struct Step {
    const char* name;
    std::function<void()> change;
    bool exists;
  };
  // Each step builds on the state the one before left, so their order matters.
  const Step kSteps[] = {
      {"missing", [] {}, false},
      {"made", [&] { std::ofstream(mark) << "1,5\r\n"; }, true},
      {"removed", [&] { stdfs::remove(mark); }, false},
      {"a folder in its place", [&] { stdfs::create_directory(mark); }, false},
      {"a file again", [&] { stdfs::remove(mark), std::ofstream(mark) << "x"; }, true},
      {"D: mapped elsewhere, none there",
       [&] {
         // D: moves to a folder where the mark is missing although the old one still exists; an
         // answer from the old folder would be true and wrong.
         stdfs::create_directories(other / "BXGYO" / "HAITA41");
         DriveMap map;
         map.Add(u"C:", drive_.Host(u"C:\\"));
         map.Add(u"D:", other);
         SetDrives(map);
       },
       false},
      {"made there", [&] { std::ofstream(other / "BXGYO" / "HAITA41" / "bxidx_H.wait") << "x"; }, true},
  };
  // One watch serves all steps, so whatever it remembers from one look must be right again at the
  // next.
  FileWatch watch(u"D:\\BXGYO\\HAITA41\\bxidx_H.wait");
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(watch.Exists(), step.exists);
    // Resolves the path anew each time and serves as the measure for the watch.
    EXPECT_EQ(FileExists(u"D:\\BXGYO\\HAITA41\\bxidx_H.wait"), step.exists);
  }
}

TEST_F(Files, AFolderRunMakesFoldersAndAppendsBelowOneFolder) {
  FolderRun run;
  EXPECT_EQ(run.Open(u"\\BXIDX"), kNotFound);
  // A run whose Open failed refuses further calls.
  EXPECT_EQ(run.MakeFolder(u"97"), kNotFound);  // not open
  ASSERT_EQ(CreateDirectories(u"\\BXIDX"), kOk);
  drive_.WriteBytes(u"\\BXIDX\\12", "a file");
  ASSERT_EQ(CreateDirectories(u"\\BXIDX\\Abc"), kOk);
  ASSERT_EQ(run.Open(u"\\bxidx"), kOk);  // resolved once, without regard to case
  struct Case {
    const char* name;
    std::u16string folder;
    int result;
  };
  // MakeFolder gives 1 for a folder made, 0 for one already there and an error code otherwise. The
  // rows run in order: "97" must be made before it can be found, and before "97\0" can be made
  // below it.
  const Case kCases[] = {
      {"made", u"97", 1},
      {"there", u"97", 0},
      {"below", u"97\\0", 1},
      {"parent missing", u"98\\0", kNotFound},
      {"a file of the name", u"12", kCannotOpen},
      {"a name with case", u"ABC", 0},
      {"below a name with case", u"aBC\\5", 1},
  };
  for (const Case& c : kCases) EXPECT_EQ(run.MakeFolder(c.folder), c.result) << c.name;
  // The folder was made inside the existing "Abc" and not in a new one spelled "aBC".
  EXPECT_TRUE(stdfs::is_directory(drive_.Host(u"\\BXIDX\\Abc\\5")));
  {
    WriteBatch batch;
    // Opened a second time, now with a batch that the appends below belong to.
    ASSERT_EQ(run.Open(u"\\bxidx", &batch), kOk);
    EXPECT_EQ(run.AppendFile(u"97\\0\\98", "1,ab,1\r\n"), kOk);
    EXPECT_EQ(run.AppendFile(u"97\\0\\98", "2,ab,1\r\n"), kOk);
    EXPECT_EQ(run.AppendFile(u"abc\\5\\1", "x"), kOk);
    // An append makes a missing file but no missing folder, which the last line of the test checks
    // on the host.
    EXPECT_EQ(run.AppendFile(u"99\\0\\1", "x"), kNotFound);
    EXPECT_EQ(batch.Close(), kOk);
  }
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\98"), "1,ab,1\r\n2,ab,1\r\n");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\Abc\\5\\1"), "x");
  EXPECT_FALSE(stdfs::exists(drive_.Host(u"\\BXIDX\\99")));
}

// More than a page is never appended to a new file in one write that a
// kill could cut: it is created whole, or appended when the file is there.
TEST_F(Files, AFolderRunCreatesLargeFilesWhole) {
  ASSERT_EQ(CreateDirectories(u"\\BXIDX\\97\\0"), kOk);
  ASSERT_EQ(CreateDirectories(u"\\BXIDX\\Abc"), kOk);
  drive_.WriteBytes(u"\\BXIDX\\97\\0\\99", "old\r\n");
  drive_.WriteBytes(u"\\BXIDX\\Abc\\2", "old\r\n");
  FolderRun run;
  // 12305 bytes, three pages of 4096 and a bit more, so it counts as large.
  const std::string large(3 * 4096 + 17, 'x');
  struct Case {
    const char* name;
    std::u16string relative, path;
    std::string bytes, expected;
  };
  // Where the file exists the bytes go behind "old" whatever their size; where it does not, both
  // sizes give just the new content.
  const Case kCases[] = {
      {"small, new", u"97\\0\\1", u"\\BXIDX\\97\\0\\1", "1,ab,1\r\n", "1,ab,1\r\n"},
      {"large, new", u"97\\0\\2", u"\\BXIDX\\97\\0\\2", large, large},
      {"large, there", u"97\\0\\99", u"\\BXIDX\\97\\0\\99", large, "old\r\n" + large},
      {"large, below a name with case", u"ABC\\2", u"\\BXIDX\\Abc\\2", large, "old\r\n" + large},
      {"large, new below a name with case", u"abc\\3", u"\\BXIDX\\Abc\\3", large, large},
  };
  {
    WriteBatch batch;
    ASSERT_EQ(run.Open(u"\\BXIDX", &batch), kOk);
    for (const Case& c : kCases) EXPECT_EQ(run.CreateOrAppend(c.relative, c.bytes), kOk) << c.name;
    EXPECT_EQ(run.CreateOrAppend(u"98\\0\\1", large), kNotFound);
    EXPECT_EQ(batch.Close(), kOk);
  }
  // Read back after the batch is closed, when its work has landed.
  for (const Case& c : kCases) EXPECT_EQ(drive_.ReadBytes(c.path), c.expected) << c.name;
  EXPECT_TRUE(TempsIn(drive_.Host(u"\\BXIDX\\97\\0")).empty());
  EXPECT_TRUE(TempsIn(drive_.Host(u"\\BXIDX\\Abc")).empty());
}

TEST_F(Files, RemoveIfStaleJudgesByTheDrivesTime) {
  const std::u16string guard = u"\\BXGYO\\HAITA41\\kidoumenu_H.take";
  struct Case {
    const char* name;
    std::chrono::milliseconds age;  // -1: a folder in its place; 0: missing
    int result;
    bool left;
  };
  // With a limit of 3000 ms a file 1 ms old stays, and one 10000 ms old is removed and gives 1. A
  // missing file gives 0 too, so 0 does not say whether the file is there.
  const Case kCases[] = {
      {"missing", std::chrono::milliseconds(0), 0, false},
      {"just written", std::chrono::milliseconds(1), 0, true},
      {"written 10 s ago", std::chrono::seconds(10), 1, false},
      {"a folder", std::chrono::milliseconds(-1), kCannotOpen, true},
  };
  stdfs::create_directories(drive_.Host(u"\\BXGYO\\HAITA41"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clears what the row before left, be it a file or a folder.
    stdfs::remove_all(drive_.Host(guard));
    if (c.age.count() < 0) {
      stdfs::create_directories(drive_.Host(guard));
    } else if (c.age.count() > 0) {
      drive_.WriteBytes(guard, "5\r\n");
      Age(drive_.Host(guard), c.age);
    }
    EXPECT_EQ(RemoveIfStale(guard, 3000), c.result);
    EXPECT_EQ(drive_.Exists(guard), c.left);
    // Finding the drive's time must leave no temporary in the folder.
    EXPECT_TRUE(TempsIn(drive_.Host(u"\\BXGYO\\HAITA41")).empty());
  }
}

TEST_F(Files, RecordFileReadsAndWritesAtOffsetsOfOneOpenFile) {
  const std::u16string name = u"\\BXDAT\\ZLDATA41\\LSYOSIn0";
  // One object is opened again and again below, so each Open must drop what the last one held.
  RecordFile file;
  EXPECT_EQ(file.Open(name), kNotFound);
  std::string bytes;
  EXPECT_EQ(file.ReadAt(0, 4, bytes), kCannotOpen);
  drive_.WriteBytes(name, "aaaabbbbcccc");

  ASSERT_EQ(file.Open(u"\\bxdat\\zldata41\\lsyosin0"), kOk);
  EXPECT_EQ(file.ReadAt(4, 4, bytes), 4);
  EXPECT_EQ(bytes, "bbbb");
  // The file has 12 bytes, so a read of 4 at offset 10 gives 2.
  EXPECT_EQ(file.ReadAt(10, 4, bytes), 2);  // short at the end
  EXPECT_EQ(bytes, "cc");
  // Into the caller's buffer: only the bytes read are written.
  char into[6] = {'-', '-', '-', '-', '-', '-'};
  // The span covers 4 of the 6 characters; the last two dashes show that nothing is written past
  // it.
  EXPECT_EQ(file.ReadInto(2, std::span<char>(into, 4)), 4);
  EXPECT_EQ(std::string(into, 6), "aabb--");
  EXPECT_EQ(file.ReadInto(9, into), 3);  // short at the end
  // Three bytes read at offset 9 replace "aab"; the "b" after them is left from the read before.
  EXPECT_EQ(std::string(into, 6), "cccb--");
  EXPECT_EQ(file.ReadInto(12, into), 0);
  EXPECT_EQ(file.ReadInto(-1, into), kIoError);
  EXPECT_EQ(file.WriteAt(0, "x"), kCannotOpen);  // opened for reading

  // true opens for writing too; the plain Open above left the file read-only.
  ASSERT_EQ(file.Open(name, true), kOk);
  EXPECT_EQ(file.WriteAt(8, "CCCC"), kOk);
  EXPECT_EQ(drive_.ReadBytes(name), "aaaabbbbCCCC");

  // A file put in its place (a restore) is opened afresh.
  drive_.WriteBytes(u"\\BXDAT\\ZLDATA41\\new", "NEW!");
  // The name stays while the file behind it changes. Open must notice, or the read would still
  // give the old "aaaa".
  ASSERT_EQ(RenameFile(u"\\BXDAT\\ZLDATA41\\new", name), kOk);
  ASSERT_EQ(file.Open(name), kOk);
  EXPECT_EQ(file.ReadAt(0, 4, bytes), 4);
  EXPECT_EQ(bytes, "NEW!");

  ASSERT_EQ(DeleteFile(name), kOk);
  EXPECT_EQ(file.Open(name), kNotFound);
  EXPECT_EQ(file.Open(u"\\BXDAT\\ZLDATA41"), kCannotOpen);
  EXPECT_EQ(file.Open(u"Q:\\x"), kNotFound);
  EXPECT_EQ(file.Close(), kOk);
}

// A kept record file stays right through every change that can put another
// file under its name: the current drive changed by any call, a rename over
// it, its removal, a folder in its place, a new drive map.
TEST_F(Files, RecordFileFollowsTheCurrentDriveAndTheFileUnderItsName) {
  const stdfs::path root = drive_.Root();
  const stdfs::path c = root / "C", bin = root / "D" / "BX41" / "Bin";
  // The path opened below has no drive letter, so the current drive decides which of the two is
  // meant. Their contents tell them apart.
  drive_.WriteBytes(u"D:\\BXDAT\\rec", "DDDD");
  drive_.WriteBytes(u"C:\\BXDAT\\rec", "CCCC");
  stdfs::create_directories(root / "off");
  // Calls chdir directly, past SetCurrentDirectory, so the record file cannot rely on being told
  // of a change.
  const auto chdirTo = [](const stdfs::path& dir) { EXPECT_EQ(::chdir(dir.c_str()), 0); };
  struct Step {
    const char* name;
    std::function<void()> change;
    int opened;
    const char* bytes;  // the file's bytes when opened
  };
  // The steps follow on from each other, and each one either moves the current drive, changes the
  // file under the name or changes the map.
  const Step kSteps[] = {
      {"kept", [] {}, kOk, "DDDD"},
      {"chdir(2) to C:", [&] { chdirTo(c); }, kOk, "CCCC"},
      {"std::filesystem back to D:", [&] { stdfs::current_path(bin); }, kOk, "DDDD"},
      {"SetCurrentDirectory to C:", [&] { EXPECT_EQ(SetCurrentDirectory(u"C:\\"), 0); }, kOk, "CCCC"},
      {"fchdir(2) to D:",
       [&] {
         // fchdir names the folder by descriptor, so no path passes through the call that could be
         // picked up on the way.
         const int fd = ::open(bin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         EXPECT_EQ(::fchdir(fd), 0);
         ::close(fd);
       },
       kOk, "DDDD"},
      {"another thread to C:", [&] { std::thread([&] { chdirTo(c); }).join(); }, kOk, "CCCC"},
      {"a failed change stays on C:", [&] { EXPECT_NE(::chdir((root / "none").c_str()), 0); }, kOk, "CCCC"},
      {"renamed over on C:",
       [&] {
         drive_.WriteBytes(u"C:\\BXDAT\\new", "NEW!");
         EXPECT_EQ(RenameFile(u"C:\\BXDAT\\new", u"C:\\BXDAT\\rec"), kOk);
       },
       kOk, "NEW!"},
      {"removed", [&] { EXPECT_EQ(DeleteFile(u"C:\\BXDAT\\rec"), kOk); }, kNotFound, nullptr},
      {"a folder in its place", [&] { stdfs::create_directories(c / "BXDAT" / "rec"); }, kCannotOpen, nullptr},
      {"back on D:", [&] { chdirTo(bin); }, kOk, "DDDD"},
      {"off the drives", [&] { chdirTo(root / "off"); }, kNotFound, nullptr},
      {"back on D: again", [&] { chdirTo(bin); }, kOk, "DDDD"},
      {"D: mapped to the folder holding the old one",
       [&] {
         // D: now begins one folder higher. The current folder still lies on it, so the path
         // without a letter leads to root/BXDAT/rec, while the old root/D/BXDAT/rec still exists.
         stdfs::create_directories(root / "BXDAT");
         std::ofstream(root / "BXDAT" / "rec", std::ios::binary) << "MMMM";
         DriveMap map;
         map.Add(u"C:", c);
         map.Add(u"D:", root);
         SetDrives(map);
       },
       kOk, "MMMM"},
  };
  RecordFile file;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    step.change();
    ASSERT_EQ(file.Open(u"\\BXDAT\\rec"), step.opened);
    // A null stands for an Open that must fail, after which there is nothing to read.
    if (step.bytes == nullptr) continue;
    std::string bytes;
    // Every version of the file has 4 bytes, so asking for 8 also shows that none is longer.
    EXPECT_EQ(file.ReadAt(0, 8, bytes), 4);
    EXPECT_EQ(bytes, step.bytes);
  }
}

TEST_F(Files, ListMatchesWithoutCaseAndSorts) {
  for (const char16_t* name : {u"\\BXGYO\\NTC\\ntc_002.tx", u"\\BXGYO\\NTC\\NTC_001.TX",
                               u"\\BXGYO\\NTC\\ntc_003.txt", u"\\BXGYO\\NTC\\readme.txt",
                               u"\\BXGYO\\NTC\\.ntc_004.tx.1-1.bx41tmp"}) {
    drive_.WriteBytes(name, "x");
  }
  stdfs::create_directories(drive_.Host(u"\\BXGYO\\NTC") / "ntc_sub.tx");

  // The pattern covers the whole name, so "*.tx" does not take ntc_003.txt. The folder ntc_sub.tx
  // matches but is left out, as files are listed by default.
  EXPECT_EQ(List(u"\\bxgyo\\ntc", u"ntc_*.tx"),
            (std::vector<std::u16string>{u"NTC_001.TX", u"ntc_002.tx"}));
  EXPECT_EQ(List(u"\\BXGYO\\NTC", u"*.TXT"),
            (std::vector<std::u16string>{u"ntc_003.txt", u"readme.txt"}));
  EXPECT_EQ(List(u"\\BXGYO\\NTC", u"ntc_*.tx", ListKind::kFolders),
            std::vector<std::u16string>{u"ntc_sub.tx"});
  // Four files and one folder; the fifth file written above is a temporary and is not listed.
  EXPECT_EQ(List(u"\\BXGYO\\NTC", u"*", ListKind::kBoth).size(), 5u);  // no temporary
  EXPECT_TRUE(List(u"\\BXGYO\\Missing", u"*").empty());
  // An unmapped drive gives an empty list, just as a missing folder does.
  EXPECT_TRUE(List(u"E:\\", u"*").empty());
}

TEST_F(Files, ExistenceSizeAndTime) {
  drive_.WriteBytes(u"\\BXGYO\\BXI\\school41.txt", "12345");
  EXPECT_TRUE(FileExists(u"\\bxgyo\\bxi\\school41.TXT"));
  EXPECT_FALSE(FileExists(u"\\BXGYO\\BXI"));
  EXPECT_TRUE(DirectoryExists(u"\\BXGYO\\bxi"));
  EXPECT_FALSE(DirectoryExists(u"\\BXGYO\\BXI\\school41.txt"));
  EXPECT_TRUE(DirectoryExists(u"C:\\"));
  EXPECT_EQ(FileSize(u"\\BXGYO\\BXI\\school41.txt"), 5);
  EXPECT_EQ(FileSize(u"\\BXGYO\\BXI\\none.txt"), -1);
  // A folder has no size here and gives -1 like a missing file.
  EXPECT_EQ(FileSize(u"\\BXGYO\\BXI"), -1);

  // 2019-08-26 23:59:07.250 UTC, a Monday, read in the UTC zone.
  const char* zone = std::getenv("TZ");
  // Copied before setenv, which may make the pointer from getenv useless.
  const std::string oldZone = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // Access and write time are set alike; 250000000 ns are the 250 ms expected below.
  const struct timespec times[2] = {{1566863947, 250000000}, {1566863947, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, drive_.Host(u"\\BXGYO\\BXI\\school41.txt").c_str(), times, 0), 0);
  text::DateTime t;
  // The result is kept and the zone put back before any ASSERT can leave the test, since TZ holds
  // for the whole process.
  const int rc = FileTime(u"\\BXGYO\\BXI\\school41.txt", t);
  if (zone) {
    ::setenv("TZ", oldZone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  ASSERT_EQ(rc, kOk);
  // The last number is the day of the week, with Monday as 1.
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second,
                              t.millisecond, t.dayOfWeek}),
            (std::vector<int>{2019, 8, 26, 23, 59, 7, 250, 1}));
  EXPECT_EQ(FileTime(u"\\BXGYO\\BXI\\none.txt", t), kNotFound);
}

TEST_F(Files, CreateDirectoriesReusesFoldersOfAnyCase) {
  ASSERT_EQ(CreateDirectories(u"\\bx41\\BIN\\Menu\\新着"), kOk);
  EXPECT_TRUE(stdfs::is_directory(drive_.Root() / "D" / "BX41" / "Bin" / "Menu" / "新着"));
  // "\BX41\BIN" led to the existing "Bin"; a second folder beside it would show here.
  EXPECT_EQ(HostNames(u"\\BX41"), std::vector<std::string>{"Bin"});
  EXPECT_EQ(CreateDirectories(u"\\BX41\\BIN"), kOk);
  drive_.WriteBytes(u"\\file", "x");
  // A file stands where a folder is needed, which gives kCannotOpen, while an unmapped drive gives
  // kNotFound.
  EXPECT_EQ(CreateDirectories(u"\\FILE\\sub"), kCannotOpen);
  EXPECT_EQ(CreateDirectories(u"E:\\x"), kNotFound);
}

TEST_F(Files, DeleteRenameAndCopy) {
  drive_.WriteBytes(u"\\a.txt", "A");
  drive_.WriteBytes(u"\\b.txt", "B");
  EXPECT_EQ(RenameFile(u"\\A.TXT", u"\\B.txt"), kOk);  // replaces
  EXPECT_EQ(drive_.ReadBytes(u"\\b.txt"), "A");
  EXPECT_FALSE(drive_.Exists(u"\\a.txt"));
  EXPECT_EQ(RenameFile(u"\\a.txt", u"\\c.txt"), kNotFound);
  // A missing target folder gives the same code as a missing source.
  EXPECT_EQ(RenameFile(u"\\b.txt", u"\\NoFolder\\c.txt"), kNotFound);

  // Five hours back, so a copy that merely got the present time would be told apart.
  stdfs::file_time_type when = stdfs::file_time_type::clock::now() - std::chrono::hours(5);
  stdfs::last_write_time(drive_.Host(u"\\b.txt"), when);
  EXPECT_EQ(CopyFile(u"\\b.txt", u"C:\\copy.txt", true), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"C:\\copy.txt"), "A");
  EXPECT_EQ(stdfs::last_write_time(drive_.Host(u"C:\\copy.txt")), when);
  drive_.WriteBytes(u"\\b.txt", "new");
  EXPECT_EQ(CopyFile(u"\\b.txt", u"C:\\COPY.TXT", true), kExists);
  EXPECT_EQ(drive_.ReadBytes(u"C:\\copy.txt"), "A");
  // false allows replacing. The old file is found under another case and keeps its spelling.
  EXPECT_EQ(CopyFile(u"\\b.txt", u"C:\\COPY.TXT", false), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"C:\\copy.txt"), "new");
  EXPECT_EQ(CopyFile(u"\\none.txt", u"C:\\x.txt", false), kNotFound);

  EXPECT_EQ(DeleteFile(u"C:\\Copy.txt"), kOk);
  EXPECT_FALSE(drive_.Exists(u"C:\\copy.txt"));
  EXPECT_EQ(DeleteFile(u"C:\\copy.txt"), kNotFound);
  // DeleteFile refuses folders, even where it could resolve them.
  EXPECT_EQ(DeleteFile(u"\\BX41"), kCannotOpen);
  EXPECT_TRUE(drive_.Exists(u"\\BX41\\Bin"));
}

TEST_F(Files, RenameNoReplaceKeepsBothFilesWhenTheNameIsTaken) {
  for (const DriveKind& kind : kDriveKinds) {
    SCOPED_TRACE(kind.name);
    Faults faults(kind.link, kind.noReplace, kind.replaces);
    drive_.WriteBytes(u"\\Notice\\ntc_1.tx", "new");
    drive_.WriteBytes(u"\\Notice\\ntc_1.txt", "old");
    // The target exists in another case, so a plain rename on a host that tells case apart would
    // succeed and leave two files.
    EXPECT_EQ(RenameNoReplace(u"\\Notice\\ntc_1.tx", u"\\Notice\\NTC_1.TXT"), kExists);
    EXPECT_EQ(drive_.ReadBytes(u"\\Notice\\ntc_1.tx"), "new");
    EXPECT_EQ(drive_.ReadBytes(u"\\Notice\\ntc_1.txt"), "old");

    drive_.WriteBytes(u"\\Notice\\ntc_2.tx", "two");
    const int rc = RenameNoReplace(u"\\Notice\\ntc_2.tx", u"\\Notice\\ntc_2.txt");
    EXPECT_EQ(rc, kind.creates ? kOk : kCannotOpen);
    // Either the file has moved or, where the drive cannot do it without risk of replacing, the
    // source is still there.
    EXPECT_EQ(drive_.Exists(u"\\Notice\\ntc_2.tx"), !kind.creates);
    if (kind.creates) {
      EXPECT_EQ(drive_.ReadBytes(u"\\Notice\\ntc_2.txt"), "two");
    }
    // Only one of the two names is left after either outcome, so the results of both calls are
    // ignored.
    DeleteFile(u"\\Notice\\ntc_2.txt");
    DeleteFile(u"\\Notice\\ntc_2.tx");
  }
  drive_.WriteBytes(u"\\Notice\\ntc_3.tx", "three");
  // The faults ended with the loop, so this one runs on the real calls.
  EXPECT_EQ(RenameNoReplace(u"\\Notice\\ntc_3.tx", u"C:\\ntc_3.txt"), kOk) << "to another drive";
  EXPECT_EQ(drive_.ReadBytes(u"C:\\ntc_3.txt"), "three");
  EXPECT_FALSE(drive_.Exists(u"\\Notice\\ntc_3.tx"));
  EXPECT_EQ(RenameNoReplace(u"\\Notice\\none.tx", u"\\Notice\\none.txt"), kNotFound);
  EXPECT_EQ(RenameNoReplace(u"\\Notice\\ntc_1.tx", u"\\NoFolder\\x.txt"), kNotFound);
}

TEST_F(Files, CopyTreeMergesIntoTheTarget) {
  drive_.WriteBytes(u"\\BXDAT\\Ebase41", "control");
  drive_.WriteBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0", "block");
  drive_.WriteBytes(u"\\BXDAT\\深い\\階層\\x.txt", "deep");
  stdfs::create_directories(drive_.Host(u"\\BXDAT\\empty"));
  drive_.WriteBytes(u"C:\\BACKUP\\bxdat\\EBASE41", "old");     // overwritten in place
  drive_.WriteBytes(u"C:\\BACKUP\\bxdat\\keep.txt", "kept");   // not in the source

  // The count is of files; the folders made on the way, the empty one included, are not in it.
  ASSERT_EQ(CopyTree(u"\\BXDAT", u"C:\\Backup\\BXDAT"), 3);
  EXPECT_EQ(drive_.ReadBytes(u"C:\\BACKUP\\bxdat\\EBASE41"), "control");
  // The target's own spelling "EBASE41" stays though the source has "Ebase41", and keep.txt,
  // unknown to the source, is not removed.
  EXPECT_EQ(HostNames(u"C:\\BACKUP\\bxdat"),
            (std::vector<std::string>{"EBASE41", "ZBDATA41", "empty", "keep.txt", "深い"}));
  EXPECT_EQ(drive_.ReadBytes(u"C:\\BACKUP\\bxdat\\ZBDATA41\\BSYOSIn0"), "block");
  EXPECT_EQ(drive_.ReadBytes(u"C:\\BACKUP\\bxdat\\深い\\階層\\x.txt"), "deep");

  ASSERT_EQ(CopyTree(u"\\BXDAT", u"C:\\New\\Deeper"), 3);  // target made with parents
  EXPECT_EQ(drive_.ReadBytes(u"C:\\New\\Deeper\\Ebase41"), "control");
}

TEST_F(Files, CopyTreeUpdateOnlyAndWithoutEmptyFolders) {
  using Clock = stdfs::file_time_type::clock;
  const auto old = Clock::now() - std::chrono::hours(10);
  const auto recent = Clock::now() - std::chrono::hours(1);
  struct Row {
    const char16_t* name;
    const char* source;
    std::chrono::time_point<Clock> sourceTime;
    // The copy is older, newer, equally old or missing; the first and the last are the two that
    // must be written.
    const char* copy;  // nullptr: not in the copy yet
    std::chrono::time_point<Clock> copyTime;
    const char* after;
  };
  const Row rows[] = {
      {u"newer.txt", "new", recent, "old", old, "new"},
      {u"older.txt", "src", old, "kept", recent, "kept"},
      {u"same.txt", "src", old, "kept", old, "kept"},       // equal time: not newer
      {u"missing.txt", "src", old, nullptr, old, "src"},
  };
  for (const Row& r : rows) {
    const std::u16string src = std::u16string(u"\\BXDAT\\") + r.name;
    const std::u16string dst = std::u16string(u"C:\\BXDAT\\") + r.name;
    drive_.WriteBytes(src, r.source);
    stdfs::last_write_time(drive_.Host(src), r.sourceTime);
    if (r.copy != nullptr) {
      drive_.WriteBytes(dst, r.copy);
      stdfs::last_write_time(drive_.Host(dst), r.copyTime);
    }
  }
  stdfs::create_directories(drive_.Host(u"\\BXDAT") / "empty" / "deeper");

  // A folder that holds only folders is made when a file below it is copied.
  drive_.WriteBytes(u"\\BXDAT\\Message\\RECVbox\\a.txt", "msg");

  // Three files: newer.txt, missing.txt and the a.txt further down. "empty" holds no file at any
  // depth, so it is not made.
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"C:\\BXDAT", {.newerOnly = true, .emptyFolders = false}), 3);
  EXPECT_EQ(drive_.ReadBytes(u"C:\\BXDAT\\Message\\RECVbox\\a.txt"), "msg");
  for (const Row& r : rows) {
    SCOPED_TRACE(text::ToUtf8(r.name));
    EXPECT_EQ(drive_.ReadBytes(std::u16string(u"C:\\BXDAT\\") + r.name), r.after);
  }
  EXPECT_FALSE(drive_.Exists(u"C:\\BXDAT\\empty"));
  // A copied file takes its source's time, so a second run finds nothing newer. Empty folders are
  // on by default, and they are made even when no file is copied.
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"C:\\BXDAT", {.newerOnly = true}), 0);  // all current now
  EXPECT_TRUE(drive_.Exists(u"C:\\BXDAT\\empty\\deeper"));
}

// A copy in steps ends as the copy at once does, counting files and bytes.
TEST_F(Files, ATreeCopyInStepsCopiesWhatCopyTreeCopies) {
  drive_.WriteBytes(u"\\BXDAT\\a.txt", "aaaa");
  drive_.WriteBytes(u"\\BXDAT\\ZB\\b1", std::string(1000, 'b'));
  drive_.WriteBytes(u"\\BXDAT\\ZB\\deep\\c", "cc");
  stdfs::create_directories(drive_.Host(u"\\BXDAT") / "empty");
  const TreeCopy hows[] = {{}, {.newerOnly = false, .emptyFolders = false}};
  for (const TreeCopy& how : hows) {
    SCOPED_TRACE(how.emptyFolders ? "with empty folders" : "without");
    // Clears the targets of the round before; otherwise a folder left from "with empty folders"
    // would show in the second comparison.
    RemoveTree(u"C:\\one");
    RemoveTree(u"C:\\steps");
    ASSERT_EQ(CopyTree(u"\\BXDAT", u"C:\\one", how), 3);
    TreeCopyRun run;
    ASSERT_EQ(run.Open(u"\\BXDAT", u"C:\\steps", how), kOk);
    EXPECT_EQ(run.FilesTotal(), 3);
    // 4, 1000 and 2 bytes. The totals are known after Open, before anything is copied.
    EXPECT_EQ(run.BytesTotal(), 1006);
    int steps = 0;
    while (run.Step(1, 1)) {
      ++steps;
      // With a budget of one, each step that returns true has finished exactly one more file.
      EXPECT_EQ(run.FilesDone(), steps);
    }
    EXPECT_TRUE(run.Done());
    EXPECT_EQ(run.FilesDone(), 3);
    EXPECT_EQ(run.BytesDone(), 1006);
    EXPECT_EQ(run.Result(), 3);
    std::vector<std::string> one, steps_;
    // Walks both results and compares relative paths, so folders count as well as files.
    for (auto& e : stdfs::recursive_directory_iterator(drive_.Host(u"C:\\one")))
      one.push_back(stdfs::relative(e.path(), drive_.Host(u"C:\\one")).string());
    for (auto& e : stdfs::recursive_directory_iterator(drive_.Host(u"C:\\steps")))
      steps_.push_back(stdfs::relative(e.path(), drive_.Host(u"C:\\steps")).string());
    std::sort(one.begin(), one.end());
    std::sort(steps_.begin(), steps_.end());
    EXPECT_EQ(steps_, one);
    EXPECT_EQ(drive_.ReadBytes(u"C:\\steps\\ZB\\b1"), std::string(1000, 'b'));
  }
  TreeCopyRun run;
  EXPECT_EQ(run.Open(u"\\NoSuch", u"C:\\x"), kNotFound);
  // A target inside the source is refused at Open, as the copy would find its own output.
  EXPECT_EQ(run.Open(u"\\BXDAT", u"\\BXDAT\\inside"), kCannotOpen);
}

TEST_F(Files, CopyTreeRefusesLoopsAndMissingSources) {
  drive_.WriteBytes(u"\\BXDAT\\Ebase41", "control");
  // The target lies inside the source, though spelled in another case. Copying would feed on
  // itself, so it is refused before "Sub" is made.
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"\\bxdat\\Sub"), kCannotOpen);
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"\\BXDAT"), kCannotOpen);
  EXPECT_FALSE(drive_.Exists(u"\\BXDAT\\Sub"));
  EXPECT_EQ(CopyTree(u"\\Missing", u"C:\\x"), kNotFound);
  // A source that is a file counts as no source folder at all.
  EXPECT_EQ(CopyTree(u"\\BXDAT\\Ebase41", u"C:\\x"), kNotFound);  // a file, not a folder
  EXPECT_EQ(CopyTree(u"\\BXDAT", u"E:\\x"), kNotFound);
}

TEST_F(Files, RemoveTreeRemovesBelowButNeverTheDrive) {
  drive_.WriteBytes(u"\\BXIDX\\a\\b\\c.txt", "x");
  drive_.WriteBytes(u"\\BXGYO\\keep.txt", "x");
  EXPECT_EQ(RemoveTree(u"\\bxidx"), kOk);
  EXPECT_FALSE(drive_.Exists(u"\\BXIDX"));
  // A tree already gone is what the caller asked for, so this is kOk, unlike DeleteFile on a
  // missing file.
  EXPECT_EQ(RemoveTree(u"\\BXIDX"), kOk);  // already gone
  EXPECT_EQ(RemoveTree(u"\\BXGYO\\keep.txt"), kCannotOpen);

  // Four spellings that end at the root of the drive, since ".." cannot climb above it. Removing
  // any of them would empty the whole drive.
  for (const char16_t* root : {u"D:\\", u"\\", u"\\..\\..", u"..\\..\\.."}) {
    SCOPED_TRACE(text::ToUtf8(root));
    EXPECT_EQ(RemoveTree(root), kCannotOpen);
  }
  EXPECT_TRUE(drive_.Exists(u"\\BXGYO\\keep.txt"));
  EXPECT_TRUE(drive_.Exists(u"\\BX41\\Bin"));
}

TEST_F(Files, DeleteFilesCountsMatchingFilesOnly) {
  for (const char16_t* name : {u"\\BXGYO\\HAITA41\\school_H.txt", u"\\BXGYO\\HAITA41\\KIDOU_H.TXT",
                               u"\\BXGYO\\HAITA41\\note.doc"}) {
    drive_.WriteBytes(name, "1");
  }
  stdfs::create_directories(drive_.Host(u"\\BXGYO\\HAITA41") / "sub_H.txt");
  // sub_H.txt matches the pattern too but is a folder, so it is neither deleted nor counted.
  EXPECT_EQ(DeleteFiles(u"\\BXGYO\\HAITA41", u"*_h.txt"), 2);
  EXPECT_EQ(List(u"\\BXGYO\\HAITA41", u"*", ListKind::kBoth),
            (std::vector<std::u16string>{u"note.doc", u"sub_H.txt"}));
  EXPECT_EQ(DeleteFiles(u"\\BXGYO\\HAITA41", u"*.*"), 1);
  // No match in a folder that exists gives 0; only a missing folder is an error.
  EXPECT_EQ(DeleteFiles(u"\\BXGYO\\HAITA41", u"*.*"), 0);
  EXPECT_EQ(DeleteFiles(u"\\BXGYO\\Missing", u"*.*"), kNotFound);
}

TEST_F(Files, StringListsAndFirstLines) {
  text::StringList list;
  list.Add(u"12");
  list.Add(u"－ＢＸ");
  EXPECT_EQ(SaveStringList(u"\\BXGYO\\x_H.txt", list), kNotFound);
  ASSERT_EQ(CreateDirectories(u"\\BXGYO"), kOk);
  // ".." is read off the text, as Windows does: HAITA41 need not exist.
  ASSERT_EQ(SaveStringList(u"\\BXGYO\\HAITA41\\..\\x_H.txt", list), kOk);
  // Without an encoding the list is saved in code page 932, each line ended by CR and LF, the last
  // one too.
  EXPECT_EQ(Hex(drive_.ReadBytes(u"\\BXGYO\\x_H.txt")),
            Hex(std::string("12\r\n") + testkit::Cp932(u"－ＢＸ") + "\r\n"));

  text::StringList back;
  ASSERT_EQ(LoadStringList(u"\\bxgyo\\X_H.TXT", back), kOk);
  EXPECT_EQ(back.Lines(), list.Lines());
  std::u16string first = u"stale";
  // 1 means a line was read. An empty file gives 0 and clears the string, so the caller keeps no
  // stale text.
  EXPECT_EQ(ReadFirstLine(u"\\BXGYO\\x_H.txt", first), 1);
  EXPECT_EQ(first, u"12");

  drive_.WriteBytes(u"\\BXGYO\\empty_H.txt", "");
  EXPECT_EQ(ReadFirstLine(u"\\BXGYO\\empty_H.txt", first), 0);
  EXPECT_EQ(first, u"");
  EXPECT_EQ(ReadFirstLine(u"\\BXGYO\\none_H.txt", first), kNotFound);
  EXPECT_EQ(LoadStringList(u"\\BXGYO\\none_H.txt", back), kNotFound);
  EXPECT_EQ(back.Lines(), list.Lines());  // a failed load changes nothing

  ASSERT_EQ(SaveStringList(u"\\BXGYO\\u16.txt", list, text::Encoding::kUtf16Le), kOk);
  // The byte order mark FF FE comes first, then each character with its low byte first. The
  // literal is split because \xFE would take the 1 as a further hex digit and \0 the 2 as an octal
  // one; the length keeps the NULs.
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\u16.txt").substr(0, 6), std::string("\xFF\xFE" "1\0" "2\0", 6));
}

}  // namespace
}  // namespace fs
