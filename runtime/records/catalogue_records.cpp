#include "runtime/records/catalogue_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <span>
#include <string>

#include "platform/fs/files.h"
#include "runtime/files/tagged_fields.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The path of a block, kept for the next read of the same block.
template <typename Record>
const std::u16string& CachedPathOf(int block) {
  thread_local int cached = -1;
  thread_local std::u16string path;
  if (block != cached) {
    path = PathOf<Record>(block);
    cached = block;
  }
  return path;
}

// The block file a thread read last stays open: the searches and the lists
// read thousands of records one by one, mostly from a few blocks. Each read
// still looks the name up, so a block replaced meanwhile is opened afresh.
template <typename Record>
fs::RecordFile& ReadHandle() {
  thread_local fs::RecordFile file;
  return file;
}

// The file holds UTF-16LE: on a little-endian host the bytes read are the units.
void ToHostOrder(char16_t* units, size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (size_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
  } else {
    (void)units;
    (void)count;
  }
}

// The units before the first U+0000 of a record, or all of them. Eight at
// a time: the walks look for the end of a hundred thousand texts.
size_t UnitsBeforeZero(const char16_t* units, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)); mask != 0)
      return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
  }
#endif
  for (; i < count; ++i)
    if (units[i] == u'\0') return i;
  return count;
}

// The memo's texts of a record read whole into memo.buffer: the units up to
// the first U+0000, then only the steps the form asks for.
int TakeRecord(RecordMemo& memo, const RecordReadForm& form, const VariantPairs* variants) {
  memo.memo.assign(memo.buffer, 0, UnitsBeforeZero(memo.buffer.data(), memo.buffer.size()));
  if (form.spacesToUnderscores) std::replace(memo.memo.begin(), memo.memo.end(), u' ', u'_');
  if (form.normalises && memo.normalise && variants != nullptr) {
    memo.current = NormaliseVariants(*variants, memo.memo);
  } else {
    memo.current = memo.memo;
  }
  return form.read;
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
  ToHostOrder(memo.buffer.data(), memo.buffer.size());
  return TakeRecord(memo, form, variants);
}

template <typename Record>
int Read(int32_t n, RecordMemo& memo, const RecordReadForm& form, const VariantPairs* variants) {
  if (form.clearsBufferFirst) memo.buffer.assign(Record::kUnits, u'\0');
  if (!IsRegistrationNumber(n)) return form.outOfRange;
  fs::RecordFile& file = ReadHandle<Record>();
  const int opened = file.Open(CachedPathOf<Record>(PlaceOf(n).block));
  return ReadOpened<Record>(file, opened, n, memo, form, variants);
}

// The whole records of an open block file by one read into `units` (room
// for a full block): the bytes read, or a negative fs code.
template <typename Record>
int ReadWholeBlock(const fs::RecordFile& file, char16_t* units) {
  const int got = file.ReadInto(
      0, std::span<char>(reinterpret_cast<char*>(units), static_cast<size_t>(kRecordsPerBlock) * Record::kBytes));
  if (got > 0) ToHostOrder(units, static_cast<size_t>(got) / 2);
  return got;
}

template <typename Record>
std::unique_ptr<char16_t[]> BlockRoom() {
  return std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(kRecordsPerBlock) * Record::kUnits);
}

// What a walk reader keeps of the block it is in.
struct WalkPlace {
  fs::RecordFile& file;
  int& block;
  int& opened;
  std::unique_ptr<char16_t[]>& units;
  int& slots;
};

// A walk reader's read: the block's file is looked up only when the walk
// enters another block, and then read whole unless the walk reads record
// by record. A block whose whole read fails leaves its records to their own
// reads, which tell a failed read from a short one as before.
template <typename Record>
int WalkRead(WalkPlace at, bool whole, int32_t n, RecordMemo& memo, const RecordReadForm& form,
             const VariantPairs* variants) {
  if (form.clearsBufferFirst) memo.buffer.assign(Record::kUnits, u'\0');
  if (!IsRegistrationNumber(n)) return form.outOfRange;
  const RecordPlace place = PlaceOf(n);
  if (place.block != at.block) {
    at.opened = at.file.Open(PathOf<Record>(place.block));
    at.block = place.block;
    at.slots = -1;
    if (whole && at.opened == fs::kOk) {
      if (!at.units) at.units = BlockRoom<Record>();
      if (const int got = ReadWholeBlock<Record>(at.file, at.units.get()); got >= 0) at.slots = got / Record::kBytes;
    }
  }
  if (at.slots < 0) return ReadOpened<Record>(at.file, at.opened, n, memo, form, variants);
  if (place.slot >= at.slots) {
    memo.buffer.assign(Record::kUnits, u'\0');
    return form.shortRead;
  }
  memo.buffer.assign(at.units.get() + static_cast<size_t>(place.slot) * Record::kUnits, Record::kUnits);
  return TakeRecord(memo, form, variants);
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

}  // namespace

int ReadRecordBlock(RecordKind kind, int block, std::vector<std::u16string>& texts) {
  texts.clear();
  // One buffer for every block a thread reads of a kind: blocks are of one
  // size, so it is neither grown nor cleared again.
  thread_local RecordBlockReader bibs(RecordKind::kBib), holdings(RecordKind::kHolding);
  RecordBlockReader& reader = kind == RecordKind::kBib ? bibs : holdings;
  const int count = reader.Read(block);
  if (count <= 0) return count;
  texts.reserve(static_cast<size_t>(count));
  for (int slot = 0; slot < count; ++slot) texts.emplace_back(reader.Text(slot));
  return count;
}

RecordBlockReader::RecordBlockReader(RecordKind kind) : kind_(kind), file_(std::make_unique<fs::RecordFile>()) {}

RecordBlockReader::~RecordBlockReader() = default;

int RecordBlockReader::Read(int block) {
  count_ = 0;
  if (block < 0 || block > kHighestBlock) return kRecordNumberOutOfRange;
  const std::u16string path = BlockFilePath(kind_, block);
  const int opened = file_->Open(path);
  // A folder under the name is no block file, as fs::FileExists sees it.
  if (opened == fs::kNotFound) return 0;
  if (opened < 0) return fs::FileExists(path) ? -1 : 0;
  const bool bib = kind_ == RecordKind::kBib;
  if (!units_) units_ = bib ? BlockRoom<BibRecord>() : BlockRoom<HoldingRecord>();
  const int got = bib ? ReadWholeBlock<BibRecord>(*file_, units_.get()) : ReadWholeBlock<HoldingRecord>(*file_, units_.get());
  // The block is in the buffer: the file is not kept open for the next.
  (void)file_->Close();
  if (got < 0) return -1;
  count_ = got / (bib ? BibRecord::kBytes : HoldingRecord::kBytes);
  return count_;
}

std::u16string_view RecordBlockReader::Text(int slot) const {
  if (slot < 0 || slot >= count_) return {};
  const size_t units = kind_ == RecordKind::kBib ? BibRecord::kUnits : HoldingRecord::kUnits;
  const char16_t* record = units_.get() + static_cast<size_t>(slot) * units;
  return {record, UnitsBeforeZero(record, units)};
}

void RecordBlockReader::Prefetch(int slot) const {
  if (slot < 0 || slot >= count_) return;
  const size_t units = kind_ == RecordKind::kBib ? BibRecord::kUnits : HoldingRecord::kUnits;
  const char16_t* record = units_.get() + static_cast<size_t>(slot) * units;
  // The first lines of the record, where its text lies.
  for (size_t line = 0; line < 4 && line * 32 < units; ++line) __builtin_prefetch(record + line * 32);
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

RecordWalkReader::RecordWalkReader(RecordKind kind, Reads reads)
    : kind_(kind), reads_(reads), file_(std::make_unique<fs::RecordFile>()) {}

RecordWalkReader::~RecordWalkReader() = default;

int RecordWalkReader::Read(int32_t n, RecordMemo& memo, const RecordReadForm& form, const VariantPairs* variants) {
  const WalkPlace at{*file_, block_, opened_, units_, slots_};
  const bool whole = reads_ == Reads::kWholeBlocks;
  return kind_ == RecordKind::kBib ? WalkRead<BibRecord>(at, whole, n, memo, form, variants)
                                   : WalkRead<HoldingRecord>(at, whole, n, memo, form, variants);
}

void RecordWalkReader::Restart() { block_ = -1; }

RecordStateWalkReader::RecordStateWalkReader() : file_(std::make_unique<fs::RecordFile>()) {}

RecordStateWalkReader::~RecordStateWalkReader() = default;

int RecordStateWalkReader::Get(int32_t n, RecordStateEntry* entry) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  if (const int block = PlaceOf(n).block; block != block_) {
    block_ = block;
    const std::u16string path = RecordStateFilePath(block);
    const int rc = file_->Open(path);
    // No state file (or a folder under its name) holds no record.
    opened_ = rc == fs::kOk ? 0 : rc == fs::kNotFound || !fs::FileExists(path) ? 1 : kStateNotOpened;
  }
  if (opened_ == 1) return 0;
  if (opened_ < 0) return opened_;
  std::array<char, RecordStateEntry::kSize> bytes{};
  const int got = file_->ReadInto(OffsetOf(n, RecordStateEntry::kSize), bytes);
  if (got < 0 && got != fs::kIoError) return kStateNotOpened;
  if (got < RecordStateEntry::kSize) return kStateShort;
  const RecordStateEntry read = RecordStateEntry::Decode(bytes);
  if (entry != nullptr) *entry = read;
  if (read.registrationNumber != n) return kStateOtherNumber;
  if (read.status == 4) return kStateDeleted;
  return read.status != 0 ? 1 : 0;
}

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
