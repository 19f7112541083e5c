/*
 * Checks the 128-byte control record from its byte layout up to whole reads and writes of its file
 * on a temporary drive. ControlBytes encodes the images that the tests store, and
 * ReadControlRecord then turns them into a ControlState under the form of the calling program. The
 * fixture makes only the folder, so each test decides whether the file is absent, short or whole.
 */
#include "runtime/records/control_record.h"

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

std::string ControlBytes(int32_t count, int32_t last, int32_t highest) {
  // The 0x5A fill makes a byte that Encode leaves unwritten visible, so the layout test's zero
  // reserve must come from Encode itself.
  std::string bytes(ControlRecord::kSize, '\x5A');
  ControlRecord r{count, last, highest};
  r.Encode(std::span<char, ControlRecord::kSize>(bytes.data(), ControlRecord::kSize));
  return bytes;
}

TEST(ControlRecordLayout, LittleEndianFieldsAndZeroReserve) {
  const std::string bytes = ControlBytes(0x01020304, 1234, -1);
  // 1234 is 0x04D2, stored low byte first as d2 04 00 00. The three fields take 12 bytes, which
  // leaves 128 - 12 = 116 for the reserve.
  EXPECT_EQ(testkit::Hex(bytes.substr(0, 16)), "04 03 02 01 d2 04 00 00 ff ff ff ff 00 00 00 00");
  EXPECT_EQ(bytes.substr(12), std::string(116, '\0'));
  const ControlRecord r =
      ControlRecord::Decode(std::span<const char, ControlRecord::kSize>(bytes.data(), ControlRecord::kSize));
  EXPECT_EQ(r.recordCount, 0x01020304);
  EXPECT_EQ(r.lastRegistrationNumber, 1234);
  EXPECT_EQ(r.highestBlockIndex, -1);
}

class ControlRecordRead : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT"), 0); }
  testkit::TempDrive drive_;
};

TEST_F(ControlRecordRead, MissingFileByProgramForm) {
  struct Case {
    const char* name;
    const ControlReadForm* form;
    int result;
    bool created;
    std::u16string label;
  };
  const Case kCases[] = {
      {"search", &kSearchControlRead, 0, true, u"0"},
      {"catalogue", &kCatalogueControlRead, -1, false, u""},
      {"index builder", &kIndexBuilderControlRead, -1, false, u"kept"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The search form creates the file, so without this a later case would find one.
    fs::DeleteFile(kControlRecordFile);
    // Starting values differ from the expected ones, so a field left alone can be told from one
    // that was set.
    ControlState state{5, 77, 3, u"kept", 77};
    EXPECT_EQ(ReadControlRecord(state, *c.form), c.result);
    EXPECT_EQ(state.highestBlockIndex, 999);
    EXPECT_EQ(state.lastNumberLabel, c.label);
    EXPECT_EQ(drive_.Exists(kControlRecordFile), c.created);
    if (c.created) {
      EXPECT_EQ(drive_.ReadBytes(kControlRecordFile), std::string(128, '\0'));
    }
  }
}

TEST_F(ControlRecordRead, SearchFormWithoutItsFolderReportsMissing) {
  ASSERT_EQ(fs::RemoveTree(u"\\BXDAT"), 0);
  ControlState state{5, 77, 3, u"kept", 0};
  // With no folder the file cannot be created, so the result is no longer 0 and the label stays,
  // though the numbers are still reset.
  EXPECT_EQ(ReadControlRecord(state, kSearchControlRead), kControlMissing);
  EXPECT_EQ(state.highestBlockIndex, 999);
  EXPECT_EQ(state.recordCount, 0);  // the empty record's values all the same
  EXPECT_EQ(state.lastRegistrationNumber, 0);
  EXPECT_EQ(state.lastNumberLabel, u"kept");
}

TEST_F(ControlRecordRead, StoredValuesWithTheHighestBlockClamped) {
  struct Case {
    int32_t highestStored;
    int32_t highestKept;
  };
  // Both ends are clamped to 0..999: 1000 becomes 999 and -5 becomes 0.
  const Case kCases[] = {{0, 0}, {2, 2}, {999, 999}, {1000, 999}, {INT32_MAX, 999}, {-5, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.highestStored);
    drive_.WriteBytes(kControlRecordFile, ControlBytes(7, 1234, c.highestStored));
    ControlState state;
    ASSERT_EQ(ReadControlRecord(state), 0);
    EXPECT_EQ(state.recordCount, 7);
    EXPECT_EQ(state.lastRegistrationNumber, 1234);
    EXPECT_EQ(state.highestBlockIndex, c.highestKept);
    EXPECT_EQ(state.lastNumberLabel, u"1234");
  }
}

TEST_F(ControlRecordRead, FormsKeepWhatTheirProgramsKeep) {
  drive_.WriteBytes(kControlRecordFile, ControlBytes(7, 1234, 1));
  ControlState catalogue;
  ASSERT_EQ(ReadControlRecord(catalogue, kCatalogueControlRead), 0);
  EXPECT_EQ(catalogue.lastNumberTag, 1234);
  EXPECT_EQ(catalogue.recordCount, 7);
  // The file holds a count of 7, so -1 afterwards proves that this form skips the field.
  ControlState index{-1, 0, 0, u"", 0};
  ASSERT_EQ(ReadControlRecord(index, kIndexBuilderControlRead), 0);
  EXPECT_EQ(index.recordCount, -1);  // not kept
  EXPECT_EQ(index.lastNumberLabel, u"1234");
  EXPECT_EQ(index.highestBlockIndex, 1);
}

TEST_F(ControlRecordRead, ShortFileIsAReadFailure) {
  // One byte short is a failure even though the three fields lie whole in the first 12 bytes. The
  // highest block becomes 999, not the 1 found both in the state and in the file.
  drive_.WriteBytes(kControlRecordFile, ControlBytes(7, 1234, 1).substr(0, 127));
  ControlState state{0, 0, 1, u"", 0};
  EXPECT_EQ(ReadControlRecord(state), kControlShort);
  EXPECT_EQ(state.highestBlockIndex, 999);
  EXPECT_EQ(drive_.ReadBytes(kControlRecordFile).size(), 127u);  // left as found
}

TEST_F(ControlRecordRead, WrittenRecordReadsBack) {
  ASSERT_EQ(WriteControlRecord(ControlRecord{3, 2001, 2}), 0);
  EXPECT_EQ(testkit::Hex(drive_.ReadBytes(kControlRecordFile)), testkit::Hex(ControlBytes(3, 2001, 2)));
}

}  // namespace
}  // namespace runtime
