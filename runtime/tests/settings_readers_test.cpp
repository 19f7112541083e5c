/*
 * Runs the settings readers of the bx41 programs on small CP932 files in a temporary drive and
 * checks the values, labels and result codes they leave. The program name selects the service
 * profile, so the same file is often put before several programs to show where they agree and
 * where they differ. A test writes the file, builds a Program, presets values where an untouched
 * one must be told from a reset one, calls the reader, and then looks at the values and the board.
 * The last tests cover the read-only flag, blanks and the profile table.
 */
#include "runtime/services/settings_readers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/tests/services_fixture.h"
#include "testkit/bytes.h"

namespace runtime {
namespace {

class ReadersTest : public testing_support::ServicesTest {
 protected:
  // A program's services with a view that remembers what it was shown.
  struct Program {
    explicit Program(std::u16string_view name) : services(ServiceProfileOf(name), &board) {}
    // Declared before services, because members are built in this order: the board is ready when
    // services receives its address, and it outlives services on destruction.
    LabelBoard board;
    ProgramServices services;
    SettingsValues& v() { return services.values; }
  };

  // These writers replace the whole file, so a test can call one repeatedly and the next reader
  // sees just the newest text.
  void System(std::u16string_view text) { drive_.WriteCp932(kSystemSettingsFile, text); }
  void Terminal(std::u16string_view text) { drive_.WriteCp932(kTerminalSettingsFile, text); }
  void School(std::u16string_view text) { drive_.WriteCp932(kSchoolSettingsFile, text); }
};

// ---- system settings -------------------------------------------------------

TEST_F(ReadersTest, SystemKey3GivesModeAndBoundedWait) {
  struct Case {
    std::u16string line;
    int32_t mode;
    int32_t wait;
  };
  // A missing, empty or zero wait becomes 5 seconds and 45 is cut to 30, while 10 is kept. A mode
  // of -1 becomes 0.
  const Case kCases[] = {
      {u"3,2", 2, 5},       {u"3,-1,45", 0, 30}, {u"3,1,0", 1, 5},
      {u"3,0,5,", 0, 5},    {u"3,3,10", 3, 10},  {u"3,2,", 2, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    System(c.line + u"\r\n");
    for (std::u16string_view name : {u"bx41restore", u"bx41siryou", u"bx41message", u"bx41start"}) {
      Program p(name);
      // Success codes differ between readers: for one taken line bx41restore gives 0 and bx41start
      // 1. So this rules out just -2, the code for a missing file.
      ASSERT_GE(ReadSystemSettings(p.services), -1);
      EXPECT_EQ(p.v().ExclusiveMode, c.mode) << text::ToUtf8(name);
      EXPECT_EQ(p.v().LockWaitSeconds, c.wait) << text::ToUtf8(name);
    }
  }
}

TEST_F(ReadersTest, SystemKey4FillsBarcodeFieldsKeepingEmptyOnes) {
  System(u"4,0,10,,1,2,3,5,6,9,9\r\n");
  Program p(u"bx41restore");
  // The preset 8 shows which entries were left alone. The third value on the line is empty, so
  // index 2 stays 8, and the two 9s after the eighth value have no entry to go to.
  p.v().BookBarcodeFormat = {8, 8, 8, 8, 8, 8, 8, 8};
  EXPECT_EQ(ReadSystemSettings(p.services), 0);
  const std::array<int32_t, 8> expected = {0, 10, 8, 1, 2, 3, 5, 6};
  EXPECT_EQ(p.v().BookBarcodeFormat, expected);

  Program search(u"bx41skensaku");  // no row of its own: the reference rules
  EXPECT_EQ(ReadSystemSettings(search.services), 0);
  EXPECT_EQ(search.v().BookBarcodeFormat[3], 1);

  Program siryou(u"bx41siryou");  // takes no key 4
  EXPECT_EQ(ReadSystemSettings(siryou.services), 0);
  EXPECT_EQ(siryou.v().BookBarcodeFormat, (std::array<int32_t, 8>{}));
}

TEST_F(ReadersTest, SystemFlagsCountOnlyAnExactOne) {
  struct Case {
    std::u16string line;
    bool set;           // most readers
    bool setAtStart;    // the start menu: any number but 0
  };
  // Most readers compare the text with 1 once the leading blank or the quotes are gone, so 01 and
  // 1x do not count. The start menu goes by the number, and there both are 1.
  const Case kCases[] = {
      {u"7,1", true, true},   {u"7, 1", true, true}, {u"7,01", false, true},
      {u"7,1x", false, true}, {u"7,0", false, false}, {u"7,\"1\"", true, true},
      {u"7", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    System(c.line + u"\r\n");
    Program restore(u"bx41restore");
    ReadSystemSettings(restore.services);
    EXPECT_EQ(restore.v().WebCommunicationDisabled, c.set);
    Program start(u"bx41start");
    ReadSystemSettings(start.services);
    EXPECT_EQ(start.v().WebCommunicationDisabled, c.setAtStart);
  }
}

TEST_F(ReadersTest, SystemFlagOnceSetStaysAndManualMarkIsMadeOnce) {
  // The later 9,0 must not clear the flag that 9,1 set, and the repeated 10,1 must not mark the
  // manual on the board a second time.
  System(u"9,1\r\n9,0\r\n10,1\r\n10,1\r\n");
  Program p(u"bx41ninsyou");
  EXPECT_EQ(ReadSystemSettings(p.services), 0);
  EXPECT_TRUE(p.v().AutoUpdateOff);
  EXPECT_TRUE(p.v().ManualIsLocal);
  EXPECT_EQ(p.board.manualMarks, 1);
}

TEST_F(ReadersTest, SystemEarlyStopAfterEachKeyWasSeen) {
  // The second key 3 line shows how far a reader gets. The first group has seen all its keys by
  // then and stops, keeping mode 1; the second group reads on, and the last line wins with mode 2.
  System(u"3,1\r\n7,0\r\n9,0\r\n10,0\r\n3,2\r\n");
  for (std::u16string_view name : {u"bx41siryou", u"bx41sougo", u"bx41menu", u"bx41mkindex"}) {
    Program p(name);
    ReadSystemSettings(p.services);
    EXPECT_EQ(p.v().ExclusiveMode, 1) << text::ToUtf8(name);
  }
  for (std::u16string_view name : {u"bx41restore", u"bx41ninsyou"}) {
    Program p(name);
    ReadSystemSettings(p.services);
    EXPECT_EQ(p.v().ExclusiveMode, 2) << text::ToUtf8(name);
  }
}

TEST_F(ReadersTest, SystemMissingIsMinusTwoForEveryReader) {
  for (std::u16string_view name : {u"bx41restore", u"bx41siryou", u"bx41sougo", u"bx41menu",
                                   u"bx41ninsyou", u"bx41mkindex", u"bx41menuindex",
                                   u"bx41message", u"bx41start"}) {
    Program p(name);
    EXPECT_EQ(ReadSystemSettings(p.services), -2) << text::ToUtf8(name);
    // A missing file must end the reader before it sets a label, so the form keeps the captions it
    // had.
    EXPECT_TRUE(p.board.captions.empty()) << text::ToUtf8(name);
  }
}

TEST_F(ReadersTest, SystemUnreadableIsHandledAsMissing) {
  System(u"3,2\r\n");
  Program p(u"bx41siryou");
  {
    testing_support::UnreadableFile unreadable(drive_, kSystemSettingsFile);
    EXPECT_EQ(ReadSystemSettings(p.services), -2);
  }
  EXPECT_EQ(p.v().ExclusiveMode, 0);
  // The wait stays 0 rather than the default 5, since that default belongs to a key 3 line that
  // was actually read.
  EXPECT_EQ(p.v().LockWaitSeconds, 0);
}

TEST_F(ReadersTest, MenuFinderCountsKeys1And2) {
  struct Case {
    std::u16string file;
    int32_t result;
    bool mainHttp;  // Lidhttp "◆"
  };
  // The result is the number of the two keys found less one: both give 1, one gives 0 and neither
  // gives -1. The web mark needs one of the keys, but no key 7 line.
  const Case kCases[] = {
      {u"1,1\r\n2,-1\r\n7,0\r\n", 1, true},
      {u"1,1\r\n", 0, true},
      {u"3,2\r\n7,1\r\n", -1, false},  // neither key: treated as missing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file));
    System(c.file);
    Program p(u"bx41menuindex");
    EXPECT_EQ(ReadSystemSettings(p.services), c.result);
    EXPECT_EQ(p.v().ExclusiveMode, 0);  // key 3 is not the finder's
    // The -1 that the first file gives for key 2 must not come through as a negative policy.
    EXPECT_EQ(p.v().DuplicateStartPolicy, 0);
    EXPECT_EQ(p.board.captions.count(u"Lidhttp") == 1, c.mainHttp);
    if (c.mainHttp) {
      EXPECT_EQ(p.board.Caption(u"Lidhttp"), u"◆");
    }
  }
}

TEST_F(ReadersTest, StartMenuCountsTakenLinesAndSetsItsLabels) {
  struct Case {
    std::u16string file;
    int32_t result;
    std::u16string duplicate, exclusive, authentication, http;
  };
  // The result is one less than the number of lines taken, so two lines give 1 and none gives -1.
  // In the second file the key 4 line is too short to count, which leaves four lines and a result
  // of 3. Keys that are absent still get a label, the one for duplicates allowed, no locking, no
  // authentication and web on.
  const Case kCases[] = {
      {u"1,0\r\n2,1\r\n3,2\r\n4,0,10,1,1,2\r\n7,0\r\n8,6\r\n", 4,
       u"メニューの重複起動は全て禁止", u"自動排他制御有効", u"メニュー認証無効", u"◆"},
      {u"1,1\r\n2,0\r\n3,3\r\n4,0,10,1\r\n7,1\r\n", 3,  // key 4 of four fields
       u"メニューの重複起動は全て許可", u"排他制御有効", u"", u""},
      {u"2,2\r\n3,1\r\n", 1, u"排他制御メニューのみ重複起動許可", u"排他制御しない",
       u"メニュー認証無効", u"◆"},
      {u"9,1\r\n", -1, u"メニューの重複起動は全て許可", u"排他制御しない", u"メニュー認証無効",
       u"◆"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file));
    System(c.file);
    Program p(u"bx41start");
    // The system reader builds Lschool from the school number and name already held in the values,
    // so those must be filled before it runs.
    p.v().SchoolNumberText = u"007";
    p.v().SchoolName = u"緑中";
    EXPECT_EQ(ReadSystemSettings(p.services), c.result);
    EXPECT_EQ(p.board.Caption(u"Lschool"), u"007：緑中");
    EXPECT_EQ(p.board.Caption(u"Lmenudupri"), c.duplicate);
    EXPECT_EQ(p.board.Caption(u"Lhaita"), c.exclusive);
    EXPECT_EQ(p.board.Caption(u"Lninsyou"), c.authentication);
    EXPECT_EQ(p.board.Caption(u"Lidhttp"), c.http);
  }
}

TEST_F(ReadersTest, LeadingZeroRuleOfKey4) {
  struct Case {
    std::u16string width;  // field 4 of the key 4 line
    std::u16string text;
  };
  // Widths 4 to 6 pad the number with zeros, so 007 becomes 00007 for 5. Smaller widths do not
  // shorten it, and 7 or a width that is no number leaves it as it was.
  const Case kCases[] = {
      {u"1", u"007"},   {u"2", u"007"},    {u"3", u"007"},   {u"4", u"0007"},
      {u"5", u"00007"}, {u"6", u"000007"}, {u"7", u"007"},   {u"x", u"007"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.width));
    System(u"4,0,10,1," + c.width + u",2,3\r\n");
    for (std::u16string_view name : {u"bx41message", u"bx41start"}) {
      Program p(name);
      p.v().SchoolNumberText = u"007";
      p.v().SchoolName = u"緑中";
      ReadSystemSettings(p.services);
      EXPECT_EQ(p.v().SchoolNumberText, c.text) << text::ToUtf8(name);
      if (name == u"bx41message") {
        EXPECT_EQ(p.board.Caption(u"Luser"), c.text + u"：緑中");
      }
    }
  }
  // A line of fewer than five fields is not taken for the rule.
  System(u"4,0,10,1\r\n");
  Program p(u"bx41message");
  p.v().SchoolNumberText = u"7";
  ReadSystemSettings(p.services);
  EXPECT_EQ(p.v().SchoolNumberText, u"7");
}

TEST_F(ReadersTest, IndexBuilderShowsItsWebStateAndLeavesItsLockWarningToTheForm) {
  // The index builder takes no lock whatever the mode: its form always
  // shows the warning, so the reader never touches it.
  System(u"3,1\r\n7,1\r\n");
  Program p(u"bx41mkindex");
  ReadSystemSettings(p.services);
  EXPECT_FALSE(p.board.Visible(u"Lhaitaexp"));
  // Here the hollow mark stands for web communication switched off. The start menu does the
  // reverse and shows a filled mark while it is on.
  EXPECT_EQ(p.board.Caption(u"Lidhttp"), u"◇");

  System(u"3,0\r\n7,0\r\n");
  Program q(u"bx41mkindex");
  ReadSystemSettings(q.services);
  EXPECT_FALSE(q.board.Visible(u"Lhaitaexp"));
  // Counting the entry, rather than comparing the caption with an empty text, proves that the
  // reader did not touch the label at all.
  EXPECT_EQ(q.board.captions.count(u"Lidhttp"), 0u);
}

// ---- terminal settings -----------------------------------------------------

struct TerminalCase {
  // Expected results, shared by the two tests below. Both preset values to 77, so a 77 here means
  // that the reader must leave that value alone.
  const char* program;
  int32_t result;
  int32_t terminal, touch, spreadsheet;
};

TEST_F(ReadersTest, TerminalReadersOnAFileWhoseKey1ComesSecond) {
  Terminal(u"4,1\r\n1,3\r\n");
  // The file has no key 9 line. Four readers then set the spreadsheet kind to 0 and bx41siryou
  // sets -1, while the start menu leaves it. The menu, restore and message programs take the
  // terminal number alone, so both presets survive.
  const TerminalCase kCases[] = {
      {"bx41skensaku", 0, 3, 1, 0},  {"bx41sougo", 0, 3, 1, 0},  {"bx41ninsyou", 0, 3, 1, 0},
      {"bx41siryou", 0, 3, 1, -1},   {"bx41menuindex", 0, 3, 1, 0},
      {"bx41menu", 0, 3, 77, 77},    {"bx41restore", 0, 3, 77, 77},
      {"bx41message", 0, 3, 77, 77}, {"bx41start", 0, 3, 1, 77},
  };
  for (const TerminalCase& c : kCases) {
    SCOPED_TRACE(c.program);
    Program p(text::FromUtf8(c.program));
    p.v().TouchMode = 77, p.v().SpreadsheetKind = 77;
    EXPECT_EQ(ReadTerminalSettings(p.services), c.result);
    EXPECT_EQ(p.v().TerminalNumber, c.terminal);
    EXPECT_EQ(p.v().TouchMode, c.touch);
    EXPECT_EQ(p.v().SpreadsheetKind, c.spreadsheet);
  }
}

TEST_F(ReadersTest, TerminalReadersOnAMissingFile) {
  // Values start at 77 so that a reader that leaves them is seen.
  const TerminalCase kCases[] = {
      {"bx41skensaku", -1, 0, 0, 0},   {"bx41sougo", -1, 0, 0, 0},
      {"bx41ninsyou", -1, 0, 0, 0},    {"bx41menu", -1, 0, 77, 77},
      {"bx41siryou", -1, 77, 77, 77},  {"bx41menuindex", -1, 77, 77, 77},
      {"bx41restore", -1, 77, 77, 77}, {"bx41message", -1, 77, 77, 77},
  };
  for (const TerminalCase& c : kCases) {
    SCOPED_TRACE(c.program);
    // Some of these readers create the folder, so it has to go before each pass; otherwise the
    // folder check would see what an earlier program left.
    ASSERT_EQ(fs::RemoveTree(kTerminalFolder), 0);
    Program p(text::FromUtf8(c.program));
    p.v().TerminalNumber = 77, p.v().TouchMode = 77, p.v().SpreadsheetKind = 77;
    EXPECT_EQ(ReadTerminalSettings(p.services), c.result);
    EXPECT_EQ(p.v().TerminalNumber, c.terminal);
    EXPECT_EQ(p.v().TouchMode, c.touch);
    EXPECT_EQ(p.v().SpreadsheetKind, c.spreadsheet);
    // The std::string around the name makes == compare the text; two const char pointers would be
    // compared by address.
    const bool makesFolder = std::string(c.program) == "bx41skensaku" ||
                             std::string(c.program) == "bx41ninsyou" ||
                             std::string(c.program) == "bx41menu" ||
                             std::string(c.program) == "bx41menuindex";
    EXPECT_EQ(fs::DirectoryExists(kTerminalFolder), makesFolder);
    EXPECT_TRUE(p.board.captions.empty());
  }
}

TEST_F(ReadersTest, StartMenuWritesTheDefaultTerminalFileAndReadsIt) {
  ASSERT_EQ(fs::CreateDirectories(kTerminalFolder), 0);
  Program p(u"bx41start");
  // The preset 5 has to turn into 0, which shows that the new file was also read and not merely
  // written.
  p.v().StartMenuKind = 5;
  bool written = false;
  EXPECT_EQ(ReadTerminalSettings(p.services, &written), 0);
  EXPECT_TRUE(written);
  EXPECT_EQ(drive_.ReadBytes(kTerminalSettingsFile),
            "1,0\r\n2,0\r\n3,0\r\n4,0\r\n5,0\r\n6,0\r\n7,0\r\n8,0\r\n9,0\r\n");
  EXPECT_EQ(p.v().StartMenuKind, 0);

  // No folder to write into: still missing.
  ASSERT_EQ(fs::RemoveTree(kTerminalFolder), 0);
  Program q(u"bx41start");
  // written still holds true from the first call, so the check after this one proves that the
  // reader resets it when it cannot write the file.
  EXPECT_EQ(ReadTerminalSettings(q.services, &written), -1);
  EXPECT_FALSE(written);
}

TEST_F(ReadersTest, StartMenuTakesItsFlagsOnlyAsExactOnes) {
  // Keys 1, 3 and 8 are plain numbers and come through as 2, 4 and 3. Keys 4 and 6 are flags, so 2
  // and 01 both give 0.
  Terminal(u"1,2\r\n2,1\r\n3,4\r\n4,2\r\n5,1\r\n6,01\r\n8,3\r\n9,1\r\n");
  Program p(u"bx41start");
  EXPECT_EQ(ReadTerminalSettings(p.services), 0);
  EXPECT_EQ(p.v().TerminalNumber, 2);
  EXPECT_EQ(p.v().StartMenuKind, 1);
  EXPECT_EQ(p.v().CategoryFirstPage, 4);
  EXPECT_EQ(p.v().TouchMode, 0);  // "2" is no flag
  EXPECT_EQ(p.v().TerminalMenuAuthentication, 1);
  EXPECT_EQ(p.v().ClockAtStart, 0);
  EXPECT_EQ(p.v().ExitBackupSet, 3);
  EXPECT_EQ(p.v().SpreadsheetKind, 1);

  Program search(u"bx41skensaku");  // a number for the others
  ReadTerminalSettings(search.services);
  EXPECT_EQ(search.v().TouchMode, 2);
}

TEST_F(ReadersTest, StartMenuLeavesAnUnreadableTerminalFileAlone) {
  Terminal(u"1,4\r\n");
  Program p(u"bx41start");
  // Starts as true so that the reader has to clear it. An unreadable file must not be taken for a
  // missing one, or the defaults would replace the terminal's own settings.
  bool written = true;
  {
    testing_support::UnreadableFile unreadable(drive_, kTerminalSettingsFile);
    EXPECT_EQ(ReadTerminalSettings(p.services, &written), -1);
  }
  EXPECT_FALSE(written);
  // Read after the guard's scope has ended, because until then the test itself could not open the
  // file.
  EXPECT_EQ(drive_.ReadBytes(kTerminalSettingsFile), "1,4\r\n");
}

TEST_F(ReadersTest, MenuFinderTerminalLabelAndClamps) {
  struct Case {
    std::u16string file;
    std::u16string label;
    int32_t kind, authentication;
  };
  // Terminal 0 gets the suffix for the main terminal, and a kind of -4 becomes 0. The finder stops
  // once it has seen keys 1, 2, 4 and 9, so key 5 counts in the first file but comes too late in
  // the second.
  const Case kCases[] = {
      {u"1,0\r\n2,1\r\n4,0\r\n5,1\r\n9,0\r\n", u"端末番号：0(メイン端末)", 1, 1},
      {u"2,-4\r\n1,3\r\n4,1\r\n9,1\r\n5,1\r\n", u"端末番号：3", 0, 0},  // stopped before 5
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file));
    Terminal(c.file);
    Program p(u"bx41menuindex");
    EXPECT_EQ(ReadTerminalSettings(p.services), 0);
    EXPECT_EQ(p.board.Caption(u"Ltanmatu"), c.label);
    EXPECT_EQ(p.v().StartMenuKind, c.kind);
    EXPECT_EQ(p.v().TerminalMenuAuthentication, c.authentication);
  }
}

TEST_F(ReadersTest, TouchImagesOfTheAccessSettings) {
  for (std::u16string touch : {u"1", u"2"}) {
    Terminal(u"1,0\r\n4," + touch + u"\r\n9,0\r\n");
    Program p(u"bx41ninsyou");
    ReadTerminalSettings(p.services);
    for (std::u16string_view image : {u"Image1", u"Image2", u"Image3"}) {
      // The images appear for touch mode 1 alone; a 2 hides them, although it is a number other
      // than 0.
      EXPECT_EQ(p.board.Visible(image), touch == u"1") << text::ToUtf8(touch);
    }
  }
}

TEST_F(ReadersTest, TerminalNumberOfTheSystemSettings) {
  // ReadTerminalNumber takes the first key 1 line, so 4 wins over the later 6, and the key 4 line
  // before it is passed over.
  Terminal(u"4,1\r\n1,4\r\n1,6\r\n");
  Program p(u"bx41system");
  EXPECT_EQ(ReadTerminalNumber(p.services), 0);
  EXPECT_EQ(p.v().TerminalNumber, 4);
  EXPECT_TRUE(p.board.messages.empty());

  Terminal(u"1,-3\r\n");
  Program negative(u"bx41system");
  ReadTerminalNumber(negative.services);
  EXPECT_EQ(negative.v().TerminalNumber, 0);
}

TEST_F(ReadersTest, TerminalNumberMissingIsLoggedAndShown) {
  drive_.WriteCp932(u"\\BXGYO\\BXI\\logenv41.txt", u"15,0,000111100,3\r\n");
  Program p(u"bx41system");
  // The log must be set up before the read, with the menu number that starts the line in
  // logenv41.txt, since the reader itself writes the error entry.
  p.services.log.InitLogEnvironment(15, {u"u", u"c"});
  // A missing file still gives 0 here, unlike ReadTerminalSettings, which gives -1. The failure
  // shows in the message and the log instead.
  EXPECT_EQ(ReadTerminalNumber(p.services), 0);
  EXPECT_EQ(p.v().TerminalNumber, 0);
  EXPECT_TRUE(fs::DirectoryExists(kTerminalFolder));
  ASSERT_EQ(p.board.messages.size(), 1u);
  EXPECT_EQ(p.board.messages[0],
            u"端末設定ファイルが見つかりません。｛端末設定｝メニューを開いて、設定して下さい。");
  // The file name comes from the fixture's fake clock, which stands at 26 August 2019.
  EXPECT_EQ(drive_.ReadBytes(u"\\BXGYO\\BXLGS41\\20190826.log"),
            testkit::Cp932(u",,,605,設定ファイルリードエラー,端末設定ファイル,c,u\r\n"));
}

// ---- school settings -------------------------------------------------------

TEST_F(ReadersTest, ThreeDigitSchoolNumbers) {
  const std::pair<int32_t, std::u16string> kCases[] = {
      {7, u"007"}, {0, u"000"}, {123, u"123"}, {999, u"999"}, {42, u"042"}};
  for (const auto& [number, text] : kCases) EXPECT_EQ(ThreeDigitSchoolNumber(number), text);
}

TEST_F(ReadersTest, SchoolReadersShowNumberAndName) {
  // The name comes before the number, so a reader that joins both in one label must wait until it
  // has the two. Programs differ in the form: bx41sougo shows 7 with a narrow colon, the start
  // menu 007 with a wide one.
  School(u"2,緑中学校\r\n1,7\r\n3,6\r\n");
  Program sougo(u"bx41sougo");
  EXPECT_EQ(ReadSchoolSettings(sougo.services), 0);
  EXPECT_EQ(sougo.board.Caption(u"Lschool"), u"7:緑中学校");
  EXPECT_EQ(sougo.board.tags[u"Lschool"], 7);

  Program start(u"bx41start");
  EXPECT_EQ(ReadSchoolSettings(start.services), 0);
  EXPECT_EQ(start.board.Caption(u"Lschool"), u"007：緑中学校");
  EXPECT_EQ(start.v().SchoolNumber, 7);
  EXPECT_EQ(start.v().GradeCount, 6);

  Program finder(u"bx41menuindex");
  ReadSchoolSettings(finder.services);
  EXPECT_EQ(finder.board.Caption(u"Lschnum"), u"7");
  EXPECT_EQ(finder.board.Caption(u"Lschname"), u"緑中学校");
  EXPECT_EQ(finder.board.Caption(u"Luser"), u"007:緑中学校");
  EXPECT_EQ(finder.v().SchoolNumberText, u"007");

  Program board(u"bx41message");
  ReadSchoolSettings(board.services);
  EXPECT_EQ(board.board.Caption(u"Lmyname"), u"緑中学校");
  // Luser is left to the system reader, because the width of the number in it depends on key 4 of
  // the system settings.
  EXPECT_EQ(board.board.captions.count(u"Luser"), 0u);

  Program search(u"bx41skensaku");
  ReadSchoolSettings(search.services);
  EXPECT_EQ(search.board.Caption(u"Lschlnum"), u"7");
  EXPECT_EQ(search.board.tags[u"Lschlnum"], 7);
  EXPECT_EQ(search.board.Caption(u"Lusername"), u"緑中学校");
  EXPECT_EQ(search.v().SchoolNumber, 7);

  Program catalogue(u"bx41siryou");
  ReadSchoolSettings(catalogue.services);
  EXPECT_EQ(catalogue.board.Caption(u"Lschoolnum"), u"7");
  EXPECT_EQ(catalogue.board.Caption(u"Lschoolname"), u"緑中学校");
  EXPECT_EQ(catalogue.board.captions.count(u"Lschool"), 0u);
}

TEST_F(ReadersTest, SchoolReadersStopOrReadToTheEnd) {
  // The last line tells the two ways of reading apart: a reader that stops early keeps 7, one that
  // goes on ends with 9.
  School(u"1,7\r\n2,A\r\n1,9\r\n");
  Program sougo(u"bx41sougo");  // stops once both keys were seen
  ReadSchoolSettings(sougo.services);
  EXPECT_EQ(sougo.board.Caption(u"Lschool"), u"7:A");
  Program start(u"bx41start");  // reads every line
  ReadSchoolSettings(start.services);
  EXPECT_EQ(start.v().SchoolNumberText, u"009");
}

TEST_F(ReadersTest, SchoolKeyMissingKeepsTheLabelsCaption) {
  School(u"2,A\r\n");
  Program sougo(u"bx41sougo");
  // bx41sougo builds Lschool from the caption of Lschlnum when no key 1 line replaces it, so the
  // old dashes show up in the result while the tag is 0.
  sougo.board.SetCaption(u"Lschlnum", u"---");
  ReadSchoolSettings(sougo.services);
  EXPECT_EQ(sougo.board.Caption(u"Lschool"), u"---:A");
  EXPECT_EQ(sougo.board.tags[u"Lschool"], 0);

  // Dashes are no number and count as 0, which is padded to 000; the name is taken as it stands.
  School(u"1,---\r\n2,--------\r\n");
  Program start(u"bx41start");
  ReadSchoolSettings(start.services);
  EXPECT_EQ(start.board.Caption(u"Lschool"), u"000：--------");
}

TEST_F(ReadersTest, SchoolMissingOrUnreadable) {
  for (std::u16string_view name : {u"bx41sougo", u"bx41siryou", u"bx41skensaku",
                                   u"bx41menuindex", u"bx41message", u"bx41start"}) {
    Program p(name);
    EXPECT_EQ(ReadSchoolSettings(p.services), -1) << text::ToUtf8(name);
    EXPECT_TRUE(p.board.captions.empty());
  }
  School(u"1,7\r\n2,A\r\n");
  // Stays in force to the end of the test. It is a local object, so the file's mode and the user
  // are restored before the fixture removes the drive.
  testing_support::UnreadableFile unreadable(drive_, kSchoolSettingsFile);
  Program p(u"bx41start");
  EXPECT_EQ(ReadSchoolSettings(p.services), -1);
  // Empty rather than 000: a failed read must not format a number that was never read.
  EXPECT_EQ(p.v().SchoolNumberText, u"");
}

// ---- read-only flag, blanks, profiles --------------------------------------

TEST_F(ReadersTest, ReadOnlyFlag) {
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
    int32_t before;
    int32_t after;
  };
  // The starting value is the opposite of the expected one where the file decides, and equal to it
  // where the old value must stay. The last case skips the blank, stops at the x and ignores the
  // second line, so it gives 1.
  const Case kCases[] = {
      {"one", "1\r\n", 0, 1},     {"zero", "0\r\n", 1, 0},  {"empty keeps", "", 1, 1},
      {"missing keeps", nullptr, 1, 1}, {"C way", " 1x\r\n0\r\n", 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    (void)fs::DeleteFile(kReadOnlyFlagFile);
    if (c.bytes) drive_.WriteBytes(kReadOnlyFlagFile, c.bytes);
    Program p(u"bx41menuindex");
    p.v().ReadOnlyTerminal = c.before;
    EXPECT_EQ(ReadReadOnlyFlag(p.services), c.after);
    EXPECT_EQ(p.v().ReadOnlyTerminal, c.after);
    EXPECT_EQ(p.board.Visible(u"Lreadonly"), c.after > 0);
  }
}

TEST_F(ReadersTest, SpacesToUnderscoresKeepsFullWidthBlanks) {
  // Plain spaces turn into underscores at both ends as well as inside, while the full-width blank
  // is a different character and stays.
  EXPECT_EQ(SpacesToUnderscores(u" 日本 の　本 "), u"_日本_の　本_");
  EXPECT_EQ(SpacesToUnderscores(u""), u"");
}

TEST(ServiceProfiles, EveryProgramHasItsRow) {
  struct Row {
    const char* program;
    int32_t menuId;
    bool system, terminal, school;
  };
  // A false does not mean that a reader cannot be called: bx41skensaku has no system row, yet
  // ReadSystemSettings works for it by the reference rules.
  const Row kRows[] = {
      {"bx41siryou", 24, true, true, true},     {"bx41system", 15, false, false, false},
      {"bx41skensaku", 23, false, true, true},  {"bx41menuindex", 5, true, true, true},
      {"bx41sougo", 35, true, true, true},      {"bx41school", 14, false, false, false},
      {"bx41tanmatu", 16, false, false, false}, {"bx41menu", 39, true, true, false},
      {"bx41ninsyou", 59, true, true, false},   {"bx41mkindex", 28, true, false, false},
      {"bx41restore", 41, true, true, false},   {"bx41message", 13, true, true, true},
      {"bx41start", 0, true, true, true},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.program);
    const ServiceProfile* p = FindServiceProfile(text::FromUtf8(row.program));
    // Must be an ASSERT, since the lines below go through the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->menuId, row.menuId);
    EXPECT_EQ(p->system.present, row.system);
    EXPECT_EQ(p->terminal.present, row.terminal);
    EXPECT_EQ(p->school.present, row.school);
  }
  // An unknown name gives null from FindServiceProfile, but ServiceProfileOf still returns a
  // usable profile, with the read-only test of its lock off.
  EXPECT_EQ(FindServiceProfile(u"bx41notice"), nullptr);
  EXPECT_FALSE(ServiceProfileOf(u"bx41notice").lock.readOnlyTest);
}

}  // namespace
}  // namespace runtime
