#include "platform/shell/office_work.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/proc/tests/proc_fixture.h"

namespace shell {
namespace {

// The office's processes are read from /proc while they start and end: a
// file that opens but cannot be read (a process that ended between the
// open and the read fails the read with ESRCH; a folder fails it the same
// way, with EISDIR) is no file, and no error out of the print's wait.
TEST(ReadProcessFile, AFileThatCannotBeReadIsEmptyAndThrowsNothing) {
  const std::filesystem::path temp = proc::testing::MakeTempDir();
  ASSERT_FALSE(temp.empty());
  const std::string big(10000, 'x');
  std::ofstream(temp / "big", std::ios::binary) << big;
  char name[17] = {};
  ASSERT_EQ(prctl(PR_GET_NAME, name), 0);
  const struct {
    const char* what;
    std::string file;
    std::string bytes;
  } kCases[] = {
      {"opens, its read fails", temp.string(), ""},
      {"missing", (temp / "missing").string(), ""},
      {"this process's name", "/proc/self/comm", std::string(name) + "\n"},
      {"longer than a read", (temp / "big").string(), big},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string bytes = "unread";
    EXPECT_NO_THROW(bytes = ReadProcessFile(c.file));
    EXPECT_EQ(bytes, c.bytes);
  }
  std::filesystem::remove_all(temp);
}

}  // namespace
}  // namespace shell
