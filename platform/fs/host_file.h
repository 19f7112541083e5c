// The file operations of files.h on host paths, with POSIX calls: whole
// reads, rewrites through a temporary file and rename, one-write appends,
// records at offsets, and creation that is exclusive and complete at once.
// Results are the codes of files.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace fs::host {

int Read(const std::filesystem::path& file, std::string& bytes);
// Temporary file beside the target (flushed to disk), then rename(2) over it
// and the folder flushed; the target's permission bits are kept. The temporary never outlives a
// failure; those of writers killed half-way are removed by a later rewrite
// or creation of the same file once older than kAbandonedTempMs.
int WriteAtomic(const std::filesystem::path& file, std::string_view bytes);
int Append(const std::filesystem::path& file, std::string_view bytes);
// Without telling an open batch of the file's drive: the caller told it of
// the drive once (NoteBatchFolder) for many files on it.
int Append(const std::filesystem::path& file, std::string_view bytes, bool noteBatch);
// While a batch is open: the drive of the folder is settled at its close.
void NoteBatchFolder(const std::filesystem::path& dir);
// Count read (short at the end), or a negative code.
int ReadAt(const std::filesystem::path& file, int64_t offset, int64_t size,
           std::string& bytes);
int WriteAt(const std::filesystem::path& file, int64_t offset, std::string_view bytes);
// The same on a file already open.
int ReadAtFd(int fd, int64_t offset, int64_t size, std::string& bytes);
// Into the caller's buffer, nothing else written: count read or a negative code.
int ReadIntoFd(int fd, int64_t offset, std::span<char> into);
int WriteAtFd(int fd, int64_t offset, std::string_view bytes);
// kExists when the name is taken. The contents are written to a temporary
// file first and link(2)ed to the name, so nobody sees a partial file; where
// the file system has no hard links, renameat2(RENAME_NOREPLACE) stands in.
// Where it has neither, kCannotOpen: nothing is created.
// `sweepTemps` false: the abandoned temporaries beside it are left for a
// later write (the caller swept the folder once for a run of creations).
int CreateExclusive(const std::filesystem::path& file, std::string_view bytes, bool sweepTemps = true);
// rename(2) that never replaces: renameat2(RENAME_NOREPLACE), or link(2) and
// unlink(2) where the file system has no such rename; between drives a copy
// created exclusively, then the original removed. kExists when `to` is
// taken; kCannotOpen where neither call is offered.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies contents and last write time; the target is replaced atomically,
// or created exclusively when failIfExists.
int Copy(const std::filesystem::path& from, const std::filesystem::path& to,
         bool failIfExists);

// Deletes the file when its last write lies more than `olderThanMs` before
// the drive's own time now (the mtime of a file just made beside it, so a
// terminal whose clock is wrong judges alike). 1 deleted, 0 young or gone,
// or a negative code. A file put in its place meanwhile is left alone.
int RemoveIfStale(const std::filesystem::path& file, int64_t olderThanMs);

// While a batch is open on this thread, temporaries are not flushed one by
// one: a rewrite's temporary waits, unrenamed, for the batch's next sync (at
// its close, before a look at the file, or when many wait), and only then
// replaces its target, so each target is the old file or a durable new one.
// Abandoned temporaries are swept once per folder, and BatchClose settles
// every written drive (appends and records in place included) with one
// more sync. Nested opens join the outer batch.
void BatchOpen();
int BatchClose();  // kIoError when a drive could not be opened or synced
// Before a look at `path` (a file, or a folder above files) while rewrites
// of the batch wait for its sync: they are settled first, so the look sees
// them as a reader outside the batch will.
void SettleBefore(const std::filesystem::path& path);
// Settles what waits and leaves the batch for a while: the depth to hand
// back to BatchResume.
int BatchPause();
void BatchResume(int depth);
// What waits settled now, the batch left open.
void BatchCommit();
// The guard every settle of this thread's batch keeps young (write_batch.h).
void BatchKeepWith(std::function<bool()> keeper, int64_t everyMs);
// While one lives on this thread, resolving a path settles nothing: the
// resolve of a rewrite's own target (a waiting rewrite of it is replaced).
struct RewriteLook {
  RewriteLook() { active = true; }
  ~RewriteLook() { active = false; }
  RewriteLook(const RewriteLook&) = delete;
  RewriteLook& operator=(const RewriteLook&) = delete;
  static thread_local bool active;
};

// Tests stand in for file systems without hard links or without a rename
// that never replaces: the call fails with `err` (0: the real call again).
void SetLinkFault(int err);
void SetNoReplaceRenameFault(int err);
// The same for a batch's sync of a drive and a save's flush of its folder
// (a write-back error reported).
void SetSyncFault(int err);
// A slow drive: each flush (fsync, fdatasync, syncfs) waits this long first.
void SetSyncDelay(int64_t ms);

// The code of a failed call's errno: kNotFound for a missing file or
// folder, kCannotOpen for the rest.
int CodeOf(int err);

// Names of temporaries made here end so; listings leave them out.
inline constexpr std::string_view kTempSuffix = ".bx41tmp";
// A temporary not written for this long has no live writer.
inline constexpr int64_t kAbandonedTempMs = 10 * 60 * 1000;
bool IsTempName(std::string_view name);

}  // namespace fs::host
