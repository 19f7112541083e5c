// What every benchmark measures by: the wall time of a piece of work and
// the process's peak resident size.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>

namespace bench {

// Seconds the call takes.
template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident size so far, in KB.
inline int64_t PeakKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace bench
