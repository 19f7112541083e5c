// The `state` action on the state form, headless: every kind's line, what
// earlier actions changed, and what can be read that no person could act on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/run_program.h"
#include "platform/ui/tests/state_forms.h"
#include "testkit/child_program.h"

namespace {

namespace sfs = std::filesystem;

class StateTest : public ::testing::Test {
 protected:
  StateTest() {
    dir = sfs::temp_directory_path() / ("ui_state_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    sfs::create_directories(dir);
  }
  ~StateTest() override {
    std::error_code ec;
    sfs::remove_all(dir, ec);
  }
  std::vector<std::string> Run(const std::string& script) {
    ui::ViewChoice choice;
    choice.headless = true;
    choice.script = (dir / "script.txt").string();
    choice.transcript = (dir / "transcript.jsonl").string();
    std::ofstream(choice.script, std::ios::binary) << script;
    ui::RunApplication(app, choice, ui_sample::CreateStateForms);
    std::vector<std::string> lines = testkit::FileLines(choice.transcript);
    if (!lines.empty() && lines.back().find("\"event\":\"exit\"") != std::string::npos) lines.pop_back();
    return lines;
  }

  sfs::path dir;
  ui::Application app;
};

TEST_F(StateTest, Dump) {
  for (const std::string& l : Run("state TStateForm.*\nstate TStateForm\nstate TStateForm.N11\nstate TStateForm.N21\n"))
    std::cout << l << "\n";
}

}  // namespace
