// bx41menu as a whole program: started headless on a temporary drive with
// fixture program files and the maker's web server on 127.0.0.1, driven by
// a script, read through its transcript, its log and the files it leaves.
// The start menu is not installed on this drive, so the hand-back is seen
// as the transcript's spawn and the manager then just ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "launcher/menu/main_form.h"

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace launcher::menu {
namespace {

namespace sfs = std::filesystem;

constexpr std::u16string_view kMenuList = u"D:\\BX41\\Menu\\bx41menulist.csv";
constexpr std::u16string_view kCopy = u"D:\\BX41\\Menu\\bx41menulist2.csv";

class MenuProgram : public ::testing::Test {
 protected:
  MenuProgram() : server(drive.Root() / "web") {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BX41\\Menu"})
      sfs::create_directories(drive.Host(folder));
    // Every field of the menu's records logged.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "1,1\r\n39,0,111111111,3\r\n");
    sfs::create_directories(drive.Root() / "web");
    sfs::create_directories(drive.Root() / "run");
    sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
    System(u"9,1");
    drive.WriteBytes(kMenuList, testkit::Cp932Lines({u"R4.1004,2019/08/20", u"+,23,書誌検索,bx41skensaku.exe,031,説明A,2019/08/15,031",
                                      u"+,16,端末設定,bx41tanmatu.exe,040,説明B,2019/08/08,040",
                                      u"+,24,蔵書目録,bx41siryou.exe,010,説明C,2019/08/01,010"}));
    Program(u"bx41skensaku", "BBLD1030,2019/07/01$");
    Program(u"bx41tanmatu", "BBLD1040,2019/08/08$");
    Program(u"bx41siryou", "nothing");
    drive.WriteBytes(u"D:\\BX41\\Menu\\bx41menudown.txt",
                     testkit::Cp932Lines({u"23,a,b," + server.Url(u"/UpdateMenu/bx41skensaku.exe"),
                           u"16,a,b,http://elsewhere.example/UpdateMenu/bx41tanmatu.exe"}));
  }
  // Web communication on; the key 9 line given.
  void System(std::u16string_view autoUpdate) {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,1", u"7,0", autoUpdate, u"10,0"}));
  }
  void Program(std::u16string_view name, std::string_view stamp) {
    std::string bytes(2000, '\0');
    bytes.replace(900, stamp.size(), stamp);
    drive.WriteBytes(u"D:\\BX41\\Bin\\" + std::u16string(name), bytes);
  }

  testkit::ProgramRun Run(const std::vector<std::string>& args, const std::string& script) {
    const sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "transcript.jsonl";
    sfs::remove(transcript);
    std::ofstream(scriptFile, std::ios::binary) << script;
    testkit::ProgramRun r;
    r.exitCode = testkit::RunBuiltProgram(
        "bx41menu", args,
        {"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
         "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string(), "BX41_WEB_HOST=" + text::ToUtf8(server.Url(u""))});
    r.transcript = testkit::FileLines(transcript);
    return r;
  }
  // The day's log records as "menu,event,code,message,detail".
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    for (const auto& e : sfs::directory_iterator(drive.Root() / "D" / "BXGYO" / "BXLGS41")) {
      std::ifstream in(e.path(), std::ios::binary);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string u = text::ToUtf8(text::FromCp932(line));
        const size_t first = u.find(','), lastTwo = u.rfind(',', u.rfind(',') - 1);
        out.push_back(u.substr(first + 1, lastTwo - first - 1));
      }
    }
    return out;
  }
  bool Recorded(const std::string& record) const {
    for (const std::string& r : Records())
      if (r == "39," + record) return true;
    return false;
  }

  testkit::TempDrive drive;
  testkit::LocalHttpServer server;
};

TEST_F(MenuProgram, ChosenUpdatesOpenOnlyTheMakersAddressesAndTheCloseHandsBack) {
  ASSERT_TRUE(server.Running()) << server.Error();
  const testkit::ProgramRun r = Run({"39"},
                                    "state TMainForm.Lkousinnum\n"
                                    "state TMainForm.Lgetwebnon\n"
                                    "row TMainForm.SGmenu 1\n"
                                    "row TMainForm.SGmenu 2\n"
                                    "click TMainForm.Bupdate\n"
                                    "state TMainForm.SGmenu\n"
                                    "close TMainForm\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("Lkousinnum", {"\"text\":\"2\""}));
  EXPECT_TRUE(r.State("Lgetwebnon", {"\"visible\":true"}));
  EXPECT_EQ(r.Count({"\"event\":\"open\""}), 1);
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", text::ToUtf8(server.Url(u"/UpdateMenu/bx41skensaku.exe"))}));
  EXPECT_TRUE(r.State("SGmenu", {text::ToUtf8(u"\"終了\"")}));
  EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"overlay","program":"bx41start.exe","args":"0"})"}));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"106,004,Bibriumメニューコール,bx41start.exe 0")));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"109,003,メニュー終了,－")));
  EXPECT_FALSE(drive.Exists(kCopy)) << "the web copy answered 404";
}

TEST_F(MenuProgram, ANumberedModeGoesBackWithItsNumberAndAGoodWebCopyIsKept) {
  ASSERT_TRUE(server.Running()) << server.Error();
  server.SetResponse("/UpdateBX41/bx41menulist.csv",
                     testkit::LocalHttpServer::Response::Of(200, testkit::Cp932Lines({u"R4.1005,2019/09/01", u"*,16,端末設定,bx41tanmatu.exe,041,説明B,2019/09/01,041"})));
  const testkit::ProgramRun r = Run({"39", "14"}, "state TMainForm.SGmenu\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.State("SGmenu", {text::ToUtf8(u"\"未実装\""), text::ToUtf8(u"\"不在 *\"")}));
  EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"overlay","program":"bx41start.exe","args":"14"})"}));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"106,004,Bibriumメニューコール,bx41start.exe")));
  EXPECT_TRUE(drive.Exists(kCopy));
}

TEST_F(MenuProgram, ModeWFetchesNothingAndDoesNotHandBack) {
  ASSERT_TRUE(server.Running()) << server.Error();
  const testkit::ProgramRun r = Run({"39", "w"}, "state TMainForm.Lgetwebnon\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Has({"\"event\":\"spawn\""}));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(r.State("Lgetwebnon", {"\"visible\":false"}));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"102,002,メニュー起動,39/w")));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"109,003,メニュー終了,－")));
  EXPECT_FALSE(Recorded(text::ToUtf8(u"106,004,Bibriumメニューコール,bx41start.exe 0")));
}

TEST_F(MenuProgram, ANewerManagerIsOfferedAtActivationAndYesEndsWithoutTheClose) {
  ASSERT_TRUE(server.Running()) << server.Error();
  System(u"9,0");
  drive.WriteBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt", "39,029\r\n");
  const testkit::ProgramRun r = Run({"39"}, "answer Yes\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({"\"caption\":\"更新の確認\"", "\"answer\":\"Yes\""}));
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", text::ToUtf8(server.Url(u"/UpdateMenu/bx41menu.exe"))}));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"102,201,アップデート実行,－")));
  EXPECT_FALSE(Recorded(text::ToUtf8(u"109,003,メニュー終了,－")));
  EXPECT_FALSE(r.Has({"\"event\":\"spawn\""}));
}

TEST_F(MenuProgram, ThePackageOfAllUpdatesEndsTheManagerAtOnce) {
  ASSERT_TRUE(server.Running()) << server.Error();
  const testkit::ProgramRun r = Run({"39"}, "menu TMainForm.N9\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown(text::ToUtf8(u"実行を選んだ後、ファイルの解凍先表示の画面で、解凍先を\\n　　D:\\nに指定して下さい。")));
  EXPECT_TRUE(Recorded(text::ToUtf8(u"102,240,一括更新実行,0")));
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", text::ToUtf8(server.Url(u"/UpdateMenu/bx41packall.EXE"))}));
  EXPECT_FALSE(Recorded(text::ToUtf8(u"109,003,メニュー終了,－")));
  EXPECT_FALSE(r.Has({"\"event\":\"spawn\""}));
}

}  // namespace
}  // namespace launcher::menu

namespace launcher::menu {
namespace {

// The maker's web server accepts and never answers until the test lets it
// go: the cover and the wait line are read while the window waits (the
// script's `waiting` lines run inside the wait), and once it is over the
// cover is gone. Both fetches of the activation are in that one wait.
TEST_F(MenuProgram, WhileTheWebServerIsSilentTheCoverAndTheWaitLineAreShown) {
  sfs::remove(drive.Host(u"D:\\BX41\\Menu\\bx41menudown.txt"));
  std::optional<testkit::SilentPort> silent(std::in_place);
  const std::string host = "http://127.0.0.1:" + std::to_string(silent->Port());
  const sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "transcript.jsonl";
  const sfs::path released = drive.Root() / "released";
  std::ofstream(scriptFile, std::ios::binary) << "waiting\n"
                                                 "state TMainForm.Pkaisi\n"
                                                 "state TMainForm.Lwait\n"
                                                 "waitfor " + released.string() + " 60000\n"
                                                 "state TMainForm.Pkaisi\n"
                                                 "state TMainForm.Lwait\n";
  int exitCode = -1;
  std::thread program([&] {
    exitCode = testkit::RunBuiltProgram(
        "bx41menu", {"39"},
        {"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
         "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string(), "BX41_WEB_HOST=" + host});
  });
  std::vector<std::string> lines;
  const auto states = [&] {
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("\"event\":\"state\"") != std::string::npos; });
  };
  for (int i = 0; i < 600 && states() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lines = testkit::FileLines(transcript);
  }
  // What the window showed while it waited, before the server lets go.
  const std::vector<std::string> during = lines;
  silent.reset();
  std::ofstream(released) << "";
  program.join();
  testkit::ProgramRun r;
  r.exitCode = exitCode;
  r.transcript = testkit::FileLines(transcript);
  ASSERT_GE(std::count_if(during.begin(), during.end(),
                          [](const std::string& l) { return l.find("\"event\":\"state\"") != std::string::npos; }),
            2)
      << "no state was read while the server was silent";
  const auto in = [&](const std::vector<std::string>& from, const std::string& a, const std::string& b) {
    return std::any_of(from.begin(), from.end(), [&](const std::string& l) {
      return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(in(during, "\"control\":\"Pkaisi\"", "\"visible\":true")) << during.front();
  EXPECT_TRUE(in(during, "\"control\":\"Lwait\"", text::ToUtf8(kWaitBothLists)));
  EXPECT_TRUE(in(during, "\"control\":\"Lwait\"", host));
  EXPECT_EQ(r.Count({"\"control\":\"Pkaisi\"", "\"visible\":false"}), 1);
  EXPECT_EQ(r.Count({"\"control\":\"Lwait\"", "\"visible\":false"}), 1);
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "bx41start.exe"}));
  EXPECT_FALSE(r.Errors());
}

}  // namespace
}  // namespace launcher::menu
