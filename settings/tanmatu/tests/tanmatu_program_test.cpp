// The terminal settings program run whole on a temporary drive, headless,
// driven by a script as a person would drive it: start-up, the save routine
// and its report, the backup page and the option pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "platform/ui/run_program.h"
#include "runtime/lock_file.h"
#include "settings/tanmatu/main_form.h"
#include "testkit/child_program.h"
#include "testkit/temp_drive.h"

namespace settings::tanmatu {
namespace {

using Lines = std::vector<std::u16string>;

std::string Bytes(const Lines& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

std::string Utf8(std::u16string_view s) { return text::ToUtf8(s); }

class TanmatuProgram : public ::testing::Test {
 protected:
  TanmatuProgram() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    SetSystem(u"3,0,5");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", Bytes({u"1,1", u"16,0,111111111,3"}));
  }
  ~TanmatuProgram() override { proc::SetClock(nullptr); }

  void SetSystem(std::u16string key3) {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt",
                     Bytes({u"1,0", u"2,0", key3, u"7,1", u"9,1", u"10,0"}));
  }
  void Write(std::u16string_view path, const Lines& lines) { drive.WriteBytes(path, Bytes(lines)); }
  Lines Read(std::u16string_view path) {
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(path));
    return list.Lines();
  }

  // Runs the program with the command line and script; the transcript.
  std::vector<std::string> Run(std::vector<std::string> args, const std::string& script) {
    args.insert(args.begin(), "bx41tanmatu");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    proc::SetArguments(int(argv.size()), argv.data());
    std::filesystem::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "t.jsonl";
    std::filesystem::remove(transcript);
    std::ofstream(scriptFile) << script;
    ui::Application app(std::make_unique<ui::HeadlessBackend>());
    ui::ViewChoice choice{true, scriptFile.string(), transcript.string()};
    ui::RunApplication(app, choice, CreateForms);
    return testkit::FileLines(transcript);
  }

  // The texts of the message boxes in order.
  static std::vector<std::string> Messages(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      if (l.rfind(R"({"event":"message")", 0) != 0) continue;
      size_t at = l.find(R"("text":")") + 8, end = l.find(R"(","buttons")");
      std::string t;
      for (size_t i = at; i < end; ++i) {
        if (l[i] == '\\' && i + 1 < end) {
          ++i;
          t += l[i] == 'n' ? '\n' : l[i];
        } else {
          t += l[i];
        }
      }
      out.push_back(t);
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& v, std::u16string_view s) {
    return std::find(v.begin(), v.end(), Utf8(s)) != v.end();
  }
  static std::string StateOf(const std::vector<std::string>& lines, const std::string& control) {
    for (const std::string& l : lines)
      if (l.find(R"("control":")" + control + "\"") != std::string::npos) return l;
    return {};
  }

  // Event and detail of each record of the day's log.
  std::vector<std::pair<std::u16string, std::u16string>> Logged() {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const std::u16string& line : Read(u"D:\\BXGYO\\BXLGS41\\20260406.log")) {
      std::vector<std::u16string> f;
      size_t start = 0;
      for (size_t c; (c = line.find(u',', start)) != std::u16string::npos; start = c + 1)
        f.push_back(line.substr(start, c - start));
      f.push_back(line.substr(start));
      if (f.size() >= 6) out.push_back({f[2], f[5]});
    }
    return out;
  }
  bool LoggedEvent(std::u16string_view event) {
    for (auto& [e, d] : Logged())
      if (e == event) return true;
    return false;
  }
  void HoldLock(std::u16string_view name) {
    drive.WriteBytes(u"D:" + runtime::LockFilePath(name), Bytes({u"2"}));
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
};

const Lines kNineDefaults = {u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"};

struct StartCase {
  std::vector<std::string> args;
  bool readOnly;
  Lines messages;
  std::u16string detail;
  Lines file;
};

TEST_F(TanmatuProgram, StartUpCreatesTheThreeFilesByCallMode) {
  const StartCase cases[] = {
      {{"16", "101"}, false,
       {kTerminalInitMessage.data(), u"メイン端末が書き込み禁止の可能性があります。"}, u"16/101", kNineDefaults},
      {{"16"}, false, {kTerminalInitMessage.data()}, u"16/0", kNineDefaults},
      // Read before the terminal loader: a missing file there is a sub terminal's.
      {{"16", "0"}, true, {kTerminalSubInitMessage.data()}, u"16/0", kNineDefaults},
      {{"16", "110"}, false, {kTerminalInitMessage.data()}, u"16/110", {}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(Utf8(c.detail));
    std::filesystem::remove_all(drive.Host(u"C:\\BX41LENV"));
    std::filesystem::create_directories(drive.Host(u"C:\\BX41LENV"));
    std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
    if (c.readOnly) Write(u"C:\\BX41LENV\\readonly.txt", {u"1"});
    std::vector<std::string> t = Run(c.args, "");
    std::vector<std::string> expected;
    for (const std::u16string& m : c.messages) expected.push_back(Utf8(m));
    EXPECT_EQ(Messages(t), expected);
    EXPECT_EQ(Read(kTerminalSettingsPath), c.file);
    EXPECT_EQ(Read(kCounterSettingsPath), (Lines{u"1,4", u"2,0,0,0,0", u"3,0", u"4,0,0,0,0,0,0"}));
    EXPECT_EQ(Read(kCataloguingSettingsPath).size(), 11u);
    auto log = Logged();
    auto start = std::find_if(log.begin(), log.end(), [](auto& r) { return r.first == u"105"; });
    ASSERT_NE(start, log.end());
    EXPECT_EQ(start->second, c.detail);
    EXPECT_TRUE(LoggedEvent(u"108"));
  }
}

TEST_F(TanmatuProgram, AMissingSystemSettingsFileEndsTheStart) {
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\bxsysenv41.txt"));
  std::vector<std::string> t = Run({"16"}, "");
  EXPECT_TRUE(Has(Messages(t), u"システム設定ファイル初期化失敗！"));
  EXPECT_TRUE(LoggedEvent(u"102"));
  EXPECT_FALSE(LoggedEvent(u"105"));
  EXPECT_FALSE(LoggedEvent(u"108"));
}

TEST_F(TanmatuProgram, SelfUpdateIsRefusedOnAReadOnlyTerminal) {
  Write(kTerminalSettingsPath, kNineDefaults);
  Write(u"C:\\BX41LENV\\readonly.txt", {u"1"});
  std::vector<std::string> t = Run({"16"}, "menu TMainForm.N4\n");
  EXPECT_EQ(Messages(t), (std::vector<std::string>{
                             Utf8(u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！")}));
  for (const std::string& l : t) EXPECT_EQ(l.find(R"("event":"open")"), std::string::npos) << l;
  EXPECT_FALSE(LoggedEvent(u"113"));
}

struct ManualCase {
  const char16_t* key10;
  const char* open;  // a part of the transcript's open line
};

TEST_F(TanmatuProgram, TheManualOpensLocallyOrFromTheWebServer) {
  Write(kTerminalSettingsPath, kNineDefaults);
  const ManualCase cases[] = {
      {u"10,0", R"({"event":"open","target":"http://127.0.0.1:9/Manual41/bx41tanmatu.pdf","verb":"Open"})"},
      {u"10,1", "\u30de\u30cb\u30e5\u30a2\u30eb\\\\BibriumV41\u30fb\u7aef\u672b\u8a2d\u5b9a.pdf\",\"verb\":\"open\"}"},
  };
  setenv("BX41_WEB_HOST", "http://127.0.0.1:9", 1);
  for (const ManualCase& c : cases) {
    SCOPED_TRACE(Utf8(c.key10));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Bytes({u"3,0,5", u"7,1", u"9,1", c.key10}));
    std::vector<std::string> t = Run({"16"}, "menu TMainForm.WEB1\n");
    std::string open;
    for (const std::string& l : t)
      if (l.find(R"("event":"open")") != std::string::npos) open = l;
    EXPECT_NE(open.find(c.open), std::string::npos) << open;
  }
  unsetenv("BX41_WEB_HOST");
}

TEST_F(TanmatuProgram, ASaveWhoseCounterLockIsHeldWritesTheRestAndKeepsTheWindow) {
  SetSystem(u"3,2,1");
  Write(kTerminalSettingsPath, kNineDefaults);
  Run({"16"}, "");
  const std::string counterBefore = drive.ReadBytes(kCounterSettingsPath);
  HoldLock(kCounterSettingsLock);
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 2\n"
                                   "check TMainForm.CBkari 1\n"
                                   "answer no\n"
                                   "select TMainForm.PCtanmatu 4\n"
                                   "check TMainForm.CBtokei 1\n"
                                   "click TMainForm.Bsave\n"
                                   "state TMainForm\n"
                                   "state TMainForm.Lhaita\n"
                                   "answer no\n");
  EXPECT_EQ(Read(kTerminalSettingsPath)[5], u"6,1");
  EXPECT_EQ(drive.ReadBytes(kCounterSettingsPath), counterBefore);
  std::vector<std::string> m = Messages(t);
  EXPECT_TRUE(Has(m, std::u16string(kCounterLockMessage) + u"\n" + std::u16string(kCounterSettingsPath)));
  EXPECT_FALSE(Has(m, kSavedMessage));
  EXPECT_FALSE(LoggedEvent(u"109"));
  EXPECT_TRUE(LoggedEvent(u"121"));
  std::string form;
  for (const std::string& l : t)
    if (l.find(R"("form":"TMainForm","caption")") != std::string::npos) form = l;
  EXPECT_NE(form.find(R"("visible":true)"), std::string::npos) << form;
  EXPECT_NE(StateOf(t, "Lhaita").find(Utf8(u"\"text\":\"自動排他\"")), std::string::npos);
  // The page question after the counter edit, then the close's question.
  EXPECT_EQ(std::count(m.begin(), m.end(), Utf8(kSaveQuestion)), 2);
}

TEST_F(TanmatuProgram, ACounterFileThatDoesNotReadEndsTheStartAndStays) {
  Write(kTerminalSettingsPath, kNineDefaults);
  const std::string broken = std::string("1,4\r\n2,0,0\0,0\r\n", 15);
  drive.WriteBytes(kCounterSettingsPath, broken);
  std::vector<std::string> t = Run({"16"}, "");
  EXPECT_EQ(Messages(t), std::vector<std::string>{Utf8(u"端末貸出設定ファイル初期化失敗！")});
  EXPECT_EQ(drive.ReadBytes(kCounterSettingsPath), broken);
  EXPECT_TRUE(LoggedEvent(u"103"));
  EXPECT_FALSE(LoggedEvent(u"105"));
}

TEST_F(TanmatuProgram, ACataloguingLockNotObtainedKeepsItsFlag) {
  SetSystem(u"3,1,1");
  Write(kTerminalSettingsPath, kNineDefaults);
  Run({"16"}, "");
  HoldLock(kCataloguingSettingsLock);
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 3\n"
                                   "check TMainForm.CBhurigana 1\n"
                                   "click TMainForm.Bsave\n"
                                   "answer no\n");
  std::vector<std::string> m = Messages(t);
  EXPECT_TRUE(Has(m, std::u16string(kCounterLockMessage) + u"\n" + std::u16string(kCataloguingSettingsPath)));
  EXPECT_TRUE(Has(m, kSaveQuestion)) << "the flag stays, so the close asks";
  EXPECT_EQ(Read(kCataloguingSettingsPath)[6], u"7,0");
}

TEST_F(TanmatuProgram, EditsSurviveAReturnFromAnotherProgram) {
  Write(kTerminalSettingsPath, kNineDefaults);
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 4\n"
                                   "check TMainForm.CBtoutch 1\n"
                                   "activate\n"
                                   "answer yes\n"
                                   "close TMainForm\n");
  EXPECT_TRUE(Has(Messages(t), kSaveQuestion));
  EXPECT_EQ(Read(kTerminalSettingsPath)[3], u"4,1");
}

TEST_F(TanmatuProgram, ANoAtThePageQuestionKeepsTheEditsUntilTheClose) {
  Write(kTerminalSettingsPath, kNineDefaults);
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 4\n"
                                   "check TMainForm.CBtokei 1\n"
                                   "answer no\n"
                                   "select TMainForm.PCtanmatu 0\n"
                                   "select TMainForm.PCtanmatu 2\n"
                                   "answer yes\n"
                                   "close TMainForm\n");
  std::vector<std::string> m = Messages(t);
  EXPECT_EQ(std::count(m.begin(), m.end(), Utf8(kSaveQuestion)), 2) << "once at the page change, once at the close";
  EXPECT_EQ(Read(kTerminalSettingsPath)[5], u"6,1");
}

TEST_F(TanmatuProgram, TheBackupPageBuildsASetFromAPreset) {
  Write(kTerminalSettingsPath, kNineDefaults);
  drive.AddDrive(u"E:");
  drive.AddDrive(u"F:", false);
  std::vector<std::string> t = Run({"16"},
                                   "state TMainForm.CBbkdrive\n"
                                   "select TMainForm.CBbkset 2\n"
                                   "cell TMainForm.SGbkSKJL 0 1\n"
                                   "select TMainForm.CBbkdrive 3\n"
                                   "select TMainForm.CBbksuke 3\n"
                                   "state TMainForm.SGbkSKJL\n"
                                   "click TMainForm.BsetSKJL\n"
                                   "click TMainForm.Bsave\n");
  EXPECT_NE(StateOf(t, "CBbkdrive").find(Utf8(u"\"items\":[\"バックアップしない\",\"C\",\"D\",\"E\"]")), std::string::npos)
      << StateOf(t, "CBbkdrive");
  EXPECT_NE(StateOf(t, "SGbkSKJL").find(Utf8(u"[\"\",\"E\",\"\",\"E\",\"\",\"E\",\"\",\"\"]")), std::string::npos)
      << StateOf(t, "SGbkSKJL");
  std::vector<std::string> m = Messages(t);
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], Utf8(u"セットを作成してください。"));
  EXPECT_EQ(m[1], Utf8(kNoDriveMessage)) << "a cell click with no drive changes nothing";
  EXPECT_EQ(m[2], Utf8(u"バックアップセットを作成しました。"));
  EXPECT_EQ(m[3], Utf8(kSavedMessage));
  EXPECT_EQ(Read(BackupSetPath(2)), (Lines{u"0,", u"1,E", u"2,", u"3,E", u"4,", u"5,E", u"6,"}));
  Lines file = Read(kTerminalSettingsPath);
  EXPECT_EQ(file[6], u"7,1");
  EXPECT_EQ(file[7], u"8,2");
  EXPECT_TRUE(LoggedEvent(u"109"));
}

TEST_F(TanmatuProgram, CounterTimerAndPrivacyAreSaved) {
  Write(kTerminalSettingsPath, kNineDefaults);
  Run({"16"},
      "select TMainForm.PCtanmatu 2\n"
      "select TMainForm.CBtimer 5\n"
      "check TMainForm.CBuserH 1\n"
      "click TMainForm.Bsave\n");
  Lines file = Read(kCounterSettingsPath);
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[0], u"1,5");
  EXPECT_EQ(file[1], u"2,0,0,1,0");
}

TEST_F(TanmatuProgram, GesturesCyclePagesAndTheShrinkStopsAtTheDesignSize) {
  Write(kTerminalSettingsPath, kNineDefaults);
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 4\n"
                                   "gesture TMainForm 2\n"
                                   "state TMainForm.PCtanmatu\n"
                                   "gesture TMainForm 1\n"
                                   "state TMainForm.PCtanmatu\n"
                                   "state TMainForm\n"
                                   "gesture TMainForm 29\n"
                                   "state TMainForm\n");
  std::vector<std::string> pages, forms;
  for (const std::string& l : t) {
    if (l.find(R"("control":"PCtanmatu")") != std::string::npos) pages.push_back(l);
    if (l.find(R"("form":"TMainForm","caption")") != std::string::npos) forms.push_back(l);
  }
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find(R"("page":"TStanmatu")"), std::string::npos);
  EXPECT_NE(pages[1].find(R"("page":"TSothers2")"), std::string::npos);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].substr(forms[0].find("bounds")), forms[1].substr(forms[1].find("bounds")));
}

TEST_F(TanmatuProgram, NoExclusiveModeHidesItsLabel) {
  Write(kTerminalSettingsPath, kNineDefaults);
  std::vector<std::string> t = Run({"16"}, "state TMainForm.Lhaita\n");
  EXPECT_NE(StateOf(t, "Lhaita").find(R"("visible":false)"), std::string::npos) << StateOf(t, "Lhaita");
}

}  // namespace
}  // namespace settings::tanmatu
