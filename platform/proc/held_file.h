// The one rule of every lock between terminals and processes: a file of
// the lock's own name, created exclusively, naming its holder, kept fresh
// by its holder while held and broken by another taker once stale.
//
// A lock file taken here is a value its holder keeps (the index tree's
// guard, a lock take's guard, runtime::HeldLock): while it lives, a keeper
// thread of its own rewrites its refresh count (the file's second line)
// every third of the stale time, through the holder's bucket saves, slow
// syncs and stalls of its own making. The file is only ever written where
// it lies, never replaced by a rename (not atomic on every share): where
// the share cannot write in place (GVfs), each new count is appended as a
// line of its own. A reader takes the first line as the holder. Its age is judged by what a taker
// sees, never by a file time (a share may give a new file 1970): a taker
// that finds the file unchanged for the stale time, by its own clock
// (proc::Clock), breaks it. A holder that finds its file no longer its own
// has lost it for good: Still() answers false from then on, and the
// writes held back under it are dropped (write_batch.h). It never takes
// the file again to go on.
//
// Where the share refuses hard links, the file is made by a plain
// exclusive create of its name (atomic on every share tried; a rename that
// never replaces is not, through GVfs), its line written right after: a
// reader may meet it empty for a moment, which counts as not its own.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace proc {

class HeldFile {
 public:
  // `holder`: the first line (no line end), how the holder is told apart.
  HeldFile(std::u16string path, std::string holder, int64_t staleMs);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // One try: kOk taken (also a file of this holder's left by a run that
  // stopped inside), kExists held by a live holder (or not yet stale by
  // this taker's watch), or the code of a file that could not be made.
  // A file found unchanged for the stale time is broken and taken.
  int TryTake();
  // Refreshes now from the caller's thread: false when lost, now or before.
  bool Still();
  bool Held() const { return held_; }
  bool Lost();
  // The file deleted while still this holder's; nothing once lost.
  void Release();
  // What the file names as its holder now ("" when none): for a waiter's text.
  std::string HolderNow() const;
  const std::string& Holder() const { return holder_; }

 private:
  std::string CountLine() const;
  std::string Contents() const;
  // Writes the refreshed count (written_ then holds the file's bytes).
  int Put();
  bool RefreshLocked();
  void Keep();
  void StopKeeper();

  std::u16string path_;
  std::string holder_;
  int64_t staleMs_;
  bool held_ = false;
  // The keeper's state, shared with its thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool lost_ = false;
  uint32_t count_ = 0;
  std::string written_;  // the file's bytes as this holder last wrote them
  int64_t refreshedMs_ = 0;  // by the clock, when the file was last written
  std::thread keeper_;
  // A taker's watch of another's file: what it held and since when.
  std::string seen_;
  bool watching_ = false;
  int64_t seenSinceMs_ = 0;
};

}  // namespace proc
