// The loan state of one item: the 32-byte BookLoanState records of
// \BXGYO\KASIKIROKU41\Kbook_<block>, written by the lending counter and the
// converters, read and written here by registration number. Shows nothing.
#pragma once
#include <cstdint>
#include <memory>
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
  static constexpr int kBlockFileSize = kSize * 1000;
  static constexpr int kBorrowerIdAt = 0;       // int64, the borrower's user id
  static constexpr int kCarried8At = 8;         // int32, carried over from the source
  static constexpr int kDueDateAt = 12;         // int32, yyyymmdd
  static constexpr int kCarried16At = 16;       // int32, carried over
  static constexpr int kCopyGroupAt = 20;       // int16, carried over (the copy group)
  static constexpr int kCopyNumberAt = 22;      // uint8, carried over (the copy number)
  static constexpr int kLoanFlagAt = 23;        // int8, > 0 while lent
  static constexpr int kReservationFlagAt = 24;  // int8, > 0 while reserved
  static constexpr int kCarried25At = 25;       // uint8, carried over
  static constexpr int kBorrowerKindAt = 26;    // uint8, 1 student, 2 staff, 3 general user
  // Bytes 27..31 are zero in a written record.

  int64_t borrowerId = 0;
  int32_t carried8 = 0;
  int32_t dueDate = 0;
  int32_t carried16 = 0;
  int16_t copyGroup = 0;
  uint8_t copyNumber = 0;
  int8_t loanFlag = 0;
  int8_t reservationFlag = 0;
  uint8_t carried25 = 0;
  uint8_t borrowerKind = 0;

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

inline constexpr int kLoanStateCannotCreate = -1;   // the missing block file could not be made
inline constexpr int kLoanStateNoBlockFile = -2;    // still no block file after creating it
inline constexpr int kLoanStateCannotOpenBlock = -3;
inline constexpr int kLoanStateCannotWrite = -4;

// Writes the record of registration number n in place, bytes 27..31 zero.
// A missing block file is made whole (1000 zero records) by exclusive
// creation, so a block another terminal has just made keeps its loans.
// 0, or one of the four codes above; kRecordNumberOutOfRange for a number
// outside 1..999999, before any file is touched.
// Durable when it returns 0: the record synced, and the folder when the
// block was made by it.
int WriteBookLoanState(int32_t n, const BookLoanState& state);

// The same for many records in a run: the block in use stays open. Nothing
// is synced here: the run settles its writes (a WriteBatch) before it
// reports them done.
class BookLoanStateWriter {
 public:
  BookLoanStateWriter();
  ~BookLoanStateWriter();
  BookLoanStateWriter(const BookLoanStateWriter&) = delete;
  BookLoanStateWriter& operator=(const BookLoanStateWriter&) = delete;
  int Write(int32_t n, const BookLoanState& state);

 private:
  struct Open;
  std::unique_ptr<Open> open_;
};

}  // namespace runtime
