#include "platform/proc/close_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace proc {
namespace {

volatile sig_atomic_t requested = 0;
std::atomic<int> readEnd{-1};
int writeEnd = -1;

// Async-signal-safe only: a flag and one byte down the pipe.
void OnCloseSignal(int) {
  const int saved = errno;
  requested = 1;
  if (writeEnd >= 0) {
    const char byte = 1;
    (void)!::write(writeEnd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void WatchCloseRequests() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      writeEnd = fds[1];
      readEnd = fds[0];
    }
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    // Calls in progress go on: the close runs once the program is back in
    // its loop, not in the middle of a write.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
  });
}

bool CloseRequested() { return requested != 0; }

int CloseRequestFd() { return readEnd.load(); }

void DrainCloseRequests() {
  const int fd = readEnd.load();
  if (fd < 0) return;
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace proc
