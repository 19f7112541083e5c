// The start menu run in this process on a temporary drive, headless: its
// program folder holds no launcher, so every hand-over is recorded and fails
// and the window shows; the script then reads its labels and closes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "launcher/start/main_form.h"
#include "launcher/start/start_steps.h"
#include "runtime/web/http_text.h"
#include "runtime/files/setting_scramble.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "platform/ui/run_program.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace launcher::start {
namespace {

namespace sfs = std::filesystem;
using Lines = std::vector<std::u16string>;
using Response = testkit::LocalHttpServer::Response;

// A message text as the transcript writes it.
std::string Json(std::u16string_view text) {
  // Works on the UTF-8 bytes and rewrites the line feed alone, as a backslash and an n. A line
  // feed byte cannot be part of a longer UTF-8 character, so Japanese text passes through whole.
  std::string out;
  for (char c : text::ToUtf8(text)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// Encodes each line in CP932 and ends it with CR LF, the last one too. The tests use it both to
// lay settings files and to state what the program must have written.
std::string Bytes(const Lines& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

// "n,n" lines of a build list, `first` at the top.
std::string BuildList(int count, const std::string& first, const char* end = "\n") {
  // `first` counts as one of the `count` lines, so the loop starts at 1. BuildList(60, "0,060")
  // gives "0,060", "1,011" and so on up to "59,069". `end` lets one list be written with LF as the
  // server sends it and with CR LF as it is stored.
  std::string out = first + end;
  for (int i = 1; i < count; ++i) out += std::to_string(i) + ",0" + std::to_string(10 + i) + end;
  return out;
}

// Counts the direct entries, files and folders alike. The folder must exist, because
// directory_iterator throws on a missing one.
int fs_count(const sfs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : sfs::directory_iterator(folder)) ++n;
  return n;
}

// Each test gets its own temporary drive, a clock standing at 9:00 on 7 May 2026 and settings that
// let a plain start run through to the category launcher. A test changes the files or variables it
// cares about, calls Run, and then reads the transcript, the log and the files left on the drive.
class StartMenu : public ::testing::Test {
 protected:
  StartMenu() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 5, 7, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    // HOME and the configuration folder point into the temporary drive, so the desktop shortcut
    // and the per-user drive map are looked for there and not in the home of whoever runs the
    // tests.
    Keep("HOME", (drive.Root() / "home").string());
    Keep("XDG_CONFIG_HOME", (drive.Root() / "home/.config").string());
    // The default web server refuses connections, so a test without its own server gets the build
    // list failure at once. Tests that need answers call Keep again with the address of a
    // LocalHttpServer.
    Keep("BX41_WEB_HOST", "http://127.0.0.1:" + std::to_string(refusing.Port()));
    // Key 7 is the communication switch: 0 allows the build list request, and the build list test
    // writes 1 to turn it off.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Bytes({u"1,1", u"2,0", u"3,0,5", u"7,0"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Bytes({u"1,7", u"2,デモ小学校", u"3,6"}));
    SetTerminal(u"2,0");
  }
  ~StartMenu() override {
    proc::SetClock(nullptr);
    for (auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  // The old value is copied before setenv runs, since setenv may invalidate the pointer getenv
  // returned. nullopt marks a variable that was not set, which is not the same as one set to an
  // empty string.
  void Keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  // Takes the whole line for key 2, such as "2,1", and rewrites the file with the other keys at 0.
  // Key 1 at 0 makes this the main terminal, which the April question depends on.
  void SetTerminal(std::u16string key2) {
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Bytes({u"1,0", key2, u"3,0", u"6,0"}));
  }

  // Runs the start menu with the command line; the script runs when its
  // window shows, and closes it.
  testkit::ProgramRun Run(std::vector<std::string> args = {}, std::vector<std::string> script = {}) {
    // The program name goes in front as argv[0], so the first entry of `args` arrives as the first
    // real argument.
    args.insert(args.begin(), "bx41start");
    // The pointers refer into the strings of `args`, so `args` must not change from here on.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    proc::SetArguments(int(argv.size()), argv.data());
    sfs::path scriptFile = drive.Root() / "script.txt", transcript = drive.Root() / "t.jsonl";
    // Runs of one test share this path; removing the file keeps the lines of an earlier run out of
    // this run's result.
    sfs::remove(transcript);
    {
      // The enclosing block closes the stream, so the whole script is on disk before the program
      // is started.
      std::ofstream s(scriptFile);
      for (const std::string& l : script) s << l << "\n";
      // Every script ends by closing the main window. With no launcher to hand over to, the window
      // shows, and the run needs this line to come to its end.
      s << "close TMainForm\n";
    }
    ui::Application app(std::make_unique<ui::HeadlessBackend>());
    ui::ViewChoice choice{true, scriptFile.string(), transcript.string()};
    testkit::ProgramRun r;
    r.exitCode = ui::RunApplication(app, choice, CreateForms);
    r.transcript = testkit::FileLines(transcript);
    return r;
  }

  // The fields of each record of the day's log.
  std::vector<std::vector<std::u16string>> Records() {
    std::vector<std::vector<std::u16string>> out;
    text::StringList list;
    // The file name is the day of the fixture's clock. A test that moves the clock must read
    // another log file, as the April test does.
    list.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20260507.log"));
    for (const std::u16string& line : list.Lines()) {
      // Splits at each comma and keeps empty fields: "a,,b" gives three fields. The push after the
      // loop adds what follows the last comma, so a line without a comma gives one field.
      std::vector<std::u16string> f;
      size_t start = 0;
      for (size_t c; (c = line.find(u',', start)) != std::u16string::npos; start = c + 1)
        f.push_back(line.substr(start, c - start));
      f.push_back(line.substr(start));
      out.push_back(f);
    }
    return out;
  }
  // The detail of the first record of `event`, or nullopt.
  std::optional<std::u16string> Detail(std::u16string_view event) {
    // Field 2 is the event number and field 5 its detail; the size check covers both indexes. A
    // record with an empty detail gives an empty string, so nullopt means that no such record was
    // found.
    for (const auto& f : Records())
      if (f.size() > 5 && f[2] == event) return f[5];
    return std::nullopt;
  }
  // Builds the complete transcript line, key order included, because the tests compare whole
  // strings.
  static std::string Spawn(const std::string& mode, const std::string& program, const std::string& args) {
    return R"({"event":"spawn","mode":")" + mode + R"(","program":")" + program + R"(","args":")" + args + "\"}";
  }
  // Keeps overwriting `last`, so the latest spawn wins; an empty string means nothing was started.
  // The latest is the one of interest because a notice viewer or a settings program may be started
  // before the hand-over.
  static std::string LastSpawn(const testkit::ProgramRun& r) {
    std::string last;
    for (const std::string& l : r.transcript)
      if (l.rfind(R"({"event":"spawn")", 0) == 0) last = l;
    return last;
  }

  testkit::TempDrive drive;
  testkit::RefusingPort refusing;
  std::shared_ptr<proc::FakeClock> clock;
  // Name and former value of each variable that Keep has set, in the order of the calls.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(StartMenu, TheKindChoosesTheLauncherAndTheStartMenuLogsInItsOwnLayout) {
  // Logging off for every menu does not reach the start menu's own context.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", Bytes({u"0,9", u"0,0,000000000,0"}));
  // Values 0 and 3 of key 2 both lead to the category menu, while 1 and 2 have launchers of their
  // own. Each launcher has its own pair of events, one for the end of the start menu and one for
  // the call.
  const struct {
    std::u16string key2;
    std::string program;
    std::u16string endEvent, callEvent;
  } cases[] = {
      {u"2,1", "bx41kantan.exe", u"126", u"127"},  // the editor's "0:簡単起動メニュー"
      {u"2,2", "bx41kensakumenu.exe", u"128", u"129"},
      {u"2,0", "bx41category.exe", u"130", u"131"},  // the editor's "1:カテゴリーメニュー"
      {u"2,3", "bx41category.exe", u"130", u"131"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // Detail returns the first matching record of the day, so the log of the previous case has to
    // go before the next run.
    sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
    SetTerminal(c.key2);
    testkit::ProgramRun r = Run();
    EXPECT_EQ(LastSpawn(r), Spawn("overlay", c.program, "9"));
    EXPECT_FALSE(r.Errors());
    std::vector<std::vector<std::u16string>> records = Records();
    // Stops here on an empty log, since the loop below would otherwise pass without having checked
    // a record.
    ASSERT_FALSE(records.empty());
    for (const auto& f : records) {
      EXPECT_EQ(f.size(), 8u);
      EXPECT_EQ(f[1], u"0") << "the start menu's menu text";
    }
    EXPECT_EQ(Detail(u"102"), u"0");
    EXPECT_EQ(Detail(c.endEvent), u"－");
    // The call event carries the file name of the launcher as its detail, while the end event
    // carries just a full-width dash.
    EXPECT_EQ(Detail(c.callEvent), text::FromUtf8(c.program));
  }
}

TEST_F(StartMenu, TheWindowShowsWhenTheLauncherIsMissing) {
  drive.WriteBytes(u"D:\\BX41\\Menu\\bx41menulist.csv", Bytes({u"R4.1003,2019/09/01", u"+,23,書誌検索"}));
  // The state lines run once the window shows, so they read the labels as the finished start left
  // them.
  testkit::ProgramRun r = Run({}, {"state TMainForm", "state TMainForm.Lsetupdrive", "state TMainForm.Lrelver",
                                   "state TMainForm.Lschool", "state TMainForm.Ltanmatu", "state TMainForm.Lbkup",
                                   "state TMainForm.Lidhttp", "state TMainForm.Lreadonly"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.Has({R"("caption":"BibriumV4.1  スタートメニュー")"}));
  EXPECT_TRUE(r.State("Lsetupdrive", {R"("text":"セットアップドライブ　D:")"}));
  EXPECT_TRUE(r.State("Lrelver", {R"("text":"R4.1003")"}));
  EXPECT_TRUE(r.State("Lschool", {"デモ小学校"}));
  EXPECT_TRUE(r.State("Ltanmatu", {R"("text":"端末番号： 0 メイン端末")"}));
  EXPECT_TRUE(r.State("Lbkup", {R"("text":"バックアップ なし")"}));
  // The mark follows from key 7 being 0 in the fixture's system settings.
  EXPECT_TRUE(r.State("Lidhttp", {R"("text":"◆")"})) << "communication allowed";
  EXPECT_TRUE(r.State("Lreadonly", {R"("visible":false)"}));

  // A list whose first line has one field: the design text stays.
  drive.WriteBytes(u"D:\\BX41\\Menu\\bx41menulist.csv", Bytes({u"R4.1004"}));
  r = Run({}, {"state TMainForm.Lrelver"});
  // The file now says R4.1004, yet the label keeps R4.1000: the release is taken from a first line
  // that has a second field, as "R4.1003,2019/09/01" above.
  EXPECT_TRUE(r.State("Lrelver", {R"("text":"R4.1000")"}));
}

TEST_F(StartMenu, NoTerminalFileWritesTheDefaultsAndSaysSo) {
  sfs::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
  testkit::ProgramRun r = Run();
  // Nine keys are written, all 0, where the fixture's own file has four. Exact bytes are compared,
  // so order and line ends count as well.
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\bxtanmatu.txt"),
            Bytes({u"1,0", u"2,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,0", u"8,0", u"9,0"}));
  EXPECT_TRUE(r.Shown(Json(kTerminalDefaultMessage)));
  EXPECT_EQ(Detail(u"005"), u"初期設定で起動");
  // The start with defaults is recorded as event 005, and event 101 must not appear beside it.
  EXPECT_EQ(Detail(u"101"), std::nullopt);
  EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));
}

// The program folder holds no settings program, so the attempt to start it cannot create the
// missing file. The second check therefore fails as well, and the start ends without a launcher.
TEST_F(StartMenu, MissingSchoolOrSystemSettingsStartTheirProgramAndEndWhenStillMissing) {
  const struct {
    const char* name;
    std::u16string_view file;
    std::u16string_view message;
    std::string spawn;
    std::vector<std::u16string> events;
    std::u16string failEvent;
  } cases[] = {
      {"school", u"D:\\BXGYO\\BXI\\school41.txt", kSchoolMissingMessage, Spawn("wait", "bx41school.exe", "14 0"),
       {u"103", u"104"}, u"105"},
      {"system", u"D:\\BXGYO\\BXI\\bxsysenv41.txt", kSystemMissingMessage, Spawn("wait", "bx41system.exe", "15 0"),
       {u"106", u"107"}, u"108"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The contents are put back at the end of the loop body. Without that the system case would
    // stop at the missing school settings and not reach its own check.
    const std::string kept = drive.ReadBytes(c.file);
    sfs::remove(drive.Host(c.file));
    sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
    testkit::ProgramRun r = Run();
    // One message for two failed checks: the second failure goes to the log and opens no further
    // message.
    EXPECT_EQ(r.Count({R"("event":"message")"}), 1);
    EXPECT_TRUE(r.Shown(Json(c.message)));
    // The settings program is started in "wait" mode, so the check can be repeated after it. Its
    // being the last spawn shows that no overlay followed.
    EXPECT_EQ(LastSpawn(r), c.spawn) << "no launcher after the second failure";
    for (const std::u16string& e : c.events) EXPECT_TRUE(Detail(e).has_value()) << text::ToUtf8(e);
    EXPECT_TRUE(Detail(c.failEvent).has_value());
    EXPECT_EQ(Detail(u"126"), std::nullopt);
    EXPECT_EQ(Detail(u"130"), std::nullopt);
    drive.WriteBytes(c.file, kept);
  }
  // The log folder was removed at the start of each case, so this reads the records of the system
  // case alone.
  EXPECT_EQ(Detail(u"104"), std::nullopt) << "the school settings were there for the second case";
}

TEST_F(StartMenu, TheWriteTestRecordsTheAnswerAndNeverStopsTheStart) {
  // Writable.
  testkit::ProgramRun r = Run();
  // The test file stays on the shared drive, and the answer goes to the terminal's own folder on
  // C: 0 for writable, 1 for read-only.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\readonly.txt"), "TEST\r\n");
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\readonly.txt"), "0\r\n");
  EXPECT_EQ(Detail(u"132"), std::nullopt);

  // A folder where the test file goes: the test fails, for root too.
  sfs::remove(drive.Host(u"D:\\BXGYO\\readonly.txt"));
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  sfs::create_directories(drive.Host(u"D:\\BXGYO\\readonly.txt"));
  r = Run({}, {"state TMainForm.Lreadonly"});
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\readonly.txt"), "1\r\n");
  EXPECT_EQ(Detail(u"132"), u"－");
  EXPECT_TRUE(r.State("Lreadonly", {R"("visible":true)"}));
  // Detail -1 means the list was not asked for on a read-only terminal; a request that was made
  // and failed gives -2.
  EXPECT_EQ(Detail(u"115"), u"-1") << "a read-only terminal fetches no build list";
  EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));

  // A folder where the answer goes: logged, and the start goes on.
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  sfs::remove(drive.Host(u"C:\\BX41LENV\\readonly.txt"));
  // The file has to be removed first, because a folder cannot be created over it. The folder on D:
  // from the step before is still there, so this run fails both the write test and the storing of
  // its answer.
  sfs::create_directories(drive.Host(u"C:\\BX41LENV\\readonly.txt"));
  r = Run();
  EXPECT_TRUE(Detail(u"136").has_value());
  EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));
}

// An argument such as "7" marks a return from a menu. The start then relies on what the first
// start recorded and skips the write test and the shortcut.
TEST_F(StartMenu, AReturnFromAMenuReadsTheRecordedAnswerAndMakesNoShortcut) {
  // With the program file in place a plain start would make the shortcut, so its absence below is
  // due to the argument and not to a missing target.
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41start", "program");
  // The answer differs from what a write test on this writable drive would give, so the -1 below
  // can come only from reading this file.
  drive.WriteBytes(u"C:\\BX41LENV\\readonly.txt", "1\r\n");
  testkit::ProgramRun r = Run({"7"}, {"state TMainForm.Losversion2"});
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\readonly.txt")) << "no write test";
  EXPECT_EQ(Detail(u"102"), u"7");
  EXPECT_EQ(Detail(u"115"), u"-1") << "the recorded answer was read";
  EXPECT_EQ(Detail(u"133"), std::nullopt);
  EXPECT_FALSE(sfs::exists(drive.Root() / "home/Desktop/BibriumV41.desktop"));
  // A plain start fills this label with the system name, as the shortcut test shows; after a
  // return it stays empty.
  EXPECT_TRUE(r.State("Losversion2", {R"("text":"")"}));
  EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));
}

TEST_F(StartMenu, TheBuildListIsTakenOnlyWholeFromA2xxAnswer) {
  testkit::LocalHttpServer server(drive.Root() / "web");
  ASSERT_TRUE(server.Running()) << server.Error();
  Keep("BX41_WEB_HOST", text::ToUtf8(server.Url(u"")));
  // A single line that no served list contains, so a kept list and a replaced one cannot be
  // confused.
  const std::string local = "24,042\r\n";
  // One server answer with the record and the local list it must lead to. Event 116 means the list
  // was taken, with detail 1 for a newer build and 0 for the same one; event 115 with -2 means it
  // was refused.
  struct Case {
    const char* name;
    int status;
    std::string body;
    // -1 sends the whole body. The 60-line list has 410 bytes (10 lines of 6 and 50 of 7), so 300
    // cuts it off in the middle.
    int truncateAt;
    std::u16string event, detail;
    std::string stored;  // the local list after the run
  };
  // Fifty well-formed lines are the least that is accepted: 50 pass and 49 do not. In the last row
  // the "x" line does not spoil the list and is stored with it, and the fifty lines after it
  // satisfy the count. Lists sent with LF are stored with CR LF.
  const Case cases[] = {
      {"an error page of the list's form", 404, BuildList(60, "0,099"), -1, u"115", u"-2", local},
      {"a newer start menu", 200, BuildList(60, "0,060"), -1, u"116", u"1", BuildList(60, "0,060", "\r\n")},
      {"the same build", 200, BuildList(50, "0,054", "\r\n"), -1, u"116", u"0", BuildList(50, "0,054", "\r\n")},
      {"49 lines", 200, BuildList(49, "0,060"), -1, u"115", u"-2", local},
      {"a cut transfer", 200, BuildList(60, "0,060"), 300, u"115", u"-2", local},
      {"a line of another form kept", 200, "x\n" + BuildList(50, "0,060"), -1, u"116", u"1",
       "x\r\n" + BuildList(50, "0,060", "\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted list overwrites the local one, so every case has to start from the same
    // contents.
    drive.WriteBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt", local);
    sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
    Response resp;
    resp.status = c.status;
    resp.body = c.body;
    resp.truncateAt = c.truncateAt;
    server.SetResponse("/UpdateBX41/bx41bldlist.txt", resp);
    testkit::ProgramRun r = Run();
    EXPECT_EQ(Detail(c.event), c.detail);
    EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt"), c.stored);
    EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));
  }
  // Lines "x,y" do not count towards the fifty.
  std::string mixed = BuildList(40, "0,060");
  // Sixty lines in all, but 40 of them are numeric, which is below fifty; the local list must
  // stay.
  for (int i = 0; i < 20; ++i) mixed += "a,b\n";
  Response mixedList;
  mixedList.body = mixed;
  server.SetResponse("/UpdateBX41/bx41bldlist.txt", mixedList);
  drive.WriteBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt", local);
  Run();
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt"), local);

  // Communication off: no request for the list (the notices still come), no record.
  auto listRequests = [&] {
    // Counts over the whole life of the server, so callers compare the number before and after a
    // run.
    int n = 0;
    for (const auto& q : server.Requests()) n += q.path == "/UpdateBX41/bx41bldlist.txt";
    return n;
  };
  const int asked = listRequests();
  // Key 7 changes from 0 to 1 and the other keys stay, so the missing request is due to the
  // communication switch.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Bytes({u"1,1", u"2,0", u"3,0,5", u"7,1"}));
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  Run();
  EXPECT_EQ(listRequests(), asked);
  // Neither event appears: with communication off the step is skipped without a record, unlike on
  // a read-only terminal, where -1 is logged.
  EXPECT_EQ(Detail(u"115"), std::nullopt);
  EXPECT_EQ(Detail(u"116"), std::nullopt);
}

// A web server that answers and then stays silent, or trickles, holds each
// fetch only its time, and the network steps together no longer than the
// start's budget (both shortened here by the installation setting): the
// fetches after the budget is spent are not made, and the start hands over.
TEST_F(StartMenu, ASilentOrTricklingWebServerHoldsTheStartOnlyItsTime) {
  testkit::LocalHttpServer server(drive.Root() / "web");
  ASSERT_TRUE(server.Running()) << server.Error();
  Keep("BX41_WEB_HOST", text::ToUtf8(server.Url(u"")));
  // The limit is read from the environment, so 700 ms applies to the runs of this test without
  // changing the program.
  Keep(runtime::kWebTimeLimitVariable, "700");
  Response mute, trickle;
  mute.body = BuildList(60, "0,060");
  // Ten minutes of silence, far beyond the limit, so the fetch can end in time only if the start
  // itself gives up.
  mute.stallMs = 600000;
  mute.stallAfter = 0;  // the first line, then nothing
  // At least 36,000 bytes sent at 10 bytes per 100 ms would take six minutes or more. Bytes keep
  // arriving all the while, so a limit that merely watched for silence would not end this fetch.
  trickle.body = BuildList(6000, "0,060");
  trickle.trickleBytes = 10;
  trickle.trickleMs = 100;
  for (const Response& slow : {mute, trickle}) {
    SCOPED_TRACE(slow.trickleBytes ? "trickle" : "silent");
    for (const char* path : {"/UpdateBX41/bx41bldlist.txt", "/Notice/notice_1.txt", "/Notice/notice_2.txt",
                             "/Notice/notice_3.txt"})
      server.SetResponse(path, slow);
    // The server keeps the requests of both cases, so the check below uses the difference.
    const size_t before = server.Requests().size();
    sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
    testkit::ProgramRun r = Run();
    EXPECT_EQ(Detail(u"115"), u"-2");
    EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));
    // The build list took the whole budget: no notice was asked for.
    const std::vector<testkit::LocalHttpServer::Request> asked = server.Requests();
    EXPECT_EQ(asked.size() - before, 1u);
    EXPECT_EQ(asked.back().path, "/UpdateBX41/bx41bldlist.txt");
  }
}

// Uses the fixture's refusing port as it is. A refused connection gives the same -2 as a bad or
// unfinished answer, and the hand-over follows all the same.
TEST_F(StartMenu, ARefusedConnectionIsLoggedAndTheStartGoesOn) {
  testkit::ProgramRun r = Run();
  EXPECT_EQ(Detail(u"115"), u"-2");
  EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));
}

TEST_F(StartMenu, TheDesktopShortcutIsMadeOnceAndNeverReplaced) {
  // The shortcut is made only if this file exists at its target; the last part of the test removes
  // it to show that.
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41start", "program");
  const sfs::path shortcut = drive.Root() / "home/Desktop/BibriumV41.desktop";
  testkit::ProgramRun r = Run({}, {"state TMainForm.Losversion2"});
  ASSERT_TRUE(sfs::exists(shortcut));
  std::ifstream in(shortcut);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A desktop starts it with the drive map this start was given.
  EXPECT_NE(entry.find("Exec=/usr/bin/env BX41_DRIVES=" + drive.MapFile().string() + " "), std::string::npos)
      << entry;
  // The blank before and the line feed after the path show that the program is the last word of
  // the Exec line, with no argument behind it, so the icon makes a plain start.
  EXPECT_NE(entry.find(" " + drive.Host(u"D:\\BX41\\Bin\\bx41start").string() + "\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("Comment=BibriumV41起動\n"), std::string::npos);
  EXPECT_NE(entry.find("Path=" + drive.Host(u"D:\\BX41\\Bin").string()), std::string::npos);
  // Event 133 marks the attempt, 134 the saved file with its path and 135 a failed save, so an
  // attempt is followed by either 134 or 135.
  EXPECT_EQ(Detail(u"133"), u"開始");
  EXPECT_EQ(Detail(u"134"), text::FromUtf8(shortcut.string()));
  EXPECT_TRUE(r.State("Losversion2", {R"("text":"OSﾊﾞｰｼﾞｮﾝ：)" + text::ToUtf8(SystemName()) + "\""}));

  // There already: untouched, nothing logged.
  std::ofstream(shortcut) << "mine";
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  Run();
  std::ifstream again(shortcut);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), "mine");
  EXPECT_EQ(Detail(u"133"), std::nullopt);
  EXPECT_EQ(Detail(u"134"), std::nullopt);

  // The desktop is a plain file: the failed save is logged as such.
  sfs::remove_all(drive.Root() / "home/Desktop");
  // A file in the place of the folder makes the save fail whatever rights the user running the
  // tests has.
  std::ofstream(drive.Root() / "home/Desktop") << "x";
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  Run();
  EXPECT_EQ(Detail(u"133"), u"開始");
  EXPECT_EQ(Detail(u"134"), std::nullopt);
  EXPECT_TRUE(Detail(u"135").has_value());

  // No program file at the target: no shortcut, no record.
  sfs::remove_all(drive.Root() / "home/Desktop");
  sfs::remove(drive.Host(u"D:\\BX41\\Bin\\bx41start"));
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  Run();
  EXPECT_FALSE(sfs::exists(shortcut));
  EXPECT_EQ(Detail(u"133"), std::nullopt);
}

// ShortcutEnvironment reads variables through a function passed in, so these cases need not touch
// the environment of the test process.
TEST(ShortcutEnvironmentTest, TheLinkCarriesTheInstallationSettingsThatAreSet) {
  using Vars = std::map<std::string, std::string>;
  // Relative paths are resolved against the program folder: "../map/drives" below
  // /srv/lib/BX41/Bin becomes /srv/lib/BX41/map/drives. A map at the per-user place is left out
  // because programs find it by themselves. The expected order, web host before opener, is the
  // function's own and not the alphabetical order of the map.
  const struct {
    const char* what;
    Vars vars;
    std::vector<std::string> want;
  } kCases[] = {
      {"nothing set", {{"HOME", "/home/staff"}}, {}},
      {"a relative map lies below the program folder",
       {{"BX41_DRIVES", "../map/drives"}, {"HOME", "/home/staff"}},
       {"BX41_DRIVES=/srv/lib/BX41/map/drives"}},
      {"an absolute map is made plain", {{"BX41_DRIVES", "/srv/a/./b/../drives"}}, {"BX41_DRIVES=/srv/a/drives"}},
      {"the per-user map is found without it",
       {{"BX41_DRIVES", "/home/staff/.config/bx41/drives"}, {"HOME", "/home/staff"}}, {}},
      {"the other settings in their order, the view's and empty ones left out",
       {{"BX41_UI", "headless"}, {"BX41_OPENER", "my opener"}, {"BX41_FTP_TLS", ""},
        {"BX41_WEB_HOST", "http://127.0.0.1:8080"}, {"BX41_UI_SCRIPT", "/tmp/s"}},
       {"BX41_WEB_HOST=http://127.0.0.1:8080", "BX41_OPENER=my opener"}},
      {"the sharing server's certificates and the web's time limit go along, the file made absolute",
       {{"BX41_FTP_TLS", "try"}, {"BX41_FTP_CAFILE", "../ca/school.pem"}, {"BX41_WEB_TIME_LIMIT_MS", "5000"},
        {"HOME", "/home/staff"}},
       {"BX41_FTP_TLS=try", "BX41_FTP_CAFILE=/srv/lib/BX41/ca/school.pem", "BX41_WEB_TIME_LIMIT_MS=5000"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Behaves like getenv, with a null pointer for a name that is not set. The pointer stays valid
    // because `c.vars` outlives the call.
    const auto get = [&](const char* name) -> const char* {
      auto it = c.vars.find(name);
      return it == c.vars.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ShortcutEnvironment(get, "/srv/lib/BX41/Bin"), c.want);
  }
}

TEST_F(StartMenu, NewNoticesAreStoredOnceAndStartTheViewer) {
  testkit::LocalHttpServer server(drive.Root() / "web");
  ASSERT_TRUE(server.Running()) << server.Error();
  Keep("BX41_WEB_HOST", text::ToUtf8(server.Url(u"")));
  // Lays the answer for notice n. A slot keeps its answer across runs until it is set again, so
  // the server goes on offering a notice that was already stored.
  auto slot = [&](int n, const std::string& body, int status = 200) {
    Response r;
    r.status = status;
    r.body = body;
    server.SetResponse("/Notice/notice_" + std::to_string(n) + ".txt", r);
  };
  // The first line names the file to store and the lines after it are its contents, title first.
  slot(1, text::ToCp932(u"ntc_20190901a.tx\n新しい機能\n一行目\n二行目－\n三行目\n"));
  // The name contains path steps and does not have the form IsNoticeName accepts, so nothing may
  // be written for it.
  slot(2, "ntc_../../x.tx\ntitle\nbody\nbody\n");
  // Name and contents are well formed here; the 404 status alone must keep the notice from being
  // stored.
  slot(3, "ntc_20190902b.tx\ntitle\nbody\nbody\n", 404);
  testkit::ProgramRun r = Run();
  const std::string stored = drive.ReadBytes(u"D:\\BX41\\Notice\\ntc_20190901a.tx");
  // The name line is gone and the title leads, with every line end turned from LF into CR LF.
  EXPECT_EQ(stored, text::ToCp932(u"新しい機能\r\n一行目\r\n二行目－\r\n三行目\r\n"));
  // These two bytes are the full-width minus in CP932. The character is easily lost in conversion,
  // so it is checked on its own.
  EXPECT_NE(stored.find("\x81\x7C"), std::string::npos);
  EXPECT_EQ(fs_count(drive.Host(u"D:\\BX41\\Notice")), 1) << "slots 2 and 3 were ignored";
  EXPECT_FALSE(sfs::exists(drive.Host(u"D:\\x.tx")));
  EXPECT_TRUE(drive.Exists(u"C:\\Notice41")) << "made with the notice folder";
  EXPECT_EQ(Detail(u"118"), u"bx41notice.exe");
  // The viewer is started with "nowait", so the start menu goes on to its hand-over while the
  // viewer is open.
  EXPECT_TRUE(r.Has({Spawn("nowait", "bx41notice.exe", "66")}));
  EXPECT_EQ(LastSpawn(r), Spawn("overlay", "bx41category.exe", "9"));

  // Read by the viewer: never stored again, and nothing to show.
  sfs::rename(drive.Host(u"D:\\BX41\\Notice\\ntc_20190901a.tx"), drive.Host(u"D:\\BX41\\Notice\\ntc_20190901a.txt"));
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  r = Run();
  EXPECT_FALSE(drive.Exists(u"D:\\BX41\\Notice\\ntc_20190901a.tx"));
  EXPECT_EQ(Detail(u"118"), std::nullopt);
  EXPECT_FALSE(r.Has({"bx41notice.exe"}));

  // A slot of three lines is empty.
  slot(1, "ntc_20191001c.tx\ntitle\nbody\n");
  Run();
  EXPECT_FALSE(drive.Exists(u"D:\\BX41\\Notice\\ntc_20191001c.tx"));

  // Read-only: no request, and the stored unread notice still counts.
  drive.WriteBytes(u"D:\\BX41\\Notice\\ntc_20191101d.tx", "title\r\n");
  drive.WriteBytes(u"C:\\BX41LENV\\readonly.txt", "1\r\n");
  const size_t asked = server.Requests().size();
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\BXLGS41"));
  // The argument makes the start read the recorded 1. A plain start would repeat the write test
  // and find the drive writable.
  r = Run({"3"});
  EXPECT_EQ(server.Requests().size(), asked);
  EXPECT_TRUE(r.Has({Spawn("nowait", "bx41notice.exe", "66")}));
}

// A student's record of lines with CR LF.
std::string Record(std::initializer_list<std::u16string_view> lines) {
  std::string out;
  for (std::u16string_view l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

// For fiscal year 2020 the expected grade is 2020 minus the year of entry plus 1: S19 gives 2, S18
// gives 3 and S17 gives 4. A record with status 1 or 2 becomes 1 when its grade fits and 2 with
// the mark when it does not.
TEST(GradePreparation, OnlyStatusesOneAndTwoOfTheFormerYearsChange) {
  testkit::TempDrive drive;
  auto at = [](const char* rel) { return u"D:\\BXGYO\\KASIDASI\\" + text::FromUtf8(rel); };
  // The file names hold the school code 012, the two digits of the year of entry and a four-digit
  // serial, as in 1-012-19-0001. The rows that must stay unchanged show which records are passed
  // over.
  const struct {
    const char* file;
    std::string before, after;
  } records[] = {
      // Entered a year ago, already in grade 2: updated.
      {"S19\\1012190001", Record({u"0,2", u"1,山田", u"4,2", u"9,x，y"}), Record({u"0,1", u"1,山田", u"4,2", u"9,x，y"})},
      // Entered two years ago, still grade 2: marked.
      {"S18\\1012180001", Record({u"0,1", u"4,2", u"5,後"}), Record({u"0,2,未更新", u"4,2", u"5,後"})},
      // A status other than 1 and 2 is left alone, even without its grade.
      {"S17\\1012170001", Record({u"0,3", u"4,1"}), Record({u"0,3", u"4,1"})},
      {"S17\\1012170003", Record({u"0,0"}), Record({u"0,0"})},
      // Already in grade 4 and updated.
      {"S17\\1012170002", Record({u"0,1", u"4,4"}), Record({u"0,1", u"4,4"})},
      // This year's first-year students and serial 2001 are never opened.
      {"S20\\1012200001", Record({u"0,1", u"4,9"}), Record({u"0,1", u"4,9"})},
      {"S19\\1012192001", Record({u"0,1", u"4,9"}), Record({u"0,1", u"4,9"})},
  };
  for (const auto& r : records) drive.WriteBytes(at(r.file), r.before);
  // Two files change but the result is 1, as only the S18 record is marked as not updated; the S19
  // record goes back to status 1.
  EXPECT_EQ(PrepareGradeProgression(u"012", 4, 2020), 1);
  for (const auto& r : records) EXPECT_EQ(drive.ReadBytes(at(r.file)), r.after) << r.file;

  // A record without its status line, or a status without a grade.
  drive.WriteBytes(at("S18\\1012180002"), Record({u"4,2"}));
  // -2 stands for a record without a status line and -1, below, for one with a status but no grade
  // line. The start menu shows and logs this number.
  EXPECT_EQ(PrepareGradeProgression(u"012", 4, 2020), -2);
  drive.WriteBytes(at("S18\\1012180002"), Record({u"0,1", u"5,x"}));
  EXPECT_EQ(PrepareGradeProgression(u"012", 4, 2020), -1);
}

TEST_F(StartMenu, TheAprilQuestionComesOnceOnTheMainTerminal) {
  // Moves the clock into April of fiscal year 2020, which also changes the name of the day's log
  // to 20200410.log.
  clock->Set({2020, 4, 10, 9, 0, 0, 0});
  // School code 12 becomes the 012 in the record names, and key 3 gives the four grades the
  // preparation covers.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Bytes({u"1,12", u"2,デモ小学校", u"3,4"}));
  const std::u16string marker = u"D:\\BXGYO\\KASIDASI\\userkousinJ2020.txt";
  const std::u16string record = u"D:\\BXGYO\\KASIDASI\\S18\\1012180001";
  // Entered in 2018, so grade 3 is expected in 2020; with grade 2 the preparation has something to
  // mark.
  drive.WriteBytes(record, Record({u"0,1", u"4,2"}));
  auto logFile = [&] { return drive.Host(u"D:\\BXGYO\\BXLGS41\\20200410.log"); };
  // Does what the fixture's Detail does, but for the log of 10 April 2020, since Records reads the
  // file of the fixture's own date.
  auto detail = [&](std::u16string_view event) -> std::optional<std::u16string> {
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20200410.log"));
    for (const std::u16string& l : list.Lines()) {
      std::vector<std::u16string> f;
      size_t start = 0;
      for (size_t c; (c = l.find(u',', start)) != std::u16string::npos; start = c + 1) f.push_back(l.substr(start, c - start));
      f.push_back(l.substr(start));
      if (f.size() > 5 && f[2] == event) return f[5];
    }
    return std::nullopt;
  };
  const std::string question = R"("caption":"学年更新準備開始の確認")";

  // No: nothing changed, no marker.
  testkit::ProgramRun r = Run({}, {"answer No"});
  EXPECT_TRUE(r.Has({question, Json(kGradeQuestion)}));
  EXPECT_EQ(detail(u"119"), u"検出");
  EXPECT_EQ(detail(u"125"), u"実行せず！");
  EXPECT_EQ(drive.ReadBytes(record), Record({u"0,1", u"4,2"}));
  EXPECT_FALSE(drive.Exists(marker));

  // Yes, with a broken record: the failure, and no marker.
  sfs::remove(logFile());
  // This record sorts after 1012180001, so the good record is already changed and saved when the
  // broken one stops the preparation.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\S18\\1012180002", Record({u"4,2"}));
  r = Run({}, {"answer Yes"});
  EXPECT_TRUE(r.Shown(Json(u"学年進行準備を行えませんでした。errno=-2\nメニュー｛業務管理｝｛学年進行｝で再度実行して下さい。")));
  EXPECT_EQ(detail(u"123"), u"失敗:-2");
  EXPECT_EQ(detail(u"124"), u"終了");
  // Without a marker the question comes again at the next start, so a failed preparation can be
  // repeated.
  EXPECT_FALSE(drive.Exists(marker));

  // Yes with nothing left to do: the marker holds the day.
  sfs::remove(logFile());
  sfs::remove(drive.Host(u"D:\\BXGYO\\KASIDASI\\S18\\1012180002"));
  EXPECT_EQ(drive.ReadBytes(record), Record({u"0,2,未更新", u"4,2"})) << "what was saved before the failure stays";
  // Grade 3 is what a student who entered in 2018 should have in 2020, so this time no record
  // needs a mark.
  drive.WriteBytes(record, Record({u"0,1", u"4,3"}));
  r = Run({}, {"answer Yes"});
  EXPECT_TRUE(r.Shown("学年進行準備が必要なデータはありませんでした。"));
  for (std::u16string_view e : {u"120", u"121", u"124"}) EXPECT_TRUE(detail(e).has_value()) << text::ToUtf8(e);
  EXPECT_EQ(drive.ReadBytes(marker), "2020/04/10\r\n");

  // Marked: never asked again this fiscal year.
  r = Run();
  EXPECT_FALSE(r.Has({question}));

  // Not asked on a read-only terminal, on terminal 1, or after "i".
  sfs::remove(drive.Host(marker));
  drive.WriteBytes(u"C:\\BX41LENV\\readonly.txt", "1\r\n");
  // The marker is gone, so the question would be due; the argument makes the start use the
  // recorded 1 and not overwrite it by a new write test.
  EXPECT_FALSE(Run({"3"}).Has({question}));
  drive.WriteBytes(u"C:\\BX41LENV\\readonly.txt", "0\r\n");
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Bytes({u"1,1", u"2,0"}));
  EXPECT_FALSE(Run().Has({question}));
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Bytes({u"1,0", u"2,0"}));
  EXPECT_FALSE(Run({"i"}).Has({question}));
  // The marker was removed before these three runs, so it is back without the question having been
  // shown.
  EXPECT_EQ(drive.ReadBytes(marker), "2020/04/10\r\n");
}

// Adds an installed program and school code 12 to the start menu fixture. The code gives the
// marker its name, 012.txt, which lies in the drop folder and tells that this school has already
// taken the update.
class Distribution : public StartMenu {
 protected:
  Distribution() {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Bytes({u"1,12", u"2,デモ小学校", u"3,6"}));
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41siryou", "old program");
  }
  // The exact text of the question, number included, so a test that finds Question(1) has also
  // checked how many files were offered.
  static std::string Question(int n) {
    return "アップデートが必要なメニューが " + std::to_string(n) + "件 あります。アップデートを開始しますか？";
  }
  static std::string Summary(int ok, int failed) {
    return std::to_string(ok) + "件成功、" + std::to_string(failed) + "件失敗しました。";
  }
  static std::string ReadHost(const sfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(Distribution, TheSharedFolderDropIsInstalledOnceAndMarked) {
  const sfs::path y = drive.AddDrive(u"Y:");
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", Bytes({u"1,0", u"2,Y"}));
  // A folder with a program's name and a text file lie beside the real program. Neither may be
  // counted, so the question must speak of one update.
  sfs::create_directories(y / "KousinBin/old.exe");
  std::ofstream(y / "KousinBin/bx41siryou.exe", std::ios::binary) << "new program";
  std::ofstream(y / "KousinBin/readme.txt") << "x";

  // No: nothing copied, and the next activation asks again.
  testkit::ProgramRun r = Run({}, {"answer No", "answer No", "activate TMainForm"});
  EXPECT_EQ(r.Count({R"("event":"message")", Question(1)}), 2);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\bx41siryou"), "old program");

  r = Run({}, {"answer Yes", "activate TMainForm"});
  EXPECT_TRUE(r.Shown(Summary(1, 0)));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\bx41siryou"), "new program");
  // Linux starts a file only if it may be executed, and a plain file in the drop need not carry
  // that right, so the installed copy must have it.
  EXPECT_TRUE((sfs::status(drive.Host(u"D:\\BX41\\Bin\\bx41siryou")).permissions() & sfs::perms::owner_exec) !=
              sfs::perms::none);
  EXPECT_FALSE(drive.Exists(u"D:\\BX41\\Bin\\bx41siryou.exe")) << "the file the launcher starts was replaced";
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\012.txt"));
  // The marker goes into the drop folder as well as onto the drive, and the second activation then
  // finds the update already taken.
  EXPECT_TRUE(sfs::exists(y / "KousinBin/012.txt"));
  EXPECT_EQ(r.Count({R"("event":"message")", Question(1)}), 1) << "the marked drop is not offered again";

  // A return from a menu never asks.
  sfs::remove(y / "KousinBin/012.txt");
  r = Run({"5"});
  EXPECT_FALSE(r.Has({Question(1)}));
}

// The temporaries of an install killed half-way go at the next start once
// they are old enough that no install can still be writing them.
TEST_F(Distribution, AKilledInstallsTemporariesGoAtTheNextStart) {
  // A temporary is a dot, the program's name, ".new" and digits. The last two rows each break one
  // part of that form and must stay however old they are; .bx41menu.new99 has the form but is too
  // young.
  const struct {
    const char* name;
    bool old;
    bool removed;
  } files[] = {
      {".bx41siryou.new4242", true, true},
      {".bx41menu.exe.new17", true, true},
      {".bx41menu.new99", false, false},    // a live install's
      {".bx41siryou.newest", true, false},  // not an install's temporary
      {"bx41siryou.new4242", true, false},
  };
  for (const auto& f : files) {
    const sfs::path p = drive.Host(u"D:\\BX41\\Bin") / f.name;
    std::ofstream(p) << "part";
    // Sets the time of last change five minutes back, which is old enough to be cleared; the other
    // file keeps the present time.
    if (f.old) sfs::last_write_time(p, sfs::file_time_type::clock::now() - std::chrono::minutes(5));
  }
  Run();
  for (const auto& f : files) {
    EXPECT_EQ(sfs::exists(drive.Host(u"D:\\BX41\\Bin") / f.name), !f.removed) << f.name;
  }
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\bx41siryou"), "old program");
}

TEST_F(Distribution, AFailedInstallIsCountedAndSetsNoMarker) {
  const sfs::path y = drive.AddDrive(u"Y:");
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", Bytes({u"1,0", u"2,Y"}));
  sfs::create_directories(y / "KousinBin");
  std::ofstream(y / "KousinBin/bx41menu.exe", std::ios::binary) << "menu";
  // A folder stands where the program would be replaced, so this install must fail; it must also
  // leave the folder as it was.
  sfs::create_directories(drive.Host(u"D:\\BX41\\Bin\\bx41menu"));
  testkit::ProgramRun r = Run({}, {"answer Yes"});
  EXPECT_TRUE(r.Shown(Summary(0, 1)));
  // With no marker after a failure, the same update can be offered again.
  EXPECT_FALSE(sfs::exists(y / "KousinBin/012.txt"));
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BX41\\Bin\\bx41menu")));
}

TEST_F(Distribution, TheFtpDropLiesUnderTheBaseFolder) {
  const sfs::path ftp = drive.Root() / "ftp";
  sfs::create_directories(ftp / "area7/KousinBin/sub");
  std::ofstream(ftp / "area7/KousinBin/bx41menu.exe", std::ios::binary) << "menu v2";
  // The marker of another school must not stop school 012 from being offered the update.
  std::ofstream(ftp / "area7/KousinBin/034.txt") << "other school";
  testkit::LocalFtpServer server(ftp, "lib", "Pw2024x");
  ASSERT_TRUE(server.Running()) << server.Error();
  // Key 1 at 1 selects the FTP server where 0 selected the shared drive. The password is stored
  // scrambled, so the test has to write it in the form the program reads back.
  auto settingsWith = [&](std::u16string base) {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                     Bytes({u"1,1", u"11," + server.HostPort(), u"12,lib",
                            u"13," + runtime::ScrambleSetting(u"Pw2024x", 1), u"15," + base}));
  };
  // Five characters, the shortest base folder that is used; "grp" further down has three and is
  // ignored.
  settingsWith(u"area7");
  testkit::ProgramRun r = Run({}, {"answer Yes"});
  EXPECT_TRUE(r.Shown(Question(1)));
  EXPECT_TRUE(r.Shown(Summary(1, 0)));
  // No bx41menu without an ending is installed here, so the file keeps its .exe name. In the
  // shared folder test the existing bx41siryou was replaced instead.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BX41\\Bin\\bx41menu.exe"), "menu v2");
  EXPECT_TRUE(sfs::exists(ftp / "area7/KousinBin/012.txt"));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\bx41menu.exe")) << "the download copy is gone";

  // Marked: nothing offered. A base folder of fewer than five characters is none.
  r = Run();
  EXPECT_FALSE(r.Has({"アップデートが必要なメニュー"}));
  sfs::create_directories(ftp / "KousinBin");
  std::ofstream(ftp / "KousinBin/bx41skensaku.exe", std::ios::binary) << "search";
  // With the base ignored, the drop is the KousinBin folder at the top of the server, which has no
  // marker yet and holds one other program.
  settingsWith(u"grp");
  r = Run({}, {"answer Yes"});
  EXPECT_TRUE(r.Shown(Summary(1, 0)));
  EXPECT_TRUE(sfs::exists(ftp / "KousinBin/012.txt"));
}

TEST(StartSteps, OnlyPlainNoticeNamesAreTaken) {
  // The form is "ntc_", eight digits, one letter or digit and ".tx". In ntc_201908011.tx the last
  // 1 is that extra character and not part of the date.
  for (std::u16string_view good : {u"ntc_20190901a.tx", u"ntc_201908011.tx", u"ntc_20190901Z.tx"})
    EXPECT_TRUE(IsNoticeName(good)) << text::ToUtf8(good);
  // Each name breaks the form in one place: path steps, another ending, seven digits, a sign
  // instead of the letter, a blank at the end, capitals, or nothing at all.
  for (std::u16string_view bad : {u"ntc_../../x.tx", u"ntc_20190901a.txt", u"ntc_20190901a.exe", u"ntc_2019090a.tx",
                                  u"ntc_20190901-.tx", u"ntc_20190901a.tx ", u"NTC_20190901a.tx", u""})
    EXPECT_FALSE(IsNoticeName(bad)) << text::ToUtf8(bad);
}

// The start menu counts only notices the viewer can open and mark read.
TEST(StartSteps, UnreadNoticesAreNamesThatMapToTheDrive) {
  testkit::TempDrive drive;
  const sfs::path folder = drive.Host(kNoticeFolder);
  sfs::create_directories(folder);
  // A backslash is an ordinary character in a Linux file name, so the last two are real files
  // here, but in a drive path they would read as folder steps. The .txt has been read already,
  // which leaves one unread notice.
  for (const char* name : {"ntc_201909011.tx", "ntc_201909012.txt", "ntc_1\\..\\x.tx", "ntc_\\x.tx"})
    std::ofstream(folder / name) << "x\r\n";
  EXPECT_EQ(CountUnreadNotices(), 1);
}

// The fiscal year begins on 1 April: 31 March 2021 still belongs to 2020, and the next day to
// 2021. The rows on both sides of that change and at the ends of the calendar year fix the limits.
TEST(StartSteps, TheDatesAndTheFiscalYear) {
  const struct {
    text::DateTime now;
    std::u16string today;
    int32_t month, fiscalYear;
  } cases[] = {
      {{2021, 1, 15}, u"2021/01/15", 1, 2020},
      {{2021, 3, 31}, u"2021/03/31", 3, 2020},
      {{2021, 4, 1}, u"2021/04/01", 4, 2021},
      {{2021, 12, 31}, u"2021/12/31", 12, 2021},
  };
  for (const auto& c : cases) {
    StartDates d = StartDatesOf(c.now);
    EXPECT_EQ(d.today, c.today);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.fiscalYear, c.fiscalYear);
  }
  // The user name is passed in empty and must come out as "----", so the log field is not left
  // blank; the computer name is taken as given.
  runtime::LogEnvironment env = StartLogEnvironment({2021, 4, 1}, {u"", u"PC1"});
  EXPECT_EQ(env.logDate, u"20210401");
  EXPECT_EQ(env.LogFieldMask, u"11111111");
  EXPECT_EQ(env.LogLevel, 3);
  EXPECT_EQ(env.userName, u"----");
  EXPECT_EQ(env.computerName, u"PC1");
}

TEST(StartSteps, TheFoldersAreMadeOneLevelEach) {
  testkit::TempDrive drive;
  CreateStandardFolders();
  // An entry that begins with a backslash has no drive letter and lies on D:; the others carry
  // their own drive.
  for (std::u16string_view f : kStandardFolders)
    EXPECT_TRUE(drive.Exists(f[0] == u'\\' ? u"D:" + std::u16string(f) : std::u16string(f))) << text::ToUtf8(f);
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\BXLGS41"));

  // A shared folder taken by a file: its children are not made, the rest are.
  testkit::TempDrive other;
  other.WriteBytes(u"D:\\BXGYO", "x");
  // A folder that cannot be made must not stop the loop: the one below the blocked BXGYO is
  // missing, while the one on C: is there.
  CreateStandardFolders();
  EXPECT_FALSE(other.Exists(u"D:\\BXGYO\\BXLGS41"));
  EXPECT_TRUE(other.Exists(u"C:\\BX41WARITUKE"));
}

TEST(StartSteps, TheSystemNameComesFromPrettyName) {
  // Covers double quotes, single quotes, no quotes with a CR at the end, and escaped quotes inside
  // the value. The NAME line must not be mistaken for PRETTY_NAME, and a text without PRETTY_NAME
  // gives an empty name.
  const struct {
    const char* text;
    std::u16string name;
  } cases[] = {
      {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", u"Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Arch Linux'\n", u"Arch Linux"},
      {"PRETTY_NAME=Plain\r\n", u"Plain"},
      {"PRETTY_NAME=\"A \\\"quoted\\\" one\"\n", u"A \"quoted\" one"},
      {"NAME=Nothing\n", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(PrettyNameOf(c.text), c.name) << c.text;
}

}  // namespace
}  // namespace launcher::start
