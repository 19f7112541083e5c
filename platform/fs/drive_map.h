// Windows paths of the system on Linux folders. A drive map names a host
// folder for each drive letter and each \\server\share root; it is read from
// the file named by BX41_DRIVES (lines "D: /srv/library", "\\server\share
// /mnt/share", "#" comments), or from ~/.config/bx41/drives when unset.
// Knows nothing of the system's folders.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

struct DriveRoot {
  std::u16string name;            // "D:" or "\\server\share", as written
  std::filesystem::path folder;   // the host folder it stands for
};

class DriveMap {
 public:
  // Parses the map file's text; unreadable lines are skipped.
  static DriveMap Parse(std::string_view utf8);
  // Reads BX41_DRIVES or the per-user default; an absent file maps nothing.
  static DriveMap FromEnvironment();

  void Add(std::u16string_view name, std::filesystem::path folder);
  const std::vector<DriveRoot>& Roots() const { return roots_; }
  // The root for "d:" / "D:" / "\\SERVER\share" (case-insensitive), or null.
  const DriveRoot* Find(std::u16string_view name) const;
  // The root whose folder holds the host path, the longest one winning.
  const DriveRoot* Holding(const std::filesystem::path& host) const;

 private:
  std::vector<DriveRoot> roots_;
};

// The per-user map file below a home folder (".config/bx41/drives").
std::filesystem::path UserDriveMapFile(const std::filesystem::path& home);
// The map file FromEnvironment reads: BX41_DRIVES, else the per-user one
// below HOME; empty when neither is set.
std::filesystem::path DriveMapFile();

// The process's drive map, loaded on first use; tests replace it.
const DriveMap& Drives();
void SetDrives(DriveMap map);

// Resolves a Windows path ("\BXGYO\BXI\school41.txt", "C:\BX41LENV\x.txt",
// "..\Menu", "\\server\share\a") to a host path. Each existing component is
// matched without regard to case; missing ones keep their spelling. "\" and
// "/" both separate; ".." stops at the drive's root. A root-relative path
// lies on the current drive; a relative one below the current directory.
// Empty when the drive is not mapped or the current directory is on none.
std::optional<std::filesystem::path> ToHost(std::u16string_view winPath);

// The Windows path of a host path below a mapped drive's folder
// ("/srv/library/BX41/x.csv" -> "D:\BX41\x.csv"), the root whose folder
// holds it most closely winning; empty when it lies below none or a name on
// the way holds "\" or ":" (no Windows name can).
std::u16string FromHost(const std::filesystem::path& host);

// The current directory as a Windows path ("D:\BX41\Bin"), empty when it
// lies on no mapped drive; setting it takes a Windows path (0, or -1 when
// the folder does not exist).
std::u16string CurrentDirectory();
int SetCurrentDirectory(std::u16string_view winPath);

// "D:" of the current directory, empty when none.
std::u16string CurrentDrive();

}  // namespace fs
