/*
 * Builds catalogue files in the byte layout of the runtime's own record types, so that tests can
 * read them back through the normal code. The record writers encode one entry, find its block file
 * and slot through PlaceOf and pass the bytes to Put, which does the disk work; the control record
 * goes to offset 0 of its own file. Writes happen in place, so records can come in any order and a
 * later one for the same number replaces the earlier.
 */
#include "catalogue/siryou/tests/catalogue_fixture.h"

#include <fstream>
#include <iterator>
#include <span>

#include "platform/text/search.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/control_record.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"

namespace catalogue::siryou::testing {
namespace {

// The record's units: the text as it stands (its own head included), CR LF,
// zeros, CR LF in the last two units.
template <typename Record>
std::string RecordBytes(std::u16string_view text) {
  // The text gets at most size - 4 units, because its own CR LF and the closing CR LF need two
  // each. A longer text is cut there silently.
  typename Record::Units units{};
  for (size_t i = 0; i < text.size() && i + 4 < units.size(); ++i) units[i] = text[i];
  const size_t end = std::min(text.size(), units.size() - 4);
  units[end] = u'\r', units[end + 1] = u'\n';
  Record::StampEnd(units);
  std::string bytes(Record::kBytes, '\0');
  Record::Encode(units, std::span<char, Record::kBytes>(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

void CatalogueFixture::Put(const std::filesystem::path& file, size_t offset, const std::string& bytes) const {
  std::filesystem::create_directories(file.parent_path());
  // In place: a test writes a thousand records of a block one by one, and
  // the gap before a slot past the end reads as zeros.
  std::error_code ec;
  // Opening for both in and out fails on a missing file, so an empty one is made first. The open
  // below has no trunc flag, which keeps the records already written.
  if (!std::filesystem::exists(file, ec)) std::ofstream(file, std::ios::binary);
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(offset));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

void CatalogueFixture::Control(int32_t count, int32_t lastNumber, int32_t highestBlock) const {
  runtime::ControlRecord r{count, lastNumber, highestBlock};
  std::string bytes(runtime::ControlRecord::kSize, '\0');
  r.Encode(std::span<char, runtime::ControlRecord::kSize>(bytes.data(), bytes.size()));
  Put(root_ / "BXDAT" / "Ebase41", 0, bytes);
}

void CatalogueFixture::State(const StateRow& row) const {
  runtime::RecordStateEntry e;
  e.registrationNumber = row.number;
  e.status = row.status;
  e.acceptanceDate = row.date;
  e.expenseItemCode = row.expense;
  e.acquisitionTypeCode = row.acquisition;
  e.materialTypeCode = row.material;
  std::string bytes(runtime::RecordStateEntry::kSize, '\0');
  e.Encode(std::span<char, runtime::RecordStateEntry::kSize>(bytes.data(), bytes.size()));
  // The number serves twice: it is stored in the entry, and here it decides the block file and the
  // byte offset.
  const runtime::RecordPlace at = runtime::PlaceOf(row.number);
  Put(root_ / "BXDAT" / "BXZFLAG41" / ("BXZFLAGn" + std::to_string(at.block)),
      size_t(at.slot) * runtime::RecordStateEntry::kSize, bytes);
}

void CatalogueFixture::States(std::initializer_list<StateRow> rows) const {
  for (const StateRow& r : rows) State(r);
}

// The number only chooses the place. The text must bring its own matching head, such as 00,002001,
// since nothing here adds or compares one.
void CatalogueFixture::Holding(int32_t n, std::u16string_view text) const {
  const runtime::RecordPlace at = runtime::PlaceOf(n);
  Put(root_ / "BXDAT" / "ZLDATA41" / ("LSYOSIn" + std::to_string(at.block)),
      size_t(at.slot) * runtime::HoldingRecord::kBytes, RecordBytes<runtime::HoldingRecord>(text));
}

void CatalogueFixture::Bib(int32_t n, std::u16string_view text) const {
  const runtime::RecordPlace at = runtime::PlaceOf(n);
  Put(root_ / "BXDAT" / "ZBDATA41" / ("BSYOSIn" + std::to_string(at.block)),
      size_t(at.slot) * runtime::BibRecord::kBytes, RecordBytes<runtime::BibRecord>(text));
}

void CatalogueFixture::TitledPair(int32_t n, std::u16string_view title) const {
  // For 2001 the head is 00,002001 and the ledger number is 2001 again. The 1 written after $T is
  // the digit the parser takes off, so a title that itself begins with 1 or 2 comes back whole.
  const std::u16string head = u"00," + text::ZeroPad(n, 6);
  Holding(n, head + u",$G" + text::IntToText(n) + u",$$");
  Bib(n, head + u",$T1" + std::u16string(title) + u",$$");
}

}  // namespace catalogue::siryou::testing
