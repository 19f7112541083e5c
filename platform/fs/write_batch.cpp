#include "platform/fs/write_batch.h"

#include <utility>

#include "platform/fs/files.h"
#include "platform/fs/host_file.h"

namespace fs {

BatchPause::BatchPause() : depth_(host::BatchPause()) {}

BatchPause::~BatchPause() { host::BatchResume(depth_); }

WriteBatch::WriteBatch() { host::BatchOpen(); }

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
  return host::BatchClose();
}

}  // namespace fs
