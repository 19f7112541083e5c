// The single-instance guard: a named mutex as an advisory lock (flock) on a
// file in a per-user runtime folder. The kernel frees it when the process
// ends, and it is not inherited by programs started or exec'd, so a program
// that replaces itself frees its name. Knows nothing of the system.
#pragma once
#include <filesystem>
#include <string_view>

namespace proc {

inline constexpr int kHeldElsewhere = -1;  // another process (or object) holds the name
inline constexpr int kNoGuard = -2;        // no safe lock file could be made

class NamedMutex {
 public:
  NamedMutex() = default;
  NamedMutex(NamedMutex&& other) noexcept;
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  ~NamedMutex();

  // 0 with the guard now held by `mutex`, kHeldElsewhere, or kNoGuard (the
  // caller may then run unguarded). Two objects of one process exclude each
  // other as two processes do.
  static int Acquire(std::u16string_view name, NamedMutex& mutex);

  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// The runtime folder: $XDG_RUNTIME_DIR/bx41, or /tmp/bx41-<uid> when there
// is none or it cannot be used; created private (0700). A folder that is a
// link or someone else's is never used. Empty when neither will do.
std::filesystem::path RuntimeFolder();
// The same choice from given places: `runtimeDir` (null, empty or relative:
// none) and the parent of the per-user fallback folder ("/tmp" above).
std::filesystem::path RuntimeFolderFrom(const char* runtimeDir,
                                        const std::filesystem::path& fallbackParent);

// The lock file of a name: the name made a safe file name (bytes outside
// [A-Za-z0-9._-] as %XX, never a leading dot, long names cut and hashed).
// Empty for an empty name or when there is no runtime folder.
std::filesystem::path MutexFile(std::u16string_view name);

}  // namespace proc
