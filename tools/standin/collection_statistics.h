// The stand-in's collection statistics, started by a converter with
// "56 cvt": the record state files \BXDAT\BXZFLAG41\BXZFLAGn<k> of the
// catalogue as its holdings and bibliographic records are now, so that the
// catalogue's selections and the index build find the converted items.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/records/record_state.h"

namespace standin {

// The entry of registration number n from its record texts (either may be
// empty): status 0 for a slot that holds no record of n.
runtime::RecordStateEntry StateEntryOf(int32_t n, std::u16string_view holding, std::u16string_view bib);

// The hundreds digit of a class number, 10 for none; a picture-book or
// comic class ("E", "C") counts as 7.
int8_t ClassGroupOf(std::u16string_view classNumber);

// yyyymmdd of a date text "2018/4/1" (or "2018-04-01"), 0 when it is none.
int32_t DateNumberOf(std::u16string_view date);

// Every block with a holdings or bibliographic file gets its state file of
// 1000 entries, each written whole through a temporary; a block whose
// records cannot be read keeps the file it has. The blocks written, or the
// first failure's code (negative) after writing the rest.
int WriteRecordStateFiles();

// The count's marker \BXDAT\ztoukei_cvt_ok.txt with today's date: 0 or an
// fs code.
int WriteStatisticsMarker();

}  // namespace standin
