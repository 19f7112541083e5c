// bx41tanmatu started as a process: the hand-over to the access settings
// replaces it, which only a program of its own can show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace settings::tanmatu {
namespace {

namespace sfs = std::filesystem;

TEST(TanmatuProcess, TheHandOverWithoutALoginEndsTheProgramInTheAccessSettings) {
  testkit::TempDrive drive;
  for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                     u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"C:\\BX41WARITUKE"})
    sfs::create_directories(drive.Host(folder));
  // Passed below as XDG_RUNTIME_DIR, which by its standard must belong to the user with access for
  // nobody else.
  sfs::create_directories(drive.Root() / "run");
  sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
  // Key 1 asks for menu authentication, but neither scrt.bxi nor ninsyou41.bxi is written, so both
  // file marks stay false.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"1,1", u"3,0,5", u"7,1", u"9,1"}));
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", testkit::Cp932Lines({u"1,1", u"16,0,111111111,3"}));
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt",
                   testkit::Cp932Lines({u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"}));
  // The access settings' stand-in keeps its arguments and the registry it finds.
  const sfs::path standIn = drive.Host(u"D:\\BX41\\Bin\\bx41ninsyou");
  // The relative paths count from D:\BX41\Bin, so two levels up is the root of drive D, where the
  // checks look.
  std::ofstream(standIn) << "#!/bin/sh\necho \"$@\" > ../../args.txt\n"
                            "cp ../../BXGYO/KIDOU41/kidoumenu0.txt ../../registry.txt\n";
  sfs::permissions(standIn, sfs::perms::owner_all);

  const sfs::path script = drive.Root() / "script.txt", transcript = drive.Root() / "t.jsonl";
  // The state command after the click is a tripwire: a program that lived on would record a state
  // event.
  std::ofstream(script) << "select TMainForm.PCtanmatu 1\nclick TMainForm.Bnimsyou\nstate TMainForm\n";
  testkit::ProgramRun run;
  run.exitCode = testkit::RunBuiltProgram(
      "bx41tanmatu", {"16"},
      {"BX41_UI=headless", "BX41_UI_SCRIPT=" + script.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
       "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string()});
  run.transcript = testkit::FileLines(transcript);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Has({R"({"event":"spawn","mode":"overlay","program":"bx41ninsyou.exe","args":"59"})"}));
  EXPECT_FALSE(run.Has({R"("event":"state")"})) << "nothing of the script ran after the hand-over";
  EXPECT_EQ(testkit::FileLines(drive.Root() / "D" / "args.txt"), std::vector<std::string>{"59"});
  EXPECT_TRUE(drive.ReadBytes(u"D:\\registry.txt").empty()) << "menu 16 left the registry before";
  std::u16string log;
  // The names of the log files are not assumed; all of them are joined and searched as one text.
  for (const sfs::directory_entry& e : sfs::directory_iterator(drive.Host(u"D:\\BXGYO\\BXLGS41")))
    log += drive.ReadCp932(u"D:\\BXGYO\\BXLGS41\\" + e.path().filename().u16string());
  EXPECT_NE(log.find(u",111,002,メニュー終了,ー"), std::u16string::npos) << text::ToUtf8(log);
  EXPECT_NE(log.find(u",112,004,Bibriumメニューコール,bx41ninsyou.exe"), std::u16string::npos);
  EXPECT_EQ(log.find(u",108,"), std::u16string::npos) << "no close of its own";
}

}  // namespace
}  // namespace settings::tanmatu
