// One write batch: many rewrites (an index flush, a converter step) made
// durable by a few syncs instead of one flush each.
//
// The writes are the batch's own calls: Write(path, bytes) holds a whole-
// file rewrite back (its temporary written, not yet flushed nor renamed);
// nothing else changes what a write means, and fs::WriteFile outside a
// batch is durable when it returns. Appends, records in place and new
// files of the run are written by their own calls at once; the batch is
// told their folder (Settles, or a FolderRun opened on it) and syncs that
// drive at its close.
// Who opens: the writer of the run, on its own stack. Who commits: the
// holder of the lock the writes land under (an index flush's guard, a
// converter step's Settled); Commit makes what waits durable and renames
// it in place, Close commits the rest and syncs the drives. A batch also
// commits by itself when 20,000 rewrites, 1 GB or 60 s wait.
// Under a lock (Under): before every rename the lock is asked whether it is
// still its holder's; once it is found lost (broken by another terminal
// after a stall) the waiting rewrites are dropped and every later Write,
// Commit and Close gives kLockLost. Nothing of them lands.
// What a kill or power cut leaves: every file is its old contents or a
// whole new one. A rewrite's temporary replaces its target only after the
// temporary's data is on the disk; a writer killed before that leaves the
// old file (and a temporary a later writer sweeps). A power cut after a
// commit's renames but before Close's sync may lose the renames, never
// tear a file; appends and records written in place are durable after
// Close.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

namespace fs {

namespace host {
struct Batch;
}

class WriteBatch {
 public:
  WriteBatch();
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // The rewrites land only while `still` answers that the lock they are
  // written under is its holder's (proc::HeldFile::Still; empty: under no
  // lock). Set by the holder when it takes the lock.
  void Under(std::function<bool()> still);
  // A whole-file rewrite held back until the next commit: 0, a code of
  // WriteFile, or kLockLost (nothing written).
  int Write(std::u16string_view path, std::string_view bytes);
  // The drive of `folder` (its appends, records, new files) synced at Close.
  void Settles(std::u16string_view folder);
  // The waiting rewrites durable and in place now (the batch stays open):
  // 0, kIoError (a sync failed: the old files stay), kLockLost.
  int Commit();
  // The lock was found lost: the waiting rewrites are dropped (their
  // targets stay as they are) and later writes and commits give kLockLost.
  void Drop();
  size_t Waiting() const;
  // Commits, then syncs every drive written: 0, kIoError or kLockLost.
  int Close();

  host::Batch& State() { return *state_; }

 private:
  host::Batch* state_;
  bool open_ = true;
  int closed_ = 0;
};

}  // namespace fs
