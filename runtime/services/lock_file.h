// The exclusive-control lock between terminals: \BXGYO\HAITA41\<name>_H.txt
// on the shared drive, one line naming the owning terminal, and the writer
// protocol every writer of a shared file follows. Advisory: only callers
// that ask respect it.
//
// Calling sequence for a writer:
//   int rc = RunLocked(program, u"bxsysenv", [&] { return WriteTheFile(); });
//   if (rc == kLockNotObtained) ...tell the user; nothing was written.
// or, holding the lock as a value:
//   HeldLock held(program, u"bxsysenv", owner);
//   if (!held.Held()) ...; held.Write(path, bytes); held.Release();
// Each write made under the lock is durable when it returns (fs::WriteFile),
// so the lock goes only after its writes are on the disk.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/services/program_services.h"

namespace runtime {

inline constexpr std::u16string_view kLockFolder = u"\\BXGYO\\HAITA41";

// LockExclusive's modes and results.
inline constexpr int32_t kLockAcquire = 1;
inline constexpr int32_t kLockRelease = 9;
inline constexpr int32_t kLockHeld = 1;      // held by owner, or read-only terminal
inline constexpr int32_t kLockReleased = 0;
inline constexpr int32_t kLockTimedOut = -1; // not obtained: within the wait, or the drive refused it

// \BXGYO\HAITA41\<name>_H.txt
std::u16string LockFilePath(std::u16string_view name);

// Tests stand in for a slow drive with a short expiry of a take's guard
// (0: the usual few seconds).
void SetLockGuardExpiryMs(int64_t ms);

// Mode 9 releases (deletes the file whoever holds it, and a guard of the
// owner's left beside it); any other mode waits
// up to LockWaitSeconds (above 30 lowered to 30 and kept) for the lock to be
// free, then takes it. The test and the take are one step between takers of
// this system (a guard <name>_H.take beside the lock, held for an instant,
// a proc::HeldFile), and a lock with no file is created exclusively, so two
// terminals cannot both win it. A taker's guard is kept fresh by its keeper
// until the lock names it (a slow share's flush may outlast the expiry); a
// guard another taker finds unchanged for a few seconds (its own clock,
// never a file time) was left by a killed taker and is broken: the wait
// lasts at least that long while only a guard stands in the way.
// Results are only 1 (held), 0 (released) and -1 (not obtained). Time-out:
// the profile's record, -1, and the owner's own guard removed. A lock file
// (or guard) that the drive refuses (full, read-only, no permission) is -1
// at once, never a wait: no other terminal holds anything. Its reason is
// kept for LockRefusalText (empty after a take that was not refused).
int32_t LockExclusive(ProgramServices& program, std::u16string_view name, int32_t owner,
                      int32_t mode);

// Why the last take on this thread was refused by the drive, as the person
// reads it ("書き込み禁止です", "空き容量がありません", ...); empty when none.
std::u16string LockRefusalText();

// A lock taken as a value: held from its making (waiting as LockExclusive
// does) until Release or its destruction. Writes under it through Write
// are durable when they return.
class HeldLock {
 public:
  HeldLock(ProgramServices& program, std::u16string_view name, int32_t owner);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }
  // The drive refused the lock file (the result is -1 all the same).
  bool Refused() const { return refused_; }
  // LockExclusive's result of the take (1 or -1), then of the release (0).
  int32_t Result() const { return result_; }
  // A whole-file rewrite under the lock: fs::WriteFile's code, or
  // kLockNotObtained / kLockNotWritable when the lock is not held.
  int Write(std::u16string_view path, std::string_view bytes);
  int32_t Release();

 private:
  ProgramServices* program_;
  std::u16string name_;
  int32_t owner_;
  bool held_ = false;
  bool refused_ = false;
  int32_t result_ = kLockTimedOut;
};

// Deletes every file of the lock folder, locks and guards of every terminal
// alike (the system settings' command for locks left behind). The count
// deleted (0 without the folder), or kIoError when one could not go.
int DeleteAllLocks();

// The ExclusiveMode from which the writers of `name` take it: 2 for the code
// tables and the counter terminal settings, 1 for the others.
int32_t LockThreshold(std::u16string_view name);

// The writer protocol: when ExclusiveMode reaches `threshold`, takes the lock
// for TerminalNumber; when held (or not needed), runs `write` and then always
// releases. Keeps the last lock result in LockResult. Returns the result of
// `write`, kLockNotObtained (held elsewhere: nothing run, nothing released),
// or kLockNotWritable (the drive refuses the lock file: a write failure the
// caller tells with its own save message and LockRefusalText, never as
// another terminal's lock).
int RunLocked(ProgramServices& program, std::u16string_view name, int32_t threshold,
              const std::function<int()>& write);
// The same for an owner other than TerminalNumber (the registry's terminal).
int RunLockedFor(ProgramServices& program, std::u16string_view name, int32_t threshold,
                 int32_t owner, const std::function<int()>& write);
// The same with the threshold of the lock-name table.
int RunLocked(ProgramServices& program, std::u16string_view name,
              const std::function<int()>& write);

}  // namespace runtime
