// The loan state of one item: the 32-byte BookLoanState records of
// \BXGYO\KASIKIROKU41\Kbook_<block>, written by the lending counter and the
// converters, read here by registration number. Shows nothing.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::u16string_view kLoanStateFolder = u"\\BXGYO\\KASIKIROKU41";
inline constexpr std::u16string_view kLoanStateFilePrefix = u"Kbook_";

// \BXGYO\KASIKIROKU41\Kbook_<block>, the block in decimal without padding.
std::u16string LoanStateFilePath(int block);

struct BookLoanState {
  static constexpr int kSize = 32;
  static constexpr int kBorrowerIdAt = 0;       // int64, the borrower's user id
  static constexpr int kDueDateAt = 12;         // int32, yyyymmdd
  static constexpr int kLoanFlagAt = 23;        // int8, > 0 while lent
  static constexpr int kReservationFlagAt = 24;  // int8, > 0 while reserved

  int64_t borrowerId = 0;
  int32_t dueDate = 0;
  int8_t loanFlag = 0;
  int8_t reservationFlag = 0;

  // Little-endian, byte by byte.
  static BookLoanState Decode(std::span<const char, kSize> bytes);
  // Writes the fields over `bytes`, keeping the bytes no field covers.
  void Encode(std::span<char, kSize> bytes) const;
};

inline constexpr int kLoanStateMissing = -1;     // no block file: no loans recorded yet
inline constexpr int kLoanStateCannotOpen = -2;
inline constexpr int kLoanStateShortRead = -3;

// Reads the loan state of registration number n (the 32 bytes at its slot):
// 0 read; kLoanStateMissing, kLoanStateCannotOpen or kLoanStateShortRead
// (also for a number outside 1..999999), `state` then unchanged.
int ReadBookLoanState(int32_t n, BookLoanState& state);

}  // namespace runtime
