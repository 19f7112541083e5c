#include "testkit/local_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/proc/tests/proc_fixture.h"

namespace testkit {
namespace {

using proc::testing::ScopedEnv;

// Python variables of the machine running the tests (a PYTHONPATH meant for
// another interpreter) must not reach the servers' interpreter: here one
// that would break the standard library's http and pyftpdlib imports.
TEST(LocalServers, StartWhateverPythonPathTheEnvironmentNames) {
  const std::filesystem::path temp = proc::testing::MakeTempDir();
  ASSERT_FALSE(temp.empty());
  for (const char* package : {"http", "pyftpdlib"}) {
    std::filesystem::create_directories(temp / "shadow" / package);
    std::ofstream(temp / "shadow" / package / "__init__.py") << "raise ImportError('shadowed')\n";
  }
  std::filesystem::create_directories(temp / "root");
  {
    ScopedEnv path("PYTHONPATH", (temp / "shadow").c_str());
    LocalHttpServer http(temp / "root");
    EXPECT_TRUE(http.Running()) << http.Error();
    LocalFtpServer ftp(temp / "root", "school", "secret");
    EXPECT_TRUE(ftp.Running()) << ftp.Error();
  }
  std::error_code ec;
  std::filesystem::remove_all(temp, ec);
}

// A fixture that cannot start says why, and nothing it is told lands in
// the test's current folder.
TEST(LocalServers, AServerThatCannotStartSaysWhyAndWritesNothing) {
  const std::filesystem::path temp = proc::testing::MakeTempDir();
  ASSERT_FALSE(temp.empty());
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(temp);
  {
    ScopedEnv tmp("TMPDIR", (temp / "missing").c_str());
    LocalHttpServer http(temp);
    EXPECT_FALSE(http.Running());
    EXPECT_FALSE(http.Error().empty());
    http.SetResponse("/x.txt", LocalHttpServer::Response{});
    EXPECT_TRUE(http.Requests().empty());
    LocalFtpServer ftp(temp, "school", "secret");
    EXPECT_FALSE(ftp.Running());
    EXPECT_FALSE(ftp.Error().empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  std::filesystem::current_path(cwd);
  std::error_code ec;
  std::filesystem::remove_all(temp, ec);
}

}  // namespace
}  // namespace testkit
