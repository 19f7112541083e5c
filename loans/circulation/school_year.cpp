/*
 * Splits yyyymmdd numbers by division and remainder into the school year, the day slot and the
 * school month, with no calendar behind them. The number and text forms of the day slot share one
 * range check, and a date given as text passes through DecimalValue first. ClassGroupOf reads
 * leading digits and ignores the rest, while DecimalValue turns a text with one stray character
 * into 0.
 */
#include "loans/circulation/school_year.h"

#include "platform/text/search.h"

namespace loans {

namespace {

int32_t MonthOf(int32_t date) { return date / 100 % 100; }
int32_t DayOf(int32_t date) { return date % 100; }

// Each month has 31 slots, so 31 February passes.
bool HasDaySlot(int32_t date) {
  const int32_t month = MonthOf(date), day = DayOf(date);
  return date > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

int32_t SchoolYear(int32_t date) {
  const int32_t year = date / 10000, month = MonthOf(date);
  return month >= 1 && month <= 3 ? year - 1 : year;
}

int32_t DayOfSchoolYear(int32_t date) {
  if (!HasDaySlot(date)) return 0;
  const int32_t month = MonthOf(date);
  return month * 31 + DayOf(date) + (month <= 3 ? 372 : 0) - 125;
}

// 1 April gives "0", a bad date an empty text.
std::u16string DayOfSchoolYearText(int32_t date) {
  return HasDaySlot(date) ? text::IntToText(DayOfSchoolYear(date)) : std::u16string();
}

std::u16string DayOfSchoolYearText(std::u16string_view dateText) {
  const int64_t date = DecimalValue(dateText);
  // The range is checked before narrowing, so a wide number cannot wrap into a plausible date.
  return date > 0 && date <= INT32_MAX ? DayOfSchoolYearText(static_cast<int32_t>(date)) : std::u16string();
}

int32_t SchoolMonthOf(int32_t date) {
  const int32_t month = date > 0 ? MonthOf(date) : 0;
  if (month < 1 || month > 12) return 0;
  return month >= 4 ? month - 3 : month + 9;
}

int32_t ClassGroupOf(std::u16string_view classText) {
  if (classText.empty()) return 10;
  int64_t value = 0;
  for (char16_t c : classText) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    if (value > INT32_MAX) value = INT32_MAX;  // the C way: clamped
  }
  // "489.5" stops at the dot: 489 / 100 is 4.
  return static_cast<int32_t>(value / 100);
}

int64_t DecimalValue(std::u16string_view text) {
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
  }
  // Negating while unsigned keeps the wrap defined.
  return static_cast<int64_t>(negative ? 0 - value : value);
}

}  // namespace loans
