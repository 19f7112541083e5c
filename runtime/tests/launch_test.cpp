/*
 * Checks the menu and command-line tables for agreement with each other, then starts a small shell
 * script through the launcher to see what really reaches a program. The table tests walk whole
 * tables, so a new row is covered without a new case, though the in-system count is fixed. The
 * launch tests share a fixture that puts the script on a temporary drive; its exit code 3 tells a
 * finished run from the -1 of a failed start.
 */
#include "runtime/frame/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

namespace sfs = std::filesystem;

TEST(MenuTable, NumbersNameTheirPrograms) {
  EXPECT_EQ(ProgramOfMenu(24), u"bx41siryou");
  EXPECT_EQ(ProgramOfMenu(9), u"bx41kantan");
  EXPECT_EQ(ProgramOfMenu(66), u"bx41notice");
  EXPECT_EQ(ProgramOfMenu(3), u"");
  // Begin and end come from two separate calls, so OutsidePrograms() has to give the same
  // container each time.
  std::set<std::u16string_view> outside(OutsidePrograms().begin(), OutsidePrograms().end());
  int inSystem = 0;
  for (const MenuProgram& m : MenuPrograms()) {
    // This fails both ways: for an in-system program that is also listed as outside, and for an
    // outside one missing from that list.
    EXPECT_EQ(!m.inSystem, outside.count(m.program) == 1) << text::ToUtf8(m.program);
    inSystem += m.inSystem;
  }
  EXPECT_EQ(inSystem, 13);
}

TEST(CommandLineTable, EveryLineBeginsWithTheCalledProgramsNumber) {
  for (const CommandLineRow& r : CommandLines()) {
    SCOPED_TRACE(text::ToUtf8(r.caller) + " " + text::ToUtf8(r.when));
    // Addresses are compared, not contents: of two rows with the same caller and when, the look-up
    // can give only one, so the other fails here.
    EXPECT_EQ(FindCommandLine(r.caller, r.when), &r) << "keys are unique";
    ASSERT_TRUE(r.program.ends_with(u".exe"));
    if (r.noArgument || r.commandLine.empty()) continue;
    std::u16string_view bare = r.program.substr(0, r.program.size() - 4);
    // With no blank, find gives npos and the whole line is taken; "59 0 " gives "59".
    std::u16string number(r.commandLine.substr(0, r.commandLine.find(u' ')));
    if (bare == u"bx41start") continue;  // takes a start code
    if (number == u"0") continue;        // the finder opens a launcher with "0"
    // std::stoi throws on text that does not begin with a number, so lines without one must be
    // skipped before this.
    int n = std::stoi(text::ToUtf8(number));
    bool found = false;
    for (const MenuProgram& m : MenuPrograms()) found |= m.menuId == n && m.program == bare;
    EXPECT_TRUE(found) << text::ToUtf8(r.commandLine);
  }
  EXPECT_EQ(FindCommandLine(u"bx41tanmatu", u"after-login")->commandLine, u"59 0 ");
  EXPECT_EQ(FindCommandLine(u"bx41nobody", u"close"), nullptr);
}

TEST(FinderStart, NumbersOneToFiveAndThirtyNineReplaceTheFinder) {
  // 6 and 38 sit just beside the overlay numbers, and 50 is the one case whose line is not its own
  // number.
  struct Case {
    int32_t menu;
    std::u16string_view line;
    proc::LaunchMode mode;
  } cases[] = {
      {1, u"1", proc::LaunchMode::Overlay},  {3, u"3", proc::LaunchMode::Overlay},
      {5, u"5", proc::LaunchMode::Overlay},  {39, u"39", proc::LaunchMode::Overlay},
      {6, u"6", proc::LaunchMode::Wait},     {24, u"24", proc::LaunchMode::Wait},
      {38, u"38", proc::LaunchMode::Wait},   {50, u"43 j", proc::LaunchMode::Wait},
      {0, u"0", proc::LaunchMode::Wait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    FinderStart s = FinderStartOf(c.menu);
    EXPECT_EQ(s.commandLine, c.line);
    EXPECT_EQ(s.mode, c.mode);
  }
}

class RecordingWindow : public LaunchWindow {
 public:
  void MinimizeForWait() override { events.push_back("minimise"); }
  void RestoreAfterWait() override { events.push_back("restore"); }
  std::vector<std::string> events;
};

// A program file of the temporary program folder: a script that records
// its arguments and the folder it ran in, then exits with 3.
class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() {
    sfs::path file = drive.Host(u"D:\\BX41\\Bin\\bx41school");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is run. Each argument is written with a bar after it, which shows where the line
    // was split.
    std::ofstream(file) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$PWD/args.txt\"\nexit 3\n";
    sfs::permissions(file, sfs::perms::owner_all);
    fs::CreateDirectories(u"D:\\Work");
  }
  testkit::TempDrive drive;
};

TEST_F(LaunchTest, AWaitStartMinimisesReturnsToTheStartFolderAndGivesTheExitCode) {
  // The current folder differs from the program's, so finding args.txt in Bin shows that the
  // script did not simply run in D:\Work.
  fs::SetCurrentDirectory(u"D:\\Work");
  RecordingWindow window;
  OperationLog log;
  LogRecord record{1, u"107", u"201", u"外部メニューコール", u"14 0"};
  LaunchRequest r{.program = u"bx41school.exe", .commandLine = u"14 0", .mode = proc::LaunchMode::Wait,
                  .startDirectory = u"D:\\BX41\\Bin", .log = &log, .record = &record, .window = &window};
  EXPECT_EQ(LaunchProgram(r), 3);
  EXPECT_EQ(window.events, (std::vector<std::string>{"minimise", "restore"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\args.txt"), "14|0|");
}

TEST_F(LaunchTest, ARowAppendsItsNumberAndAMissingProgramFailsAtOnce) {
  // The blank ending "19 si " keeps the appended number apart: "19 si 1234" arrives as three
  // arguments, where without it "si1234" would be one.
  const CommandLineRow row{u"t", u"t", u"bx41school.exe", u"19 si ", proc::LaunchMode::Wait, true};
  EXPECT_EQ(LaunchProgram(row, {}, u"1234"), 3);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\args.txt"), "19|si|1234|");
  RecordingWindow window;
  EXPECT_EQ(LaunchProgram({.program = u"bx41nothere.exe", .commandLine = u"1", .window = &window}), -1);
  EXPECT_EQ(window.events.size(), 2u) << "the window comes back after a failed start too";
}

TEST_F(LaunchTest, AFailedOverlayRunsTheCloseStepsAndReturnsMinusOne) {
  int closes = 0;
  LaunchRequest r{.program = u"bx41nothere.exe", .commandLine = u"9", .mode = proc::LaunchMode::Overlay,
                  .beforeOverlay = [&] { ++closes; }};
  EXPECT_EQ(LaunchProgram(r), -1);
  EXPECT_EQ(closes, 1);
  // The same request and callback are used again, so a count still at 1 shows that this start did
  // not call it.
  r.mode = proc::LaunchMode::NoWait;
  EXPECT_EQ(LaunchProgram(r), -1);
  EXPECT_EQ(closes, 1) << "only an overlay closes first";
}

}  // namespace
}  // namespace runtime
