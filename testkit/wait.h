// Bounded waits for tests: a test waits for the condition it needs, never
// for a guessed time, and still ends when the condition never comes.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace testkit {

// Far beyond any step of a loaded two-core machine under the sanitizers.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Polls `done` (every few milliseconds) until it holds or `limit` has
// passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

// WaitUntil for EXPECT_TRUE and ASSERT_TRUE: when `done` never held, the
// failure says what was awaited and for how long ("waited 30 s for the
// window at its icon").
::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit = kPatience);

}  // namespace testkit
