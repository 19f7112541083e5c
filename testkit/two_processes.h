// Two terminals at the same moment, played by two child processes of a
// test, and the clock their lock waits need. No system knowledge.
#pragma once
#include <functional>

#include "platform/proc/clock.h"
#include "platform/text/date_time.h"

namespace testkit {

// A clock that stands at `now` and sleeps briefly for real, so a lock
// another process holds is waited for.
class ShortSleepClock : public proc::Clock {
 public:
  explicit ShortSleepClock(text::DateTime now) : now_(now) {}
  text::DateTime Now() override { return now_; }
  int64_t MonotonicMs() override { return 0; }
  void SleepMs(int64_t) override;

 private:
  text::DateTime now_;
};

// Runs `work` in `count` child processes that start at the same moment
// (when a shared gate closes); each must exit 0. `work` gets the child's
// index, 0 to count - 1; its result is the child's exit code (kept below
// 256 by the caller).
void RunAtOnce(int count, const std::function<int(int)>& work);
inline void RunTwoAtOnce(const std::function<int(int)>& work) { RunAtOnce(2, work); }

}  // namespace testkit
