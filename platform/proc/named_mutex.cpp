#include "platform/proc/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/unicode.h"

namespace proc {
namespace {

constexpr size_t kMaxEncoded = 180;

bool Safe(char c, bool first) {
  if (c == '.') return !first;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

std::string Encode(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : utf8) {
    if (Safe(c, out.empty())) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  if (out.size() > kMaxEncoded) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a keeps cut names apart
    for (char c : utf8) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    out.resize(kMaxEncoded);
    out += '~';
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(hash >> shift) & 15];
  }
  return out;
}

// A folder that is ours alone: a real directory (not a link) owned by us;
// group and other access is taken away when we own it.
bool PrivateFolder(const std::filesystem::path& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::filesystem::path RuntimeFolderFrom(const char* runtimeDir,
                                        const std::filesystem::path& fallbackParent) {
  // A runtime directory we cannot use (another user's, say, under su) must
  // not cost the guard: the per-user folder in /tmp serves then.
  if (runtimeDir != nullptr && runtimeDir[0] == '/') {
    const std::filesystem::path dir = std::filesystem::path(runtimeDir) / "bx41";
    if (PrivateFolder(dir)) return dir;
  }
  const std::filesystem::path dir = fallbackParent / ("bx41-" + std::to_string(geteuid()));
  return PrivateFolder(dir) ? dir : std::filesystem::path();
}

std::filesystem::path RuntimeFolder() {
  return RuntimeFolderFrom(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

std::filesystem::path MutexFile(std::u16string_view name) {
  if (name.empty()) return {};
  std::filesystem::path dir = RuntimeFolder();
  if (dir.empty()) return {};
  return dir / (Encode(text::ToUtf8(name)) + ".lock");
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

NamedMutex::~NamedMutex() { Release(); }

void NamedMutex::Release() {
  if (fd_ >= 0) {
    close(fd_);  // closing the only descriptor drops the flock
    fd_ = -1;
  }
}

int NamedMutex::Acquire(std::u16string_view name, NamedMutex& mutex) {
  mutex.Release();
  const std::filesystem::path file = MutexFile(name);
  if (file.empty()) return kNoGuard;
  // Close-on-exec: an overlay must not carry the guard into the next program.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return kNoGuard;
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? kHeldElsewhere : kNoGuard;
  }
  mutex.fd_ = fd;
  return 0;
}

}  // namespace proc
