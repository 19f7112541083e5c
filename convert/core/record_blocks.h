// The converters' writes of this version's catalogue records, many in a
// run: a block file that is not there yet is assembled in memory and
// created whole, with blank records in the slots the run does not write;
// a block that is there gets each record at its offset through a handle
// kept open. The bytes of every record are those of the runtime writers.
// Flush makes every block written durable (its data, and the folder of a
// block created) before it returns, so the step's marker never stands on
// records the disk does not hold yet.
#pragma once
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/steps.h"
#include "platform/fs/files.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/control_record.h"

namespace convert {

class RecordBlocks {
 public:
  // At most `held` blocks in memory and as many files open.
  explicit RecordBlocks(runtime::RecordKind kind, size_t held = 4);
  ~RecordBlocks();
  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;

  // The record of n, `bytes` of the kind's record size: 0, or the codes of
  // the runtime writers (kRecordNumberOutOfRange, kBlockNotCreated for a
  // block whose folder is missing, kBlockNotOpened, kRecordNotWritten). A
  // block held in memory reports its failures at Flush.
  int Write(int32_t n, std::string_view bytes);
  int WriteBib(int32_t n, const runtime::BibRecord::Units& units);
  int WriteHolding(int32_t n, const runtime::HoldingRecord::Units& units);
  // As runtime::WriteBibRecord and WriteHoldingRecord: the tagged text
  // stored (U+0020 as U+3000), kRecordTextTooLong for one that does not fit.
  int WriteBibText(int32_t n, std::u16string_view text);
  int WriteHoldingText(int32_t n, std::u16string_view text);

  // Creates every held block, closes the files and syncs each block written
  // since the last Flush: 0, or the first code of a block not created or a
  // record not written (kRecordNotWritten also for a failed sync).
  int Flush();

 private:
  struct Held {
    int block;
    std::string bytes;
    std::vector<bool> written;
  };
  struct Open {
    explicit Open(int b) : block(b) {}
    int block;
    fs::RecordFile file;
  };
  template <typename Record>
  int WriteText(int32_t n, std::u16string_view text);
  template <typename Record>
  int WriteUnits(int32_t n, const typename Record::Units& units);
  int Settle(Held& held);
  char* HeldSlot(int32_t n);
  void Note(int rc);
  std::string BlankBlock(int block) const;

  runtime::RecordKind kind_;
  size_t recordBytes_;
  size_t most_;
  std::list<Held> held_;  // most recent first
  std::list<Open> open_;
  int late_ = 0;
  std::set<int> touched_;  // blocks written since the last Flush
  bool created_ = false;   // one of them made by this run
  std::string buffer_;  // one record's bytes
};

// The end of either version's bibliographic step: the blocks still held
// are created (one that cannot be fails the step with its code), then the
// control record is written and the step's closing lines logged.
StepResult FinishBibliographicStep(StepContext& c, RecordBlocks& bibBlocks, RecordBlocks& holdingBlocks,
                                   const runtime::ControlRecord& control, bool failed);

}  // namespace convert
