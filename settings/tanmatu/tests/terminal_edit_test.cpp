// The program's plain rules: presets, the gesture sizes and page cycle, and
// the save report's messages.
#include "settings/tanmatu/terminal_edit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/services/service_profiles.h"
#include "testkit/temp_drive.h"

namespace settings::tanmatu {
namespace {

struct PresetCase {
  int preset;
  const char* cells;  // the seven cells after the preset, "E" or "." per day
};

TEST(TerminalEditTest, PresetsFillTheirDaysAndLeaveTheOthers) {
  const PresetCase cases[] = {
      {0, "......."}, {1, "EEEEEEE"}, {2, "E.E.E.D"}, {3, "DE.E.ED"}, {4, "E.....D"},
      {10, "D.....E"}, {11, "......."}, {-1, "......."},  // outside 0..10 counts as a reset
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.preset);
    BackupSet days = {u"D", u"", u"", u"", u"", u"", u"D"};
    ASSERT_TRUE(ApplyPreset(days, c.preset, u"E"));
    std::string got;
    for (const std::u16string& d : days) got += d.empty() ? '.' : char(d[0]);
    EXPECT_EQ(got, c.cells);
  }
  BackupSet days = {u"D"};
  EXPECT_FALSE(ApplyPreset(days, 1, u"")) << "no drive chosen";
  EXPECT_EQ(days[0], u"D");
}

TEST(TerminalEditTest, PagesCycleBothWays) {
  EXPECT_EQ(CyclePage(4, 5, 1), 0);
  EXPECT_EQ(CyclePage(0, 5, -1), 4);
  EXPECT_EQ(CyclePage(2, 5, 1), 3);
}

struct ScaleCase {
  Bounds from;
  double factor;
  Bounds to;
};

TEST(TerminalEditTest, SemicirclesScaleAboutTheCentreNotBelowTheDesign) {
  const ScaleCase cases[] = {
      {{100, 100, 805, 641}, 1.2, {20, 36, 966, 769}},    // 966.0, 769.2 truncated; half the growth
      {{20, 36, 966, 769}, 0.8, {100, 100, 805, 641}},   // 772.8 and 615.2 held at the design size
      {{100, 100, 805, 641}, 0.8, {100, 100, 805, 641}},  // already at the design size
      {{0, 0, 1101, 901}, 0.8, {110, 90, 880, 720}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.from.width);
    EXPECT_EQ(ScaleAboutCentre(c.from, c.factor, 805, 641), c.to);
  }
}

TEST(TerminalEditTest, TheReportNamesEachFailedFile) {
  SaveReport r;
  r.attempted = {true, false, true, true};
  r.result = {0, 0, kTerminalLockNotObtained, -2};
  EXPECT_FALSE(r.AllWritten());
  EXPECT_EQ(r.FailureMessages(),
            (std::vector<std::u16string>{std::u16string(kCounterLockMessage) + u"\n" + std::u16string(kCounterSettingsPath),
                                         std::u16string(kWriteFailedMessage) + u"\n" +
                                             std::u16string(kCataloguingSettingsPath)}));
  r.attempted = {true, false, false, false};
  EXPECT_TRUE(r.AllWritten());
}

// A kind that cannot be written keeps its flag and its file; the others are
// written and cleared all the same.
TEST(TerminalEditTest, AFailedKindKeepsItsFlagWhileTheOthersAreWritten) {
  testkit::TempDrive drive;
  std::filesystem::create_directories(drive.Host(u"C:\\BX41LENV"));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\HAITA41"));
  const std::string broken("1,4\r\n\0\r\n", 7);
  drive.WriteBytes(kCounterSettingsPath, broken);
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41tanmatu"));
  TerminalEdits edits;
  edits.terminal.ClockAtStart = 1;
  ChangeFlags flags;
  flags.Mark(kTerminalKind);
  flags.Mark(kCounterKind);
  flags.Mark(kCataloguingKind);
  SaveReport r = SaveChangedKinds(program, edits, flags);
  EXPECT_EQ(r.result[kCounterKind], -2);
  EXPECT_FALSE(r.AllWritten());
  EXPECT_EQ(flags.set, (std::array<bool, kKindCount>{false, false, true, false}));
  EXPECT_EQ(drive.ReadBytes(kCounterSettingsPath), broken);
  EXPECT_NE(drive.ReadBytes(kTerminalSettingsPath).find("6,1\r\n"), std::string::npos);
  EXPECT_TRUE(drive.Exists(kCataloguingSettingsPath));
  EXPECT_EQ(r.FailureMessages(), std::vector<std::u16string>{std::u16string(kWriteFailedMessage) + u"\n" +
                                                             std::u16string(kCounterSettingsPath)});
}

}  // namespace
}  // namespace settings::tanmatu
