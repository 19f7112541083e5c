// Durable writes: a write a person is told succeeded, or that a step's
// marker stands on, is on the drive's disk first. Whole-file rewrites
// (WriteFile) are durable on their own outside a batch; records written in
// place and appends are not: their writer calls SyncFile (and SyncFolder
// where the call may have created the file) before it reports success or
// writes the marker, or does them inside a WriteBatch whose Close settles
// them. Failures are fs codes; a failed sync is kIoError and the write is
// then not reported done.
//
// Also the reason a drive refuses a write (read-only, full, no permission),
// for messages that must tell it as such and not as something else.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// The file's data on the disk (fdatasync): 0, kNotFound, kCannotOpen or
// kIoError.
int SyncFile(std::u16string_view path);
// The folder's entries on the disk (a file just created in it stays after a
// power cut); a file system that cannot flush folders keeps them its way.
int SyncFolder(std::u16string_view folder);
// The data of `files` and the entries of `folders` on the disk, for an
// operation of a few small writes told done once (a lend): each synced on
// its own (a sync of the whole drive, syncfs, waits on a busy drive for
// every other writer's data). A path not there (empty, or a file the
// writer went on without) has nothing to settle. 0, or the first failure.
int SyncAll(const std::vector<std::u16string>& files, const std::vector<std::u16string>& folders);
// An append that is durable when it returns: the data, and the folder's
// entry when the file was made by it.
int AppendDurable(std::u16string_view path, std::string_view bytes);

// Why a write below `path` (a file or folder, there or not yet) would fail:
// the errno of the drive's refusal (EROFS, ENOSPC, EACCES, ...) found at the
// nearest folder that is there, or 0 when a small write there succeeds.
int WriteRefusal(std::u16string_view path);
// Tests stand in for a drive that refuses writes (root writes anywhere):
// WriteRefusal answers `err` (0: the drive's own answer again).
void SetRefusalFault(int err);
// The refusal as the person reads it: "書き込み禁止です" and so on; empty for 0.
std::u16string RefusalText(int err);

// The system's reason for the last failed write of this thread through
// WriteFile, AppendFile, CreateExclusive or WriteAt (its errno), 0 when the
// last one succeeded. A save that failed tells it with the drive's refusal:
// WriteFailure is WriteRefusal(path), or this reason when the drive would
// take a small write now (a share that refused one step of the rewrite);
// 0 for a path or folder that is not there (the callers tell that).
int LastWriteError();
int WriteFailure(std::u16string_view path);
// The message of a refused save: `message`, then the reason on a line of
// its own ("保存できませんでした！\n空き容量がありません").
std::u16string WithWriteFailure(std::u16string_view message, std::u16string_view path);
// Called by the writers of platform/fs.
void NoteWriteError(int err);

// Tests stand in for a drive that refuses the data writes (root writes
// anywhere): every write of a host path containing `hostPart` (a file name,
// so lock files go on) fails with `err`, and WriteRefusal below it
// answers `err`. 0 ends it.
void SetWriteFault(int err, std::string hostPart);
// The fault's errno for a host path (0: none).
int WriteFaultFor(const std::string& hostPath);

// What a test sees of the writes and syncs of this process, in order, by
// host path: in-place writes and appends (kWrite), new names in a folder
// (kCreate: exclusive creations, files an append made, folders made),
// whole-file rewrites (kReplace), SyncFile (kSync), SyncFolder
// (kSyncFolder) and a batch's settle of every drive (kSyncAll, empty path).
enum class DurableEvent { kWrite, kCreate, kReplace, kSync, kSyncFolder, kSyncAll };
using DurableRecorder = std::function<void(DurableEvent, const std::string& hostPath)>;
// Null to stop recording. Not for production use: one recorder at a time.
// A program started with BX41_DURABLE_TRACE=<host file> appends each event
// there as a line "<kind> <host path>" (kinds: write create replace sync
// syncfolder syncall), for tests of a whole program.
void SetDurableRecorder(DurableRecorder recorder);
// Called by the writers of platform/fs.
void NoteDurable(DurableEvent event, const std::string& hostPath);
// Whether a recorder is set (a writer then tells what it costs a look to know).
bool DurableRecording();
// SyncFolder on a host path, for the writers of platform/fs.
int SyncFolderAt(const std::string& hostFolder);

}  // namespace fs
