// bx41ninsyou as a whole program: started headless as the school settings
// start it, driven by a script, read through its transcript.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "settings/files/password_scramble.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/temp_drive.h"

namespace settings::ninsyou {
namespace {

namespace sfs = std::filesystem;

// Runs the built bx41ninsyou as a child process and judges it by its exit code, its transcript and
// the files it leaves. The AccessProgram fixture prepares a temporary drive; Run writes a script,
// starts the program headless with environment variables naming script and transcript, and returns
// the transcript's lines. The files on the drive are compared after the child has ended, so they
// show what really was saved.
std::string Utf8(std::u16string_view s) { return text::ToUtf8(s); }

class AccessProgram : public ::testing::Test {
 protected:
  AccessProgram() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    // The child gets its own runtime directory, open to its owner alone as XDG_RUNTIME_DIR
    // requires, so it shares nothing there with the session running the tests.
    sfs::create_directories(drive.Root() / "run");
    sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,1,1", u"7,1"}));
    drive.WriteBytes(kUsersFile, testkit::Cp932Lines({u"3,master," + ScramblePassword(u"root1"), u"2,taro," + ScramblePassword(u"abc"),
                                        u"1,hana," + ScramblePassword(u"wxyz")}));
    drive.WriteBytes(kLevelsFile, testkit::Cp932Lines({u"10,貸出,1", u"54,除外,3", u"20,返却,0"}));
  }

  // Runs the program with "59" and the script; the transcript's lines.
  std::vector<std::string> Run(const std::string& script) {
    const sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "transcript.jsonl";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before the child starts.
    std::ofstream(scriptFile, std::ios::binary) << script;
    exitCode = testkit::RunBuiltProgram(
        "bx41ninsyou", {"59"},
        {"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
         "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string()});
    return testkit::FileLines(transcript);
  }
  // The fragment has to lie within a single line of the transcript; text split over two lines is
  // not found.
  static bool Has(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const std::string& l : lines)
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }

  static constexpr std::u16string_view kUsersFile = u"D:\\BXGYO\\BXI\\scrt.bxi";
  static constexpr std::u16string_view kLevelsFile = u"D:\\BXGYO\\BXI\\ninsyou41.bxi";
  testkit::TempDrive drive;
  // Stays at -1 until a run has set it, so a test cannot mistake "not started" for success.
  int exitCode = -1;
};

TEST_F(AccessProgram, DeleteAndChangeAllThenTheCloseSavesBoth) {
  // Choosing row 2 marks hana for BdelU. Both answers come before the close, which asks once for
  // the users and once for the levels.
  const std::vector<std::string> lines = Run(
      "state TMainForm.SGuser\n"
      "row TMainForm.SGuser 2\n"
      "click TMainForm.BdelU\n"
      "click TMainForm.Bhenkouall\n"
      "state TMainForm.Lhaita\n"
      "answer Yes\n"
      "answer Yes\n"
      "close TMainForm\n");
  EXPECT_EQ(exitCode, 0);
  // The grid is read masked: no password in the clear reaches the transcript.
  EXPECT_TRUE(Has(lines, "\"*****\"")) << lines.size();
  for (const char* secret : {"root1", "wxyz"}) EXPECT_FALSE(Has(lines, secret)) << secret;
  EXPECT_TRUE(Has(lines, Utf8(u"排他無効")));
  EXPECT_TRUE(Has(lines, Utf8(u"ユーザー設定の変更を保存しますか？")));
  EXPECT_TRUE(Has(lines, Utf8(u"認証設定の変更を保存しますか？")));
  EXPECT_EQ(drive.ReadBytes(kUsersFile),
            testkit::Cp932Lines({u"3,master," + ScramblePassword(u"root1"), u"2,taro," + ScramblePassword(u"abc")}));
  // Menu 54 is never loaded, so the save leaves it out.
  EXPECT_EQ(drive.ReadBytes(kLevelsFile), testkit::Cp932Lines({u"10,貸出,2", u"20,返却,2"}));
}

TEST_F(AccessProgram, StartedAloneItEndsWithItsMessage) {
  const sfs::path transcript = drive.Root() / "alone.jsonl";
  // The argument "59" is left out here, and without it the program shows this message instead of
  // working on the files.
  exitCode = testkit::RunBuiltProgram(
      "bx41ninsyou", {"BX41_UI=headless", "BX41_UI_TRANSCRIPT=" + transcript.string(),
                      "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string()});
  EXPECT_TRUE(Has(testkit::FileLines(transcript), Utf8(u"このメニューを単独で起動することはできません！")));
}

}  // namespace
}  // namespace settings::ninsyou
