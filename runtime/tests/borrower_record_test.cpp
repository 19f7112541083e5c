/*
 * Covers how a borrower's id becomes a file path and how the record's "key,value" lines are found,
 * changed and saved. A path function answers bad input with an empty path, so callers must test
 * for that before loading.
 */
#include "runtime/records/borrower_record.h"

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

TEST(BorrowerRecordPath, FolderOfTheKindAndYear) {
  struct Case {
    std::u16string id;
    std::u16string path;
  };
  // The first digit picks the folder letter (1 S, 2 T, 3 E) and digits five and six follow it:
  // 1123190001 goes to S19. The id with "\\..\\" is ten characters long, so only the digit check
  // keeps it from becoming a path.
  const Case kCases[] = {
      {u"1123190001", u"\\BXGYO\\KASIDASI\\S19\\1123190001"},
      {u"2123000005", u"\\BXGYO\\KASIDASI\\T00\\2123000005"},
      {u"3123000120", u"\\BXGYO\\KASIDASI\\E00\\3123000120"},
      {u"4123190001", u""},   // no such kind
      {u"112319000", u""},    // nine digits
      {u"11231900011", u""},
      {u"11231900a1", u""},
      {u"1123\\..\\01", u""},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id.size());
    EXPECT_EQ(BorrowerRecordPath(c.id), c.path);
  }
}

TEST(BorrowerRecordPath, StudentOfTheGradePreparation) {
  // The id is built as "1", "123", "18" and "0007". Year 100 would not fit its two digits, and
  // number 0 is refused.
  EXPECT_EQ(StudentRecordPath(u"123", 18, 7), u"\\BXGYO\\KASIDASI\\S18\\1123180007");
  EXPECT_EQ(StudentRecordPath(u"123", 5, 2000), u"\\BXGYO\\KASIDASI\\S05\\1123052000");
  EXPECT_EQ(StudentRecordPath(u"12\\..", 18, 7), u"");
  EXPECT_EQ(StudentRecordPath(u"", 18, 7), u"");
  EXPECT_EQ(StudentRecordPath(u"123", 100, 7), u"");
  EXPECT_EQ(StudentRecordPath(u"123", 18, 0), u"");
}

TEST(BorrowerRecordFile, StatusLineRewrittenAndOtherLinesKept) {
  testkit::TempDrive drive;
  const std::u16string path = StudentRecordPath(u"123", 18, 1);
  drive.WriteCp932(path, u"0,2\r\n1,1123180001\r\n4,2\r\n5,3\r\n7,山田　花子\r\n");
  BorrowerRecord record;
  ASSERT_EQ(LoadBorrowerRecord(path, record), 0);
  const int status = record.LineOf(u"0");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(record.Field(status, 1), u"2");
  EXPECT_EQ(record.Field(record.LineOf(u"4"), 1), u"2");
  EXPECT_EQ(record.LineOf(u"9"), -1);
  // LineOf gave an index into `lines`, so the line is replaced in its place and the order is kept.
  record.lines[status] = std::u16string(kStatusNotUpdatedLine);
  ASSERT_EQ(SaveBorrowerRecord(path, record), 0);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(path)),
            testkit::Hex(testkit::Cp932(u"0,2,未更新\r\n1,1123180001\r\n4,2\r\n5,3\r\n7,山田　花子\r\n")));
}

TEST(BorrowerRecordFile, ValuesAsTheLoanDeskReadsThem) {
  BorrowerRecord record;
  // ValueOf compares keys as numbers, so "05,4" is a later line of key 5 and replaces the 2.
  record.lines.SetText(u"4\r\n4,3\r\n5,2\r\n05,4\r\n7,名前\r\n");
  EXPECT_EQ(record.ValueOf(4), u"3");  // the key alone is skipped
  EXPECT_EQ(record.ValueOf(5), u"4");  // a later line wins
  EXPECT_EQ(record.ValueOf(6), u"");
}

TEST(BorrowerRecordFile, MissingRecordIsNotFound) {
  testkit::TempDrive drive;
  BorrowerRecord record;
  EXPECT_EQ(LoadBorrowerRecord(u"\\BXGYO\\KASIDASI\\S18\\1123180001", record), fs::kNotFound);
}

}  // namespace
}  // namespace runtime
