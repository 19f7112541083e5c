/*
 * Turns a registration number into the block file and slot that hold its loan record, reads the 32
 * bytes there and decodes them at fixed offsets. The number is checked before a path or offset is
 * derived from it, and `state` is assigned only after a full read, so a failure leaves the
 * caller's value as it was.
 */
#include "runtime/book_loan_state.h"

#include <string>

#include "platform/fs/files.h"
#include "runtime/little_endian.h"
#include "runtime/record_address.h"

namespace runtime {

std::u16string LoanStateFilePath(int block) { return BlockPath(kLoanStateFolder, kLoanStateFilePrefix, block); }

BookLoanState BookLoanState::Decode(std::span<const char, kSize> bytes) {
  BookLoanState s;
  // Both halves are widened to 64 bits here, because shifting a 32-bit value by 32 is undefined.
  const uint64_t low = le::U32(bytes, kBorrowerIdAt), high = le::U32(bytes, kBorrowerIdAt + 4);
  s.borrowerId = static_cast<int64_t>(low | high << 32);
  s.dueDate = le::I32(bytes, kDueDateAt);
  s.loanFlag = le::I8(bytes, kLoanFlagAt);
  s.reservationFlag = le::I8(bytes, kReservationFlagAt);
  return s;
}

void BookLoanState::Encode(std::span<char, kSize> bytes) const {
  const auto id = static_cast<uint64_t>(borrowerId);
  le::PutU32(bytes, kBorrowerIdAt, static_cast<uint32_t>(id & 0xFFFFFFFFu));
  le::PutU32(bytes, kBorrowerIdAt + 4, static_cast<uint32_t>(id >> 32));
  le::PutI32(bytes, kDueDateAt, dueDate);
  le::PutI8(bytes, kLoanFlagAt, loanFlag);
  le::PutI8(bytes, kReservationFlagAt, reservationFlag);
}

int ReadBookLoanState(int32_t n, BookLoanState& state) {
  if (!IsRegistrationNumber(n)) return kLoanStateMissing;
  const std::u16string path = LoanStateFilePath(PlaceOf(n).block);
  if (!fs::FileExists(path)) return kLoanStateMissing;
  std::string bytes;
  const int rc = fs::ReadAt(path, OffsetOf(n, BookLoanState::kSize), BookLoanState::kSize, bytes);
  if (rc == fs::kNotFound || rc == fs::kCannotOpen) return kLoanStateCannotOpen;
  // Error codes not named above, such as kIoError, are negative and so end here too, like a file
  // that stops inside the slot.
  if (rc < BookLoanState::kSize) return kLoanStateShortRead;
  state = BookLoanState::Decode(std::span<const char, BookLoanState::kSize>(bytes.data(), BookLoanState::kSize));
  return 0;
}

}  // namespace runtime
