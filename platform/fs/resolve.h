// How a Windows path becomes a host path: the drive root it lies on and its
// components after "." and ".." are applied. Shared by drive_map.cpp and
// files.cpp; callers outside platform/fs use drive_map.h.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/drive_map.h"

namespace fs {

// "\" and "/" both separate; a drive is one ASCII letter and a colon.
inline bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }
inline bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// Something is at the host path, a dangling link included.
bool Present(const std::filesystem::path& p);

// The live map, kept alive by the caller for as long as it uses the roots.
std::shared_ptr<const DriveMap> DrivesSnapshot();

struct Resolved {
  std::shared_ptr<const DriveMap> map;
  const DriveRoot* root = nullptr;
  std::vector<std::u16string> parts;  // below the root, never ".." or "."
  std::filesystem::path host;         // root folder + parts, case matched

  bool AtRoot() const { return parts.empty(); }
  bool RootPresent() const;
};

// Null when the path is empty or holds a NUL, names no mapped drive, or
// needs the current directory and that lies on no drive.
std::optional<Resolved> Resolve(std::u16string_view winPath);

// What Resolve found at the host path on the way, when it looked there
// following links; `found` false when it did not (a look is still due).
struct Looked {
  bool found = false;
  struct stat st {};
};
std::optional<Resolved> Resolve(std::u16string_view winPath, Looked& looked);

// The last answer for one path, kept by a caller that resolves the same
// path again and again (a record file). It stands while the drive map and
// the current folder are the same and the file is still there.
struct ResolveMemo {
  std::u16string win;
  const DriveMap* map = nullptr;  // maps are never freed: the pointer names one
  std::string cwd;                // the current folder when kept
  std::filesystem::path host;     // the last answer
  bool kept = false;              // it stands for the next call
};
// The host path of `winPath` as Resolve gives it, with the file looked at
// once on the way when it is there (see Looked): memo.host, or null when
// the path resolves to nothing. Stands until the next call with the memo.
const std::filesystem::path* ResolveFile(std::u16string_view winPath, ResolveMemo& memo, Looked& looked);

// The host name of `name` inside the host folder `dir`: an existing entry
// spelled the same regardless of case, or `name` as spelled.
std::filesystem::path MatchChild(const std::filesystem::path& dir, std::u16string_view name);

}  // namespace fs
