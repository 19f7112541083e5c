/*
 * Checks the 40-byte record state entry from its byte layout up to the lookups that read it from
 * block files. The layout tests encode, decode and clamp entries in memory. The fixture then
 * writes two block files on a temporary drive, and its tests run the lookup by record number, the
 * listing of block files and the class group form against them. A record number picks a block of
 * 1000 and a slot inside it, so the order in which the fixture appends entries decides what a
 * lookup finds.
 */
#include "runtime/records/record_state.h"

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "runtime/records/record_address.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

// Encode takes a span of fixed extent, so the buffer has to be kSize long before the call.
// Comparing entries as bytes also covers the gaps between the fields.
std::string EntryBytes(const RecordStateEntry& e) {
  std::string bytes(RecordStateEntry::kSize, '\0');
  e.Encode(std::span<char, RecordStateEntry::kSize>(bytes.data(), RecordStateEntry::kSize));
  return bytes;
}

// Group 9 differs from the fallback 10, so a result of 9 shows that the stored entry was really
// read.
RecordStateEntry Entry(int32_t n, int8_t status) {
  RecordStateEntry e;
  e.registrationNumber = n;
  e.status = status;
  e.classGroup = 9;
  return e;
}

TEST(RecordStateLayout, FieldsAtTheirOffsets) {
  RecordStateEntry e;
  // The values all differ, so a swapped field or offset shows up in the bytes. Numbers are stored
  // low byte first: 1001 is 0x03E9 and gives e9 03 00 00, and -2 in 16 bits gives fe ff.
  e.registrationNumber = 1001;
  e.acceptanceDate = 20190826;
  e.expenseItemCode = -2;
  e.acquisitionTypeCode = 0x0102;
  e.materialTypeCode = 3;
  e.status = 4;
  e.classGroup = 10;
  e.reserved31 = 1;
  e.reserved32 = 7;
  const std::string bytes = EntryBytes(e);
  EXPECT_EQ(testkit::Hex(bytes),
            "e9 03 00 00 6a 16 34 01 00 00 00 00 00 00 00 00 fe ff 02 01 00 00 00 00 00 00 00 03 "
            "04 00 0a 01 07 00 00 00 00 00 00 00");
  const RecordStateEntry back = RecordStateEntry::Decode(
      std::span<const char, RecordStateEntry::kSize>(bytes.data(), RecordStateEntry::kSize));
  // A field lost or moved in decoding would change the bytes of the second encoding.
  EXPECT_EQ(EntryBytes(back), bytes);
}

TEST(RecordStateLayout, ReadersClampEachField) {
  struct Case {
    const char* name;
    RecordStateEntry entry;
    RecordStateValues expected;
  };
  auto entry = [](int32_t date, int16_t expense, int16_t acquisition, int8_t material, int8_t group,
                  int8_t r31, int8_t r32) {
    RecordStateEntry e;
    e.acceptanceDate = date;
    e.expenseItemCode = expense;
    e.acquisitionTypeCode = acquisition;
    e.materialTypeCode = material;
    e.classGroup = group;
    e.reserved31 = r31;
    e.reserved32 = r32;
    return e;
  };
  // A value out of range does not move to the nearest edge in general. Year, month and day are
  // judged separately: 20511332 fails in all three, while 19491200 loses its year 1949 but keeps
  // month 12. Expense codes above 50 become 50 and negative ones 0, and a class group outside 0 to
  // 10 becomes 10 on either side.
  const Case kCases[] = {
      {"in range", entry(20190826, 49, 100, 100, 0, 3, 7), {2019, 8, 26, 49, 100, 100, 0, 0, 3, 7}},
      {"low edges", entry(19500101, 0, 0, 0, 10, 0, 0), {1950, 1, 1, 0, 0, 0, 0, 10, 0, 0}},
      {"above", entry(20511332, 50, 101, 101, 11, 4, 8), {0, 0, 0, 50, 0, 0, 0, 10, 0, 0}},
      {"expense far above is 50", entry(20500031, 3000, 0, 0, 5, 0, 0), {2050, 0, 31, 50, 0, 0, 0, 5, 0, 0}},
      {"below", entry(19491200, -1, -1, -1, -1, -1, -1), {0, 12, 0, 0, 0, 0, 0, 10, 0, 0}},
      {"negative date", entry(-20190826, 0, 0, 0, 0, 0, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RecordStateValues v = ClampedValues(c.entry);
    EXPECT_EQ(v.acceptanceYear, c.expected.acceptanceYear);
    EXPECT_EQ(v.acceptanceMonth, c.expected.acceptanceMonth);
    EXPECT_EQ(v.acceptanceDay, c.expected.acceptanceDay);
    EXPECT_EQ(v.expenseItemCode, c.expected.expenseItemCode);
    EXPECT_EQ(v.acquisitionTypeCode, c.expected.acquisitionTypeCode);
    EXPECT_EQ(v.materialTypeCode, c.expected.materialTypeCode);
    EXPECT_EQ(v.classGroup, c.expected.classGroup);
    EXPECT_EQ(v.reserved31, c.expected.reserved31);
    EXPECT_EQ(v.reserved32, c.expected.reserved32);
  }
}

class RecordStateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Block 0: entries for 1..6; entry 7 never written (zero); block 2 short.
    std::string block0;
    // The place of an entry stands for its number: the first slot is record 1, the sixth record 6.
    block0 += EntryBytes(Entry(1, 1));
    block0 += EntryBytes(Entry(2, 2));
    block0 += EntryBytes(Entry(3, 3));
    block0 += EntryBytes(Entry(4, 4));
    block0 += EntryBytes(Entry(5, 0));
    block0 += EntryBytes(Entry(99, 1));
    block0 += std::string(RecordStateEntry::kSize, '\0');
    // Seven slots make 280 bytes, so record 8 would start exactly at the end of the file.
    drive_.WriteBytes(RecordStateFilePath(0), block0);
    // One slot and 39 bytes leave record 2002 one byte short of a whole entry.
    drive_.WriteBytes(RecordStateFilePath(2), EntryBytes(Entry(2001, 1)) + std::string(39, '\0'));
  }
  testkit::TempDrive drive_;
};

TEST_F(RecordStateFiles, GetRecordStateResults) {
  struct Case {
    int32_t n;
    int result;
  };
  // Status 0 and a missing block file both give 0, while a file that ends too early gives
  // kStateShort. Record 1001 is the first of block 1, and 2001 the first of block 2.
  const Case kCases[] = {
      {1, 1}, {2, 1}, {3, 1},       // a record, withdrawn included
      {4, kStateDeleted},          // -4
      {5, 0},                      // state 0
      {6, kStateOtherNumber},      // -3: the entry names 99
      {7, kStateOtherNumber},      // a never-written slot holds 0
      {8, kStateShort},            // past the end of a short file
      {1001, 0},                   // no state file for block 1
      {2001, 1}, {2002, kStateShort},
      {0, kRecordNumberOutOfRange}, {1000000, kRecordNumberOutOfRange},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(GetRecordState(c.n), c.result);
  }
  // The entry pointer is optional, and the stored status comes back through it: the result 1 alone
  // does not tell status 1 from 2 or 3.
  RecordStateEntry read;
  ASSERT_EQ(GetRecordState(2, &read), 1);
  EXPECT_EQ(read.status, 2);
  EXPECT_EQ(read.classGroup, 9);
}

TEST_F(RecordStateFiles, ListsExistingFilesUpToTheHighestBlock) {
  text::StringList list;
  EXPECT_EQ(ListRecordStateFiles(2, list), 2);
  EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"0", u"2"}));
  // The result is the count of the whole list: two lines were there already and block 0 adds the
  // third.
  EXPECT_EQ(ListRecordStateFiles(1, list), 3);  // not emptied first
  EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"0", u"2", u"0"}));

  EXPECT_EQ(ListRecordStateFiles(5000, list, kSearchStateList), 0);  // emptied, result 0
  EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"0", u"2"}));
  // A negative highest block finds no files but still empties the list.
  EXPECT_EQ(ListRecordStateFiles(-3, list, kSearchStateList), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecordStateFiles, ListsOnlyTheNamesOfBlockFiles) {
  // Another spelling of a block's name is that block's file; a leading
  // zero, a tail, a folder or a block past the highest are not.
  drive_.WriteBytes(u"\\BXDAT\\BXZFLAG41\\bxzflagn5", "x");
  drive_.WriteBytes(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn07", "x");
  drive_.WriteBytes(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn8.bak", "x");
  drive_.WriteBytes(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn9\\inside", "x");
  drive_.WriteBytes(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn999", "x");
  drive_.WriteBytes(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn1000", "x");
  text::StringList list;
  // Highest 998 keeps out block 999 although its file exists.
  EXPECT_EQ(ListRecordStateFiles(998, list), 3);
  EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"0", u"2", u"5"}));
  // Highest 5000 lets in block 999 but not 1000, in step with record number 1000000 being out of
  // range.
  EXPECT_EQ(ListRecordStateFiles(5000, list, kSearchStateList), 0);
  EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"0", u"2", u"5", u"999"}));
}

TEST_F(RecordStateFiles, ConverterFormGivesTheClassGroup) {
  struct Case {
    std::u16string number;
    int32_t highest;
    int result;
  };
  // GetRecordState refuses record 6 because its slot names 99, yet this form returns that slot's
  // group 9. The failing cases fall back to 10, the same group that clamping gives for a value out
  // of range.
  const Case kCases[] = {
      {u"6", 10, 9},        // the stored number is not compared
      {u"6abc", 10, 9},     // leading digits
      {u"abc", 10, 10},     // non-numeric is 0
      {u"11", 10, 10},      // above the highest number
      {u"8", 10, 10},       // short
      {u"1001", 2000, 10},  // no state file
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.number.size()));
    EXPECT_EQ(GetRecordClassGroup(c.number, c.highest), c.result);
  }
}

}  // namespace
}  // namespace runtime
