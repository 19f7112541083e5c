#include "platform/fs/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/fs/files.h"

namespace fs::host {
namespace {

namespace stdfs = std::filesystem;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now so that a failing close is seen (a full network drive).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetry(const char* path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Open's result for something that is no regular file (a pipe, a device).
constexpr int kNotRegular = -2;

// A regular file opened without waiting on it (a pipe with no writer would
// block the open for ever), then with blocking reads and writes again; -1
// with errno, or kNotRegular.
int OpenRegular(const stdfs::path& file, int flags) {
  const int fd = OpenRetry(file.c_str(), flags | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotRegular;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool IsFolder(const stdfs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// A rewrite of a batch whose temporary waits for the batch's next sync
// before it replaces its target.
struct PendingRename {
  std::string tmp, target;
};

// A write batch's state (write_batch.h): folders already swept, one open
// folder per file system written (opened before its first write, for the
// syncs), and the rewrites whose renames wait for a sync.
struct Batch {
  std::set<std::string> swept;
  std::vector<std::pair<dev_t, int>> drives;
  std::string lastFolder;  // the last told by NoteBatchFolder
  bool failed = false;     // a drive could not be opened or synced
  std::vector<PendingRename> pending;
  std::unordered_map<std::string, size_t> pendingAt;  // folded target -> index
  // Folded folders above a waiting target, every level: a look asks
  // only about its own path.
  std::unordered_set<std::string> pendingFolders;
  int64_t pendingBytes = 0;
  std::chrono::steady_clock::time_point pendingSince;
  // The lock the batch's writes land under: asked before every rename.
  std::function<bool()> still;
  bool lost = false;  // found lost: nothing more lands
};

namespace {

// Host paths compared as the drive map's lookup does: ASCII case ignored.
std::string Folded(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void NoteBatchDrive(Batch& batch, const stdfs::path& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return;
  for (const auto& d : batch.drives) {
    if (d.first == st.st_dev) return;
  }
  const int fd = OpenRetry(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) batch.drives.emplace_back(st.st_dev, fd);
  else batch.failed = true;  // nothing could settle what goes there
}

std::atomic<int> syncFault{0};
std::atomic<int64_t> syncDelayMs{0};

std::mutex syncHookMutex;
std::function<void()> syncHook;

// A slow drive stood in for by tests: every flush waits first (the hook
// lets a test's clock decide how long a sync takes).
void SyncDelay() {
  if (const int64_t ms = syncDelayMs.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(syncHookMutex);
    hook = syncHook;
  }
  if (hook) hook();
}

int FlushData(int fd) {
  SyncDelay();
  return ::fdatasync(fd);
}

int FlushFile(int fd) {
  SyncDelay();
  return ::fsync(fd);
}

// One sync of every drive written so far; false when one failed.
bool SyncDrives(Batch& batch) {
  bool ok = true;
  for (const auto& d : batch.drives) {
    SyncDelay();
    ok = syncFault.load() == 0 && ::syncfs(d.second) == 0 && ok;
  }
  return ok;
}

constexpr size_t kFewPending = 64;

// A batch holds at most this much unrenamed, and not for long: a peer's
// sweep takes temporaries untouched for kAbandonedTempMs.
constexpr size_t kPendingFiles = 20000;
constexpr int64_t kPendingBytes = int64_t{1} << 30;
constexpr auto kPendingAge = std::chrono::seconds(60);

void DropPending(Batch& batch) {
  for (const PendingRename& p : batch.pending) ::unlink(p.tmp.c_str());
  batch.pending.clear();
  batch.pendingAt.clear();
  batch.pendingFolders.clear();
  batch.pendingBytes = 0;
}

// The waiting temporaries made durable, then renamed over their targets
// while the batch's lock is still its holder's. After a failed sync none
// replaces its target: the old files stay, and the batch reports the
// failure at its close.
void SettlePending(Batch& batch) {
  if (batch.lost) DropPending(batch);
  if (batch.pending.empty()) return;
  std::vector<PendingRename> pending = std::move(batch.pending);
  batch.pending.clear();
  batch.pendingAt.clear();
  batch.pendingFolders.clear();
  batch.pendingBytes = 0;
  // A few are flushed one by one (a busy drive's sync would write every
  // other writer's data too); many with one sync of their drives.
  bool synced = true;
  if (pending.size() <= kFewPending && syncFault.load() == 0) {
    for (const PendingRename& p : pending) {
      const int fd = OpenRetry(p.tmp.c_str(), O_RDONLY);
      synced = fd >= 0 && FlushData(fd) == 0 && synced;
      if (fd >= 0) ::close(fd);
    }
  } else {
    synced = SyncDrives(batch);
  }
  if (!synced) batch.failed = true;
  // A lock broken by another writer meanwhile (this one stalled): its
  // reads did not see these files, which must not replace its work.
  if (synced && batch.still && !batch.still()) {
    batch.lost = true;
    synced = false;
  }
  for (const PendingRename& p : pending) {
    if (synced && ::rename(p.tmp.c_str(), p.target.c_str()) == 0) continue;
    if (synced) batch.failed = true;
    ::unlink(p.tmp.c_str());
  }
}

std::atomic<int> linkFault{0};
std::atomic<int> noReplaceFault{0};
std::atomic<bool> noReplaceReplaces{false};

// The start of every temporary's name for `target`: ".<name>." (long names
// cut so that the temporary still fits NAME_MAX); "<pid>-<n>.bx41tmp" follows.
std::string TempBase(const stdfs::path& target) {
  std::string base(1, '.');
  base.append(target.filename().native(), 0, 120);
  base += '.';
  return base;
}

// `name` is a temporary of a target whose names start with `base`.
bool IsTempOf(std::string_view name, std::string_view base) {
  if (!IsTempName(name) || name.substr(0, base.size()) != base) return false;
  std::string_view mid = name.substr(base.size(), name.size() - base.size() - kTempSuffix.size());
  const size_t dash = mid.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == mid.size()) return false;
  for (size_t i = 0; i < mid.size(); ++i) {
    if (i != dash && !std::isdigit(static_cast<unsigned char>(mid[i]))) return false;
  }
  return true;
}

// A temporary of any target: ".<name>.<pid>-<n>.bx41tmp".
bool IsAnyTemp(std::string_view name) {
  if (!IsTempName(name)) return false;
  const std::string_view stem = name.substr(0, name.size() - kTempSuffix.size());
  const size_t dot = stem.rfind('.');
  return dot != std::string_view::npos && dot > 0 && IsTempOf(name, name.substr(0, dot + 1));
}

int64_t MsBetween(const struct timespec& from, const struct timespec& to) {
  return (static_cast<int64_t>(to.tv_sec) - from.tv_sec) * 1000 +
         (static_cast<int64_t>(to.tv_nsec) - from.tv_nsec) / 1000000;
}

// A new temporary file beside `target`, opened for writing; its name in `tmp`.
int MakeTemp(const stdfs::path& target, stdfs::path& tmp) {
  static std::atomic<unsigned> counter{0};
  const stdfs::path dir = target.parent_path();
  const std::string base = TempBase(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = dir / (base + std::to_string(::getpid()) + "-" +
                 std::to_string(counter.fetch_add(1)) + std::string(kTempSuffix));
    int fd = OpenRetry(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

using Writer = std::function<bool(int fd)>;

// Writes the temporary whole and durable; on failure it is gone again.
std::atomic<int> chmodFault{0};
std::atomic<int> inPlaceFault{0};

// The target's mode on its new file. A share that cannot set modes
// (EOPNOTSUPP, EPERM on a GVfs or SMB mount) keeps its own: the mode is
// not the data, and the rewrite goes on.
bool KeepMode(int fd, const struct stat& keep) {
  int err = chmodFault.load();
  if (err == 0) err = ::fchmod(fd, keep.st_mode & 07777) == 0 ? 0 : errno;
  return err == 0 || err == EOPNOTSUPP || err == ENOTSUP || err == EPERM || err == ENOSYS;
}

int FillTemp(const stdfs::path& target, const Writer& write, stdfs::path& tmp,
             const struct stat* keep, Batch* batch) {
  // The drive is open for the batch's sync before anything goes there, so
  // a write-back error of this file is reported at the sync.
  if (batch != nullptr) NoteBatchFolder(*batch, target.parent_path());
  int fd = MakeTemp(target, tmp);
  if (fd < 0) return CodeOf(-fd);
  Fd file(fd);
  bool ok = write(file.get());
  if (ok && keep != nullptr) ok = KeepMode(file.get(), *keep);
  if (ok && batch == nullptr) ok = FlushFile(file.get()) == 0;
  ok = file.Close() && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return kIoError;
  }
  return kOk;
}

void RemoveAbandonedTemps(const stdfs::path& target, const stdfs::path& own, Batch* batch);

// The folder's entries on the disk: a file renamed into it stays after a
// power cut. A file system that cannot flush a folder (EINVAL) keeps its
// entries its own way.
bool SyncHostFolder(const stdfs::path& dir) {
  if (syncFault.load() != 0) return false;
  const int fd = OpenRetry(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = FlushFile(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
  ::close(fd);
  return ok;
}

// A batch's rewrite: the written temporary waits for the next sync of the
// batch, which makes its data durable before it replaces the target. A
// second rewrite of the same target before then takes the first one's place.
int Defer(Batch& batch, const stdfs::path& file, const stdfs::path& tmp, int64_t size) {
  std::string key = Folded(file.native());
  if (auto it = batch.pendingAt.find(key); it != batch.pendingAt.end()) {
    PendingRename& earlier = batch.pending[it->second];
    ::unlink(earlier.tmp.c_str());
    earlier = {tmp.native(), file.native()};
  } else {
    if (batch.pending.empty()) batch.pendingSince = std::chrono::steady_clock::now();
    batch.pendingAt.emplace(std::move(key), batch.pending.size());
    // Every level up to one already there (then so are those above it).
    for (stdfs::path dir = file.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (!batch.pendingFolders.insert(Folded(dir.native())).second) break;
    }
    batch.pending.push_back({tmp.native(), file.native()});
  }
  // The writer knows what it wrote; only a stream's size is looked at.
  struct stat st;
  if (size >= 0) batch.pendingBytes += size;
  else if (::stat(tmp.c_str(), &st) == 0) batch.pendingBytes += st.st_size;
  if (batch.pending.size() >= kPendingFiles || batch.pendingBytes >= kPendingBytes ||
      std::chrono::steady_clock::now() - batch.pendingSince > kPendingAge)
    SettlePending(batch);
  return batch.lost ? kLockLost : kOk;
}

// Whether the user owns the file and its owner may write it: then access(2)
// would say so too (its answer differs only for a read-only drive or an
// immutable file, where the temporary or the rename fails all the same).
bool OwnerMayWrite(const struct stat& st) { return st.st_uid == ::getuid() && (st.st_mode & S_IWUSR) != 0; }

// `known`: the target as the caller found it (WriteAtomic); `size`: the
// bytes `write` writes, -1 when not known.
int ReplaceWith(const stdfs::path& file, const Writer& write, Batch* batch = nullptr,
                const struct stat* known = nullptr, int64_t size = -1) {
  // One look at the target (on a share each is a round trip): a file there
  // lies in its folder; only a new one needs its folder looked for.
  struct stat st;
  const bool existed = known != nullptr || ::stat(file.c_str(), &st) == 0;
  if (known != nullptr) st = *known;
  // A folder in the file's place: its reason, not an I/O error.
  if (existed && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return kCannotOpen;
  }
  if (!existed && !IsFolder(file.parent_path())) return kNotFound;
  // A file the user may not write stays as it is, as it would on Windows.
  if (existed && !(known != nullptr && OwnerMayWrite(st)) && ::access(file.c_str(), W_OK) != 0) return kCannotOpen;
  stdfs::path tmp;
  int rc = FillTemp(file, write, tmp, existed ? &st : nullptr, batch);
  if (rc != kOk) return rc;
  RemoveAbandonedTemps(file, tmp, batch);
  if (batch != nullptr) return Defer(*batch, file, tmp, size);
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return CodeOf(err);
  }
  return SyncHostFolder(file.parent_path()) ? kOk : kIoError;
}

// renameat2(RENAME_NOREPLACE), or the test's stand-in for a drive without
// it: 0 or the errno.
int NoReplaceRename(const char* from, const char* to) {
  if (const int err = noReplaceFault.load(); err != 0) return err;
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

bool NoHardLinks(int err) {
  return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

bool NoNoReplaceRename(int err) {
  return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

constexpr long kFuseMagic = 0x65735546;

// A rename that never replaces is kept so by the kernel's own file system;
// on a FUSE mount it is the bridge's word, and GVfs makes it a look for the
// name and then a rename that replaces (two terminals both got the name).
bool NoReplaceTrusted(const stdfs::path& to) {
  if (noReplaceReplaces.load()) return false;
  struct statfs st;
  return ::statfs(to.parent_path().c_str(), &st) != 0 || static_cast<long>(st.f_type) != kFuseMagic;
}

int DriveNow(const stdfs::path& file, struct timespec& now);

// A name's claim: the one call a share keeps exclusive everywhere tried
// is the exclusive create of a name, so where a complete file cannot be
// linked to its name, creators first take this hidden name (a temporary to
// listings, never one of a writer's temporaries to the sweeps), look for
// the target and rename onto it only while it is free and the claim theirs.
stdfs::path ClaimOf(const stdfs::path& target) {
  return target.parent_path() / (TempBase(target) + "claim" + std::string(kTempSuffix));
}

// Each claim's own line: whose it is, so its taker can tell it is still
// its own and a breaker removes only the one it judged stale.
std::string HolderLine() {
  static std::atomic<unsigned> counter{0};
  char host[256] = {};
  (void)::gethostname(host, sizeof host - 1);
  const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::string(host) + " " + std::to_string(::getpid()) + " " + std::to_string(counter.fetch_add(1)) + " " +
         std::to_string(ns) + "\r\n";
}

// A claim is held for a few calls, so a peer waits for it this long at
// most before it answers busy (kCannotOpen, EBUSY).
std::atomic<int64_t> claimWaitMs{5000};

// 1 taken, 0 another's, or a negative code.
int TakeClaim(const stdfs::path& claim, std::string_view line) {
  const int fd = OpenRetry(claim.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return errno == EEXIST ? 0 : CodeOf(errno);
  Fd made(fd);
  bool ok = WriteAll(made.get(), line);
  ok = made.Close() && ok;
  if (ok) return 1;
  ::unlink(claim.c_str());
  return kIoError;
}

// The claim's line, then its last write as its name shows it (a share may
// give an open file no time, GVfs 1970): 1, 0 when gone, or a negative
// code. The line is read first, so a claim taken anew meanwhile shows its
// own young time and is not judged by the old one's.
int LookAtClaim(const stdfs::path& claim, std::string& line, struct timespec& written) {
  if (const int rc = Read(claim, line); rc != kOk) return rc == kNotFound ? 0 : rc;
  struct stat st;
  if (::lstat(claim.c_str(), &st) != 0) return errno == ENOENT ? 0 : CodeOf(errno);
  if (!S_ISREG(st.st_mode)) return kCannotOpen;
  written = st.st_mtim;
  return 1;
}

// The taker's claim removed. An SMB server refuses to delete a file another
// client has open (a waiter reading the claim), for a moment: tried again
// briefly, else it is left to be broken as abandoned.
void RemoveClaim(const stdfs::path& claim) {
  for (int pauseMs = 1; ::unlink(claim.c_str()) != 0 && errno != ENOENT && pauseMs <= 256; pauseMs *= 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
}

// What PublishByClaim's rename met when `from` lies on another drive, and
// RenameUnderClaim's answer for a claim found another's.
constexpr int kOtherDrive = -101;
constexpr int kClaimLost = -102;

// Under the claim: the target looked for and, while free, given to `from`
// by a plain rename (no other creator gives the name while the claim is
// held). The claim goes afterwards, unless it was found another's (broken
// as stale while this writer stalled): then kClaimLost, nothing done.
int RenameUnderClaim(const stdfs::path& from, const stdfs::path& to, const stdfs::path& claim,
                     std::string_view line, bool sync) {
  int rc;
  std::string now;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    rc = kExists;
  } else if (errno != ENOENT) {
    rc = CodeOf(errno);
  } else if (Read(claim, now) != kOk || now != line) {
    return kClaimLost;
  } else if (::rename(from.c_str(), to.c_str()) != 0) {
    rc = errno == EXDEV ? kOtherDrive : CodeOf(errno);
  } else {
    // The name's entry is on the disk before another creator may look.
    rc = !sync || SyncHostFolder(to.parent_path()) ? kOk : kIoError;
  }
  const int err = errno;
  RemoveClaim(claim);
  errno = err;
  return rc;
}

// Gives `from` the name `to` unless a file has it, by the name's claim.
// A claim found taken is waited for (its taker holds it for a few calls)
// while the target does not appear, and broken once older than
// kAbandonedTempMs by the drive's own clock (its writer was killed), only
// while it is unchanged. `from` stays where `keepFrom`, else it is gone
// afterwards whatever the result.
int PublishByClaim(const stdfs::path& from, const stdfs::path& to, bool keepFrom, bool sync) {
  const stdfs::path claim = ClaimOf(to);
  const std::string line = HolderLine();
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(claimWaitMs.load());
  struct timespec driveAtStart {};
  bool driveKnown = false;
  int64_t pauseMs = 2;
  const auto done = [&](int rc) {
    const int err = errno;
    if (!keepFrom) ::unlink(from.c_str());
    errno = err;
    return rc;
  };
  const auto busy = [&] {
    errno = EBUSY;
    return done(kCannotOpen);
  };
  for (;;) {
    const int took = TakeClaim(claim, line);
    if (took < 0) return done(took);
    if (took == 1) {
      const int rc = RenameUnderClaim(from, to, claim, line, sync);
      if (rc != kClaimLost) return done(rc);
      if (std::chrono::steady_clock::now() >= until) return busy();
      continue;
    }
    // Another creator's: its file may be there already.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return done(kExists);
    if (errno != ENOENT) return done(CodeOf(errno));
    if (std::chrono::steady_clock::now() >= until) return busy();
    std::string seen;
    struct timespec written {};
    const int looked = LookAtClaim(claim, seen, written);
    if (looked < 0) return done(looked);
    if (looked == 0) continue;  // gone meanwhile
    if (!driveKnown) {
      if (const int rc = DriveNow(to, driveAtStart); rc != kOk) return done(rc);
      driveKnown = true;
    }
    const int64_t waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (MsBetween(written, driveAtStart) + waited > kAbandonedTempMs) {
      // Its writer was killed: removed only as it was seen, then taken.
      if (const int rc = RemoveIfUnchanged(claim, seen); rc < 0) return done(rc);
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    pauseMs = std::min<int64_t>(pauseMs * 2, 100);
  }
}

// PublishNew's answer where the drive has neither hard links nor a rename
// that never replaces.
constexpr int kNoAtomicName = -100;

// Gives the complete temporary the name `file` unless a file has it. The
// temporary is gone afterwards, whatever the result. `sync`: the folder is
// flushed where the name was given under a claim (a batch settles it).
int PublishNew(const stdfs::path& tmp, const stdfs::path& file, bool sync = true) {
  int err = linkFault.load();
  if (err == 0) err = ::link(tmp.c_str(), file.c_str()) == 0 ? 0 : errno;
  if (err == 0 || !NoHardLinks(err)) {
    ::unlink(tmp.c_str());
    if (err == 0) return kOk;
    return err == EEXIST ? kExists : CodeOf(err);
  }
  // No hard links here. A FUSE bridge's rename that never replaces may be
  // a look and a rename (GVfs's SMB): there the name's claim.
  if (!NoReplaceTrusted(file)) {
    const int rc = PublishByClaim(tmp, file, false, sync);
    return rc == kOtherDrive ? kCannotOpen : rc;
  }
  // A local drive's (vfat) keeps both promises in one call.
  err = NoReplaceRename(tmp.c_str(), file.c_str());
  if (err == 0) return kOk;
  ::unlink(tmp.c_str());
  if (err == EEXIST) return kExists;
  // Neither way: refuse rather than show a part of the file under its name
  // or replace a file a peer has just made.
  return NoNoReplaceRename(err) ? kNoAtomicName : CodeOf(err);
}

// A lock's own file where the share has neither (smbnetfs): a plain
// exclusive create of the name is atomic there, the line written after.
int CreateInPlace(const stdfs::path& file, std::string_view bytes) {
  const int fd = OpenRetry(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return errno == EEXIST ? kExists : CodeOf(errno);
  Fd made(fd);
  bool ok = WriteAll(made.get(), bytes) && FlushFile(made.get()) == 0;
  ok = made.Close() && ok;
  if (!ok) {
    ::unlink(file.c_str());
    return kIoError;
  }
  return kOk;
}

// Gives the complete temporary a lock's name by a call the server itself
// keeps exclusive: link(2), or where the share has no hard links an
// exclusive create of the name, `bytes` written after. Never a rename that
// never replaces: through GVfs's FUSE bridge it looks for the name first
// and then renames, and its SMB client replaces a name it finds taken, so
// two terminals at once both got the lock. The temporary is gone afterwards.
int PublishLock(const stdfs::path& tmp, const stdfs::path& file, std::string_view bytes) {
  int err = linkFault.load();
  if (err == 0) err = ::link(tmp.c_str(), file.c_str()) == 0 ? 0 : errno;
  ::unlink(tmp.c_str());
  if (err == 0) return kOk;
  if (err == EEXIST) return kExists;
  return NoHardLinks(err) ? CreateInPlace(file, bytes) : CodeOf(err);
}

// Temporaries of `target` by earlier writers that were killed half-way:
// older than kAbandonedTempMs by the drive's own clock (the mtime of `own`,
// just written), so that no live writer can still be filling them.
// In a batch, the first write in a folder sweeps the temporaries of every
// target there, and later writes there sweep nothing.
void RemoveAbandonedTemps(const stdfs::path& target, const stdfs::path& own, Batch* batch) {
  const stdfs::path dir = target.parent_path();
  const bool wholeFolder = batch != nullptr;
  if (wholeFolder && !batch->swept.insert(dir.native()).second) return;
  struct stat ownSt;
  if (::stat(own.c_str(), &ownSt) != 0) return;
  const std::string base = TempBase(target);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == own.filename().native()) continue;
    if (wholeFolder ? !IsAnyTemp(name) : !IsTempOf(name, base)) continue;
    const stdfs::path p = dir / std::string(name);
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (MsBetween(st.st_mtim, ownSt.st_mtim) > kAbandonedTempMs) ::unlink(p.c_str());
  }
  ::closedir(d);
}

int CreateWith(const stdfs::path& file, const Writer& write, bool sweepTemps = true, Batch* batch = nullptr) {
  if (!IsFolder(file.parent_path())) return kNotFound;
  stdfs::path tmp;
  int rc = FillTemp(file, write, tmp, nullptr, batch);
  if (rc != kOk) return rc;
  if (sweepTemps) RemoveAbandonedTemps(file, tmp, batch);
  rc = PublishNew(tmp, file, batch == nullptr);
  return rc == kNoAtomicName ? kCannotOpen : rc;
}

// The drive's own time now: the mtime of a file just made beside `file`
// (one of its temporaries, so that a later write of `file` clears it should
// this process die before it goes).
int DriveNow(const stdfs::path& file, struct timespec& now) {
  stdfs::path probe;
  int fd = MakeTemp(file, probe);
  if (fd < 0) return CodeOf(-fd);
  // Looked at by its name once closed: GVfs gives a file open for writing
  // the time 1970.
  ::close(fd);
  struct stat st;
  const bool ok = ::stat(probe.c_str(), &st) == 0;
  ::unlink(probe.c_str());
  if (!ok) return kIoError;
  now = st.st_mtim;
  return kOk;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

Writer BytesWriter(std::string_view bytes) {
  return [bytes](int fd) { return WriteAll(fd, bytes); };
}

}  // namespace

Batch* NewBatch() { return new Batch; }

void DeleteBatch(Batch* batch) {
  if (batch == nullptr) return;
  DropPending(*batch);
  for (const auto& d : batch->drives) ::close(d.second);
  delete batch;
}

void BatchUnder(Batch& batch, std::function<bool()> still) { batch.still = std::move(still); }

int BatchCommit(Batch& batch) {
  SettlePending(batch);
  return batch.lost ? kLockLost : batch.failed ? kIoError : kOk;
}

void BatchDrop(Batch& batch) {
  DropPending(batch);
  batch.lost = true;
}

int BatchClose(Batch& batch) {
  // The temporaries durable and in place, then the renames, appends and
  // records written in place settled by a second sync.
  SettlePending(batch);
  bool ok = SyncDrives(batch) && !batch.failed;
  for (const auto& d : batch.drives) ::close(d.second);
  batch.drives.clear();
  batch.swept.clear();
  batch.lastFolder.clear();
  const bool lost = batch.lost;
  batch.failed = false;
  batch.lost = false;
  batch.still = nullptr;
  if (lost) return kLockLost;
  return ok ? kOk : kIoError;
}

size_t BatchWaiting(const Batch& batch) { return batch.pending.size(); }

void SetLinkFault(int err) { linkFault = err; }
void SetNoReplaceRenameFault(int err) { noReplaceFault = err; }
void SetSyncFault(int err) { syncFault = err; }
void SetSyncDelay(int64_t ms) { syncDelayMs = ms; }
void SetChmodFault(int err) { chmodFault = err; }
void SetInPlaceFault(int err) { inPlaceFault = err; }
void SetNoReplaceRenameReplaces(bool replaces) { noReplaceReplaces = replaces; }
void SetSyncHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(syncHookMutex);
  syncHook = std::move(hook);
}

namespace {

// Renames the file to a new temporary beside it (its name in `aside`): 1
// moved, 0 gone meanwhile, or a negative code.
int MoveAside(const stdfs::path& file, stdfs::path& aside) {
  const int fd = MakeTemp(file, aside);
  if (fd < 0) return CodeOf(-fd);
  ::close(fd);
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    const int err = errno;
    ::unlink(aside.c_str());
    return err == ENOENT ? 0 : CodeOf(err);
  }
  return 1;
}

}  // namespace

int RemoveIfStale(const stdfs::path& file, int64_t olderThanMs) {
  struct stat seen;
  if (::lstat(file.c_str(), &seen) != 0) return errno == ENOENT ? 0 : CodeOf(errno);
  if (!S_ISREG(seen.st_mode)) return kCannotOpen;
  struct timespec now {};
  if (const int rc = DriveNow(file, now); rc != kOk) return rc;
  if (MsBetween(seen.st_mtim, now) <= olderThanMs) return 0;
  // Moved aside before it goes, so that only the file judged stale is
  // removed: a peer may have replaced it since the look.
  stdfs::path aside;
  if (const int rc = MoveAside(file, aside); rc != 1) return rc;
  struct stat moved;
  if (::lstat(aside.c_str(), &moved) == 0 && SameFile(seen, moved)) {
    ::unlink(aside.c_str());
    return 1;
  }
  // A newer file was taken: it goes back unless its name is taken again.
  (void)PublishNew(aside, file);
  return 0;
}

int CodeOf(int err) { return (err == ENOENT || err == ENOTDIR) ? kNotFound : kCannotOpen; }

bool IsTempName(std::string_view name) {
  return name.size() > kTempSuffix.size() && name.front() == '.' &&
         name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

int Read(const stdfs::path& file, std::string& bytes) {
  Fd fd(OpenRegular(file, O_RDONLY));
  if (!fd.ok()) return fd.get() == kNotRegular ? kCannotOpen : CodeOf(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return kIoError;
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kIoError;
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  bytes = std::move(out);
  return kOk;
}

int WriteAtomic(const stdfs::path& file, std::string_view bytes, Batch* batch, const struct stat* known) {
  if (batch != nullptr && batch->lost) return kLockLost;
  return ReplaceWith(file, BytesWriter(bytes), batch, known, static_cast<int64_t>(bytes.size()));
}

void NoteBatchSwept(Batch& batch, const stdfs::path& dir) { batch.swept.insert(dir.native()); }

void NoteBatchFolder(Batch& batch, const stdfs::path& dir) {
  if (batch.lastFolder == dir.native()) return;
  NoteBatchDrive(batch, dir);
  batch.lastFolder = dir.native();
}

namespace {

struct AppendFault {
  int err = 0;
  int calls = 0;
  size_t landed = 0;
  bool told = false;
};
std::mutex appendFaultMutex;
AppendFault appendFault;
std::atomic<bool> appendFaulting{false};

// write(2) of an append, or the test's stand-in for a share that fails it.
ssize_t AppendWrite(int fd, std::string_view bytes) {
  if (appendFaulting.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> hold(appendFaultMutex);
    AppendFault& f = appendFault;
    if (f.calls > 0) {
      --f.calls;
      if (f.calls == 0) appendFaulting = false;
      const size_t part = std::min(f.landed, bytes.size());
      if (part > 0) {
        const ssize_t n = ::write(fd, bytes.data(), part);
        if (f.told) {
          f.landed = 0;
          return n;
        }
      }
      errno = f.err;
      return -1;
    }
  }
  return ::write(fd, bytes.data(), bytes.size());
}

// A share's passing failure (smbnetfs answers EIO for seconds after a
// refused append); a full, read-only or forbidden drive stays so.
bool Transient(int err) { return err == EIO || err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// The pauses between tries of an append: about three seconds in all.
constexpr int64_t kAppendPausesMs[] = {50, 100, 200, 400, 800, 1500};

void Pause(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The file's size now, looked at again through the pauses left while the
// share answers with a passing failure; -1 with errno when not known.
int64_t SizeAfterPauses(const stdfs::path& file, size_t& pause) {
  for (;;) {
    struct stat st;
    if (::stat(file.c_str(), &st) == 0) return st.st_size;
    const int err = errno;
    if (!Transient(err) || pause >= std::size(kAppendPausesMs)) {
      errno = err;
      return -1;
    }
    Pause(kAppendPausesMs[pause++]);
  }
}

// Whether `bytes` stand in the file from `at` on (a write reported failed
// that landed whole).
bool HoldsAt(const stdfs::path& file, int64_t at, std::string_view bytes) {
  Fd fd(OpenRetry(file.c_str(), O_RDONLY));
  if (!fd.ok()) return false;
  std::string got(bytes.size(), '\0');
  return ReadIntoFd(fd.get(), at, got) == static_cast<int>(bytes.size()) && got == bytes;
}

}  // namespace

void SetAppendFault(int err, int calls, size_t landed, bool told) {
  std::lock_guard<std::mutex> hold(appendFaultMutex);
  appendFault = {err, err != 0 ? calls : 0, landed, told};
  appendFaulting = appendFault.calls > 0;
}

int Append(const stdfs::path& file, std::string_view bytes) {
  // One write keeps a record whole among several terminals' appends; the
  // loop only continues a write the kernel cut short. A share's passing
  // failure is tried again after a pause, but only while the file's size
  // shows that nothing of the failed write landed: a retry of bytes that
  // are there would double a line. What did land is never written again.
  size_t pause = 0;
  std::string_view rest = bytes;
  for (;;) {
    int err = 0;
    int64_t before = -1;
    size_t done = 0;
    {
      Fd fd(OpenRetry(file.c_str(), O_WRONLY | O_APPEND | O_CREAT));
      if (!fd.ok()) {
        err = errno;
        if (!Transient(err) || pause >= std::size(kAppendPausesMs)) {
          errno = err;
          return CodeOf(err);
        }
        // Nothing was written: the open is tried again.
        Pause(kAppendPausesMs[pause++]);
        continue;
      }
      struct stat st;
      if (::fstat(fd.get(), &st) != 0) {
        err = errno;
      } else {
        before = st.st_size;
        while (done < rest.size()) {
          const ssize_t n = AppendWrite(fd.get(), rest.substr(done));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
          }
          done += static_cast<size_t>(n);
        }
        if (err == 0) {
          if (fd.Close()) return kOk;
          err = errno != 0 ? errno : EIO;
        }
      }
    }
    if (!Transient(err) || pause >= std::size(kAppendPausesMs)) {
      errno = err;
      return kIoError;
    }
    Pause(kAppendPausesMs[pause++]);
    if (before < 0) continue;  // the size was not known: nothing was written
    const int64_t now = SizeAfterPauses(file, pause);
    if (now < 0) return kIoError;
    // Nothing of it there (a share that kept it back): all of it again.
    if (now == before) continue;
    // Just what the writes reported, and it reads back: the rest, if any.
    if (now == before + static_cast<int64_t>(done) && HoldsAt(file, before, rest.substr(0, done))) {
      rest.remove_prefix(done);
      if (rest.empty()) return kOk;
      continue;
    }
    // More is there than this writer knows of (a part of the failed write,
    // or another terminal's line): not written again, told.
    errno = err;
    return kIoError;
  }
}

int ReadIntoFd(int fd, int64_t offset, std::span<char> into) {
  if (offset < 0 || into.size() > INT32_MAX) return kIoError;
  size_t got = 0;
  while (got < into.size()) {
    ssize_t n = ::pread(fd, into.data() + got, into.size() - got,
                        static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kIoError;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int>(got);
}

int ReadAtFd(int fd, int64_t offset, int64_t size, std::string& bytes) {
  if (offset < 0 || size < 0 || size > INT32_MAX) return kIoError;
  std::string out(static_cast<size_t>(size), '\0');
  const int got = ReadIntoFd(fd, offset, out);
  if (got < 0) return got;
  out.resize(static_cast<size_t>(got));
  bytes = std::move(out);
  return got;
}

int WriteAtFd(int fd, int64_t offset, std::string_view bytes) {
  if (offset < 0) return kIoError;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kIoError;
    done += static_cast<size_t>(n);
  }
  return kOk;
}

int ReadAt(const stdfs::path& file, int64_t offset, int64_t size, std::string& bytes) {
  if (offset < 0 || size < 0 || size > INT32_MAX) return kIoError;
  Fd fd(OpenRegular(file, O_RDONLY));
  if (!fd.ok()) return fd.get() == kNotRegular ? kCannotOpen : CodeOf(errno);
  return ReadAtFd(fd.get(), offset, size, bytes);
}

int WriteAt(const stdfs::path& file, int64_t offset, std::string_view bytes) {
  if (offset < 0) return kIoError;
  if (const int err = inPlaceFault.load(); err != 0) return CodeOf(err);
  Fd fd(OpenRegular(file, O_WRONLY));
  if (!fd.ok()) return fd.get() == kNotRegular ? kCannotOpen : CodeOf(errno);
  if (const int rc = WriteAtFd(fd.get(), offset, bytes); rc != kOk) return rc;
  return fd.Close() ? kOk : kIoError;
}

int AppendExisting(const stdfs::path& file, std::string_view bytes) {
  Fd fd(OpenRegular(file, O_WRONLY | O_APPEND));
  if (!fd.ok()) return fd.get() == kNotRegular ? kCannotOpen : CodeOf(errno);
  if (!WriteAll(fd.get(), bytes)) return kIoError;
  return fd.Close() ? kOk : kIoError;
}

int RewriteInPlace(const stdfs::path& file, std::string_view bytes) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return CodeOf(errno);
  if (!S_ISREG(st.st_mode)) return kCannotOpen;
  int rc;
  do {
    rc = ::truncate(file.c_str(), 0);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == ENOENT ? kNotFound : kIoError;
  return AppendExisting(file, bytes);
}

int CreateExclusive(const stdfs::path& file, std::string_view bytes, bool sweepTemps, Batch* batch) {
  return CreateWith(file, BytesWriter(bytes), sweepTemps, batch);
}

int CreateLockFile(const stdfs::path& file, std::string_view bytes) {
  if (!IsFolder(file.parent_path())) return kNotFound;
  stdfs::path tmp;
  const int rc = FillTemp(file, BytesWriter(bytes), tmp, nullptr, nullptr);
  if (rc != kOk) return rc;
  return PublishLock(tmp, file, bytes);
}

int RemoveIfUnchanged(const stdfs::path& file, std::string_view bytes) {
  struct stat seen;
  if (::lstat(file.c_str(), &seen) != 0) return errno == ENOENT ? 0 : CodeOf(errno);
  if (!S_ISREG(seen.st_mode)) return kCannotOpen;
  // Moved aside before it goes, so that only the file judged stale is
  // removed: its holder may have refreshed it, or a taker replaced it.
  stdfs::path aside;
  if (const int rc = MoveAside(file, aside); rc != 1) return rc;
  std::string now;
  if (Read(aside, now) == kOk && now == bytes) {
    ::unlink(aside.c_str());
    return 1;
  }
  // Changed since the look: it goes back unless its name is taken again.
  (void)PublishLock(aside, file, now);
  return 0;
}

int Copy(const stdfs::path& from, const stdfs::path& to, bool failIfExists) {
  Fd in(OpenRegular(from, O_RDONLY));
  if (!in.ok()) return in.get() == kNotRegular ? kCannotOpen : CodeOf(errno);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return kIoError;
  bool readFailed = false;
  // Copies keep the source's last write time, as a Windows copy does; it is
  // set on the temporary, so the copy has it once it bears the name.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  Writer stream = [&](int out) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(in.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        readFailed = true;
        return false;
      }
      if (n == 0) break;
      if (!WriteAll(out, std::string_view(buf, static_cast<size_t>(n)))) return false;
    }
    (void)::futimens(out, times);
    return true;
  };
  int rc = failIfExists ? CreateWith(to, stream) : ReplaceWith(to, stream);
  if (rc != kOk) return readFailed ? kIoError : rc;
  return kOk;
}

namespace {

// Between drives on different file systems: a copy created exclusively,
// then the original removed.
int MoveByCopy(const stdfs::path& from, const stdfs::path& to) {
  if (const int rc = Copy(from, to, true); rc != kOk) return rc;
  return ::unlink(from.c_str()) == 0 ? kOk : kIoError;
}

}  // namespace

int RenameNoReplace(const stdfs::path& from, const stdfs::path& to) {
  int err = 0;
  const bool trusted = NoReplaceTrusted(to);
  if (trusted) {
    err = NoReplaceRename(from.c_str(), to.c_str());
    if (err == 0) return kOk;
    if (err == EEXIST) return kExists;
    if (err == EXDEV) return MoveByCopy(from, to);
    if (!NoNoReplaceRename(err)) return CodeOf(err);
  }
  // No such rename here, or one not to be trusted: a link fails on a taken
  // name just the same; where links are refused too, the name's claim on a
  // drive whose rename is not trusted, and nothing on one without it.
  err = linkFault.load();
  if (err == 0) err = ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (err == 0) return ::unlink(from.c_str()) == 0 ? kOk : kIoError;
  if (err == EEXIST) return kExists;
  if (err == EXDEV) return MoveByCopy(from, to);
  if (!NoHardLinks(err)) return CodeOf(err);
  if (trusted) return kCannotOpen;
  const int rc = PublishByClaim(from, to, true, false);
  return rc == kOtherDrive ? MoveByCopy(from, to) : rc;
}

void SetClaimWait(int64_t ms) { claimWaitMs = ms; }

}  // namespace fs::host
