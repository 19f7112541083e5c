#include "runtime/services/lock_file.h"

#include <atomic>
#include <cerrno>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/proc/close_request.h"
#include "platform/proc/held_file.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/result.h"

namespace runtime {
namespace {

constexpr int32_t kLongestWait = 30;
constexpr int64_t kLockPollMs = 1000;
constexpr std::u16string_view kWaitLabel = u"Lhaitawait";
// A take holds its guard for an instant; one this old has no taker left.
constexpr int64_t kGuardExpiryMs = 3000;
std::atomic<int64_t> guardExpiryMs{kGuardExpiryMs};

thread_local std::u16string lastRefusal;

enum class LockState {
  kNoFile,     // free: create it exclusively
  kFreeFile,   // free: empty, or naming the asking terminal
  kTaken,      // another terminal's, or unreadable
};

LockState TestLock(std::u16string_view path, int32_t owner) {
  if (!fs::FileExists(path)) return LockState::kNoFile;
  text::StringList lines;
  if (fs::LoadStringList(path, lines) < 0) {
    // Gone between the two looks: free again. Unreadable: not ours to take.
    return fs::FileExists(path) ? LockState::kTaken : LockState::kNoFile;
  }
  if (lines.Count() == 0) return LockState::kFreeFile;
  return text::ToIntC(lines[0]) == owner ? LockState::kFreeFile : LockState::kTaken;
}

std::string OwnerLine(int32_t owner) {
  text::StringList lines;
  lines.Add(text::IntToText(owner));
  return lines.SaveToBytes();
}

bool SkipsLocks(const ProgramServices& program) {
  return program.Profile().lock.readOnlyTest && program.values.ReadOnlyTerminal == 1;
}

void ClampWait(SettingsValues& v) {
  if (v.LockWaitSeconds > kLongestWait) v.LockWaitSeconds = kLongestWait;
}

void WriteTimeout(ProgramServices& program, std::u16string_view name) {
  const LockRules& rules = program.Profile().lock;
  const std::u16string wait = text::IntToText(program.values.LockWaitSeconds);
  std::u16string detail;
  switch (rules.timeoutRecord) {
    case LockTimeoutRecord::kNone: return;
    case LockTimeoutRecord::kNameAndWait: detail = std::u16string(name) + u"/" + wait; break;
    case LockTimeoutRecord::kWaitAlone: detail = wait; break;
  }
  program.log.WriteLog({8, std::u16string(rules.timeoutEvent), u"803",
                        u"排他制御タイムオーバー", detail});
}

// Testing a lock and writing the owner are two steps. Takers on this
// system hold a guard file beside the lock across both, so two terminals
// that find the same free lock (no file, an empty one, or one naming them)
// cannot both take it. The guard is a held file (proc::HeldFile): created
// exclusively, naming its taker, kept fresh by its keeper while the take
// lasts and deleted at once; a guard left by a run of this terminal that
// stopped inside is this terminal's again, as a lock is. One a taker finds
// unchanged for kGuardExpiryMs was left by a taker that was killed inside:
// it is broken, and the take goes on. The lock file, its format and its
// free rules stay as they are for every other reader.
std::u16string GuardPath(std::u16string_view name) {
  return std::u16string(kLockFolder) + u"\\" + std::u16string(name) + u"_H.take";
}

bool GuardIsOwn(std::u16string_view guard, int32_t owner) {
  text::StringList lines;
  return fs::LoadStringList(guard, lines) >= 0 && lines.Count() > 0 &&
         text::ToIntC(lines[0]) == owner;
}

// A guard this terminal left (a take killed inside, a delete that failed).
void RemoveOwnGuard(std::u16string_view name, int32_t owner) {
  const std::u16string guard = GuardPath(name);
  if (fs::FileExists(guard) && GuardIsOwn(guard, owner)) (void)fs::DeleteFile(guard);
}

int32_t LetGo(ProgramServices& program, std::u16string_view name, int32_t owner) {
  if (SkipsLocks(program)) return kLockHeld;
  ClampWait(program.values);
  // Whoever holds it: the release is also how stale locks are cleared.
  const std::u16string path = LockFilePath(name);
  if (fs::FileExists(path)) (void)fs::DeleteFile(path);
  RemoveOwnGuard(name, owner);
  return kLockReleased;
}

enum class Attempt { kTaken, kBusy, kGuardBusy, kCannotWrite };

// One test-and-take under the guard. kGuardBusy: another taker's guard
// stands (live, or not yet seen unchanged for the expiry).
Attempt TryTake(std::u16string_view name, int32_t owner, const std::string& line, proc::HeldFile& guard) {
  const int entered = guard.TryTake();
  if (entered == fs::kExists) return Attempt::kGuardBusy;
  if (entered < 0) return Attempt::kCannotWrite;
  // The guard's keeper keeps it fresh until the lock names its taker (the
  // lock's write may outlast the expiry on a slow share).
  const std::u16string path = LockFilePath(name);
  Attempt result = Attempt::kBusy;
  switch (TestLock(path, owner)) {
    case LockState::kNoFile: {
      // Exclusive still: a writer that takes no guard may have made it.
      const int rc = fs::CreateLockFile(path, line);
      result = rc >= 0 ? Attempt::kTaken : rc == fs::kExists ? Attempt::kBusy
                                                              : Attempt::kCannotWrite;
      break;
    }
    case LockState::kFreeFile:
      result = fs::WriteFile(path, line) >= 0 ? Attempt::kTaken : Attempt::kCannotWrite;
      break;
    case LockState::kTaken:
      break;
  }
  // Only while still ours: a take stalled past the expiry may find its
  // guard broken and another taker's in its place.
  guard.Release();
  return result;
}

enum class Outcome { kAcquired, kTimedOut, kCannotWrite };

// W + 1 tests, a second apart, each failed one followed by a sleep: a lock
// that stays taken is given up after W + 1 sleeps. A guard standing in the
// way is watched at least for its expiry, so one left by a killed taker is
// broken even by a short wait.
Outcome WaitAndTake(ProgramServices& program, std::u16string_view name, int32_t owner) {
  const bool waitLabel = program.Profile().lock.waitLabel;
  const std::string line = OwnerLine(owner);
  const int64_t expiry = guardExpiryMs.load();
  proc::HeldFile guard(GuardPath(name), std::to_string(owner), expiry);
  const int64_t start = proc::TheClock().MonotonicMs();
  for (int32_t polls = 0;;) {
    const Attempt attempt = TryTake(name, owner, line, guard);
    switch (attempt) {
      case Attempt::kTaken: return Outcome::kAcquired;
      case Attempt::kCannotWrite: return Outcome::kCannotWrite;
      case Attempt::kBusy:
      case Attempt::kGuardBusy: break;
    }
    proc::TheClock().SleepMs(kLockPollMs);
    // The system closes the program: it waits no more (nothing is taken).
    if (proc::CloseRequested()) return Outcome::kTimedOut;
    const bool watching = attempt == Attempt::kGuardBusy &&
                          proc::TheClock().MonotonicMs() - start <= expiry + kLockPollMs;
    if (++polls > program.values.LockWaitSeconds && !watching) return Outcome::kTimedOut;
    if (waitLabel) program.View().SetVisible(kWaitLabel, true);
  }
}

Outcome Take(ProgramServices& program, std::u16string_view name, int32_t owner) {
  ClampWait(program.values);
  const Outcome outcome = WaitAndTake(program, name, owner);
  if (program.Profile().lock.waitLabel) program.View().SetVisible(kWaitLabel, false);
  if (outcome != Outcome::kAcquired) RemoveOwnGuard(name, owner);
  switch (outcome) {
    case Outcome::kAcquired: lastRefusal.clear(); break;
    case Outcome::kTimedOut: lastRefusal.clear(); WriteTimeout(program, name); break;
    case Outcome::kCannotWrite:
      // The shared drive refuses the lock file: the lock is not held, and
      // the caller must not write as if it were; nor tell it as another's.
      lastRefusal = fs::RefusalText(fs::DirectoryExists(kLockFolder) ? fs::WriteRefusal(LockFilePath(name)) : ENOENT);
      if (lastRefusal.empty()) lastRefusal = u"書き込めません";
      break;
  }
  return outcome;
}

}  // namespace

void SetLockGuardExpiryMs(int64_t ms) { guardExpiryMs = ms > 0 ? ms : kGuardExpiryMs; }

std::u16string LockFilePath(std::u16string_view name) {
  return std::u16string(kLockFolder) + u"\\" + std::u16string(name) + u"_H.txt";
}

int32_t LockExclusive(ProgramServices& program, std::u16string_view name, int32_t owner,
                      int32_t mode) {
  if (mode == kLockRelease) return LetGo(program, name, owner);
  if (SkipsLocks(program)) return kLockHeld;
  // Not obtained, whether held elsewhere or refused by the drive: -1, the
  // refusal's reason kept for LockRefusalText.
  return Take(program, name, owner) == Outcome::kAcquired ? kLockHeld : kLockTimedOut;
}

HeldLock::HeldLock(ProgramServices& program, std::u16string_view name, int32_t owner)
    : program_(&program), name_(name), owner_(owner) {
  if (SkipsLocks(program)) {
    result_ = kLockHeld;
    held_ = true;
    return;
  }
  const Outcome outcome = Take(program, name, owner);
  held_ = outcome == Outcome::kAcquired;
  result_ = held_ ? kLockHeld : kLockTimedOut;
  refused_ = outcome == Outcome::kCannotWrite;
}

HeldLock::~HeldLock() { (void)Release(); }

int HeldLock::Write(std::u16string_view path, std::string_view bytes) {
  if (!held_) return refused_ ? kLockNotWritable : kLockNotObtained;
  return fs::WriteFile(path, bytes);
}

int32_t HeldLock::Release() {
  if (!held_) return result_;
  held_ = false;
  result_ = LetGo(*program_, name_, owner_);
  return result_;
}

std::u16string LockRefusalText() { return lastRefusal; }

int DeleteAllLocks() {
  const int rc = fs::DeleteFiles(kLockFolder, u"*.*");
  return rc == fs::kNotFound ? 0 : rc;
}

int32_t LockThreshold(std::u16string_view name) {
  for (std::u16string_view strict : {u"siryou", u"syubetu", u"haibun", u"hansize",
                                     u"kasitanmatu"}) {
    if (name == strict) return 2;
  }
  return 1;
}

int RunLockedFor(ProgramServices& program, std::u16string_view name, int32_t threshold,
                 int32_t owner, const std::function<int()>& write) {
  SettingsValues& v = program.values;
  v.LockResult = kLockHeld;
  if (v.ExclusiveMode < threshold) {
    // No lock taken; the release still clears whoever's, as it always did.
    const int rc = write();
    v.LockResult = LockExclusive(program, name, owner, kLockRelease);
    return rc;
  }
  HeldLock held(program, name, owner);
  v.LockResult = held.Result();
  if (held.Refused()) return kLockNotWritable;
  if (!held.Held()) return kLockNotObtained;
  const int rc = write();
  v.LockResult = held.Release();
  return rc;
}

int RunLocked(ProgramServices& program, std::u16string_view name, int32_t threshold,
              const std::function<int()>& write) {
  return RunLockedFor(program, name, threshold, program.values.TerminalNumber, write);
}

int RunLocked(ProgramServices& program, std::u16string_view name,
              const std::function<int()>& write) {
  return RunLocked(program, name, LockThreshold(name), write);
}

}  // namespace runtime
