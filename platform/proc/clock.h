// One clock and sleep for the whole process, replaceable by tests so a lock
// wait of six seconds takes none and midnight needs no midnight. The lock
// and guard rules (platform/fs/held_file.h) read their time here too, so a
// test decides when a holder's refresh is due and when a guard is stale.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/date_time.h"

namespace proc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual text::DateTime Now() = 0;          // local time
  virtual int64_t MonotonicMs() = 0;         // for time-outs
  virtual void SleepMs(int64_t ms) = 0;
  // Waits on `wake` (its `lock` held) until `ms` have passed on this clock
  // or `done` holds: true when `done`. A clock that stands still waits for
  // the test to move it (looked at every millisecond).
  virtual bool WaitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t ms,
                       const std::function<bool()>& done);
};

Clock& TheClock();
// The same, kept alive by its user (a keeper thread that outlives a swap).
std::shared_ptr<Clock> SharedClock();
// Installs a clock for the process (tests); null restores the system clock.
void SetClock(std::shared_ptr<Clock> clock);

// A clock that stands still until told: SleepMs advances it and counts.
class FakeClock : public Clock {
 public:
  explicit FakeClock(text::DateTime start) : now_(start) {}
  text::DateTime Now() override { return now_; }
  int64_t MonotonicMs() override { return ms_.load(); }
  void SleepMs(int64_t ms) override;
  void Set(text::DateTime t) { now_ = t; }
  void AdvanceMs(int64_t ms);
  int Sleeps() const { return sleeps_; }

 private:
  text::DateTime now_;
  std::atomic<int64_t> ms_{0};
  int sleeps_ = 0;
};

// A clock for processes forked by a test: its time lies in memory shared
// with every child forked after it was made, only AdvanceMs (or a driver,
// below) moves it, and a sleep waits for it to be moved that far. So two
// terminals played by two processes see one time, and whether a holder's
// refresh came in time is decided by the test, not by the scheduler.
class SteppedClock : public Clock {
 public:
  explicit SteppedClock(text::DateTime start);
  ~SteppedClock() override;
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;
  text::DateTime Now() override;
  int64_t MonotonicMs() override;
  void SleepMs(int64_t ms) override;
  void AdvanceMs(int64_t ms);

  // Forks a process that moves the time `stepMs` at a time for as long as
  // it lives, watching the files `watched` (host paths of held files): one
  // that has stood unchanged for `refreshMs` of this time (its holder's
  // refresh is due) holds the time still until it changes or goes, at most
  // `settleMs` of real time. So a file kept by a live holder never stands
  // unchanged for more than refreshMs + 2 steps, however slow its keeper
  // thread is run. The process id, for StopDriving.
  int StartDriving(int64_t stepMs, int64_t refreshMs, std::vector<std::string> watched, int64_t settleMs = 10000);
  static void StopDriving(int pid);

 private:
  text::DateTime start_;
  std::atomic<int64_t>* ms_ = nullptr;  // in the shared page
};

}  // namespace proc
