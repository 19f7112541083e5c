/*
 * Writes calendar fields as fixed-width digits with ZeroPad and does Gregorian month arithmetic,
 * with DaysInMonth giving the month length both to NextSecond's carry and to IsValidDate.
 */
#include "platform/text/date_time.h"

#include "platform/text/search.h"

namespace text {

std::u16string FormatYmdSlash(const DateTime& t) {
  return ZeroPad(t.year, 4) + u"/" + ZeroPad(t.month, 2) + u"/" + ZeroPad(t.day, 2);
}

std::u16string FormatYmd(const DateTime& t) {
  return ZeroPad(t.year, 4) + ZeroPad(t.month, 2) + ZeroPad(t.day, 2);
}

std::u16string FormatHms(const DateTime& t) {
  return ZeroPad(t.hour, 2) + u":" + ZeroPad(t.minute, 2) + u":" + ZeroPad(t.second, 2);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the table index within 0..11; the 0 also makes IsValidDate refuse such a month, since no
  // day is both >= 1 and <= 0.
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

DateTime NextSecond(DateTime t) {
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  // 2019/02/28 23:59:59 gets here with day 29 > 28 and goes on to 03/01.
  if (++t.day <= DaysInMonth(t.year, t.month)) return t;
  t.day = 1;
  if (++t.month <= 12) return t;
  t.month = 1;
  ++t.year;
  return t;
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

}  // namespace text
