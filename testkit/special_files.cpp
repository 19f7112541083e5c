/*
 * Creates the socket entry by changing into the target folder, binding the bare file name and
 * changing back, so the current directory of the whole process differs for a moment.
 */
#include "testkit/special_files.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace testkit {

int BoundSocket(const std::filesystem::path& at) {
  const std::string name = at.filename().native();
  sockaddr_un addr{};
  // A name that fills the array is refused too, leaving room for the terminating zero that addr{}
  // supplies.
  if (name.empty() || name.size() >= sizeof addr.sun_path) return -1;
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (sock < 0) return -1;
  addr.sun_family = AF_UNIX;
  name.copy(addr.sun_path, name.size());
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::filesystem::current_path(at.parent_path(), ec);
  const int bound = ec ? -1 : ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  std::filesystem::current_path(here, ec);
  if (bound != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

}  // namespace testkit
