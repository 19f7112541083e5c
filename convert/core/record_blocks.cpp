/*
 * Routes each record by its number to a block and a slot, and writes it either into a block image
 * in memory or through an open file. Text becomes units, units become bytes, and Write looks in
 * held_ before open_, starting a new image when the block file is not found. Both lists keep the
 * block used last in front and give up the one at the back. Failures that surface after the call
 * they belong to gather in late_, and only Flush hands them out.
 */
#include "convert/core/record_blocks.h"

#include <algorithm>
#include <span>

#include "platform/fs/durability.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_address.h"
#include "runtime/files/tagged_fields.h"

namespace convert {

namespace {

template <typename Record>
std::string RecordBytes(const typename Record::Units& units) {
  std::string bytes(Record::kBytes, '\0');
  Record::Encode(units, std::span<char, Record::kBytes>(bytes.data(), Record::kBytes));
  return bytes;
}

std::u16string_view FolderOf(runtime::RecordKind kind) {
  return kind == runtime::RecordKind::kBib ? runtime::BibRecord::kFolder : runtime::HoldingRecord::kFolder;
}

}  // namespace

// At least one block must be allowed: with 0, Write would take held_.back() of an empty list.
RecordBlocks::RecordBlocks(runtime::RecordKind kind, size_t held)
    : kind_(kind),
      recordBytes_(kind == runtime::RecordKind::kBib ? runtime::BibRecord::kBytes : runtime::HoldingRecord::kBytes),
      most_(std::max<size_t>(1, held)) {}

// The code of this last Flush is lost, so a caller that needs it calls Flush first; the lists are
// then empty and this call returns 0.
RecordBlocks::~RecordBlocks() { (void)Flush(); }

// The blank record of every slot: only the heads differ.
std::string RecordBlocks::BlankBlock(int block) const {
  const int32_t first = runtime::NumberAt(block, 0);
  const std::string blank = kind_ == runtime::RecordKind::kBib
                                ? RecordBytes<runtime::BibRecord>(runtime::BibRecord::Blank(first))
                                : RecordBytes<runtime::HoldingRecord>(runtime::HoldingRecord::Blank(first));
  std::string bytes;
  bytes.reserve(recordBytes_ * runtime::kRecordsPerBlock);
  runtime::BibRecord::Units head{};
  for (int slot = 0; slot < runtime::kRecordsPerBlock; ++slot) {
    const size_t at = bytes.size();
    bytes += blank;
    // The head is stamped per slot in BibRecord's layout for both kinds, and its units go out low
    // byte first: 0x0031 becomes the bytes 31 00.
    runtime::BibRecord::StampHead(runtime::NumberAt(block, slot), head);
    for (int i = 0; i < runtime::BibRecord::kHeadUnits; ++i) {
      bytes[at + 2 * i] = static_cast<char>(head[i] & 0xFF);
      bytes[at + 2 * i + 1] = static_cast<char>(head[i] >> 8);
    }
  }
  return bytes;
}

// Keeps the first failure since the last Flush; later ones, such as the failed sync of a block
// that could not be created, do not replace it.
void RecordBlocks::Note(int rc) {
  if (rc != 0 && late_ == 0) late_ = rc;
}

// A block another writer created meanwhile keeps its other records: only
// the slots this run wrote go into it.
int RecordBlocks::Settle(Held& h) {
  const std::u16string path = runtime::BlockFilePath(kind_, h.block);
  touched_.insert(h.block);
  const int created = fs::CreateExclusive(path, h.bytes);
  if (created == fs::kOk) {
    created_ = true;
    return 0;
  }
  if (created != fs::kExists) return runtime::kBlockNotCreated;
  fs::RecordFile file;
  if (file.Open(path, true) != fs::kOk) return runtime::kBlockNotOpened;
  for (size_t slot = 0; slot < h.written.size(); ++slot) {
    if (!h.written[slot]) continue;
    const std::string_view record = std::string_view(h.bytes).substr(slot * recordBytes_, recordBytes_);
    if (file.WriteAt(static_cast<int64_t>(slot * recordBytes_), record) != fs::kOk) return runtime::kRecordNotWritten;
  }
  return file.Close() == fs::kOk ? 0 : runtime::kRecordNotWritten;
}

// The slot of a block in memory, marked written; nullptr for any other.
char* RecordBlocks::HeldSlot(int32_t n) {
  const runtime::RecordPlace place = runtime::PlaceOf(n);
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->block != place.block) continue;
    it->written[static_cast<size_t>(place.slot)] = true;
    // The splice moves the list node without copying the block, so the block becomes the front one
    // and the returned pointer stays good until that block is dropped.
    held_.splice(held_.begin(), held_, it);
    return held_.front().bytes.data() + static_cast<size_t>(place.slot) * recordBytes_;
  }
  return nullptr;
}

// The bytes must be exactly one record long: the copy and WriteAt both take their whole length,
// and a longer one would run into the next slot.
int RecordBlocks::Write(int32_t n, std::string_view bytes) {
  if (!runtime::IsRegistrationNumber(n)) return runtime::kRecordNumberOutOfRange;
  // Memory comes first because a held block had no file when it was started; going to the files
  // again could start a second image of it.
  if (char* slot = HeldSlot(n)) {
    std::copy(bytes.begin(), bytes.end(), slot);
    return 0;
  }
  const runtime::RecordPlace place = runtime::PlaceOf(n);
  const size_t at = static_cast<size_t>(place.slot) * recordBytes_;
  auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.block == place.block; });
  if (it == open_.end()) {
    open_.emplace_front(place.block);
    const int opened = open_.front().file.Open(runtime::BlockFilePath(kind_, place.block), true);
    if (opened == fs::kNotFound) {
      open_.pop_front();
      // As the runtime writer: a block cannot be made without its folder.
      if (!fs::DirectoryExists(FolderOf(kind_))) return runtime::kBlockNotCreated;
      // The image unused for longest is settled to make room; its failure belongs to earlier
      // records, so it goes to late_ and not into this call's result.
      if (held_.size() >= most_) {
        Note(Settle(held_.back()));
        held_.pop_back();
      }
      held_.push_front({place.block, BlankBlock(place.block), std::vector<bool>(runtime::kRecordsPerBlock, false)});
      std::copy(bytes.begin(), bytes.end(), held_.front().bytes.begin() + static_cast<std::ptrdiff_t>(at));
      held_.front().written[static_cast<size_t>(place.slot)] = true;
      return 0;
    }
    if (opened != fs::kOk) {
      open_.pop_front();
      return runtime::kBlockNotOpened;
    }
    // Checked with the new file already in front, so for a moment most_ + 1 files are open: the
    // fifth, with the default of 4.
    if (open_.size() > most_) {
      // A network drive may report a failed write only at the close.
      if (open_.back().file.Close() != fs::kOk) Note(runtime::kRecordNotWritten);
      open_.pop_back();
    }
    it = open_.begin();
  } else {
    open_.splice(open_.begin(), open_, it);
  }
  touched_.insert(place.block);
  return it->file.WriteAt(static_cast<int64_t>(at), bytes) == fs::kOk ? 0 : runtime::kRecordNotWritten;
}

template <typename Record>
int RecordBlocks::WriteUnits(int32_t n, const typename Record::Units& units) {
  // A slot in memory takes the bytes straight from the units.
  if (!runtime::IsRegistrationNumber(n)) return runtime::kRecordNumberOutOfRange;
  if (char* slot = HeldSlot(n)) {
    Record::Encode(units, std::span<char, Record::kBytes>(slot, Record::kBytes));
    return 0;
  }
  buffer_.resize(Record::kBytes);
  Record::Encode(units, std::span<char, Record::kBytes>(buffer_.data(), Record::kBytes));
  return Write(n, buffer_);
}

// Only for an object of kind kBib: slots are spaced by recordBytes_, while the encoder writes
// BibRecord::kBytes.
int RecordBlocks::WriteBib(int32_t n, const runtime::BibRecord::Units& units) {
  return WriteUnits<runtime::BibRecord>(n, units);
}

int RecordBlocks::WriteHolding(int32_t n, const runtime::HoldingRecord::Units& units) {
  return WriteUnits<runtime::HoldingRecord>(n, units);
}

template <typename Record>
int RecordBlocks::WriteText(int32_t n, std::u16string_view text) {
  if (!runtime::IsRegistrationNumber(n)) return runtime::kRecordNumberOutOfRange;
  typename Record::Units units;
  // A text already in its stored form (the steps assemble theirs so) is
  // taken as it stands: StoredRecordText would give it back unchanged.
  const bool stored = std::none_of(text.begin(), text.end(), [](char16_t ch) { return ch <= u' '; });
  const int rc = stored ? Record::Build(n, text, units) : Record::Build(n, runtime::StoredRecordText(text), units);
  if (rc < 0) return rc;
  return WriteUnits<Record>(n, units);
}

int RecordBlocks::WriteBibText(int32_t n, std::u16string_view text) {
  return WriteText<runtime::BibRecord>(n, text);
}

int RecordBlocks::WriteHoldingText(int32_t n, std::u16string_view text) {
  return WriteText<runtime::HoldingRecord>(n, text);
}

int RecordBlocks::Flush() {
  // Held blocks go first, since Settle adds to touched_ and created_, which the syncs below read.
  for (Held& h : held_) Note(Settle(h));
  held_.clear();
  for (Open& o : open_)
    if (o.file.Close() != fs::kOk) Note(runtime::kRecordNotWritten);
  open_.clear();
  // Written in place, the records reach the disk only with a sync of their
  // own; a power cut must not leave the marker over the old records.
  for (int block : touched_)
    if (fs::SyncFile(runtime::BlockFilePath(kind_, block)) != fs::kOk) Note(runtime::kRecordNotWritten);
  if (created_ && fs::SyncFolder(FolderOf(kind_)) != fs::kOk) Note(runtime::kRecordNotWritten);
  touched_.clear();
  created_ = false;
  const int rc = late_;
  late_ = 0;
  return rc;
}

StepResult FinishBibliographicStep(StepContext& c, RecordBlocks& bibBlocks, RecordBlocks& holdingBlocks,
                                   const runtime::ControlRecord& control, bool failed) {
  // Both objects are flushed even when the first one fails, and before the control record, so that
  // its count follows the records it counts. A late code outranks the failed flag in the result:
  // without one, a failure gives -1 and a clean end 0.
  int late = 0;
  for (RecordBlocks* blocks : {&bibBlocks, &holdingBlocks})
    if (const int rc = blocks->Flush(); rc != 0 && late == 0) late = rc;
  c.log(u"　　・変換書誌データ数=" + text::IntToText(control.recordCount));
  c.log(u"　　・蔵書基礎データ記録");
  if (runtime::WriteControlRecord(control) != 0) {
    c.log(u"　　　成功失敗");
    failed = true;
  } else {
    c.log(u"　　　成功記録");
  }
  c.log(u"◆書誌データコンバート終了");
  if (late != 0) return {late, true};
  return {failed ? -1 : 0, failed};
}

}  // namespace convert
