#include "runtime/book_loan_state.h"

#include <gtest/gtest.h>

#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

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
  block.replace(15968, 32, StateBytes(s));  // r 2500: slot 499
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_2", block);
  BookLoanState read;
  EXPECT_EQ(ReadBookLoanState(2500, read), 0);
  EXPECT_EQ(read.dueDate, 20240305);
  EXPECT_EQ(read.loanFlag, 1);
  EXPECT_EQ(ReadBookLoanState(2501, read), 0);
  EXPECT_EQ(read.loanFlag, 0);

  BookLoanState untouched;
  untouched.dueDate = 7;
  EXPECT_EQ(ReadBookLoanState(1500, untouched), kLoanStateMissing);
  drive.WriteBytes(u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0", std::string(20, '\1'));
  EXPECT_EQ(ReadBookLoanState(1, untouched), kLoanStateShortRead);
  EXPECT_EQ(ReadBookLoanState(0, untouched), kLoanStateMissing);
  EXPECT_EQ(untouched.dueDate, 7);
}

}  // namespace
}  // namespace runtime
