/*
 * Ties a batch's open and closed states to the host functions that hold its waiting rewrites.
 * Paths are resolved to host paths first, and an unresolved one never reaches the batch.
 */
#include "platform/fs/write_batch.h"

#include <utility>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/resolve.h"

namespace fs {

WriteBatch::WriteBatch() : state_(host::NewBatch()) {}

// Discards Close's code, so a writer who must know that the data landed calls Close first.
WriteBatch::~WriteBatch() {
  (void)Close();
  host::DeleteBatch(state_);
}

void WriteBatch::Under(std::function<bool()> still) { host::BatchUnder(*state_, std::move(still)); }

int WriteBatch::Write(std::u16string_view path, std::string_view bytes) {
  if (!open_) return WriteFile(path, bytes);
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return kCannotOpen;
  NoteDurable(DurableEvent::kReplace, r->host.native());
  return host::WriteAtomic(r->host, bytes, state_);
}

void WriteBatch::Settles(std::u16string_view folder) {
  std::optional<Resolved> r = Resolve(folder);
  if (r) host::NoteBatchFolder(*state_, r->host);
}

int WriteBatch::Commit() { return open_ ? host::BatchCommit(*state_) : closed_; }

void WriteBatch::Drop() { host::BatchDrop(*state_); }

size_t WriteBatch::Waiting() const { return host::BatchWaiting(*state_); }

int WriteBatch::Close() {
  if (!open_) return closed_;
  // The first Close's code is kept: a second Close, a late Commit or the destructor gets it back
  // without syncing again.
  open_ = false;
  closed_ = host::BatchClose(*state_);
  NoteDurable(DurableEvent::kSyncAll, {});
  return closed_;
}

}  // namespace fs
