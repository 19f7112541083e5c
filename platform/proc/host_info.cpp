/*
 * Asks the host for its current directory, computer name and user name, and turns a failed call
 * into an empty result or -1 rather than an error code. Names are read as UTF-8 and handed on as
 * UTF-16.
 */
#include "platform/proc/host_info.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/text/unicode.h"

namespace proc {

std::filesystem::path HostCurrentDirectory() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : dir;
}

int SetHostCurrentDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  return ec ? -1 : 0;
}

std::u16string ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte less than the array is offered, so the zeroed last byte still ends a name that was
  // cut without a terminator.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return text::FromUtf8(name);
}

std::u16string UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry {};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return text::FromUtf8(found->pw_name);
  }
  for (const char* var : {"LOGNAME", "USER"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && value[0] != '\0') return text::FromUtf8(value);
  }
  return {};
}

}  // namespace proc
