#include "platform/fs/write_batch.h"

#include <chrono>
#include <utility>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"

namespace fs {

BatchPause::BatchPause() : depth_(host::BatchPause()) {}

BatchPause::~BatchPause() { host::BatchResume(depth_); }

namespace {
thread_local int openBatches = 0;  // for the recorder: the outermost close syncs
}  // namespace

WriteBatch::WriteBatch() {
  ++openBatches;
  host::BatchOpen();
}

WriteBatch::~WriteBatch() { (void)Close(); }

void WriteBatch::Commit() {
  if (open_) host::BatchCommit();
}

void WriteBatch::KeepWith(std::function<bool()> keeper, int64_t everyMs) {
  if (open_) host::BatchKeepWith(std::move(keeper), everyMs);
}

int WriteBatch::Close() {
  if (!open_) return kOk;
  open_ = false;
  const int rc = host::BatchClose();
  if (--openBatches == 0) NoteDurable(DurableEvent::kSyncAll, {});
  return rc;
}

KeepYoung::KeepYoung(std::function<bool()> keep, int64_t everyMs) : keep_(std::move(keep)) {
  if (!keep_) return;
  thread_ = std::thread([this, everyMs] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(everyMs), [this] { return stop_; })) {
      if (!keep_()) lost_ = true;
    }
  });
}

KeepYoung::~KeepYoung() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool KeepYoung::Still() {
  if (!keep_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!keep_()) lost_ = true;
  return !lost_;
}

}  // namespace fs
