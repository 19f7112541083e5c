// The stand-in's collection statistics on a temporary drive: the state
// entry of a record from its items, and the state files written whole for
// every block of the catalogue.
#include "tools/standin/collection_statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"
#include "testkit/temp_drive.h"

namespace standin {
namespace {

TEST(CollectionStatistics, TheEntryOfARecordFromItsItems) {
  struct Case {
    const char* name;
    int32_t n;
    std::u16string holding, bib;
    int32_t date;
    int16_t expense, acquisition;
    int8_t material, status, group;
  };
  // Each row isolates one rule. The withdrawn item has no class of its own and takes group 4 from
  // the bibliographic 452; month 13 makes the whole date 0. In the last two rows no text carries
  // the number asked for, so the group stays at 0 instead of the 10 that marks a record without a
  // usable class.
  const Case cases[] = {
      {"all items", 7, u"00,000007,$v7,$u2018/4/1,$y2:寄贈,$q9:雑誌,$Y4:図書費,$b913,$$", u"", 20180401, 4, 2, 9, 1, 9},
      {"withdrawn", 8, u"00,000008,$v8,$U1:除籍,$$", u"00,000008,$v8,$b452,$$", 0, 0, 0, 0, 2, 4},
      {"missing", 9, u"00,000009,$v9,$U2:不明,$$", u"", 0, 0, 0, 0, 2, 10},
      {"a picture book", 10, u"00,000010,$v10,$bE,$$", u"", 0, 0, 0, 0, 1, 7},
      {"bibliographic record only", 11, u"", u"00,000011,$v11,$T月,$b0.1,$$", 0, 0, 0, 0, 1, 10},
      {"a bad date", 12, u"00,000012,$v12,$u2018/13/1,$$", u"", 0, 0, 0, 0, 1, 10},
      {"an empty slot", 13, u"00,000013　　　", u"", 0, 0, 0, 0, 0, 0},
      {"another number's record", 14, u"00,000015,$v15,$$", u"", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const runtime::RecordStateEntry e = StateEntryOf(c.n, c.holding, c.bib);
    EXPECT_EQ(e.registrationNumber, c.n);
    EXPECT_EQ(e.acceptanceDate, c.date);
    EXPECT_EQ(e.expenseItemCode, c.expense);
    EXPECT_EQ(e.acquisitionTypeCode, c.acquisition);
    EXPECT_EQ(e.materialTypeCode, c.material);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.classGroup, c.group);
  }
}

// Runs the whole path on a temporary drive: records are written, the state files are built from
// them, and the catalogue's own reader looks the entries up.
TEST(CollectionStatistics, EveryBlockGetsItsStateFileWholeAndTheCatalogueReadsIt) {
  testkit::TempDrive drive;
  for (const char16_t* f : {u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41"})
    std::filesystem::create_directories(drive.Host(f));
  ASSERT_EQ(runtime::WriteHoldingRecord(7, u",$v7,$u2018/4/1,$q1:図書,$$"), 0);
  ASSERT_EQ(runtime::WriteBibRecord(7, u",$v7,$T1星,$$"), 0);
  // Number 2001 is the first slot of block 2 and has no holding, so this block exists through its
  // bibliographic file alone.
  ASSERT_EQ(runtime::WriteBibRecord(2001, u",$v2001,$T1月,$b600,$$"), 0);
  // Blocks 0 and 2 are written; block 1 has neither record file and is skipped without counting as
  // a failure.
  EXPECT_EQ(WriteRecordStateFiles(), 2);
  // 1000 entries of 40 bytes, although block 0 holds one record and block 2 another.
  for (int block : {0, 2}) EXPECT_EQ(drive.ReadBytes(runtime::RecordStateFilePath(block)).size(), 40000u) << block;
  EXPECT_FALSE(drive.Exists(runtime::RecordStateFilePath(1)));
  EXPECT_EQ(runtime::GetRecordState(7), 1);
  // Number 8 lies in a written block but has no record, so its entry reads as state 0.
  EXPECT_EQ(runtime::GetRecordState(8), 0);
  runtime::RecordStateEntry e;
  EXPECT_EQ(runtime::GetRecordState(2001, &e), 1);
  // The group comes from the bibliographic class 600, as there is no holding to supply one.
  EXPECT_EQ(e.classGroup, 6);
  // No temporary is left beside them.
  for (const auto& f : std::filesystem::directory_iterator(drive.Host(runtime::kRecordStateFolder)))
    EXPECT_EQ(f.path().filename().string().substr(0, 8), "BXZFLAGn");
  EXPECT_EQ(WriteStatisticsMarker(), 0);
  EXPECT_TRUE(drive.Exists(u"D:\\BXDAT\\ztoukei_cvt_ok.txt"));
}

}  // namespace
}  // namespace standin
