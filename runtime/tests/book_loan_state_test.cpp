/*
 * Pins the 32-byte loan state of a book and its place on disk. Records are numbered from 1 and lie
 * 1000 to a block file, so record r is in block (r - 1) / 1000 at slot (r - 1) % 1000. The tests
 * go from the byte layout through reading and writing to durability and failure codes. Those that
 * touch files work on a temporary drive of their own.
 */
#include "runtime/records/book_loan_state.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/records/record_address.h"
#include "testkit/bytes.h"
#include "testkit/durable_watch.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

// Starts from zero bytes, so whatever Encode leaves alone shows as 00 in the expected text.
std::string StateBytes(const BookLoanState& s) {
  std::string bytes(BookLoanState::kSize, '\0');
  s.Encode(std::span<char, BookLoanState::kSize>(bytes.data(), BookLoanState::kSize));
  return bytes;
}

TEST(BookLoanStateLayout, FieldsAtTheirOffsets) {
  BookLoanState s;
  s.borrowerId = 1007240012;
  s.dueDate = 20240305;
  s.loanFlag = 3;
  s.reservationFlag = -2;
  const std::string bytes = StateBytes(s);
  // The id takes bytes 0 to 7, the due date 12 to 15 (20240305 is 0x0134D7B1), the loan flag byte
  // 23 and the reservation flag byte 24, where -2 is fe.
  EXPECT_EQ(testkit::Hex(bytes),
            "4c 43 09 3c 00 00 00 00 00 00 00 00 b1 d7 34 01 00 00 00 00 00 00 00 03 fe 00 00 00 00 00 00 00");
  const BookLoanState back = BookLoanState::Decode(std::span<const char, 32>(bytes.data(), 32));
  EXPECT_EQ(back.borrowerId, 1007240012);
  EXPECT_EQ(back.dueDate, 20240305);
  EXPECT_EQ(back.loanFlag, 3);
  EXPECT_EQ(back.reservationFlag, -2);
  // An id above 32 bits keeps its high word.
  s.borrowerId = 9000000000;
  const std::string wide = StateBytes(s);
  EXPECT_EQ(BookLoanState::Decode(std::span<const char, 32>(wide.data(), 32)).borrowerId, 9000000000);
}

TEST(BookLoanStateRead, ByPlacementWithTheReadersCodes) {
  testkit::TempDrive drive;
  EXPECT_EQ(LoanStateFilePath(2), u"\\BXGYO\\KASIKIROKU41\\Kbook_2");
  BookLoanState s;
  s.dueDate = 20240305;
  s.loanFlag = 1;
  std::string block(1000 * 32, '\0');
  // Slot 499 times 32 bytes gives offset 15968; the block number is 2499 / 1000 = 2.
  block.replace(15968, 32, StateBytes(s));  // r 2500: slot 499
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2", block);
  BookLoanState read;
  EXPECT_EQ(ReadBookLoanState(2500, read), 0);
  EXPECT_EQ(read.dueDate, 20240305);
  EXPECT_EQ(read.loanFlag, 1);
  EXPECT_EQ(ReadBookLoanState(2501, read), 0);
  // `read` still held 1 from record 2500, so 0 shows that an empty slot overwrites the caller's
  // state.
  EXPECT_EQ(read.loanFlag, 0);

  // Each failing read below must leave this state as it was; the 7 is checked once at the end.
  BookLoanState untouched;
  untouched.dueDate = 7;
  EXPECT_EQ(ReadBookLoanState(1500, untouched), kLoanStateMissing);
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0", std::string(20, '\1'));
  // Record 1 needs 32 bytes from offset 0, but the file has only 20.
  EXPECT_EQ(ReadBookLoanState(1, untouched), kLoanStateShortRead);
  EXPECT_EQ(ReadBookLoanState(0, untouched), kLoanStateMissing);
  EXPECT_EQ(untouched.dueDate, 7);
}

TEST(BookLoanStateLayout, EveryFieldOfTheWriters) {
  BookLoanState s;
  s.borrowerId = 1041190005;
  s.carried8 = 20190601;
  s.dueDate = 20190615;
  s.carried16 = -1;
  s.copyGroup = 2;
  s.copyNumber = 3;
  s.loanFlag = 1;
  s.reservationFlag = 0;
  s.carried25 = 5;
  s.borrowerKind = 1;
  // A filler other than zero tells a byte Encode skips from one it sets to 0, such as the
  // reservation flag in byte 24.
  std::string bytes(BookLoanState::kSize, '\x7f');
  s.Encode(std::span<char, 32>(bytes.data(), 32));
  // Bytes 27..31 belong to no field and keep what was there.
  EXPECT_EQ(testkit::Hex(bytes),
            "75 4c 0f 3e 00 00 00 00 89 15 34 01 97 15 34 01 ff ff ff ff 02 00 03 01 00 05 01 7f 7f 7f 7f 7f");
  const BookLoanState back = BookLoanState::Decode(std::span<const char, 32>(bytes.data(), 32));
  EXPECT_EQ(back.carried8, 20190601);
  EXPECT_EQ(back.carried16, -1);
  EXPECT_EQ(back.copyGroup, 2);
  EXPECT_EQ(back.copyNumber, 3);
  EXPECT_EQ(back.carried25, 5);
  EXPECT_EQ(back.borrowerKind, 1);
}

TEST(BookLoanStateWrite, NewBlocksWholeOthersKeptInPlace) {
  testkit::TempDrive drive;
  // The file itself is never read; it is there so that the folder exists, which a write does not
  // create.
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\keep", "");
  BookLoanState s;
  s.borrowerId = 7;
  s.loanFlag = 1;
  s.dueDate = 20240305;
  // 1000 is the last record of block 0, 1001 the first of block 1.
  ASSERT_EQ(WriteBookLoanState(1000, s), 0);
  const std::string block0 = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0");
  ASSERT_EQ(block0.size(), 32000u);
  // Slot 999 starts at 999 * 32 = 31968. Everything before it must be zero, so that the other 999
  // records of a new block read as empty.
  EXPECT_EQ(block0.substr(0, 31968), std::string(31968, '\0'));
  EXPECT_EQ(testkit::Hex(block0.substr(31968)),
            "07 00 00 00 00 00 00 00 00 00 00 00 b1 d7 34 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00");

  // A block another terminal made keeps its records; only the slot changes,
  // and the rest of a written record is zero.
  std::string other(32000, '\x11');
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_1", other);
  // One writer serves several records and changes blocks on the way: 1001 and 1002 are in block 1,
  // 5 is in block 0.
  BookLoanStateWriter writer;
  EXPECT_EQ(writer.Write(1001, s), 0);
  s.borrowerId = 8;
  EXPECT_EQ(writer.Write(1002, s), 0);
  EXPECT_EQ(writer.Write(5, s), 0);
  const std::string block1 = drive.ReadBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_1");
  ASSERT_EQ(block1.size(), 32000u);
  EXPECT_EQ(block1[0], 7);
  EXPECT_EQ(block1[32], 8);
  // These bytes held 0x11 before. Here the unused tail of the record becomes zero, unlike in
  // Encode, which leaves it alone.
  EXPECT_EQ(block1.substr(27, 5), std::string(5, '\0'));
  // Two records cover bytes 0 to 63; from 64 on the old contents must be unchanged.
  EXPECT_EQ(block1.substr(64), other.substr(64));
  BookLoanState read;
  ASSERT_EQ(ReadBookLoanState(5, read), 0);
  EXPECT_EQ(read.borrowerId, 8);

  // A block replaced under its name while the writer holds the old one.
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0", std::string(32000, '\0'));
  // Record 5 was the writer's last, in this same block. Reading record 6 back by path proves that
  // the write reached the new file and not the replaced one.
  EXPECT_EQ(writer.Write(6, s), 0);
  ASSERT_EQ(ReadBookLoanState(6, read), 0);
  EXPECT_EQ(read.borrowerId, 8);
}

// One state told written is on the disk: in a new block (its name too) and
// in one that is there.
TEST(BookLoanStateWrite, OneStateIsDurableWhenItReturns) {
  testkit::TempDrive drive;
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\keep", "");
  // Starts after the folder is set up, so only the two writes below happen under it.
  testkit::DurableWatch watch;
  BookLoanState s;
  s.loanFlag = 1;
  ASSERT_EQ(WriteBookLoanState(1000, s), 0);
  EXPECT_EQ(watch.Unsynced(), std::vector<std::string>{});
  // Record 999 shares block 0 with record 1000, so this write takes the path of a block that
  // already exists.
  ASSERT_EQ(WriteBookLoanState(999, s), 0);
  EXPECT_EQ(watch.Unsynced(), std::vector<std::string>{});
}

TEST(BookLoanStateWrite, FailuresByCode) {
  testkit::TempDrive drive;
  BookLoanState s;
  s.loanFlag = 1;
  // The writer has its own code for a number out of range, whereas ReadBookLoanState answers
  // kLoanStateMissing for record 0.
  EXPECT_EQ(WriteBookLoanState(0, s), kRecordNumberOutOfRange);
  EXPECT_EQ(WriteBookLoanState(1000000, s), kRecordNumberOutOfRange);
  // No folder to make the block in.
  EXPECT_EQ(WriteBookLoanState(1, s), kLoanStateCannotCreate);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0"));
  // A folder standing in the block's place is never written into.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2"));
  // Which step refuses the folder is left open, so three codes are accepted; success is not.
  const int rc = WriteBookLoanState(2001, s);
  EXPECT_TRUE(rc == kLoanStateCannotCreate || rc == kLoanStateNoBlockFile || rc == kLoanStateCannotOpenBlock) << rc;
}

}  // namespace
}  // namespace runtime
