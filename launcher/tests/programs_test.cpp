// Whole programs started as processes on a drive laid out by
// scripts/install-drive, headless, with scripts and transcripts.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/proc/named_mutex.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/transcript.h"
#include "runtime/services/program_profile.h"
#include "testkit/installed_drive.h"
#include "testkit/wait.h"

namespace {

namespace sfs = std::filesystem;

// An unset variable reads as an empty string, so callers treat unset and set-to-empty alike. The
// null check is needed because building a std::string from a null pointer is undefined.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The environment wins over the folder compiled in, so the same test binary can be pointed at
// another source tree. An empty BX41_SOURCE falls back to the macro, and BinDir below follows the
// same rule.
std::string SourceDir() { return Env("BX41_SOURCE").empty() ? BX41_SOURCE_DIR : Env("BX41_SOURCE"); }
std::string BinDir() { return Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN"); }

// A missing or unreadable file gives an empty string, the same as an empty file, so a test that
// cares about the difference has to ask sfs::exists. Binary mode keeps the CR LF pairs and CP932
// bytes as stored. The string is cut to the count really read, in case the file shrank after its
// size was taken.
std::string ReadAll(const sfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::error_code ec;
  auto size = sfs::file_size(p, ec);
  if (!in || ec) return {};
  std::string s(size, '\0');
  in.read(s.data(), static_cast<std::streamsize>(size));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// memmem: the program files are large and an instrumented find is slow.
bool Contains(const std::string& hay, const std::string& needle) {
  return ::memmem(hay.data(), hay.size(), needle.data(), needle.size()) != nullptr;
}

// Splits at LF and drops one CR from the end of each line: "a\r\nb\r\n" gives "a" and "b", with no
// empty line for the final break. Empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

using testkit::ProgramRun;

// googletest builds a new fixture object for each test, so each one gets a drive object of its own
// and its log counts start from that drive. Tests assert `installed` first, because a fixture
// member can record a failed installation but cannot end the test body.
class ProgramsTest : public ::testing::Test {
 protected:
  using Running = testkit::InstalledDrive::Running;

  sfs::path D(const std::string& rel) const { return drive.D(rel); }
  // The transcript record expected when a program opens its download address. The raw string is
  // split around WebHost(), so the expected address follows whatever host the drive reports.
  std::string UpdateOpen() const {
    return R"({"event":"open","target":")" + drive.WebHost() + R"(/UpdateMenu/bx41siryou.exe","verb":"Open"})";
  }
  // A file whose making lets a program's "waitfor" go on.
  void Release(const sfs::path& go) const { std::ofstream(go) << "go"; }
  // With WNOHANG, waitpid gives 0 while the child exists and has not ended. For an ended child
  // this call reaps it and drops its status, and a later call gives -1, so both count as not
  // alive. The pid must be a direct child of the test process.
  static bool Alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

  // Makes the parent folders and replaces any file already there. Binary mode stores the line ends
  // exactly as the caller wrote them, so the text has to carry its own \r\n.
  void WriteCp932(const sfs::path& p, std::u16string_view text) const {
    sfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text::ToCp932(text);
  }

  // Returns while the program may still be running. A test that needs to look at the drive during
  // a run pairs this with Finish; Start covers the usual case of running to the end.
  Running Launch(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& script = {}, const std::vector<std::string>& env = {}) {
    return drive.Launch(program, args, script, env);
  }
  ProgramRun Finish(const Running& running) { return drive.Finish(running); }
  ProgramRun Start(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& script = {}, const std::vector<std::string>& env = {}) {
    return drive.Run(program, args, script, env);
  }
  std::string ScriptFile(const std::string& name, const std::vector<std::string>& lines) const {
    return drive.ScriptFile(name, lines);
  }

  // The day's log lines as stored (CP932).
  std::vector<std::string> LogLines() const {
    std::vector<std::string> all;
    // The folder must exist, since this iterator throws on a missing one; tests that clear the log
    // therefore make the folder again at once. Lines keep their order within a file, but the order
    // in which files are visited is unspecified.
    for (const auto& e : sfs::directory_iterator(D("BXGYO/BXLGS41")))
      for (std::string& l : Lines(ReadAll(e.path()))) all.push_back(std::move(l));
    return all;
  }
  std::vector<std::string> LogRecords() const { return drive.LogRecords(); }
  // The bytes are CP932 as stored, so a comparison with Japanese text has to go through FromCp932
  // first. A missing registry and an emptied one both come back as "".
  std::string Registry() const { return ReadAll(D("BXGYO/KIDOU41/kidoumenu0.txt")); }

  // Must stay declared ahead of `root` and `installed`: members are initialised in declaration
  // order, and both of those call into it.
  testkit::InstalledDrive drive;
  const sfs::path root = drive.Root();
  const bool installed = drive.InstalledAll();
};

// The test process itself takes the mutex that a first instance would hold, so one real process
// per profile is enough to provoke the refusal. Going through AllProfiles() means a newly added
// program is covered without a change here.
TEST_F(ProgramsTest, EachGuardedProgramRefusesASecondInstance) {
  ASSERT_TRUE(installed);
  for (const runtime::ProgramProfile& p : runtime::AllProfiles()) {
    std::string name = text::ToUtf8(p.program);
    SCOPED_TRACE(name);
    proc::NamedMutex first;
    // An empty instanceName marks a program without a guard. The mutex is then taken under the
    // program's own name, which must make no difference to it.
    if (p.instanceName.empty()) {
      // No guard: a program of the same name running beside it changes nothing.
      ASSERT_EQ(proc::NamedMutex::Acquire(p.program, first), 0);
      ProgramRun r = Start(name, {});
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_FALSE(r.Has({R"("caption":"確認")"}));
      // A run that is not refused may hand over on its close (a converter
      // to the start menu), whose records are no refused start's.
      sfs::remove_all(D("BXGYO/BXLGS41"));
      // Made again because the check after the loop calls is_empty, which throws when the folder
      // is missing.
      sfs::create_directories(D("BXGYO/BXLGS41"));
      continue;
    }
    ASSERT_EQ(proc::NamedMutex::Acquire(p.instanceName, first), 0);
    ProgramRun r = Start(name, {std::to_string(p.menuId)});
    EXPECT_EQ(r.exitCode, -1);
    // Guards the reads of the first and last record below, which would be undefined on an empty
    // transcript.
    ASSERT_FALSE(r.transcript.empty());
    // The refusal has to be the very first record, ahead of anything else the program might do.
    // JsonString supplies the quotes around the text, which is why none stand beside it in the raw
    // strings.
    EXPECT_EQ(r.transcript[0], R"({"event":"message","caption":"確認","text":)" +
                                   ui::JsonString(p.instanceMessage) +
                                   R"(,"buttons":"OK","icon":"stop","answer":"OK"})");
    EXPECT_EQ(r.transcript.back(), R"({"event":"exit","code":-1})");
  }
  // The registry is not cleared in the unguarded branch, so this also requires that those programs
  // leave no registry file behind.
  EXPECT_FALSE(sfs::exists(D("BXGYO/KIDOU41/kidoumenu0.txt")));
  EXPECT_TRUE(sfs::is_empty(D("BXGYO/BXLGS41"))) << "a refused start writes nothing";
}

// `runs` settles four expectations at once: whether the refusal is shown, how many log lines there
// are, and whether the registry file exists all follow from it, while the exit code is 0 either
// way.
struct MenuNumberCase {
  std::vector<std::string> args;
  bool runs;
};

TEST_F(ProgramsTest, TheHoldingsCatalogueStartsOnlyWithItsMenuNumber) {
  ASSERT_TRUE(installed);
  // The number is taken from the start of the first argument: "24x" still counts as 24, "x24" does
  // not, and a further argument such as "1" does no harm.
  const MenuNumberCase cases[] = {{{"24", "1"}, true}, {{"24x"}, true}, {{"x24"}, false}, {{}, false}};
  const std::string refusal =
      R"({"event":"message","caption":"bx41siryou","text":"このメニューを単独で起動することはできません！","buttons":"OK","icon":"none","answer":"OK"})";
  for (const MenuNumberCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    // Each case starts with an empty log and no registry file. Without this the second case would
    // count four log lines instead of two, and the refused cases would find the registry of an
    // earlier run.
    sfs::remove_all(D("BXGYO/BXLGS41"));
    sfs::create_directories(D("BXGYO/BXLGS41"));
    sfs::remove(D("BXGYO/KIDOU41/kidoumenu0.txt"));
    ProgramRun r = Start("bx41siryou", c.args);
    // Unlike the refusal of a second instance, which ends with -1, a start without the menu number
    // ends with 0, so the exit code cannot tell the cases apart.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.Has({refusal}), !c.runs);
    EXPECT_EQ(LogLines().size(), c.runs ? 2u : 0u);
    // Existence is tested rather than content, because a completed run leaves the file in place
    // but empty, and Registry() would give "" in both situations.
    EXPECT_EQ(sfs::exists(D("BXGYO/KIDOU41/kidoumenu0.txt")), c.runs);
  }
}

TEST_F(ProgramsTest, AStartAndACloseLeaveTheTwoRecordsAndAnEmptyRegistry) {
  ASSERT_TRUE(installed);
  ProgramRun r = Start("bx41siryou", {"24"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(LogRecords(), (std::vector<std::string>{"24,103,002,メニュー起動,24", "24,105,003,メニュー終了,－"}));
  ASSERT_EQ(LogLines().size(), 2u);
  // In CP932 the bytes 81 7C are the fullwidth hyphen-minus that appears as － in the decoded
  // record above. Searching the raw line pins the stored encoding too. The index is covered by the
  // size assertion just before.
  EXPECT_NE(LogLines()[1].find(",\x81\x7C,"), std::string::npos) << "the detail as 81 7C";
  EXPECT_EQ(Registry(), "");
}

TEST_F(ProgramsTest, TheRegistryHoldsTheEntryWhileTheProgramRunsAndIsEmptyAfter) {
  ASSERT_TRUE(installed);
  // The program stays open, waiting for the go, while the registry is looked at.
  const sfs::path go = root / "go";
  Running running = Launch("bx41siryou", {"24"}, {"waitfor " + go.string()});
  // The wait ends on the expected entry or on the death of the program, so an early crash does not
  // use up the whole timeout. The Alive check after it then turns that second way out into a
  // failure.
  bool seen = testkit::WaitUntil([&] {
    return text::ToUtf8(text::FromCp932(Registry())) == "24,蔵書目録資料\r\n" || !Alive(running.pid);
  }) && Alive(running.pid);
  // Released before any expectation is looked at, so the program can go on and be collected
  // whether or not the entry was seen.
  Release(go);
  ProgramRun r = Finish(running);
  EXPECT_FALSE(r.Has({R"("event":"error")"}));
  EXPECT_TRUE(seen) << "the entry while it ran";
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Registry(), "");
  EXPECT_EQ(LogRecords(), (std::vector<std::string>{"24,103,002,メニュー起動,24", "24,105,003,メニュー終了,－"}));
}

TEST_F(ProgramsTest, ASecondStartWhileTheFirstRunsIsRefused) {
  ASSERT_TRUE(installed);
  // The first waits for the go until the second has been refused.
  const sfs::path go = root / "go";
  Running first = Launch("bx41siryou", {"24"}, {"waitfor " + go.string()});
  // Registered: past its guard and its start-up.
  bool running = testkit::WaitUntil([&] { return !Registry().empty() || !Alive(first.pid); }) && Alive(first.pid);
  // The assertion below leaves the test at once. Without the release here, a first program that is
  // still alive would be left waiting for a file that nobody makes.
  if (!running) Release(go);
  ASSERT_TRUE(running);
  ProgramRun second = Start("bx41siryou", {"24"});
  // Shows that the refusal came while the first instance was really running, and not from
  // something left behind by a finished one.
  EXPECT_TRUE(Alive(first.pid)) << "the first ran all through the second";
  Release(go);
  ProgramRun one = Finish(first);
  EXPECT_FALSE(one.Has({R"("event":"error")"}));
  EXPECT_EQ(second.exitCode, -1);
  EXPECT_TRUE(second.Has({R"("caption":"確認","text":"既に起動しています！\nタスクバーを確認して下さい。","buttons":"OK","icon":"stop")"}));
  EXPECT_EQ(one.exitCode, 0);
  // One start and one close record. The refused program adds nothing, or there would be three or
  // more.
  EXPECT_EQ(LogRecords().size(), 2u) << "only the first run's records";
}

TEST_F(ProgramsTest, UnguardedProgramsRunSideBySide) {
  ASSERT_TRUE(installed);
  for (const char* program : {"bx41notice", "bx41syosiconvert32"}) {
    SCOPED_TRACE(program);
    // One go file per program. With a shared name, the file made for the first program would
    // already be there for the second, whose wait would end at once and leave no overlap to test.
    const sfs::path go = root / (std::string("go_") + program);
    Running first = Launch(program, {}, {"waitfor " + go.string()});
    // Start runs the second instance to its end while the first is still held by its script, so
    // the Alive check below proves that both were running together.
    ProgramRun second = Start(program, {});
    // The first cannot end before the go: the two runs overlapped.
    EXPECT_TRUE(Alive(first.pid));
    Release(go);
    ProgramRun one = Finish(first);
    EXPECT_FALSE(one.Has({R"("event":"error")"}));
    for (const ProgramRun* r : {&one, &second}) {
      EXPECT_EQ(r->exitCode, 0);
      EXPECT_FALSE(r->Has({"既に起動しています"}));
    }
  }
}

TEST_F(ProgramsTest, AProgramStartedByAnotherRunsItsOwnScriptOrNone) {
  ASSERT_TRUE(installed);
  // No script of its own: the holdings catalogue closes at once instead of
  // replaying the launcher's click.
  ProgramRun r = Start("bx41kantan", {"9"}, {"click TMainForm.B24"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"wait","program":"bx41siryou.exe","args":"24"})"}));
  EXPECT_FALSE(r.Has({R"("event":"error")"}));
  EXPECT_EQ(LogRecords().size(), 2u);
  // With its own script, the child shows its version box.
  std::string own = ScriptFile("siryou.txt", {"menu TMainForm.N26"});
  // The program name after BX41_UI_SCRIPT_ directs the script to the child alone, while the
  // launcher still replays the click passed as its own script.
  r = Start("bx41kantan", {"9"}, {"click TMainForm.B24"}, {"BX41_UI_SCRIPT_bx41siryou=" + own});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({R"("text":"Bld.042 2019/08/26\nBibriumV4.1 bx41siryou.exe)"}));
  EXPECT_FALSE(r.Has({R"("event":"error")"}));
  // The log was not cleared between the two runs: two records from the first child and two from
  // this one.
  EXPECT_EQ(LogRecords().size(), 4u);
}

// One start of a program with a script, and what it must leave behind. `records` is compared
// whole, so an extra or reordered log line fails the case as well.
struct CommandCase {
  const char* program;
  std::vector<std::string> args, script;
  std::string shown;                 // a fragment of the transcript
  std::vector<std::string> records;  // the day's log after the run
};

TEST_F(ProgramsTest, TheVersionAndDownloadCommandsOfWholePrograms) {
  ASSERT_TRUE(installed);
  const CommandCase cases[] = {
      {"bx41ninsyou", {"59"}, {"click TMainForm.Lhelp", "click TMainForm.Bversion"},
       R"("text":"Bld.018 2019/07/19\nBibriumV4.1 bx41ninsyou.exe\n)",
       {"59,103,002,メニュー起動,59", "59,105,006,メニュー終了,－"}},
      // The data restore's version item is its own N5.
      {"bx41restore", {"41"}, {"menu TMainForm.N5"}, R"("text":"Bld.016 2019/07/19\nBibriumV4.1 bx41restr.exe\n)",
       {"41,103,002,メニュー起動,41", "41,105,002,メニュー終了,－"}},
      {"bx41ninsyou", {"59"}, {"click TMainForm.Lhelp", "click TMainForm.Bdownload", "answer No"},
       R"("caption":"更新の確認","text":"このメニューは最新版です。Webからダウンロードしますか?","buttons":"YesNo","icon":"question","answer":"No")",
       {"59,103,002,メニュー起動,59", "59,105,006,メニュー終了,－"}},
      // Yes: the record, the address, and the normal close.
      {"bx41siryou", {"24"}, {"menu TMainForm.N23", "answer Yes"},
       "UPDATE-OPEN",
       {"24,103,002,メニュー起動,24", "24,106,215,メニューアップデート実行,bx41siryou.exe",
        "24,105,003,メニュー終了,－"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.script[0]);
    // Clears the log, because each case lists the complete records of its own run.
    sfs::remove_all(D("BXGYO/BXLGS41"));
    sfs::create_directories(D("BXGYO/BXLGS41"));
    ProgramRun r = Start(c.program, c.args, c.script);
    EXPECT_EQ(r.exitCode, 0);
    // "UPDATE-OPEN" is a marker and not transcript text: it is exchanged here for UpdateOpen(),
    // whose address depends on the web host of the drive.
    EXPECT_TRUE(r.Has({c.shown == "UPDATE-OPEN" ? UpdateOpen() : c.shown}));
    EXPECT_FALSE(r.Has({R"("event":"error")"}));
    EXPECT_EQ(LogRecords(), c.records);
    EXPECT_EQ(Registry(), "");
  }
}

TEST_F(ProgramsTest, AutoUpdateOffSkipsTheBuildList) {
  ASSERT_TRUE(installed);
  // The list offers build 99 for menu 24, well above the program's own Bld.042. A list naming 43
  // brings up the offer in the tests below, so the silence here comes from the settings file
  // written next.
  WriteCp932(D("BX41/Menu/bx41bldlist.txt"), u"24,99\r\n");
  WriteCp932(D("BXGYO/BXI/bxsysenv41.txt"), u"3,0,5\r\n7,0\r\n9,1\r\n10,0\r\n");
  ProgramRun r = Start("bx41siryou", {"24"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Has({"更新の確認"}));
  EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(ProgramsTest, ANewerBuildAnsweredNoGoesOnWithNothingLoggedForTheOffer) {
  ASSERT_TRUE(installed);
  // 43 is one above the program's own build, 042, the smallest step that counts as newer.
  WriteCp932(D("BX41/Menu/bx41bldlist.txt"), u"24,43\r\n");
  ProgramRun r = Start("bx41siryou", {"24"}, {"answer No"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({R"("caption":"更新の確認","text":"このメニューは最新版ではありません。\nWebからダウンロードしますか?","buttons":"YesNo","icon":"question","answer":"No")"}));
  EXPECT_FALSE(r.Has({R"("event":"open")"}));
  // The same two records as a plain start and close, so the declined offer leaves no trace in the
  // log.
  EXPECT_EQ(LogRecords(), (std::vector<std::string>{"24,103,002,メニュー起動,24", "24,105,003,メニュー終了,－"}));
  EXPECT_EQ(Registry(), "");
}

TEST_F(ProgramsTest, ANewerBuildAnsweredYesOpensTheDownloadAndEndsWithoutTheClose) {
  ASSERT_TRUE(installed);
  WriteCp932(D("BX41/Menu/bx41bldlist.txt"), u"24,43\r\n");
  ProgramRun r = Start("bx41siryou", {"24"}, {"answer Yes"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({R"("answer":"Yes")"}));
  // The C++ literal holds two backslashes, which is how JSON writes the single one of the path
  // BX41\Bin in the transcript.
  EXPECT_TRUE(r.Has({"BX41\\\\Bin フォルダーに保存して下さい。"}));
  EXPECT_TRUE(r.Has({UpdateOpen()}));
  // A download accepted at the start is logged with 104, while the one asked for from the menu has
  // 106. No 105 close record follows here, which is what tells this ending from the normal close.
  EXPECT_EQ(LogRecords(), (std::vector<std::string>{"24,103,002,メニュー起動,24",
                                                    "24,104,215,メニューアップデート実行,bx41siryou.exe"}));
  // The entry made at start stays: no close step ran.
  EXPECT_EQ(text::ToUtf8(text::FromCp932(Registry())), "24,蔵書目録資料\r\n");
}

TEST_F(ProgramsTest, AHeadlessProgramRecordsWhatItOpensAndStartsNoOpener) {
  ASSERT_TRUE(installed);
  // A desktop opener that would leave a mark, first on the PATH.
  sfs::path fakeBin = root / "fakebin", mark = root / "opened";
  sfs::create_directories(fakeBin);
  {
    std::ofstream opener(fakeBin / "xdg-open");
    opener << "#!/bin/sh\necho \"$1\" > " << mark.string() << "\n";
  }
  sfs::permissions(fakeBin / "xdg-open", sfs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string onPath = "PATH=" + fakeBin.string() + ":" + (path ? path : "/usr/bin:/bin");
  WriteCp932(D("BX41/Menu/bx41bldlist.txt"), u"24,43\r\n");
  struct Case {
    const char* name;
    std::string opener;  // BX41_OPENER
    bool opens;
  };
  const Case cases[] = {
      {"no opener named", "BX41_OPENER=", false},
      {"the opener named", "BX41_OPENER=" + (fakeBin / "xdg-open").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sfs::remove(mark);
    // The program and whatever it starts inherit the writing end of a
    // pipe; it reads as closed once they have all ended, the opener (started
    // without waiting) included.
    int held[2];
    // Descriptors from pipe() have no close-on-exec flag, so they pass through to the launched
    // program and on to its children.
    ASSERT_EQ(pipe(held), 0);
    Running running = Launch("bx41siryou", {"24"}, {"answer Yes"}, {c.opener, onPath});
    // The test's own copy of the writing end has to go, and only after the launch that hands it
    // down. While it stayed open the pipe would never read as closed.
    close(held[1]);
    ProgramRun r = Finish(running);
    bool allEnded = testkit::WaitUntil([&] {
      // The zero timeout keeps one check from blocking. Once the last writer is gone, poll reports
      // the hang-up and read gives 0; bytes that arrive earlier are read away and the waiting goes
      // on.
      pollfd p{held[0], POLLIN, 0};
      char buf[64];
      return poll(&p, 1, 0) > 0 && read(held[0], buf, sizeof buf) == 0;
    });
    close(held[0]);
    EXPECT_TRUE(allEnded);
    EXPECT_TRUE(r.Has({UpdateOpen()}));
    // Looked at after all holders of the pipe have ended, so a slow opener has had time to write
    // its mark and an absent mark means that it was not started.
    EXPECT_EQ(sfs::exists(mark), c.opens);
  }
}

TEST_F(ProgramsTest, TheStampsAreInTheProgramFiles) {
  ASSERT_TRUE(installed);
  std::string siryou = ReadAll(D("BX41/Bin/bx41siryou"));
  EXPECT_TRUE(Contains(siryou, "BBLD1042,2019/08/26$"));
  EXPECT_TRUE(Contains(siryou, "BBLD2042,2019/08/26$"));
  EXPECT_FALSE(Contains(siryou, "BBLD1054")) << "no other program's stamp";
  // Every program: its own first stamp (when it has one) and its version text.
  for (const runtime::ProgramProfile& p : runtime::AllProfiles()) {
    SCOPED_TRACE(text::ToUtf8(p.program));
    std::string file = ReadAll(D("BX41/Bin/" + text::ToUtf8(p.program)));
    // ReadAll gives "" for a missing file, so this catches a program that was not installed before
    // the searches below run on nothing.
    ASSERT_FALSE(file.empty());
    if (!p.stamp.empty()) {
      EXPECT_TRUE(Contains(file, text::ToUtf8(p.stamp)));
      // For a first stamp such as BBLD1042,2019/08/26$, substr(5, 3) picks out 042 and the text
      // looked for is BBLD2042. A stamp shorter than five characters would make substr throw.
      EXPECT_TRUE(Contains(file, "BBLD2" + text::ToUtf8(p.stamp.substr(5, 3))));
    } else {
      EXPECT_FALSE(Contains(file, "BBLD")) << "the version text serves";
    }
    EXPECT_TRUE(Contains(file, text::ToUtf8(p.versionLine)));
  }
}

TEST_F(ProgramsTest, TheLauncherStandInRecordsItsStartAndReachesAMenuProgram) {
  ASSERT_TRUE(installed);
  ProgramRun r = Start("bx41category", {"9"}, {"click TMainForm.B24"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.transcript.empty());
  EXPECT_EQ(r.transcript[0], R"({"event":"standin","program":"bx41category","args":"9"})");
  EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"wait","program":"bx41siryou.exe","args":"24"})"}));
  EXPECT_EQ(LogRecords().size(), 2u) << "the holdings catalogue ran and closed";
}

// scripts/run on the programs of this build, in a demo folder of the test.
class RunScriptTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep test processes running side by side out of each
  // other's folders. What an earlier process with the same id left there is removed first.
  RunScriptTest()
      : root(sfs::temp_directory_path() / ("bx41_run_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    sfs::remove_all(root);
    sfs::create_directories(root / "run");
    sfs::create_directories(root / "caller");
    // This folder serves as XDG_RUNTIME_DIR, which is expected to be accessible to its owner
    // alone; owner_all replaces the default mode with 0700.
    sfs::permissions(root / "run", sfs::perms::owner_all);
  }
  ~RunScriptTest() override {
    std::error_code ec;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    sfs::remove_all(root, ec);
  }
  // The exit code of `scripts/run ARGS` started from root/caller; `env` are
  // "NAME=value" entries put before the command. The programs of this build
  // are used unless `env` names another build folder and no skip.
  int Run(const std::string& env, const std::string& args = "") const {
    // The order matters: the inherited settings are dropped first, then the defaults are set, then
    // `env` follows, so a repeated name such as BX41_SKIP_BUILD=0 overrides the default of 1.
    // `env` and `args` reach the shell unquoted, and a value with special characters must bring
    // its own quotes. Input comes from /dev/null, so nothing can wait on a terminal.
    std::string cmd = "cd '" + (root / "caller").string() +
                      "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u BX41_UI -u BX41_UI_SCRIPT"
                      " -u BX41_UI_TRANSCRIPT -u BX41_SKIP_BUILD -u BX41_BUILD BX41_SKIP_BUILD=1 BX41_DEMO='" +
                      (root / "demo").string() + "' BX41_BUILD='" + sfs::path(BinDir()).parent_path().string() +
                      "' XDG_RUNTIME_DIR='" + (root / "run").string() + "' HOME='" + (root / "home").string() +
                      "' XDG_CONFIG_HOME='" + (root / "home/.config").string() + "' " + env + " '" + SourceDir() +
                      "/scripts/run' " + args + " >'" + (root / "out.txt").string() + "' 2>'" +
                      (root / "err.txt").string() + "' </dev/null";
    int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code. An end by signal, which has no exit code,
    // is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Holds the messages of the latest Run, since each one writes the file anew.
  std::string Err() const { return ReadAll(root / "err.txt"); }
  sfs::path root;
};

TEST_F(RunScriptTest, WhatCannotBeShownIsSaidAtOnceBeforeAnyBuild) {
  // A build folder of its own with the build not skipped: nothing may be
  // configured or built in it before the message.
  const std::string fresh = "BX41_SKIP_BUILD=0 BX41_BUILD='" + (root / "build").string() + "'";
  // `said` lists fragments that must all turn up in the error output. The defaults describe the
  // common case: no arguments and exit code 1.
  struct Case {
    const char* name;
    std::string env;
    std::vector<std::string> said;
    std::string args = "";
    int exitCode = 1;
  };
  // Fragments that end in \n pin the end of the suggested command, so nothing may follow the
  // program and its arguments. The last case has no script off screen either, yet expects the
  // message about the name and code 2: the name is judged first.
  const Case cases[] = {
      {"no display", fresh, {"there is no display", "BX41_UI=headless", "xvfb-run -a scripts/run bx41start\n"}},
      {"no display, a program and its arguments", fresh,
       {"xvfb-run -a scripts/run bx41siryou 24\n", "BX41_UI_TRANSCRIPT=out.jsonl scripts/run bx41siryou 24\n"},
       "bx41siryou 24"},
      {"off screen with no script", fresh + " QT_QPA_PLATFORM=offscreen",
       {"off screen (QT_QPA_PLATFORM=offscreen) and no script: nothing would be shown", "BX41_UI_SCRIPT="}},
      {"a name the suite does not know", fresh + " QT_QPA_PLATFORM=offscreen",
       {"run: no program bx41foo on the demo drive; its programs are:", "bx41skensaku", "bx41category"},
       "bx41foo 23", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.env, c.args), c.exitCode);
    for (const std::string& s : c.said) EXPECT_NE(Err().find(s), std::string::npos) << Err();
    EXPECT_FALSE(sfs::exists(root / "build")) << "nothing was configured or built";
    EXPECT_FALSE(sfs::exists(root / "demo")) << "nor the drive laid out";
  }
}

TEST_F(RunScriptTest, TheStartMenuOpensInARealWindowOnTheDemoDriveAndTheDriveIsReused) {
  sfs::path shot = root / "start.png", script = root / "script.txt", transcript = root / "t.jsonl";
  // The temporary stream is closed at the end of the statement, so the script is complete before
  // the run reads it.
  std::ofstream(script) << "screenshot TMainForm " << shot.string() << "\n";
  std::ofstream(root / "close.txt") << "close TMainForm\n";
  // The start menu hands over to the category launcher's stand-in, whose
  // window the script sees; the notices viewer it starts for the demo
  // drive's unread notice closes at once.
  const std::string env = "QT_QPA_PLATFORM=offscreen BX41_UI_SCRIPT='" + script.string() +
                          "' BX41_UI_SCRIPT_bx41category='" + script.string() + "' BX41_UI_SCRIPT_bx41notice='" +
                          (root / "close.txt").string() + "' BX41_UI_TRANSCRIPT='" + transcript.string() + "'";
  ASSERT_EQ(Run(env), 0) << Err();
  ASSERT_TRUE(sfs::exists(shot));
  EXPECT_NE(ReadAll(transcript).find(R"({"event":"standin","program":"bx41category","args":"9"})"),
            std::string::npos)
      << ReadAll(transcript);
  EXPECT_GT(sfs::file_size(shot), 2000u);
  EXPECT_EQ(ReadAll(transcript).find(R"("event":"error")"), std::string::npos) << ReadAll(transcript);
  // A second run keeps what the first left on the drive.
  sfs::path school = root / "demo/D/BXGYO/BXI/school41.txt";
  // Content of the test's own, put where the first run laid out the drive. Laying the drive out
  // again would replace or remove it, and the comparison after the second run would show that.
  std::ofstream(school, std::ios::binary) << "1,9\r\n";
  // Removed so that the picture found at the end can only come from the second run.
  sfs::remove(shot);
  ASSERT_EQ(Run(env), 0) << Err();
  EXPECT_EQ(ReadAll(school), "1,9\r\n");
  EXPECT_TRUE(sfs::exists(shot));
}

TEST_F(RunScriptTest, RelativeScriptAndTranscriptAreTheCallersAndAnUnreadableScriptEndsTheRun) {
  sfs::create_directories(root / "caller/mine");
  std::ofstream(root / "caller/mine/s.txt") << "menu TMainForm.N26\n";
  // Run changes to root/caller first, so the relative names mean files there. They have to keep
  // that meaning even though the program itself lives in another folder.
  ASSERT_EQ(Run("BX41_UI=headless BX41_UI_SCRIPT=mine/s.txt BX41_UI_TRANSCRIPT=mine/t.jsonl", "bx41siryou 24"), 0)
      << Err();
  std::string t = ReadAll(root / "caller/mine/t.jsonl");
  EXPECT_NE(t.find(R"("text":"Bld.042 2019/08/26\nBibriumV4.1 bx41siryou.exe)"), std::string::npos) << t;
  EXPECT_EQ(t.find(R"("event":"error")"), std::string::npos) << t;
  EXPECT_FALSE(sfs::exists(root / "demo/D/BX41/Bin/mine")) << "nothing in the program folder";

  // A script that is not there: its full path, a failing exit, nothing shown.
  sfs::remove_all(root / "demo/D/BXGYO/BXLGS41");
  // The first run left its records here. Emptying the folder lets the last check show that the
  // second start wrote none.
  sfs::create_directories(root / "demo/D/BXGYO/BXLGS41");
  EXPECT_EQ(Run("BX41_UI=headless BX41_UI_SCRIPT=mine/none.txt BX41_UI_TRANSCRIPT=mine/u.jsonl", "bx41siryou 24"), 2);
  const std::string tried = (root / "caller/mine/none.txt").string();
  EXPECT_NE(Err().find("BX41_UI_SCRIPT: cannot read " + tried), std::string::npos) << Err();
  // The whole transcript is compared: the error with the full path, then the exit, and no record
  // of a window or message between them.
  EXPECT_EQ(Lines(ReadAll(root / "caller/mine/u.jsonl")),
            (std::vector<std::string>{R"({"event":"error","text":"cannot read the script )" + tried + R"("})",
                                      R"({"event":"exit","code":2})"}));
  EXPECT_TRUE(sfs::is_empty(root / "demo/D/BXGYO/BXLGS41")) << "the program did not start";
}

TEST_F(RunScriptTest, AnyProgramStartsByNameWithItsArguments) {
  struct Case {
    std::string args;
    std::string version;  // the program's version item
    int exitCode;
    std::string shown;  // a fragment of the transcript or of the error output
  };
  // The version item is called something else in each program, so the script is written per case.
  // The inner quotes in 'bx41../x' are for the shell, as Run passes the arguments on unquoted.
  const Case cases[] = {
      {"bx41system 15", "N11", 0, R"("text":"Bld.026 2019/07/18\nBibriumV4.1 bx41system.exe)"},
      {"bx41notice", "Nversion", 0, R"("text":"Bld.004 2019/03/11\nBibriumV4.1 bx41notice.exe)"},
      {"bx41nosuch", "Nversion", 2, "run: no program bx41nosuch on the demo drive"},
      {"'bx41../x'", "Nversion", 2, "run: not a program name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::ofstream(root / "caller/s.txt") << "menu TMainForm." << c.version << "\n";
    // Takes away the transcript of the case before, so that a run which writes none cannot pass on
    // old text.
    sfs::remove(root / "caller/t.jsonl");
    EXPECT_EQ(Run("BX41_UI=headless BX41_UI_SCRIPT=s.txt BX41_UI_TRANSCRIPT=t.jsonl", c.args), c.exitCode) << Err();
    // A started program is judged by its transcript, a refused name by what the script printed,
    // because then no program ran to write one.
    const std::string seen = c.exitCode == 0 ? ReadAll(root / "caller/t.jsonl") : Err();
    EXPECT_NE(seen.find(c.shown), std::string::npos) << seen;
  }
  // The system settings wrote its start to the demo drive's log.
  EXPECT_FALSE(sfs::is_empty(root / "demo/D/BXGYO/BXLGS41"));
}

// The README's example, as a newcomer would copy it: the script between the
// fences after its mark, run with the command line the README gives.
TEST_F(RunScriptTest, TheReadmeExampleRunsAsWritten) {
  std::vector<std::string> readme = Lines(ReadAll(sfs::path(SourceDir()) / "README.md"));
  std::vector<std::string> script;
  std::string command;
  // `marked` holds from the mark to the closing fence, `inBlock` between the two fences. Fenced
  // blocks without the mark before them are therefore not collected.
  bool inBlock = false, marked = false;
  for (const std::string& l : readme) {
    if (l.find("<!-- example script") != std::string::npos) marked = true;
    else if (marked && l.rfind("```", 0) == 0) {
      // The closing fence clears both flags, so later blocks of the README stay out of the script.
      if (inBlock) marked = inBlock = false;
      else inBlock = true;
    } else if (inBlock) {
      script.push_back(l);
    } else if (command.empty() && l.find("scripts/run") != std::string::npos &&
               l.find("BX41_UI_SCRIPT=version.txt") != std::string::npos) {
      command = l;
    }
  }
  ASSERT_FALSE(script.empty()) << "README: no example script";
  ASSERT_FALSE(command.empty()) << "README: no command with BX41_UI_SCRIPT=version.txt";
  {
    std::ofstream out(root / "caller/version.txt");
    for (const std::string& l : script) out << l << "\n";
  }
  // The command as printed, less its indentation and the path of the script.
  command = command.substr(command.find_first_not_of(" \t"));
  // Splits the printed command around scripts/run: the settings before it become `env`, the rest
  // the arguments, and Run puts the full path of the script in between. The text is sure to be
  // found, as the line was chosen for containing it.
  const size_t at = command.find("scripts/run");
  ASSERT_EQ(Run(command.substr(0, at), command.substr(at + std::string("scripts/run").size())), 0) << Err();
  // The name comes from the README, not from this test: its command has to send the transcript to
  // out.jsonl in the caller's folder, or the text read here is empty.
  const std::string t = ReadAll(root / "caller/out.jsonl");
  EXPECT_NE(t.find(R"("text":"Bld.042 2019/08/26\nBibriumV4.1 bx41siryou.exe)"), std::string::npos) << t;
  EXPECT_EQ(t.find(R"("event":"error")"), std::string::npos) << t;
  EXPECT_NE(t.find(R"({"event":"exit","code":0})"), std::string::npos) << t;
}

}  // namespace
