// The basic-data step of both converters on a temporary drive: the four
// conversions compared byte for byte, their log lines, and the failures of
// a source without a line and of a target that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/core/settings_conversion.h"
#include "convert/v32/steps.h"
#include "convert/v4/steps.h"
#include "platform/fs/files.h"
#include "settings/files/terminal_settings.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

using testkit::Cp932Lines;
using Texts = std::vector<std::u16string>;

// Runs both converters' basic-data step on one temporary drive. Each converter has its own
// RunState, built for its source version, while the log is shared and is not cleared between runs.
class BasicData : public ::testing::Test {
 protected:
  // Makes the two folders that the converted files go to. Source files are added by each test, so
  // a test that writes none sees the defaults.
  BasicData() {
    for (const char16_t* f : {u"D:\\BXGYO\\BXI", u"C:\\BX41LENV"}) std::filesystem::create_directories(drive.Host(f));
  }
  // Replaces the whole file, so a test can write the same path again to start its next case.
  void Lines(std::u16string_view path, std::initializer_list<std::u16string_view> lines) {
    drive.WriteBytes(path, Cp932Lines(lines));
  }
  // The context passes on the fixture's state and a callback that appends each log line to log;
  // its last two members stay empty.
  StepResult RunV4() {
    StepContext c{state, [this](std::u16string_view l) { log.emplace_back(l); }, {}, {}};
    return v4steps.ConvertBasicData(c);
  }
  StepResult RunV32() {
    StepContext c{state32, [this](std::u16string_view l) { log.emplace_back(l); }, {}, {}};
    return v32steps.ConvertBasicData(c);
  }

  testkit::TempDrive drive;
  RunState state{Source::kV4};
  RunState state32{Source::kV32};
  v4::Steps v4steps;
  v32::Steps v32steps;
  Texts log;
};

// Keys 0 to 4 move up by one and 9 becomes 8 in the school file, while 12 to 17 go to the web file
// reduced by ten, so 12 becomes 2. Key 5 reaches neither file.
TEST_F(BasicData, V4SchoolKeysMapIntoSchoolAndWebFiles) {
  Lines(u"D:\\BXGYO\\BXI\\school.txt", {u"0,041", u"1,北小学校", u"2,4", u"3,3", u"4,35", u"9,1", u"12,http://x",
                                        u"13,abc", u"14,1", u"16,0", u"17,2", u"5,9"});
  EXPECT_EQ(v4::ReadV4SchoolSettings(state), 0);
  EXPECT_EQ(state.YearsKept, 4);
  // The state holds 41 as a number, while the converted file keeps the text 041 with its leading
  // zero.
  EXPECT_EQ(state.SchoolNumber, 41);
  EXPECT_EQ(v4::ConvertSchoolSettings(), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt"),
            Cp932Lines({u"1,041", u"2,北小学校", u"3,4", u"4,3", u"5,35", u"8,1"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\webenv41.txt"), Cp932Lines({u"2,http://x", u"3,abc", u"4,1", u"6,0", u"7,2"}));
}

TEST_F(BasicData, YearsKeptOutsideOneToTwelveKeepTheStartValue) {
  // The start value is 6. Both 0 and 13 lie just outside the range and x is no number, so 6 stays;
  // 12 is the upper limit and is taken.
  const std::pair<std::u16string_view, int32_t> cases[] = {{u"2,0", 6}, {u"2,13", 6}, {u"2,x", 6}, {u"2,12", 12}};
  for (const auto& [line, years] : cases) {
    // A fresh state for each case, so that a refused value shows the start value and not the years
    // of the case before.
    RunState s(Source::kV4);
    Lines(u"D:\\BXGYO\\BXI\\school.txt", {line});
    EXPECT_EQ(v4::ReadV4SchoolSettings(s), 0);
    EXPECT_EQ(s.YearsKept, years);
  }
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\school.txt"));
  RunState s(Source::kV4);
  // A missing file gives -1 and leaves the start value of the years in place.
  EXPECT_EQ(v4::ReadV4SchoolSettings(s), -1);
  EXPECT_EQ(s.YearsKept, 6);
}

TEST_F(BasicData, V4LendingCarriesKeysUpToSixteenAndNineteen) {
  Lines(u"D:\\BXGYO\\KASIDASI\\KASIENV.csv", {u"1,2", u"16,5", u"17,9", u"19,3,4", u"20,1"});
  EXPECT_EQ(v4::ConvertLendingSettings(), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\kasienv41.txt"), Cp932Lines({u"1,2", u"16,5", u"17,3", u"18,0"}));
  // An empty source: a failure, no lending file, the counter file all the same.
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\kasienv41.txt"));
  // The direct call above may have left a counter file; removing it proves that the run below
  // writes its own.
  std::filesystem::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu_counter.txt"));
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\KASIENV.csv", "");
  const StepResult r = RunV4();
  // The lending conversion gives -1 for its empty source, and this does not fail the step. A
  // target that cannot be written gives -2 and does fail it, as the last test shows.
  EXPECT_FALSE(r.failed);
  // The whole log is compared, which fixes the order of the conversions as school, system,
  // lending, terminal, and shows that the terminal settings are still converted after the lending
  // failure.
  EXPECT_EQ(log, (Texts{u"◇基本データコンバート開始", u"　　・学校設定変換開始", u"　　　　変換終了",
                        u"　　・システム設定変換開始", u"　　　　変換終了", u"　　・貸出設定変換開始",
                        u"　　　　変換失敗：-1", u"　　・端末設定変換開始", u"　　　　変換終了",
                        u"◆基本データコンバート終了"}));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\kasienv41.txt"));
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu_counter.txt"), "1,0\r\n2,0,0,0,0\r\n3,1\r\n4,0,0,0,0,0,0\r\n");
  // Without sources: the defaults.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt"),
            Cp932Lines({u"1,---", u"2,-----", u"3,3", u"4,10", u"5,50", u"8,0"}));
  // Without a school.txt the school file gets defaults, but no web file is made.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\webenv41.txt"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt"),
            Cp932Lines({u"1,0", u"2,0", u"3,0,5", u"4,0,10,1,1,2,3,5,6,0,0,0,0", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0",
                        u"6,3", u"7,0", u"9,0"}));
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu.txt"),
            Cp932Lines({u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"}));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\bxtanmatu_zousyo.txt"));
}

TEST_F(BasicData, V4SystemSettingsAreCopiedAsTheyStand) {
  // The line x has no key and value, so its survival shows that the lines are copied and not
  // parsed.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv.txt", Cp932Lines({u"1,1", u"x", u"3,2,9"}));
  EXPECT_EQ(v4::ConvertSystemSettings(), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt"), Cp932Lines({u"1,1", u"x", u"3,2,9"}));
}

// One source file feeds several targets: 37,10 becomes 8,10 and 39,3 becomes 9,3 in the zousyo
// file, while 41,500 becomes 1,500 and 44,1 becomes 4,1 in the skensaku file. The zousyo lines are
// not sorted by key.
TEST_F(BasicData, V4TerminalKeysSpreadOverTheTerminalFiles) {
  Lines(u"C:\\BX4LENV\\bxtanmatu.txt", {u"0,2", u"21,1", u"19,0", u"20,1", u"22,x", u"49,0", u"31,0", u"36,1", u"37,10",
                                         u"38,0", u"39,3", u"40,0", u"41,500", u"44,1", u"63,a,b,c,d,e,f,g,h",
                                         u"64,1,2,3"});
  EXPECT_EQ(v4::ConvertTerminalSettings(), 0);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu.txt"),
            Cp932Lines({u"1,2", u"2,1", u"3,0", u"4,0", u"5,1", u"7,0", u"8,0", u"9,0"}));
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu_zousyo.txt"),
            Cp932Lines({u"1,0", u"7,1", u"8,10", u"11,0", u"9,3", u"6,0", u"10,2"}));
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt"), Cp932Lines({u"1,500", u"4,1"}));
  // Key 63 has eight values and the first seven are written, one to a line; h is left out. Key 64
  // with its three values makes no BKset3.txt.
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\BKset2.txt"), Cp932Lines({u"a", u"b", u"c", u"d", u"e", u"f", u"g"}));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BKset3.txt"));
  text::StringList back;
  ASSERT_EQ(fs::LoadStringList(u"C:\\BX41LENV\\bxtanmatu.txt", back), fs::kOk);
  // Reads the converted file back through the settings parser, so the 2 from source key 0 must
  // arrive as the terminal number.
  EXPECT_EQ(settings::ParseTerminalSettings(back).TerminalNumber, 2);
  // Key 22 with a set number: the exit backup on.
  Lines(u"C:\\BX4LENV\\bxtanmatu.txt", {u"22,3"});
  // Key 22 fills the target keys 7 and 8: the x above gave 7,0 and 8,0, and 3 gives 7,1 and 8,3.
  // The lines of the earlier conversion are gone, as the target is written anew.
  EXPECT_EQ(v4::ConvertTerminalSettings(), 0);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu.txt"), Cp932Lines({u"7,1", u"8,3"}));
}

TEST_F(BasicData, V32WritesTheFixedFilesAndTheSchoolFromTheBoxes) {
  // The five boxes become keys 1 to 5. There is no school.txt yet, so the values come from here,
  // and the half-width space in the name is written full-width.
  state32.schoolBoxes = {u"012", u"南 中", u"3", u"5", u"40"};
  EXPECT_FALSE(RunV32().failed);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt"),
            Cp932Lines({u"1,012", u"2,南　中", u"3,3", u"4,5", u"5,40", u"8,0"}));
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu_zousyo.txt"),
            Cp932Lines({u"1,1", u"2,1", u"3,0", u"4,1", u"5,0", u"6,1", u"7,0", u"8,1", u"9,3", u"10,2", u"11,0"}));
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt"),
            Cp932Lines({u"1,1000", u"2,30", u"3,0", u"4,0", u"5,0", u"6,0", u"7,1", u"8,0", u"9,0", u"10,0", u"11,0",
                        u"12,0"}));
  text::StringList lending;
  ASSERT_EQ(fs::LoadStringList(u"\\BXGYO\\BXI\\kasienv41.txt", lending), fs::kOk);
  // Index 9 is the tenth line, which carries key 10.
  EXPECT_EQ(lending[9], u"10,12/12,1/7");
  // school.txt by position: an empty line 1 gives no name, line 2 is never used.
  Lines(u"D:\\BIBGYO\\BXI\\school.txt", {u"7", u"", u"北 小,学校", u"4", u"2", u"30", u"9"});
  EXPECT_EQ(v32::ConvertSchoolSettings(state32), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt"), Cp932Lines({u"1,7", u"3,4", u"4,2", u"5,30"}));
  Lines(u"D:\\BIBGYO\\BXI\\school.txt", {u"7", u"北 小,学校"});
  EXPECT_EQ(v32::ConvertSchoolSettings(state32), 0);
  // A short file gives just the keys it has lines for. The comma in the name becomes full-width,
  // so it cannot be taken for the separator between key and value.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt"), Cp932Lines({u"1,7", u"2,北　小，学校"}));
}

TEST_F(BasicData, ATargetStandingAsAFolderFailsTheStepAndTheOthersAreWritten) {
  // A folder with the target's name makes the file impossible to write. Key 41 belongs to another
  // target file and shows that the same conversion still writes that one.
  std::filesystem::create_directories(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
  Lines(u"C:\\BX4LENV\\bxtanmatu.txt", {u"0,2", u"41,500"});
  const StepResult r = RunV4();
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.value, -2);
  // The last log line closes the step, so the result of the terminal conversion, the last of the
  // four, stands just before it.
  EXPECT_EQ(log[log.size() - 2], u"　　　　変換失敗：-2");
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt"), Cp932Lines({u"1,500"}));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\BXI\\school41.txt"));
  // The folder in the way is left standing, neither removed nor replaced.
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt")));
}

}  // namespace
}  // namespace convert
