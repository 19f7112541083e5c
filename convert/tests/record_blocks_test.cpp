// The converters' block writer: the same bytes as the runtime writers, for
// blocks it creates whole and blocks that are there, more blocks than it
// holds, a block another writer makes meanwhile, and the codes of a
// missing folder and of a folder in a block file's place.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/core/record_blocks.h"
#include "runtime/records/catalogue_records.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

constexpr std::u16string_view kBib = u"\\BXDAT\\ZBDATA41\\BSYOSIn";
constexpr std::u16string_view kHolding = u"\\BXDAT\\ZLDATA41\\LSYOSIn";

class RecordBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override { Folders(); }
  void Folders() {
    std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZBDATA41"));
    std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41"));
  }
  std::string Files() const {
    std::string all;
    for (int block = 0; block < 4; ++block)
      for (std::u16string_view prefix : {kBib, kHolding})
        all += drive.ReadBytes(u"D:" + std::u16string(prefix) + std::u16string(1, u'0' + block)) + "|";
    return all;
  }
  void Reset() {
    std::filesystem::remove_all(drive.Host(u"D:\\BXDAT"));
    Folders();
  }
  testkit::TempDrive drive;
};

// Numbers over four blocks, back and forth, one written twice.
constexpr int32_t kNumbers[] = {5, 2001, 1000, 3500, 1, 2002, 5, 999, 1001, 3999};

std::u16string TextOf(int32_t n, int round) {
  return u",$v" + std::u16string(1, u'0' + round) + u",$TA B" + std::u16string(static_cast<size_t>(n % 40), u'本') + u",$$";
}

TEST_F(RecordBlocksTest, TheBytesOfTheRuntimeWriters) {
  // Block 1 is there before the run with a record of its own.
  auto prepare = [&] {
    Reset();
    ASSERT_EQ(runtime::WriteBibRecord(1500, u",$v1500,$T古い,$$"), 0);
    ASSERT_EQ(runtime::WriteHoldingRecord(1500, u",$v1500,$$"), 0);
  };
  prepare();
  for (int round = 0; round < 2; ++round)
    for (int32_t n : kNumbers) {
      ASSERT_EQ(runtime::WriteBibRecord(n, TextOf(n, round)), 0);
      ASSERT_EQ(runtime::WriteHoldingRecord(n, TextOf(n, round)), 0);
    }
  const std::string expected = Files();
  for (size_t held : {1u, 4u}) {
    SCOPED_TRACE(held);
    prepare();
    RecordBlocks bib(runtime::RecordKind::kBib, held), holding(runtime::RecordKind::kHolding, held);
    for (int round = 0; round < 2; ++round)
      for (int32_t n : kNumbers) {
        ASSERT_EQ(bib.WriteBibText(n, TextOf(n, round)), 0);
        ASSERT_EQ(holding.WriteHoldingText(n, TextOf(n, round)), 0);
      }
    EXPECT_EQ(bib.Flush(), 0);
    EXPECT_EQ(holding.Flush(), 0);
    EXPECT_TRUE(testkit::BytesEqual(expected, Files()));
  }
}

TEST_F(RecordBlocksTest, ABlockMadeMeanwhileKeepsItsOtherRecords) {
  RecordBlocks bib(runtime::RecordKind::kBib);
  ASSERT_EQ(bib.WriteBibText(7, u",$v7,$T新,$$"), 0);
  // Another terminal makes block 0 before this run creates it.
  ASSERT_EQ(runtime::WriteBibRecord(8, u",$v8,$T他,$$"), 0);
  EXPECT_EQ(bib.Flush(), 0);
  runtime::RecordMemo memo;
  ASSERT_EQ(runtime::ReadBibRecord(8, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000008,$v8,$T他,$$\r\n");
  ASSERT_EQ(runtime::ReadBibRecord(7, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000007,$v7,$T新,$$\r\n");
}

TEST_F(RecordBlocksTest, CodesOfTheRuntimeWriters) {
  std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0"));
  std::filesystem::remove_all(drive.Host(u"D:\\BXDAT\\ZBDATA41"));
  RecordBlocks bib(runtime::RecordKind::kBib), holding(runtime::RecordKind::kHolding);
  EXPECT_EQ(holding.WriteHoldingText(5, u",$v5,$$"), runtime::kBlockNotOpened);
  EXPECT_EQ(runtime::WriteHoldingRecord(5, u",$v5,$$"), runtime::kBlockNotOpened);
  EXPECT_EQ(bib.WriteBibText(5, u",$v5,$$"), runtime::kBlockNotCreated);
  EXPECT_EQ(runtime::WriteBibRecord(5, u",$v5,$$"), runtime::kBlockNotCreated);
  EXPECT_EQ(bib.WriteBibText(0, u",$v0,$$"), runtime::kRecordNumberOutOfRange);
  EXPECT_EQ(holding.WriteHoldingText(1001, u",$v1001," + std::u16string(500, u'x') + u",$$"),
            runtime::kRecordTextTooLong);
  EXPECT_EQ(bib.Flush(), 0);
  EXPECT_EQ(holding.Flush(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0")));
  EXPECT_FALSE(drive.Exists(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn1"));
}

}  // namespace
}  // namespace convert
