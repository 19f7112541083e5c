// Locks and guards on a real school file server, mounted twice as two
// terminals (testkit/share_drive.h): an SFTP share by sshfs and an SMB
// share by GVfs. Each test skips, saying why, where the machine has no
// FUSE or a server does not start.
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/search.h"
#include "runtime/index/index_tree.h"
#include "runtime/services/lock_file.h"
#include "runtime/services/program_services.h"
#include "testkit/share_drive.h"
#include "testkit/two_processes.h"

namespace runtime {
namespace {

namespace sfs = std::filesystem;
using testkit::ShareDrive;
using testkit::ShareKind;

int64_t NowMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// One server per kind for the whole suite: a start costs seconds.
class ShareLockTest : public ::testing::TestWithParam<ShareKind> {
 protected:
  static void TearDownTestSuite() {
    for (auto& s : shares_) s.reset();
  }
  void SetUp() override {
    auto& share = shares_[GetParam() == ShareKind::kSftp ? 0 : 1];
    if (!share) share = std::make_unique<ShareDrive>(GetParam());
    share_ = share.get();
    if (!share_->Ready()) GTEST_SKIP() << share_->Name() << " share: " << share_->Why();
    std::error_code ec;
    for (const char* folder : {"BXGYO/BXI", "BXGYO/BXLGS41", "BXGYO/HAITA41", "BXGYO/KIDOU41"})
      sfs::create_directories(share_->Server() / folder, ec);
    for (const auto& e : sfs::directory_iterator(share_->Server() / "BXGYO" / "HAITA41", ec)) sfs::remove(e.path(), ec);
  }
  void TearDown() override {
    fs::SetDrives({});
    proc::SetClock(nullptr);
  }

  ShareDrive* share_ = nullptr;
  static std::unique_ptr<ShareDrive> shares_[2];
};

std::unique_ptr<ShareDrive> ShareLockTest::shares_[2];

// Two terminals take one lock in turns: a count kept in a file under the
// lock loses no update, and no holder ever finds the other inside.
TEST_P(ShareLockTest, TwoTerminalsTakingOneLockLoseNoUpdate) {
  constexpr int kRounds = 15;
  constexpr std::u16string_view kCount = u"\\BXGYO\\count.txt";
  constexpr std::u16string_view kInside = u"\\BXGYO\\inside.txt";
  testkit::RunTwoAtOnce([&](int terminal) {
    share_->BecomeTerminal(terminal);
    ProgramServices program(ServiceProfileOf(u"bx41siryou"));
    program.values.LockWaitSeconds = 30;
    int overlaps = 0, failures = 0;
    for (int held = 0; held < kRounds && failures < 5;) {
      const int32_t rc = LockExclusive(program, u"race", terminal + 1, kLockAcquire);
      if (rc != kLockHeld) {
        ++failures;
        continue;
      }
      ++held;
      if (fs::CreateExclusive(kInside, "x") != fs::kOk) ++overlaps;
      std::string bytes;
      (void)fs::ReadFile(kCount, bytes);
      const int count = bytes.empty() ? 0 : std::stoi(bytes);
      if (fs::WriteFile(kCount, std::to_string(count + 1)) != fs::kOk) ++failures;
      (void)fs::DeleteFile(kInside);
      (void)LockExclusive(program, u"race", terminal + 1, kLockRelease);
    }
    return overlaps == 0 && failures == 0 ? 0 : 1;
  });
  std::ifstream in(share_->Server() / "BXGYO" / "count.txt");
  int count = 0;
  in >> count;
  EXPECT_EQ(count, 2 * kRounds) << "updates made under the lock were lost";
  EXPECT_FALSE(sfs::exists(share_->Server() / "BXGYO" / "HAITA41" / "race_H.txt")) << "a lock left behind";
}

// A take's guard left by a terminal that died is broken once stale, and
// the lock is then taken.
TEST_P(ShareLockTest, StaleGuardOfADeadTerminalIsBroken) {
  const sfs::path guard = share_->Server() / "BXGYO" / "HAITA41" / "kidoumenu_H.take";
  std::ofstream(guard, std::ios::binary) << "5\r\n";
  sfs::last_write_time(guard, sfs::file_time_type::clock::now() - std::chrono::seconds(30));
  testkit::RunAtOnce(1, [&](int) {
    share_->BecomeTerminal(0);
    ProgramServices program(ServiceProfileOf(u"bx41system"));
    program.values.LockWaitSeconds = 20;
    const int32_t rc = LockExclusive(program, u"kidoumenu", 3, kLockAcquire);
    std::string bytes;
    const bool own = fs::ReadFile(LockFilePath(u"kidoumenu"), bytes) == fs::kOk && bytes == "3\r\n";
    (void)LockExclusive(program, u"kidoumenu", 3, kLockRelease);
    return rc == kLockHeld && own ? 0 : 1;
  });
  EXPECT_FALSE(sfs::exists(guard));
}

// The index tree's guard kept young by its holder is never broken by the
// other terminal, however long the hold: the other holds it only at times
// the first did not.
TEST_P(ShareLockTest, GuardKeptFreshIsNeverBroken) {
  // The guard's own stale time: a share's round trips under a busy machine
  // take their time, and a keeper is judged by the rule the programs use.
  const sfs::path times = share_->Local(0) / "times";
  std::error_code ec;
  sfs::remove(times, ec);
  testkit::RunTwoAtOnce([&](int terminal) {
    share_->BecomeTerminal(terminal);
    std::ofstream out(times.string() + std::to_string(terminal));
    const sfs::path guard = share_->Server() / "BXGYO" / "HAITA41" / "bxidx_H.take";
    if (terminal == 0) {
      IndexTreeGuard g(1);
      if (g.Take() != fs::kOk) return 1;
      // A hold of three stale times, kept young between short steps.
      const int64_t until = NowMs() + 3 * kIndexGuardStaleMs;
      while (NowMs() < until) {
        if (g.Held()) out << NowMs() << "\n";
        ::usleep(100 * 1000);
        if (g.KeepAlive() != fs::kOk) return 2;
      }
      out << "end " << NowMs() << "\n";
      g.Release();
      return 0;
    }
    // The second begins once the first holds the guard.
    for (int i = 0; i < 500 && !sfs::exists(guard); ++i) ::usleep(10 * 1000);
    IndexTreeGuard g(2);
    g.waitMs = 20000;
    if (g.Take() != fs::kOk) return 3;
    out << NowMs() << " ";
    ::usleep(300 * 1000);
    out << NowMs() << "\n";
    g.Release();
    return 0;
  });
  std::vector<int64_t> held;
  std::ifstream first(times.string() + "0");
  for (std::string word; first >> word;) {
    if (word != "end") held.push_back(std::stoll(word));
  }
  int64_t from = 0, to = 0;
  std::ifstream(times.string() + "1") >> from >> to;
  ASSERT_GT(from, 0);
  for (int64_t t : held)
    EXPECT_FALSE(t >= from && t <= to) << "both terminals held the guard at " << t;
}

// Two terminals making new files of the same names at once, as senders
// picking a free name in one inbox do: each name is made by one of them
// and holds its file whole; neither was told it made a name the other
// holds (through GVfs the no-replace rename let both "make" it), and no
// claim or temporary is left.
TEST_P(ShareLockTest, TwoTerminalsCreatingTheSameNamesLoseNoFile) {
  constexpr int kNames = 30;
  const sfs::path folder = share_->Server() / "Message" / "S41";
  std::error_code ec;
  sfs::remove_all(folder, ec);
  sfs::create_directories(folder, ec);
  const sfs::path wins = share_->Local(0) / "wins";
  auto bytesOf = [](int terminal, int i) { return std::string(30000 + i, static_cast<char>('a' + terminal)); };
  // Each name is tried by both at the same moment: a terminal that ran
  // ahead would find it taken and test nothing.
  int toOther[2][2];
  ASSERT_EQ(::pipe(toOther[0]), 0);
  ASSERT_EQ(::pipe(toOther[1]), 0);
  const int64_t start = NowMs();
  testkit::RunTwoAtOnce([&](int terminal) {
    share_->BecomeTerminal(terminal);
    std::ofstream out(wins.string() + std::to_string(terminal));
    for (int i = 0; i < kNames; ++i) {
      char byte = 'r';
      pollfd other{toOther[1 - terminal][0], POLLIN, 0};
      if (::write(toOther[terminal][1], &byte, 1) != 1 || ::poll(&other, 1, 30000) != 1 ||
          ::read(other.fd, &byte, 1) != 1)
        return 2;  // the other terminal stopped
      const std::u16string name = u"\\Message\\S41\\m" + text::IntToText(i) + u".txt";
      const int rc = fs::CreateExclusive(name, bytesOf(terminal, i));
      if (rc == fs::kOk) out << i << "\n";
      else if (rc != fs::kExists) return 1;
    }
    return 0;
  });
  for (auto& p : toOther) {
    ::close(p[0]);
    ::close(p[1]);
  }
  std::cout << "[ share    ] " << share_->Name() << ": " << 2 * kNames << " creations in " << NowMs() - start
            << " ms\n";
  std::vector<int> winners(kNames, 0), by(kNames, -1);
  for (int terminal = 0; terminal < 2; ++terminal) {
    std::ifstream in(wins.string() + std::to_string(terminal));
    for (int i; in >> i;) {
      ++winners[static_cast<size_t>(i)];
      by[static_cast<size_t>(i)] = terminal;
    }
  }
  for (int i = 0; i < kNames; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(winners[static_cast<size_t>(i)], 1) << "terminals told they made the name";
    std::ifstream in(folder / ("m" + std::to_string(i) + ".txt"), std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (winners[static_cast<size_t>(i)] == 1) {
      EXPECT_EQ(got, bytesOf(by[static_cast<size_t>(i)], i)) << "the name holds its maker's file whole";
    }
  }
  for (const auto& e : sfs::directory_iterator(folder, ec))
    EXPECT_EQ(e.path().filename().string().find(".bx41tmp"), std::string::npos) << e.path() << " left behind";
}

// A name's claim left by a terminal killed while it made the name is
// broken once abandoned by the share's own clock (the terminal's is not
// asked), and the file is then made.
TEST_P(ShareLockTest, AClaimLeftByAKilledTerminalIsBroken) {
  if (GetParam() != ShareKind::kSmb) GTEST_SKIP() << "sshfs makes new files by hard links, without claims";
  const sfs::path folder = share_->Server() / "Message" / "S42";
  std::error_code ec;
  sfs::remove_all(folder, ec);
  sfs::create_directories(folder, ec);
  const sfs::path claim = folder / ".m1.txt.claim.bx41tmp";
  std::ofstream(claim, std::ios::binary) << "terminal9 4242 0 1\r\n";
  sfs::last_write_time(claim, sfs::file_time_type::clock::now() - std::chrono::minutes(11));
  testkit::RunAtOnce(1, [&](int) {
    share_->BecomeTerminal(1);
    return fs::CreateExclusive(u"\\Message\\S42\\m1.txt", "made") == fs::kOk ? 0 : 1;
  });
  std::string got;
  std::ifstream(folder / "m1.txt", std::ios::binary) >> got;
  EXPECT_EQ(got, "made");
  EXPECT_FALSE(sfs::exists(claim));
}

INSTANTIATE_TEST_SUITE_P(Shares, ShareLockTest, ::testing::Values(ShareKind::kSftp, ShareKind::kSmb),
                         [](const auto& info) { return info.param == ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace runtime
