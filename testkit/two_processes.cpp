/*
 * Forks the children one by one and holds them at a pipe until the last exists, then collects each
 * exit status.
 */
#include "testkit/two_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace testkit {

void ShortSleepClock::SleepMs(int64_t) { ::usleep(200); }

void RunAtOnce(int count, const std::function<int(int)>& work) {
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children(static_cast<size_t>(count));
  for (int child = 0; child < count; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      close(gate[1]);
      // Nothing is ever written: read returns at end of file once all copies of the write end are
      // closed, the child's own included.
      char byte;
      (void)!read(gate[0], &byte, 1);
      // _exit keeps the child from running the parent's exit handlers.
      _exit(work(child));
    }
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

}  // namespace testkit
