/*
 * Loads the control record into a ControlState and writes a ControlRecord back to the same file.
 * ReadControlRecord ends in one of several ways, for a missing, unopenable, short or good file,
 * and the form's flags decide what happens to a missing file and which fields a good read sets.
 * Decode and Encode use the same offsets, so a written record reads back with the same three
 * fields.
 */
#include "runtime/records/control_record.h"

#include <algorithm>
#include <string>

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "runtime/files/little_endian.h"

namespace runtime {

ControlRecord ControlRecord::Decode(std::span<const char, kSize> bytes) {
  ControlRecord r;
  r.recordCount = le::I32(bytes, kRecordCountAt);
  r.lastRegistrationNumber = le::I32(bytes, kLastRegistrationNumberAt);
  r.highestBlockIndex = le::I32(bytes, kHighestBlockIndexAt);
  return r;
}

void ControlRecord::Encode(std::span<char, kSize> bytes) const {
  // Clears whatever the caller's buffer held, so the bytes after the three fields go out as zero.
  std::fill(bytes.begin(), bytes.end(), '\0');
  le::PutI32(bytes, kRecordCountAt, recordCount);
  le::PutI32(bytes, kLastRegistrationNumberAt, lastRegistrationNumber);
  le::PutI32(bytes, kHighestBlockIndexAt, highestBlockIndex);
}

int ReadControlRecord(ControlState& state, const ControlReadForm& form) {
  if (!fs::FileExists(kControlRecordFile)) {
    if (!form.createsWhenMissing) {
      state.highestBlockIndex = 999;
      if (form.clearsLabelWhenMissing) {
        state.lastRegistrationNumber = 0;
        state.lastNumberLabel.clear();
        state.lastNumberTag = 0;
      }
      return kControlMissing;
    }
    // The fields are those of the empty record whether or not it can be made.
    state.recordCount = 0;
    state.lastRegistrationNumber = 0;
    state.highestBlockIndex = 999;
    const std::string zeros(ControlRecord::kSize, '\0');
    const int rc = fs::CreateExclusive(kControlRecordFile, zeros);
    // kExists is no failure here, since the file is then present; the second existence test
    // decides.
    if ((rc < 0 && rc != fs::kExists) || !fs::FileExists(kControlRecordFile)) return kControlMissing;
    state.lastNumberLabel = u"0";
    return 0;
  }
  std::string bytes;
  const int got = fs::ReadAt(kControlRecordFile, 0, ControlRecord::kSize, bytes);
  // kIoError passes this test and, being below kSize, is reported as kControlShort by the next
  // one. Both failures leave the count, last number and label from the earlier read in place.
  if (got < 0 && got != fs::kIoError) {
    state.highestBlockIndex = 999;
    return kControlNotOpened;
  }
  if (got < ControlRecord::kSize || bytes.size() < static_cast<size_t>(ControlRecord::kSize)) {
    state.highestBlockIndex = 999;
    return kControlShort;
  }
  const ControlRecord r =
      ControlRecord::Decode(std::span<const char, ControlRecord::kSize>(bytes.data(), ControlRecord::kSize));
  // A form without this flag leaves the caller's earlier count standing.
  if (form.keepsRecordCount) state.recordCount = r.recordCount;
  state.lastRegistrationNumber = r.lastRegistrationNumber;
  // A damaged record must not send a block loop past block 999.
  state.highestBlockIndex = std::clamp(r.highestBlockIndex, 0, 999);
  // The label shows the number as stored, with no clamping, unlike the block index: a stored index
  // of 5000 becomes 999 and -3 becomes 0.
  state.lastNumberLabel = text::IntToText(r.lastRegistrationNumber);
  if (form.tagsLabel) state.lastNumberTag = r.lastRegistrationNumber;
  return 0;
}

int WriteControlRecord(const ControlRecord& record) {
  std::string bytes(ControlRecord::kSize, '\0');
  record.Encode(std::span<char, ControlRecord::kSize>(bytes.data(), ControlRecord::kSize));
  return fs::WriteFile(kControlRecordFile, bytes);
}

}  // namespace runtime
