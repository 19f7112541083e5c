#include "platform/proc/close_request.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/proc/spawn.h"
#include "platform/proc/tests/proc_fixture.h"

namespace proc {
namespace {

class CloseRequestTest : public testing::ProcFixture {};

// Each signal in a child process of its own, since the request is for good:
// noted, the loop's pipe readable, and nothing started any more. A second
// signal is still only a request (the process lives on until its close).
TEST_F(CloseRequestTest, EachSignalIsNotedAndStopsEveryStart) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int fails = 0;
      if (CloseRequestFd() != -1) fails |= 1;
      WatchCloseRequests();
      WatchCloseRequests();  // once only
      if (CloseRequested()) fails |= 2;
      if (Spawn(LaunchMode::Wait, u"proc_test_child", u"exit=3") != 3) fails |= 4;
      ::kill(::getpid(), sig);
      ::kill(::getpid(), sig);
      pollfd p{CloseRequestFd(), POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) fails |= 8;
      if (!CloseRequested()) fails |= 16;
      if (Spawn(LaunchMode::Wait, u"proc_test_child", u"exit=3") != kCannotStart) fails |= 32;
      if (StartCommand(LaunchMode::Wait, {u"/bin/true"}) != kCannotStart) fails |= 64;
      DrainCloseRequests();
      if (::poll(&p, 1, 0) != 0) fails |= 128;
      ::_exit(fails);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace proc
