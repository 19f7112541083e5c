/*
 * Checks the weekday backup sets by saving and loading files on the fixture's drive. Exact lines
 * are compared as well as return codes, so the stored format is pinned too.
 */
#include "settings/files/backup_set.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/files/tests/settings_fixture.h"

namespace settings {
namespace {

using BackupSets = testing::SettingsFiles;

TEST_F(BackupSets, ASetIsWrittenAsSevenWeekdayLinesAndReadsBackTheSame) {
  const BackupSet days = {u"E", u"E", u"", u"E", u"E", u"E", u"バックアップしない"};
  ASSERT_EQ(SaveBackupSet(3, days), 0);
  ExpectFile(u"C:\\BX41LENV\\セット3.txt",
             {u"0,E", u"1,E", u"2,", u"3,E", u"4,E", u"5,E", u"6,バックアップしない"});
  BackupSet back;
  ASSERT_EQ(LoadBackupSet(3, back), 0);
  EXPECT_EQ(back, days);
}

// The two rejected files have eight lines and two; the accepted one has seven, though just three
// of them fill a cell.
TEST_F(BackupSets, LoadEmptiesTheCellsFirstAndReportsBadFiles) {
  struct Case {
    std::vector<std::u16string> lines;  // empty: no file
    bool write;
    int result;
    BackupSet expected;
  };
  const Case cases[] = {
      {{}, false, -1, {}},
      {{u"0,E", u"1,E", u"2,E", u"3,E", u"4,E", u"5,E", u"6,E", u"0,F"}, true, -2, {}},
      {{u"0,E", u"1,E"}, true, -2, {}},
      // Lines of other than two fields or no weekday are passed over.
      {{u"6,F", u"1,E,X", u"7,G", u"x,H", u"3", u"2,D", u"0,C"}, true, 0,
       {u"C", u"", u"D", u"", u"", u"", u"F"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // Clears the file of the previous case, so a case with `write` false finds none.
    std::filesystem::remove(drive.Host(u"C:\\BX41LENV\\セット2.txt"));
    if (c.write) WriteLines(u"C:\\BX41LENV\\セット2.txt", c.lines);
    BackupSet days;
    // The filler shows that a failed load empties the cells too, rather than leaving the caller's
    // values.
    days.fill(u"Z");
    EXPECT_EQ(LoadBackupSet(2, days), c.result);
    EXPECT_EQ(days, c.expected);
  }
}

TEST_F(BackupSets, OnlySetsOneToFiveAreWritten) {
  const BackupSet days = {u"D", u"D", u"D", u"D", u"D", u"D", u"D"};
  // 0 and 6 lie just outside the range, and a refused number must not leave a file behind.
  EXPECT_EQ(SaveBackupSet(0, days), -1);
  EXPECT_EQ(SaveBackupSet(6, days), -1);
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\セット0.txt"));
  EXPECT_EQ(SaveBackupSet(5, days), 0);
  EXPECT_TRUE(drive.Exists(u"C:\\BX41LENV\\セット5.txt"));
}

}  // namespace
}  // namespace settings
