// Result codes of the file calls (files.h, host_file.h): 0 or a count on
// success, one negative code below on failure. runtime/files/result.h gives them
// to the suite under the same values, beside the codes of its own.
#pragma once

namespace fs {

inline constexpr int kOk = 0;
inline constexpr int kNotFound = -1;     // file, folder or drive not there
inline constexpr int kCannotOpen = -2;   // there, but cannot be read or written
inline constexpr int kExists = -3;       // exclusive creation found a file
inline constexpr int kIoError = -4;      // a read or write failed part-way
inline constexpr int kTooLarge = -5;     // longer than the read's bound for its kind
inline constexpr int kLockLost = -6;     // the lock a batch wrote under was broken: nothing held back landed

}  // namespace fs
