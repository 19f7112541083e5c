// Bounded waits for tests: a test waits for the condition it needs, never
// for a guessed time, and still ends when the condition never comes.
#pragma once
#include <chrono>
#include <functional>

namespace testkit {

// Far beyond any step of a loaded two-core machine under the sanitizers.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Polls `done` (every few milliseconds) until it holds or `limit` has
// passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

}  // namespace testkit
