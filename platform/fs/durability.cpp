/*
 * Flushes files and folders to disk through one helper, and finds out why a drive would refuse a
 * write. Windows paths are resolved to host paths first; the flush then opens the target, syncs
 * it, closes it and reports an event to the recorder, if one is set. The refusal side checks
 * injected faults, then tests the nearest existing folder with a small temporary file, and falls
 * back on the error last noted by the calling thread. Recorder and write fault are shared by the
 * process, each behind its own mutex with an atomic flag that lets the usual idle case skip the
 * lock.
 */
#include "platform/fs/durability.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/resolve.h"
#include "platform/text/unicode.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

std::mutex recorderLock;
std::shared_ptr<DurableRecorder> recorder;
std::atomic<bool> recording{false};
std::atomic<int> refusalFault{0};
std::mutex writeFaultLock;
int writeFault = 0;
std::string writeFaultPart;
std::atomic<bool> writeFaulting{false};
// Kept per thread, so a failure on one thread never explains a message built on another.
thread_local int lastWriteError = 0;

// O_NONBLOCK keeps the open from waiting on a pipe that has no writer; an open interrupted by a
// signal is tried again.
int OpenForSync(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A read-only descriptor is enough for fsync and fdatasync, so a file without write permission can
// still be flushed. The event is noted even when the sync fails, but not when the open does.
int SyncHost(const stdfs::path& p, bool folder) {
  const int fd = OpenForSync(p.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return host::CodeOf(errno);
  bool ok = folder ? ::fsync(fd) == 0 : ::fdatasync(fd) == 0;
  // Folders that cannot be flushed keep their entries their own way.
  if (!ok && folder && (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP)) ok = true;
  // The close stands first in the expression so that it runs even after a failed sync; its own
  // failure also counts as an I/O error.
  ok = ::close(fd) == 0 && ok;
  NoteDurable(folder ? DurableEvent::kSyncFolder : DurableEvent::kSync, p.native());
  return ok ? kOk : kIoError;
}

// The trace of BX41_DURABLE_TRACE: one write(2) per line, with O_APPEND,
// so the lines of a program and the programs it starts stay whole.
struct EnvTrace {
  EnvTrace() {
    const char* file = std::getenv("BX41_DURABLE_TRACE");
    if (file == nullptr || *file == '\0') return;
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // The descriptor is captured by value and not closed here, since the recorder keeps writing to
    // it.
    SetDurableRecorder([fd](DurableEvent e, const std::string& path) {
      // Indexed by the enum's value, so the order must follow DurableEvent: kReplace is 2 and
      // gives "replace".
      static constexpr const char* kNames[] = {"write", "create", "replace", "sync", "syncfolder", "syncall"};
      const std::string line = std::string(kNames[static_cast<int>(e)]) + " " + path + "\n";
      (void)!::write(fd, line.data(), line.size());
    });
  }
};

}  // namespace

int SyncFile(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r || r->AtRoot()) return kNotFound;
  return SyncHost(r->host, false);
}

int SyncFolder(std::u16string_view folder) {
  std::optional<Resolved> r = Resolve(folder);
  if (!r) return kNotFound;
  return SyncHost(r->host, true);
}

int SyncAll(const std::vector<std::u16string>& files, const std::vector<std::u16string>& folders) {
  struct Job {
    stdfs::path host;
    bool folder;
    int rc = kOk;
  };
  std::vector<Job> jobs;
  for (const auto& [list, folder] : {std::pair{&files, false}, std::pair{&folders, true}}) {
    for (const std::u16string& p : *list) {
      // One not there has nothing to settle (a writer that went on without it).
      std::optional<Resolved> r = p.empty() ? std::nullopt : Resolve(p);
      // A drive's root can be flushed as a folder but not as a file.
      if (r && (folder || !r->AtRoot())) jobs.push_back({r->host, folder});
    }
  }
  // Each job runs even after an earlier one failed; the first real failure, files before folders,
  // is picked out afterwards.
  for (Job& job : jobs) job.rc = SyncHost(job.host, job.folder);
  for (const Job& job : jobs)
    if (job.rc != kOk && job.rc != kNotFound) return job.rc;
  return kOk;
}

int AppendDurable(std::u16string_view path, std::string_view bytes) {
  std::optional<Resolved> r = Resolve(path);
  if (!r || r->AtRoot()) return kNotFound;
  // Must be asked before the append, which creates the file; afterwards the folder would not be
  // known to need its own sync.
  const bool made = !Present(r->host);
  if (made) NoteDurable(DurableEvent::kCreate, r->host.native());
  NoteDurable(DurableEvent::kWrite, r->host.native());
  if (const int err = WriteFaultFor(r->host.native()); err != 0) {
    NoteWriteError(err);
    return kCannotOpen;
  }
  if (const int rc = host::Append(r->host, bytes); rc != kOk) {
    NoteWriteError(errno != 0 ? errno : EIO);
    return rc;
  }
  if (const int rc = SyncHost(r->host, false); rc != kOk) return rc;
  return made ? SyncHost(r->host.parent_path(), true) : kOk;
}

int SyncFolderAt(const std::string& hostFolder) { return SyncHost(hostFolder, true); }

void SetRefusalFault(int err) { refusalFault = err; }

// An empty hostPart is found in any path, so it makes the fault apply everywhere. The remembered
// error is cleared for the calling thread only.
void SetWriteFault(int err, std::string hostPart) {
  std::lock_guard<std::mutex> hold(writeFaultLock);
  writeFault = err;
  writeFaultPart = std::move(hostPart);
  writeFaulting = err != 0;
  lastWriteError = 0;
}

int WriteFaultFor(const std::string& hostPath) {
  if (!writeFaulting.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> hold(writeFaultLock);
  return hostPath.find(writeFaultPart) != std::string::npos ? writeFault : 0;
}

void NoteWriteError(int err) { lastWriteError = err; }
int LastWriteError() { return lastWriteError; }

int WriteFailure(std::u16string_view path) {
  // A missing folder or drive is told by the callers' own words; this is
  // the drive's refusal of a write (full, read-only, no permission, I/O).
  auto refusal = [](int err) { return err == ENOENT || err == ENOTDIR ? 0 : err; };
  if (const int err = refusal(WriteRefusal(path)); err != 0) return err;
  return refusal(lastWriteError);
}

// The reason has to be fetched before the remembered error is cleared, because WriteFailure reads
// it. With no reason the message comes back unchanged.
std::u16string WithWriteFailure(std::u16string_view message, std::u16string_view path) {
  const std::u16string why = RefusalText(WriteFailure(path));
  // Told once: a later message of no write of its own does not repeat it.
  lastWriteError = 0;
  return why.empty() ? std::u16string(message) : std::u16string(message) + u"\n" + why;
}

int WriteRefusal(std::u16string_view path) {
  if (const int err = refusalFault.load(); err != 0) return err;
  std::optional<Resolved> r = Resolve(path);
  if (!r) return ENOENT;
  if (const int err = WriteFaultFor(r->host.native()); err != 0) return err;
  stdfs::path dir = r->host;
  struct stat st;
  // Climbs until a folder is found: for /srv/a/b/x.txt where only /srv/a exists, the checks below
  // run in /srv/a. An existing file also moves up to its folder.
  while (!(::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    if (!dir.has_parent_path() || dir.parent_path() == dir) return ENOENT;
    dir = dir.parent_path();
  }
  struct statvfs vfs;
  // A failed statvfs decides nothing; the access check and the trial write still follow.
  if (::statvfs(dir.c_str(), &vfs) == 0) {
    if (vfs.f_flag & ST_RDONLY) return EROFS;
    // A client that does not know the share's size tells 0 blocks of 0
    // (smbnetfs): no block count is no full drive.
    if (vfs.f_bavail == 0 && vfs.f_blocks > 0) return ENOSPC;
  }
  if (::access(dir.c_str(), W_OK) != 0) return errno;
  // The drive's own answer to a small write, the way a lock file is made.
  const stdfs::path probe = dir / ("." + std::to_string(::getpid()) + "-probe" + std::string(host::kTempSuffix));
  int fd;
  do {
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int err = 0;
  const char line[] = "0\r\n";
  // sizeof counts the closing NUL, so 4 - 1 = 3 bytes are written. The fsync brings out errors
  // that the drive reports only when data is flushed.
  if (::write(fd, line, sizeof line - 1) != static_cast<ssize_t>(sizeof line - 1) || ::fsync(fd) != 0)
    err = errno != 0 ? errno : EIO;
  // An earlier write or sync error is kept over one from the close.
  if (::close(fd) != 0 && err == 0) err = errno;
  ::unlink(probe.c_str());
  return err;
}

std::u16string RefusalText(int err) {
  switch (err) {
    case 0: return {};
    case EROFS: return u"書き込み禁止です";
    case ENOSPC:
    case EDQUOT: return u"空き容量がありません";
    case EACCES:
    case EPERM: return u"書き込む権限がありません";
    case ENOENT:
    case ENOTDIR: return u"見つかりません";
    case EIO: return u"入出力エラーです（ドライブとの接続を確認して下さい）";
    case ENOTSUP: return u"ドライブがこの書き込み方を受け付けません（" + text::FromUtf8(std::strerror(err)) + u"）";
    default: return u"書き込めません（" + text::FromUtf8(std::strerror(err)) + u"）";
  }
}

void SetDurableRecorder(DurableRecorder r) {
  std::lock_guard<std::mutex> hold(recorderLock);
  // Held by shared_ptr so that a call already running in NoteDurable keeps its recorder alive
  // while another is set.
  recorder = r ? std::make_shared<DurableRecorder>(std::move(r)) : nullptr;
  recording = recorder != nullptr;
}

namespace {
// Defined below the recorder variables because its constructor may call SetDurableRecorder during
// static initialization, and variables of one source file are initialized in order of definition.
const EnvTrace envTrace;
}  // namespace

bool DurableRecording() { return recording.load(std::memory_order_relaxed); }

void NoteDurable(DurableEvent event, const std::string& hostPath) {
  if (!recording.load(std::memory_order_relaxed)) return;
  std::shared_ptr<DurableRecorder> r;
  {
    std::lock_guard<std::mutex> hold(recorderLock);
    r = recorder;
  }
  // Called after the lock is released, so a slow recorder does not block others and one that calls
  // SetDurableRecorder does not deadlock.
  if (r) (*r)(event, hostPath);
}

}  // namespace fs
