// Reading and writing one catalogue record in its block file at its offset,
// no lock. A reader keeps the block it read last open (looked up again at
// each call, or once per block by a walk reader); a writer opens, writes and
// closes. The program forms of the
// readers and writers are rows of one implementation. Shows nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/catalogue_record.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"
#include "runtime/index/search_key.h"

namespace fs {
class RecordFile;
}

namespace runtime {

// What a program keeps of the record kind it read last.
struct RecordMemo {
  std::u16string memo;     // Mbsyosi / Mlsyosi
  std::u16string current;  // CurrentBibText / CurrentHoldingText
  std::u16string buffer;   // the record's units of the last read
  bool normalise = false;  // the program's variant switch for this kind
};

// Results of a reader; the row is the program's form of the reader.
struct RecordReadForm {
  int read;
  int blockMissing;
  int cannotOpen;
  int shortRead;
  int outOfRange;
  bool clearsBufferFirst;     // buffer cleared before the existence test
  bool normalises;            // applies NormaliseVariants when memo.normalise
  bool spacesToUnderscores;   // memo text with "_" for every U+0020
};

// The search and the default form: 1 read, 0 no block file (memo and
// current text unchanged), -1 cannot open, -2 short read.
inline constexpr RecordReadForm kStandardRead{1, 0, -1, -2, kRecordNumberOutOfRange, false, true, false};
// The holdings catalogue's list dialog: 0 read, -1 missing or cannot open.
inline constexpr RecordReadForm kCatalogueBibRead{0, -1, -1, -2, kRecordNumberOutOfRange, false, false, true};
inline constexpr RecordReadForm kCatalogueHoldingRead{0, -1, -1, -2, kRecordNumberOutOfRange, false, false, false};
// The loan desk and the second converter: 0, -1 missing or out of range,
// -2 cannot open, -3 short read; no normalisation.
inline constexpr RecordReadForm kLoanDeskRead{0, -1, -2, -3, -1, true, false, false};
inline constexpr RecordReadForm kConverter32Read{0, -1, -2, -3, -1, true, false, false};

// Reads record n into the memo as the form says. `variants` serves the
// normalisation step (none when null).
int ReadRecord(RecordKind kind, int32_t n, RecordMemo& memo, const RecordReadForm& form,
               const VariantPairs* variants = nullptr);
int ReadBibRecord(int32_t n, RecordMemo& memo, const RecordReadForm& form = kStandardRead,
                  const VariantPairs* variants = nullptr);
int ReadHoldingRecord(int32_t n, RecordMemo& memo, const RecordReadForm& form = kStandardRead,
                      const VariantPairs* variants = nullptr);

// Reads the records of a walk over the slots of block files, one block
// after another (the web publication's walk). The block's file is looked up
// and opened once, when the walk enters the block, and read whole in one
// read into a buffer the reader keeps for the next block; every record of
// the block is then taken from that buffer. The results and the memo are
// those of ReadRecord. A block file replaced or written while the walk is
// in its block is read afresh by the next walk (a new reader, or after
// Restart). A walk that visits a few records of each block (lookups of
// listed numbers) reads each record by its own positioned read instead,
// through the one handle of its block.
class RecordWalkReader {
 public:
  enum class Reads { kWholeBlocks, kOneRecordEach };
  explicit RecordWalkReader(RecordKind kind, Reads reads = Reads::kWholeBlocks);
  ~RecordWalkReader();
  RecordWalkReader(const RecordWalkReader&) = delete;
  RecordWalkReader& operator=(const RecordWalkReader&) = delete;

  int Read(int32_t n, RecordMemo& memo, const RecordReadForm& form = kStandardRead,
           const VariantPairs* variants = nullptr);
  // The next read looks its block's file up again.
  void Restart();

 private:
  RecordKind kind_;
  Reads reads_;
  std::unique_ptr<fs::RecordFile> file_;
  int block_ = -1;   // the block the walk is in, -1 before the first read
  int opened_ = 0;   // fs::RecordFile::Open's result for that block
  std::unique_ptr<char16_t[]> units_;  // the block read whole
  int slots_ = -1;   // its whole records; -1 when read record by record
};

// The state entries of listed numbers (the new-arrivals lookups) through
// one handle a block: each entry by one positioned read, the block's file
// looked up and opened when the lookups enter another block. The results
// and the entry are GetRecordState's.
class RecordStateWalkReader {
 public:
  RecordStateWalkReader();
  ~RecordStateWalkReader();
  RecordStateWalkReader(const RecordStateWalkReader&) = delete;
  RecordStateWalkReader& operator=(const RecordStateWalkReader&) = delete;

  int Get(int32_t n, RecordStateEntry* entry = nullptr);

 private:
  std::unique_ptr<fs::RecordFile> file_;
  int block_ = -1;
  int opened_ = 0;  // 0 open, 1 no state file, kStateNotOpened
};

// The texts of the whole records of one block file in slot order, read in
// one pass (index builder, holdings lists). The count read; 0 when the block
// file does not exist; -1 when it cannot be read.
int ReadRecordBlock(RecordKind kind, int block, std::vector<std::u16string>& texts);

// The same block read as views into a buffer the reader keeps from block to
// block: the file looked up once, read whole in one read, and no text
// copied (the catalogue's extraction and holdings lists).
class RecordBlockReader {
 public:
  explicit RecordBlockReader(RecordKind kind);
  ~RecordBlockReader();
  RecordBlockReader(const RecordBlockReader&) = delete;
  RecordBlockReader& operator=(const RecordBlockReader&) = delete;

  // ReadRecordBlock's result; Count() whole records are then there (none
  // after a failure).
  int Read(int block);
  int Count() const { return count_; }
  // The text of a slot below Count(): its units up to the first U+0000, or
  // all of them. Stands until the next Read.
  std::u16string_view Text(int slot) const;
  // Asks for the start of a slot's record ahead of its Text (a slot below
  // Count(), else nothing): a walk touches each record of the block first
  // there, and the processor fetches the next ones meanwhile.
  void Prefetch(int slot) const;

 private:
  RecordKind kind_;
  std::unique_ptr<fs::RecordFile> file_;
  std::unique_ptr<char16_t[]> units_;
  int count_ = 0;
};

// Writer results.
inline constexpr int kBlockNotCreated = -1;   // a missing block file cannot be created
inline constexpr int kBlockStillMissing = -2;
inline constexpr int kBlockNotOpened = -3;
inline constexpr int kRecordNotWritten = -4;  // not written whole

// Writes the tagged text (",$v" .. ",$$") as record n; a missing block file
// is first created whole with blank records. U+0020 is stored as U+3000.
// 0, a writer code above, kRecordNumberOutOfRange or kRecordTextTooLong.
int WriteBibRecord(int32_t n, std::u16string_view text);
int WriteHoldingRecord(int32_t n, std::u16string_view text);
// The first converter's forms: the caller assembled the whole record.
// The bibliographic form stamps the head of n and the final CR LF first;
// the holdings form writes the buffer as it stands.
int WritePreparedBibRecord(int32_t n, BibRecord::Units& buffer);
int WritePreparedHoldingRecord(int32_t n, const HoldingRecord::Units& buffer);

}  // namespace runtime
