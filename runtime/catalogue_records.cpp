#include "runtime/catalogue_records.h"

#include <algorithm>
#include <bit>
#include <span>
#include <string>

#include "platform/fs/files.h"
#include "runtime/tagged_fields.h"

namespace runtime {

namespace {

template <typename Record>
std::string BytesOf(const typename Record::Units& units) {
  std::string bytes(Record::kBytes, '\0');
  Record::Encode(units, std::span<char, Record::kBytes>(bytes.data(), Record::kBytes));
  return bytes;
}

// The whole block of blank records, each with its own number in the head.
template <typename Record>
std::string BlankBlock(int block) {
  typename Record::Units units = Record::Blank(NumberAt(block, 0));
  const std::string blank = BytesOf<Record>(units);
  std::string bytes;
  bytes.reserve(blank.size() * kRecordsPerBlock);
  for (int slot = 0; slot < kRecordsPerBlock; ++slot) {
    // Only the head differs from slot to slot.
    Record::StampHead(NumberAt(block, slot), units);
    const size_t at = bytes.size();
    bytes += blank;
    for (int i = 0; i < Record::kHeadUnits; ++i) {
      bytes[at + 2 * i] = static_cast<char>(units[i] & 0xFF);
      bytes[at + 2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
  }
  return bytes;
}

template <typename Record>
std::u16string PathOf(int block) {
  return BlockPath(Record::kFolder, Record::kFilePrefix, block);
}

// The block file a thread read last stays open: the searches and the lists
// read thousands of records one by one, mostly from a few blocks. Each read
// still looks the name up, so a block replaced meanwhile is opened afresh.
template <typename Record>
fs::RecordFile& ReadHandle() {
  thread_local fs::RecordFile file;
  return file;
}

// The read of record n from its block's file as `opened` left it: straight
// into the memo's units, then its text into the memo's own strings, so a
// reader that keeps its memo allocates nothing after the first record.
template <typename Record>
int ReadOpened(const fs::RecordFile& file, int opened, int32_t n, RecordMemo& memo, const RecordReadForm& form,
               const VariantPairs* variants) {
  if (opened == fs::kNotFound) return form.blockMissing;
  memo.buffer.resize(Record::kUnits);
  if (opened < 0) {
    std::fill(memo.buffer.begin(), memo.buffer.end(), u'\0');
    return form.cannotOpen;
  }
  const int got = file.ReadInto(OffsetOf(n, Record::kBytes),
                                std::span<char>(reinterpret_cast<char*>(memo.buffer.data()), Record::kBytes));
  if (got < Record::kBytes) {
    std::fill(memo.buffer.begin(), memo.buffer.end(), u'\0');
    // A read that fails part-way is a short read; only a failed open is not.
    return got < 0 && got != fs::kIoError ? form.cannotOpen : form.shortRead;
  }
  // The file holds UTF-16LE: on a little-endian host the bytes read are the units.
  if constexpr (std::endian::native != std::endian::little) {
    for (char16_t& u : memo.buffer) u = static_cast<char16_t>((u >> 8) | (u << 8));
  }
  memo.memo.assign(memo.buffer, 0, memo.buffer.find(u'\0'));
  if (form.spacesToUnderscores) std::replace(memo.memo.begin(), memo.memo.end(), u' ', u'_');
  if (form.normalises && memo.normalise && variants != nullptr) {
    memo.current = NormaliseVariants(*variants, memo.memo);
  } else {
    memo.current = memo.memo;
  }
  return form.read;
}

template <typename Record>
int Read(int32_t n, RecordMemo& memo, const RecordReadForm& form, const VariantPairs* variants) {
  if (form.clearsBufferFirst) memo.buffer.assign(Record::kUnits, u'\0');
  if (!IsRegistrationNumber(n)) return form.outOfRange;
  fs::RecordFile& file = ReadHandle<Record>();
  const int opened = file.Open(PathOf<Record>(PlaceOf(n).block));
  return ReadOpened<Record>(file, opened, n, memo, form, variants);
}

// A walk reader's read: the block's file is looked up only when the walk
// enters another block.
template <typename Record>
int WalkRead(fs::RecordFile& file, int& block, int& opened, int32_t n, RecordMemo& memo, const RecordReadForm& form,
             const VariantPairs* variants) {
  if (form.clearsBufferFirst) memo.buffer.assign(Record::kUnits, u'\0');
  if (!IsRegistrationNumber(n)) return form.outOfRange;
  if (const int b = PlaceOf(n).block; b != block) {
    opened = file.Open(PathOf<Record>(b));
    block = b;
  }
  return ReadOpened<Record>(file, opened, n, memo, form, variants);
}

// Opens the block file for writing, first creating it whole unless it is
// there. Exclusive creation keeps a block that another terminal created and
// wrote to in the meantime, and no one sees the new block before it is whole.
template <typename Record>
int OpenBlockForWriting(int block, fs::RecordFile& file) {
  const std::u16string path = PathOf<Record>(block);
  int opened = file.Open(path, true);
  if (opened == fs::kNotFound) {
    const int rc = fs::CreateExclusive(path, BlankBlock<Record>(block));
    if (rc < 0 && rc != fs::kExists) return kBlockNotCreated;
    opened = file.Open(path, true);
    if (opened == fs::kNotFound) return kBlockStillMissing;
  }
  return opened < 0 ? kBlockNotOpened : 0;
}

template <typename Record>
int Write(int32_t n, const typename Record::Units& units) {
  fs::RecordFile file;
  if (const int rc = OpenBlockForWriting<Record>(PlaceOf(n).block, file); rc < 0) return rc;
  const std::string bytes = BytesOf<Record>(units);
  if (file.WriteAt(OffsetOf(n, Record::kBytes), bytes) != fs::kOk) return kRecordNotWritten;
  // A network drive may report a failed write only at the close.
  return file.Close() == fs::kOk ? 0 : kRecordNotWritten;
}

template <typename Record>
int WriteText(int32_t n, std::u16string_view text) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  const std::u16string stored = StoredRecordText(text);
  typename Record::Units units;
  if (const int rc = Record::Build(n, stored, units); rc < 0) return rc;
  return Write<Record>(n, units);
}

template <typename Record>
int ReadBlock(int block, std::vector<std::u16string>& texts) {
  texts.clear();
  if (block < 0 || block > kHighestBlock) return kRecordNumberOutOfRange;
  const std::u16string path = PathOf<Record>(block);
  if (!fs::FileExists(path)) return 0;
  // One buffer for every block a thread reads: blocks are of one size, so
  // it is neither grown nor cleared again.
  thread_local std::string bytes;
  if (fs::ReadFile(path, bytes) < 0) return -1;
  texts.reserve(kRecordsPerBlock);
  const size_t whole = std::min<size_t>(bytes.size() / Record::kBytes, kRecordsPerBlock);
  for (size_t slot = 0; slot < whole; ++slot) {
    const auto units = Record::Decode(
        std::span<const char, Record::kBytes>(bytes.data() + slot * Record::kBytes, Record::kBytes));
    texts.push_back(Record::TextOf(units));
  }
  return static_cast<int>(texts.size());
}

}  // namespace

int ReadRecordBlock(RecordKind kind, int block, std::vector<std::u16string>& texts) {
  return kind == RecordKind::kBib ? ReadBlock<BibRecord>(block, texts) : ReadBlock<HoldingRecord>(block, texts);
}

int ReadRecord(RecordKind kind, int32_t n, RecordMemo& memo, const RecordReadForm& form,
               const VariantPairs* variants) {
  return kind == RecordKind::kBib ? Read<BibRecord>(n, memo, form, variants)
                                  : Read<HoldingRecord>(n, memo, form, variants);
}

int ReadBibRecord(int32_t n, RecordMemo& memo, const RecordReadForm& form, const VariantPairs* variants) {
  return Read<BibRecord>(n, memo, form, variants);
}

int ReadHoldingRecord(int32_t n, RecordMemo& memo, const RecordReadForm& form,
                      const VariantPairs* variants) {
  return Read<HoldingRecord>(n, memo, form, variants);
}

RecordWalkReader::RecordWalkReader(RecordKind kind) : kind_(kind), file_(std::make_unique<fs::RecordFile>()) {}

RecordWalkReader::~RecordWalkReader() = default;

int RecordWalkReader::Read(int32_t n, RecordMemo& memo, const RecordReadForm& form, const VariantPairs* variants) {
  return kind_ == RecordKind::kBib ? WalkRead<BibRecord>(*file_, block_, opened_, n, memo, form, variants)
                                   : WalkRead<HoldingRecord>(*file_, block_, opened_, n, memo, form, variants);
}

void RecordWalkReader::Restart() { block_ = -1; }

int WriteBibRecord(int32_t n, std::u16string_view text) { return WriteText<BibRecord>(n, text); }

int WriteHoldingRecord(int32_t n, std::u16string_view text) { return WriteText<HoldingRecord>(n, text); }

int WritePreparedBibRecord(int32_t n, BibRecord::Units& buffer) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  BibRecord::StampHead(n, buffer);
  BibRecord::StampEnd(buffer);
  return Write<BibRecord>(n, buffer);
}

int WritePreparedHoldingRecord(int32_t n, const HoldingRecord::Units& buffer) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  return Write<HoldingRecord>(n, buffer);
}

}  // namespace runtime
