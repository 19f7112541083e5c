// The program-update distribution of the start menu: program files a group
// drops into its sharing server's KousinBin (a shared folder on a drive
// letter, or the FTP server) are installed into the program folder, and the
// school's marker in the drop says it took them. Nothing here runs what it
// installs: the files serve the next start.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/files/web_sharing_settings.h"

namespace launcher::start {

// 0 read; -1 when the sharing file is missing (nothing is then found).
int ReadSharingSettings(settings::SharingServerValues& values);

// "KousinBin/" under the base folder on the FTP server.
std::u16string FtpDropFolder(const settings::SharingServerValues& values);

// The program files waiting: bare regular "*.exe" names (case ignored), none
// when the school's marker is in the drop. The count, -1 when no FTP
// session can be had, -2 when the server cannot be reached.
int32_t ListPendingUpdates(const settings::SharingServerValues& values, std::u16string_view school,
                           std::vector<std::u16string>& names);

struct UpdateRun {
  int32_t succeeded = 0;
  int32_t failed = 0;
};
// Installs each file (pausing 500 ms between them) and, after a run without
// failure, sets the marker (its source \BXGYO\<school>.txt made when
// missing). 0, or -1 / -2 as above with nothing done.
int32_t ApplyProgramUpdates(const settings::SharingServerValues& values, std::u16string_view school,
                            const std::vector<std::u16string>& names, UpdateRun& run);

// Installs the bytes of a host file as the program file "name" ("x.exe")
// of \BX41\Bin: the file the launcher starts for it ("x", or "x.exe"), or
// "x.exe" when neither is there; written beside (".x.new<pid>"), executable,
// flushed to disk, renamed into place. 0, or -1 (nothing changed).
int InstallProgramFile(const std::filesystem::path& source, std::u16string_view name);

// Removes the temporaries of installs killed half-way from \BX41\Bin once
// they are older than the lock guard's stale age; the count removed.
int RemoveAbandonedInstalls();

}  // namespace launcher::start
