/*
 * Checks how the code table files are created, locked and read on the fixture's drive. The
 * expected defaults in kDefaults drive both the first-start test and the lock test, while the
 * reader tests mostly write their own lines. Creation is judged by the file's content, the
 * returned count or code, and the records in the log.
 */
#include "settings/files/code_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "settings/files/tests/settings_fixture.h"
#include "testkit/bytes.h"

namespace settings {
namespace {

using testing::LoggedRecord;
using CodeTables = testing::SettingsFiles;

// `record` is used by the first-start test and `lock` by the lock test; both share path and lines.
struct DefaultCase {
  CodeTable table;
  std::u16string_view path;
  std::u16string_view lock;
  std::vector<std::u16string> lines;
  LoggedRecord record;
};

// The row order is itself checked: the first-start test collects the records in this order and
// compares them with the log.
const DefaultCase kDefaults[] = {
    {CodeTable::kMaterialTypes, u"D:\\BXGYO\\BXI\\SIRYOU.csv", u"siryou",
     {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"},
     {u"109", u"503", u"資料種別ファイル", u"初期化実行"}},
    {CodeTable::kAcquisitionTypes, u"D:\\BXGYO\\BXI\\SYUBETU.csv", u"syubetu", {u"1,購入"},
     {u"110", u"504", u"受入種別ファイル", u"初期化実行"}},
    {CodeTable::kDistributionRatios, u"D:\\BXGYO\\BXI\\HAIBUN.csv", u"haibun",
     {u"5", u"6", u"15", u"10", u"15", u"5", u"5", u"7", u"5", u"28"},
     {u"111", u"505", u"図書配分比率ファイル", u"初期化実行"}},
    {CodeTable::kBookSizes, u"D:\\BXGYO\\BXI\\HANSIZE.csv", u"hansize",
     {u"0,不明", u"1,小型", u"2,文庫", u"3,新書", u"4,22cm以下", u"5,25cm以下", u"6,大型",
      u"7,変形本"},
     {u"112", u"506", u"版サイズファイル", u"初期化実行"}},
};

TEST_F(CodeTables, FirstStartCreatesTheFourTablesInOrderAndLogsEach) {
  // The result counts the tables created in this call, hence 4 here, 0 on the second start and 3
  // when one table was already there.
  EXPECT_EQ(CreateMissingCodeTables(program), 4);
  std::vector<LoggedRecord> expected;
  for (const DefaultCase& c : kDefaults) {
    // Narrowing character by character works because these paths are plain ASCII.
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    ExpectFile(c.path, c.lines);
    expected.push_back(c.record);
  }
  EXPECT_EQ(Logged(), expected);
  // Tables without default lines must stay missing after a first start instead of appearing as
  // empty files.
  for (std::u16string_view other : {u"HIMOKU", u"MISE", u"KYOUKA", u"BETU", u"TANA"}) {
    EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\" + std::u16string(other) + u".csv"));
  }
  // A second start finds them all and logs nothing.
  EXPECT_EQ(CreateMissingCodeTables(program), 0);
  EXPECT_EQ(Logged().size(), 4u);
}

TEST_F(CodeTables, DefaultsAreShiftJisWithCrLf) {
  ASSERT_EQ(InitAcquisitionTypes(program), 0);
  // "1,購入": 購 8D 77, 入 93 FC.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXGYO\\BXI\\SYUBETU.csv")),
            "31 2c 8d 77 93 fc 0d 0a");
}

TEST_F(CodeTables, AnExistingTableIsNeverOverwritten) {
  WriteLines(u"D:\\BXGYO\\BXI\\SIRYOU.csv", {u"9,自作"});
  EXPECT_EQ(CreateMissingCodeTables(program), 3);
  ExpectFile(u"D:\\BXGYO\\BXI\\SIRYOU.csv", {u"9,自作"});
}

TEST_F(CodeTables, LockIsTakenFromExclusiveModeTwoOnly) {
  for (const DefaultCase& c : kDefaults) {
    SCOPED_TRACE(std::string(c.lock.begin(), c.lock.end()));
    HoldLock(c.lock);
    program.values.ExclusiveMode = 1;  // below the tables' threshold: no wait
    EXPECT_EQ(InitCodeTable(program, c.table), 0);
    ExpectFile(c.path, c.lines);
    EXPECT_FALSE(LockFileExists(c.lock));  // released in every mode

    (void)fs::DeleteFile(std::u16string(c.path));
    // The lock has to be placed again because the run above removed it, and the table was deleted
    // so that there is something to create.
    HoldLock(c.lock);
    program.values.ExclusiveMode = 2;
    EXPECT_EQ(InitCodeTable(program, c.table), kCodeTableLockNotObtained);
    EXPECT_FALSE(drive.Exists(c.path));
    // A lock held by someone else must survive the failed attempt.
    EXPECT_TRUE(LockFileExists(c.lock));
  }
  // The failed creations log nothing of their own; the next start retries.
  for (const LoggedRecord& r : Logged()) EXPECT_NE(r.detail, u"初期化実行");
}

TEST_F(CodeTables, MissingFolderGivesStillMissing) {
  // Without the folder the file cannot be written, so the single call reports it as still missing,
  // and the start-up pass counts and logs nothing.
  std::filesystem::remove_all(drive.Host(u"D:\\BXGYO\\BXI"));
  EXPECT_EQ(InitMaterialTypes(program), kCodeTableStillMissing);
  EXPECT_EQ(CreateMissingCodeTables(program), 0);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(CodeTables, ReadersTakeCodeAndNameOfEveryTable) {
  WriteLines(u"D:\\BXGYO\\BXI\\MISE.csv",
             {u"1,丸善,0,0:税と一括計算,1:四捨五入", u"2", u"", u"3,\"紀伊 國屋\""});
  WriteLines(u"D:\\BXGYO\\BXI\\KYOUKA.csv", {u"0a,開架", u"0b,閉架", u"11,国語"});
  std::vector<CodeEntry> entries;
  ASSERT_EQ(LoadCodeTable(CodeTable::kBookshops, entries), 0);
  // Four lines give two entries: the line with a code but no name and the empty line are dropped,
  // fields after the name are ignored, and the quoted name keeps its blank.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].code, u"1");
  EXPECT_EQ(entries[0].name, u"丸善");
  EXPECT_EQ(entries[1].name, u"紀伊 國屋");
  ASSERT_EQ(LoadCodeTable(CodeTable::kAffiliations, entries), 0);
  // The vector still held the bookshops, so three entries rather than five show that a load
  // replaces the content.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].code, u"0b");
  // A missing file must also clear the entries of the load before it.
  EXPECT_EQ(LoadCodeTable(CodeTable::kShelves, entries), -1);
  EXPECT_TRUE(entries.empty());

  // The path comes without a drive letter, unlike the D: paths the tests write to.
  EXPECT_EQ(CodeTablePath(CodeTable::kSeparateShelving), u"\\BXGYO\\BXI\\BETU.csv");
  EXPECT_EQ(CodeTablePath(CodeTable::kExpenseItems), u"\\BXGYO\\BXI\\HIMOKU.csv");
}

TEST_F(CodeTables, DistributionRatiosAreBareNumbers) {
  std::vector<int32_t> ratios;
  EXPECT_EQ(LoadDistributionRatios(ratios), -1);
  ASSERT_EQ(InitDistributionRatios(program), 0);
  ASSERT_EQ(LoadDistributionRatios(ratios), 0);
  EXPECT_EQ(ratios, (std::vector<int32_t>{5, 6, 15, 10, 15, 5, 5, 7, 5, 28}));
  // One number per line and no comma sets this file apart from the code and name tables.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\HAIBUN.csv").find(','), std::string::npos);
}

}  // namespace
}  // namespace settings
