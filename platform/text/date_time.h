// A local date and time as the programs format it ("YYYY/MM/DD", "YYYYMMDD",
// "hh:mm:ss"). The current time comes from platform/proc's clock.
#pragma once
#include <string>

namespace text {

struct DateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 4;  // 0 Sunday .. 6 Saturday
};

std::u16string FormatYmdSlash(const DateTime& t);   // 2019/08/26
std::u16string FormatYmd(const DateTime& t);        // 20190826
std::u16string FormatHms(const DateTime& t);        // 23:59:07
// A Gregorian date of the years 1..9999.
bool IsValidDate(int year, int month, int day);
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// One second later, carried across minutes, days, months and years (the
// millisecond and weekday are left as they are).
DateTime NextSecond(DateTime t);

}  // namespace text
