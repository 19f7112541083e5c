/*
 * Starts the helper proc_test_child through Spawn in its three launch modes and checks what caller
 * and child each see. The helper runs its arguments as actions, so a test reads the outcome from
 * the exit code or from the report file, using AwaitFile where the start does not block. The
 * fixture makes the program folder the current directory, which is where Spawn looks for bare
 * names. The pump, the observer and the child variables outlast a single start, so the tests that
 * set them clear them again.
 */
#include "platform/proc/spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "platform/proc/named_mutex.h"
#include "platform/proc/tests/proc_fixture.h"
#include "platform/text/unicode.h"

namespace proc {
namespace {

using testing::AwaitFile;
using testing::ProcFixture;
using testing::ReadLines;
using Lines = std::vector<std::string>;

class SpawnTest : public ProcFixture {};

TEST_F(SpawnTest, WaitReturnsTheExitCode) {
  // A child ended by a signal gives 128 plus the signal number, as in a shell: kill=15 yields 143.
  // The caller cannot tell that from a plain exit code of 143.
  const struct {
    const char16_t* args;
    int want;
  } kCases[] = {{u"exit=0", 0}, {u"exit=3", 3}, {u"exit=255", 255}, {u"", 0},
                {u"kill=15", 128 + 15}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.args));
    EXPECT_EQ(c.want, Spawn(LaunchMode::Wait, u"proc_test_child", c.args));
  }
}

// A waiting caller's pump runs while its child runs: here the child can
// only end once the pump has let it go. Other threads and later starts
// without a pump wait blocked.
TEST_F(SpawnTest, AWaitRunsThePumpUntilTheProgramEnds) {
  const std::string go = Path("go");
  testing::ReleaseOnExit release(go);
  int pumped = 0;
  SetWaitPump([&] {
    // Without a running pump the helper would give up by itself after about 20 s (2000 polls of 10
    // ms), so a broken Spawn fails the count below instead of hanging the test.
    if (++pumped == 3) release.Release();
  });
  EXPECT_EQ(3, Spawn(LaunchMode::Wait, u"proc_test_child", text::FromUtf8("await=" + go + " exit=3")));
  // The pump may run again before the helper notices the file and ends, so only a lower bound
  // holds.
  EXPECT_GE(pumped, 3);
  SetWaitPump(nullptr);
  const int before = pumped;
  EXPECT_EQ(0, Spawn(LaunchMode::Wait, u"proc_test_child", u"exit=0"));
  EXPECT_EQ(before, pumped);
  // A start that fails runs no pump either.
  SetWaitPump([&] { ++pumped; });
  EXPECT_EQ(kCannotStart, Spawn(LaunchMode::Wait, u"no_such_program", u""));
  EXPECT_EQ(before, pumped);
  // Both pumps capture locals by reference, so neither may stay set after this test returns.
  SetWaitPump(nullptr);
}

TEST_F(SpawnTest, ProgramIsFoundByBareNameInTheProgramFolderOnly) {
  // Letter case is ignored and one ".exe" is dropped. "proc_test_child.exe.exe" therefore still
  // ends in ".exe" after the cut and finds nothing. The exit code 5 shows that the helper really
  // ran.
  const struct {
    const char16_t* program;
    int want;
  } kCases[] = {
      {u"proc_test_child", 5},
      {u"proc_test_child.exe", 5},
      {u"PROC_TEST_CHILD.EXE", 5},
      {u"Proc_Test_Child", 5},
      {u"proc_test_child.exe.exe", kCannotStart},
      {u"./proc_test_child", kCannotStart},         // no paths, only names
      {u"..\\bin\\proc_test_child", kCannotStart},
      {u"", kCannotStart},
      {u".exe", kCannotStart},
      {u"sh", kCannotStart},                        // on PATH, not in the folder
      {u"no_such_program.exe", kCannotStart},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.program));
    EXPECT_EQ(c.want, Spawn(LaunchMode::Wait, c.program, u"exit=5"));
  }
}

TEST_F(SpawnTest, NoFileThatCannotRunIsStarted) {
  std::filesystem::current_path(temp_);
  std::ofstream(temp_ / "plain") << "#!/bin/sh\nexit 0\n";
  // The content is a valid script, so the missing execute permission is what must stop it.
  chmod((temp_ / "plain").c_str(), 0644);
  std::filesystem::create_directory(temp_ / "folder");
  // Overlay must come back as well: had it started something, this test process itself would be
  // gone.
  for (LaunchMode mode : {LaunchMode::Wait, LaunchMode::NoWait, LaunchMode::Overlay}) {
    EXPECT_EQ(kCannotStart, Spawn(mode, u"plain", u""));
    EXPECT_EQ(kCannotStart, Spawn(mode, u"folder.exe", u""));
    EXPECT_EQ(kCannotStart, Spawn(mode, u"proc_test_child", u""));  // not in this folder
  }
}

TEST_F(SpawnTest, TheOneTextArgumentIsSplitAtBlanks) {
  const struct {
    const char16_t* args;
    Lines want;
  } kCases[] = {
      {u"59 0 ", {"arg 59", "arg 0"}},
      {u"19 si 1234", {"arg 19", "arg si", "arg 1234"}},
      {u"  9\t\tka  ", {"arg 9", "arg ka"}},
      {u"書誌 ｶﾅ", {"arg 書誌", "arg ｶﾅ"}},
      {u"$(id) ;ls 'a' \"b\"", {"arg $(id)", "arg ;ls", "arg 'a'", "arg \"b\""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.args));
    const std::string report = Path("report");
    // Otherwise a helper that wrote nothing could pass on the lines of the row before.
    std::filesystem::remove(report);
    const std::u16string args = u"record=" + text::FromUtf8(report) + u" " + c.args;
    ASSERT_EQ(0, Spawn(LaunchMode::Wait, u"Proc_Test_Child.exe", args));
    // arg0 shows the name of the file that was found, not the spelling the caller used.
    Lines want = {"arg0 proc_test_child", "arg record=" + report};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(want, ReadLines(report));
  }
}

TEST(SplitArgumentsTest, BlanksAndTabsSeparateAndNothingElse) {
  // Runs of blanks and those at either end make no empty pieces. Quotes are plain characters: a
  // quoted "a b" falls into two pieces, each keeping its own quote mark.
  const struct {
    const char16_t* text;
    std::vector<std::u16string> want;
  } kCases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"24", {u"24"}},
      {u"59 0 ", {u"59", u"0"}},
      {u"a\tb  c", {u"a", u"b", u"c"}},
      {u"a\u3000b", {u"a\u3000b"}},  // a full-width blank is text
      {u"\"a b\"", {u"\"a", u"b\""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(c.want, SplitArguments(c.text));
  }
}

TEST(LaunchModeTest, ModesHaveTheirNumbersAndNames) {
  // The casts pin the values, so reordering the enumerators fails here.
  EXPECT_EQ(0, static_cast<int>(LaunchMode::Wait));
  EXPECT_EQ(1, static_cast<int>(LaunchMode::NoWait));
  EXPECT_EQ(2, static_cast<int>(LaunchMode::Overlay));
  EXPECT_EQ("wait", LaunchModeName(LaunchMode::Wait));
  EXPECT_EQ("nowait", LaunchModeName(LaunchMode::NoWait));
  EXPECT_EQ("overlay", LaunchModeName(LaunchMode::Overlay));
}

TEST_F(SpawnTest, NoWaitRunsOnAndLeavesNoChildBehind) {
  const std::string go = Path("go"), report = Path("report");
  const std::u16string args =
      text::FromUtf8("await=" + go + " record=" + report + " exit=3");
  // The child waits for a file only this test makes: a blocking start
  // would never come back.
  testing::ReleaseOnExit release(go);
  // The 0 only says that the start worked; the helper's own exit=3 does not reach this caller.
  ASSERT_EQ(0, Spawn(LaunchMode::NoWait, u"proc_test_child.exe", args));
  int status = 0;
  errno = 0;
  // -1 with ECHILD means this process has no child at all, although the helper is still waiting
  // for its file. A result of 0 would mean it is running as our direct child and would have to be
  // reaped later.
  EXPECT_EQ(-1, waitpid(-1, &status, WNOHANG));
  EXPECT_EQ(ECHILD, errno);
  release.Release();
  ASSERT_TRUE(AwaitFile(report));
  EXPECT_EQ("arg0 proc_test_child", ReadLines(report).at(0));
  // A start without waiting must still tell the caller when nothing could be started.
  EXPECT_EQ(kCannotStart, Spawn(LaunchMode::NoWait, u"no_such_program", u""));
}

TEST_F(SpawnTest, OverlayReplacesTheProcessAndFreesItsGuard) {
  const std::string before = Path("before"), after = Path("after");
  // The helper splits the overlay value at its first colon and turns commas into blanks, so the
  // second program gets "record=... lock=bx41menu exit=9". The final exit=1 belongs to the first
  // program and counts only if the overlay returns.
  const std::u16string args = text::FromUtf8(
      "record=" + before + " lock=bx41menu overlay=proc_test_child.exe:record=" + after +
      ",lock=bx41menu,exit=9 exit=1");
  // An overlay keeps the process, so the waiting caller gets the second program's 9.
  EXPECT_EQ(9, Spawn(LaunchMode::Wait, u"proc_test_child", args));
  const Lines first = ReadLines(before);
  EXPECT_NE(std::find(first.begin(), first.end(), "lock bx41menu 0"), first.end());
  const Lines second = ReadLines(after);
  // The second program takes the same name with result 0, so the first one's lock did not survive
  // the replacement.
  EXPECT_NE(std::find(second.begin(), second.end(), "lock bx41menu 0"), second.end());
}

TEST_F(SpawnTest, AWaitedChildSeesTheGuardHeld) {
  const std::string outer = Path("outer"), inner = Path("inner");
  const std::u16string args = text::FromUtf8(
      "record=" + outer + " lock=bx41menu wait=proc_test_child:record=" + inner +
      ",lock=bx41menu,exit=4");
  // The outer helper has no exit action and ends with 0; the inner one's 4 appears only in the
  // outer report.
  EXPECT_EQ(0, Spawn(LaunchMode::Wait, u"proc_test_child", args));
  const Lines o = ReadLines(outer);
  EXPECT_NE(std::find(o.begin(), o.end(), "wait 4"), o.end());
  const Lines i = ReadLines(inner);
  // Unlike after an overlay, the outer process is alive and holds the name while it waits, so the
  // inner one is refused.
  EXPECT_NE(std::find(i.begin(), i.end(), "lock bx41menu -1"), i.end());
}

TEST_F(SpawnTest, AFailedOverlayReturnsAndTheCallerGoesOn) {
  const std::string report = Path("report");
  const std::u16string args =
      text::FromUtf8("record=" + report + " overlay=no_such_program:9 exit=6");
  // The helper writes its report before the overlay and again at its end. Only the second writing
  // can hold "overlay -1", and exit=6 shows that later actions still ran.
  EXPECT_EQ(6, Spawn(LaunchMode::Wait, u"proc_test_child", args));
  const Lines lines = ReadLines(report);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "overlay -1"), lines.end());
}

TEST_F(SpawnTest, AStartedProgramDoesNotInheritTheGuard) {
  NamedMutex guard;
  ASSERT_EQ(0, NamedMutex::Acquire(u"bx41start", guard));
  const std::string go = Path("go"), report = Path("report");
  testing::ReleaseOnExit release(go);
  ASSERT_EQ(0, Spawn(LaunchMode::NoWait, u"proc_test_child",
                     text::FromUtf8("await=" + go + " record=" + report)));
  guard.Release();
  // Were the lock's descriptor inherited, the waiting child would hold it.
  NamedMutex again;
  EXPECT_EQ(0, NamedMutex::Acquire(u"bx41start", again));
  release.Release();
  // TearDown deletes the temporary folder, so the test stays until the helper has written there.
  EXPECT_TRUE(AwaitFile(report));
}

TEST_F(SpawnTest, AStartedProgramGetsTheChildEnvironmentAndOursStaysAsItWas) {
  testing::ScopedEnv kept("BX41_TEST_KEPT", "kept");
  testing::ScopedEnv dropped("BX41_TEST_DROPPED", "ours");
  testing::ScopedEnv changed("BX41_TEST_CHANGED", "ours");
  // No value takes the variable out of the child's environment; a value replaces ours or adds a
  // new one.
  SetChildVariable("BX41_TEST_DROPPED", std::nullopt);
  SetChildVariable("BX41_TEST_CHANGED", "theirs");
  SetChildVariable("BX41_TEST_ADDED", "new");
  const std::string report = Path("report");
  const std::u16string args = text::FromUtf8(
      "record=" + report +
      " env=BX41_TEST_KEPT env=BX41_TEST_DROPPED env=BX41_TEST_CHANGED env=BX41_TEST_ADDED");
  for (LaunchMode mode : {LaunchMode::Wait, LaunchMode::NoWait}) {
    SCOPED_TRACE(std::string(LaunchModeName(mode)));
    // The pass without waiting would otherwise find the report of the first pass at once.
    std::filesystem::remove(report);
    ASSERT_EQ(0, Spawn(mode, u"proc_test_child", args));
    ASSERT_TRUE(AwaitFile(report));
    Lines lines = ReadLines(report);
    // The four env results come last, in the order asked; the argument lines before them are
    // dropped.
    lines.erase(lines.begin(), lines.end() - 4);
    EXPECT_EQ((Lines{"env BX41_TEST_KEPT=kept", "env BX41_TEST_DROPPED unset",
                     "env BX41_TEST_CHANGED=theirs", "env BX41_TEST_ADDED=new"}),
              lines);
  }
  // Our own environment is never touched; the child's view is asked apart.
  EXPECT_STREQ(std::getenv("BX41_TEST_DROPPED"), "ours");
  EXPECT_STREQ(std::getenv("BX41_TEST_CHANGED"), "ours");
  EXPECT_EQ(std::getenv("BX41_TEST_ADDED"), nullptr);
  EXPECT_EQ(ChildVariable("BX41_TEST_DROPPED"), std::nullopt);
  EXPECT_EQ(ChildVariable("BX41_TEST_CHANGED"), "theirs");
  // A name without a child setting of its own falls back to our environment.
  EXPECT_EQ(ChildVariable("BX41_TEST_KEPT"), "kept");
  for (const char* name : {"BX41_TEST_DROPPED", "BX41_TEST_CHANGED", "BX41_TEST_ADDED"}) {
    SetChildVariable(name, std::nullopt);
  }
}

TEST_F(SpawnTest, TheObserverSeesEveryStartAsTheCallerGaveIt) {
  struct Seen {
    LaunchMode mode;
    std::u16string program, args;
  };
  std::vector<Seen> seen;
  SetSpawnObserver([&seen](LaunchMode mode, std::u16string_view program, std::u16string_view args) {
    // The views own no text, so the strings are copied to be compared after the call.
    seen.push_back({mode, std::u16string(program), std::u16string(args)});
  });
  EXPECT_EQ(0, Spawn(LaunchMode::Wait, u"proc_test_child.exe", u"59 0 "));
  // The observer is told of a start that fails, too.
  EXPECT_EQ(kCannotStart, Spawn(LaunchMode::Overlay, u"bx41kantan.exe", u"9"));
  SetSpawnObserver(nullptr);
  // This start comes after the observer was cleared and must not add a third entry.
  EXPECT_EQ(0, Spawn(LaunchMode::Wait, u"proc_test_child", u""));
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(LaunchMode::Wait, seen[0].mode);
  // The ".exe" here and the trailing blank in the arguments show that the observer gets the text
  // before any name matching or splitting.
  EXPECT_EQ(u"proc_test_child.exe", seen[0].program);
  EXPECT_EQ(u"59 0 ", seen[0].args);
  EXPECT_EQ(LaunchMode::Overlay, seen[1].mode);
  EXPECT_EQ(u"bx41kantan.exe", seen[1].program);
  EXPECT_EQ(u"9", seen[1].args);
}

TEST_F(SpawnTest, ConfiguredCommandsComeFromPathNeverTheCurrentFolder) {
  testing::ScopedEnv path("PATH", "/usr/bin:/bin");
  EXPECT_EQ(0, StartCommand(LaunchMode::Wait, {u"true"}));
  EXPECT_EQ(1, StartCommand(LaunchMode::Wait, {u"false"}));
  // The helper lies in the current folder, where Spawn would find it. StartCommand searches PATH
  // for bare names, so it fails here and works below with the full path.
  EXPECT_EQ(kCannotStart, StartCommand(LaunchMode::Wait, {u"proc_test_child"}));
  EXPECT_EQ(7, StartCommand(LaunchMode::Wait,
                            {(testing::BinDir() / "proc_test_child").u16string(), u"exit=7"}));
  // An empty list names no program, so nothing can be started.
  EXPECT_EQ(kCannotStart, StartCommand(LaunchMode::Wait, {}));
  EXPECT_EQ(kCannotStart, StartCommand(LaunchMode::NoWait, {u"/no/such/command"}));
}

}  // namespace
}  // namespace proc
