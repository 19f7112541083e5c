/*
 * Checks how school41.txt is created, read into a SchoolTable, edited through ApplySchoolFields
 * and saved. The file holds one key and value per line, and the table orders them by the key's
 * number. Most tests load first, which also creates a missing file, then save and compare the
 * exact bytes on the drive. ExclusiveMode in program.values decides whether a lock held elsewhere
 * stops the save or is cleared away.
 */
#include "settings/files/school_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "settings/files/password_scramble.h"
#include "settings/files/tests/settings_fixture.h"

namespace settings {
namespace {

using testing::LoggedRecord;
using SchoolSettingsFile = testing::SettingsFiles;

constexpr std::u16string_view kSchoolPath = u"D:\\BXGYO\\BXI\\school41.txt";

TEST_F(SchoolSettingsFile, MissingFileGetsTheSchoolProgramsDefault) {
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  ExpectFile(kSchoolPath, {u"1,---", u"2,--------", u"3,3", u"4,10", u"5,50"});
  const SchoolFields f = FieldsOf(table);
  EXPECT_EQ(f.SchoolNumber, u"---");
  EXPECT_EQ(f.SchoolName, u"--------");
  EXPECT_EQ(f.GradeCount, u"3");
  EXPECT_EQ(f.ClassesPerGrade, u"10");
  EXPECT_EQ(f.StudentsPerClass, u"50");
  // "---" is no number, so the loaded number is 0 while the field keeps its text.
  EXPECT_EQ(table.loadedSchoolNumber, 0);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(SchoolSettingsFile, SystemProgramsDefaultIsWrittenOnceAndLogged) {
  EXPECT_EQ(WriteSchoolDefaultBySystem(program), 1);
  ExpectFile(kSchoolPath, {u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50", u"8,0"});
  // The file is there now, so the second call returns 0 and adds nothing to the log; the single
  // record below covers both calls.
  EXPECT_EQ(WriteSchoolDefaultBySystem(program), 0);
  EXPECT_EQ(Logged(), (std::vector<LoggedRecord>{
                          {u"001", u"507", u"学校設定ファイルを初期化", u"－"}}));
}

TEST_F(SchoolSettingsFile, KeyTableKeepsZeroToNineteenInAscendingOrderLaterLineWinning) {
  // Only five of these lines survive: 25 and -1 are out of range, "5" has no comma, "3," has no
  // value, and "1,9" replaces "1,7". The order is by number, so 8 comes before 12.
  WriteLines(kSchoolPath, {u"12,twelve", u"1,7", u"2,北小学校", u"25,gone", u"-1,gone", u"8,0",
                     u"1,9", u"5", u"3,", u"0,zero"});
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  EXPECT_EQ(table.loadedSchoolNumber, 9);
  // "3," has an empty value: the key counts as absent.
  EXPECT_EQ(table.Value(3), u"");
  program.values.ExclusiveMode = 0;
  ASSERT_EQ(SaveSchoolSettings(program, table), 0);
  ExpectFile(kSchoolPath, {u"0,zero", u"1,9", u"2,北小学校", u"8,0", u"12,twelve"});
}

TEST_F(SchoolSettingsFile, KeyTextIsKeptAsRead) {
  WriteLines(kSchoolPath, {u"01,007", u"+2,name"});
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  // Entries nobody edited go out with the key text they were read with, so "01" does not become
  // "1".
  ASSERT_EQ(SaveSchoolSettings(program, table), 0);
  ExpectFile(kSchoolPath, {u"01,007", u"+2,name"});
}

TEST_F(SchoolSettingsFile, EmptyFieldKeepsTheStoredValueAndFieldsGetDecimalKeys) {
  WriteLines(kSchoolPath, {u"01,007", u"2,旧名", u"3,3"});
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  // The five fields stand for keys 1 to 5. Key 1 is found under "01" and rewritten as "1"; the
  // empty second field keeps the old name, and the empty fourth adds no line, since the file had
  // no key 4.
  ApplySchoolFields(table, {u"012", u"", u"6", u"", u"40"});
  ASSERT_EQ(SaveSchoolSettings(program, table), 0);
  ExpectFile(kSchoolPath, {u"1,012", u"2,旧名", u"3,6", u"5,40"});
}

TEST_F(SchoolSettingsFile, NameWithBlankCommaOrQuoteReadsBackWhole) {
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  ApplySchoolFields(table, {u"", u"North \"A\",B", u"", u"", u""});
  ASSERT_EQ(SaveSchoolSettings(program, table), 0);
  SchoolTable back;
  ASSERT_EQ(LoadSchoolSettings(back), 0);
  // The blank, quotes and comma come back as their full-width forms, which the comma split of a
  // line does not cut.
  EXPECT_EQ(back.Value(2), u"North\u3000＂A＂，B");
}

TEST_F(SchoolSettingsFile, LockTakenElsewhereReturnsMinus3AndLeavesTheFile) {
  const std::vector<std::u16string> before = {u"1,007", u"2,name"};
  WriteLines(kSchoolPath, before);
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  ApplySchoolFields(table, {u"008", u"", u"", u"", u""});
  HoldLock(kSchoolSettingsLock);
  // In mode 1 the save respects the other terminal's lock and gives up, so the edit to 008 never
  // reaches the file.
  program.values.ExclusiveMode = 1;
  EXPECT_EQ(SaveSchoolSettings(program, table), kSchoolLockNotObtained);
  ExpectFile(kSchoolPath, before);
}

TEST_F(SchoolSettingsFile, SaveWithoutExclusiveControlRemovesAStaleLock) {
  HoldLock(kSchoolSettingsLock);
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  // The same lock file as in the test above, but mode 0 does not wait for it: the save goes
  // through and removes it.
  program.values.ExclusiveMode = 0;
  EXPECT_EQ(SaveSchoolSettings(program, table), 0);
  EXPECT_FALSE(LockFileExists(kSchoolSettingsLock));
}

TEST_F(SchoolSettingsFile, SaveSchoolFilesWritesTheFileOfItsType) {
  SchoolTable table;
  ASSERT_EQ(LoadSchoolSettings(table), 0);
  ApplySchoolFields(table, {u"005", u"", u"", u"", u""});
  const MasterAccountEdit account = {u"admin", u"pw", u"pw", ScramblePassword(u"pw")};
  // Type 1 writes only the account file, so the edit to 005 stays in the table and school41.txt
  // keeps its defaults until type 0 is saved.
  ASSERT_EQ(SaveSchoolFiles(program, 1, table, account), 0);
  ExpectFile(kSchoolPath, {u"1,---", u"2,--------", u"3,3", u"4,10", u"5,50"});
  ExpectFile(u"D:\\BXGYO\\BXI\\scrt.bxi", {u"3,admin," + ScramblePassword(u"pw")});
  ASSERT_EQ(SaveSchoolFiles(program, 0, table, account), 0);
  ExpectFile(kSchoolPath, {u"1,005", u"2,--------", u"3,3", u"4,10", u"5,50"});
}

TEST_F(SchoolSettingsFile, MissingFolderGivesMinus1) {
  // Loading normally makes up for a missing file by writing the default, but without its folder
  // that fails as well.
  std::filesystem::remove_all(drive.Host(u"D:\\BXGYO\\BXI"));
  SchoolTable table;
  EXPECT_EQ(LoadSchoolSettings(table), -1);
}

}  // namespace
}  // namespace settings
