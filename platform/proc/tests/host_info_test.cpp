/*
 * Checks the host and user names against what the C library reports, and takes the current
 * directory through setting, a failed change and removal.
 */
#include "platform/proc/host_info.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/proc/tests/proc_fixture.h"
#include "platform/text/unicode.h"

namespace proc {
namespace {

TEST(HostInfoTest, NamesComeFromTheSystem) {
  char host[256] = {};
  // One byte is held back because gethostname need not terminate a name it cuts.
  ASSERT_EQ(0, gethostname(host, sizeof host - 1));
  EXPECT_EQ(text::FromUtf8(host), ComputerName());
  const passwd* pw = getpwuid(geteuid());
  if (pw != nullptr) {
    EXPECT_EQ(text::FromUtf8(pw->pw_name), UserName());
  }
  EXPECT_FALSE(UserName().empty());
}

TEST(HostInfoTest, CurrentDirectoryIsReadAndSet) {
  const std::filesystem::path start = HostCurrentDirectory();
  ASSERT_FALSE(start.empty());
  const std::filesystem::path temp = testing::MakeTempDir();
  ASSERT_EQ(0, SetHostCurrentDirectory(temp));
  // The working directory is reported with links resolved, so the expected path must be too.
  EXPECT_EQ(std::filesystem::canonical(temp), HostCurrentDirectory());
  EXPECT_EQ(-1, SetHostCurrentDirectory(temp / "missing"));
  EXPECT_EQ(std::filesystem::canonical(temp), HostCurrentDirectory());
  // A removed current directory reads as none rather than failing hard.
  std::filesystem::remove(temp);
  EXPECT_TRUE(HostCurrentDirectory().empty());
  // The current directory belongs to the whole process.
  EXPECT_EQ(0, SetHostCurrentDirectory(start));
}

}  // namespace
}  // namespace proc
