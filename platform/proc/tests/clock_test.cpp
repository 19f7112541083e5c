/*
 * Checks the hand-driven FakeClock and the process-wide clock behind TheClock. The FakeClock tests
 * move time with AdvanceMs, SleepMs and Set, then compare the calendar time with the monotonic
 * count. The TheClock tests use SetClock, where nullptr brings back the system clock; a fake left
 * installed would serve the tests that run later in the process.
 */
#include "platform/proc/clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace proc {
namespace {

// dow counts from Sunday as 0: 26 August 2019, a Monday, is 1.
text::DateTime At(int y, int mo, int d, int h, int mi, int s, int ms, int dow) {
  text::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.millisecond = ms;
  t.dayOfWeek = dow;
  return t;
}

void ExpectSame(const text::DateTime& want, const text::DateTime& got) {
  EXPECT_EQ(want.year, got.year);
  EXPECT_EQ(want.month, got.month);
  EXPECT_EQ(want.day, got.day);
  EXPECT_EQ(want.hour, got.hour);
  EXPECT_EQ(want.minute, got.minute);
  EXPECT_EQ(want.second, got.second);
  EXPECT_EQ(want.millisecond, got.millisecond);
  EXPECT_EQ(want.dayOfWeek, got.dayOfWeek);
}

struct AdvanceCase {
  const char* name;
  text::DateTime start;
  int64_t ms;
  text::DateTime want;
};

// Each case crosses a different calendar border. 86400000 ms is one day: from 28 February it leads
// to the 29th in 2020 but to 1 March in 2100, a century year not divisible by 400.
TEST(FakeClockTest, AdvanceCarriesIntoDatesAndWeekdays) {
  const AdvanceCase kCases[] = {
      {"within a second", At(2019, 8, 26, 10, 0, 0, 100, 1), 250,
       At(2019, 8, 26, 10, 0, 0, 350, 1)},
      {"midnight", At(2019, 8, 26, 23, 59, 59, 500, 1), 500, At(2019, 8, 27, 0, 0, 0, 0, 2)},
      {"month end", At(2019, 4, 30, 23, 59, 59, 0, 2), 1000, At(2019, 5, 1, 0, 0, 0, 0, 3)},
      {"leap day", At(2020, 2, 28, 12, 0, 0, 0, 5), 86400000, At(2020, 2, 29, 12, 0, 0, 0, 6)},
      {"no leap day in 2100", At(2100, 2, 28, 0, 0, 0, 0, 0), 86400000,
       At(2100, 3, 1, 0, 0, 0, 0, 1)},
      {"year end", At(2019, 12, 31, 23, 0, 0, 0, 2), 3600000, At(2020, 1, 1, 0, 0, 0, 0, 3)},
      {"six seconds of lock wait", At(2019, 8, 26, 9, 0, 57, 0, 1), 6000,
       At(2019, 8, 26, 9, 1, 3, 0, 1)},
  };
  for (const AdvanceCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(c.start);
    clock.AdvanceMs(c.ms);
    ExpectSame(c.want, clock.Now());
    // The monotonic count of a new fake starts at 0 whatever its date, so it equals the one
    // advance made.
    EXPECT_EQ(c.ms, clock.MonotonicMs());
  }
}

TEST(FakeClockTest, SleepAdvancesAndCounts) {
  FakeClock clock(At(2019, 8, 26, 10, 0, 0, 0, 1));
  for (int i = 0; i < 5; ++i) clock.SleepMs(1000);
  clock.SleepMs(0);
  clock.SleepMs(-20);  // a negative wait sleeps not at all, but was asked for
  // Five sleeps of a second, one of zero and one negative make 7 calls, but only the first five
  // move the time, to 5000 ms.
  EXPECT_EQ(7, clock.Sleeps());
  EXPECT_EQ(5000, clock.MonotonicMs());
  EXPECT_EQ(5, clock.Now().second);
}

TEST(FakeClockTest, MonotonicTimeNeverRunsBack) {
  FakeClock clock(At(2019, 8, 26, 10, 0, 0, 0, 1));
  clock.AdvanceMs(100);
  clock.AdvanceMs(-50);
  // The step of -50 leaves the count at 100; Set below moves the calendar alone.
  EXPECT_EQ(100, clock.MonotonicMs());
  clock.Set(At(2019, 8, 25, 9, 0, 0, 0, 0));  // the date may be set back
  EXPECT_EQ(25, clock.Now().day);
  EXPECT_EQ(100, clock.MonotonicMs());
}

TEST(TheClockTest, InstalledClockServesUntilRemoved) {
  auto fake = std::make_shared<FakeClock>(At(2001, 4, 1, 8, 30, 0, 0, 0));
  SetClock(fake);
  EXPECT_EQ(2001, TheClock().Now().year);
  TheClock().SleepMs(6000);
  EXPECT_EQ(1, fake->Sleeps());
  EXPECT_EQ(6000, TheClock().MonotonicMs());
  SetClock(nullptr);
  // The test's own shared_ptr keeps the fake alive, so its address cannot have been reused by the
  // clock it is compared with.
  EXPECT_NE(&TheClock(), fake.get());
  EXPECT_GE(TheClock().Now().year, 2024);
}

TEST(TheClockTest, SystemClockGivesAPlausibleLocalTime) {
  SetClock(nullptr);
  Clock& clock = TheClock();
  const int64_t before = clock.MonotonicMs();
  clock.SleepMs(0);
  clock.SleepMs(-5);
  const text::DateTime now = clock.Now();
  // Sleeps of zero or less may take under a millisecond, so an equal reading passes.
  EXPECT_GE(clock.MonotonicMs(), before);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.second, 59);
  EXPECT_LE(now.millisecond, 999);
  EXPECT_GE(now.dayOfWeek, 0);
  EXPECT_LE(now.dayOfWeek, 6);
}

}  // namespace
}  // namespace proc
