// The older version's catalogue steps: the base record, the scan of the
// record files, the bibliographic step, the count of the new arrivals and
// their conversion from the records just written.
#pragma once
#include <cstdint>

#include "convert/core/steps.h"

namespace convert::v32 {

// \BIBDAT\BXZBASE, its first 16 bytes: 0, -1 missing, -2 cannot be opened,
// -3 shorter than 16 bytes (nothing shown).
int ReadV32BaseRecord(RunState& state);

// Every SYOSI.00 .. SYOSI.99 from one listing, whole records only: LBznum
// refilled in ascending order, provisional numbers appended to
// CBkaritourokuZN, the counters set. The number of items.
int32_t ScanV32SyosiFiles(RunState& state);

// Distinct registration numbers other than 0 of \BIBGYO\新着.
int32_t CountV32NewArrivals();

StepResult ConvertBibliographicData(StepContext& c);
StepResult ConvertNewArrivals(StepContext& c, int32_t keep);

}  // namespace convert::v32
