/*
 * Polls a condition against a steady clock, which changes of the system time do not disturb;
 * WaitFor turns the outcome into a test message.
 */
#include "testkit/wait.h"

#include <thread>

namespace testkit {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked before the deadline, so even a limit of zero gets one look.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit) {
  if (WaitUntil(done, limit)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited " << limit.count() / 1000.0 << " s for " << what;
}

}  // namespace testkit
