/*
 * Runs RequestShutdown with harmless commands in BX41_SHUTDOWN_COMMAND: an unset or blank one is
 * not available, and one that fails or cannot start is reported as failed.
 */
#include "platform/proc/shutdown.h"

#include <gtest/gtest.h>

#include "platform/proc/tests/proc_fixture.h"

namespace proc {
namespace {

using testing::ProcFixture;

class ShutdownTest : public ProcFixture {};

TEST_F(ShutdownTest, OnlyAConfiguredCommandRuns) {
  const struct {
    const char* command;
    int want;
  } kCases[] = {
      {nullptr, kShutdownNotAvailable},
      {"", kShutdownNotAvailable},
      {"  \t ", kShutdownNotAvailable},
      {"true", 0},
      {"false", kShutdownFailed},
      {"/no/such/shutdown now", kShutdownFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command == nullptr ? "unset" : c.command);
    testing::ScopedEnv env("BX41_SHUTDOWN_COMMAND", c.command);
    EXPECT_EQ(c.want, RequestShutdown());
  }
}

TEST_F(ShutdownTest, TheCommandIsSplitAtBlanksAndNeverGoesThroughAShell) {
  const std::string report = Path("report"), marker = Path("marker");
  const std::string command = (testing::BinDir() / "proc_test_child").string() +
                              " record=" + report + " ;touch " + marker + " $(touch " + marker +
                              ") exit=0";
  testing::ScopedEnv env("BX41_SHUTDOWN_COMMAND", command.c_str());
  ASSERT_EQ(0, RequestShutdown());
  const std::vector<std::string> lines = testing::ReadLines(report);
  // One line for arg0 and six for the arguments: record=, ;touch, the marker, $(touch, the marker
  // with its bracket, and exit=0. The exit action adds no line.
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ("arg ;touch", lines[2]);
  EXPECT_EQ("arg $(touch", lines[4]);
  // A shell would have run touch at the semicolon or inside the brackets and left this file.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace proc
