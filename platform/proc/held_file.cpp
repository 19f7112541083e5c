#include "platform/proc/held_file.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"

namespace proc {
namespace {

constexpr int64_t kGuardBytesLimit = 64 * 1024;
// Refreshes appended where the share cannot write in place, until the file
// is this long; then it starts again from its two lines, in place.
constexpr size_t kAppendedBytesLimit = 16 * 1024;

bool FirstLineIs(std::string_view bytes, std::string_view line) {
  return bytes.starts_with(line) && bytes.size() > line.size() &&
         (bytes[line.size()] == '\r' || bytes[line.size()] == '\n');
}

}  // namespace

// Counts start far apart, so two holds of one holder line (two guards of
// one process) never write the same bytes.
std::atomic<uint32_t> nextCount{static_cast<uint32_t>(::getpid()) << 20};

HeldFile::HeldFile(std::u16string path, std::string holder, int64_t staleMs)
    : path_(std::move(path)), holder_(std::move(holder)), staleMs_(staleMs > 0 ? staleMs : 1),
      count_(nextCount.fetch_add(1u << 20)) {}

HeldFile::~HeldFile() { Release(); }

std::string HeldFile::CountLine() const {
  // A count of fixed width: a refresh rewrites the same bytes in place.
  char count[16];
  std::snprintf(count, sizeof count, "%08x\r\n", count_);
  return count;
}

std::string HeldFile::Contents() const { return holder_ + "\r\n" + CountLine(); }

int HeldFile::Put() {
  // In place, the same bytes over the same length.
  if (written_.size() == Contents().size()) {
    const int wrote = fs::WriteAt(path_, 0, Contents());
    if (wrote == fs::kOk) written_ = Contents();
    if (wrote == fs::kOk || wrote == fs::kNotFound) return wrote;
  }
  // A share that cannot write a file in place (GVfs refuses an open for
  // writing without truncation) is never given the file anew by a rename:
  // there its SMB client removes the name before renaming (another taker
  // may make it meanwhile) and is refused while the other terminal has the
  // file open. The new count is appended to the file instead, and once
  // the file has grown long it is emptied in place and written again.
  if (written_.size() + CountLine().size() <= kAppendedBytesLimit) {
    const int wrote = fs::AppendExisting(path_, CountLine());
    if (wrote == fs::kOk) written_ += CountLine();
    return wrote;
  }
  const int wrote = fs::RewriteInPlace(path_, Contents());
  if (wrote == fs::kOk) written_ = Contents();
  return wrote;
}

int HeldFile::TryTake() {
  if (held_) return fs::kOk;
  bool made = false;
  for (int tries = 0; tries < 2 && !made; ++tries) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lost_ = false;
      stop_ = false;
    }
    // The keeper's first refresh is due a third of the stale time after
    // the file is made, not after its thread happens to start.
    refreshedMs_ = TheClock().MonotonicMs();
    const int rc = fs::CreateLockFile(path_, Contents());
    if (rc >= 0) {
      written_ = Contents();
      made = true;
      break;
    }
    if (rc != fs::kExists) return rc;
    std::string now;
    const int read = fs::ReadFile(path_, now, kGuardBytesLimit);
    if (read == fs::kNotFound) continue;  // let go meanwhile: try again
    if (read == fs::kOk && FirstLineIs(now, holder_)) {
      // This holder's own, left by a run that stopped inside: written over
      // where it lies, never replaced.
      written_ = now;
      if (Put() != fs::kOk) return fs::kExists;
      made = true;
      break;
    }
    const int64_t clock = TheClock().MonotonicMs();
    if (read != fs::kOk) now = "\x01";  // unreadable: watched like any other content
    if (!watching_ || now != seen_) {
      seen_ = std::move(now);
      watching_ = true;
      seenSinceMs_ = clock;
      return fs::kExists;
    }
    if (clock - seenSinceMs_ < staleMs_) return fs::kExists;
    // Unchanged for the whole stale time: its holder is gone.
    watching_ = false;
    if (read != fs::kOk || fs::RemoveIfUnchanged(path_, seen_) != 1) return fs::kExists;
  }
  if (!made) return fs::kExists;
  held_ = true;
  watching_ = false;
  keeper_ = std::thread([this] { Keep(); });
  return fs::kOk;
}

bool HeldFile::RefreshLocked() {
  if (lost_) return false;
  std::string now;
  if (fs::ReadFile(path_, now, kGuardBytesLimit) != fs::kOk || now != written_) {
    // Broken by another taker after a stall, or taken over: lost for good.
    lost_ = true;
    return false;
  }
  ++count_;
  // A file gone meanwhile was broken and is never made again here; one not
  // refreshed this time (a busy share) is still its holder's.
  if (Put() != fs::kOk) --count_;
  return true;
}

void HeldFile::Keep() {
  std::unique_lock<std::mutex> lock(mutex_);
  const int64_t every = staleMs_ / 3 > 0 ? staleMs_ / 3 : 1;
  while (!stop_) {
    // Asked at each round: a test may put another clock in meanwhile.
    const std::shared_ptr<Clock> clock = SharedClock();
    const int64_t left = refreshedMs_ + every - clock->MonotonicMs();
    if (left > 0 && clock->WaitFor(wake_, lock, left, [this] { return stop_; })) break;
    if (stop_) break;
    refreshedMs_ = clock->MonotonicMs();
    (void)RefreshLocked();
  }
}

bool HeldFile::Still() {
  if (!held_) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return RefreshLocked();
}

bool HeldFile::Lost() {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_ && lost_;
}

void HeldFile::StopKeeper() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (keeper_.joinable()) keeper_.join();
}

void HeldFile::Release() {
  if (!held_) return;
  StopKeeper();
  held_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (lost_) return;
  std::string now;
  // Only while still its own: another taker's file stays.
  if (fs::ReadFile(path_, now, kGuardBytesLimit) == fs::kOk && now == written_) (void)fs::DeleteFile(path_);
}

std::string HeldFile::HolderNow() const {
  std::string bytes;
  if (fs::ReadFile(path_, bytes, kGuardBytesLimit) != fs::kOk) return {};
  const size_t end = bytes.find_first_of("\r\n");
  return end == std::string::npos ? bytes : bytes.substr(0, end);
}

}  // namespace proc
