// The date and class terms of the circulation files: the school year of a
// date, its day slot and month within the school year, and the class group
// of an item's class text. Dates are yyyymmdd numbers; nothing reads a clock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace loans {

// The calendar year, one less in January to March (the year runs from
// 1 April to 31 March).
int32_t SchoolYear(int32_t date);
// month x 31 + day (+ 372 in January to March) - 125: 1 April 0, 31 March
// 371. 0 for a month outside 1..12 or a day outside 1..31.
int32_t DayOfSchoolYear(int32_t date);
// The same as decimal text; empty where the number is 0 for a bad date.
std::u16string DayOfSchoolYearText(int32_t date);
// The same for a date as text (a converted line's field), by DecimalValue.
std::u16string DayOfSchoolYearText(std::u16string_view dateText);
// 1 for April .. 12 for March; 0 for a month outside 1..12.
int32_t SchoolMonthOf(int32_t date);
// The leading integer of the class text div 100; 0 when the text does not
// begin with a digit, 10 for an empty text.
int32_t ClassGroupOf(std::u16string_view classText);

// The decimal integer rule of the record fields: an optional "-" and ASCII
// digits only, else 0 (an empty text too). Wider values keep their low 64
// bits.
int64_t DecimalValue(std::u16string_view text);

}  // namespace loans
