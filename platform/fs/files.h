// Files and folders by Windows path (see drive_map.h). Whole-file reads,
// whole-file rewrites that never leave a torn file, single-write appends,
// records in place at an offset, exclusive creation, and the library calls
// that stand in for xcopy, rd and DEL (no shell is ever started).
// Results: 0 or a count on success, a negative code of fs_result.h on failure.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/fs_result.h"
#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "platform/fs/write_batch.h"

namespace fs {

// Bounds of the reads of files another school or terminal can write, far
// above any real one: a name there that holds more is refused, not read.
// Downloads of such files keep the same bounds.
inline constexpr int64_t kMessageFileLimit = int64_t{4} << 20;   // a message, a borrow request
inline constexpr int64_t kNoticeFileLimit = int64_t{4} << 20;    // a notice of the maker's
inline constexpr int64_t kListFileLimit = int64_t{64} << 20;     // a list, a settings file
inline constexpr int64_t kIndexBucketLimit = int64_t{512} << 20; // one bucket of the index tree

bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);
// Creates the folder and its parents; 0 also when it exists.
int CreateDirectories(std::u16string_view path);
// The same for a writer that tells done on files in the new folder: each
// level it makes is synced into its parent before it returns (kIoError when
// a sync fails), so a power cut leaves no new folder to lose.
int CreateDirectoriesDurable(std::u16string_view path);
int DeleteFile(std::u16string_view path);
int RenameFile(std::u16string_view from, std::u16string_view to);  // replaces `to`
// Renames only while `to` is free, also against another terminal making it
// at the same moment: kExists when a file or folder has the name (both stay),
// kCannotOpen where a local drive has neither a rename that never replaces
// nor hard links (a FUSE mount without links: the name's claim, host_file.h).
int RenameNoReplace(std::u16string_view from, std::u16string_view to);
int CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);
// Size in bytes, or -1 when missing.
int64_t FileSize(std::u16string_view path);
// Last write time in local time; kNotFound when missing.
int FileTime(std::u16string_view path, text::DateTime& time);

enum class ListKind { kFiles, kFolders, kBoth };
// Names (not paths) in a folder matching a wildcard ("*.txt", "ntc_*.tx"),
// case-insensitive, sorted by text::CompareText. kFiles gives regular files
// only (a link to one counts): no pipe, socket, device or dangling link.
std::vector<std::u16string> List(std::u16string_view folder, std::u16string_view pattern,
                                 ListKind kind = ListKind::kFiles);

// "D:" or "\\server\share": mapped and its folder present.
bool DrivePresent(std::u16string_view drive);
// Free bytes on the drive, -1 when it is not there.
int64_t FreeSpace(std::u16string_view drive);
// The drive's free clusters for an ordinary user (statvfs f_bavail) and its
// bytes per cluster (f_frsize): 0, or kNotFound when it is not there.
struct DiskSpaceInfo {
  int64_t freeClusters = 0;
  int64_t bytesPerCluster = 0;
};
int DiskSpace(std::u16string_view drive, DiskSpaceInfo& info);

// What a read takes for the file at a path whose last name is a link.
enum class Links {
  kFollow,  // the regular file it leads to
  // None: only a regular file of its own is read. For a place other schools
  // or terminals write, where a link could carry in any file this account
  // reads; a link put there after a listing is refused at the open too.
  kRefuse,
};
// A regular file whole: anything else there (a folder, a pipe, a device) is
// kCannotOpen without waiting for it; longer than `limit` bytes (negative:
// no bound) is kTooLarge with `bytes` left empty.
int ReadFile(std::u16string_view path, std::string& bytes, int64_t limit = -1, Links links = Links::kFollow);
// Writes a temporary file beside the target, flushed, renames it over the
// target and flushes the folder, so the new file outlives a power cut.
int WriteFile(std::u16string_view path, std::string_view bytes);
// One write(2) with O_APPEND, creating the file; the folder must exist.
int AppendFile(std::u16string_view path, std::string_view bytes);

// WriteBatch: write_batch.h.

// Many files below one folder in a run (an index flush): the folder is
// resolved once, and a path below it whose names have no case (digits) is
// taken as spelled, so each file costs only its own calls. A path below
// with other names goes the way of the functions above. Opened on a batch,
// its new files are not flushed one by one and the batch settles the
// folder's drive at its close (one below on another mount is not looked for).
// What a read found open: the file it read (FolderRun::Read), for a
// rewrite of it under the same lock (FolderRun::Rewrite).
struct FileSeen {
  bool found = false;
  struct stat st {};
};

class FolderRun {
 public:
  // 0, or kNotFound when the folder is not there.
  int Open(std::u16string_view folder, WriteBatch* batch = nullptr);
  // As fs::List on a folder below (`relative` empty: the run's own), with
  // the code why it could not be listed (kNotFound: no folder of that name).
  // On a batch, a folder listed without temporaries in it, or made by
  // MakeFolder, is not swept again by the batch's writes there: for writes
  // that follow at once (a sweep takes only temporaries minutes old).
  int List(std::u16string_view relative, ListKind kind, std::vector<std::u16string>& names);
  // As fs::ReadFile; `seen`, when given, is what the open file showed.
  int Read(std::u16string_view relative, std::string& bytes, int64_t limit = -1, FileSeen* seen = nullptr) const;
  // As WriteFile, or on the run's batch as WriteBatch::Write. `seen`: the
  // file as the caller's Read found it, under a lock that keeps the file
  // the caller's till the rename: it is not looked at again.
  int Rewrite(std::u16string_view relative, std::string_view bytes, const FileSeen* seen = nullptr);
  // One folder level, its parent there: 1 made, 0 when a folder was there
  // already, or a negative code (kCannotOpen for a file of that name).
  int MakeFolder(std::u16string_view relative);
  // As AppendFile.
  int AppendFile(std::u16string_view relative, std::string_view bytes);
  // A new file that no reader or later appender ever finds cut short: more
  // than a page is written by exclusive creation (a write of more pages can
  // be cut by a kill between them); when the file is there by then, the
  // bytes are appended to it, so another writer's lines are kept too.
  int CreateOrAppend(std::u16string_view relative, std::string_view bytes);
  // A new file `name` in the folder itself, the caller having found no
  // entry of that name in any case in its own listing of the folder: taken
  // as spelled (no scan of the folder for another spelling) and created as
  // CreateExclusive creates (kExists when the name is taken meanwhile).
  // The temporaries of killed writers are swept by the run's first
  // creation only, so each file costs its own calls however full the folder.
  int CreateNew(std::u16string_view name, std::string_view bytes);

 private:
  // The host path of a case-free relative path; false for any other.
  bool HostOf(std::u16string_view relative, std::string& host) const;
  std::u16string win_;
  std::string host_;
  host::Batch* batch_ = nullptr;
  bool open_ = false;
  bool swept_ = false;
};

// Reads up to `size` bytes at `offset`; returns the count read (short at the
// end of the file) or a negative code.
int ReadAt(std::u16string_view path, int64_t offset, int64_t size, std::string& bytes);
// Writes in place at `offset` of an existing file.
int WriteAt(std::u16string_view path, int64_t offset, std::string_view bytes);
// One append in place to a file that is there (kNotFound when gone): the
// file is never made nor replaced.
int AppendExisting(std::u16string_view path, std::string_view bytes);
// The file emptied in place and `bytes` appended, never replaced: a reader
// may meet it empty or short for a moment.
int RewriteInPlace(std::u16string_view path, std::string_view bytes);
// Creates a new file holding `bytes`; kExists when a file is there already.
// The bytes are complete before the name appears (temporary file + link, or
// a rename that never replaces on a local drive, or on a FUSE mount without
// links the name's claim and a rename, host_file.h); kCannotOpen where a
// local drive offers neither, or a peer's claim stays taken (EBUSY).
int CreateExclusive(std::u16string_view path, std::string_view bytes);
// A lock's own file (held_file.h): as CreateExclusive where the drive has
// hard links; where it has none, a plain exclusive create of its name
// (atomic on every share tried), its bytes written after.
int CreateLockFile(std::u16string_view path, std::string_view bytes);
// Deletes the file while it holds exactly `bytes`: 1 deleted, 0 changed
// (put back) or gone, or a negative code.
int RemoveIfUnchanged(std::u16string_view path, std::string_view bytes);
// Deletes a file left behind: when its last write lies more than
// `olderThanMs` before the drive's own time now. 1 deleted, 0 young or
// missing, or a negative code; a file put in its place meanwhile stays.
int RemoveIfStale(std::u16string_view path, int64_t olderThanMs);

struct ResolveMemo;

// One file looked for again and again (the mark a waiting writer leaves for
// a lock's holder): its path is resolved at the first look, and each later
// look is one call while the drive map and the current folder stay the
// same (on a share a resolve that finds no file is several round trips and
// a listing). A name made later in another case than the first look found
// is not met; the suite's writers make each mark in one spelling.
class FileWatch {
 public:
  explicit FileWatch(std::u16string path);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  // As FileExists.
  bool Exists();

 private:
  std::unique_ptr<ResolveMemo> memo_;
};

// A file of fixed-size records opened once: the path is resolved at Open,
// and the reads and writes go to offsets of the open file. Opening the same
// path again keeps the file while it is still the one under that name.
class RecordFile {
 public:
  RecordFile();
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // 0, kNotFound (no file of that name), kCannotOpen (a folder, refused).
  int Open(std::u16string_view path, bool forWriting = false);
  // As fs::ReadAt and fs::WriteAt; kCannotOpen when not open.
  int ReadAt(int64_t offset, int64_t size, std::string& bytes) const;
  // Up to into.size() bytes straight into the caller's buffer (reused over
  // many reads): the count read, short at the end, or a negative code.
  int ReadInto(int64_t offset, std::span<char> into) const;
  int WriteAt(int64_t offset, std::string_view bytes) const;
  // kIoError when the drive reports a failed write only now.
  int Close();

 private:
  std::unique_ptr<ResolveMemo> memo_;
  int fd_ = -1;
  bool writable_ = false;
  std::string host_;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

// How a tree copy chooses what to copy, in xcopy's terms.
struct TreeCopy {
  bool newerOnly = false;     // /D: only files newer than the copy already there
  bool emptyFolders = true;   // /E: also folders that end up holding no file
  // Links to a file outside the copied tree are never followed; their
  // Windows paths are told here when given.
  std::vector<std::u16string>* skippedLinks = nullptr;
};
// A file (or folder) a tree copy could not copy or make, and the code why.
struct TreeCopyFailure {
  std::u16string file;  // the Windows path below `from`
  int code = 0;
};
// `inner` is `outer` or lies below it, both paths resolved and every link
// followed (the canonical paths), so a drive mapped through a link inside
// the other is found; false when either names no drive.
bool Within(std::u16string_view outer, std::u16string_view inner);
// Copies a folder tree into `to` (created with its parents), overwriting files
// and keeping their last write times (xcopy /S /E /C /I /Y by default). Only
// regular files are copied, no link to a folder is followed, and a link to a
// file only when the file lies inside `from` (see TreeCopy). Goes on
// after a failed file, tells each in `failures` when given, and then returns
// kIoError; otherwise the count of files copied. kCannotOpen, with nothing
// copied, when `to` lies inside `from` (Within).
int CopyTree(std::u16string_view from, std::u16string_view to, TreeCopy how = {},
             std::vector<TreeCopyFailure>* failures = nullptr);
// The same copy in steps, for a window that keeps answering between them:
// Open plans it (the files and bytes to copy), each Step copies the next
// files, and a run left before its end has copied whole files only.
class TreeCopyRun {
 public:
  TreeCopyRun();
  ~TreeCopyRun();
  TreeCopyRun(const TreeCopyRun&) = delete;
  TreeCopyRun& operator=(const TreeCopyRun&) = delete;
  // 0, or CopyTree's kNotFound / kCannotOpen with nothing to do.
  int Open(std::u16string_view from, std::u16string_view to, TreeCopy how = {});
  // Copies files until `maxFiles` are done or, after the first, `maxBytes`
  // are passed; true while files are left.
  bool Step(int maxFiles, int64_t maxBytes);
  bool Done() const;
  int64_t FilesTotal() const { return filesTotal_; }
  int64_t FilesDone() const { return filesDone_; }
  int64_t BytesTotal() const { return bytesTotal_; }
  int64_t BytesDone() const { return bytesDone_; }
  // As CopyTree once done: the files copied, or kIoError after a failure.
  int Result() const;
  struct Item;  // one step of the plan

 private:
  std::vector<Item> items_;
  size_t next_ = 0;
  int64_t filesTotal_ = 0, filesDone_ = 0, bytesTotal_ = 0, bytesDone_ = 0;
  int copied_ = 0, failures_ = 0;
};

// Removes a folder and all below it (rd /S /Q); 0 also when absent.
int RemoveTree(std::u16string_view path);
// Removes a folder only while it is empty at that moment (rd without /S):
// 0 also when absent, kExists when something is in it (it stays),
// kCannotOpen for a file of that name or the drive's root.
int RemoveEmptyFolder(std::u16string_view path);
// Deletes the files of a folder matching a wildcard (DEL); returns the count.
int DeleteFiles(std::u16string_view folder, std::u16string_view pattern);

// The first line of a text file, decoded as LoadStringList does: 1 with the
// line, 0 when the file holds no line (line left empty), or a negative code.
int ReadFirstLine(std::u16string_view path, std::u16string& line);

// A string list from a file (kNotFound, kCannotOpen, kTooLarge past `limit`
// bytes), or to a file written whole as above.
int LoadStringList(std::u16string_view path, text::StringList& list, int64_t limit = -1,
                   Links links = Links::kFollow);
int SaveStringList(std::u16string_view path, const text::StringList& list,
                   text::Encoding encoding = text::Encoding::kCp932);

}  // namespace fs
