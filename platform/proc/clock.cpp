#include "platform/proc/clock.h"

#include <cerrno>
#include <ctime>
#include <mutex>

namespace proc {
namespace {

class SystemClock : public Clock {
 public:
  text::DateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    text::DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    t.dayOfWeek = local.tm_wday;
    return t;
  }

  int64_t MonotonicMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }

  void SleepMs(int64_t ms) override {
    if (ms <= 0) return;
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // A signal must not cut a lock wait short.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

struct Installed {
  std::mutex mutex;
  std::shared_ptr<Clock> clock;
};

Installed& TheInstalled() {
  static Installed installed;
  return installed;
}

Clock& System() {
  static SystemClock clock;
  return clock;
}

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

text::DateTime AddMs(const text::DateTime& t, int64_t ms) {
  constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;
  int64_t total = DaysFromCivil(t.year, t.month, t.day) * kDayMs +
                  ((t.hour * 60 + t.minute) * 60 + t.second) * int64_t{1000} + t.millisecond + ms;
  int64_t days = total / kDayMs;
  int64_t rest = total % kDayMs;
  if (rest < 0) {
    rest += kDayMs;
    --days;
  }
  text::DateTime out;
  CivilFromDays(days, out.year, out.month, out.day);
  out.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  out.second = static_cast<int>(rest % 60);
  rest /= 60;
  out.minute = static_cast<int>(rest % 60);
  out.hour = static_cast<int>(rest / 60);
  const int64_t weekday = (days + 4) % 7;  // 1970-01-01 was a Thursday
  out.dayOfWeek = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
  return out;
}

}  // namespace

Clock& TheClock() {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> guard(installed.mutex);
  return installed.clock ? *installed.clock : System();
}

void SetClock(std::shared_ptr<Clock> clock) {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> guard(installed.mutex);
  installed.clock = std::move(clock);
}

void FakeClock::SleepMs(int64_t ms) {
  ++sleeps_;
  if (ms > 0) AdvanceMs(ms);
}

void FakeClock::AdvanceMs(int64_t ms) {
  if (ms < 0) return;  // monotonic time never runs back; Set() moves the date
  ms_ += ms;
  now_ = AddMs(now_, ms);
}

}  // namespace proc
