// The options file's reader and writer, the index-build flags, the mode
// caption and the collected options, without a window.
#include "search/skensaku/search_options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/durability.h"
#include "platform/fs/host_file.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/services/lock_file.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

// A row is its key and two values. Rows 1, 2, 3 and 14 use the first value only, so their lines
// end in a comma.
const std::vector<std::u16string> kDefaultLines = {u"1,1000,", u"2,30,",  u"3,0,",   u"4,0,0",  u"5,0,0",
                                                   u"6,1,1",   u"7,0,0",  u"8,0,0",  u"9,1,1",  u"10,1,1",
                                                   u"11,0,0",  u"12,0,0", u"13,1,0", u"14,0,"};

// key is the row to look at afterwards, not always the key of the line: for a line that must
// change nothing it names some other row, which has to keep its default.
struct LineCase {
  const char16_t* line;
  int key;
  const char16_t* v1;
  const char16_t* v2;
};

TEST(SearchOptionLines, EachLineIsTakenOrPassedOverByItsKeyAndFieldCount) {
  const LineCase kCases[] = {
      {u"1,500,", 1, u"500", u""},
      {u"3,1", 3, u"1", u""},        // keys 1..3 need two fields
      {u"4,1", 4, u"0", u"0"},       // keys 4..14 need three: the default stays
      {u"4,1,1", 4, u"1", u"1"},
      {u"5,1,0", 5, u"1", u"0"},
      {u"13,0,1", 13, u"0", u"1"},
      {u"15,1,1", 13, u"1", u"0"},   // outside 1..14: nothing changes
      {u"x,1,1", 1, u"1000", u""},   // a key that is no number is key 0
      {u"2", 2, u"30", u""},
  };
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    // Fresh defaults for each case, so that an unchanged value can be told from one left by an
    // earlier line.
    SearchTerminalSettings rows = DefaultSearchTerminalSettings();
    TakeSearchOptionLine(rows, c.line);
    EXPECT_EQ(rows.Value(c.key, 1), c.v1);
    EXPECT_EQ(rows.Value(c.key, 2), c.v2);
  }
}

// Lines are taken in file order and each overwrites its row, so 25 stands after 60 and then 25.
TEST(SearchOptionLines, DefaultsWriteTheFourteenLinesAndALaterLineWins) {
  EXPECT_EQ(SearchOptionLines(DefaultSearchTerminalSettings()), kDefaultLines);
  SearchTerminalSettings rows = DefaultSearchTerminalSettings();
  TakeSearchOptionLine(rows, u"2,60,");
  TakeSearchOptionLine(rows, u"2,25,");
  EXPECT_EQ(rows.Value(2, 1), u"25");
}

// The rows come from the controls alone and not from the defaults: rows 9 and 10 are 1,1 by
// default but 0,0 here because their boxes are unchecked. The auto box of the full-text mode gives
// 6,0,1 and the variant box of the index mode 13,1,0, so the index mode is the first value and the
// full-text mode the second.
TEST(SearchOptionLines, TheControlsGiveTheRows) {
  OptionControlValues c;
  // The text for no limit becomes 0; a text such as 500冊 gives its number, 500.
  c.maxHitText = u"制限なし";
  c.matchRateItem = 1;  // "75％以上"
  c.startModeItem = 1;
  c.boxes.At(kKeyHoldings, kFullTextMode) = true;
  c.boxes.At(kKeyVariant, kIndexMode) = true;
  c.boxes.At(kKeyAuto, kFullTextMode) = true;
  c.boxes.At(kKeyIsbn, kIndexMode) = true;
  const std::vector<std::u16string> lines = SearchOptionLines(StagingFromControls(c));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"1,0,", u"2,75,", u"3,1,", u"4,0,0", u"5,1,0", u"6,0,1", u"7,0,0",
                                                u"8,0,0", u"9,0,0", u"10,0,0", u"11,0,0", u"12,0,0", u"13,1,0",
                                                u"14,1,"}));
  c.maxHitText = u"500冊";
  EXPECT_EQ(StagingFromControls(c).Value(1, 1), u"500");
}

// An empty string makes an empty file, which is a different case from nullptr.
struct FlagsCase {
  const char* bytes;  // nullptr: no file
  int singleKanji, variants;
};

TEST(IndexBuildFlags, TheFirstAndThirdCharacterOfALongEnoughFirstLine) {
  const FlagsCase kCases[] = {
      {"0,1,0\r\n", 0, 1}, {"1,0,1\r\n", 1, 0}, {"1,1\r\n", 1, 1}, {"11\r\n", 0, 0}, {"", 0, 0}, {nullptr, 0, 0},
  };
  for (const FlagsCase& c : kCases) {
    SCOPED_TRACE(c.bytes ? c.bytes : "(none)");
    // A new drive for each case; otherwise the case without a file would find the one written
    // before it.
    testkit::TempDrive drive;
    std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI"));
    if (c.bytes) drive.WriteBytes(u"D:\\BXGYO\\BXI\\index_zisyo.txt", c.bytes);
    const IndexBuildFlags f = ReadIndexBuildFlagsForSearch();
    EXPECT_EQ(f.singleKanji, c.singleKanji);
    EXPECT_EQ(f.variants, c.variants);
  }
}

// The mode's name comes first and each word ends in a slash. With keys 4 to 13 checked in both
// modes, the full-text caption has one word more, 個別館, which the index caption leaves out.
TEST(SearchModeCaption, AWordPerCheckedBoxOfTheModeInItsOrder) {
  BoxStates b;
  EXPECT_EQ(SearchModeCaption(b, true), u"ｲﾝﾃﾞｯｸｽ検索/");
  EXPECT_EQ(SearchModeCaption(b, false), u"全文検索/");
  for (int key = 4; key <= 13; ++key) b.At(key, kIndexMode) = b.At(key, kFullTextMode) = true;
  EXPECT_EQ(SearchModeCaption(b, true),
            u"ｲﾝﾃﾞｯｸｽ検索/類語検索/自動区切り/単語区切り/１語の検索/かな単語辞書/複合語辞書/単漢字辞書/異字体辞書/カナ拡張/");
  EXPECT_EQ(SearchModeCaption(b, false),
            u"全文検索/類語検索/自動区切り/単語区切り/１語の検索/個別館/かな単語辞書/複合語辞書/単漢字辞書/異字体辞書/カナ拡張/");
}

// The flag means full text here, while the flag of SearchModeCaption means index. Boxes checked
// for the other mode are ignored: the first call does not see WordSplit, and the second does not
// see AutoSplit.
TEST(CollectSearchOptions, TheBoxesOfTheCurrentModeOnly) {
  BoxStates b;
  b.At(kKeyAuto, kIndexMode) = b.At(kKeyVariant, kIndexMode) = true;
  b.At(kKeyWord, kFullTextMode) = b.At(kKeySynonym, kFullTextMode) = b.At(kKeyOneChar, kFullTextMode) = true;
  SearchOptions index = CollectSearchOptions(b, false);
  EXPECT_EQ(index, (SearchOptions{.AutoSplit = 1, .UseVariantDictionary = 1}));
  SearchOptions full = CollectSearchOptions(b, true);
  EXPECT_EQ(full, (SearchOptions{.FullTextMode = 1, .WordSplit = 1, .UseSynonyms = 1, .OneCharKeys = 1}));
}

class SaveOptions : public ::testing::Test {
 protected:
  // The log file is named after the day, so the clock is fixed to match kLog.
  SaveOptions() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "1,1\r\n23,0,111111111,3\r\n");
    // The log settings must be on the drive before this call reads them.
    program.log.InitLogEnvironment(23);
    // From here on the controls are set to what gives kDefaultLines: 1000 for the hit limit, item
    // 4 for a rate of 30, rows 6, 9 and 10 on in both modes, and row 13 on in the index mode.
    controls.maxHitText = u"1000冊";
    controls.matchRateItem = 4;
    for (int key : {kKeyAuto, kKeyKanaWord, kKeyCompound}) controls.boxes.At(key, 0) = controls.boxes.At(key, 1) = true;
    controls.boxes.At(kKeyVariant, kIndexMode) = true;
  }
  // The clock is set for the whole process, so it is put back for the tests that follow.
  ~SaveOptions() override { proc::SetClock(nullptr); }
  // A missing log reads as empty, so a check that something was not recorded also holds when no
  // log was written at all.
  std::string Log() const { return drive.Exists(kLog) ? drive.ReadBytes(kLog) : std::string(); }

  static constexpr std::u16string_view kLog = u"D:\\BXGYO\\BXLGS41\\20260406.log";
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  runtime::ProgramServices program{runtime::ServiceProfileOf(u"bx41skensaku")};
  OptionControlValues controls;
  // SaveSearchOptions fills this with the rows it took from the controls.
  SearchTerminalSettings staging;
};

// The old content is not merged: the row 1,50, and the line that is no row are both gone after the
// save.
TEST_F(SaveOptions, AWholeRewriteInCp932WithCrLfAndItsRecord) {
  drive.WriteBytes(kSearchOptionsFile, "1,50,\r\nold\r\n");
  ASSERT_EQ(SaveSearchOptions(program, controls, staging), 0);
  std::string expected;
  for (const std::u16string& l : kDefaultLines) expected += text::ToCp932(l) + "\r\n";
  EXPECT_EQ(drive.ReadBytes(kSearchOptionsFile), expected);  // the controls hold the defaults
  EXPECT_EQ(staging.Value(2, 1), u"30");
  EXPECT_NE(Log().find(text::ToCp932(u"001,006,端末環境設定保存,書誌検索端末設定")), std::string::npos);
}

// Three refusals on one file, each with its own result code. The steps build on each other: the
// read-only flag is cleared before the lock is tried, and the lock file is removed before the
// write can fail.
TEST_F(SaveOptions, ReadOnlyLockedAndFailedSavesWriteNothing) {
  drive.WriteBytes(kSearchOptionsFile, "1,50,\r\n");
  program.values.ReadOnlyTerminal = 1;
  EXPECT_EQ(SaveSearchOptions(program, controls, staging), kSaveReadOnly);
  program.values.ReadOnlyTerminal = 0;

  program.values.ExclusiveMode = 3, program.values.LockWaitSeconds = 1, program.values.TerminalNumber = 1;
  // The lock holds 4 while this terminal is 1, so after the wait of one second the save gives up
  // and leaves the other terminal's lock as it was.
  drive.WriteBytes(u"D:" + runtime::LockFilePath(u"bxtanmatu"), "4\r\n");
  EXPECT_EQ(SaveSearchOptions(program, controls, staging), kSaveLocked);
  EXPECT_EQ(drive.ReadBytes(u"D:" + runtime::LockFilePath(u"bxtanmatu")), "4\r\n");
  EXPECT_EQ(drive.ReadBytes(kSearchOptionsFile), "1,50,\r\n");

  // A file that cannot be rewritten: the failure is reported, the lock released.
  std::filesystem::remove(drive.Host(u"D:" + runtime::LockFilePath(u"bxtanmatu")));
  std::filesystem::remove(drive.Host(kSearchOptionsFile));
  // A directory under the file's name makes the rewrite fail even though the lock was obtained.
  std::filesystem::create_directories(drive.Host(kSearchOptionsFile));
  EXPECT_EQ(SaveSearchOptions(program, controls, staging), kSaveFailed);
  EXPECT_FALSE(drive.Exists(u"D:" + runtime::LockFilePath(u"bxtanmatu")));
  // A record is written for a successful save only; none of the three attempts left one.
  EXPECT_EQ(Log().find(text::ToCp932(u"端末環境設定保存")), std::string::npos);
}

// A lock file the drive refuses is a failed save with the drive's reason,
// not another terminal's lock.
TEST_F(SaveOptions, ALockFileTheDriveRefusesIsToldApart) {
  drive.WriteBytes(kSearchOptionsFile, "1,50,\r\n");
  program.values.ExclusiveMode = 1, program.values.LockWaitSeconds = 1, program.values.TerminalNumber = 1;
  fs::host::SetLinkFault(ENOSPC);
  fs::SetRefusalFault(ENOSPC);
  const int rc = SaveSearchOptions(program, controls, staging);
  // The faults are cleared right after the call and before the checks, because they would
  // otherwise act on later file work and on the next tests. The result is held in rc for that
  // reason.
  fs::host::SetLinkFault(0);
  fs::SetRefusalFault(0);
  EXPECT_EQ(rc, kSaveLockRefused);
  EXPECT_EQ(runtime::LockRefusalText(), u"空き容量がありません");
  EXPECT_EQ(drive.ReadBytes(kSearchOptionsFile), "1,50,\r\n");
}

// ExclusiveMode keeps its initial value here. The same foreign lock that stops the save in
// exclusive mode neither blocks this one nor is removed by it.
TEST_F(SaveOptions, WithoutExclusiveControlNoLockIsTouched) {
  drive.WriteBytes(u"D:" + runtime::LockFilePath(u"bxtanmatu"), "4\r\n");
  ASSERT_EQ(SaveSearchOptions(program, controls, staging), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:" + runtime::LockFilePath(u"bxtanmatu")), "4\r\n");
}

}  // namespace
}  // namespace search::skensaku
