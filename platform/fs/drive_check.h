// The start-up check of a data drive on a network share: the few things
// every shared writer of the suite stands on (an exclusive create, a
// rename over a file, a sync, an append), tried once with small files of
// its own. A local disk is not tried. Knows nothing of the system.
#pragma once
#include <string>
#include <string_view>

namespace fs {

enum class DriveStep { kNone, kCreateExclusive, kRenameOver, kSync, kAppend };

struct DriveCheck {
  bool tried = false;                  // the drive is a network share or FUSE
  DriveStep failed = DriveStep::kNone; // the first step the drive refused
  int err = 0;                         // the system's reason (errno)
  std::string fileSystem;              // "fuse.sshfs", "cifs", "nfs", ...
};

// Checks the drive (`drive` as the map names it, "D:") when its folder is
// on a network or FUSE file system, or always with `evenLocal`.
DriveCheck CheckDrive(std::u16string_view drive, bool evenLocal = false);
// The person's text for a failed check ("" when it passed or was not tried):
// the drive, the step, the system's reason and what to use instead.
std::u16string DriveCheckText(std::u16string_view drive, const DriveCheck& check);

// Tests stand in for a share that refuses one step with `err`
// (kNone: the drive's own answers again).
void SetDriveCheckFault(DriveStep step, int err);

}  // namespace fs
