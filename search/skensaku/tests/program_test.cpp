// bx41skensaku as a whole process on a drive laid out by
// scripts/install-drive, headless, driven by a script: what it shows and
// logs is read from its transcript and the operation log.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "testkit/program_run.h"

// Runs the real program as a child process against a throwaway drive tree and judges it by what it
// leaves behind. The fixture lays out the tree, and the tests write records into it as encoded
// bytes at fixed offsets. Start spawns the program with a script file and a filtered copy of this
// process's environment, waits for its end and returns the exit code and transcript. Records and
// Files then read the log and the data files from the tree. Every test must first check that the
// layout worked, because nothing else can run without the installed program.
extern "C" char** environ;

namespace {

namespace sfs = std::filesystem;
using testkit::ProgramRun;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A file that is missing or cannot be opened gives an empty string and no error. Put relies on
// this to start a new file, and Start to return no lines when the program wrote no transcript.
std::string ReadAll(const sfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Takes both CRLF and LF endings. Blank lines inside the text are kept, while a final line end
// adds no extra empty line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class SearchProgramTest : public ::testing::Test {
 protected:
  // The process number and the test's name make the folder unique, so tests that run at the same
  // time in separate processes do not share a tree.
  SearchProgramTest()
      : root(sfs::temp_directory_path() /
             ("bx41_skensaku_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Process numbers are reused, so a killed earlier run may have left a folder of the same name;
    // its logs and records would spoil the counts.
    sfs::remove_all(root);
    sfs::create_directories(root / "run");
    // Sets exactly the owner's rights, since the folder is passed as XDG_RUNTIME_DIR, which by its
    // specification belongs to one user alone.
    sfs::permissions(root / "run", sfs::perms::owner_all);
    // A non-empty environment variable wins over the path built in at compile time, so the same
    // test binary can run against another source or program folder.
    const std::string source = Env("BX41_SOURCE").empty() ? BX41_SOURCE_DIR : Env("BX41_SOURCE");
    const std::string bin = Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN");
    // HOME and the configuration folder point into the tree, so what the script stores for a user
    // lands there and goes with it. The quotes keep paths with spaces whole.
    const std::string cmd = "HOME='" + (root / "home").string() + "' XDG_CONFIG_HOME='" +
                            (root / "home/.config").string() + "' /usr/bin/python3 '" + source +
                            "/scripts/install-drive' '" + root.string() + "' '" + bin + "' >/dev/null 2>&1";
    // A script that fails still gives a status of zero or more here; only a shell that could not
    // be started gives -1. The presence of the program therefore decides. The result is kept in a
    // flag because gtest's fatal assertions cannot be used in a constructor.
    installed = std::system(cmd.c_str()) >= 0 && sfs::exists(D("BX41/Bin/bx41skensaku"));
  }
  ~SearchProgramTest() override {
    std::error_code ec;
    // The overload with an error code does not throw for a failed removal, which in a destructor
    // would end the whole test process.
    sfs::remove_all(root, ec);
  }

  sfs::path D(const std::string& rel) const { return root / "D" / rel; }

  // Writes `bytes` at `offset` of a host file, growing it as needed.
  static void Put(const sfs::path& file, size_t offset, const std::string& bytes) {
    // The file is read whole, patched in memory and written back, so bytes outside the patch
    // survive. Gaps are filled with zeros: 40 bytes at offset 80 of a new file give 120 bytes, the
    // first 80 of them zero.
    sfs::create_directories(file.parent_path());
    std::string all = ReadAll(file);
    if (all.size() < offset + bytes.size()) all.resize(offset + bytes.size(), '\0');
    all.replace(offset, bytes.size(), bytes);
    std::ofstream(file, std::ios::binary) << all;
  }
  // Record r in use with its bibliographic text.
  void Record(int32_t r, std::u16string_view text) {
    // PlaceOf turns the number into a block, which picks the file, and a slot, which picks the
    // position in it. The state entry and the bibliographic record share both, but the offset is
    // the slot times 40 bytes in one file and times kBytes in the other.
    const runtime::RecordPlace at = runtime::PlaceOf(r);
    runtime::RecordStateEntry e;
    e.registrationNumber = r;
    e.status = 1;
    std::string state(40, '\0');
    e.Encode(std::span<char, 40>(state.data(), 40));
    Put(D("BXDAT/BXZFLAG41/BXZFLAGn" + std::to_string(at.block)), size_t(at.slot) * 40, state);
    runtime::BibRecord::Units units{};
    // A failed ASSERT leaves only this helper; the calling test goes on, marked as failed.
    ASSERT_EQ(runtime::BibRecord::Build(r, text, units), 0);
    std::string bytes(runtime::BibRecord::kBytes, '\0');
    runtime::BibRecord::Encode(units, std::span<char, runtime::BibRecord::kBytes>(bytes.data(), bytes.size()));
    Put(D("BXDAT/ZBDATA41/BSYOSIn" + std::to_string(at.block)), size_t(at.slot) * bytes.size(), bytes);
  }

  // Runs bx41skensaku with `args` from D:\BX41\Bin with the script; waits
  // (bounded) for its end.
  ProgramRun Start(std::vector<std::string> args, const std::vector<std::string>& script) {
    // Counts across all runs of this process, so a second Start in one test gets its own script
    // and transcript and cannot read the lines of the first.
    static int n = 0;
    const std::string tag = std::to_string(++n);
    const sfs::path scriptFile = root / ("script" + tag + ".txt");
    const sfs::path transcript = root / ("t" + tag + ".jsonl");
    {
      std::ofstream s(scriptFile);
      for (const std::string& l : script) s << l << "\n";
    }
    // The program's whole setup goes in through these variables. The opener is a command that does
    // nothing and succeeds, so opening a document starts no office program, and the web host is on
    // this machine.
    std::vector<std::string> env = {"BX41_UI=headless", "BX41_UI_SCRIPT=" + scriptFile.string(),
                                    "BX41_UI_TRANSCRIPT=" + transcript.string(),
                                    "BX41_DRIVES=" + (root / "drives").string(),
                                    "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                    "BX41_WEB_HOST=http://127.0.0.1:9", "BX41_OPENER=/bin/true"};
    // Copies the caller's environment without its BX41_ variables and its runtime folder.
    // Otherwise a developer's own settings would reach the program, or a name would stand twice
    // with two values.
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("BX41_", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(v);
    }
    // The pointers refer to the strings held in env, so env must not change between here and the
    // spawn. Both pointer arrays must end with a null.
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = "./bx41skensaku";
    std::vector<char*> argv = {program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The change of folder takes place in the child before the program is started, so the relative
    // path "./bx41skensaku" is found in Bin and the test's own working folder stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, D("BX41/Bin").c_str());
    pid_t pid = 0;
    ProgramRun r;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error itself. There is no child to wait for then, so the run goes
    // back without a transcript and the caller's expectations fail on it.
    if (spawned != 0) return r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // With WNOHANG the call returns 0 as long as the child runs, so the loop polls every 20 ms and
    // ends as soon as the child is reaped. After 120 seconds the child is killed, and the second,
    // blocking wait collects it so that no zombie remains.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "bx41skensaku did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit status, so exitCode keeps its initial value. The
    // transcript is read in either case and shows how far the script came.
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.transcript = SplitLines(ReadAll(transcript));
    return r;
  }

  // "menu,event,code,message,detail" of every record so far.
  std::vector<std::string> Records() const {
    // A folder that does not exist yet counts as no records, which lets a test take a count before
    // the first run.
    std::vector<std::string> out;
    if (!sfs::exists(D("BXGYO/BXLGS41"))) return out;
    for (const auto& e : sfs::directory_iterator(D("BXGYO/BXLGS41"))) {
      for (const std::string& l : SplitLines(ReadAll(e.path()))) {
        const std::string utf8 = text::ToUtf8(text::FromCp932(l));
        // Cuts off the first field and the last two, which the tests do not compare. For
        // "a,23,106,002,x,23,b,c" the cut runs from after the first comma to the second last one
        // and leaves "23,106,002,x,23".
        const size_t first = utf8.find(','), lastTwo = utf8.rfind(',', utf8.rfind(',') - 1);
        out.push_back(utf8.substr(first + 1, lastTwo - first - 1));
      }
    }
    return out;
  }
  // Every data file of the drives with its bytes (the program folder's
  // links to the build's programs left out).
  std::map<std::string, std::string> Files() const {
    // The map is sorted by path, so two snapshots compare equal whatever order the folders are
    // listed in.
    std::map<std::string, std::string> out;
    for (const char* drive : {"C", "D"}) {
      for (auto it = sfs::recursive_directory_iterator(root / drive); it != sfs::recursive_directory_iterator(); ++it) {
        if (it->path() == D("BX41/Bin")) {
          // Only stops the descent into this folder; the walk goes on with its neighbours.
          it.disable_recursion_pending();
          continue;
        }
        if (it->is_symlink()) continue;
        if (it->is_regular_file()) out[it->path().string()] = ReadAll(it->path());
      }
    }
    return out;
  }

  sfs::path root;
  bool installed = false;
};

// Both argument lists are logged as menu 23, so leading zeros and a further argument make no
// difference to the start.
TEST_F(SearchProgramTest, StartsByItsMenuNumberAndRefusesAnyOther) {
  ASSERT_TRUE(installed);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"0023"}, {"23", "1"}}) {
    SCOPED_TRACE(args[0]);
    // The log grows over both passes, so each pass looks only at records from this position on:
    // the first new one must be the start and the last one the end.
    const size_t before = Records().size();
    const ProgramRun r = Start(args, {"state TMainForm.Lkenmode", "state TMainForm"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(r.State("Lkenmode", {"ｲﾝﾃﾞｯｸｽ検索/自動区切り/かな単語辞書/複合語辞書/異字体辞書/"}));
    EXPECT_TRUE(r.Has({"\"caption\":\"BibriumV4.1  書誌検索\""}));
    const std::vector<std::string> records = Records();
    ASSERT_GE(records.size(), before + 2);
    EXPECT_EQ(records[before], "23,106,002,メニュー起動,23");
    EXPECT_EQ(records.back(), "23,118,003,メニュー終了,－");
  }

  // Taken after the good starts, when logs and other files already exist. A refused start that
  // added even one log record would change the bytes and fail the comparison.
  const auto files = Files();
  const ProgramRun refused = Start({"2"}, {});
  EXPECT_TRUE(refused.Shown("このメニューを単独で起動することはできません！"));
  EXPECT_EQ(Files(), files) << "a refused start writes nothing";
}

// The number panel, the print and the file of the detail, and the two
// hand-overs, in one run.
TEST_F(SearchProgramTest, TheNumberPanelShowsARecordThatPrintsSavesAndGoesToTheOtherPrograms) {
  ASSERT_TRUE(installed);
  Record(2345, u",$T1銀河鉄道の夜,$A1宮沢　賢治,$v2345");
  Record(2346, u",$A1宮沢　賢治,$v2346");
  {
    std::ofstream(D("BX41/Bin/bx4fpsyosiken.ods"), std::ios::binary) << "template";
    std::ofstream(root / "C/BX41LENV/bxtanmatu.txt", std::ios::binary) << "1,0\r\n9,1\r\n";
  }
  const std::string out = "D:\\out.csv";
  // The typed barcode 9000002345 must lead to record 2345. The "file" line gives the path for the
  // save that the click on Bfile before it asks for, so the two belong together in this order.
  const ProgramRun r = Start({"23"}, {"menu TMainForm.N2",
                                      "set TSyousaiDialog.Etourokubangou 9000002345",
                                      "key TSyousaiDialog.Etourokubangou Enter",
                                      "state TSyousaiDialog.Lznum",
                                      "click TSyousaiDialog.Bprint",
                                      "click TSyousaiDialog.Bfile",
                                      "file " + out,
                                      "click TSyousaiDialog.Bhenkou",
                                      "menu TMainForm.N2",
                                      "set TSyousaiDialog.Etourokubangou 2346",
                                      "key TSyousaiDialog.Etourokubangou Enter",
                                      "click TSyousaiDialog.Bdelsyosi"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors()) << (r.transcript.empty() ? "" : r.transcript.back());
  EXPECT_TRUE(r.State("Lznum", {"2345"}));
  // The transcript is JSON, where a line break is written as a backslash and an n, so the expected
  // text holds those two characters. For the same reason the path of the saved file is expected
  // with its backslash doubled.
  EXPECT_TRUE(r.Shown("Excel/LibreOfficeが開いたら、マクロを実行して下さい。\\n印刷マクロが実行できない場合は、"
                      "Excel/LibreOfficeの\\n設定を変更しなければならない場合があります。"));
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", "BX4fpsyosiken.ods", "\"verb\":\"Open\""}));
  const std::vector<std::string> print = SplitLines(ReadAll(root / "C/BX4FPTMP/syosikensakudata.$$$"));
  ASSERT_FALSE(print.empty());
  // A search from the right that may only start at position 0 is a test for a prefix. The rest of
  // the row is shown on failure but not checked.
  EXPECT_EQ(print[0].rfind("1,0,2345,,", 0), 0u) << print[0];
  EXPECT_TRUE(r.Shown("D:\\\\out.csv に保存しました。"));
  EXPECT_TRUE(sfs::exists(D("out.csv")));
  // The first hand-over passes the number of the record on show, while the second one passes only
  // 26.
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", "bx41ztouroku", "\"args\":\"19 sk 2345\""}));
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", "bx41zhaiki", "\"args\":\"26\""}));
  const std::vector<std::string> records = Records();
  // Looks for a record at any position, so the order of the two calls in the log is not checked.
  auto has = [&](const std::string& rec) { return std::find(records.begin(), records.end(), rec) != records.end(); };
  EXPECT_TRUE(has("23,202,005,Bibriumメニューコール,bx41ztouroku.exe"));
  EXPECT_TRUE(has("23,201,005,Bibriumメニューコール,bx41zhaiki.exe 26"));
}

// Writes bytes to a path below D: given as the programs name it.
void WriteOnD(const sfs::path& d, std::u16string_view winPath, const std::string& bytes) {
  // Drops the leading backslash. Left in, it would become a leading slash, and joining an absolute
  // path to d would discard d and write outside the tree.
  std::string rel = text::ToUtf8(winPath.substr(1));
  std::replace(rel.begin(), rel.end(), '\\', '/');
  const sfs::path file = d / rel;
  sfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(SearchProgramTest, TheKeywordSearchsOutcomesAndItsHistory) {
  ASSERT_TRUE(installed);
  const sfs::path d = root / "D";
  sfs::create_directories(d / "BXRUIGO");  // a synonym tree: no build offered
  // Each line starts with a record number followed by a key, and ends in CRLF in code page 932.
  // The keys of a bucket all begin with the bucket's own two letters.
  auto bucket = [&](std::u16string_view key, std::initializer_list<std::u16string_view> lines) {
    std::string bytes;
    for (std::u16string_view l : lines) bytes += text::ToCp932(l) + "\r\n";
    WriteOnD(d, runtime::BucketPath(key), bytes);
  };
  bucket(u"xy", {u"3,xyz,1", u"3,xy,1", u"8,xy,1", u"12,xyw,1"});
  bucket(u"pq", {u"8,pq,1", u"12,pqr,1"});
  bucket(u"rs", {u"12,rs,1", u"20,rst,1"});
  // Room for records 1 to 20 at 40 bytes each. Record n lies at (n - 1) * 40, so record 12 starts
  // at byte 440. Entries not filled in the loop stay zero.
  std::string states(20 * 40, '\0');
  for (int n : {3, 8, 12, 20}) {
    runtime::RecordStateEntry e;
    e.registrationNumber = n;
    e.status = n == 20 ? 4 : 1;
    e.Encode(std::span<char, 40>(states.data() + (n - 1) * 40, 40));
  }
  WriteOnD(d, runtime::RecordStateFilePath(0), states);
  runtime::HoldingRecord::Units units{};
  ASSERT_EQ(runtime::HoldingRecord::Build(12, runtime::RecordTextBuilder(12).Add(u"T", u"1風の又三郎").Text(), units), 0);
  // The file ends right after record 12, which lies in slot 11; the eleven slots before it are
  // zero.
  std::string holdings(12 * runtime::HoldingRecord::kBytes, '\0');
  runtime::HoldingRecord::Encode(
      units, std::span<char, runtime::HoldingRecord::kBytes>(holdings.data() + 11 * runtime::HoldingRecord::kBytes,
                                                             runtime::HoldingRecord::kBytes));
  WriteOnD(d, runtime::BlockFilePath(runtime::RecordKind::kHolding, 0), holdings);

  // The single hit opens the detail modally, so the script must close it before it can go on with
  // the main window. The last search repeats "abc" unchanged to test the history.
  const ProgramRun r = Start({"23"}, {"set TMainForm.Ekeyword pqr", "key TMainForm.Ekeyword Enter",
                                      "close TSyousaiDialog", "state TMainForm.LBitiran",
                                      "set TMainForm.Ekeyword zz", "key TMainForm.Ekeyword Enter",
                                      "set TMainForm.Ekeyword 川", "key TMainForm.Ekeyword Enter",
                                      "set TMainForm.Ekeyword", "key TMainForm.Ekeyword Enter",
                                      "set TMainForm.Ekeyword Abc", "key TMainForm.Ekeyword Enter",
                                      "set TMainForm.Ekeyword abc", "key TMainForm.Ekeyword Enter",
                                      "key TMainForm.Ekeyword Enter", "state TMainForm.CBrireki"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  // The one hit opens the detail modally.
  EXPECT_EQ(r.Count({"\"event\":\"modal\"", "\"form\":\"TSyousaiDialog\""}), 1);
  // The number is filled up to six digits, and the 1 stored in front of the title is not shown.
  EXPECT_TRUE(r.State("LBitiran", {"100 ,000012,風の又三郎"}));
  // zz and the three searches of Abc / abc find nothing; 川 gives no key;
  // the empty phrase shows nothing.
  EXPECT_EQ(r.Count({"\"event\":\"message\"", "一致するデータは見つかりません！"}), 4);
  EXPECT_EQ(r.Count({"\"event\":\"message\"", "検索語を変更して下さい！"}), 1);
  // Four plus one makes all the messages there are, which proves that the empty phrase raised
  // none.
  EXPECT_EQ(r.Count({"\"event\":\"message\""}), 5);
  // The history keeps the order of entry and includes phrases without a hit or a key. The repeated
  // "abc" stands once, "Abc" and "abc" count as different, and the empty phrase is left out.
  EXPECT_TRUE(r.State("CBrireki", {"\"items\":[\"pqr\",\"zz\",\"川\",\"Abc\",\"abc\"]"}));
}

}  // namespace
