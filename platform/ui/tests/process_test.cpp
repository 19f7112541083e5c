// The sample program started headless as a process, driven by a script.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/proc/spawn.h"
#include "platform/ui/run_program.h"
#include "platform/ui/transcript.h"
#include "testkit/child_program.h"

namespace {

namespace sfs = std::filesystem;

int StartSample(const std::vector<std::string>& env) { return testkit::RunBuiltProgram("ui_sample", env); }

class ProcessTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  ProcessTest() : dir(sfs::temp_directory_path() / ("ui_process_" + std::to_string(::getpid()))) {
    sfs::create_directories(dir);
  }
  ~ProcessTest() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    sfs::remove_all(dir, ec);
  }
  sfs::path dir;
};

TEST_F(ProcessTest, HeadlessProgramRunsItsScriptAndWritesItsTranscript) {
  // The temporary stream is closed at the end of this statement, so the script is completely
  // written before the program starts. The Bcancel click runs while the dialog opened by Bopen is
  // up, and "answer" follows the click that raises its box.
  std::ofstream(dir / "script.txt") << "set TMainForm.Ename 鈴木\n"
                                       "click TMainForm.Bopen\n"
                                       "click TSubDialog.Bcancel\n"
                                       "click TMainForm.Bask\n"
                                       "answer Cancel\n"
                                       "click TMainForm.Bshow\n";
  int rc = StartSample({"BX41_UI=headless", "BX41_UI_SCRIPT=" + (dir / "script.txt").string(),
                        "BX41_UI_TRANSCRIPT=" + (dir / "t.jsonl").string()});
  EXPECT_EQ(rc, 0);
  // The state line sums up the run: 起動=2 counts the first showing and the return from the dialog,
  // 結果=2 is the cancel result, 種別=-1 means nothing chosen, and 時計=0 holds because the timer is
  // off.
  const std::vector<std::string> want = {
      R"({"event":"modal","form":"TSubDialog","result":"Cancel"})",
      R"({"event":"message","caption":"保存の確認","text":"保存しますか？\n変更があります。","buttons":"YesNoCancel","icon":"question","answer":"Cancel"})",
      R"({"event":"message","caption":"状態","text":"名前=鈴木 記憶=0 種別=-1 行=1 起動=2 時計=0 結果=2","buttons":"OK","icon":"information","answer":"OK"})",
      R"({"event":"exit","code":0})",
  };
  EXPECT_EQ(testkit::FileLines(dir / "t.jsonl"), want);
}

TEST_F(ProcessTest, WithoutAScriptTheProgramClosesAtOnceAndAMissingScriptEndsItBeforeItShows) {
  EXPECT_EQ(StartSample({"BX41_UI=headless", "BX41_UI_TRANSCRIPT=" + (dir / "a.jsonl").string()}), 0);
  EXPECT_EQ(testkit::FileLines(dir / "a.jsonl"), std::vector<std::string>{R"({"event":"exit","code":0})"});
  std::string missing = (dir / "none.txt").string();
  // Even a start-up message would be a thing shown without the user's actions.
  EXPECT_EQ(StartSample({"BX41_UI=headless", "UI_SAMPLE_TERMINATE=1", "BX41_UI_SCRIPT=" + missing,
                         "BX41_UI_TRANSCRIPT=" + (dir / "b.jsonl").string()}),
            2);
  const std::vector<std::string> want = {
      R"({"event":"error","text":"cannot read the script )" + missing + R"("})",
      R"({"event":"exit","code":2})",
  };
  EXPECT_EQ(testkit::FileLines(dir / "b.jsonl"), want);
}

TEST_F(ProcessTest, AStartUpThatEndsTheProgramShowsItsMessageFirst) {
  // The message is raised in FormCreate and takes its default answer, OK. Ending the program this
  // way is a normal end, hence code 0.
  EXPECT_EQ(StartSample({"BX41_UI=headless", "UI_SAMPLE_TERMINATE=1",
                         "BX41_UI_TRANSCRIPT=" + (dir / "c.jsonl").string()}),
            0);
  const std::vector<std::string> want = {
      R"({"event":"message","caption":"ui_sample","text":"このメニューを単独で起動することはできません！","buttons":"OK","icon":"none","answer":"OK"})",
      R"({"event":"exit","code":0})",
  };
  EXPECT_EQ(testkit::FileLines(dir / "c.jsonl"), want);
}

// The script variables are kept from the programs started from here by
// their environment, never by changing this process's (other threads may
// read it at the same moment).
TEST_F(ProcessTest, TakingTheScriptLeavesThisProcesssEnvironmentAsItWas) {
  ::setenv("BX41_UI_SCRIPT", "/shared/script.txt", 1);
  ::setenv("BX41_UI_SCRIPT_bx41envtest", "/own/script.txt", 1);
  // With both variables set, the one that carries the program's name as a suffix wins over the
  // shared one.
  EXPECT_EQ(ui::TakeScriptFromEnvironment(u"bx41envtest"), "/own/script.txt");
  EXPECT_STREQ(std::getenv("BX41_UI_SCRIPT"), "/shared/script.txt");
  EXPECT_STREQ(std::getenv("BX41_UI_SCRIPT_bx41envtest"), "/own/script.txt");
  EXPECT_EQ(proc::ChildVariable("BX41_UI_SCRIPT"), std::nullopt);
  EXPECT_EQ(proc::ChildVariable("BX41_UI_SCRIPT_bx41envtest"), std::nullopt);
  ::unsetenv("BX41_UI_SCRIPT");
  ::unsetenv("BX41_UI_SCRIPT_bx41envtest");
}

TEST_F(ProcessTest, TheTranscriptIsClosedWhenAnotherProgramStarts) {
  const sfs::path file = dir / "cloexec.jsonl";
  ui::Transcript transcript(file.string());
  ASSERT_TRUE(transcript.Ok());
  int found = 0;
  // Each entry here is a link named after a descriptor number and pointing to the open file, which
  // lets the test find the transcript's descriptor without asking the class for it.
  for (const sfs::directory_entry& fd : sfs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // A link that cannot be read gives an empty path, which does not match and is skipped.
    if (sfs::read_symlink(fd.path(), ec) != file) continue;
    ++found;
    const int flags = ::fcntl(std::stoi(fd.path().filename().string()), F_GETFD);
    EXPECT_NE(flags & FD_CLOEXEC, 0);
  }
  // Without this count the test would pass even if the loop had found no descriptor to check.
  EXPECT_EQ(found, 1);
}

}  // namespace
