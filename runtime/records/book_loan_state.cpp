/*
 * Keeps loan records in block files, finding each by the block and byte offset worked out from its
 * registration number. A read goes to the file by path at each call, while writes pass through a
 * writer that holds on to the last block it opened. The single write uses such a writer for one
 * record and then adds the syncs that the writer leaves to its caller.
 */
#include "runtime/records/book_loan_state.h"

#include <string>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "runtime/files/little_endian.h"
#include "runtime/records/record_address.h"

namespace runtime {

std::u16string LoanStateFilePath(int block) { return BlockPath(kLoanStateFolder, kLoanStateFilePrefix, block); }

BookLoanState BookLoanState::Decode(std::span<const char, kSize> bytes) {
  BookLoanState s;
  // Both halves are read unsigned, so a low half with its top bit set does not spill ones into the
  // high half: low 0x80000000 and high 1 join to 0x180000000.
  const uint64_t low = le::U32(bytes, kBorrowerIdAt), high = le::U32(bytes, kBorrowerIdAt + 4);
  s.borrowerId = static_cast<int64_t>(low | high << 32);
  s.carried8 = le::I32(bytes, kCarried8At);
  s.dueDate = le::I32(bytes, kDueDateAt);
  s.carried16 = le::I32(bytes, kCarried16At);
  s.copyGroup = le::I16(bytes, kCopyGroupAt);
  s.copyNumber = static_cast<uint8_t>(bytes[kCopyNumberAt]);
  s.loanFlag = le::I8(bytes, kLoanFlagAt);
  s.reservationFlag = le::I8(bytes, kReservationFlagAt);
  s.carried25 = static_cast<uint8_t>(bytes[kCarried25At]);
  s.borrowerKind = static_cast<uint8_t>(bytes[kBorrowerKindAt]);
  return s;
}

void BookLoanState::Encode(std::span<char, kSize> bytes) const {
  const auto id = static_cast<uint64_t>(borrowerId);
  le::PutU32(bytes, kBorrowerIdAt, static_cast<uint32_t>(id & 0xFFFFFFFFu));
  le::PutU32(bytes, kBorrowerIdAt + 4, static_cast<uint32_t>(id >> 32));
  le::PutI32(bytes, kCarried8At, carried8);
  le::PutI32(bytes, kDueDateAt, dueDate);
  le::PutI32(bytes, kCarried16At, carried16);
  le::PutI16(bytes, kCopyGroupAt, copyGroup);
  bytes[kCopyNumberAt] = static_cast<char>(copyNumber);
  le::PutI8(bytes, kLoanFlagAt, loanFlag);
  le::PutI8(bytes, kReservationFlagAt, reservationFlag);
  bytes[kCarried25At] = static_cast<char>(carried25);
  bytes[kBorrowerKindAt] = static_cast<char>(borrowerKind);
}

int ReadBookLoanState(int32_t n, BookLoanState& state) {
  if (!IsRegistrationNumber(n)) return kLoanStateMissing;
  const std::u16string path = LoanStateFilePath(PlaceOf(n).block);
  if (!fs::FileExists(path)) return kLoanStateMissing;
  std::string bytes;
  const int rc = fs::ReadAt(path, OffsetOf(n, BookLoanState::kSize), BookLoanState::kSize, bytes);
  if (rc == fs::kNotFound || rc == fs::kCannotOpen) return kLoanStateCannotOpen;
  // Any other result below 32, an error code included, ends here as a short read. Decoding comes
  // after this test, so `state` is assigned only from a complete record.
  if (rc < BookLoanState::kSize) return kLoanStateShortRead;
  state = BookLoanState::Decode(std::span<const char, BookLoanState::kSize>(bytes.data(), BookLoanState::kSize));
  return 0;
}

// `block` tells which block `file` has open, -1 for none. It is set only after a successful open.
struct BookLoanStateWriter::Open {
  fs::RecordFile file;
  int block = -1;
};

BookLoanStateWriter::BookLoanStateWriter() : open_(std::make_unique<Open>()) {}
// Defined here because unique_ptr needs the complete Open to delete it, and the header only
// declares that type.
BookLoanStateWriter::~BookLoanStateWriter() = default;

int BookLoanStateWriter::Write(int32_t n, const BookLoanState& state) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  const int block = PlaceOf(n).block;
  const std::u16string path = LoanStateFilePath(block);
  // Opening the block in use again keeps it open; one replaced under its
  // name is opened afresh, one gone is made again.
  if (block != open_->block || open_->file.Open(path, true) != fs::kOk) {
    // Cleared before the steps that can fail, so after an error return the next Write starts from
    // opening its block again.
    open_->block = -1;
    (void)open_->file.Close();
    if (!fs::FileExists(path)) {
      // Made whole before its name appears; a block that another terminal
      // made meanwhile is kept as it is.
      const int made = fs::CreateExclusive(path, std::string(BookLoanState::kBlockFileSize, '\0'));
      if (made != fs::kOk && made != fs::kExists) return kLoanStateCannotCreate;
      if (!fs::FileExists(path)) return kLoanStateNoBlockFile;
    }
    if (open_->file.Open(path, true) != fs::kOk) return kLoanStateCannotOpenBlock;
  }
  open_->block = block;
  // Encode does not touch bytes 27..31, so the zeros written there come from this buffer.
  std::string bytes(BookLoanState::kSize, '\0');
  state.Encode(std::span<char, BookLoanState::kSize>(bytes.data(), BookLoanState::kSize));
  if (open_->file.WriteAt(OffsetOf(n, BookLoanState::kSize), bytes) != fs::kOk) return kLoanStateCannotWrite;
  return 0;
}

int WriteBookLoanState(int32_t n, const BookLoanState& state) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  const std::u16string path = LoanStateFilePath(PlaceOf(n).block);
  // Has to be asked before the write, which creates a missing block: asked later, the file would
  // be there and the folder's sync would be skipped.
  const bool made = !fs::FileExists(path);
  BookLoanStateWriter writer;
  if (const int rc = writer.Write(n, state); rc != 0) return rc;
  // One state written in place, told done: durable first, the block's name
  // too when this write made it.
  if (fs::SyncFile(path) != fs::kOk) return kLoanStateCannotWrite;
  if (made && fs::SyncFolder(path.substr(0, path.rfind(u'\\'))) != fs::kOk) return kLoanStateCannotWrite;
  return 0;
}

}  // namespace runtime
