/*
 * Turns an ascending list of record numbers into as few file reads as possible and hands the
 * result for each number to a callback. The reader splits the list by block file, then splits each
 * block's numbers into runs of close neighbours, and cuts the single records out of one shared
 * buffer. The state reader is a client of this: its callback decodes each entry and maps read
 * codes to record states.
 */
#include "search/skensaku/hit_records.h"

#include <vector>

#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"

namespace search::skensaku {
namespace {

// Records this far apart are still read in one go: the bytes between cost
// less than another read.
constexpr int64_t kGapBytes = 16 * 1024;
// A read of at most this much: a whole block at once would take a fresh
// buffer from the system (and its page faults) for every block.
constexpr int64_t kMaxRunBytes = 64 * 1024;

}  // namespace

RecordRunReader::RecordRunReader(std::u16string_view folder, std::u16string_view prefix, int recordBytes)
    : folder_(folder), prefix_(prefix), recordBytes_(recordBytes) {}

void RecordRunReader::Read(std::span<const int32_t> numbers,
                           const std::function<void(size_t, int, std::string_view)>& take) {
  for (size_t i = 0; i < numbers.size();) {
    if (!runtime::IsRegistrationNumber(numbers[i])) {
      take(i, runtime::kRecordNumberOutOfRange, {});
      ++i;
      continue;
    }
    const int block = runtime::PlaceOf(numbers[i]).block;
    size_t end = i + 1;
    // The list is ascending, so the numbers of one block stand side by side and one open serves
    // them all.
    while (end < numbers.size() && runtime::IsRegistrationNumber(numbers[end]) &&
           runtime::PlaceOf(numbers[end]).block == block)
      ++end;
    const int opened = file_.Open(runtime::BlockPath(folder_, prefix_, block));
    if (opened < 0) {
      for (size_t k = i; k < end; ++k) take(k, opened == fs::kNotFound ? kRunNoBlock : kRunCannotOpen, {});
      i = end;
      continue;
    }
    for (size_t k = i; k < end;) {
      size_t stop = k + 1;
      // With records of 1000 bytes, 5 and 20 share a read (14000 bytes between them), while 5 and
      // 23 do not (17000). A repeated number gives a negative gap and stays in the run.
      while (stop < end && (int64_t(numbers[stop]) - numbers[stop - 1] - 1) * recordBytes_ <= kGapBytes &&
             (int64_t(numbers[stop]) - numbers[k] + 1) * recordBytes_ <= kMaxRunBytes)
        ++stop;
      ReadRun(numbers.subspan(k, stop - k), k, take);
      k = stop;
    }
    i = end;
  }
}

void RecordRunReader::ReadRun(std::span<const int32_t> run, size_t first,
                              const std::function<void(size_t, int, std::string_view)>& take) {
  const int64_t from = runtime::OffsetOf(run.front(), recordBytes_);
  const int64_t size = runtime::OffsetOf(run.back(), recordBytes_) + recordBytes_ - from;
  const int got = file_.ReadAt(from, size, bytes_);
  // A run of one that fails again goes on to the loop below and is reported as kRunShort, so the
  // recursion is one level deep.
  if (got == fs::kIoError && run.size() > 1) {
    // Failed part-way: each record on its own, as a single read sees it.
    for (size_t k = 0; k < run.size(); ++k) ReadRun(run.subspan(k, 1), first + k, take);
    return;
  }
  for (size_t k = 0; k < run.size(); ++k) {
    if (got < 0 && got != fs::kIoError) {
      take(first + k, kRunCannotOpen, {});
      continue;
    }
    // The offset is relative to the start of the run. After a short read the records wholly inside
    // the buffer still count as read. The view handed out points into bytes_, which the next read
    // refills, so the callback must decode or copy it at once.
    const int64_t at = runtime::OffsetOf(run[k], recordBytes_) - from;
    if (got < 0 || at + recordBytes_ > int64_t(bytes_.size()))
      take(first + k, kRunShort, {});
    else
      take(first + k, kRunRead, std::string_view(bytes_).substr(size_t(at), size_t(recordBytes_)));
  }
}

void ReadRecordStates(std::span<const int32_t> numbers, std::vector<int>& states) {
  using Entry = runtime::RecordStateEntry;
  states.assign(numbers.size(), 0);
  RecordRunReader reader(runtime::kRecordStateFolder, runtime::kRecordStateFilePrefix, Entry::kSize);
  reader.Read(numbers, [&](size_t i, int code, std::string_view bytes) {
    switch (code) {
      case kRunRead: {
        const Entry e = Entry::Decode(std::span<const char, Entry::kSize>(bytes.data(), Entry::kSize));
        // The number stored in the entry is compared first, since the status of another record's
        // entry says nothing about this one.
        states[i] = e.registrationNumber != numbers[i] ? runtime::kStateOtherNumber
                    : e.status == 4                    ? runtime::kStateDeleted
                    : e.status != 0                    ? 1
                                                       : 0;
        break;
      }
      case kRunNoBlock: states[i] = 0; break;
      case kRunCannotOpen: states[i] = runtime::kStateNotOpened; break;
      case kRunShort: states[i] = runtime::kStateShort; break;
      default: states[i] = code; break;
    }
  });
}

}  // namespace search::skensaku
