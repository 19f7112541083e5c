#include "runtime/services/lock_file.h"

#include <atomic>
#include <cerrno>
#include <optional>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/proc/close_request.h"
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
// cannot both take it. The guard is created exclusively, names its taker
// and is deleted at once; a guard left by a run of this terminal that
// stopped inside is this terminal's again, as a lock is. One that has
// stood longer than kGuardExpiryMs by the drive's own clock was left by a
// taker that was killed inside: it is broken, and the take goes on. The
// lock file, its format and its free rules stay as they are for every
// other reader.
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

int32_t Release(ProgramServices& program, std::u16string_view name, int32_t owner) {
  if (SkipsLocks(program)) return kLockHeld;
  ClampWait(program.values);
  // Whoever holds it: the release is also how stale locks are cleared.
  const std::u16string path = LockFilePath(name);
  if (fs::FileExists(path)) (void)fs::DeleteFile(path);
  RemoveOwnGuard(name, owner);
  return kLockReleased;
}

enum class Attempt { kTaken, kBusy, kCannotWrite };

// kTaken here: the guard is ours.
Attempt EnterGuard(std::u16string_view guard, int32_t owner, const std::string& line) {
  for (int tries = 0; tries < 2; ++tries) {
    const int rc = fs::CreateExclusive(guard, line);
    if (rc >= 0) return Attempt::kTaken;
    if (rc != fs::kExists) return Attempt::kCannotWrite;
    if (GuardIsOwn(guard, owner)) return Attempt::kTaken;
    if (fs::RemoveIfStale(guard, guardExpiryMs.load()) != 1) return Attempt::kBusy;
  }
  return Attempt::kBusy;
}

Attempt TryTake(std::u16string_view name, int32_t owner, const std::string& line) {
  const std::u16string path = LockFilePath(name);
  const std::u16string guard = GuardPath(name);
  const Attempt entered = EnterGuard(guard, owner, line);
  if (entered != Attempt::kTaken) return entered;
  // The lock's write may outlast the guard's expiry on a slow share: the
  // guard is kept young until the lock names its taker.
  std::optional<fs::KeepYoung> young;
  young.emplace([&] { return GuardIsOwn(guard, owner) && fs::WriteAt(guard, 0, line) == fs::kOk; },
                guardExpiryMs.load() / 3);
  Attempt result = Attempt::kBusy;
  switch (TestLock(path, owner)) {
    case LockState::kNoFile: {
      // Exclusive still: a writer that takes no guard may have made it.
      const int rc = fs::CreateExclusive(path, line);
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
  young.reset();  // never touched once it may go
  // Only while it is still ours: a take stalled past the expiry may find
  // its guard broken and another taker's in its place.
  RemoveOwnGuard(name, owner);
  return result;
}

enum class Outcome { kAcquired, kTimedOut, kCannotWrite };

// W + 1 tests, a second apart, each failed one followed by a sleep: a lock
// that stays taken is given up after W + 1 sleeps.
Outcome WaitAndTake(ProgramServices& program, std::u16string_view name, int32_t owner) {
  const bool waitLabel = program.Profile().lock.waitLabel;
  const std::string line = OwnerLine(owner);
  for (int32_t polls = 0;;) {
    switch (TryTake(name, owner, line)) {
      case Attempt::kTaken: return Outcome::kAcquired;
      case Attempt::kCannotWrite: return Outcome::kCannotWrite;
      case Attempt::kBusy: break;
    }
    proc::TheClock().SleepMs(kLockPollMs);
    // The system closes the program: it waits no more (nothing is taken).
    if (++polls > program.values.LockWaitSeconds || proc::CloseRequested()) return Outcome::kTimedOut;
    if (waitLabel) program.View().SetVisible(kWaitLabel, true);
  }
}

}  // namespace

void SetLockGuardExpiryMs(int64_t ms) { guardExpiryMs = ms > 0 ? ms : kGuardExpiryMs; }

std::u16string LockFilePath(std::u16string_view name) {
  return std::u16string(kLockFolder) + u"\\" + std::u16string(name) + u"_H.txt";
}

int32_t LockExclusive(ProgramServices& program, std::u16string_view name, int32_t owner,
                      int32_t mode) {
  // Other terminals wait on these files: written at once even inside a
  // batch, and what the batch wrote under the lock is in place before the
  // lock goes.
  const fs::BatchPause pause;
  if (mode == kLockRelease) return Release(program, name, owner);

  if (SkipsLocks(program)) return kLockHeld;
  ClampWait(program.values);
  const Outcome outcome = WaitAndTake(program, name, owner);
  if (program.Profile().lock.waitLabel) program.View().SetVisible(kWaitLabel, false);
  if (outcome != Outcome::kAcquired) RemoveOwnGuard(name, owner);

  switch (outcome) {
    case Outcome::kAcquired: return kLockHeld;
    case Outcome::kTimedOut: WriteTimeout(program, name); return kLockTimedOut;
    case Outcome::kCannotWrite: break;
  }
  // The shared drive refuses the lock file: the lock is not held, and the
  // caller must not write as if it were; nor tell it as another's lock.
  lastRefusal = fs::RefusalText(fs::DirectoryExists(kLockFolder) ? fs::WriteRefusal(LockFilePath(name)) : ENOENT);
  if (lastRefusal.empty()) lastRefusal = u"書き込めません";
  return kLockCannotWrite;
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
  if (v.ExclusiveMode >= threshold) {
    v.LockResult = LockExclusive(program, name, owner, kLockAcquire);
  }
  if (v.LockResult == kLockCannotWrite) return kLockNotWritable;
  if (v.LockResult != kLockHeld) return kLockNotObtained;
  const int rc = write();
  v.LockResult = LockExclusive(program, name, owner, kLockRelease);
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
