/*
 * Checks date formatting, calendar rules and the step to the next second against fixed values, so
 * no result depends on the clock. The carry test compares its results through FormatYmd and
 * FormatHms, so it leans on the formats that the first test pins down.
 */
#include "platform/text/date_time.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(DateTime, Formats) {
  DateTime t;
  // Month, day and time all have one digit, so a lost zero pad would show: 8 must come out as 08.
  t.year = 2019;
  t.month = 8;
  t.day = 6;
  t.hour = 3;
  t.minute = 9;
  t.second = 7;
  EXPECT_EQ(FormatYmdSlash(t), u"2019/08/06");
  EXPECT_EQ(FormatYmd(t), u"20190806");
  EXPECT_EQ(FormatHms(t), u"03:09:07");
}

TEST(DateTime, CalendarRules) {
  // 1900 divides by 100 but not by 400, so it has no February 29; 2000 divides by 400 and has one.
  const struct {
    int year, month, day;
    bool valid;
  } cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false},
      {2000, 2, 29, true},  {2019, 4, 31, false}, {2019, 12, 31, true},
      {2019, 13, 1, false}, {2019, 0, 1, false},  {2019, 1, 0, false},
      {0, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << "/" << c.day);
    EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid);
  }
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 11), 30);
  // A month outside the calendar has length 0.
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

TEST(DateTime, NextSecondCarries) {
  const struct {
    DateTime from, to;
  } cases[] = {
      {{2024, 11, 8, 16, 42, 9}, {2024, 11, 8, 16, 42, 10}},
      {{2024, 11, 8, 16, 42, 59}, {2024, 11, 8, 16, 43, 0}},
      {{2024, 11, 8, 23, 59, 59}, {2024, 11, 9, 0, 0, 0}},
      {{2024, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}},  // leap year
      {{2023, 2, 28, 23, 59, 59}, {2023, 3, 1, 0, 0, 0}},
      {{2024, 12, 31, 23, 59, 59}, {2025, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const DateTime t = NextSecond(c.from);
    SCOPED_TRACE(testing::Message() << c.from.year << "/" << c.from.month << "/" << c.from.day << " "
                                    << c.from.hour << ":" << c.from.minute << ":" << c.from.second);
    EXPECT_EQ(FormatYmd(t), FormatYmd(c.to));
    EXPECT_EQ(FormatHms(t), FormatHms(c.to));
  }
}

}  // namespace
}  // namespace text
