#include "platform/fs/files.h"

#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/fs/durability.h"
#include "platform/fs/host_file.h"
#include "platform/fs/name_match.h"
#include "platform/fs/resolve.h"
#include "platform/text/compare.h"
#include "platform/text/unicode.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

enum class Kind { kNone, kFile, kFolder, kOther };

// What lies at a host path, following a final symbolic link.
Kind KindOf(const stdfs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return Kind::kNone;
  if (S_ISDIR(st.st_mode)) return Kind::kFolder;
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  return Kind::kOther;
}

// A share's client may keep "not there" for a name another terminal has
// just made (sshfs, CIFS and Windows clients cache a failed look for
// seconds): a folder the drive said exists, or the parent of a name
// refused as "not found", is looked for again, its parent listed (which
// refreshes the client's view of it) between short waits, bounded.
constexpr int kLookAgainTries = 12;

bool LookAgainForFolder(const stdfs::path& folder) {
  for (int i = 0; i < kLookAgainTries; ++i) {
    if (KindOf(folder) == Kind::kFolder) return true;
    if (DIR* d = ::opendir(folder.parent_path().c_str())) {
      while (::readdir(d) != nullptr) {
      }
      ::closedir(d);
    }
    if (KindOf(folder) == Kind::kFolder) return true;
    timespec pause{0, (i < 4 ? 20 : 150) * 1'000'000L};
    ::nanosleep(&pause, nullptr);
  }
  return KindOf(folder) == Kind::kFolder;
}

// A write of this layer: a test's refusal stands in for the drive's, and
// the system's reason of a failure is kept for the message (errno still
// holds it: the host layer's clean-up after a failure does not fail).
template <typename Write>
int Noted(const stdfs::path& host, Write write) {
  if (const int err = WriteFaultFor(host.native()); err != 0) {
    NoteWriteError(err);
    return err == ENOENT ? kNotFound : kCannotOpen;
  }
  errno = 0;
  const int rc = write();
  NoteWriteError(rc < 0 ? (errno != 0 ? errno : EIO) : 0);
  return rc;
}

// mkdir, where a parent another terminal made may look missing at first;
// EEXIST with a folder there is success.
int MakeOneFolder(const stdfs::path& at) {
  if (::mkdir(at.c_str(), 0777) == 0) {
    NoteDurable(DurableEvent::kCreate, at.native());
    return 1;
  }
  int err = errno;
  if (err == ENOENT && LookAgainForFolder(at.parent_path())) {
    if (::mkdir(at.c_str(), 0777) == 0) {
      NoteDurable(DurableEvent::kCreate, at.native());
      return 1;
    }
    err = errno;
  }
  if (err != EEXIST) return host::CodeOf(err);
  // Only a name the client still calls missing is looked for again; a file
  // there stays a file.
  const Kind kind = KindOf(at);
  return kind == Kind::kFolder || (kind == Kind::kNone && LookAgainForFolder(at)) ? 0 : kCannotOpen;
}

// `inner` is `outer` or lies below it, after links are followed.
bool Within(const stdfs::path& outer, const stdfs::path& inner) {
  std::error_code ec;
  stdfs::path o = stdfs::weakly_canonical(outer, ec);
  if (ec) return false;
  stdfs::path i = stdfs::weakly_canonical(inner, ec);
  if (ec) return false;
  auto oi = o.begin();
  auto ii = i.begin();
  for (; oi != o.end(); ++oi, ++ii) {
    if (oi->empty()) continue;
    if (ii == i.end() || *oi != *ii) return false;
  }
  return true;
}

struct Entry {
  std::string host;  // the name on the host
  Kind kind;
};

// The entries of a host folder, without "." and ".." and our temporaries;
// `err`, when given, the errno of a folder that could not be opened (0);
// `temps`, whether it held temporaries.
std::vector<Entry> Entries(const stdfs::path& dir, int* err = nullptr, bool* temps = nullptr) {
  std::vector<Entry> out;
  DIR* d = ::opendir(dir.c_str());
  if (err != nullptr) *err = d == nullptr ? errno : 0;
  if (temps != nullptr) *temps = false;
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (host::IsTempName(name)) {
      if (temps != nullptr) *temps = true;
      continue;
    }
    // The listing's own type where it gives one: on a share each stat is a
    // round trip. Links and unknown types are looked at through the link.
    Kind kind;
    if (e->d_type == DT_REG) kind = Kind::kFile;
    else if (e->d_type == DT_DIR) kind = Kind::kFolder;
    else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) kind = KindOf(dir / name);
    else kind = Kind::kOther;
    out.push_back(Entry{std::string(name), kind});
  }
  ::closedir(d);
  return out;
}

bool NewerThanCopy(const stdfs::path& src, const stdfs::path& dst) {
  struct stat a, b;
  // No copy there, or something that is none (a folder of its name): the
  // copy is tried, and fails where it must.
  if (::stat(dst.c_str(), &b) != 0 || !S_ISREG(b.st_mode)) return true;
  if (::stat(src.c_str(), &a) != 0) return true;
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// A link to a file that lies outside the copied tree `root` (canonical):
// a copy would carry in bytes that are no part of the tree.
bool LinkLeavesTree(const stdfs::path& src, const stdfs::path& root) {
  std::error_code ec;
  const stdfs::path target = stdfs::canonical(src, ec);
  return ec || !Within(root, target);
}

stdfs::path CanonicalRoot(const stdfs::path& from) {
  std::error_code ec;
  stdfs::path root = stdfs::canonical(from, ec);
  return ec ? from : root;
}

// Copies `from` (Windows path `win`) into `to`, making `to` only when
// something goes there (or empty folders are wanted). Counts files copied;
// failures are counted apart, each told in `report` when given, and stop
// nothing. Links to folders are not followed; a link to a file is copied as
// that file only when the file lies inside `root`.
int CopyFolder(const stdfs::path& from, const std::u16string& win, const stdfs::path& to, const TreeCopy& how,
               int& failures, std::vector<TreeCopyFailure>* report, const stdfs::path& root) {
  auto fail = [&](const std::u16string& file, int code) {
    ++failures;
    if (report) report->push_back({file, code});
  };
  auto ensure = [&](const std::u16string& file) {
    if (KindOf(to) == Kind::kFolder) return true;
    // With its parents: a folder that holds only folders is made only now,
    // when a file below it is copied.
    std::error_code ec;
    if (stdfs::create_directories(to, ec) || KindOf(to) == Kind::kFolder) return true;
    fail(file, kCannotOpen);
    return false;
  };
  if (how.emptyFolders && !ensure(win)) return 0;
  int copied = 0;
  for (const Entry& e : Entries(from)) {
    const stdfs::path src = from / e.host;
    const std::u16string name = text::FromUtf8(e.host);
    const std::u16string srcWin = win + u'\\' + name;
    struct stat st;
    const bool link = ::lstat(src.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (e.kind == Kind::kFolder) {
      if (link) continue;  // no cycles through links
      const stdfs::path dst = MatchChild(to, name);
      copied += CopyFolder(src, srcWin, dst, how, failures, report, root);
    } else if (e.kind == Kind::kFile) {
      if (link && LinkLeavesTree(src, root)) {
        if (how.skippedLinks) how.skippedLinks->push_back(srcWin);
        continue;
      }
      const stdfs::path dst = MatchChild(to, name);
      if (how.newerOnly && !NewerThanCopy(src, dst)) continue;
      if (!ensure(srcWin)) return copied;
      if (const int rc = host::Copy(src, dst, false); rc == kOk) {
        ++copied;
      } else {
        fail(srcWin, rc);
      }
    }
  }
  return copied;
}

}  // namespace

bool FileExists(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  return r && !r->AtRoot() && KindOf(r->host) == Kind::kFile;
}

bool DirectoryExists(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  return r && KindOf(r->host) == Kind::kFolder;
}

namespace {

// Each missing level is matched without regard to case before it is made;
// `durable`: synced into its parent once made.
int MakeFolders(std::u16string_view path, bool durable) {
  std::optional<Resolved> r = Resolve(path);
  if (!r || !r->RootPresent()) return kNotFound;
  Kind k = KindOf(r->host);
  if (k == Kind::kFolder) return kOk;
  if (k != Kind::kNone) return kCannotOpen;
  stdfs::path at = r->root->folder;
  for (const std::u16string& part : r->parts) {
    at = MatchChild(at, part);
    Kind here = KindOf(at);
    if (here == Kind::kFolder) continue;
    if (here != Kind::kNone) return kCannotOpen;
    const int made = MakeOneFolder(at);
    if (made < 0) return made;
    if (made == 0) continue;  // another writer's, and its to sync
    if (durable && SyncFolderAt(at.parent_path().native()) != kOk) return kIoError;
  }
  return KindOf(r->host) == Kind::kFolder || LookAgainForFolder(r->host) ? kOk : kCannotOpen;
}

// A file made by an append: told to a test's recorder as a creation, so its
// folder's sync is looked for (one look more, and only while recording).
void NoteAppend(const std::string& host) {
  if (DurableRecording() && !Present(host)) NoteDurable(DurableEvent::kCreate, host);
  NoteDurable(DurableEvent::kWrite, host);
}

}  // namespace

int CreateDirectories(std::u16string_view path) { return MakeFolders(path, false); }

int CreateDirectoriesDurable(std::u16string_view path) { return MakeFolders(path, true); }

int DeleteFile(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r || !Present(r->host)) return kNotFound;
  if (KindOf(r->host) == Kind::kFolder) return kCannotOpen;
  return ::unlink(r->host.c_str()) == 0 ? kOk : host::CodeOf(errno);
}

int RenameFile(std::u16string_view from, std::u16string_view to) {
  std::optional<Resolved> a = Resolve(from);
  std::optional<Resolved> b = Resolve(to);
  if (!a || !b || !Present(a->host)) return kNotFound;
  if (a->AtRoot() || b->AtRoot()) return kCannotOpen;
  if (KindOf(b->host.parent_path()) != Kind::kFolder) return kNotFound;
  if (::rename(a->host.c_str(), b->host.c_str()) == 0) return kOk;
  if (errno != EXDEV) return host::CodeOf(errno);
  // Drives on different file systems: copy, then remove the original.
  if (KindOf(a->host) != Kind::kFile) return kCannotOpen;
  int rc = host::Copy(a->host, b->host, false);
  if (rc != kOk) return rc;
  return ::unlink(a->host.c_str()) == 0 ? kOk : kIoError;
}

int RenameNoReplace(std::u16string_view from, std::u16string_view to) {
  std::optional<Resolved> a = Resolve(from);
  std::optional<Resolved> b = Resolve(to);
  if (!a || !b || !Present(a->host)) return kNotFound;
  if (a->AtRoot() || b->AtRoot()) return kCannotOpen;
  if (KindOf(b->host.parent_path()) != Kind::kFolder) return kNotFound;
  // A name that differs only in case is the same file on the shared drive.
  if (Present(b->host)) return kExists;
  return host::RenameNoReplace(a->host, b->host);
}

int CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists) {
  std::optional<Resolved> a = Resolve(from);
  std::optional<Resolved> b = Resolve(to);
  if (!a || !b) return kNotFound;
  if (b->AtRoot()) return kCannotOpen;
  return host::Copy(a->host, b->host, failIfExists);
}

int64_t FileSize(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  struct stat st;
  if (!r || ::stat(r->host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int FileTime(std::u16string_view path, text::DateTime& time) {
  std::optional<Resolved> r = Resolve(path);
  struct stat st;
  if (!r || ::stat(r->host.c_str(), &st) != 0) return kNotFound;
  struct tm local;
  if (::localtime_r(&st.st_mtim.tv_sec, &local) == nullptr) return kIoError;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  time.millisecond = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
  time.dayOfWeek = local.tm_wday;
  return kOk;
}

namespace {

// The names in a host folder as List gives them; the errno of a folder
// that could not be opened, or 0.
int ListHost(const stdfs::path& dir, std::u16string_view pattern, ListKind kind, std::vector<std::u16string>& names,
             bool* temps = nullptr) {
  int err = 0;
  for (const Entry& e : Entries(dir, &err, temps)) {
    const bool isFolder = e.kind == Kind::kFolder;
    // A pipe, socket, device or dangling link is no file: reading one would
    // wait or never end.
    if (kind == ListKind::kFiles && e.kind != Kind::kFile) continue;
    if (kind == ListKind::kFolders && !isFolder) continue;
    std::u16string name = text::FromUtf8(e.host);
    if (MatchWildcard(pattern, name)) names.push_back(std::move(name));
  }
  text::SortTexts(names);
  return err;
}

}  // namespace

std::vector<std::u16string> List(std::u16string_view folder, std::u16string_view pattern,
                                 ListKind kind) {
  std::vector<std::u16string> names;
  std::optional<Resolved> r = Resolve(folder);
  if (r) (void)ListHost(r->host, pattern, kind, names);
  return names;
}

bool DrivePresent(std::u16string_view drive) {
  std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  const DriveRoot* root = map->Find(drive);
  return root != nullptr && KindOf(root->folder) == Kind::kFolder;
}

int64_t FreeSpace(std::u16string_view drive) {
  std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  const DriveRoot* root = map->Find(drive);
  if (root == nullptr || KindOf(root->folder) != Kind::kFolder) return -1;
  std::error_code ec;
  stdfs::space_info info = stdfs::space(root->folder, ec);
  return ec ? -1 : static_cast<int64_t>(info.available);
}

int DiskSpace(std::u16string_view drive, DiskSpaceInfo& info) {
  std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  const DriveRoot* root = map->Find(drive);
  if (root == nullptr || KindOf(root->folder) != Kind::kFolder) return kNotFound;
  struct statvfs st;
  if (::statvfs(root->folder.c_str(), &st) != 0) return kNotFound;
  info.freeClusters = static_cast<int64_t>(st.f_bavail);
  info.bytesPerCluster = static_cast<int64_t>(st.f_frsize);
  return kOk;
}

namespace {

// The whole file into `bytes`, sized once from the file's length and read
// in one call where the file gives it all (the block files of 4 MB were
// read through a small buffer and copied twice). A caller that reads many
// files of one size into one string reuses its memory. Only a regular file
// is read: the open never waits (a pipe without writer), and whatever fstat
// shows is no regular file is refused. At most `limit` bytes (negative: no
// bound), also when the file grows while it is read. Links::kRefuse: the
// name itself must be a regular file (lstat), opened without following a
// link (O_NOFOLLOW) and still the same file once open (a pipe or another
// file put in its place between the two is refused too).
int ReadWhole(const char* host, std::string& bytes, int64_t limit, Links links, FileSeen* seen = nullptr) {
  const bool own = links == Links::kRefuse;
  struct stat named;
  if (own) {
    if (::lstat(host, &named) != 0) return host::CodeOf(errno);
    if (!S_ISREG(named.st_mode)) return kCannotOpen;
  }
  int fd;
  do {
    fd = ::open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (own ? O_NOFOLLOW : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return host::CodeOf(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return kIoError;
  if (!S_ISREG(st.st_mode)) return kCannotOpen;
  if (own && (st.st_dev != named.st_dev || st.st_ino != named.st_ino)) return kCannotOpen;
  if (seen != nullptr) *seen = FileSeen{true, st};
  if (limit >= 0 && st.st_size > limit) {
    bytes.clear();
    return kTooLarge;
  }
  // Reads of a regular file block as always.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const size_t want = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 65536;
  const bool sized = st.st_size > 0;
  bytes.resize(want);
  size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return kIoError;
    }
    got += static_cast<size_t>(n);
    if (limit >= 0 && static_cast<int64_t>(got) > limit) {
      bytes.clear();
      return kTooLarge;
    }
    if (n == 0 || (sized && got == want)) break;  // what the length promised is read
    if (got == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  bytes.resize(got);
  return kOk;
}

}  // namespace

int ReadFile(std::u16string_view path, std::string& bytes, int64_t limit, Links links) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  return ReadWhole(r->host.c_str(), bytes, limit, links);
}

int WriteFile(std::u16string_view path, std::string_view bytes) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return kCannotOpen;
  NoteDurable(DurableEvent::kReplace, r->host.native());
  return Noted(r->host, [&] { return host::WriteAtomic(r->host, bytes); });
}

int AppendFile(std::u16string_view path, std::string_view bytes) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  // A folder there refuses the open (EISDIR), which is kCannotOpen too.
  if (r->AtRoot()) return kCannotOpen;
  NoteAppend(r->host.native());
  return Noted(r->host, [&] { return host::Append(r->host, bytes); });
}

int FolderRun::Open(std::u16string_view folder, WriteBatch* batch) {
  open_ = false;
  swept_ = false;
  batch_ = nullptr;
  std::optional<Resolved> r = Resolve(folder);
  if (!r || KindOf(r->host) != Kind::kFolder) return kNotFound;
  win_ = folder;
  host_ = r->host.native();
  open_ = true;
  if (batch != nullptr) {
    batch_ = &batch->State();
    host::NoteBatchFolder(*batch_, host_);
  }
  return kOk;
}

namespace {

// A name below a run's folder as a Windows path, for what the run's own
// names do not hold.
std::u16string Below(const std::u16string& folder, std::u16string_view relative) {
  std::u16string win = folder + u'\\';
  win += relative;
  return win;
}

}  // namespace

bool FolderRun::HostOf(std::u16string_view relative, std::string& host) const {
  host = host_;
  size_t from = 0;
  for (;;) {
    const size_t end = std::min(relative.find(u'\\', from), relative.size());
    const std::u16string_view name = relative.substr(from, end - from);
    if (!IsPlainName(name) || !CaseFreeName(name)) return false;
    host += '/';
    host += text::ToUtf8(name);
    if (end == relative.size()) return true;
    from = end + 1;
  }
}

int FolderRun::List(std::u16string_view relative, ListKind kind, std::vector<std::u16string>& names) {
  names.clear();
  if (!open_) return kNotFound;
  std::string host = host_;
  if (!relative.empty() && !HostOf(relative, host)) {
    std::optional<Resolved> r = Resolve(Below(win_, relative));
    if (!r) return kNotFound;
    host = r->host.native();
  }
  bool temps = true;
  const int err = ListHost(host, u"*", kind, names, &temps);
  if (err != 0) return host::CodeOf(err);
  // Its writes that come next have no killed writer's temporary to sweep.
  if (!temps && batch_ != nullptr) host::NoteBatchSwept(*batch_, host);
  return kOk;
}

int FolderRun::Read(std::u16string_view relative, std::string& bytes, int64_t limit, FileSeen* seen) const {
  if (seen != nullptr) seen->found = false;
  if (!open_) return kNotFound;
  std::string host;
  if (!HostOf(relative, host)) {
    std::optional<Resolved> r = Resolve(Below(win_, relative));
    if (!r) return kNotFound;
    host = r->host.native();
  }
  // The open looks at the file itself: no look at its name before it.
  return ReadWhole(host.c_str(), bytes, limit, Links::kFollow, seen);
}

int FolderRun::Rewrite(std::u16string_view relative, std::string_view bytes, const FileSeen* seen) {
  if (!open_) return kNotFound;
  std::string host;
  if (!HostOf(relative, host)) {
    std::optional<Resolved> r = Resolve(Below(win_, relative));
    if (!r) return kNotFound;
    if (r->AtRoot()) return kCannotOpen;
    host = r->host.native();
    seen = nullptr;  // a name matched without regard to case may be another file now
  }
  NoteDurable(DurableEvent::kReplace, host);
  const struct stat* known = seen != nullptr && seen->found && S_ISREG(seen->st.st_mode) ? &seen->st : nullptr;
  const stdfs::path target(host);
  return Noted(target, [&] { return host::WriteAtomic(target, bytes, batch_, known); });
}

int FolderRun::MakeFolder(std::u16string_view relative) {
  if (!open_) return kNotFound;
  std::string host;
  if (!HostOf(relative, host)) {
    const std::u16string win = Below(win_, relative);
    if (DirectoryExists(win)) return 0;
    const int rc = CreateDirectories(win);
    return rc < 0 ? rc : 1;
  }
  const int made = MakeOneFolder(host);
  // Made empty now: nothing in it is old enough for a sweep.
  if (made == 1 && batch_ != nullptr) host::NoteBatchSwept(*batch_, host);
  return made;
}

int FolderRun::AppendFile(std::u16string_view relative, std::string_view bytes) {
  if (!open_) return kNotFound;
  std::string host;
  if (!HostOf(relative, host)) {
    const std::u16string win = Below(win_, relative);
    return fs::AppendFile(win, bytes);
  }
  NoteAppend(host);
  if (const int err = WriteFaultFor(host); err != 0) {
    NoteWriteError(err);
    return kCannotOpen;
  }
  const int rc = host::Append(host, bytes);
  // The open found no folder: one another terminal made may look missing.
  if (rc == kNotFound && LookAgainForFolder(stdfs::path(host).parent_path())) return host::Append(host, bytes);
  return rc;
}

int FolderRun::CreateOrAppend(std::u16string_view relative, std::string_view bytes) {
  // Within one page a write is whole or not there at all.
  constexpr size_t kPage = 4096;
  if (bytes.size() <= kPage) return AppendFile(relative, bytes);
  if (!open_) return kNotFound;
  std::string host;
  if (!HostOf(relative, host)) {
    const std::u16string win = Below(win_, relative);
    const int rc = CreateExclusive(win, bytes);
    return rc == kExists ? fs::AppendFile(win, bytes) : rc;
  }
  if (const int err = WriteFaultFor(host); err != 0) {
    NoteWriteError(err);
    return kCannotOpen;
  }
  int rc = host::CreateExclusive(host, bytes, true, batch_);
  if (rc == kNotFound && LookAgainForFolder(stdfs::path(host).parent_path()))
    rc = host::CreateExclusive(host, bytes, true, batch_);
  if (rc == kOk) NoteDurable(DurableEvent::kCreate, host);
  if (rc == kExists) {
    NoteDurable(DurableEvent::kWrite, host);
    rc = host::Append(host, bytes);
  }
  return rc;
}

int FolderRun::CreateNew(std::u16string_view name, std::string_view bytes) {
  if (!open_) return kNotFound;
  if (!IsPlainName(name)) return kCannotOpen;
  const std::string host = host_ + "/" + text::ToUtf8(name);
  const int rc = host::CreateExclusive(host, bytes, !swept_);
  if (rc == kOk) NoteDurable(DurableEvent::kCreate, host);
  swept_ = true;
  return rc;
}

int ReadAt(std::u16string_view path, int64_t offset, int64_t size, std::string& bytes) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (KindOf(r->host) == Kind::kFolder) return kCannotOpen;
  return host::ReadAt(r->host, offset, size, bytes);
}

namespace {

// The one-file writes by Windows path: resolved (kNotFound when it names
// no drive), the drive's root refused with `atRoot` (and a folder with
// kCannotOpen where `noFolder`), noted for the durability watch, and the
// reason of a failure kept (Noted).
template <typename Write>
int WriteResolved(std::u16string_view path, DurableEvent event, int atRoot, bool noFolder, Write write) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return atRoot;
  if (noFolder && KindOf(r->host) == Kind::kFolder) return kCannotOpen;
  NoteDurable(event, r->host.native());
  return Noted(r->host, [&] { return write(r->host); });
}

}  // namespace

int WriteAt(std::u16string_view path, int64_t offset, std::string_view bytes) {
  return WriteResolved(path, DurableEvent::kWrite, kCannotOpen, true,
                       [&](const stdfs::path& host) { return host::WriteAt(host, offset, bytes); });
}

int AppendExisting(std::u16string_view path, std::string_view bytes) {
  return WriteResolved(path, DurableEvent::kWrite, kCannotOpen, false,
                       [&](const stdfs::path& host) { return host::AppendExisting(host, bytes); });
}

int RewriteInPlace(std::u16string_view path, std::string_view bytes) {
  return WriteResolved(path, DurableEvent::kWrite, kCannotOpen, false,
                       [&](const stdfs::path& host) { return host::RewriteInPlace(host, bytes); });
}

int CreateExclusive(std::u16string_view path, std::string_view bytes) {
  return WriteResolved(path, DurableEvent::kCreate, kExists, false,
                       [&](const stdfs::path& host) { return host::CreateExclusive(host, bytes); });
}

int CreateLockFile(std::u16string_view path, std::string_view bytes) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return kExists;
  NoteDurable(DurableEvent::kCreate, r->host.native());
  return host::CreateLockFile(r->host, bytes);
}

int RemoveIfUnchanged(std::u16string_view path, std::string_view bytes) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return kCannotOpen;
  return host::RemoveIfUnchanged(r->host, bytes);
}

int RemoveIfStale(std::u16string_view path, int64_t olderThanMs) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return kCannotOpen;
  return host::RemoveIfStale(r->host, olderThanMs);
}

FileWatch::FileWatch(std::u16string path) : memo_(std::make_unique<ResolveMemo>()) { memo_->win = std::move(path); }

FileWatch::~FileWatch() = default;

bool FileWatch::Exists() {
  ResolveMemo& memo = *memo_;
  const std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  char buf[PATH_MAX];
  const char* cwd = ::getcwd(buf, sizeof buf);
  if (cwd == nullptr) return FileExists(memo.win);
  if (!memo.kept || memo.map != map.get() || memo.cwd != cwd) {
    std::optional<Resolved> r = Resolve(memo.win);
    memo.kept = false;
    if (!r || r->AtRoot()) return false;
    memo.host = std::move(r->host);
    memo.map = r->map.get();
    memo.cwd = cwd;
    memo.kept = true;
  }
  return KindOf(memo.host) == Kind::kFile;
}

RecordFile::RecordFile() : memo_(std::make_unique<ResolveMemo>()) {}

RecordFile::~RecordFile() { (void)Close(); }

int RecordFile::Open(std::u16string_view path, bool forWriting) {
  Looked looked;
  const stdfs::path* host = ResolveFile(path, *memo_, looked);
  if (!host) {
    (void)Close();
    return kNotFound;
  }
  struct stat& st = looked.st;
  if (!looked.found && ::stat(host->c_str(), &st) != 0) {
    (void)Close();
    return host::CodeOf(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    (void)Close();
    return kCannotOpen;
  }
  // Still the file under that name: a block replaced by a restore is
  // opened afresh.
  if (fd_ >= 0 && (writable_ || !forWriting) && host_ == host->native() &&
      device_ == static_cast<uint64_t>(st.st_dev) && inode_ == static_cast<uint64_t>(st.st_ino)) {
    return kOk;
  }
  (void)Close();
  int fd;
  do {
    fd = ::open(host->c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return host::CodeOf(errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kCannotOpen;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  writable_ = forWriting;
  host_ = host->native();
  device_ = static_cast<uint64_t>(st.st_dev);
  inode_ = static_cast<uint64_t>(st.st_ino);
  return kOk;
}

int RecordFile::ReadAt(int64_t offset, int64_t size, std::string& bytes) const {
  if (fd_ < 0) return kCannotOpen;
  return host::ReadAtFd(fd_, offset, size, bytes);
}

int RecordFile::ReadInto(int64_t offset, std::span<char> into) const {
  if (fd_ < 0) return kCannotOpen;
  return host::ReadIntoFd(fd_, offset, into);
}

int RecordFile::WriteAt(int64_t offset, std::string_view bytes) const {
  if (fd_ < 0 || !writable_) return kCannotOpen;
  NoteDurable(DurableEvent::kWrite, host_);
  return host::WriteAtFd(fd_, offset, bytes);
}

int RecordFile::Close() {
  if (fd_ < 0) return kOk;
  const int fd = fd_;
  fd_ = -1;
  host_.clear();
  return ::close(fd) == 0 ? kOk : kIoError;
}

bool Within(std::u16string_view outer, std::u16string_view inner) {
  std::optional<Resolved> a = Resolve(outer);
  std::optional<Resolved> b = Resolve(inner);
  return a && b && Within(a->host, b->host);
}

int CopyTree(std::u16string_view from, std::u16string_view to, TreeCopy how,
             std::vector<TreeCopyFailure>* failures) {
  std::optional<Resolved> a = Resolve(from);
  std::optional<Resolved> b = Resolve(to);
  if (!a || !b || KindOf(a->host) != Kind::kFolder || !b->RootPresent()) return kNotFound;
  // A copy into itself would never end.
  if (Within(a->host, b->host)) return kCannotOpen;
  if (KindOf(b->host) != Kind::kFolder) {
    int rc = CreateDirectories(to);
    if (rc != kOk) return rc;
    b = Resolve(to);
    if (!b) return kNotFound;
  }
  int failed = 0;
  const int copied = CopyFolder(a->host, std::u16string(from), b->host, how, failed, failures, CanonicalRoot(a->host));
  return failed == 0 ? copied : kIoError;
}

// A folder to make (empty folders wanted) or a file to copy, in the order
// CopyFolder takes them.
struct TreeCopyRun::Item {
  stdfs::path from, to;  // `from` empty: the folder `to`
  int64_t size = 0;
};

TreeCopyRun::TreeCopyRun() = default;
TreeCopyRun::~TreeCopyRun() = default;

namespace {

void PlanFolder(const stdfs::path& from, const std::u16string& win, const stdfs::path& to, const TreeCopy& how,
                std::vector<TreeCopyRun::Item>& items, const stdfs::path& root);

}  // namespace

int TreeCopyRun::Open(std::u16string_view from, std::u16string_view to, TreeCopy how) {
  items_.clear();
  next_ = 0;
  filesTotal_ = filesDone_ = bytesTotal_ = bytesDone_ = 0;
  copied_ = failures_ = 0;
  std::optional<Resolved> a = Resolve(from);
  std::optional<Resolved> b = Resolve(to);
  if (!a || !b || KindOf(a->host) != Kind::kFolder || !b->RootPresent()) return kNotFound;
  if (Within(a->host, b->host)) return kCannotOpen;
  if (KindOf(b->host) != Kind::kFolder) {
    if (const int rc = CreateDirectories(to); rc != kOk) return rc;
    b = Resolve(to);
    if (!b) return kNotFound;
  }
  PlanFolder(a->host, std::u16string(from), b->host, how, items_, CanonicalRoot(a->host));
  for (const Item& item : items_) {
    if (item.from.empty()) continue;
    ++filesTotal_;
    bytesTotal_ += item.size;
  }
  return kOk;
}

bool TreeCopyRun::Step(int maxFiles, int64_t maxBytes) {
  int files = 0;
  int64_t bytes = 0;
  while (next_ < items_.size() && files < maxFiles && (files == 0 || bytes < maxBytes)) {
    const Item& item = items_[next_++];
    const stdfs::path folder = item.from.empty() ? item.to : item.to.parent_path();
    if (KindOf(folder) != Kind::kFolder) {
      std::error_code ec;
      stdfs::create_directories(folder, ec);
      if (KindOf(folder) != Kind::kFolder) {
        ++failures_;
        if (!item.from.empty()) ++filesDone_, bytesDone_ += item.size;
        continue;
      }
    }
    if (item.from.empty()) continue;
    if (host::Copy(item.from, item.to, false) == kOk) ++copied_;
    else ++failures_;
    ++files;
    ++filesDone_;
    bytes += item.size;
    bytesDone_ += item.size;
  }
  return next_ < items_.size();
}

bool TreeCopyRun::Done() const { return next_ >= items_.size(); }

int TreeCopyRun::Result() const { return failures_ == 0 ? copied_ : kIoError; }

namespace {

void PlanFolder(const stdfs::path& from, const std::u16string& win, const stdfs::path& to, const TreeCopy& how,
                std::vector<TreeCopyRun::Item>& items, const stdfs::path& root) {
  if (how.emptyFolders) items.push_back({{}, to, 0});
  for (const Entry& e : Entries(from)) {
    const stdfs::path src = from / e.host;
    struct stat st;
    if (::lstat(src.c_str(), &st) != 0) continue;
    const bool link = S_ISLNK(st.st_mode);
    const std::u16string name = text::FromUtf8(e.host);
    const stdfs::path dst = MatchChild(to, name);
    if (e.kind == Kind::kFolder) {
      if (link) continue;  // no cycles through links
      PlanFolder(src, win + u'\\' + name, dst, how, items, root);
    } else if (e.kind == Kind::kFile) {
      if (link && LinkLeavesTree(src, root)) {
        if (how.skippedLinks) how.skippedLinks->push_back(win + u'\\' + name);
        continue;
      }
      if (how.newerOnly && !NewerThanCopy(src, dst)) continue;
      struct stat target;
      const int64_t size = ::stat(src.c_str(), &target) == 0 ? int64_t(target.st_size) : 0;
      items.push_back({src, dst, size});
    }
  }
}

}  // namespace

int RemoveTree(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  // "..\..\" ends at the drive's root; the drive itself is never wiped.
  if (r->AtRoot()) return kCannotOpen;
  struct stat st;
  if (::lstat(r->host.c_str(), &st) != 0) return kOk;
  if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return kCannotOpen;
  if (S_ISLNK(st.st_mode) && KindOf(r->host) != Kind::kFolder) return kCannotOpen;
  std::error_code ec;
  stdfs::remove_all(r->host, ec);
  return ec ? kIoError : kOk;
}

int RemoveEmptyFolder(std::u16string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return kNotFound;
  if (r->AtRoot()) return kCannotOpen;
  struct stat st;
  if (::lstat(r->host.c_str(), &st) != 0) return kOk;
  if (!S_ISDIR(st.st_mode)) return kCannotOpen;
  // One call decides: a file written a moment before keeps the folder.
  if (::rmdir(r->host.c_str()) == 0) return kOk;
  if (errno == ENOTEMPTY || errno == EEXIST) return kExists;
  return errno == ENOENT ? kOk : kCannotOpen;
}

int DeleteFiles(std::u16string_view folder, std::u16string_view pattern) {
  std::optional<Resolved> r = Resolve(folder);
  if (!r || KindOf(r->host) != Kind::kFolder) return kNotFound;
  int deleted = 0;
  bool failed = false;
  for (const Entry& e : Entries(r->host)) {
    if (e.kind == Kind::kFolder) continue;
    if (!MatchWildcard(pattern, text::FromUtf8(e.host))) continue;
    if (::unlink((r->host / e.host).c_str()) == 0) {
      ++deleted;
    } else {
      failed = true;
    }
  }
  return failed ? kIoError : deleted;
}

int ReadFirstLine(std::u16string_view path, std::u16string& line) {
  text::StringList list;
  int rc = LoadStringList(path, list);
  if (rc != kOk) return rc;
  line = list.Count() > 0 ? list[0] : std::u16string();
  return list.Count() > 0 ? 1 : 0;
}

int LoadStringList(std::u16string_view path, text::StringList& list, int64_t limit, Links links) {
  std::string bytes;
  int rc = ReadFile(path, bytes, limit, links);
  if (rc != kOk) return rc;
  list.Clear();
  list.LoadFromBytes(bytes);
  return kOk;
}

int SaveStringList(std::u16string_view path, const text::StringList& list,
                   text::Encoding encoding) {
  return WriteFile(path, list.SaveToBytes(encoding));
}

}  // namespace fs
