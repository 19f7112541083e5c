// Facts of this machine and session: the host current directory, the
// computer name and the user name. Windows paths are platform/fs's.
#pragma once
#include <filesystem>
#include <string>

namespace proc {

// The current directory as a host path; empty when it cannot be read
// (removed under us, say).
std::filesystem::path HostCurrentDirectory();
// 0, or -1 when the folder cannot be entered.
int SetHostCurrentDirectory(const std::filesystem::path& dir);

// The host name (gethostname); "" when unavailable.
std::u16string ComputerName();
// The login name of the effective user (the password database, then
// LOGNAME and USER); "" when none is known.
std::u16string UserName();

}  // namespace proc
