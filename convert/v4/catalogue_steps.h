// The V4 catalogue's files: the entry files and their scan, the base
// record, the two record readers, the bibliographic step, the new-arrival
// and re-registration lists and the field extractors of the new arrivals.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/core/steps.h"

namespace convert::v4 {

// Lzentorysum: every \BXDAT\ZENTORY\Zentory<n>, n 0..999, from one listing
// into LBzentoryList (ascending); the count.
int32_t CountEntryFiles(RunState& state);
// LBentoryList: every \BXDAT\ZBDATA\BSYOSI<n>, from one listing.
void ListV4BibFiles(RunState& state);
// One entry file's 8-byte records (a torn tail passed over) into the keys
// for LBzfzd, CBkaritourokuZN and the counters: 0, -1 missing, -2 cannot be
// opened.
int ScanEntryFile(RunState& state, std::u16string_view n);
// The scanned keys into LBzfzd in its order, repeated keys dropped.
void DropDuplicateKeys(RunState& state);
// \BXDAT\Ebase: 0, -1 missing, -2 cannot be opened, -3 shorter than 128.
int ReadV4BaseRecord(RunState& state);

// The text of slot s of BSYOSI<f> (4096 bytes) or LSYOSI<f> (1024 bytes):
// 0, -1 missing, -3 cannot be opened, -4 not read whole; `text` is cleared
// first and set only on success.
int ReadV4BibRecord(int32_t f, int32_t s, std::u16string& text);
int ReadV4HoldingRecord(int32_t f, int32_t s, std::u16string& text);

// The new-arrival extractors: the four units behind a tag read as digits.
int16_t ExtractPublicationYear(std::u16string_view bib);
int16_t ExtractAcceptanceYear(std::u16string_view holding);
int16_t ExtractSeparateShelvingCode(std::u16string_view holding);
int16_t ExtractMaterialTypeCode(std::u16string_view holding);
int16_t ExtractClassGroup(std::u16string_view text);

// Distinct registration numbers other than 0 of \BXDAT\新着.bxi.
int32_t CountNewArrivals();

StepResult ConvertBibliographicData(StepContext& c);
StepResult ConvertNewArrivals(StepContext& c, int32_t keep);
StepResult ConvertReregistration(StepContext& c);

}  // namespace convert::v4
