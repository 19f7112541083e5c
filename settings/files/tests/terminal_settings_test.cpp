/*
 * Exercises the terminal, counter and cataloguing settings files, which are text files of
 * "key,value" lines. A test puts a file on the fixture's drive or leaves it missing, calls a load,
 * parse or save function, and compares the result code, the struct and the lines now in the file.
 * The terminal loader also copies values into program.values and reports through its last argument
 * whether it had to create the file. Saves of the counter and cataloguing files depend on
 * program.values.ExclusiveMode, which decides whether a lock is needed first. The numbers in the
 * expected lines are the file format itself, so changing one changes what installed terminals can
 * read.
 */
#include "settings/files/terminal_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/fs/files.h"
#include "settings/files/tests/settings_fixture.h"

namespace settings {
namespace {

using testing::LoggedRecord;
using TerminalFiles = testing::SettingsFiles;

// The paths are spelled out in full, so a changed location in the settings code shows up as a
// failing test.
constexpr std::u16string_view kTerminal = u"C:\\BX41LENV\\bxtanmatu.txt";
constexpr std::u16string_view kCounter = u"C:\\BX41LENV\\bxtanmatu_counter.txt";
constexpr std::u16string_view kCataloguing = u"C:\\BX41LENV\\bxtanmatu_zousyo.txt";

// What a new terminal file holds in call mode 0: keys 1 to 9, each with the value 0.
const std::vector<std::u16string> kNineZeros = {u"1,0", u"2,0", u"3,0", u"4,0", u"5,0",
                                                u"6,0", u"7,0", u"8,0", u"9,0"};

// A missing file is not an error: the load returns 0, creates the file and logs one record. Call
// mode 0 writes the nine zero lines, while modes 110 and 111 leave an empty file. ReadOnlyTerminal
// selects the sub terminal result, with its own log level and message.
TEST_F(TerminalFiles, MissingTerminalFileIsInitialisedPerCallModeAndTerminal) {
  struct Case {
    int32_t callMode;
    int32_t readOnly;
    std::vector<std::u16string> lines;
    TerminalInit init;
    LoggedRecord record;
  };
  const Case cases[] = {
      {0, 0, kNineZeros, TerminalInit::kMainTerminal,
       {u"002", u"501", u"端末設定ファイルを初期化", u"－"}},
      {0, 1, kNineZeros, TerminalInit::kSubTerminal,
       {u"001", u"501", u"端末設定ファイルを初期化", u"端末番号の変更が必要－"}},
      {110, 0, {}, TerminalInit::kMainTerminal,
       {u"002", u"501", u"端末設定ファイルを初期化", u"－"}},
      {111, 0, {}, TerminalInit::kMainTerminal,
       {u"002", u"501", u"端末設定ファイルを初期化", u"－"}},
  };
  for (const Case& c : cases) {
    // The trace number joins both inputs, so 1 means call mode 0 on a read-only terminal and 1110
    // means call mode 111. Both the settings file and the log are deleted in each pass; otherwise
    // the second case would find a file already there and the log would hold the records of
    // earlier cases.
    SCOPED_TRACE(c.callMode * 10 + c.readOnly);
    (void)fs::DeleteFile(std::u16string(kTerminal));
    (void)fs::DeleteFile(u"D:\\BXGYO\\BXLGS41\\20260406.log");
    program.values.ReadOnlyTerminal = c.readOnly;
    TerminalSettings s;
    s.TouchMode = 1;  // an initial value the empty file keeps
    TerminalInit init = TerminalInit::kNone;
    EXPECT_EQ(LoadTerminalSettings(program, c.callMode, s, &init), 0);
    EXPECT_EQ(init, c.init);
    ExpectFile(kTerminal, c.lines);
    EXPECT_EQ(Logged(), std::vector<LoggedRecord>{c.record});
    // The nine lines include "4,0", which sets TouchMode to 0. An empty file has no key 4, so the
    // 1 set before the load stays.
    EXPECT_EQ(s.TouchMode, c.lines.empty() ? 1 : 0);
  }
}

// Line order in the file does not matter, and the last usable line of a key wins: "3,1" loses to
// "3,5", and "1,3" to "1,4". Key 12 is unknown and "9" has no value, so neither has an effect.
TEST_F(TerminalFiles, TerminalLinesAreReadByKeyLaterLineWinning) {
  WriteLines(kTerminal, {u"1,3", u"2,1", u"3,5", u"4,2", u"5,1", u"6,1", u"7,1", u"8,4",
                         u"9,1", u"1,4", u"3,1,2,3,4,5,6,7,8,9,10", u"12,9", u"9"});
  TerminalSettings s;
  // Starts at a value other than kNone, so the check below shows that the loader resets it when
  // the file already exists.
  TerminalInit init = TerminalInit::kMainTerminal;
  ASSERT_EQ(LoadTerminalSettings(program, 0, s, &init), 0);
  EXPECT_EQ(init, TerminalInit::kNone);
  EXPECT_EQ(s.TerminalNumber, 4);
  EXPECT_EQ(s.CategoryFirstPage, 5);  // the line of eleven fields is passed over
  EXPECT_EQ(s.TouchMode, 2);
  EXPECT_EQ(s.ExitBackupSet, 4);
  EXPECT_EQ(s.SpreadsheetKind, 1);
  // The load must also update the program-wide values, not just the struct passed in.
  EXPECT_EQ(program.values.TerminalNumber, 4);
  EXPECT_EQ(program.values.TouchMode, 2);
  EXPECT_TRUE(Logged().empty());
  ASSERT_EQ(SaveTerminalSettings(s), 0);
  // Saving writes keys 1 to 9 once each in ascending order, so the duplicates, the unknown key 12
  // and the malformed lines disappear from the file.
  ExpectFile(kTerminal, {u"1,4", u"2,1", u"3,5", u"4,2", u"5,1", u"6,1", u"7,1", u"8,4", u"9,1"});
}

// The result is 0 with empty days when backup is off, even though set 2 exists, and -1 with empty
// days when backup is on but the chosen set has no file.
TEST_F(TerminalFiles, ExitBackupSetIsLoadedOnlyWhenBackupIsOn) {
  ASSERT_EQ(SaveBackupSet(2, {u"E", u"", u"E", u"", u"E", u"", u""}), 0);
  struct Case {
    int32_t on, set;
    int result;
    BackupSet days;
  };
  const Case cases[] = {
      {1, 2, 0, {u"E", u"", u"E", u"", u"E", u"", u""}},
      {0, 2, 0, {}},   // backup off: the set's file is not read
      {1, 4, -1, {}},  // a set never written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on * 10 + c.set);
    TerminalSettings s;
    s.ExitBackupOn = c.on;
    s.ExitBackupSet = c.set;
    BackupSet days;
    // The marker "Z" tells a cleared set from an untouched one: the last two cases expect empty
    // days, so the loader has to overwrite all the slots even when it reads no file or fails.
    days.fill(u"Z");
    EXPECT_EQ(LoadExitBackupSet(s, days), c.result);
    EXPECT_EQ(days, c.days);
  }
}

// The first call writes the file and returns 1. The second finds it there, returns 0 and adds no
// log record. This default has "2,1", unlike the nine zeros LoadTerminalSettings writes.
TEST_F(TerminalFiles, SchoolProgramsDefaultTerminalFile) {
  EXPECT_EQ(WriteTerminalDefaultBySchool(program), 1);
  ExpectFile(kTerminal, {u"1,0", u"2,1", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"});
  EXPECT_EQ(WriteTerminalDefaultBySchool(program), 0);
  EXPECT_EQ(Logged(),
            (std::vector<LoggedRecord>{{u"002", u"501", u"端末設定ファイル", u"初期化"}}));
}

TEST_F(TerminalFiles, CounterDefaultIsCreatedAndReadAsTwentySeconds) {
  CounterSettings s;
  // Set to 0 so that the 4 checked below can come only from the "1,4" line of the file the load
  // has just created.
  s.CounterTimer = 0;
  ASSERT_EQ(LoadCounterSettings(s), 0);
  ExpectFile(kCounter, {u"1,4", u"2,0,0,0,0", u"3,0", u"4,0,0,0,0,0,0"});
  EXPECT_EQ(s.CounterTimer, 4);
  EXPECT_TRUE(Logged().empty());
}

// Parses one line at a time and compares all the fields, so a line that disturbs a neighbouring
// setting fails too. Timer values 12 and -1 fall back to 0, while 8 is kept. A flag is on only for
// the exact text "1": in "2,0,2,1,1" the 2 reads as off.
TEST_F(TerminalFiles, CounterLinesReadFlagsOnlyWhenPresentAndExactlyOne) {
  struct Case {
    std::u16string line;
    CounterSettings expected;
  };
  CounterSettings base;
  // Copies the default settings and applies one change, so an expected value differs from the
  // defaults only in the field the case is about.
  auto with = [&base](auto change) {
    CounterSettings s = base;
    change(s);
    return s;
  };
  const Case cases[] = {
      {u"1,12", with([](CounterSettings& s) { s.CounterTimer = 0; })},
      {u"1,-1", with([](CounterSettings& s) { s.CounterTimer = 0; })},
      {u"1,8", with([](CounterSettings& s) { s.CounterTimer = 8; })},
      {u"2,1,0,1", with([](CounterSettings& s) { s.CounterPrivacy = {true, false, true, false}; })},
      {u"2,0,2,1,1", with([](CounterSettings& s) { s.CounterPrivacy = {false, false, true, true}; })},
      {u"3,1", with([](CounterSettings& s) { s.CounterLoanStatus = true; })},
      {u"3,01", base},
      {u"4,0,0,0,0,1,1",
       with([](CounterSettings& s) { s.CounterChecks = {false, false, false, false, true, true}; })},
      {u"4,1", with([](CounterSettings& s) { s.CounterChecks[0] = true; })},
  };
  // Short lines are allowed: "2,1,0,1" gives three flags and leaves the fourth at its default, and
  // "4,1" sets just the first check.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    text::StringList lines;
    lines.Add(c.line);
    const CounterSettings got = ParseCounterSettings(lines);
    EXPECT_EQ(got.CounterTimer, c.expected.CounterTimer);
    EXPECT_EQ(got.CounterPrivacy, c.expected.CounterPrivacy);
    EXPECT_EQ(got.CounterLoanStatus, c.expected.CounterLoanStatus);
    EXPECT_EQ(got.CounterChecks, c.expected.CounterChecks);
  }
}

TEST_F(TerminalFiles, CounterSaveFillsTheTemplateAndRoundTrips) {
  WriteLines(kCounter, {u"1,7", u"2,0,1,0,1", u"3,1", u"4,0,0,0,0,1,1"});
  CounterSettings s;
  ASSERT_EQ(LoadCounterSettings(s), 0);
  ASSERT_EQ(SaveCounterSettings(program, s), 0);
  ExpectFile(kCounter, {u"1,7", u"2,0,1,0,1", u"3,1", u"4,0,0,0,0,1,1"});
  s.CounterPrivacy = {true, true, true, true};
  s.CounterChecks = {true, true, true, true, true, true};
  // A timer of -1 is written as "1,0", so the file never receives the negative number.
  s.CounterTimer = -1;  // nothing chosen
  ASSERT_EQ(SaveCounterSettings(program, s), 0);
  ExpectFile(kCounter, {u"1,0", u"2,1,1,1,1", u"3,1", u"4,1,1,1,1,1,1"});
}

// WebDataRange is 3 after a load whatever the file says. The second file holds "9,0", yet the load
// gives 3 and the next save writes "9,3".
TEST_F(TerminalFiles, CataloguingDefaultAndForcedWebRange) {
  CataloguingSettings s;
  s.WebDataRange = 0;
  ASSERT_EQ(LoadCataloguingSettings(s), 0);
  const std::vector<std::u16string> defaults = {u"1,1", u"2,1", u"3,0", u"4,1", u"5,1", u"6,1",
                                                u"7,0", u"8,11", u"9,3", u"10,2", u"11,0"};
  ExpectFile(kCataloguing, defaults);
  EXPECT_EQ(s.WebDataRange, 3);

  WriteLines(kCataloguing, {u"1,0", u"3,1", u"7,1", u"9,0", u"10,4", u"11,1"});
  ASSERT_EQ(LoadCataloguingSettings(s), 0);
  EXPECT_EQ(s.WebDataRange, 3);
  ASSERT_EQ(SaveCataloguingSettings(program, s), 0);
  // The second file lacked keys 2, 4, 5, 6 and 8, but the save writes all eleven keys in order.
  // The values it did hold, such as "10,4" and "11,1", come through unchanged.
  ExpectFile(kCataloguing, {u"1,0", u"2,1", u"3,1", u"4,1", u"5,1", u"6,1", u"7,1", u"8,11",
                            u"9,3", u"10,4", u"11,1"});
}

// Key 8 packs two boxes into two digits, C first and E second: E alone is "01" and C alone is
// "10".
TEST_F(TerminalFiles, ClassReplacementRoundTripsForEachPairOfBoxes) {
  struct Case {
    bool e, c;
    std::u16string line;
  };
  const Case cases[] = {
      {false, false, u"8,00"},
      {true, false, u"8,01"},
      {false, true, u"8,10"},
      {true, true, u"8,11"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.line.begin(), k.line.end()));
    CataloguingSettings s;
    s.ClassReplacementE = k.e;
    s.ClassReplacementC = k.c;
    ASSERT_EQ(SaveCataloguingSettings(program, s), 0);
    // The position proves that key 8 is the eighth line: each of the seven lines before it is a
    // digit, a comma, a digit and a line end, five characters, so it starts at 35.
    ASSERT_EQ(drive.ReadCp932(kCataloguing).find(k.line + u"\r\n"), 7u * 5u);
    CataloguingSettings back;
    // Both boxes start at the opposite of the expected value, so the load has to set each of them
    // to pass.
    back.ClassReplacementE = !k.e;
    back.ClassReplacementC = !k.c;
    ASSERT_EQ(LoadCataloguingSettings(back), 0);
    EXPECT_EQ(back.ClassReplacementE, k.e);
    EXPECT_EQ(back.ClassReplacementC, k.c);
  }
}

// The value is read as a number, not as two digits: 0 or text that is no number clears both, 10 is
// C alone, 1 is E alone, and other numbers such as 5 or 100 set both. The columns here are C then
// E, the reverse of the test before.
TEST_F(TerminalFiles, ClassReplacementValuesReadAsANumber) {
  struct Case {
    std::u16string line;
    bool c, e;
  };
  const Case cases[] = {
      {u"8,0", false, false}, {u"8,00", false, false}, {u"8,x", false, false},
      {u"8,10", true, false}, {u"8,1", false, true},   {u"8,01", false, true},
      {u"8,11", true, true},  {u"8,5", true, true},    {u"8,100", true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.line.begin(), k.line.end()));
    text::StringList lines;
    lines.Add(k.line);
    const CataloguingSettings s = ParseCataloguingSettings(lines);
    EXPECT_EQ(s.ClassReplacementC, k.c);
    EXPECT_EQ(s.ClassReplacementE, k.e);
  }
}

// The counter save needs its lock from ExclusiveMode 2 and the cataloguing save from mode 1, so
// the mode is part of each case.
TEST_F(TerminalFiles, LockFailureReturnsMinus999AndLeavesTheFile) {
  struct Case {
    std::u16string_view path, lock;
    int32_t mode;
    std::function<int()> save;
  };
  const std::vector<std::u16string> counterBefore = {u"1,1"};
  const std::vector<std::u16string> catBefore = {u"1,0"};
  const Case cases[] = {
      {kCounter, kCounterSettingsLock, 2,
       [this] { return SaveCounterSettings(program, CounterSettings{}); }},
      {kCataloguing, kCataloguingSettingsLock, 1,
       [this] { return SaveCataloguingSettings(program, CataloguingSettings{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lock.begin(), c.lock.end()));
    // The existing line differs from what a save of default settings would write, so an unwanted
    // write would show in the file.
    WriteLines(c.path, {u"1,1"});
    HoldLock(c.lock);
    program.values.ExclusiveMode = c.mode;
    EXPECT_EQ(c.save(), kTerminalLockNotObtained);
    ExpectFile(c.path, {u"1,1"});
    // One mode lower no lock is asked for: the save goes through and clears it.
    program.values.ExclusiveMode = c.mode - 1;
    EXPECT_EQ(c.save(), 0);
    EXPECT_FALSE(LockFileExists(c.lock));
  }
}

// Without the folder no default file can be created. The terminal functions report this as -2, the
// counter and cataloguing loads as -1, and no initialisation is reported or logged.
TEST_F(TerminalFiles, MissingTerminalFolderGivesMinus1) {
  std::filesystem::remove_all(drive.Host(u"C:\\BX41LENV"));
  CounterSettings counter;
  CataloguingSettings cataloguing;
  TerminalSettings terminal;
  TerminalInit init = TerminalInit::kMainTerminal;
  EXPECT_EQ(LoadTerminalSettings(program, 0, terminal, &init), -2);
  EXPECT_EQ(init, TerminalInit::kNone);
  EXPECT_TRUE(Logged().empty());
  EXPECT_EQ(LoadCounterSettings(counter), -1);
  EXPECT_EQ(LoadCataloguingSettings(cataloguing), -1);
  EXPECT_EQ(SaveTerminalSettings(TerminalSettings{}), -2);
}

}  // namespace
}  // namespace settings
