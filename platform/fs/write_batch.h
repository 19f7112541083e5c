// One write batch: many rewrites (an index flush, a converter step) made
// durable by a few syncs instead of one flush each.
//
// Who opens: the writer of the run, as a WriteBatch on its own stack (the
// index writer's flush, the index deletion, a converter step through
// Settled). Batches opened inside on the same thread join the outer one.
// Who commits: whoever holds the guard the writes land under calls Commit
// before letting the guard go (IndexTreeGuard does it for the batch it was
// given), and a lock's take or release (BatchPause) commits what waits
// before other terminals are let at the files; Close (or the destructor)
// settles the rest. A batch also commits by itself when 20,000 rewrites,
// 1 GB or 60 s wait (under the guard's keeping still), and before a look
// at a waiting file or a folder above one (only that path and its folders
// are asked about), so the writer reads what it wrote.
// What a kill or power cut leaves: every file is its old contents or a
// whole new one. A rewrite's temporary replaces its target only after the
// temporary's data is on the disk; a writer killed before that leaves the
// old file (and a temporary a later writer sweeps). A power cut after a
// commit's renames but before Close's sync may lose the renames, never
// tear a file; appends and records written in place are durable after
// Close.
// A guard kept with KeepWith stays its holder's through every commit: its
// keeper runs on a thread of its own while the syncs take their time, and
// once more before the renames; a keeper that finds the guard lost stops
// the renames (the old files stay; Close reports kIoError).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace fs {

class WriteBatch {
 public:
  WriteBatch();
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
  // The waiting rewrites durable and in place now (the batch stays open).
  void Commit();
  // While set, every commit keeps a guard young: `keeper` refreshes it and
  // says whether it is still the holder's, called every `everyMs` during
  // the commit's syncs. An empty keeper ends that.
  void KeepWith(std::function<bool()> keeper, int64_t everyMs);
  // 0, or kIoError when the data could not be settled on a drive.
  int Close();

 private:
  bool open_ = true;
};

// While one lives, this thread's writes are published and flushed one by
// one as outside a batch (files other terminals wait on, as lock files);
// what an open batch holds waiting is committed first.
class BatchPause {
 public:
  BatchPause();
  ~BatchPause();
  BatchPause(const BatchPause&) = delete;
  BatchPause& operator=(const BatchPause&) = delete;

 private:
  int depth_ = 0;
};

// While one lives, `keep` runs every `everyMs` on a thread of its own: a
// guard kept young through writes that may outlast its stale time (a
// commit's syncs, a lock's take on a slow share). `keep` refreshes the
// guard and says whether it is still the holder's. An empty `keep` runs
// nothing.
class KeepYoung {
 public:
  KeepYoung(std::function<bool()> keep, int64_t everyMs);
  ~KeepYoung();
  KeepYoung(const KeepYoung&) = delete;
  KeepYoung& operator=(const KeepYoung&) = delete;
  // Refreshes once more from the caller's thread: false when the guard was
  // found lost, now or before.
  bool Still();

 private:
  std::function<bool()> keep_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool lost_ = false;
  std::thread thread_;
};

}  // namespace fs
