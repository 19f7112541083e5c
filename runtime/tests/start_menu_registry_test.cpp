/*
 * Runs UpdateStartMenuRegistry and LogTerminalActivity on the fixture's drive and compares the
 * whole file left behind, not just the result code. A test puts down the earlier file and any lock
 * files, builds a Program for one service profile, sets its values and makes the call. The profile
 * name matters, because the same call can be refused under one name and carried out under another.
 * Both functions rewrite a shared text file under a lock file of their own, so the tests also
 * check that a refused or failed call leaves the earlier bytes and another terminal's lock alone.
 */
#include "runtime/services/start_menu_registry.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "runtime/tests/services_fixture.h"
#include "testkit/bytes.h"

namespace runtime {
namespace {

using testing_support::At;

// The helpers convert through CP932, so expectations can be written as text. Tests about exact
// bytes go to drive_ directly.
class RegistryTest : public testing_support::ServicesTest {
 protected:
  struct Program {
    explicit Program(std::u16string_view name) : services(ServiceProfileOf(name)) {
      // Keeps the wait short where a test leaves another terminal's lock in place and expects the
      // call to give up.
      services.values.LockWaitSeconds = 1;
    }
    ProgramServices services;
  };

  std::u16string Registry(int32_t terminal) {
    return text::FromCp932(drive_.ReadBytes(RegistryFilePath(terminal)));
  }
  void SetRegistry(int32_t terminal, std::u16string_view text) {
    drive_.WriteCp932(RegistryFilePath(terminal), text);
  }
  std::u16string Activity() { return text::FromCp932(drive_.ReadBytes(kActivityLogFile)); }
};

// The caller passes only the menu number; the text after the comma is supplied by the services. An
// add first drops the lines of that number and then appends one, so a menu is listed once however
// often it was there before.
TEST_F(RegistryTest, RegistryLines) {
  struct Case {
    const char* name;
    const char16_t* before;  // null: no file
    int32_t menu;
    int32_t mode;
    std::u16string after;
  };
  // Numbers are compared, not prefixes: removing 24 keeps "240,x", but "24x,y" goes because its
  // digits read as 24. "abc,x" has no digits, counts as 0 and goes when menu 0 is removed.
  const Case kCases[] = {
      {"first add creates the file", nullptr, 24, 1, u"24,蔵書目録資料\r\n"},
      {"add moves the line to the end", u"24,蔵書目録資料\r\n5,目的\r\n", 24, 1,
       u"5,目的\r\n24,蔵書目録資料\r\n"},
      {"every old line of the menu goes", u"24,a\r\n39,b\r\n24,c\r\n", 24, 1,
       u"39,b\r\n24,蔵書目録資料\r\n"},
      {"remove", u"5,目的\r\n24,蔵書目録資料\r\n39,b\r\n", 24, 0, u"5,目的\r\n39,b\r\n"},
      {"any mode but 1 removes", u"24,x\r\n", 24, 2, u""},
      {"remove of an unlisted menu keeps the lines", u"5,目的\r\n", 24, 0, u"5,目的\r\n"},
      {"remove from no file leaves an empty file", nullptr, 24, 0, u""},
      {"a line without a number is menu 0", u"abc,x\r\n24,y\r\n", 0, 0, u"24,y\r\n"},
      {"the number stops at the comma", u"240,x\r\n24x,y\r\n", 24, 0, u"240,x\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    (void)fs::DeleteFile(RegistryFilePath(0));
    if (c.before) SetRegistry(0, c.before);
    Program p(u"bx41siryou");
    EXPECT_EQ(UpdateStartMenuRegistry(p.services, 0, c.menu, c.mode), kOk);
    // Holds for removals too: taking a menu from a missing file still creates an empty one.
    ASSERT_TRUE(drive_.Exists(RegistryFilePath(0)));
    EXPECT_EQ(Registry(0), c.after);
  }
}

// Literal paths and raw bytes pin what the helpers would hide: terminal 2 writes kidoumenu2.txt,
// in CP932, and an emptied list has no stray line break.
TEST_F(RegistryTest, RemovingTheLastLineLeavesAZeroByteFile) {
  Program p(u"bx41message");
  EXPECT_EQ(UpdateStartMenuRegistry(p.services, 2, 13, 1), kOk);
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\KIDOU41\\kidoumenu2.txt"),
            testkit::Cp932(u"13,メッセージ\r\n"));
  EXPECT_EQ(UpdateStartMenuRegistry(p.services, 2, 13, 0), kOk);
  EXPECT_TRUE(drive_.Exists(u"\\BXGYO\\KIDOU41\\kidoumenu2.txt"));
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\KIDOU41\\kidoumenu2.txt"), "");
}

// ReadOnlyTerminal is set for all four programs, but just the first two profiles heed it and
// return -1. The other two write as usual.
TEST_F(RegistryTest, ReadOnlyTerminalWhereTheProgramTestsIt) {
  struct Case {
    const char* program;
    int32_t result;
  };
  const Case kCases[] = {
      {"bx41menuindex", -1}, {"bx41message", -1}, {"bx41siryou", kOk}, {"bx41tanmatu", kOk}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    (void)fs::DeleteFile(RegistryFilePath(1));
    (void)fs::DeleteFile(kActivityLogFile);
    Program p(text::FromUtf8(c.program));
    p.services.values.ReadOnlyTerminal = 1;
    p.services.values.ExclusiveMode = 1;
    EXPECT_EQ(UpdateStartMenuRegistry(p.services, 1, 5, 1), c.result);
    // A refusal must not create the file, not even an empty one.
    EXPECT_EQ(drive_.Exists(RegistryFilePath(1)), c.result == kOk);
    EXPECT_EQ(LogTerminalActivity(p.services, 1, 1), c.result);
    EXPECT_EQ(drive_.Exists(kActivityLogFile), c.result == kOk);
  }
}

// The lock file holds its owner's terminal number, so "3" blocks terminal 0 but not terminal 3.
TEST_F(RegistryTest, LockIsTakenFromExclusiveMode1AndAlwaysReleased) {
  SetRegistry(0, u"5,目的\r\n");
  Program p(u"bx41siryou");
  p.services.values.ExclusiveMode = 1;
  drive_.WriteBytes(LockFilePath(u"kidoumenu"), "3\r\n");  // another terminal

  EXPECT_EQ(UpdateStartMenuRegistry(p.services, 0, 24, 1), kLockNotObtained);
  EXPECT_EQ(Registry(0), u"5,目的\r\n");
  EXPECT_EQ(p.services.values.LockResult, kLockTimedOut);
  // Timing out must not remove or rewrite the lock that terminal 3 holds.
  EXPECT_EQ(drive_.ReadBytes(LockFilePath(u"kidoumenu")), "3\r\n");

  // The activity log has its own lock name, so it needs its own blocked case.
  drive_.WriteBytes(LockFilePath(u"kidoutanmatu"), "3\r\n");
  EXPECT_EQ(LogTerminalActivity(p.services, 0, 1), kLockNotObtained);
  EXPECT_FALSE(drive_.Exists(kActivityLogFile));

  // The owner is the terminal argument: terminal 3 may take its own lock.
  EXPECT_EQ(UpdateStartMenuRegistry(p.services, 3, 24, 1), kOk);
  EXPECT_FALSE(drive_.Exists(LockFilePath(u"kidoumenu")));
  // LockResult shows the last lock step, so after a completed update it reads released, not held.
  EXPECT_EQ(p.services.values.LockResult, kLockReleased);

  // With ExclusiveMode 0 no lock is waited for, and a stale one is cleared.
  drive_.WriteBytes(LockFilePath(u"kidoumenu"), "3\r\n");
  p.services.values.ExclusiveMode = 0;
  // The count is compared before and after, since the timed-out calls above may already have
  // slept.
  const int sleeps = clock_->Sleeps();
  EXPECT_EQ(UpdateStartMenuRegistry(p.services, 0, 24, 1), kOk);
  EXPECT_EQ(clock_->Sleeps(), sleeps);
  EXPECT_FALSE(drive_.Exists(LockFilePath(u"kidoumenu")));
}

// A failed read must not be taken for an empty list; the add would then replace the file with menu
// 24 alone. The inner block ends before the check so that the file can be read again.
TEST_F(RegistryTest, UnreadableRegistryIsNotOverwritten) {
  SetRegistry(0, u"5,目的\r\n");
  Program p(u"bx41siryou");
  {
    testing_support::UnreadableFile unreadable(drive_, RegistryFilePath(0));
    EXPECT_EQ(UpdateStartMenuRegistry(p.services, 0, 24, 1), kCannotOpen);
  }
  EXPECT_EQ(Registry(0), u"5,目的\r\n");
}

// The length of 10 is given because a plain literal would end at the NUL. The final 0x81 is
// followed by CR, which cannot be a second byte.
TEST_F(RegistryTest, BytesThatAreNoTextAreNotOverwritten) {
  // A NUL and a lead byte with no second byte: not a file of this system.
  const std::string bytes("5,\x96\xDA\x93\x49\0\x81\r\n", 10);
  Program p(u"bx41siryou");
  p.services.values.ExclusiveMode = 1;
  drive_.WriteBytes(RegistryFilePath(0), bytes);
  drive_.WriteBytes(kActivityLogFile, bytes);
  EXPECT_EQ(UpdateStartMenuRegistry(p.services, 0, 24, 1), kCannotOpen);
  EXPECT_EQ(LogTerminalActivity(p.services, 0, kActivityFinderStarted), kCannotOpen);
  EXPECT_TRUE(testkit::BytesEqual(bytes, drive_.ReadBytes(RegistryFilePath(0))));
  EXPECT_TRUE(testkit::BytesEqual(bytes, drive_.ReadBytes(kActivityLogFile)));
  // The failure comes with ExclusiveMode 1, so the early return must give the lock back as well.
  EXPECT_FALSE(drive_.Exists(LockFilePath(u"kidoumenu")));
}

// A line is time, terminal, event. Events 1 and 5 just add a line in sorted place, and "broken"
// sorts after the digits. Event 0 from terminal 2 first drops that terminal's lines and the
// malformed ones, then adds its own: of eight lines, those of terminals 1 and 3 stay.
TEST_F(RegistryTest, ActivityLog) {
  struct Case {
    const char* name;
    const char16_t* before;  // null: no file
    text::DateTime time;
    int32_t terminal;
    int32_t event;
    std::u16string after;
  };
  const Case kCases[] = {
      {"first line", nullptr, At(8, 0, 0), 1, 1, u"080000,1,1\r\n"},
      {"a start only adds, in sorted place", u"170000,2,1\r\n070000,3,1\r\nbroken\r\n",
       At(8, 0, 0), 1, 1, u"070000,3,1\r\n080000,1,1\r\n170000,2,1\r\nbroken\r\n"},
      {"no settings at the start", u"090000,1,1\r\n", At(7, 30, 5), 1, 5,
       u"073005,1,5\r\n090000,1,1\r\n"},
      {"the board's close clears its terminal and broken lines",
       u"080000,1,1\r\n090000,2,1\r\n100000,2,5\r\nbroken\r\n1,2\r\n120000,3,1\r\n"
       u"130000,02,1\r\n140000,2,1,x\r\n",
       At(17, 5, 9), 2, 0, u"080000,1,1\r\n120000,3,1\r\n170509,2,0\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    (void)fs::DeleteFile(kActivityLogFile);
    if (c.before) drive_.WriteCp932(kActivityLogFile, c.before);
    // The time stamp comes from this clock, with zeros filled in: 7:30:05 is written as 073005.
    clock_->Set(c.time);
    Program p(u"bx41menuindex");
    EXPECT_EQ(LogTerminalActivity(p.services, c.terminal, c.event), kOk);
    EXPECT_EQ(Activity(), c.after);
  }
}

}  // namespace
}  // namespace runtime
