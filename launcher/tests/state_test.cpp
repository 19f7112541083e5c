// A whole program read from outside through the script's `state` action:
// the menu finder's web-status mark and its main form's caption, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;

class ProgramStateTest : public ::testing::Test {
 protected:
  // Runs the program from D:\BX41\Bin, headless, with the script; the
  // transcript's lines.
  std::vector<std::string> Run(const std::string& program, const std::string& arg,
                               const std::vector<std::string>& script) {
    testkit::ProgramRun r = drive.Run(program, {arg}, script);
    EXPECT_EQ(r.exitCode, 0);
    return r.transcript;
  }

  testkit::InstalledDrive drive;
  const sfs::path root = drive.Root();
  const bool installed = drive.InstalledAll();
};

struct WebMarkCase {
  const char* key7;  // the system settings' web communication switch
  const char* mark;  // Lidhttp as the menu finder shows it
};

TEST_F(ProgramStateTest, TheMenuFindersWebMarkAndCaptionReadThroughState) {
  ASSERT_TRUE(installed);
  const WebMarkCase cases[] = {{"0", "◆"}, {"1", "◇"}};
  for (const WebMarkCase& c : cases) {
    SCOPED_TRACE(c.key7);
    // The installed defaults with key 7 changed.
    sfs::path settings = root / "D/BXGYO/BXI/bxsysenv41.txt";
    std::string bytes;
    {
      std::ifstream in(settings, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = bytes.find("\r\n7,");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 4, 1, c.key7);
    std::ofstream(settings, std::ios::binary) << bytes;
    std::vector<std::string> lines = Run("bx41menuindex", "5", {"state TMainForm.Lidhttp", "state TMainForm"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(R"({"event":"state","form":"TMainForm","control":"Lidhttp","kind":"label","visible":true,"enabled":true,"text":")") +
                            c.mark + "\"}");
    EXPECT_EQ(lines[1].rfind(R"({"event":"state","form":"TMainForm","caption":"BibriumV4.1 目的からメニューを開く","visible":true,"modal":false,"bounds":[)", 0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2], R"({"event":"exit","code":0})");
  }
}

}  // namespace
