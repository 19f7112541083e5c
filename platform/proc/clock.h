// One clock and sleep for the whole process, replaceable by tests so a lock
// wait of six seconds takes none and midnight needs no midnight.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/text/date_time.h"

namespace proc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual text::DateTime Now() = 0;          // local time
  virtual int64_t MonotonicMs() = 0;         // for time-outs
  virtual void SleepMs(int64_t ms) = 0;
};

Clock& TheClock();
// Installs a clock for the process (tests); null restores the system clock.
void SetClock(std::shared_ptr<Clock> clock);

// A clock that stands still until told: SleepMs advances it and counts.
class FakeClock : public Clock {
 public:
  explicit FakeClock(text::DateTime start) : now_(start) {}
  text::DateTime Now() override { return now_; }
  int64_t MonotonicMs() override { return ms_; }
  void SleepMs(int64_t ms) override;
  void Set(text::DateTime t) { now_ = t; }
  void AdvanceMs(int64_t ms);
  int Sleeps() const { return sleeps_; }

 private:
  text::DateTime now_;
  int64_t ms_ = 0;
  int sleeps_ = 0;
};

}  // namespace proc
