// The date and class terms of the circulation files.
#include "loans/circulation/school_year.h"

#include <gtest/gtest.h>

#include "platform/text/unicode.h"

namespace loans {
namespace {

// A day is the months since April times 31, plus the day of the month less one, whatever the real
// length of the months: 20230615 gives 2 * 31 + 14 = 76. April has 30 days, so slot 30 stays empty
// and 1 May is 31.
TEST(SchoolYearTerms, DayOfTheSchoolYearTakes31SlotsAMonth) {
  const struct {
    int32_t date;
    int32_t day;
    // A refused date gives day 0, just as 1 April does; only the text tells them apart, "" against
    // "0".
    std::u16string text;
  } cases[] = {
      {20230401, 0, u"0"},     {20230430, 29, u"29"},   {20230501, 31, u"31"},  {20230615, 76, u"76"},
      {20231130, 246, u"246"}, {20231231, 278, u"278"}, {20240101, 279, u"279"}, {20240110, 288, u"288"},
      {20200115, 293, u"293"}, {20240228, 337, u"337"}, {20240302, 342, u"342"}, {20240331, 371, u"371"},
      {20231032, 0, u""},      {20230010, 0, u""},      {20231300, 0, u""},      {20230400, 0, u""},
      {0, 0, u""},             {-20240110, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DayOfSchoolYear(c.date), c.day);
    EXPECT_EQ(DayOfSchoolYearText(c.date), c.text);
  }
  EXPECT_EQ(DayOfSchoolYearText(u"20190115"), u"293");
  EXPECT_EQ(DayOfSchoolYearText(u"20191315"), u"");  // month 13
  EXPECT_EQ(DayOfSchoolYearText(u"2019011a"), u"");
  EXPECT_EQ(DayOfSchoolYearText(u""), u"");
}

// January to March count to the year before, so 20240110 is month 10 of 2023. Month 00 or 13 gives
// school month 0, while the year stays as written.
TEST(SchoolYearTerms, TheSchoolYearAndItsMonthBeginInApril) {
  const struct {
    int32_t date;
    int32_t year;
    int32_t month;
  } cases[] = {
      {20240110, 2023, 10}, {20230401, 2023, 1}, {20230331, 2022, 12}, {20231231, 2023, 9},
      {20240301, 2023, 12}, {20230501, 2023, 2}, {20231310, 2023, 0},  {20230010, 2023, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(SchoolYear(c.date), c.year);
    EXPECT_EQ(SchoolMonthOf(c.date), c.month);
  }
}

// 99999999999 is held at the int32_t maximum 2147483647, which over 100 gives 21474836. Empty text
// has group 10, apart from the 0 of a leading letter or space.
TEST(SchoolYearTerms, ClassGroupIsTheHundredsOfTheLeadingNumber) {
  const struct {
    std::u16string text;
    int32_t group;
  } cases[] = {
      {u"489.5", 4}, {u"700", 7}, {u"12", 0}, {u"E726.6", 0}, {u"", 10},
      {u"913.6", 9}, {u"007.6", 0}, {u" 913", 0}, {u"99999999999", 21474836},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(ClassGroupOf(c.text), c.group);
  }
}

// Text that is not a number throughout gives 0.
TEST(SchoolYearTerms, DecimalValuesOfRecordFields) {
  const struct {
    std::u16string text;
    int64_t value;
  } cases[] = {
      {u"3000000000", 3000000000}, {u"1027190077", 1027190077}, {u"", 0},   {u"12a", 0},
      {u"A-1", 0},                 {u"-5", -5},                  {u"-", 0}, {u" 5", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(DecimalValue(c.text), c.value);
  }
}

}  // namespace
}  // namespace loans
