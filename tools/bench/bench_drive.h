// The drive every benchmark works on: D: in a new temporary folder.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"

namespace bench {

// Makes D: in a new temporary folder (returned in `root`) with the program
// folder \BX41\Bin current, as the programs start; false when it could not.
inline bool MakeBenchDrive(std::filesystem::path& root) {
  char pattern[] = "/tmp/bx41-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return false;
  root = pattern;
  std::filesystem::create_directories(root / "D" / "BX41" / "Bin");
  fs::DriveMap map;
  map.Add(u"D:", root / "D");
  fs::SetDrives(map);
  return fs::SetCurrentDirectory(u"D:\\BX41\\Bin") == 0;
}

}  // namespace bench
