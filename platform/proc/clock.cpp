/*
 * Supplies the process's time and sleeps from one replaceable clock behind a mutex: TheClock and
 * SharedClock hand out what SetClock put in, or else a static system clock. The fake and stepped
 * clocks get their dates by adding milliseconds to a civil date through a day count, so an advance
 * moves date and monotonic time together. The stepped clock keeps its milliseconds in a shared
 * mapping, which a forked driver advances while sleepers in other processes poll it.
 */
#include "platform/proc/clock.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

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

  bool WaitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t ms,
               const std::function<bool()>& done) override {
    return wake.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), done);
  }

  void SleepMs(int64_t ms) override {
    if (ms <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns; the remainder keeps tv_nsec below the full second that
    // nanosleep refuses.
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
  // January and February count as months 10 and 11 of the year before, so a leap day falls at the
  // year's end and shifts no later month.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is
  // 719468, so the result is day 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Division truncates toward zero, so a negative z is lowered first to round the era down; doe
  // then stays within 0 to 146096.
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
  // One millisecond before 1970 gives days 0 and rest -1; borrowing a day makes it day -1 with
  // rest 86399999, which is 23:59:59.999 on 1969-12-31.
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

// `done` is asked before the deadline, so a condition already true wins even with `ms` at 0. The
// short real wait releases `lock`, letting another thread change what `done` reads.
bool Clock::WaitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t ms,
                    const std::function<bool()>& done) {
  const int64_t until = MonotonicMs() + ms;
  for (;;) {
    if (done()) return true;
    if (MonotonicMs() >= until) return false;
    (void)wake.wait_for(lock, std::chrono::milliseconds(1));
  }
}

// The reference keeps nothing alive once the mutex is released: a caller that may still use the
// clock after a SetClock needs SharedClock.
Clock& TheClock() {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> guard(installed.mutex);
  return installed.clock ? *installed.clock : System();
}

std::shared_ptr<Clock> SharedClock() {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> guard(installed.mutex);
  if (installed.clock) return installed.clock;
  // The system clock is a static object, so the deleter does nothing.
  return std::shared_ptr<Clock>(&System(), [](Clock*) {});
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

SteppedClock::SteppedClock(text::DateTime start) : start_(start) {
  void* page = ::mmap(nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // Without the page ms_ stays null: the time reads 0 and AdvanceMs does nothing.
  if (page != MAP_FAILED) ms_ = new (page) std::atomic<int64_t>(0);
}

SteppedClock::~SteppedClock() {
  if (ms_ != nullptr) ::munmap(ms_, sizeof(std::atomic<int64_t>));
}

text::DateTime SteppedClock::Now() { return AddMs(start_, MonotonicMs()); }

int64_t SteppedClock::MonotonicMs() { return ms_ != nullptr ? ms_->load() : 0; }

void SteppedClock::AdvanceMs(int64_t ms) {
  if (ms_ != nullptr && ms > 0) ms_->fetch_add(ms);
}

void SteppedClock::SleepMs(int64_t ms) {
  // Bounded by real time too: a test whose driver is gone still ends.
  const int64_t until = MonotonicMs() + ms;
  // Each round sleeps at least a millisecond, so the bound is about two minutes or more of real
  // time.
  for (int waited = 0; MonotonicMs() < until && waited < 120000; ++waited) ::usleep(1000);
}

namespace {

std::string ReadHost(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buf[512];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

}  // namespace

// The child never returns from its loop and ends only when killed. The caller gets the child's id,
// or -1 when the fork failed, which StopDriving ignores.
int SteppedClock::StartDriving(int64_t stepMs, int64_t refreshMs, std::vector<std::string> watched,
                               int64_t settleMs) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  struct Seen {
    bool there = false;
    std::string bytes;
    int64_t since = 0;
  };
  std::vector<Seen> seen(watched.size());
  for (;;) {
    const int64_t now = MonotonicMs();
    for (size_t i = 0; i < watched.size(); ++i) {
      Seen& s = seen[i];
      const bool there = ::access(watched[i].c_str(), F_OK) == 0;
      std::string bytes = there ? ReadHost(watched[i]) : std::string();
      if (there && s.there && bytes == s.bytes && now - s.since >= refreshMs) {
        // Its holder's refresh is due: time stands until it came (or the
        // file went), so a live holder's file never looks stale.
        for (int64_t waited = 0; waited < settleMs; ++waited) {
          if (::access(watched[i].c_str(), F_OK) != 0 || (bytes = ReadHost(watched[i])) != s.bytes) break;
          ::usleep(1000);
        }
      }
      // A file that outlasts settleMs unchanged keeps its old `since`, so the next round holds the
      // time still again.
      if (!there || !s.there || bytes != s.bytes) s.since = now;
      s.there = there;
      s.bytes = std::move(bytes);
    }
    AdvanceMs(stepMs);
    ::usleep(500);
  }
}

void SteppedClock::StopDriving(int pid) {
  // kill() takes 0 as the caller's whole process group and -1 as every process it may signal, so
  // neither may reach it.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  (void)::waitpid(pid, nullptr, 0);
}

}  // namespace proc
