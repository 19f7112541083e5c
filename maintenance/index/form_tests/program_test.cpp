// bx41mkindex as a whole program: started headless with its menu number
// and a caller, driven by a script, read through its transcript and the
// files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "maintenance/index/main_form.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/records/catalogue_records.h"
#include "testkit/child_program.h"
#include "testkit/installed_drive.h"
#include "testkit/program_run.h"
#include "testkit/special_files.h"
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

// What another terminal can leave in the tree under a bucket's name: a
// pipe, a socket, a link to a device, a link to nothing, a file past any
// bucket's length. The deletion ends, cleans the good bucket beside them,
// and logs each that is no bucket; none is waited on or read to its end.
TEST_F(IndexProgram, TheDeletionWalkEndsBesideEntriesThatAreNoBuckets) {
  drive.WriteBytes(u"D:\\BXIDX\\97\\0\\98", "7,ab,1\r\n3,ab,1\r\n");
  const sfs::path b = drive.Host(u"D:\\BXIDX\\97\\0");
  ASSERT_EQ(::mkfifo((b / "10").c_str(), 0666), 0);
  sfs::create_symlink("/dev/zero", b / "11");
  sfs::create_symlink(b / "gone", b / "12");
  {
    std::ofstream big(b / "13", std::ios::binary);
    big.seekp(fs::kIndexBucketLimit);
    big << "\r\n";
  }
  const int sock = testkit::BoundSocket(b / "14");
  ASSERT_NE(sock, -1);
  const testkit::ProgramRun run = Run({"28"},
                                      "click TMainForm.Bkobetu\n"
                                      "set TMainForm.EstDnum 7\n"
                                      "key TMainForm.EstDnum Enter\n"
                                      "click TMainForm.Bkobetuok\n"
                                      "state TMainForm.Lkobetumsg\n"
                                      "close TMainForm\n");
  ::close(sock);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Errors());
  EXPECT_TRUE(run.State("Lkobetumsg", {Utf8(kDeletionDone)}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXIDX\\97\\0\\98"), "3,ab,1\r\n");
  for (const char* bad : {"10", "11", "13", "14"})
    EXPECT_TRUE(Logged(u"301,008,インデックスファイル破損,D:\\BXIDX\\97\\0\\" + text::FromUtf8(bad)) ||
                Logged(u"301,008,インデックスファイル破損,\\BXIDX\\97\\0\\" + text::FromUtf8(bad)))
        << bad;
  EXPECT_TRUE(sfs::is_fifo(b / "10")) << "left as it is";
}

// On a laid-out drive: the dictionary editor started from both menu items
// and waited for, the build options read again when it returns, then the
// close that hands over to the registration program of caller 43.
TEST(IndexProgramOnDrive, TheEditorIsWaitedForAndTheCloseHandsOverToItsCaller) {
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41mkindex") && drive.Installed("bx41kztou"));
  // The editor records how it was started and changes the build options.
  const sfs::path editor = drive.D("BX41/Bin/bx41dictionary");
  sfs::remove(editor);
  std::ofstream(editor) << "#!/bin/sh\necho \"$*\" >> editor_args.txt\n"
                           "printf '0,1,1\\r\\n' > ../../BXGYO/BXI/index_zisyo.txt\n";
  sfs::permissions(editor, sfs::perms::owner_all);
  std::ofstream(drive.D("BX41/Bin/out_tankanzi.txt"), std::ios::binary) << testkit::Cp932Lines({"亜"});
  std::ofstream(drive.D("BXGYO/BXI/index_zisyo.txt"), std::ios::binary) << "1,0,0\r\n";

  const testkit::ProgramRun run = drive.Run("bx41mkindex", {"28", "43"},
                                            {"state TMainForm.CBtankanzi", "menu TMainForm.N5", "menu TMainForm.N9",
                                             "state TMainForm.CBminimum", "state TMainForm.CBtankanzi",
                                             "close TMainForm"});
  EXPECT_FALSE(run.Errors());
  EXPECT_FALSE(run.Has({"\"event\":\"message\""}));
  EXPECT_EQ(testkit::HostBytes(drive.D("BX41/Bin/editor_args.txt")), "29\n29 9\n");
  EXPECT_TRUE(run.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", "bx41dictionary.exe", "\"args\":\"29 9\""}));
  EXPECT_TRUE(drive.HasLogRecord("28,127,005,辞書編集,コール"));
  EXPECT_TRUE(drive.HasLogRecord("28,129,005,辞書編集,コール"));
  // Before the editor the file's options, after it the editor's.
  EXPECT_TRUE(run.State("CBtankanzi", {"\"checked\":true"}));
  EXPECT_TRUE(run.State("CBminimum", {"\"checked\":true"}));
  EXPECT_TRUE(run.State("CBtankanzi", {"\"checked\":false"}));
  EXPECT_TRUE(drive.HasLogRecord("28,104,002,メニュー終了,－"));
  EXPECT_TRUE(drive.HasLogRecord("28,108,003,簡単蔵書登録,コール"));
  EXPECT_TRUE(run.Has({"\"event\":\"standin\"", "\"program\":\"bx41kztou\"", "\"args\":\"48 1\""}));
}

}  // namespace
}  // namespace maintenance::index
