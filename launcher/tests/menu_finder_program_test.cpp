// bx41menuindex as a whole program on a temporary drive, headless, driven
// by a script and read through its transcript. Menus it starts are
// stand-ins in the drive's program folder: shell scripts that write what
// they were given, and the launcher stand-in for the hand-back at close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/menuindex/menu_files.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace launcher::menuindex {
namespace {

namespace sfs = std::filesystem;
using Lines = std::vector<std::u16string>;

// Drives the built program from outside and judges it by its exit code, its transcript, its log
// and the files that the programs it starts leave behind. The constructor lays out settings that
// let a plain start succeed. A test then changes the drive or adds programs to it, and Run writes
// the script, starts the program and collects the transcript. That order matters, because the
// program reads the settings and starts the other programs while Run is still waiting for it. Log
// is read after Run for the same reason.
class FinderProgram : public ::testing::Test {
 protected:
  FinderProgram() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"D:\\BX41\\Menu", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    sfs::create_directories(drive.Root() / "run");
    // This folder is handed over as XDG_RUNTIME_DIR, which by the XDG base directory rules must be
    // open to its owner alone.
    sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
    Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"1,0", u"2,0", u"3,0,1", u"7,1"});
    Write(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,デモ小学校"});
    Write(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2", u"4,0", u"9,0"});
    Write(u"D:\\BXGYO\\BXI\\logenv41.txt", {u"1,1", u"5,0,111111111,3"});
    Write(std::u16string(kMenuListFile), {u"1,41,データ復元,bx41restore.exe,1,復元,a,b"});
    // The first line of the index is its edition label, and phrases with their menu numbers
    // follow. 点検 is part of 蔵書の点検, which leads to 41, and the list row above turns 41 into データ復元
    // and bx41restore.exe.
    Write(std::u16string(kMenuIndexFile), {u"第3版", u"蔵書の点検,41"});
  }
  void Write(std::u16string_view path, const Lines& lines) { drive.WriteBytes(path, testkit::Cp932Lines(lines)); }
  // The file has no extension although the menu list and the transcript say bx41restore.exe, so a
  // test passes the bare name. The stream is a temporary that closes at the end of its statement,
  // so the script is complete and no longer open for writing when it is made executable and
  // started.
  void StandIn(const std::string& name, const std::string& body) {
    const sfs::path p = drive.Host(u"D:\\BX41\\Bin") / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    sfs::permissions(p, sfs::perms::owner_all);
  }
  void LauncherStandIn(const std::string& name) {
    const char* bin = std::getenv("BX41_BIN");
    // BX41_BIN from the environment wins over the folder set at build time. The target is made
    // absolute because a relative link would be resolved from the folder that holds the link.
    sfs::create_symlink(sfs::absolute(std::string(bin ? bin : BX41_BIN_DIR) + "/bx41standin"),
                        drive.Host(u"D:\\BX41\\Bin") / name);
  }

  testkit::ProgramRun Run(std::vector<std::string> args, const std::string& script) {
    const sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "t.jsonl";
    // Without this a second run in one test could be judged by records of the first.
    sfs::remove(transcript);
    std::ofstream(scriptFile) << script;
    testkit::ProgramRun run;
    // Settings travel by environment, since the program is a separate process. /bin/true as the
    // opener succeeds without opening anything on the machine that runs the tests.
    run.exitCode = testkit::RunBuiltProgram(
        "bx41menuindex", args,
        {"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
         "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string(), "BX41_OPENER=/bin/true"});
    run.transcript = testkit::FileLines(transcript);
    return run;
  }
  // Every record the run logged, whatever day it ran on.
  std::u16string Log() {
    // The folder is walked in no fixed order, so callers look for fragments of records and not for
    // their positions.
    std::u16string all;
    for (const auto& e : sfs::directory_iterator(drive.Host(u"D:\\BXGYO\\BXLGS41")))
      if (e.path().extension() == ".log")
        all += drive.ReadCp932(u"D:\\BXGYO\\BXLGS41\\" + text::FromUtf8(e.path().filename().string()));
    return all;
  }

  testkit::TempDrive drive;
};

TEST_F(FinderProgram, APurposeTypedStartsItsMenuAndTheCloseReturnsToTheEasyLauncher) {
  const std::string given = (drive.Root() / "restore-args.txt").string();
  StandIn("bx41restore", "echo \"$@\" > '" + given + "'");
  LauncherStandIn("bx41kantan");
  // The script runs from top to bottom: the button and the keyword label are read after Enter, the
  // form after the menu has been started, and the close comes last.
  const testkit::ProgramRun run = Run({"5", "ka"},
                                      "set TMainForm.Emokuteki " + text::ToUtf8(u"点検") + "\n"
                                      "key TMainForm.Emokuteki Enter\n"
                                      "state TMainForm.Bmenu1\n"
                                      "state TMainForm.Lsepkey\n"
                                      "click TMainForm.Bmenu1\n"
                                      "state TMainForm\n"
                                      "close TMainForm\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Errors());
  EXPECT_TRUE(run.State("Bmenu1", {"\"visible\":true", "\"text\":\"" + text::ToUtf8(u"データ復元") + "\""}));
  EXPECT_TRUE(run.State("Lsepkey", {"\"text\":\"" + text::ToUtf8(u"点検") + "\""}));
  EXPECT_TRUE(run.Has({R"("event":"spawn","mode":"wait","program":"bx41restore.exe","args":"41")"}));
  // This state was asked for after the click, and the menu was started in wait mode, so it shows
  // the window as it stands once that menu has ended.
  EXPECT_TRUE(run.Has({"\"event\":\"state\"", "\"form\":\"TMainForm\"", "\"window\":\"normal\""}));
  // The transcript tells what the launcher meant to pass, this file what the started program
  // really got.
  EXPECT_EQ(testkit::FileLines(given), std::vector<std::string>{"41"});
  // The hand-back: the easy launcher by overlay, with no argument.
  EXPECT_TRUE(run.Has({R"("event":"spawn","mode":"overlay","program":"bx41kantan.exe","args":"")"}));
  EXPECT_TRUE(run.Has({R"("event":"standin","program":"bx41kantan","args":"")"}));
  const std::u16string log = Log();
  EXPECT_NE(log.find(u",109,002,メニュー起動,2,"), std::u16string::npos) << text::ToUtf8(log);
  EXPECT_NE(log.find(u",112,003,メニュー終了,－,"), std::u16string::npos);
  EXPECT_NE(log.find(u",113,004,外部メニューコール,bx41kantan.exe,"), std::u16string::npos);
}

TEST_F(FinderProgram, WithoutATerminalFileTheTerminalProgramRunsFirst) {
  sfs::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
  // The fixture's file said terminal 2 and this one says 4, so the label can show 4 only if the
  // file was read after this program wrote it.
  StandIn("bx41tanmatu", "printf '1,4\\r\\n' > '" + drive.Host(u"C:\\BX41LENV").string() + "/bxtanmatu.txt'");
  const testkit::ProgramRun run = Run({"5"}, "state TMainForm.Ltanmatu\n");
  EXPECT_EQ(run.exitCode, 0);
  // The newline is written as a backslash and an n because the transcript holds it escaped, as
  // JSON does.
  EXPECT_TRUE(run.Shown(text::ToUtf8(u"端末設定ファイルが見つかりません！\\n設定を開始します。")));
  EXPECT_TRUE(run.Has({R"("event":"spawn","mode":"wait","program":"bx41tanmatu.exe","args":"16 0")"}));
  EXPECT_TRUE(run.State("Ltanmatu", {text::ToUtf8(u"端末番号：4")}));
  const std::u16string log = Log();
  EXPECT_NE(log.find(u",105,605,端末ファイル不在,bxtanmatu.txt,"), std::u16string::npos) << text::ToUtf8(log);
  EXPECT_NE(log.find(u",109,"), std::u16string::npos);
  EXPECT_EQ(log.find(u",106,"), std::u16string::npos);
  EXPECT_NE(drive.ReadCp932(u"D:\\BXGYO\\kidoutanmatu.txt").find(u",-1,5\r\n"), std::u16string::npos);
}

TEST_F(FinderProgram, StartedWithAnotherNumberItEndsWithItsMessage) {
  // The other tests start with 5. With 6 the message comes and the start file checked below is not
  // written, so the refusal comes before that step.
  const testkit::ProgramRun run = Run({"6"}, "");
  EXPECT_TRUE(run.Shown(text::ToUtf8(u"このメニューを単独で起動することはできません！")));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\KIDOU41\\kidoumenu2.txt"));
}

}  // namespace
}  // namespace launcher::menuindex
