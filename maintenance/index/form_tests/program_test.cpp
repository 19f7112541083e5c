// bx41mkindex as a whole program: started headless with its menu number
// and a caller, driven by a script, read through its transcript and the
// files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/catalogue_records.h"
#include "testkit/child_program.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

namespace sfs = std::filesystem;

std::string Utf8(std::u16string_view s) { return text::ToUtf8(s); }

class IndexProgram : public ::testing::Test {
 protected:
  IndexProgram() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXDAT\\ZBDATA41",
                                       u"D:\\BXDAT\\ZLDATA41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    sfs::create_directories(drive.Root() / "run");
    sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n");
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "1,3\r\n");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "28,-,0011100,3\r\n");
  }

  testkit::ProgramRun Run(const std::vector<std::string>& args, const std::string& script) {
    const sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "transcript.jsonl";
    std::ofstream(scriptFile, std::ios::binary) << script;
    sfs::remove(transcript);
    testkit::ProgramRun run;
    run.exitCode = testkit::RunBuiltProgram(
        "bx41mkindex", args,
        {"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
         "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string()});
    run.transcript = testkit::FileLines(transcript);
    return run;
  }
  // The day's log (the program's clock is the machine's), or "".
  sfs::path LogFile() const {
    for (const auto& e : sfs::directory_iterator(drive.Host(u"D:\\BXGYO\\BXLGS41")))
      if (e.path().extension() == ".log") return e.path();
    return {};
  }
  std::vector<std::u16string> Log() const {
    text::StringList lines;
    std::ifstream in(LogFile(), std::ios::binary);
    lines.LoadFromBytes(std::string(std::istreambuf_iterator<char>(in), {}));
    return lines.Lines();
  }
  bool Logged(std::u16string_view piece) const {
    for (const std::u16string& line : Log())
      if (line.find(piece) != std::u16string::npos) return true;
    return false;
  }

  testkit::TempDrive drive;
};

TEST_F(IndexProgram, ARunFromAScriptThenTheCloseHandsBackToTheCaller) {
  for (int32_t n = 1; n <= 3; ++n) {
    const std::u16string v = u",$v" + text::FromUtf8(std::to_string(n));
    ASSERT_EQ(runtime::WriteBibRecord(n, v + u",$T1本棚と山,$$"), 0);
    ASSERT_EQ(runtime::WriteHoldingRecord(n, v + u",$$"), 0);
  }
  const testkit::ProgramRun run = Run({"28", "15"},
                                      "set TMainForm.Eednum 3\n"
                                      "key TMainForm.Eednum Enter\n"
                                      "click TMainForm.Bstart\n"
                                      "state TMainForm.Lsyoricount\n"
                                      "state TMainForm.Prun\n"
                                      "close TMainForm\n");
  EXPECT_FALSE(run.Errors());
  EXPECT_FALSE(run.Has({"\"event\":\"message\""}));
  EXPECT_TRUE(run.State("Lsyoricount", {"\"3\""}));
  EXPECT_TRUE(run.State("Prun", {"\"visible\":true"}));
  EXPECT_TRUE(drive.Exists(u"D:\\BXIDX\\44\\81\\90"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\BXLGS41\\make_indexs.txt"));
  EXPECT_TRUE(Logged(u"104,002"));
  EXPECT_TRUE(Logged(u"106,003,書誌一括修正,コール"));
  EXPECT_TRUE(run.Has({"\"event\":\"spawn\"", "bx41ikkatusyosi.exe", "\"args\":\"20 1\""}));
}

TEST_F(IndexProgram, StartedWithAnotherMenuNumberItEndsWithItsMessage) {
  const testkit::ProgramRun run = Run({"30"}, "");
  EXPECT_TRUE(run.Shown(Utf8(u"このメニューを単独で起動することはできません！"))) << (run.transcript.empty() ? "" : run.transcript[0]);
  EXPECT_TRUE(LogFile().empty());  // no log file
}

}  // namespace
}  // namespace maintenance::index
