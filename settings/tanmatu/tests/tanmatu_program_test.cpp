// The terminal settings program run whole on a temporary drive, headless,
// driven by a script as a person would drive it: start-up, the save routine
// and its report, the backup page and the option pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "platform/ui/run_program.h"
#include "runtime/services/lock_file.h"
#include "runtime/services/start_menu_registry.h"
#include "settings/files/password_scramble.h"
#include "settings/tanmatu/main_form.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"
#include "testkit/wait.h"

namespace settings::tanmatu {
namespace {

using Lines = std::vector<std::u16string>;

// Encodes the lines as CP932 and ends each one, the last included, with CR LF. {u"1,1", u"2,0"}
// becomes "1,1\r\n2,0\r\n", and an empty list gives an empty file.
std::string Bytes(const Lines& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

std::string Utf8(std::u16string_view s) { return text::ToUtf8(s); }

// Base fixture: a temporary drive with the program's folders, a system settings file and a stopped
// clock. A test writes its files first, calls Run with a script, and then judges the transcript,
// the files left on the drive and the day's log. Run may be called more than once in a test. The
// drive and its log carry over between those runs, so a first run is often used just to let the
// program create its default files.
class TanmatuProgram : public ::testing::Test {
 protected:
  // The date is fixed because the log file is named after the day; Logged reads 20260406.log and
  // relies on this value.
  TanmatuProgram() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    // The clock is set for the whole process, so the destructor takes it back before the next
    // test's fixture sets its own.
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    SetSystem(u"3,0,5");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", Bytes({u"1,1", u"16,0,111111111,3"}));
  }
  ~TanmatuProgram() override { proc::SetClock(nullptr); }

  // Rewrites the system settings file with a different line for key 3. The argument is the whole
  // line, such as "3,2,1", not the value alone. The other keys return to the values listed here.
  void SetSystem(std::u16string key3) {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt",
                     Bytes({u"1,0", u"2,0", key3, u"7,1", u"9,1", u"10,0"}));
  }
  void Write(std::u16string_view path, const Lines& lines) { drive.WriteBytes(path, Bytes(lines)); }
  // Decodes a file of the drive into lines. The settings files keep key n on line n, so index 5 of
  // the result is the line of key 6.
  Lines Read(std::u16string_view path) {
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(path));
    return list.Lines();
  }

  // Runs the program with the command line and script; the transcript.
  std::vector<std::string> Run(std::vector<std::string> args, const std::string& script) {
    // The program name takes the place of argv[0], so callers pass just the real arguments, such
    // as {"16", "101"}.
    args.insert(args.begin(), "bx41tanmatu");
    // The pointers refer to the strings in args, which must not change from here on; args lives
    // until Run returns, so they stay valid while the program runs.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    proc::SetArguments(int(argv.size()), argv.data());
    std::filesystem::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "t.jsonl";
    // A test may run the program twice. Removing the old transcript keeps the first run's lines
    // from being taken for the second's.
    std::filesystem::remove(transcript);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program opens it.
    std::ofstream(scriptFile) << script;
    ui::Application app(std::make_unique<ui::HeadlessBackend>());
    ui::ViewChoice choice{true, scriptFile.string(), transcript.string()};
    ui::RunApplication(app, choice, CreateForms);
    return testkit::FileLines(transcript);
  }

  // The texts of the message boxes in order.
  static std::vector<std::string> Messages(const std::vector<std::string>& lines) {
    // Picks the message events out of the transcript and undoes the JSON escapes, so that tests
    // can compare with the plain text of a message.
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      // rfind with position 0 can match at the start of the line only, which makes this a test for
      // a prefix.
      if (l.rfind(R"({"event":"message")", 0) != 0) continue;
      // The 8 is the length of "text":" with its quotes. The text is taken to run up to the
      // buttons field directly after it.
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
  // Compares whole texts, so a message with a path on its second line must be given with that
  // path.
  static bool Has(const std::vector<std::string>& v, std::u16string_view s) {
    return std::find(v.begin(), v.end(), Utf8(s)) != v.end();
  }
  // Gives the first state line of the control, or an empty string if there is none. A script that
  // asks for the same control twice needs a loop of its own to see the later state.
  static std::string StateOf(const std::vector<std::string>& lines, const std::string& control) {
    for (const std::string& l : lines)
      if (l.find(R"("control":")" + control + "\"") != std::string::npos) return l;
    return {};
  }

  // Event and detail of each record of the day's log.
  std::vector<std::pair<std::u16string, std::u16string>> Logged() {
    // Splits the records at their commas and keeps the third and sixth fields. A line
    // "a,b,105,c,d,16/0" gives the pair 105 and 16/0.
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const std::u16string& line : Read(u"D:\\BXGYO\\BXLGS41\\20260406.log")) {
      std::vector<std::u16string> f;
      size_t start = 0;
      // Empty fields are kept, so the positions hold. The rest after the last comma is added
      // below, since the loop ends without it.
      for (size_t c; (c = line.find(u',', start)) != std::u16string::npos; start = c + 1)
        f.push_back(line.substr(start, c - start));
      f.push_back(line.substr(start));
      // Shorter lines have no sixth field and are passed over. A detail that itself contains a
      // comma would be cut there, as it is split like the rest.
      if (f.size() >= 6) out.push_back({f[2], f[5]});
    }
    return out;
  }
  // Looks through the whole day's log, so a record of an earlier run in the same test counts too.
  bool LoggedEvent(std::u16string_view event) {
    for (auto& [e, d] : Logged())
      if (e == event) return true;
    return false;
  }
  // Puts the lock's file in place before the run, so the program finds the lock taken.
  // LockFilePath gives a path without a drive, hence the "D:". Call it after a run that should
  // still be able to save the file.
  void HoldLock(std::u16string_view name) {
    drive.WriteBytes(u"D:" + runtime::LockFilePath(name), Bytes({u"2"}));
  }

  // Declared first, so the drive exists before the constructor body writes to it and is destroyed
  // after the other members.
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
};

// The terminal settings file with its nine keys at 0. Tests that write it beforehand avoid the
// start-up message about creating it, and so can compare the complete list of messages.
const Lines kNineDefaults = {u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"};

// One start-up: the arguments after the program name, whether the read-only marker exists, the
// messages expected in order, the detail of log event 105 and the terminal settings file
// afterwards. An empty file list means that no line is expected there.
struct StartCase {
  std::vector<std::string> args;
  bool readOnly;
  Lines messages;
  std::u16string detail;
  Lines file;
};

// The detail joins both arguments with a slash, and a missing second one counts as 0: {"16"} gives
// 16/0. The terminal file is created in the first three cases but not for 110, while the counter
// and cataloguing files are created in all four.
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
    // Start-up creates just what is missing, so the folder is emptied for each case; files left by
    // the case before would hide the creation being tested.
    std::filesystem::remove_all(drive.Host(u"C:\\BX41LENV"));
    std::filesystem::create_directories(drive.Host(u"C:\\BX41LENV"));
    // The cases share one day and so one log. Without this, the search for event 105 below would
    // stop at the first case's 16/101 each time.
    std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
    // Must come after the folder is emptied, or the marker would be deleted with the rest.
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
    // Ends the test here if the event is absent, because the next line dereferences the iterator.
    ASSERT_NE(start, log.end());
    EXPECT_EQ(start->second, c.detail);
    EXPECT_TRUE(LoggedEvent(u"108"));
  }
}

// The fixture has already written the file, so it is removed here. The start then stops at event
// 102, before the start record 105, and the closing record 108 is not written either.
TEST_F(TanmatuProgram, AMissingSystemSettingsFileEndsTheStart) {
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\bxsysenv41.txt"));
  std::vector<std::string> t = Run({"16"}, "");
  EXPECT_TRUE(Has(Messages(t), u"システム設定ファイル初期化失敗！\n\nファイル「\\BXGYO\\BXI\\bxsysenv41.txt」がありません。"));
  EXPECT_TRUE(LoggedEvent(u"102"));
  EXPECT_FALSE(LoggedEvent(u"105"));
  EXPECT_FALSE(LoggedEvent(u"108"));
}

// The terminal file is written beforehand so that start-up shows nothing of its own. The refusal
// must then be the single message, with no open event in the transcript and no event 113 in the
// log.
TEST_F(TanmatuProgram, SelfUpdateIsRefusedOnAReadOnlyTerminal) {
  Write(kTerminalSettingsPath, kNineDefaults);
  Write(u"C:\\BX41LENV\\readonly.txt", {u"1"});
  std::vector<std::string> t = Run({"16"}, "menu TMainForm.N4\n");
  EXPECT_EQ(Messages(t), (std::vector<std::string>{
                             Utf8(u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！")}));
  for (const std::string& l : t) EXPECT_EQ(l.find(R"("event":"open")"), std::string::npos) << l;
  EXPECT_FALSE(LoggedEvent(u"113"));
}

// A line for key 10 of the system settings and what the transcript must show for it.
struct ManualCase {
  const char16_t* key10;
  const char* open;  // a part of the transcript's open line
};

// Key 10 chooses the source: 0 opens the address on the web host, 1 opens the PDF in the local
// manual folder. The test judges the open event in the transcript, not a page that was loaded.
TEST_F(TanmatuProgram, TheManualOpensLocallyOrFromTheWebServer) {
  Write(kTerminalSettingsPath, kNineDefaults);
  testkit::RefusingPort web;
  const std::string host = "http://127.0.0.1:" + std::to_string(web.Port());
  // Kept in a named string because ManualCase stores a bare pointer; the string must outlive the
  // cases.
  const std::string webOpen = R"({"event":"open","target":")" + host + R"(/Manual41/bx41tanmatu.pdf","verb":"Open"})";
  const ManualCase cases[] = {
      {u"10,0", webOpen.c_str()},
      {u"10,1", "\u30de\u30cb\u30e5\u30a2\u30eb\\\\BibriumV41\u30fb\u7aef\u672b\u8a2d\u5b9a.pdf\",\"verb\":\"open\"}"},
  };
  // The environment belongs to the whole process. The loop uses EXPECT rather than ASSERT, so a
  // failed case does not return early and the variable is still removed at the end.
  setenv("BX41_WEB_HOST", host.c_str(), 1);
  for (const ManualCase& c : cases) {
    SCOPED_TRACE(Utf8(c.key10));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Bytes({u"3,0,5", u"7,1", u"9,1", c.key10}));
    std::vector<std::string> t = Run({"16"}, "menu TMainForm.WEB1\n");
    // Ends up with the last open event of the run. It stays empty if there was none, and the check
    // below then fails.
    std::string open;
    for (const std::string& l : t)
      if (l.find(R"("event":"open")") != std::string::npos) open = l;
    EXPECT_NE(open.find(c.open), std::string::npos) << open;
  }
  unsetenv("BX41_WEB_HOST");
}

// One press of the save button covers several files. The lock stops the counter file alone: the
// clock option still reaches key 6, the counter file keeps its bytes, and the lock message
// replaces the saved message. The log gets 121 instead of 109, and the window stays visible.
TEST_F(TanmatuProgram, ASaveWhoseCounterLockIsHeldWritesTheRestAndKeepsTheWindow) {
  SetSystem(u"3,2,1");
  Write(kTerminalSettingsPath, kNineDefaults);
  // This run creates the counter file, so that there is content to compare with. It has to come
  // before the lock is taken.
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
  // Keeps the last state line of the form itself, recognised by the caption that follows the
  // form's name.
  std::string form;
  for (const std::string& l : t)
    if (l.find(R"("form":"TMainForm","caption")") != std::string::npos) form = l;
  EXPECT_NE(form.find(R"("visible":true)"), std::string::npos) << form;
  // The middle field of key 3 is 2 here, and the label names the mode. With 0 in that place the
  // label is hidden, as NoExclusiveModeHidesItsLabel checks.
  EXPECT_NE(StateOf(t, "Lhaita").find(Utf8(u"\"text\":\"自動排他\"")), std::string::npos);
  // The page question after the counter edit, then the close's question.
  EXPECT_EQ(std::count(m.begin(), m.end(), Utf8(kSaveQuestion)), 2);
}

TEST_F(TanmatuProgram, ACounterFileThatDoesNotReadEndsTheStartAndStays) {
  Write(kTerminalSettingsPath, kNineDefaults);
  // The length is given because the text holds a zero byte; built from the literal alone, the
  // string would end after the first 10 of its 15 bytes.
  const std::string broken = std::string("1,4\r\n2,0,0\0,0\r\n", 15);
  drive.WriteBytes(kCounterSettingsPath, broken);
  std::vector<std::string> t = Run({"16"}, "");
  EXPECT_EQ(Messages(t), std::vector<std::string>{Utf8(u"端末貸出設定ファイル初期化失敗！")});
  // Compared byte for byte: the program must not replace an unreadable file with defaults, as it
  // does for a missing one.
  EXPECT_EQ(drive.ReadBytes(kCounterSettingsPath), broken);
  EXPECT_TRUE(LoggedEvent(u"103"));
  EXPECT_FALSE(LoggedEvent(u"105"));
}

// The lock is taken after a first run has created the file with "7,0". The save then fails with
// the same message as for the counter file but with this file's path. The edit remains pending, so
// closing asks again, and No leaves key 7 at 0.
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

// The activate line stands for the window becoming active again between the edit and the close. If
// that reloaded the settings, the edit would be lost: the close would have nothing to ask about
// and key 4 would stay 0.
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

// After a No, the edit stays pending without a question at each further page change. Here the move
// to page 0 asks, the move to page 2 does not, and the close asks once more; its Yes writes key 6.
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

// Follows one backup set from choice to file. Choosing set 2, which has no file yet, brings the
// first message. Drive entry 3 is E, since the list starts with the entry for no backup, and
// preset 3 then fills cells 1, 3 and 5 with E.
TEST_F(TanmatuProgram, TheBackupPageBuildsASetFromAPreset) {
  Write(kTerminalSettingsPath, kNineDefaults);
  drive.AddDrive(u"E:");
  // Added with false and expected to be missing from the drive list below, unlike E.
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
  // Guards the four indexed reads that follow.
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], Utf8(u"セットを作成してください。"));
  EXPECT_EQ(m[1], Utf8(kNoDriveMessage)) << "a cell click with no drive changes nothing";
  EXPECT_EQ(m[2], Utf8(u"バックアップセットを作成しました。"));
  EXPECT_EQ(m[3], Utf8(kSavedMessage));
  EXPECT_EQ(Read(BackupSetPath(2)), (Lines{u"0,", u"1,E", u"2,", u"3,E", u"4,", u"5,E", u"6,"}));
  Lines file = Read(kTerminalSettingsPath);
  EXPECT_EQ(file[6], u"7,1");
  // Key 8 carries the number of the chosen set, the same 2 as in BackupSetPath above.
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

// Starting on page 4, gesture 2 goes round to TStanmatu and gesture 1 goes back to TSothers2.
// Gesture 29 asks for a smaller window and must change nothing, as the window already has its
// smallest size.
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
  // Compares the two state lines from the bounds to their end, so the fields after the bounds must
  // agree as well.
  EXPECT_EQ(forms[0].substr(forms[0].find("bounds")), forms[1].substr(forms[1].find("bounds")));
}

TEST_F(TanmatuProgram, NoExclusiveModeHidesItsLabel) {
  Write(kTerminalSettingsPath, kNineDefaults);
  std::vector<std::string> t = Run({"16"}, "state TMainForm.Lhaita\n");
  EXPECT_NE(StateOf(t, "Lhaita").find(R"("visible":false)"), std::string::npos) << StateOf(t, "Lhaita");
}

// The menu page: the list of installed menus, the easy-start assignment
// and the start menu kind.
class TanmatuMenuPage : public TanmatuProgram {
 protected:
  // Runs after the base constructor, so the folders exist. The list starts with a heading line.
  // The row marked "/" must not appear in the program's list, while the three marked "+" do, in
  // file order. No assignment file is written, so the first run has to build one.
  TanmatuMenuPage() {
    Write(kTerminalSettingsPath, kNineDefaults);
    Write(u"D:\\BX41\\Menu\\bx41menulist.csv",
          {u"mark,no,name,file", u"+,39,メニュー管理,bx41menu.exe", u"/,41,データ復元,bx41restr.exe",
           u"+,14,学校設定,bx41school.exe", u"+,59,認証設定,bx41ninsyou.exe"});
    std::filesystem::create_directories(drive.Host(u"C:\\BX41WARITUKE"));
  }
};

// The built file starts with the layout line "0,4,5" and fills the slots from 1 with menus 14 and
// 59. Menu 39 is offered in the list but gets no slot.
TEST_F(TanmatuMenuPage, AMissingAssignmentIsBuiltFromTheMenuList) {
  std::vector<std::string> t = Run({"16"}, "state TMainForm.LBmenulist\nstate TMainForm.Lmenu2\n");
  EXPECT_NE(StateOf(t, "LBmenulist").find(Utf8(u"\"items\":[\"39,メニュー管理\",\"14,学校設定\",\"59,認証設定\"]")),
            std::string::npos)
      << StateOf(t, "LBmenulist");
  EXPECT_EQ(Read(kAssignmentPath), (Lines{u"0,4,5", u"1,14,学校設定", u"2,59,認証設定"}));
  EXPECT_NE(StateOf(t, "Lmenu2").find(Utf8(u"\"text\":\"認証設定\"")), std::string::npos) << StateOf(t, "Lmenu2");
  // Has to be checked before the second run, because both runs write to the same log. The second
  // run, without the menu list, is the one that logs 107.
  EXPECT_FALSE(LoggedEvent(u"107"));
  std::filesystem::remove(drive.Host(u"D:\\BX41\\Menu\\bx41menulist.csv"));
  Run({"16"}, "");
  EXPECT_TRUE(LoggedEvent(u"107"));
}

// Entry 2 of the row list changes the layout from "0,4,5" to "0,2,5". Two rows of five make 10
// slots, so slot 10 is the last one shown and slot 11 is hidden.
TEST_F(TanmatuMenuPage, RowsAndColumnsLayTheSlotsOutAndAreSaved) {
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 1\n"
                                   "select TMainForm.CBgyou 2\n"
                                   "state TMainForm.Lmenu10\n"
                                   "state TMainForm.Lmenu11\n"
                                   "state TMainForm.BsaveWari\n"
                                   "click TMainForm.Bsave\n");
  EXPECT_NE(StateOf(t, "Lmenu10").find(R"("visible":true)"), std::string::npos) << StateOf(t, "Lmenu10");
  EXPECT_NE(StateOf(t, "Lmenu11").find(R"("visible":false)"), std::string::npos) << StateOf(t, "Lmenu11");
  EXPECT_NE(StateOf(t, "BsaveWari").find(R"("enabled":true)"), std::string::npos) << StateOf(t, "BsaveWari");
  EXPECT_EQ(Read(kAssignmentPath)[0], u"0,2,5") << "written by the one save routine";
  EXPECT_TRUE(Has(Messages(t), kSavedMessage));
}

// A slot must be clicked before a menu is chosen. The first choice comes too early and brings a
// message. Slot 6 then takes the selection colour, and choosing list entry 2, menu 59, fills it
// and changes its colour.
TEST_F(TanmatuMenuPage, TwoClicksAssignAMenuToASlot) {
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 1\n"
                                   "select TMainForm.LBmenulist 1\n"
                                   "click TMainForm.Lmenu6\n"
                                   "state TMainForm.Lmenu6\n"
                                   "select TMainForm.LBmenulist 2\n"
                                   "state TMainForm.Lmenu6\n"
                                   "click TMainForm.BsaveWari\n"
                                   "state TMainForm.BsaveWari\n");
  std::vector<std::string> m = Messages(t);
  // The first message came before the early menu choice and is not compared; the two that matter
  // follow it.
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[1], Utf8(kNoSlotMessage)) << "a menu chosen before a slot";
  EXPECT_EQ(m[2], Utf8(kAssignmentSavedMessage));
  std::vector<std::string> slot;
  for (const std::string& l : t)
    if (l.find(R"("control":"Lmenu6")") != std::string::npos) slot.push_back(l);
  ASSERT_EQ(slot.size(), 2u);
  EXPECT_NE(slot[0].find(R"("color":"C0DCC0")"), std::string::npos) << slot[0];
  EXPECT_NE(slot[1].find(Utf8(u"\"text\":\"認証設定\"")), std::string::npos) << slot[1];
  EXPECT_NE(slot[1].find(R"("color":"00FFFF")"), std::string::npos) << slot[1];
  // Slots 3 to 5 are empty and get no line, so slot 6 follows slot 2 directly. A menu may stand in
  // two slots, as 59 does here.
  EXPECT_EQ(Read(kAssignmentPath), (Lines{u"0,4,5", u"1,14,学校設定", u"2,59,認証設定", u"6,59,認証設定"}));
  EXPECT_NE(StateOf(t, "BsaveWari").find(R"("enabled":false)"), std::string::npos);
  EXPECT_FALSE(Has(m, kSaveQuestion)) << "the assignment's flag is cleared by its save";
}

TEST_F(TanmatuMenuPage, AnAssignmentThatCannotBeWrittenKeepsItsFlag) {
  Run({"16"}, "");
  // The first run made a regular file. A folder of the same name takes its place, so opening it
  // for writing fails even for a user with full rights.
  std::filesystem::remove(drive.Host(kAssignmentPath));
  std::filesystem::create_directories(drive.Host(kAssignmentPath));  // a folder where the file goes
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 1\n"
                                   "click TMainForm.Lmenu3\n"
                                   "select TMainForm.LBmenulist 0\n"
                                   "click TMainForm.BsaveWari\n"
                                   "answer no\n");
  std::vector<std::string> m = Messages(t);
  EXPECT_TRUE(Has(m, std::u16string(kWriteFailedMessage) + u"\n" + std::u16string(kAssignmentPath)));
  EXPECT_FALSE(Has(m, kAssignmentSavedMessage));
  EXPECT_TRUE(Has(m, kSaveQuestion)) << "the close still asks";
}

// The stored line for key 2, a script with one edit, the list index expected before that edit, and
// the line for key 2 after the save.
struct KindCase {
  std::u16string stored;
  const char* script;
  std::string entryState;  // a part of CBtopmenu's state
  std::u16string written;
};

// List index and stored code run in opposite directions: code 0 shows entry 1, and choosing entry
// 0 stores 1. Without that swap both of the first two cases would fail.
TEST_F(TanmatuMenuPage, TheStartMenuKindIsWrittenAsTheRoutingCode) {
  const KindCase cases[] = {
      {u"2,0", "select TMainForm.CBtopmenu 0\n", R"("index":1)", u"2,1"},
      {u"2,1", "select TMainForm.CBtopmenu 1\n", R"("index":0)", u"2,0"},
      // An unknown kind shows no entry and is kept by an unrelated edit.
      {u"2,2", "select TMainForm.CBcategory 3\n", R"("index":-1)", u"2,2"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(Utf8(c.stored));
    Lines file = kNineDefaults;
    file[1] = c.stored;
    Write(kTerminalSettingsPath, file);
    std::vector<std::string> t = Run({"16"}, std::string("select TMainForm.PCtanmatu 1\nstate TMainForm.CBtopmenu\n") +
                                                 c.script + "click TMainForm.Bsave\n");
    // The script asks for this state before its edit, so the index shows how the stored code was
    // read.
    EXPECT_NE(StateOf(t, "CBtopmenu").find(c.entryState), std::string::npos) << StateOf(t, "CBtopmenu");
    Lines saved = Read(kTerminalSettingsPath);
    ASSERT_EQ(saved.size(), 9u);
    EXPECT_EQ(saved[1], c.written);
  }
  // The file is still that of the last case. Its own edit, category 3, did arrive, so the kept
  // "2,2" does not come from a save that wrote nothing.
  EXPECT_EQ(Read(kTerminalSettingsPath)[2], u"3,3");
}

// The menu login of this terminal and the hand-over to the access settings.
class TanmatuLogin : public TanmatuProgram {
 protected:
  // Replaces the system settings of the base fixture and turns on the login with "5,1". The
  // account lines hold a number, a name and the scrambled password. Program 59 has a 2 in its
  // line, the same number as kyoin, the account used to log in below. The registry starts with
  // program 16 listed as running.
  TanmatuLogin() {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Bytes({u"1,1", u"3,0,5", u"7,1", u"9,1"}));
    Lines terminal = kNineDefaults;
    terminal[4] = u"5,1";
    Write(kTerminalSettingsPath, terminal);
    Write(u"D:\\BXGYO\\BXI\\scrt.bxi", {u"3,master," + ScramblePassword(u"root1"),
                                         u"2,kyoin," + ScramblePassword(u"Pass9"), u"1,seito," + ScramblePassword(u"abc")});
    Write(u"D:\\BXGYO\\BXI\\ninsyou41.bxi", {u"10,貸出,1", u"59,認証設定,2"});
    drive.WriteBytes(runtime::RegistryFilePath(0).insert(0, u"D:"), Bytes({u"16,端末設定"}));
  }
  // A stand-in for the access settings in the program folder.
  void StandIn() {
    // The script's relative paths work only if it is started in its own folder: two levels up from
    // BX41\Bin is the root of D, where it leaves during.txt.
    std::filesystem::path p = drive.Host(u"D:\\BX41\\Bin\\bx41ninsyou");
    // It keeps the registry as it finds it.
    std::ofstream(p) << "#!/bin/sh\ncp ../../BXGYO/KIDOU41/kidoumenu0.txt ../../during.txt\n";
    // A script needs the execute permission to be started as a program.
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  Lines Registry() { return Read(u"D:" + runtime::RegistryFilePath(0)); }
  // The event codes alone, in log order, for tests that check which record directly follows
  // another.
  std::vector<std::u16string> Events() {
    std::vector<std::u16string> out;
    for (auto& [e, d] : Logged()) out.push_back(e);
    return out;
  }
};

// A wrong password first, then the right one. The failure logs 117 with err=-3 and leaves the
// panel open; the success logs 116, directly followed by 004, closes the panel and starts the
// other program once.
TEST_F(TanmatuLogin, ALoginOpensTheAccessSettingsAndWaitsForThem) {
  StandIn();
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 1\n"
                                   "state TMainForm.Lsysninsyou\n"
                                   "state TMainForm.Luserninsyou\n"
                                   "click TMainForm.Bnimsyou\n"
                                   "state TMainForm.Pacount\n"
                                   "set TMainForm.Euser kyoin\n"
                                   "set TMainForm.Epass wrong\n"
                                   "key TMainForm.Epass Enter\n"
                                   "state TMainForm.Pacount\n"
                                   "state TMainForm.Epass\n"
                                   "set TMainForm.Epass Pass9\n"
                                   "key TMainForm.Epass Enter\n"
                                   "state TMainForm.Pacount\n"
                                   "state TMainForm\n");
  EXPECT_NE(StateOf(t, "Lsysninsyou").find(Utf8(u"認証有効")), std::string::npos);
  EXPECT_NE(StateOf(t, "Luserninsyou").find(Utf8(u"確認済")), std::string::npos);
  std::vector<std::string> panel;
  for (const std::string& l : t)
    if (l.find(R"("control":"Pacount")") != std::string::npos) panel.push_back(l);
  ASSERT_EQ(panel.size(), 3u);
  EXPECT_NE(panel[0].find(R"("visible":true)"), std::string::npos);
  EXPECT_NE(panel[1].find(R"("visible":true)"), std::string::npos) << "a failed login keeps the panel";
  EXPECT_NE(panel[2].find(R"("visible":false)"), std::string::npos);
  // This is the state after the failed attempt: five asterisks for the five letters of "wrong", so
  // the field keeps its content but shows it masked.
  EXPECT_NE(StateOf(t, "Epass").find(R"("text":"*****")"), std::string::npos) << StateOf(t, "Epass");
  // The password must not reach the transcript by any route, the script's own set command
  // included.
  for (const std::string& l : t) EXPECT_EQ(l.find("Pass9"), std::string::npos) << l;
  auto log = Logged();
  EXPECT_NE(std::find(log.begin(), log.end(), std::pair<std::u16string, std::u16string>{u"117", u"失敗：err=-3"}),
            log.end());
  std::vector<std::u16string> events = Events();
  auto at = std::find(events.begin(), events.end(), u"116");
  ASSERT_NE(at, events.end());
  EXPECT_EQ(*(at + 1), u"004");
  int spawns = 0;
  for (const std::string& l : t)
    spawns += l == R"({"event":"spawn","mode":"wait","program":"bx41ninsyou.exe","args":"59 0 "})";
  EXPECT_EQ(spawns, 1);
  EXPECT_EQ(Read(u"D:\\during.txt"), (Lines{u"16,端末設定"})) << "still registered while it waits";
  // The last form state was asked for after the other program had ended, and must show the window
  // visible and not minimised.
  std::string form;
  for (const std::string& l : t)
    if (l.find(R"("form":"TMainForm","caption")") != std::string::npos) form = l;
  EXPECT_NE(form.find(R"("visible":true)"), std::string::npos) << form;
  EXPECT_EQ(form.find(R"("state":"minimized")"), std::string::npos) << form;
}

// The list is set to no login, but the No leaves "5,1" in the file. The login panel must still
// appear, because the stored value decides and not the edited one. Closing the panel starts
// nothing, so 111 is not logged.
TEST_F(TanmatuLogin, AnUnsavedLoginSwitchDoesNotOpenTheGate) {
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 1\n"
                                   "select TMainForm.CBninsyou 0\n"
                                   "click TMainForm.Bnimsyou\n"
                                   "answer no\n"
                                   "state TMainForm.Pacount\n"
                                   "click TMainForm.Lninclose\n"
                                   "state TMainForm.Pacount\n"
                                   "answer no\n");
  std::vector<std::string> panel;
  for (const std::string& l : t)
    if (l.find(R"("control":"Pacount")") != std::string::npos) panel.push_back(l);
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_NE(panel[0].find(R"("visible":true)"), std::string::npos);
  EXPECT_NE(panel[1].find(R"("visible":false)"), std::string::npos);
  std::vector<std::string> m = Messages(t);
  EXPECT_EQ(std::count(m.begin(), m.end(), Utf8(kSaveQuestion)), 2) << "No keeps the flag";
  EXPECT_EQ(Read(kTerminalSettingsPath)[4], u"5,1");
  EXPECT_FALSE(LoggedEvent(u"111"));
}

TEST_F(TanmatuLogin, AHandOverThatCannotStartListsTheProgramAgain) {
  Write(kTerminalSettingsPath, kNineDefaults);  // "5,0": no login on this terminal
  const std::filesystem::path go = drive.Root() / "go";
  // The registry as the window stays after the failed start, read while
  // the script waits.
  Lines during;
  // Run keeps this thread busy until the script ends, so a second thread looks at the registry in
  // the meantime. It waits for event 122, reads the registry and then creates the file that the
  // script's waitfor line is waiting for. Reading before creating that file matters, since the
  // program clears its entry when it ends.
  std::thread reader([&] {
    testkit::WaitUntil([&] { return LoggedEvent(u"122"); });
    during = Registry();
    std::ofstream(go) << "go";
  });
  std::vector<std::string> t = Run({"16"},
                                   "select TMainForm.PCtanmatu 1\n"
                                   "click TMainForm.Bnimsyou\n"
                                   "waitfor " + go.string() + "\n"
                                   "state TMainForm\n");
  // The thread writes to during, so it must have finished before the value is compared.
  reader.join();
  // Without a login the start uses overlay mode and the argument 59 alone, unlike the waiting
  // start after a login. The event is in the transcript even though the program does not exist
  // here and the start fails.
  EXPECT_TRUE(std::find(t.begin(), t.end(),
                        R"({"event":"spawn","mode":"overlay","program":"bx41ninsyou.exe","args":"59"})") != t.end());
  std::vector<std::u16string> events = Events();
  auto at = std::find(events.begin(), events.end(), u"111");
  ASSERT_NE(at, events.end());
  // Makes sure that the two records after 111 exist before they are read.
  ASSERT_GE(events.end() - at, 3);
  EXPECT_EQ(*(at + 1), u"112");
  EXPECT_EQ(*(at + 2), u"122");
  EXPECT_TRUE(Has(Messages(t), u"bx41ninsyou.exe を起動できませんでした！"));
  EXPECT_EQ(during, (Lines{u"16,端末設定"}));
  EXPECT_TRUE(LoggedEvent(u"108")) << "the window stayed until the script's end";
  // An ordinary end takes the program off the list again, which shows that the entry seen during
  // the run was put back and then removed properly.
  EXPECT_TRUE(Registry().empty());
}

// Edits of any page are asked about before the hand-over, as at the close
// (only the terminal kind was, and the others were lost with the process).
TEST_F(TanmatuLogin, TheHandOverAsksTheSaveQuestionForEveryKindOfEdit) {
  // The page change asks once in each case and gets a No. The hand-over asks a second time, and
  // the close a third time if the edit is still unsaved. Only a successful Yes saves it, hence 2
  // questions in the first case and 3 in the others.
  const struct {
    const char* name;
    bool lockHeld;  // the cataloguing file's lock is another terminal's
    // The answers from the hand-over's question on; the test's process is
    // never replaced, so the start fails and the close comes last.
    const char* answers;
    int questions;                // the page change's, the hand-over's and the close's
    std::u16string_view written;  // line 7 of the cataloguing file afterwards
    bool handedOver;
  } cases[] = {
      {"Yes saves before the hand-over", false, "answer yes\nanswer ok\nanswer ok\n", 2, u"7,1", true},
      {"No hands over without saving", false, "answer no\nanswer ok\nanswer no\n", 3, u"7,0", true},
      {"a save that fails keeps the program and its edits", true, "answer yes\nanswer ok\nanswer no\n", 3, u"7,0",
       false},
      {"Cancel stays with the edits", false, "answer cancel\nanswer no\n", 3, u"7,0", false},
  };
  Write(kTerminalSettingsPath, kNineDefaults);  // no login on this terminal
  SetSystem(u"3,1,1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves "7,1" behind. Without a fresh file, ticking the box in the next case
    // would change nothing and there would be no question to count.
    std::filesystem::remove(drive.Host(kCataloguingSettingsPath));
    std::filesystem::remove(drive.Host(u"D:" + runtime::LockFilePath(kCataloguingSettingsLock)));
    Run({"16"}, "");
    // Taken after the run that creates the file, so the lock affects just the save under test.
    if (c.lockHeld) HoldLock(kCataloguingSettingsLock);
    std::vector<std::string> t = Run({"16"}, std::string("select TMainForm.PCtanmatu 3\n"
                                                         "check TMainForm.CBhurigana 1\n"
                                                         "select TMainForm.PCtanmatu 1\n"
                                                         "answer ok\n"
                                                         "answer no\n"
                                                         "click TMainForm.Bnimsyou\n") + c.answers);
    std::vector<std::string> m = Messages(t);
    EXPECT_EQ(std::count(m.begin(), m.end(), Utf8(kSaveQuestion)), c.questions);
    EXPECT_EQ(Read(kCataloguingSettingsPath)[6], c.written);
    const bool spawned = std::find(t.begin(), t.end(),
        R"({"event":"spawn","mode":"overlay","program":"bx41ninsyou.exe","args":"59"})") != t.end();
    EXPECT_EQ(spawned, c.handedOver);
  }
}

// The counter page's desktop shortcut, with a home of the test's own.
class TanmatuShortcut : public TanmatuProgram {
 protected:
  // Points HOME and XDG_CONFIG_HOME into the temporary drive, so the program finds its desktop
  // there and the real one stays untouched.
  TanmatuShortcut() {
    Write(kTerminalSettingsPath, kNineDefaults);
    home = drive.Root() / "home";
    std::filesystem::create_directories(home / "Desktop");
    std::filesystem::create_directories(home / "config");
    const char* h = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
    // records that HOME was not set, so the destructor can remove it instead of setting it to an
    // empty text.
    if (h) oldHome = h;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  }
  ~TanmatuShortcut() override {
    if (oldHome) setenv("HOME", oldHome->c_str(), 1);
    else unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  // The counter program just has to exist. The shortcut tests do not start it, so the file gets no
  // execute permission.
  void Counter() { std::ofstream(drive.Host(u"D:\\BX41\\Bin\\bx41counter")) << "#!/bin/sh\n"; }
  std::vector<std::string> Click() { return Run({"16"}, "select TMainForm.PCtanmatu 2\nclick TMainForm.BmkSC\n"); }
  std::filesystem::path home;
  std::optional<std::string> oldHome;
};

// The shortcut must start the counter with the argument 30 from the program folder. The log then
// holds 118 for the beginning and 119 with the full path of the file made.
TEST_F(TanmatuShortcut, TheShortcutRunsTheCounterWithItsNumber) {
  Counter();
  std::vector<std::string> t = Click();
  EXPECT_TRUE(Has(Messages(t), u"デスクトップにショートカットを作成しました。"));
  std::filesystem::path file = home / "Desktop" / "BX41\u30ab\u30a6\u30f3\u30bf\u30fc.desktop";
  std::string text;
  // The line ends are put back so that the search below can include one; it proves that nothing
  // follows the 30.
  for (const std::string& l : testkit::FileLines(file)) text += l + "\n";
  const std::string bin = drive.Host(u"D:\\BX41\\Bin").string();
  EXPECT_NE(text.find("Exec=" + bin + "/bx41counter 30\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=" + bin), std::string::npos) << text;
  auto log = Logged();
  EXPECT_NE(std::find(log.begin(), log.end(), std::pair<std::u16string, std::u16string>{u"118", u"開始"}), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), std::pair<std::u16string, std::u16string>{u"119", text::FromUtf8(file.string())}),
            log.end());
}

// A plain file takes the place of the desktop folder, so no file can be created beneath it. The
// counter must exist, or the program would stop earlier with another message. The attempt logs 118
// and then 120, not 119.
TEST_F(TanmatuShortcut, AShortcutThatCannotBeWrittenIsReportedSo) {
  Counter();
  std::filesystem::remove(home / "Desktop");
  std::ofstream(home / "Desktop") << "a plain file";
  std::vector<std::string> t = Click();
  EXPECT_EQ(Messages(t), std::vector<std::string>{Utf8(u"ショートカットを作成できませんでした！")});
  EXPECT_TRUE(LoggedEvent(u"118"));
  EXPECT_TRUE(LoggedEvent(u"120"));
  EXPECT_FALSE(LoggedEvent(u"119"));
}

// The program is looked for before the work begins, so not even the opening record 118 is written
// and the desktop stays empty.
TEST_F(TanmatuShortcut, WithoutTheCounterNothingIsMade) {
  std::vector<std::string> t = Click();
  EXPECT_EQ(Messages(t), std::vector<std::string>{Utf8(u"所定の実行プログラムが見つからない為、ショートカットを作成することができません！")});
  EXPECT_FALSE(LoggedEvent(u"118"));
  EXPECT_TRUE(std::filesystem::is_empty(home / "Desktop"));
}

}  // namespace
}  // namespace settings::tanmatu
