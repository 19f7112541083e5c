// The V4 lending data: the lending states of the books on loan or
// reserved (KASI_<f>), the yearly counters (kasiinfo.<y>), the students'
// borrower records and the monthly lending records (KIROKU-B), their
// inspection counts and their conversion into this version's loan states,
// school counters, borrower records and loan histories.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/core/steps.h"
#include "platform/fs/write_batch.h"
#include "loans/circulation/circulation_records.h"
#include "runtime/records/book_loan_state.h"

namespace convert::v4 {

// One 32-byte record of \BXGYO\KASIDASI\KASI_<f>, as read.
struct V4LendingState {
  static constexpr int kSize = 32;
  std::string bytes = std::string(kSize, '\0');

  bool OnLoan() const { return static_cast<int8_t>(bytes[0]) > 0; }
  bool Reserved() const { return static_cast<int8_t>(bytes[1]) > 0; }
  // The loan state it becomes: the five numbers at 8..27 at 0..19, the
  // copy group and number, the flags and the two bytes at 2 and 3. The
  // loan flag is byte 0; the reservation byte 6, or byte 1 (the one the
  // inspection counts) when byte 6 is 0.
  runtime::BookLoanState LoanState() const;
};

// Reads record b of KASI_<f>, each file read whole once and kept for the
// reader's life, in whatever order the keys come.
class V4LendingStateReader {
 public:
  V4LendingStateReader();
  ~V4LendingStateReader();
  // 0 read; -1 no file, -2 it cannot be opened, -3 no whole record b.
  int Read(int32_t f, int32_t b, V4LendingState& record);
  // Whole-file reads made so far.
  int64_t FileReads() const { return reads_; }

 private:
  struct Open;
  std::unique_ptr<Open> open_;
  int64_t reads_ = 0;
};

// The inspection's read: with loadOnly 0 a record read adds to the books
// on loan and reserved, and its key f x 1000 + b joins LBkasizfzd when it
// is either.
int ReadV4LendingState(RunState& state, V4LendingStateReader& reader, int32_t f, int32_t b, int32_t loadOnly,
                       V4LendingState& record);

// kasiinfo.<y> (2416 bytes or more) as the 808-byte school counters.
loans::LoanCounters LoanCountersOf(std::string_view v4Info);

// The number of reads of at most `maxBytes` that a C-runtime line reader
// makes until it meets the end of `bytes`: each read ends after a line
// feed or with the bytes it may take, so text ending with a line end, and
// an empty file, count one more read.
int32_t CountLineReads(std::string_view bytes, size_t maxBytes = 399);

// Inspection counts.
int32_t CountStudentUsers(const RunState& state);
// -2 at once for a month file there that cannot be read.
int32_t CountLendingRecordLines(const RunState& state);

// What the history lines read: the class group of a registration number
// and a student's grade and class, each looked up once per step.
class LendingRecordLookups {
 public:
  explicit LendingRecordLookups(int32_t lastRegistration);
  ~LendingRecordLookups();
  // 0..127 from the record state, 10 where there is none (also for a state
  // file that cannot be opened).
  int ClassGroup(std::u16string_view numberText);
  // "0" for what the borrower record does not give.
  void GradeClass(const std::u16string& userId, std::u16string& grade, std::u16string& classText);
  // The same as views into the cache, valid as long as the lookups.
  std::pair<std::u16string_view, std::u16string_view> GradeClassOf(std::u16string_view userId);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// One month file's lines of exactly four fields (a leading byte-order
// mark dropped) as history lines, in `lines` (cleared first); each line
// read advances `progress`. The count, -1 no file, -2 it cannot be read.
int ReadV4LendingRecords(std::u16string_view path, LendingRecordLookups& lookups,
                         std::vector<loans::LoanHistoryLine>& lines, const std::function<void()>& progress);

StepResult ConvertLendingData(StepContext& c);
// The records of one folder S<yy>: the number rewritten; `failed` set for
// a record there that could not be read or written.
int32_t ConvertUserFolder(StepContext& c, fs::WriteBatch& batch, int32_t base, std::u16string_view yearGroup, std::u16string_view folder,
                          bool& failed, int32_t& done);
StepResult ConvertUsers(StepContext& c);
StepResult ConvertLendingRecords(StepContext& c);

}  // namespace convert::v4
