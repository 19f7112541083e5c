// The file operations of files.h on host paths, with POSIX calls: whole
// reads, rewrites through a temporary file and rename, one-write appends,
// records at offsets, and creation that is exclusive and complete at once.
// Results are the codes of files.h.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace fs::host {

// The state of one write batch, made and owned by fs::WriteBatch.
struct Batch;

int Read(const std::filesystem::path& file, std::string& bytes);
// Temporary file beside the target (flushed to disk), then rename(2) over it
// and the folder flushed; the target's permission bits are kept where the
// drive can set them. The temporary never outlives a
// failure; those of writers killed half-way are removed by a later rewrite
// or creation of the same file once older than kAbandonedTempMs.
// With a batch: the temporary is not flushed, and waits, unrenamed, for the
// batch's next commit (BatchCommit).
// `known`: the target as the caller's read of it found it, a regular file
// kept its own by the caller's lock till the rename: not looked at again
// (on a share each look is a round trip), its owner's write bit taken for
// the user's leave to write it where the user owns it.
int WriteAtomic(const std::filesystem::path& file, std::string_view bytes, Batch* batch = nullptr,
                const struct stat* known = nullptr);
// An append that a share fails with a passing error (EIO, EAGAIN) is tried
// again after short pauses (a few seconds in all) while the file's size
// shows nothing of it landed, or only its first part (the rest is then
// written); never when more is there (kIoError: told, not doubled), nor
// for a full, read-only or forbidden drive.
int Append(const std::filesystem::path& file, std::string_view bytes);
// The drive of the folder is settled at the batch's close.
void NoteBatchFolder(Batch& batch, const std::filesystem::path& dir);
// The folder holds no temporary of a killed writer (the batch's run made it,
// or listed it and saw none): the batch's writes there sweep nothing. Told
// only just before the writes there, so that nothing left since is old
// enough for a sweep to take.
void NoteBatchSwept(Batch& batch, const std::filesystem::path& dir);
// Count read (short at the end), or a negative code.
int ReadAt(const std::filesystem::path& file, int64_t offset, int64_t size,
           std::string& bytes);
int WriteAt(const std::filesystem::path& file, int64_t offset, std::string_view bytes);
// The same on a file already open.
int ReadAtFd(int fd, int64_t offset, int64_t size, std::string& bytes);
// Into the caller's buffer, nothing else written: count read or a negative code.
int ReadIntoFd(int fd, int64_t offset, std::span<char> into);
int WriteAtFd(int fd, int64_t offset, std::string_view bytes);
// One write(2) with O_APPEND to a file that is there: never made (kNotFound
// when gone), never replaced.
int AppendExisting(const std::filesystem::path& file, std::string_view bytes);
// The file emptied in place (truncate(2)) and `bytes` appended: the name
// and the file stay, a reader may meet it empty or short for a moment.
int RewriteInPlace(const std::filesystem::path& file, std::string_view bytes);
// kExists when the name is taken. The contents are written to a temporary
// file first and link(2)ed to the name, so nobody sees a partial file.
// Where the file system has no hard links: on a local one
// renameat2(RENAME_NOREPLACE) stands in (kCannotOpen, nothing created,
// where it has neither); on a FUSE mount, whose such rename may be a look
// and a rename that replaces (GVfs's SMB), the name's claim: an exclusive
// create of the hidden `.<name>.claim.bx41tmp`, the name looked for and,
// while free, a plain rename onto it, the folder flushed, the claim removed.
// A claim another creator holds is waited for a few seconds while the name
// stays free (then kCannotOpen, errno EBUSY: nothing created); one older
// than kAbandonedTempMs by the drive's time is broken while unchanged.
// `sweepTemps` false: the abandoned temporaries beside it are left for a
// later write (the caller swept the folder once for a run of creations).
// With a batch: not flushed here, the drive settled at the batch's close.
int CreateExclusive(const std::filesystem::path& file, std::string_view bytes, bool sweepTemps = true,
                    Batch* batch = nullptr);
// A lock's own file (held_file.h): made complete and link(2)ed to its name,
// and where the drive has no hard links a plain exclusive create of the
// name with the bytes written after; never a rename that never replaces,
// which a FUSE bridge may make of a look and a rename (GVfs).
int CreateLockFile(const std::filesystem::path& file, std::string_view bytes);
// Deletes the file while it holds exactly `bytes` (a lock file seen
// unchanged for its stale time): 1 deleted, 0 changed meanwhile or gone
// (a changed one is put back), or a negative code.
int RemoveIfUnchanged(const std::filesystem::path& file, std::string_view bytes);
// rename(2) that never replaces: renameat2(RENAME_NOREPLACE) on a local
// file system, else link(2) and unlink(2); where links are refused too, the
// name's claim and a plain rename on a FUSE mount (never its bridge's rename
// that never replaces, see CreateExclusive), kCannotOpen on a local one.
// Between drives a copy created exclusively, then the original removed.
// kExists when `to` is taken (`from` stays).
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

// A batch: rewrites' temporaries are not flushed one by one; each waits,
// unrenamed, for the batch's next commit, which makes them durable with a
// few syncs and only then renames them over their targets, so each target
// is the old file or a durable new one. Abandoned temporaries are swept
// once per folder, and BatchClose settles every written drive (appends and
// records in place included) with one more sync. A batch told a lock
// (BatchUnder) renames nothing once the lock is found lost: the waiting
// temporaries are dropped, and the commit and close give kLockLost.
Batch* NewBatch();
void DeleteBatch(Batch* batch);  // drops what waits
void BatchUnder(Batch& batch, std::function<bool()> still);
int BatchCommit(Batch& batch);  // kOk, kIoError (a sync failed), kLockLost
void BatchDrop(Batch& batch);  // the lock found lost: what waits goes, nothing more lands
int BatchClose(Batch& batch);
size_t BatchWaiting(const Batch& batch);

// Tests stand in for file systems without hard links or without a rename
// that never replaces: the call fails with `err` (0: the real call again).
void SetLinkFault(int err);
void SetNoReplaceRenameFault(int err);
// A share whose rename that never replaces replaces all the same (GVfs
// looks for the name, then renames, and its SMB client replaces): it is not
// trusted, as on a FUSE mount.
void SetNoReplaceRenameReplaces(bool replaces);
// How long a creation waits for a name's claim another holds (5 s).
void SetClaimWait(int64_t ms);
// The same for a batch's sync of a drive and a save's flush of its folder
// (a write-back error reported).
void SetSyncFault(int err);
// A slow drive: each flush (fsync, fdatasync, syncfs) waits this long first.
void SetSyncDelay(int64_t ms);
// The same by a test's own wait: `hook` runs before each flush (a sleep on
// the test's clock, so the clock decides how long a sync takes).
void SetSyncHook(std::function<void()> hook);
// A share that refuses to set a file's mode (fchmod gives `err`).
void SetChmodFault(int err);
// A share that refuses to open a file for writing in place, without
// truncating it (GVfs: WriteAt gives `err`).
void SetInPlaceFault(int err);
// A share whose appends fail for a while (smbnetfs answers EIO for seconds
// after one it refused): the next `calls` writes of appends fail with
// `err`, each after `landed` bytes of its data reached the file (0: none).
// `told`: the first of them is a short write instead (the count landed
// returned), the rest fail with nothing landed. 0 ends it.
void SetAppendFault(int err, int calls, size_t landed = 0, bool told = false);

// The code of a failed call's errno: kNotFound for a missing file or
// folder, kCannotOpen for the rest.
int CodeOf(int err);

// Names of temporaries made here end so; listings leave them out.
inline constexpr std::string_view kTempSuffix = ".bx41tmp";
// A temporary not written for this long has no live writer.
inline constexpr int64_t kAbandonedTempMs = 10 * 60 * 1000;
bool IsTempName(std::string_view name);

}  // namespace fs::host
