/*
 * Packs list entries into 32-byte records, unpacks them, and adds new ones to the end of their
 * files. Both kinds of entry share one append path: the entry is encoded into a buffer of its own
 * and handed to the file layer in a single call. New arrivals can also be converted as a whole
 * file, in memory only, so reading and writing that file is left to the caller. Nothing is kept
 * between calls.
 */
#include "runtime/records/arrival_lists.h"

#include <algorithm>
#include <string>

#include "platform/fs/files.h"
#include "runtime/files/little_endian.h"

namespace runtime {

namespace {

// Entry has to supply kSize and an Encode that takes a span of exactly that many bytes.
template <typename Entry>
int Append(std::u16string_view path, const Entry& entry) {
  std::string bytes(Entry::kSize, '\0');
  entry.Encode(std::span<char, Entry::kSize>(bytes.data(), Entry::kSize));
  const int rc = fs::AppendFile(path, bytes);
  // A failed write has its own code, so it is picked out before the test that reports the
  // remaining negative results as a file not opened.
  if (rc == fs::kIoError) return kListNotWritten;
  if (rc < 0) return kListNotOpened;
  return 0;
}

}  // namespace

NewArrivalEntry NewArrivalEntry::Decode(std::span<const char, kSize> b) {
  NewArrivalEntry e;
  e.registrationNumber = le::I32(b, kRegistrationNumberAt);
  e.publicationYear = le::I16(b, kPublicationYearAt);
  e.acceptanceYear = le::I16(b, kAcceptanceYearAt);
  e.classGroup = le::I16(b, kClassGroupAt);
  e.separateShelvingCode = le::I16(b, kSeparateShelvingCodeAt);
  e.materialTypeCode = le::I16(b, kMaterialTypeCodeAt);
  return e;
}

void NewArrivalEntry::Encode(std::span<char, kSize> b) const {
  // The fields cover only bytes 0..13; this fill makes 14..31 zero whatever the caller's buffer
  // held.
  std::fill(b.begin(), b.end(), '\0');
  le::PutI32(b, kRegistrationNumberAt, registrationNumber);
  le::PutI16(b, kPublicationYearAt, publicationYear);
  le::PutI16(b, kAcceptanceYearAt, acceptanceYear);
  le::PutI16(b, kClassGroupAt, classGroup);
  le::PutI16(b, kSeparateShelvingCodeAt, separateShelvingCode);
  le::PutI16(b, kMaterialTypeCodeAt, materialTypeCode);
}

ReRegistrationEntry ReRegistrationEntry::Decode(std::span<const char, kSize> b) {
  ReRegistrationEntry e;
  e.value1 = le::I32(b, kValue1At);
  e.value2 = le::I32(b, kValue1At + 4);
  e.value3 = le::I32(b, kValue1At + 8);
  e.value4 = le::I32(b, kValue1At + 12);
  e.value5 = le::I16(b, kValue5At);
  e.value6 = le::I16(b, kValue6At);
  return e;
}

void ReRegistrationEntry::Encode(std::span<char, kSize> b) const {
  std::fill(b.begin(), b.end(), '\0');
  le::PutI32(b, kValue1At, value1);
  le::PutI32(b, kValue1At + 4, value2);
  le::PutI32(b, kValue1At + 8, value3);
  le::PutI32(b, kValue1At + 12, value4);
  le::PutI16(b, kValue5At, value5);
  le::PutI16(b, kValue6At, value6);
}

int AppendNewArrival(const NewArrivalEntry& entry) { return Append(kNewArrivalFile, entry); }

int AppendReRegistration(const ReRegistrationEntry& entry) { return Append(kReRegistrationFile, entry); }

std::vector<NewArrivalEntry> DecodeNewArrivals(std::string_view bytes) {
  std::vector<NewArrivalEntry> entries;
  // The test asks for a whole entry: 70 bytes give entries at 0 and 32, then 64 + 32 exceeds 70
  // and the last 6 bytes are left out.
  for (size_t at = 0; at + NewArrivalEntry::kSize <= bytes.size(); at += NewArrivalEntry::kSize) {
    entries.push_back(NewArrivalEntry::Decode(
        std::span<const char, NewArrivalEntry::kSize>(bytes.data() + at, NewArrivalEntry::kSize)));
  }
  return entries;
}

std::string EncodeNewArrivals(const std::vector<NewArrivalEntry>& entries) {
  std::string bytes(entries.size() * NewArrivalEntry::kSize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].Encode(std::span<char, NewArrivalEntry::kSize>(bytes.data() + i * NewArrivalEntry::kSize,
                                                              NewArrivalEntry::kSize));
  }
  return bytes;
}

}  // namespace runtime
