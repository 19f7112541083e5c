#include "runtime/services/lock_file.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "runtime/files/result.h"
#include "runtime/tests/services_fixture.h"
#include "testkit/two_processes.h"

namespace runtime {
namespace {

constexpr std::u16string_view kMenuLock = u"\\BXGYO\\HAITA41\\kidoumenu_H.txt";

class LockTest : public testing_support::ServicesTest {
 protected:
  struct Program {
    explicit Program(std::u16string_view name, int32_t wait = 5)
        : services(ServiceProfileOf(name), &board) {
      services.values.LockWaitSeconds = wait;
    }
    LabelBoard board;
    ProgramServices services;
  };

  void Hold(std::u16string_view path, const char* bytes) { drive_.WriteBytes(path, bytes); }
  std::string Lock() { return drive_.ReadBytes(kMenuLock); }
  std::string LogText() { return drive_.ReadBytes(u"\\BXGYO\\BXLGS41\\20190826.log"); }
};

TEST_F(LockTest, PathOfALock) {
  EXPECT_EQ(LockFilePath(u"kidoumenu"), u"\\BXGYO\\HAITA41\\kidoumenu_H.txt");
}

TEST_F(LockTest, FreeLockIsTakenAtOnce) {
  struct Case {
    const char* name;
    const char* before;  // null: no file
  };
  const Case kCases[] = {
      {"no file", nullptr}, {"empty file", ""}, {"own number", "3\r\n"},
      {"own number, C way", " 3x\r\n9\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    (void)fs::DeleteFile(kMenuLock);
    if (c.before) Hold(kMenuLock, c.before);
    Program p(u"bx41tanmatu");
    const int sleeps = clock_->Sleeps();
    EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 3, kLockAcquire), kLockHeld);
    EXPECT_EQ(Lock(), "3\r\n");
    EXPECT_EQ(fs::List(kLockFolder, u"*"), std::vector<std::u16string>{u"kidoumenu_H.txt"});
    EXPECT_EQ(clock_->Sleeps(), sleeps);
    // The wait mark is hidden also when nothing was waited for.
    ASSERT_EQ(p.board.changes.size(), 1u);
    EXPECT_FALSE(p.board.changes[0].visible);
  }
}

TEST_F(LockTest, AnotherTerminalsLockTimesOutWithTheProgramsRecord) {
  struct Case {
    const char* program;
    int32_t menuId;
    int32_t wait;
    std::string record;  // empty: none written
    bool waitLabel;
  };
  const std::string kTimeout = "排他制御タイムオーバー";
  const Case kCases[] = {
      {"bx41tanmatu", 16, 5, ",,003,803," + kTimeout + ",kidoumenu/5,,\r\n", true},
      {"bx41tanmatu", 16, 45, ",,003,803," + kTimeout + ",kidoumenu/30,,\r\n", true},
      {"bx41school", 14, 5, ",,003,803," + kTimeout + ",5,,\r\n", true},
      {"bx41system", 15, 1, ",,004,803," + kTimeout + ",1,,\r\n", false},
      {"bx41menuindex", 5, 2, ",,001,803," + kTimeout + ",2,,\r\n", false},
      {"bx41skensaku", 23, 5, "", false},
      {"bx41siryou", 24, 5, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.program) + " wait " + std::to_string(c.wait));
    (void)fs::DeleteFile(u"\\BXGYO\\BXLGS41\\20190826.log");
    drive_.WriteCp932(u"\\BXGYO\\BXI\\logenv41.txt",
                      text::IntToText(c.menuId) + u",0,001110000,3\r\n");
    Hold(kMenuLock, "2\r\n");
    Program p(text::FromUtf8(c.program), c.wait);
    p.services.log.InitLogEnvironment(c.menuId, {});
    const int sleeps = clock_->Sleeps();

    EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 1, kLockAcquire), kLockTimedOut);

    const int32_t used = c.wait > 30 ? 30 : c.wait;
    EXPECT_EQ(p.services.values.LockWaitSeconds, used);
    // W + 1 tests, at 0 to W seconds, and a sleep after each: W + 1 sleeps.
    EXPECT_EQ(clock_->Sleeps() - sleeps, used + 1);
    EXPECT_EQ(Lock(), "2\r\n");
    EXPECT_EQ(text::FromCp932(LogText()), text::FromUtf8(c.record));
    if (c.waitLabel) {
      // Shown after each second but the last, hidden at the end.
      ASSERT_EQ(p.board.changes.size(), static_cast<size_t>(used) + 1);
      for (int i = 0; i < used; ++i) EXPECT_TRUE(p.board.changes[i].visible);
      EXPECT_EQ(p.board.changes.back().control, u"Lhaitawait");
      EXPECT_FALSE(p.board.changes.back().visible);
    } else {
      EXPECT_TRUE(p.board.changes.empty());
    }
  }
}

// A clock that frees the lock after a given number of seconds of waiting.
class ReleasingClock : public proc::FakeClock {
 public:
  ReleasingClock(int releaseAfter, std::u16string path)
      : FakeClock(testing_support::At(9, 0, 0)), releaseAfter_(releaseAfter), path_(path) {}
  void SleepMs(int64_t ms) override {
    FakeClock::SleepMs(ms);
    if (Sleeps() == releaseAfter_) (void)fs::DeleteFile(path_);
  }

 private:
  int releaseAfter_;
  std::u16string path_;
};

TEST_F(LockTest, LockFreedDuringTheWaitIsTaken) {
  auto clock = std::make_shared<ReleasingClock>(3, std::u16string(kMenuLock));
  proc::SetClock(clock);
  Hold(kMenuLock, "2\r\n");
  Program p(u"bx41tanmatu");
  EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 1, kLockAcquire), kLockHeld);
  EXPECT_EQ(clock->Sleeps(), 3);
  EXPECT_EQ(Lock(), "1\r\n");
  EXPECT_FALSE(p.board.Visible(u"Lhaitawait"));
}

TEST_F(LockTest, FirstLineNotANumberIsOwnerZero) {
  Hold(kMenuLock, "abc\r\n");
  Program other(u"bx41system", 1);
  EXPECT_EQ(LockExclusive(other.services, u"kidoumenu", 1, kLockAcquire), kLockTimedOut);
  Program zero(u"bx41system", 1);
  EXPECT_EQ(LockExclusive(zero.services, u"kidoumenu", 0, kLockAcquire), kLockHeld);
  EXPECT_EQ(Lock(), "0\r\n");
}

TEST_F(LockTest, ReleaseDeletesWhoeversLock) {
  Program p(u"bx41system", 45);
  Hold(kMenuLock, "7\r\n");
  EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 1, kLockRelease), kLockReleased);
  EXPECT_FALSE(drive_.Exists(kMenuLock));
  EXPECT_EQ(p.services.values.LockWaitSeconds, 30);
  EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 1, kLockRelease), kLockReleased);
}

TEST_F(LockTest, ReadOnlyTerminalTakesAndReleasesNothing) {
  Program search(u"bx41skensaku");
  search.services.values.ReadOnlyTerminal = 1;
  EXPECT_EQ(LockExclusive(search.services, u"bxtanmatu", 1, kLockAcquire), kLockHeld);
  EXPECT_FALSE(drive_.Exists(LockFilePath(u"bxtanmatu")));
  Hold(LockFilePath(u"bxtanmatu"), "4\r\n");
  EXPECT_EQ(LockExclusive(search.services, u"bxtanmatu", 1, kLockRelease), kLockHeld);
  EXPECT_EQ(drive_.ReadBytes(LockFilePath(u"bxtanmatu")), "4\r\n");

  // A program without the test takes its locks whatever the flag says.
  Program catalogue(u"bx41siryou");
  catalogue.services.values.ReadOnlyTerminal = 1;
  EXPECT_EQ(LockExclusive(catalogue.services, u"kidoumenu", 1, kLockAcquire), kLockHeld);
  EXPECT_EQ(Lock(), "1\r\n");
}

// A lock file the drive refuses is no lock of another terminal's: told at
// once as the drive's refusal, with its reason, and nothing is run.
TEST_F(LockTest, LockThatCannotBeWrittenIsNotHeld) {
  struct Case {
    const char* name;
    int err;  // 0: the lock folder missing
    std::u16string reason;
  };
  const Case kCases[] = {
      {"no lock folder", 0, u"見つかりません"},
      {"full", ENOSPC, u"空き容量がありません"},
      {"write-protected", EROFS, u"書き込み禁止です"},
      {"no permission", EACCES, u"書き込む権限がありません"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.err == 0) ASSERT_EQ(fs::RemoveTree(kLockFolder), 0);
    else ASSERT_EQ(fs::CreateDirectories(kLockFolder), 0);
    fs::host::SetLinkFault(c.err);
    fs::SetRefusalFault(c.err);
    Program p(u"bx41system");
    p.services.values.ExclusiveMode = 1;
    const int sleeps = clock_->Sleeps();
    // Not obtained, as the lock's results go; the reason kept beside it.
    EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 1, kLockAcquire), kLockTimedOut);
    EXPECT_EQ(clock_->Sleeps(), sleeps);
    EXPECT_EQ(LockRefusalText(), c.reason);
    bool ran = false;
    EXPECT_EQ(RunLocked(p.services, u"bxsysenv", 1, [&] { ran = true; return 0; }), kLockNotWritable);
    EXPECT_FALSE(ran);
    fs::host::SetLinkFault(0);
    fs::SetRefusalFault(0);
  }
}

TEST_F(LockTest, Thresholds) {
  const std::pair<const char16_t*, int32_t> kCases[] = {
      {u"kidoumenu", 1}, {u"bxsysenv", 1}, {u"school", 1},  {u"siryou", 2},
      {u"syubetu", 2},   {u"haibun", 2},   {u"hansize", 2}, {u"kasitanmatu", 2},
      {u"bxztanmatu", 1}, {u"ninsyou", 1},
  };
  for (const auto& [name, threshold] : kCases) EXPECT_EQ(LockThreshold(name), threshold);
}

TEST_F(LockTest, WriterProtocol) {
  struct Case {
    const char* name;
    int32_t mode;
    std::u16string lock;
    const char* before;       // null: no lock file
    int expected;             // RunLocked's result
    bool runs;
    std::string during;       // lock file while the write runs
    int32_t lockResult;
  };
  const Case kCases[] = {
      {"below the threshold: no lock, stale one cleared", 1, u"siryou", "5\r\n", 7, true, "5\r\n",
       kLockReleased},
      {"at the threshold: held while writing", 1, u"bxsysenv", nullptr, 7, true, "3\r\n",
       kLockReleased},
      {"another terminal's: nothing written", 2, u"siryou", "5\r\n", kLockNotObtained, false, "",
       kLockTimedOut},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = LockFilePath(c.lock);
    (void)fs::DeleteFile(path);
    if (c.before) Hold(path, c.before);
    Program p(u"bx41school", 1);
    p.services.values.ExclusiveMode = c.mode;
    p.services.values.TerminalNumber = 3;
    bool ran = false;
    std::string during;
    const int rc = RunLocked(p.services, c.lock, [&] {
      ran = true;
      during = drive_.ReadBytes(path);
      return 7;
    });
    EXPECT_EQ(rc, c.expected);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(p.services.values.LockResult, c.lockResult);
    EXPECT_EQ(drive_.Exists(path), !c.runs);
  }
}

TEST_F(LockTest, FailedWriteStillReleases) {
  Program p(u"bx41school");
  p.services.values.ExclusiveMode = 3;
  EXPECT_EQ(RunLocked(p.services, u"school", [] { return -3; }), -3);
  EXPECT_FALSE(drive_.Exists(LockFilePath(u"school")));
}

// Sleeps a real instant per second asked, so two processes can contend fast.
class InstantClock : public proc::Clock {
 public:
  text::DateTime Now() override { return testing_support::At(9, 0, 0); }
  int64_t MonotonicMs() override { return 0; }
  void SleepMs(int64_t) override { ::usleep(100); }
};

// How a holder gives the lock back in the race below.
enum class GiveBack {
  kRelease,  // the release deletes the file
  kEmpty,    // the file is left empty, as a torn write of another program leaves it
};

// Takes and gives back the lock `rounds` times; returns how often another
// holder was found inside (0 when the lock excludes).
int Contend(int32_t owner, int rounds, GiveBack giveBack) {
  ProgramServices program(ServiceProfileOf(u"bx41siryou"));
  program.values.LockWaitSeconds = 30;
  constexpr std::u16string_view kInside = u"\\BXGYO\\inside.txt";
  int overlaps = 0;
  for (int held = 0; held < rounds;) {
    if (LockExclusive(program, u"race", owner, kLockAcquire) != kLockHeld) continue;
    ++held;
    if (fs::CreateExclusive(kInside, "x") != fs::kOk) ++overlaps;
    sched_yield();
    (void)fs::DeleteFile(kInside);
    if (giveBack == GiveBack::kRelease) {
      (void)LockExclusive(program, u"race", owner, kLockRelease);
    } else {
      (void)fs::WriteFile(LockFilePath(u"race"), "");
    }
  }
  return overlaps;
}

TEST_F(LockTest, TwoProcessesNeverHoldTheLockTogether) {
  proc::SetClock(std::make_shared<InstantClock>());
  constexpr int kRounds = 50;
  for (GiveBack giveBack : {GiveBack::kRelease, GiveBack::kEmpty}) {
    SCOPED_TRACE(giveBack == GiveBack::kRelease ? "released" : "left empty");
    (void)fs::DeleteFile(LockFilePath(u"race"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(std::min(Contend(2, kRounds, giveBack), 100));
    const int overlaps = Contend(1, kRounds, giveBack);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(overlaps, 0);
    // Nothing of the takes is left beside the lock.
    const std::vector<std::u16string> left = fs::List(kLockFolder, u"*");
    if (giveBack == GiveBack::kRelease) {
      EXPECT_TRUE(left.empty());
    } else {
      EXPECT_EQ(left, std::vector<std::u16string>{u"race_H.txt"});
    }
  }
}

// A terminal on a slow share whose flushes outlast a take's guard, a
// second on a fast one: the first's guard is kept fresh by its keeper until
// the lock names it, so of the two finding the same empty lock only one
// takes it, and each holder finds the lock its own all the while it holds
// it. The time both see is moved by the test, a step only once a guard
// standing was refreshed: the slow one's syncs take 300 ms of it, a guard
// is stale after 100.
TEST_F(LockTest, TakesOnASlowDriveNeverHoldTheLockTogether) {
  ASSERT_EQ(fs::WriteFile(LockFilePath(u"slow"), ""), fs::kOk);
  SetLockGuardExpiryMs(100);
  auto clock = std::make_shared<proc::SteppedClock>(text::DateTime{2026, 4, 10, 9, 0, 0, 0});
  const std::filesystem::path guard = drive_.Host(u"\\BXGYO\\HAITA41\\slow_H.take");
  const int driver = clock->StartDriving(10, 34, {guard.string()});
  testkit::RunTwoAtOnce([&](int child) {
    proc::SetClock(clock);
    const int32_t owner = child + 1;
    if (owner == 1) {
      fs::host::SetSyncHook([] { proc::TheClock().SleepMs(300); });
    } else {
      // Once the slow one holds the guard (or has the lock already).
      for (int i = 0; i < 30000 && !std::filesystem::exists(guard); ++i) ::usleep(1000);
    }
    ProgramServices program(ServiceProfileOf(u"bx41siryou"));
    program.values.LockWaitSeconds = 30;
    while (LockExclusive(program, u"slow", owner, kLockAcquire) != kLockHeld) {
    }
    proc::TheClock().SleepMs(700);
    std::string bytes;
    const bool own = fs::ReadFile(LockFilePath(u"slow"), bytes) == fs::kOk &&
                     bytes == std::to_string(owner) + "\r\n";
    (void)LockExclusive(program, u"slow", owner, kLockRelease);
    return own ? 0 : 1;
  });
  proc::SteppedClock::StopDriving(driver);
  SetLockGuardExpiryMs(0);
  EXPECT_TRUE(fs::List(kLockFolder, u"*").empty());
}

// Sets a host file's last write time `age` back from now.
void Age(const std::filesystem::path& host, std::chrono::milliseconds age) {
  std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::now() - age);
}

// Each second slept passes on the shared drive too: the files of the lock
// folder grow older by as much.
class DriveAgingClock : public proc::FakeClock {
 public:
  explicit DriveAgingClock(std::filesystem::path folder)
      : FakeClock(testing_support::At(9, 0, 0)), folder_(std::move(folder)) {}
  void SleepMs(int64_t ms) override {
    FakeClock::SleepMs(ms);
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      const auto when = std::filesystem::last_write_time(e.path());
      std::filesystem::last_write_time(e.path(), when - std::chrono::milliseconds(ms));
    }
    if (onSleep) onSleep();
  }
  std::function<void()> onSleep;  // another terminal meanwhile

 private:
  std::filesystem::path folder_;
};

TEST_F(LockTest, TakeGuardLeftBehind) {
  // A take that stopped half-way leaves its guard. This terminal's own is
  // taken back at once; another terminal's holds the lock only until the
  // taker has seen it unchanged for a few seconds by its own clock, then
  // it is broken, whatever the file's time says (old, or 1970 on a share);
  // one its holder keeps changing is never broken, and the wait lasts at
  // least the guard's expiry.
  const std::u16string guard = u"\\BXGYO\\HAITA41\\kidoumenu_H.take";
  struct Case {
    const char* name;
    const char* guard;
    std::chrono::milliseconds age;  // of the guard when the take starts
    int32_t wait;
    int32_t result;
    int sleeps;
    bool atMost;  // the drive's own clock runs on during the take too
    bool refreshed = false;  // its holder lives and refreshes it
  };
  const Case kCases[] = {
      {"this terminal's own guard", "3\r\n", std::chrono::milliseconds(0), 2, kLockHeld, 0, false},
      {"another terminal's guard, old by its file time", "5\r\n", std::chrono::seconds(10), 2, kLockHeld, 3,
       false},
      {"another terminal's guard of 1970", "5\r\n", std::chrono::hours(24 * 365 * 50), 2, kLockHeld, 3, false},
      {"another terminal's fresh guard", "5\r\n", std::chrono::milliseconds(0), 5, kLockHeld, 3,
       true},
      {"a kept guard outlasting the wait", "5\r\n", std::chrono::milliseconds(0), 1,
       kLockTimedOut, 5, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<DriveAgingClock>(drive_.Host(kLockFolder));
    proc::SetClock(clock);
    int refreshes = 0;
    if (c.refreshed) clock->onSleep = [&] { Hold(guard, (std::string(c.guard) + std::to_string(++refreshes) + "\r\n").c_str()); };
    (void)fs::DeleteFile(kMenuLock);
    Hold(guard, c.guard);
    Age(drive_.Host(guard), c.age);
    Program p(u"bx41system", c.wait);
    EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 3, kLockAcquire), c.result);
    if (c.atMost) {
      EXPECT_GE(clock->Sleeps(), 1);
      EXPECT_LE(clock->Sleeps(), c.sleeps);
    } else {
      EXPECT_EQ(clock->Sleeps(), c.sleeps);
    }
    if (c.result == kLockHeld) {
      EXPECT_EQ(Lock(), "3\r\n");
      EXPECT_FALSE(drive_.Exists(guard));
    } else {
      // Another terminal's guard is not this one's to remove on a time-out.
      EXPECT_FALSE(drive_.Exists(kMenuLock));
      EXPECT_TRUE(drive_.ReadBytes(guard).starts_with(c.guard));
    }
    (void)fs::DeleteFile(guard);
  }
}

TEST_F(LockTest, ReleaseAndTimeOutRemoveTheCallersOwnGuard) {
  const std::u16string guard = u"\\BXGYO\\HAITA41\\kidoumenu_H.take";
  struct Case {
    const char* name;
    const char* guard;
    const char* lock;  // null: none
    int32_t mode;
    int32_t result;
    bool guardLeft;
  };
  const Case kCases[] = {
      {"release, own guard", "3\r\n", "3\r\n", kLockRelease, kLockReleased, false},
      {"release, another's guard", "5\r\n", "3\r\n", kLockRelease, kLockReleased, true},
      // A guard of this terminal's beside another's lock: the take times out.
      {"time-out, own guard", "3\r\n", "7\r\n", kLockAcquire, kLockTimedOut, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Hold(guard, c.guard);
    if (c.lock != nullptr) Hold(kMenuLock, c.lock);
    Program p(u"bx41system", 1);
    EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 3, c.mode), c.result);
    EXPECT_EQ(drive_.Exists(guard), c.guardLeft);
    (void)fs::DeleteFile(guard);
    (void)fs::DeleteFile(kMenuLock);
  }
}

TEST_F(LockTest, GuardOfAKilledHolderLetsAnotherProcessTakeTheLock) {
  // The holder is killed while its guard stands, as between the guard's
  // creation and its deletion; another process takes the lock once the
  // guard is past its expiry.
  const std::u16string guard = u"\\BXGYO\\HAITA41\\kidoumenu_H.take";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const bool made = fs::CreateExclusive(guard, "5\r\n") == fs::kOk;
    const char answer = made ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  ASSERT_EQ(answer, 'y');
  ASSERT_TRUE(drive_.Exists(guard));

  auto clock = std::make_shared<DriveAgingClock>(drive_.Host(kLockFolder));
  proc::SetClock(clock);
  const pid_t taker = ::fork();
  ASSERT_GE(taker, 0);
  if (taker == 0) {
    Program p(u"bx41system", 5);
    ::_exit(LockExclusive(p.services, u"kidoumenu", 3, kLockAcquire) == kLockHeld ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(taker, &status, 0), taker);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Lock(), "3\r\n");
  EXPECT_FALSE(drive_.Exists(guard));
}

TEST_F(LockTest, DeleteAllLocksRemovesGuardsToo) {
  for (const char16_t* name : {u"\\BXGYO\\HAITA41\\kidoumenu_H.txt", u"\\BXGYO\\HAITA41\\kidoumenu_H.take",
                               u"\\BXGYO\\HAITA41\\school_H.take", u"\\BXGYO\\HAITA41\\README"}) {
    Hold(name, "5\r\n");
  }
  EXPECT_EQ(DeleteAllLocks(), 4);
  EXPECT_TRUE(fs::List(kLockFolder, u"*", fs::ListKind::kBoth).empty());
  EXPECT_EQ(DeleteAllLocks(), 0);
  ASSERT_EQ(fs::RemoveTree(kLockFolder), 0);
  EXPECT_EQ(DeleteAllLocks(), 0);
  // Afterwards the lock is free for every terminal at once.
  ASSERT_EQ(fs::CreateDirectories(kLockFolder), 0);
  Program p(u"bx41system", 2);
  EXPECT_EQ(LockExclusive(p.services, u"kidoumenu", 4, kLockAcquire), kLockHeld);
}

}  // namespace
}  // namespace runtime
