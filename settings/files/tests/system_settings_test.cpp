/*
 * Follows bxsysenv41.txt from its default text through loading, editing and saving.
 * LoadSystemSettings creates a missing file, fills a SystemSettings and copies run values into
 * program.values; SaveSystemSettings writes the lines back in key order and heeds a lock according
 * to ExclusiveMode there. Since loading sets that mode from the file, tests that want a save
 * without exclusive control set it to 0 after the load. ParseSystemSettings and
 * SystemSettingsLines are also used alone, on lines in memory.
 */
#include "settings/files/system_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "settings/files/tests/settings_fixture.h"

namespace settings {
namespace {

using testing::LoggedRecord;
using SystemSettingsFile = testing::SettingsFiles;

constexpr std::u16string_view kPath = u"D:\\BXGYO\\BXI\\bxsysenv41.txt";

// The default as the system program writes it. It is not the form a save gives: key 4 carries four
// more zeros here and key 5 one fewer.
const std::vector<std::u16string> kSystemDefault = {
    u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0",
    u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"6,3,", u"7,0,", u"8,6,", u"9,0,", u"10,0,"};

TEST_F(SystemSettingsFile, EachWriterWritesItsOwnDefaultFile) {
  struct Case {
    SystemDefaultWriter writer;
    std::vector<std::u16string> lines;
    LoggedRecord record;
  };
  // The school program's default starts with 1,0, has no keys 8 and 10, and splits its log text
  // differently between message and detail.
  const Case cases[] = {
      {SystemDefaultWriter::kSystemProgram, kSystemDefault,
       {u"002", u"502", u"システム設定ファイルを初期化", u"－"}},
      {SystemDefaultWriter::kSchoolProgram,
       {u"1,0,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,0,0,0,0",
        u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"6,3,", u"7,0,", u"9,0,"},
       {u"001", u"502", u"システム設定ファイル", u"初期化"}},
  };
  // Both files are deleted at the start of each round: the writer only fills in a missing file,
  // and the previous round's record would spoil the log count.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.writer));
    (void)fs::DeleteFile(kPath);
    (void)fs::DeleteFile(u"D:\\BXGYO\\BXLGS41\\20260406.log");
    EXPECT_EQ(WriteSystemDefaultFile(program, c.writer), 1);
    ExpectFile(kPath, c.lines);
    EXPECT_EQ(Logged(), std::vector<LoggedRecord>{c.record});
    // A file that is there is left alone and not logged again.
    EXPECT_EQ(WriteSystemDefaultFile(program, c.writer), 0);
    EXPECT_EQ(Logged().size(), 1u);
  }
}

TEST_F(SystemSettingsFile, DefaultLoadedAndSavedBecomesTheSavedForm) {
  bool written = false;
  SystemSettings s;
  ASSERT_EQ(LoadSystemSettings(program, s, &written), 0);
  // The flag tells the caller that the load had to create the file first.
  EXPECT_TRUE(written);
  ASSERT_EQ(SaveSystemSettings(program, s), 0);
  ExpectFile(kPath, {u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,",
                     u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,0,", u"6,3,", u"7,0,", u"8,6,", u"9,0,",
                     u"10,0,"});
}

TEST_F(SystemSettingsFile, SaveStopsAtEmptyFieldDropsForeignKeysAndForcesKey6) {
  // Key 8 is missing and comes out as 8,6. Key 15 is unknown and is dropped, and key 6 is written
  // as 3 although the file says 0.
  WriteLines(kPath, {u"1,0,", u"2,-1,", u"3,2,,", u"4,4,9,2,1,,4,5,5,0,0,0,0,0",
                     u"5,3,8,1,1,2,1,0,0,3,2,5,4,1,1,2,3,4,", u"6,0,", u"7,1,", u"15,1,",
                     u"9,1,", u"10,1,"});
  SystemSettings s;
  ASSERT_EQ(LoadSystemSettings(program, s), 0);
  EXPECT_EQ(s.ExclusiveMode, 2);
  EXPECT_EQ(s.LockWaitText, u"0");  // an empty field loads as "0"
  EXPECT_EQ(s.WebDataSource, 3);
  // The editor clears two fields: the save stops at the first of them.
  s.LockWaitText.clear();
  // Index 3 is the field after 9, 2 and 1, so the saved line ends at 4,4,9,2,1, and the values
  // behind the gap are lost. The cleared wait text shortens key 3 to 3,2, in the same way.
  s.BookBarcodeFields[3] = u"";
  program.values.ExclusiveMode = 0;
  ASSERT_EQ(SaveSystemSettings(program, s), 0);
  ExpectFile(kPath, {u"1,0,", u"2,-1,", u"3,2,", u"4,4,9,2,1,", u"5,3,8,1,1,2,1,0,0,3,2,5,4,1,1,2,3,4,",
                     u"6,3,", u"7,1,", u"8,6,", u"9,1,", u"10,1,"});
}

TEST_F(SystemSettingsFile, KindsOutsideTheirRangeAreWrittenAsStandard) {
  // Parsing no lines at all gives the built-in standard values, a starting point that needs no
  // file.
  SystemSettings s = ParseSystemSettings({});
  s.BookBarcodeKind = 7;
  // The range depends on the field: 4 is kept as a book kind in the test above, but as a user kind
  // it falls back to 0.
  s.UserBarcodeKind = 4;
  s.MenuAuthentication = 5;
  const text::StringList lines = SystemSettingsLines(s);
  // Lines are counted from 0 and keys from 1, so lines[3] holds key 4 and lines[4] key 5.
  EXPECT_EQ(lines[0], u"1,0,");
  EXPECT_EQ(lines[3], u"4,0,10,1,1,2,3,5,6,0,");
  EXPECT_EQ(lines[4], u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,");
}

TEST_F(SystemSettingsFile, UneditedSaveOfAFile) {
  struct Case {
    const char* what;
    std::vector<std::u16string> file, saved;
  };
  // A key 5 line read from this file gains a 0 when saved, while the standard layout written for a
  // missing line does not.
  const Case cases[] = {
      {"no layout lines: the standard layouts are written",
       {u"1,1,", u"3,1,5,"},
       {u"1,1,", u"2,0,", u"3,1,5,", u"4,0,10,1,1,2,3,5,6,0,", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
        u"6,3,", u"7,0,", u"8,6,", u"9,0,", u"10,0,"}},
      {"an empty key 4 field is written as 0; key 15 is dropped",
       {u"1,1,", u"2,0,", u"3,1,5,", u"4,0,10,1,,2,3,5,6,0,0,0,0,0", u"15,2,",
        u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,", u"6,1,", u"7,0,", u"8,6,", u"9,0,", u"10,0,"},
       {u"1,1,", u"2,0,", u"3,1,5,", u"4,0,10,1,0,2,3,5,6,0,", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,0,",
        u"6,3,", u"7,0,", u"8,6,", u"9,0,", u"10,0,"}},
  };
  program.values.ExclusiveMode = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLines(kPath, c.file);
    SystemSettings s;
    ASSERT_EQ(LoadSystemSettings(program, s), 0);
    // The load has just set the mode to 1 from the file's 3,1,5, so the value given before the
    // loop no longer holds and must be set again in each round.
    program.values.ExclusiveMode = 0;
    ASSERT_EQ(SaveSystemSettings(program, s), 0);
    ExpectFile(kPath, c.saved);
  }
}

TEST_F(SystemSettingsFile, CommunicationMarkFollowsKey7AsReadBeforeKey9) {
  struct Case {
    std::vector<std::u16string> lines;
    bool disabled, markShown;
  };
  const Case cases[] = {
      {{u"7,0,", u"9,0,"}, false, true},
      {{u"7,1,", u"9,0,"}, true, false},
      {{u"9,0,", u"7,1,"}, true, true},  // key 9 first: the mark stays on
      {{u"7,0,"}, false, false},         // no key 9 line: never switched on
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    text::StringList lines;
    for (const std::u16string& line : cases[i].lines) lines.Add(line);
    // Lines take effect in order, and the mark is decided when key 9 is met. In the third case
    // communication is not yet disabled at that point, so the mark goes on, and the later 7,1,
    // disables communication without taking it off.
    const SystemSettings s = ParseSystemSettings(lines);
    EXPECT_EQ(s.WebCommunicationDisabled, cases[i].disabled);
    EXPECT_EQ(s.CommunicationMarkShown, cases[i].markShown);
  }
}

TEST_F(SystemSettingsFile, LoadSetsTheEditorsRunValues) {
  // From key 3 come the mode 2 and the wait of 45 seconds, which replaces the fixture's 2; the
  // ones in keys 7, 9 and 10 turn on the three flags.
  WriteLines(kPath, {u"3,2,45,", u"7,1,", u"9,1,", u"10,1,"});
  SystemSettings s;
  ASSERT_EQ(LoadSystemSettings(program, s), 0);
  EXPECT_EQ(program.values.ExclusiveMode, 2);
  EXPECT_EQ(program.values.LockWaitSeconds, 45);
  EXPECT_TRUE(program.values.WebCommunicationDisabled);
  EXPECT_TRUE(program.values.AutoUpdateOff);
  EXPECT_TRUE(program.values.ManualIsLocal);
}

TEST_F(SystemSettingsFile, LoadFailsWhenTheDefaultCannotBeWritten) {
  // With the folder gone there is no file to read and no place for the default, so the load
  // reports -1.
  std::filesystem::remove_all(drive.Host(u"D:\\BXGYO\\BXI"));
  SystemSettings s;
  EXPECT_EQ(LoadSystemSettings(program, s), -1);
}

TEST_F(SystemSettingsFile, LockTakenElsewhereLeavesTheFileUntouched) {
  WriteLines(kPath, kSystemDefault);
  HoldLock(kSystemSettingsLock);
  // Set by hand with no load before it, because loading would put the mode back to the 0 in the
  // default's key 3.
  program.values.ExclusiveMode = 1;
  SystemSettings s = ParseSystemSettings({});
  // Makes the settings differ from the file, so a save that went through would show as 1,0, in
  // place of 1,1,.
  s.MenuAuthentication = 0;
  EXPECT_EQ(SaveSystemSettings(program, s), -1);
  ExpectFile(kPath, kSystemDefault);
  // The lock belongs to the other terminal, so a save that gives up must leave it in place.
  EXPECT_TRUE(LockFileExists(kSystemSettingsLock));
}

TEST_F(SystemSettingsFile, SaveWithoutExclusiveControlStillClearsAStaleLock) {
  HoldLock(kSystemSettingsLock);
  // Mode 0 takes no notice of who holds the lock: the save succeeds and the leftover lock file is
  // gone afterwards.
  program.values.ExclusiveMode = 0;
  EXPECT_EQ(SaveSystemSettings(program, ParseSystemSettings({})), 0);
  EXPECT_FALSE(LockFileExists(kSystemSettingsLock));
}

}  // namespace
}  // namespace settings
