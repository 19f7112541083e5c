/*
 * Reads single entries from the record state block files and reports what they say about a
 * registration number. GetRecordState and GetRecordClassGroup check the number first, then share
 * ReadEntry, which finds the block file, reads one entry at its offset and decodes it; each maps
 * the shared result to its own codes. ClampedValues is a separate step for callers that want
 * values forced into range, and ListRecordStateFiles reports which block files exist.
 */
#include "runtime/records/record_state.h"

#include <algorithm>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "runtime/files/little_endian.h"
#include "runtime/records/record_address.h"

namespace runtime {

namespace {

int Within(int v, int lo, int hi, int otherwise) { return v >= lo && v <= hi ? v : otherwise; }

// Reads n's entry: 0, kStateNotOpened, kStateShort, or 1 when the file is missing.
int ReadEntry(int32_t n, RecordStateEntry& entry) {
  // PlaceOf and OffsetOf only make sense for a number in range, so callers must have passed
  // IsRegistrationNumber before coming here.
  const std::u16string path = RecordStateFilePath(PlaceOf(n).block);
  if (!fs::FileExists(path)) return 1;
  std::string bytes;
  const int got = fs::ReadAt(path, OffsetOf(n, RecordStateEntry::kSize), RecordStateEntry::kSize, bytes);
  // An I/O error is not counted as a failure to open; it falls through to the next test and is
  // reported as kStateShort.
  if (got < 0 && got != fs::kIoError) return kStateNotOpened;
  if (got < RecordStateEntry::kSize || bytes.size() < static_cast<size_t>(RecordStateEntry::kSize)) {
    return kStateShort;
  }
  entry = RecordStateEntry::Decode(
      std::span<const char, RecordStateEntry::kSize>(bytes.data(), RecordStateEntry::kSize));
  return 0;
}

}  // namespace

std::u16string RecordStateFilePath(int block) {
  return BlockPath(kRecordStateFolder, kRecordStateFilePrefix, block);
}

RecordStateEntry RecordStateEntry::Decode(std::span<const char, kSize> b) {
  RecordStateEntry e;
  e.registrationNumber = le::I32(b, kRegistrationNumberAt);
  e.acceptanceDate = le::I32(b, kAcceptanceDateAt);
  e.reserved12 = le::I16(b, kReserved12At);
  e.expenseItemCode = le::I16(b, kExpenseItemCodeAt);
  e.acquisitionTypeCode = le::I16(b, kAcquisitionTypeCodeAt);
  e.materialTypeCode = le::I8(b, kMaterialTypeCodeAt);
  e.status = le::I8(b, kStatusAt);
  e.classGroup = le::I8(b, kClassGroupAt);
  e.reserved31 = le::I8(b, kReserved31At);
  e.reserved32 = le::I8(b, kReserved32At);
  return e;
}

// Bytes 8..11, 14..15, 20..26, 29 and 33..39 are left untouched, so the caller must supply a
// buffer that already holds the old entry or zeros.
void RecordStateEntry::Encode(std::span<char, kSize> b) const {
  le::PutI32(b, kRegistrationNumberAt, registrationNumber);
  le::PutI32(b, kAcceptanceDateAt, acceptanceDate);
  le::PutI16(b, kReserved12At, reserved12);
  le::PutI16(b, kExpenseItemCodeAt, expenseItemCode);
  le::PutI16(b, kAcquisitionTypeCodeAt, acquisitionTypeCode);
  le::PutI8(b, kMaterialTypeCodeAt, materialTypeCode);
  le::PutI8(b, kStatusAt, status);
  le::PutI8(b, kClassGroupAt, classGroup);
  le::PutI8(b, kReserved31At, reserved31);
  le::PutI8(b, kReserved32At, reserved32);
}

RecordStateValues ClampedValues(const RecordStateEntry& e) {
  RecordStateValues v;
  const int32_t date = e.acceptanceDate;
  // Each part of the date is judged alone. 20240315 gives 2024, 3 and 15, while 20241315 keeps
  // year 2024 and day 15 and only its month becomes 0.
  v.acceptanceYear = Within(date / 10000, 1950, 2050, 0);
  v.acceptanceMonth = Within(date / 100 % 100, 1, 12, 0);
  v.acceptanceDay = Within(date % 100, 1, 31, 0);
  // Unlike the other codes, one that is too high is not reset to 0: everything from 50 up is
  // gathered under 50.
  v.expenseItemCode = e.expenseItemCode < 0 ? 0 : e.expenseItemCode > 49 ? 50 : e.expenseItemCode;
  v.acquisitionTypeCode = Within(e.acquisitionTypeCode, 0, 100, 0);
  v.materialTypeCode = Within(e.materialTypeCode, 0, 100, 0);
  v.status = e.status;
  v.classGroup = Within(e.classGroup, 0, 10, 10);
  v.reserved31 = Within(e.reserved31, 0, 3, 0);
  v.reserved32 = Within(e.reserved32, 0, 7, 0);
  return v;
}

int ListRecordStateFiles(int highestBlockIndex, text::StringList& list, const StateListForm& form) {
  if (form.clearsFirst) list.Clear();
  // With -1 as the lowest bound, a negative argument gives an empty candidate table and both loops
  // below add nothing.
  const int highest = std::clamp(highestBlockIndex, -1, kHighestBlock);
  // One listing names the candidates, each then checked as a single file;
  // a thousand probes of missing files cost a program's whole start.
  std::vector<bool> candidate(static_cast<size_t>(highest + 1), false);
  for (const std::u16string& name :
       fs::List(kRecordStateFolder, std::u16string(kRecordStateFilePrefix) + u"*")) {
    const std::u16string_view digits = std::u16string_view(name).substr(kRecordStateFilePrefix.size());
    // Only the form BlockPath writes is accepted: one to three digits without a leading zero. A
    // name ending in 007 must not stand for block 7.
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == u'0')) continue;
    int k = 0;
    // Once a character is not a digit, k stays -1 for the rest of the name, so 1x2 is rejected as
    // a whole.
    for (char16_t c : digits) k = c >= u'0' && c <= u'9' && k >= 0 ? k * 10 + (c - u'0') : -1;
    if (k >= 0 && k <= highest) candidate[static_cast<size_t>(k)] = true;
  }
  // Walking the table, not the listing, puts the numbers in ascending order whatever order the
  // directory gave.
  for (int k = 0; k <= highest; ++k) {
    if (candidate[static_cast<size_t>(k)] && fs::FileExists(RecordStateFilePath(k))) list.Add(text::IntToText(k));
  }
  // The count covers the whole list, including lines that were there before when the form does not
  // clear first.
  return form.returnsZero ? 0 : list.Count();
}

int GetRecordState(int32_t n, RecordStateEntry* out) {
  if (!IsRegistrationNumber(n)) return kRecordNumberOutOfRange;
  RecordStateEntry entry;
  const int rc = ReadEntry(n, entry);
  if (rc == 1) return 0;
  if (rc < 0) return rc;
  // The entry is handed over before it is judged, so the caller also gets it with
  // kStateOtherNumber and kStateDeleted. On the earlier returns *out is unchanged.
  if (out != nullptr) *out = entry;
  // This comes before the status test because another number's status says nothing about n. A
  // zero-filled slot names number 0 and therefore ends here.
  if (entry.registrationNumber != n) return kStateOtherNumber;
  if (entry.status == 4) return kStateDeleted;
  return entry.status != 0 ? 1 : 0;
}

int GetRecordClassGroup(std::u16string_view numberText, int32_t highestNumber) {
  constexpr int kNoGroup = 10;
  const int32_t n = text::ToIntC(numberText);
  if (n < 1 || n > highestNumber || !IsRegistrationNumber(n)) return kNoGroup;
  RecordStateEntry entry;
  const int rc = ReadEntry(n, entry);
  if (rc == kStateNotOpened) return -1;
  if (rc != 0) return kNoGroup;
  // The byte is returned as stored, without the clamping of ClampedValues and without comparing
  // the entry's registration number.
  return entry.classGroup;
}

}  // namespace runtime
