// The result codes the system's routines share: 0 or a count on success, a
// negative code on failure. Codes of a routine's own are named beside it.
#pragma once

namespace runtime {

inline constexpr int kOk = 0;
inline constexpr int kNotFound = -1;
inline constexpr int kCannotOpen = -2;
inline constexpr int kLockNotObtained = -999;
// The lock file could not be written at all (a full, write-protected or
// unwritable drive): no terminal holds it, and nothing was written.
inline constexpr int kLockNotWritable = -998;

}  // namespace runtime
