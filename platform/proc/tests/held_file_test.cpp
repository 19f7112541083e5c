#include "platform/proc/held_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/proc/clock.h"
#include "testkit/temp_drive.h"
#include "testkit/wait.h"

namespace proc {
namespace {

constexpr std::u16string_view kGuard = u"\\BXGYO\\HAITA41\\t_H.take";
constexpr int64_t kStaleMs = 3000;

class HeldFileTest : public ::testing::Test {
 protected:
  HeldFileTest() {
    (void)fs::CreateDirectories(u"\\BXGYO\\HAITA41");
    SetClock(clock_);
  }
  ~HeldFileTest() override {
    SetClock(nullptr);
    fs::host::SetLinkFault(0);
    fs::host::SetNoReplaceRenameFault(0);
    fs::host::SetNoReplaceRenameReplaces(false);
    fs::host::SetInPlaceFault(0);
  }
  std::string Guard() { return drive_.ReadBytes(kGuard); }
  testkit::TempDrive drive_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(text::DateTime{2026, 4, 10, 9, 0, 0, 0});
};

// A taker breaks another's file only once it has seen it unchanged for the
// whole stale time by its own clock: a holder whose refreshes go on keeps
// it however old the file's time (a share that gives files 1970), one whose
// refreshes stopped loses it, and the lost holder stays lost; also where
// the share cannot write a file in place.
TEST_F(HeldFileTest, AFileIsBrokenOnlyOnceItsRefreshesStop) {
  // A share that cannot write a file in place (GVfs) is kept fresh too.
  for (const int inPlace : {0, ENOTSUP}) {
    SCOPED_TRACE(inPlace == 0 ? "in place" : "whole file");
    fs::host::SetInPlaceFault(inPlace);
    HeldFile a(std::u16string(kGuard), "1,100", kStaleMs);
    HeldFile b(std::u16string(kGuard), "2,200", kStaleMs);
    ASSERT_EQ(a.TryTake(), fs::kOk);
    EXPECT_TRUE(Guard().starts_with("1,100\r\n"));
    std::filesystem::last_write_time(drive_.Host(kGuard), std::filesystem::file_time_type{});  // 1970
    EXPECT_EQ(b.TryTake(), fs::kExists);
    for (int i = 0; i < 5; ++i) {
      const std::string before = Guard();
      clock_->AdvanceMs(kStaleMs / 3 + 1);
      // The keeper's refresh is due on the moved clock: waited for as a state.
      ASSERT_TRUE(testkit::WaitUntil([&] { return Guard() != before; })) << "a's keeper refreshes its file";
      EXPECT_EQ(b.TryTake(), fs::kExists) << "a refreshes: never stale";
    }
    EXPECT_TRUE(a.Still());
    EXPECT_EQ(b.HolderNow(), "1,100");

    // a stalls: its file no longer changes (stood in for by a file that
    // names it but that its keeper no longer writes).
    const std::string stalled = Guard();
    a.Release();
    ASSERT_EQ(fs::CreateExclusive(kGuard, stalled), fs::kOk);
    EXPECT_EQ(b.TryTake(), fs::kExists);
    clock_->AdvanceMs(kStaleMs - 1);
    EXPECT_EQ(b.TryTake(), fs::kExists) << "not yet the stale time";
    clock_->AdvanceMs(1);
    EXPECT_EQ(b.TryTake(), fs::kOk) << "unchanged for the stale time: broken";
    EXPECT_TRUE(Guard().starts_with("2,200\r\n"));
    b.Release();
    EXPECT_FALSE(drive_.Exists(kGuard));
  }
  fs::host::SetInPlaceFault(0);
}

// Where the share cannot write in place (GVfs), a refresh never gives the
// name a new file: a rename over it is not atomic there, and another
// terminal that met the name missing took it. The file under the name stays
// the one made, its first line the holder's, each refresh changes what a
// taker reads, and it stays short however many refreshes.
TEST_F(HeldFileTest, RefreshesWhereTheShareCannotWriteInPlaceKeepTheFile) {
  fs::host::SetInPlaceFault(ENOTSUP);
  HeldFile a(std::u16string(kGuard), "1,100", kStaleMs);
  HeldFile b(std::u16string(kGuard), "2,200", kStaleMs);
  ASSERT_EQ(a.TryTake(), fs::kOk);
  struct stat made {};
  ASSERT_EQ(::stat(drive_.Host(kGuard).c_str(), &made), 0);
  size_t longest = 0;
  // Past the length where the file starts again from its two lines.
  for (int i = 0; i < 1800; ++i) {
    const std::string before = Guard();
    ASSERT_TRUE(a.Still());
    ASSERT_NE(Guard(), before) << "refresh " << i << " changes the file";
    longest = std::max(longest, Guard().size());
  }
  struct stat now {};
  ASSERT_EQ(::stat(drive_.Host(kGuard).c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, made.st_ino) << "refreshed where it lies, never replaced";
  EXPECT_TRUE(Guard().starts_with("1,100\r\n"));
  EXPECT_LE(longest, 17u * 1024);
  EXPECT_EQ(b.TryTake(), fs::kExists);
  EXPECT_EQ(b.HolderNow(), "1,100");
  a.Release();
  EXPECT_FALSE(drive_.Exists(kGuard));
}

// A holder whose file was broken and taken by another finds it lost at its
// next look and for good; its release leaves the other's file.
TEST_F(HeldFileTest, ALostFileStaysLost) {
  HeldFile a(std::u16string(kGuard), "1,100", kStaleMs);
  ASSERT_EQ(a.TryTake(), fs::kOk);
  drive_.WriteBytes(kGuard, "2,200\r\n00000000\r\n");
  EXPECT_FALSE(a.Still());
  EXPECT_TRUE(a.Lost());
  drive_.WriteBytes(kGuard, "2,200\r\n00000001\r\n");
  EXPECT_FALSE(a.Still());
  a.Release();
  EXPECT_EQ(Guard(), "2,200\r\n00000001\r\n");
  // This holder's own left behind (a run that stopped inside) is its again.
  drive_.WriteBytes(kGuard, "3,300\r\n0000abcd\r\n");
  HeldFile c(std::u16string(kGuard), "3,300", kStaleMs);
  EXPECT_EQ(c.TryTake(), fs::kOk);
  EXPECT_TRUE(c.Still());
}

// Shares without hard links still give one holder only, by a plain
// exclusive create of the name, also where their rename that never
// replaces does replace (GVfs); a refusal is the drive's code.
TEST_F(HeldFileTest, TakenWhereTheShareRefusesLinks) {
  struct Case {
    const char* name;
    int link, noReplace;
    bool replaces;
  };
  const Case kCases[] = {{"no links", EPERM, 0, false},
                         {"no links, a rename that replaces all the same", EPERM, 0, true},
                         {"neither", EPERM, EINVAL, false},
                         {"neither (ENOSYS)", ENOSYS, ENOSYS, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::host::SetLinkFault(c.link);
    fs::host::SetNoReplaceRenameFault(c.noReplace);
    fs::host::SetNoReplaceRenameReplaces(c.replaces);
    HeldFile a(std::u16string(kGuard), "1,100", kStaleMs);
    HeldFile b(std::u16string(kGuard), "2,200", kStaleMs);
    EXPECT_EQ(a.TryTake(), fs::kOk);
    EXPECT_EQ(b.TryTake(), fs::kExists);
    EXPECT_EQ(b.HolderNow(), "1,100");
    EXPECT_TRUE(a.Still());
    a.Release();
    EXPECT_EQ(b.TryTake(), fs::kOk);
    b.Release();
    EXPECT_FALSE(drive_.Exists(kGuard));
  }
  fs::host::SetLinkFault(0);
  fs::host::SetNoReplaceRenameFault(0);
  fs::host::SetNoReplaceRenameReplaces(false);
  ASSERT_EQ(fs::RemoveTree(u"\\BXGYO\\HAITA41"), 0);
  HeldFile a(std::u16string(kGuard), "1,100", kStaleMs);
  EXPECT_EQ(a.TryTake(), fs::kNotFound);
}

}  // namespace
}  // namespace proc
