#include "platform/fs/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <cerrno>
#include <system_error>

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

// A new temporary file beside `target`, opened for writing; its name in `tmp`.
int MakeTemp(const stdfs::path& target, stdfs::path& tmp) {
  static std::atomic<unsigned> counter{0};
  const stdfs::path dir = target.parent_path();
  // Long names are cut so that the temporary still fits NAME_MAX.
  const std::string base = "." + target.filename().native().substr(0, 120) + ".";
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
int FillTemp(const stdfs::path& target, const Writer& write, stdfs::path& tmp,
             const struct stat* keep) {
  int fd = MakeTemp(target, tmp);
  if (fd < 0) return CodeOf(-fd);
  Fd file(fd);
  bool ok = write(file.get());
  if (ok && keep != nullptr) ok = ::fchmod(file.get(), keep->st_mode & 07777) == 0;
  if (ok) ok = ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return kIoError;
  }
  return kOk;
}

int ReplaceWith(const stdfs::path& file, const Writer& write) {
  if (IsFolder(file)) return kCannotOpen;
  if (!IsFolder(file.parent_path())) return kNotFound;
  struct stat st;
  const bool existed = ::stat(file.c_str(), &st) == 0;
  // A file the user may not write stays as it is, as it would on Windows.
  if (existed && ::access(file.c_str(), W_OK) != 0) return kCannotOpen;
  stdfs::path tmp;
  int rc = FillTemp(file, write, tmp, existed ? &st : nullptr);
  if (rc != kOk) return rc;
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return CodeOf(err);
  }
  return kOk;
}

int CreateWith(const stdfs::path& file, const Writer& write) {
  if (!IsFolder(file.parent_path())) return kNotFound;
  stdfs::path tmp;
  int rc = FillTemp(file, write, tmp, nullptr);
  if (rc != kOk) return rc;
  if (::link(tmp.c_str(), file.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return kOk;
  }
  const int err = errno;
  ::unlink(tmp.c_str());
  if (err == EEXIST) return kExists;
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK &&
      err != ENOSYS) {
    return CodeOf(err);
  }
  // No hard links here: still exclusive, but the bytes follow the name.
  Fd fd(OpenRetry(file.c_str(), O_WRONLY | O_CREAT | O_EXCL));
  if (!fd.ok()) return errno == EEXIST ? kExists : CodeOf(errno);
  bool ok = write(fd.get());
  ok = fd.Close() && ok;
  if (!ok) {
    ::unlink(file.c_str());
    return kIoError;
  }
  return kOk;
}

Writer BytesWriter(std::string_view bytes) {
  return [bytes](int fd) { return WriteAll(fd, bytes); };
}

}  // namespace

int CodeOf(int err) { return (err == ENOENT || err == ENOTDIR) ? kNotFound : kCannotOpen; }

bool IsTempName(std::string_view name) {
  return name.size() > kTempSuffix.size() && name.front() == '.' &&
         name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

int Read(const stdfs::path& file, std::string& bytes) {
  Fd fd(OpenRetry(file.c_str(), O_RDONLY));
  if (!fd.ok()) return CodeOf(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return kIoError;
  if (S_ISDIR(st.st_mode)) return kCannotOpen;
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

int WriteAtomic(const stdfs::path& file, std::string_view bytes) {
  return ReplaceWith(file, BytesWriter(bytes));
}

int Append(const stdfs::path& file, std::string_view bytes) {
  Fd fd(OpenRetry(file.c_str(), O_WRONLY | O_APPEND | O_CREAT));
  if (!fd.ok()) return CodeOf(errno);
  // One write keeps a record whole among several terminals' appends; the
  // loop only continues a write the kernel cut short.
  if (!WriteAll(fd.get(), bytes)) return kIoError;
  return fd.Close() ? kOk : kIoError;
}

int ReadAt(const stdfs::path& file, int64_t offset, int64_t size, std::string& bytes) {
  if (offset < 0 || size < 0 || size > INT32_MAX) return kIoError;
  Fd fd(OpenRetry(file.c_str(), O_RDONLY));
  if (!fd.ok()) return CodeOf(errno);
  std::string out(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::pread(fd.get(), out.data() + got, out.size() - got,
                        static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kIoError;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  bytes = std::move(out);
  return static_cast<int>(got);
}

int WriteAt(const stdfs::path& file, int64_t offset, std::string_view bytes) {
  if (offset < 0) return kIoError;
  Fd fd(OpenRetry(file.c_str(), O_WRONLY));
  if (!fd.ok()) return CodeOf(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kIoError;
    done += static_cast<size_t>(n);
  }
  return fd.Close() ? kOk : kIoError;
}

int CreateExclusive(const stdfs::path& file, std::string_view bytes) {
  return CreateWith(file, BytesWriter(bytes));
}

int Copy(const stdfs::path& from, const stdfs::path& to, bool failIfExists) {
  Fd in(OpenRetry(from.c_str(), O_RDONLY));
  if (!in.ok()) return CodeOf(errno);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return kIoError;
  if (S_ISDIR(st.st_mode)) return kCannotOpen;
  bool readFailed = false;
  Writer stream = [&](int out) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(in.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        readFailed = true;
        return false;
      }
      if (n == 0) return true;
      if (!WriteAll(out, std::string_view(buf, static_cast<size_t>(n)))) return false;
    }
  };
  int rc = failIfExists ? CreateWith(to, stream) : ReplaceWith(to, stream);
  if (rc != kOk) return readFailed ? kIoError : rc;
  // Copies keep the source's last write time, as a Windows copy does.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, 0);
  return kOk;
}

}  // namespace fs::host
