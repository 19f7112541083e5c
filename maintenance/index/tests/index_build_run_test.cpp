/*
 * Runs IndexBuildRun against a temporary drive and compares what it leaves there: bucket files,
 * the operation log, the run log, the summary and the flag files. The fixture supplies a fake
 * clock, a log, dictionaries and a sink that records what the run would show. A test usually
 * writes catalogue records, takes a run from NewRun, calls Start or BuildKeywordIndex and then
 * reads the drive back. The last parts go further, with a digest over a whole tree and with two
 * builders sharing one tree.
 */
#include "maintenance/index/index_build_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/host_file.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "testkit/two_processes.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

using Lines = std::vector<std::u16string>;

// What the window would have shown.
struct RecordingSink : IndexRunSink {
  void ShowEdits(std::u16string_view s, std::u16string_view e) override { edits = {std::u16string(s), std::u16string(e)}; }
  void RefuseEdit(RunEdit e) override { refused.push_back(e); }
  void ShowLabel(RunLabel l, std::u16string_view t) override {
    labels[static_cast<int>(l)] = std::u16string(t);
    // Called from inside the run, which lets a test change the clock at a chosen point of it.
    if (l == RunLabel::kTaskMessage && onTask) onTask(t);
  }
  void AddLogLine(std::u16string_view line) override { cblog.emplace_back(line); }
  void ShowMessage(std::u16string_view t) override { message = std::u16string(t); }
  void SetBusy(bool b) override { busy.push_back(b); }

  std::pair<std::u16string, std::u16string> edits;
  std::vector<RunEdit> refused;
  // Indexed by the value of RunLabel and holding only the last text shown for each; a sixth label
  // would need a larger array.
  std::u16string labels[5];
  Lines cblog;
  std::u16string message;
  // Keeps the whole sequence, so {true, false} shows that the run went busy once and was released
  // once.
  std::vector<bool> busy;
  std::function<void(std::u16string_view)> onTask;
};

class IndexRunTest : public ::testing::Test {
 protected:
  // The clock stands two seconds before midnight on a leap day, so a test can let a run end on
  // another day and in another month than it began.
  IndexRunTest() {
    text::DateTime start;
    start.year = 2020;
    start.month = 2;
    start.day = 29;
    start.hour = 23;
    start.minute = 59;
    start.second = 58;
    clock_ = std::make_shared<proc::FakeClock>(start);
    proc::SetClock(clock_);
    runtime::LogEnvironment env;
    env.LogLevel = 3;
    env.LogFieldMask = u"0111100";
    // This is the "28" that begins the prefixes the tests look for in the log.
    env.menuText = u"28";
    // Names the log file, 20200229.log, that LogLines reads back.
    env.logDate = u"20200229";
    log_.SetEnvironment(env);
    // The empty files are there for their folders, which the log, the dictionaries and the record
    // files need to exist.
    drive_.WriteBytes(u"D:\\BXGYO\\BXLGS41\\keep", "");
    drive_.WriteBytes(u"D:\\BXGYO\\BXI\\keep", "");
    drive_.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\keep", "");
    drive_.WriteBytes(u"D:\\BXDAT\\ZLDATA41\\keep", "");
    EnsureIndexRoot();
    dictionaries_.Load();
  }
  // The clock is set outside the fixture, so it has to be taken back before the next test.
  ~IndexRunTest() override { proc::SetClock(nullptr); }

  // A fresh run shares the dictionaries, log and sink with the earlier ones of the same test, so
  // what the sink and the log have gathered carries over.
  std::unique_ptr<IndexBuildRun> NewRun() {
    auto run = std::make_unique<IndexBuildRun>(dictionaries_, log_, sink_);
    run->requestShutdown = [] { return -1; };  // never the real one
    return run;
  }
  Lines LogLines() const {
    text::StringList lines;
    lines.LoadFromBytes(drive_.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20200229.log"));
    Lines out;
    // Cuts off the first field, so that lines begin at the menu text. A line without a comma is
    // kept whole, because npos + 1 wraps round to 0.
    for (const std::u16string& line : lines.Lines()) out.push_back(line.substr(line.find(u',') + 1));
    return out;
  }
  Lines FileLines(std::u16string_view path) const {
    text::StringList lines;
    lines.LoadFromBytes(drive_.ReadBytes(path));
    return lines.Lines();
  }
  bool Logged(std::u16string_view prefix) const {
    for (const std::u16string& line : LogLines()) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // Declared first, so it is built before the members below and destroyed after them.
  testkit::TempDrive drive_;
  std::shared_ptr<proc::FakeClock> clock_;
  runtime::OperationLog log_;
  IndexDictionaries dictionaries_;
  RecordingSink sink_;
};

std::vector<std::string> Buckets(const std::filesystem::path& root) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Bucket names have no dot; this leaves out files such as the run log, mkindexlog_2020229.txt,
    // which lies in the same tree.
    if (entry.is_regular_file() && entry.path().filename().string().find('.') == std::string::npos) {
      out.push_back(std::filesystem::relative(entry.path(), root).string());
    }
  }
  // Directory iteration has no fixed order, and both the comparisons and the digest need one.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(IndexRunTest, OneRecordEndToEnd) {
  ASSERT_EQ(runtime::WriteBibRecord(3, u",$v3,$T1ab,$t1ｱｲｳ,$bC,$i4-10-101001-3,$$"), 0);
  ASSERT_EQ(runtime::WriteHoldingRecord(3, u",$v3,$$"), 0);
  IndexRunInputs in;
  in.startText = u"1";
  in.endText = u"3";
  auto run = NewRun();
  ASSERT_EQ(run->Start(in), 0);
  EXPECT_EQ(sink_.labels[static_cast<int>(RunLabel::kRecordCount)], u"1");
  // Counts more than the tree holds: six keys are counted, while the four buckets below have one
  // line each.
  EXPECT_EQ(sink_.labels[static_cast<int>(RunLabel::kKeyCount)], u"6");
  const std::filesystem::path root = drive_.Host(u"\\BXIDX");
  // For the plain keys the path is the first byte, 0 and the second byte: "ab" lies in 97/0/98,
  // "4101010013" in 52/0/49 and "779.8" in 55/0/55.
  EXPECT_EQ(Buckets(root), (std::vector<std::string>{"34/97/36", "52/0/49", "55/0/55", "97/0/98"}));
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\52\\0\\49"), "3,4101010013,1\r\n");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\55\\0\\55"), "3,779.8,1\r\n");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\97\\0\\98"), "3,ab,1\r\n");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXIDX\\34\\97\\36"), testkit::FromHex("33 2C 83 41 83 43 83 45 2C 31 0D 0A"));
}

TEST_F(IndexRunTest, RunLogAndSummary) {
  IndexRunInputs in;
  // The numbers are given the wrong way round; the run swaps them, and the edits, the run log and
  // the summary all show 1 to 3.
  in.startText = u"3";
  in.endText = u"1";
  in.select = true;
  in.items.on.fill(false);
  in.items.Set(kItemTitle, true);
  in.items.Set(kItemIsbn, true);
  in.tankanzi = true;
  in.shutdown = true;
  // Moves the clock to 00:00:03 on 1 March when the closing message appears. The end time in the
  // logs must follow it, while the date and the file name stay those of the start, 29 February.
  sink_.onTask = [this](std::u16string_view task) {
    if (task == u"インデックス再構築を終了しました。") {
      text::DateTime end = clock_->Now();
      end.day = 1;
      end.month = 3;
      end.hour = 0;
      end.minute = 0;
      end.second = 3;
      clock_->Set(end);
    }
  };
  auto run = NewRun();
  ASSERT_EQ(run->Start(in), 0);
  EXPECT_EQ(sink_.edits, (std::pair<std::u16string, std::u16string>{u"1", u"3"}));
  EXPECT_EQ(drive_.ReadBytes(kIndexBuildFlagsFile), "1,0,0\r\n");
  // The date in this name has no padding, 2020229, unlike the 20200229 of the operation log.
  EXPECT_EQ(FileLines(u"\\BXIDX\\mkindexlog_2020229.txt"),
            (Lines{u"2020/2/29", u"開始番号：1", u"終了番号：3", u"項目を指定してインデックスを作成", u"　タイトル",
                   u"　ISBN(JAN)", u"単漢字のインデックスを作成する", u"終了後シャットダウンする",
                   u"開始時刻：23:59:58", u"終了時刻：00:00:03", u"処理資料数：0", u"作成インデックス数：0"}));
  EXPECT_EQ(FileLines(kSummaryFile),
            (Lines{u"インデックス構築・開始時刻//23:59:58", u"インデックス構築・終了時刻//00:00:03",
                   u"インデックス構築・開始番号//1", u"インデックス構築・終了番号//3",
                   u"インデックス構築・初期化実行//無効", u"インデックス構築・範囲指定//有効",
                   u"インデックス構築・シャットダウン//有効", u"インデックス構築・全国初期化実行//無効",
                   u"インデックス構築・作成インデックス//0", u"インデックス構築・処理資料//0",
                   u"インデックス構築・ログ数//0"}));
  EXPECT_TRUE(Logged(u"28,004,008,インデックス再構築,1/3,"));
  for (int event = 114; event <= 126; ++event) EXPECT_TRUE(Logged(u"28," + text::IntToText(event) + u",")) << event;
  EXPECT_TRUE(drive_.Exists(kShutdownRejectedKanjiFile));
  EXPECT_EQ(drive_.ReadBytes(kShutdownRejectedKanjiFile), "");
  // The stub from NewRun answers the shutdown request with -1, and that refusal is what produces
  // this message and the empty file above.
  EXPECT_EQ(sink_.message, u"Error ExitWindowEx");
  EXPECT_EQ(sink_.busy, (std::vector<bool>{true, false}));
}

TEST_F(IndexRunTest, BlocksAndSkips) {
  // Block 1 missing; block 2 without its holdings file at first.
  ASSERT_EQ(runtime::WriteBibRecord(2001, u",$v2001,$T1未登録資料,$$"), 0);
  IndexRunInputs in;
  in.startText = u"1999";
  in.endText = u"2001";
  // A block that cannot be opened is logged and passed over; the run itself still returns 0.
  ASSERT_EQ(NewRun()->Start(in), 0);
  EXPECT_TRUE(Logged(u"28,004,008,ファイルオープンエラー,\\BXDAT\\ZLDATA41\\LSYOSIn2,"));
  EXPECT_EQ(LogLines().size(), 2u + 12u);  // the run's record, the open error, the summary's

  // Gives block 2 its holdings file, so the second run gets as far as record 2001 and reports it
  // in the log window.
  ASSERT_EQ(runtime::WriteHoldingRecord(2001, u",$v2001,$$"), 0);
  auto run = NewRun();
  ASSERT_EQ(run->Start(in), 0);
  EXPECT_EQ(sink_.cblog, (Lines{u"未登録資料（中止）：2001"}));
  EXPECT_EQ(FileLines(kSummaryFile).back(), u"インデックス構築・ログ数//1");

  // An end of 2000 stops after slot 999 of block 1.
  ASSERT_EQ(runtime::WriteBibRecord(1000, u",$v1000,$T1本棚,$$"), 0);
  ASSERT_EQ(runtime::WriteHoldingRecord(1000, u",$v1000,$$"), 0);
  ASSERT_EQ(runtime::WriteBibRecord(1001, u",$v1001,$T1書架,$$"), 0);
  ASSERT_EQ(runtime::WriteHoldingRecord(1001, u",$v1001,$$"), 0);
  // Both ends are inclusive, so 1000 to 1000 takes one record. Record 1001 is there to show a run
  // that goes too far.
  in.startText = u"1000";
  in.endText = u"1000";
  run = NewRun();
  ASSERT_EQ(run->Start(in), 0);
  EXPECT_EQ(run->RecordCount(), 1);
}

// FNV-1a over each bucket's path and bytes in path order: two trees with
// the same digest are the same tree.
uint64_t TreeDigest(const std::filesystem::path& root) {
  uint64_t h = 14695981039346656037ULL;
  auto mix = [&h](std::string_view s) {
    // The cast keeps a byte above 0x7F from being sign-extended where char is signed, which would
    // change the digest.
    for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    // Closes each string, so that moving a byte from the end of a path to the start of the
    // contents changes the digest.
    h = (h ^ 0xFF) * 1099511628211ULL;
  };
  for (const std::string& bucket : Buckets(root)) {
    mix(bucket);
    std::string bytes;
    std::ifstream in(root / bucket, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    mix(bytes);
  }
  return h;
}

// A small catalogue over every kind of key (titles and readings in kanji,
// kana, half-width kana and Latin, authors and their readings, series,
// classes, ISBNs, dates, ledger numbers, free text with dictionary words)
// builds the same tree run after run, and the tree it always built: a
// change in how keys are made that changes a single byte shows here.
TEST_F(IndexRunTest, TheBuildGivesTheSameTreeEveryTime) {
  // The seed and the order of the pick calls are part of the expected digest: one call added or
  // moved changes the values drawn after it.
  uint32_t seed = 20261216;
  auto pick = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low eight bits are dropped because they repeat after short periods in a generator of
    // this kind.
    return (seed >> 8) % n;
  };
  const std::u16string kanji = u"本棚図書館海辺山川花鳥風月春夏秋冬日本語学校";
  const std::u16string kana = u"アイウエオカキクケコサシスセソタチツテトーンガギ";
  const std::u16string hira = u"のとをにはがでもや";
  // Draws a length from lo to hi, both included, and then one character at a time. With lo at 0
  // the word may be empty.
  auto word = [&](const std::u16string& from, int lo, int hi) {
    std::u16string w;
    for (int k = lo + static_cast<int>(pick(static_cast<uint32_t>(hi - lo + 1))); k > 0; --k) {
      w += from[pick(static_cast<uint32_t>(from.size()))];
    }
    return w;
  };
  auto save = [&](std::u16string_view path, std::u16string_view text) {
    drive_.WriteBytes(u"D:" + std::u16string(path), text::ToCp932(text));
  };
  // Apart from 圖, the entries are spelt with characters from the pools above, so the random titles
  // and contents can contain them.
  save(u"\\BXGYO\\BXI\\kanatango_zisyo.txt", u"アイウ,カキ\r\nサシス\r\nトーン\r\n");
  save(u"\\BXGYO\\BXI\\del_zisyo.txt", u"の,と\r\nを\r\n海辺\r\n");
  save(u"\\BXGYO\\BXI\\hukugougo_zisyo.txt", u"図書館/図書/館,日本語/日本/語\r\n");
  save(u"\\BXGYO\\BXI\\izitai_zisyo.txt", u"図,圖\r\n");
  save(u"\\BXGYO\\BXI\\tankanji_zisyo.txt", u"本\r\n花\r\n");
  // The fixture loaded the dictionaries before these files were written, so they are loaded again.
  dictionaries_.Load();
  // Steps of 1 to 12 leave gaps in the numbers, and going past 1000 brings in a second block.
  for (int32_t n = 1; n <= 1100; n += 1 + static_cast<int32_t>(pick(12))) {
    std::u16string title = word(kanji, 1, 4) + word(hira, 0, 1) + word(kana, 0, 5);
    if (n % 7 == 0) title += u"ABC" + text::IntToText(n % 50) + u"年";
    std::u16string reading = word(kana, 2, 8);
    // Replaces a word already drawn, so the numbers drawn for the rest of the catalogue do not
    // depend on this branch.
    if (n % 5 == 0) reading = u"ｱｲｳｴｵｶﾞｷﾞ";
    std::u16string record = u",$v" + text::IntToText(n) + u",$T1" + title + u",$t1" + reading + u",$A1" +
                            word(kanji, 1, 2) + u"／" + word(kanji, 1, 2) + u",$a1" + word(kana, 2, 3) + u"　" +
                            word(kana, 2, 3);
    if (n % 3 == 0) record += u",$T2" + word(kanji, 2, 3) + u",$S" + word(kanji, 2, 4) + u",$s" + word(kana, 3, 6);
    if (n % 4 == 0) record += u",$A2Smith John,$a2スミス　ジョン";
    record += u",$K" + word(kanji, 2, 3) + u",$N" + word(kanji, 3, 9) + word(hira, 1, 1) + word(kana, 2, 4) +
              u",$b" + (n % 10 == 0 ? u"K" : u"") + text::IntToText(100 + pick(800)) + u",$i978-4-" +
              text::IntToText(1000 + pick(9000)) + u"-" + text::IntToText(1000 + pick(9000)) + u"-" +
              text::IntToText(pick(10)) + u",$J" + u"Original Title" + u",$$";
    ASSERT_EQ(runtime::WriteBibRecord(n, record), 0);
    // Dates come in two forms: record 14 gets 2020/4/15 and record 7 gets 2020-12-8.
    std::u16string local = u",$v" + text::IntToText(n) + u",$G" + text::IntToText(n * 7) + u",$u2020" +
                           (n % 2 == 0 ? u"/4/" : u"-12-") + text::IntToText(1 + n % 28);
    ASSERT_EQ(runtime::WriteHoldingRecord(n, local + u",$$"), 0);
  }
  const std::filesystem::path root = drive_.Host(runtime::kIndexRoot);
  uint64_t digests[2] = {};
  for (uint64_t& digest : digests) {
    // Each pass starts from an emptied tree; lines left from the first would otherwise be part of
    // the second digest.
    ASSERT_EQ(ClearIndexTree(log_), 0);
    EnsureIndexRoot();
    auto run = NewRun();
    run->BuildKeywordIndex(1, 1100, true);
    // Keeps the digests from agreeing merely because hardly anything was built.
    EXPECT_GT(run->KeyCount(), 1500);
    digest = TreeDigest(root);
  }
  EXPECT_EQ(digests[0], digests[1]);
  // A change that is meant to alter the keys needs a new constant here; on failure the digest
  // found is printed in hex.
  EXPECT_EQ(digests[0], 0x1012fda04392fa6bULL) << std::hex << digests[0];
}

TEST_F(IndexRunTest, ConverterMarker) {
  IndexRunInputs in;
  in.startText = u"1";
  in.endText = u"x";
  in.converterMode = true;
  in.initial = true;
  // Differs from the "1,0,0" that a run writes in the test above, so a refused start that touched
  // the file would show.
  drive_.WriteBytes(kIndexBuildFlagsFile, "0,1,0\r\n");
  EXPECT_EQ(NewRun()->Start(in), -1);
  // Start takes the inputs by reference and empties the end it refused, so the test has to fill it
  // in again before the second start.
  EXPECT_EQ(in.endText, u"");
  EXPECT_EQ(sink_.refused, (std::vector<RunEdit>{RunEdit::kEnd}));
  // The refusal comes before anything is written: no marker, no log record, no run log, and the
  // flags unchanged.
  EXPECT_FALSE(drive_.Exists(kConverterMarkerFile));
  EXPECT_FALSE(Logged(u"28,111,"));
  EXPECT_FALSE(drive_.Exists(u"\\BXIDX\\mkindexlog_2020229.txt"));
  EXPECT_EQ(drive_.ReadBytes(kIndexBuildFlagsFile), "0,1,0\r\n");

  in.endText = u"3";
  EXPECT_EQ(NewRun()->Start(in), 0);
  EXPECT_EQ(drive_.ReadBytes(kConverterMarkerFile), "2020/2/29\r\n");
  EXPECT_TRUE(Logged(u"28,111,005,,,"));
  EXPECT_TRUE(drive_.Exists(u"\\BXIDX\\mkindexlog_2020229.txt"));  // saved again after the clearing
}

TEST_F(IndexRunTest, FailedClearingStopsTheRun) {
  IndexRunInputs in;
  in.startText = u"1";
  in.endText = u"3";
  in.initial = true;
  in.shutdown = true;
  auto run = NewRun();
  // Stands in for the clearing of the tree; Start has to hand back this same -2.
  run->removeTree = [](std::u16string_view) { return -2; };
  EXPECT_EQ(run->Start(in), -2);
  // The sink keeps the last message only, so this also shows that the requested shutdown was not
  // tried afterwards.
  EXPECT_EQ(sink_.message, u"インデックスを初期化できませんでした！");
  EXPECT_TRUE(Logged(u"28,002,008,インデックス初期化失敗,-2,"));
  EXPECT_FALSE(Logged(u"28,004,"));
  EXPECT_FALSE(drive_.Exists(kSummaryFile));
  // The window is released on the failing path too.
  EXPECT_EQ(sink_.busy, (std::vector<bool>{true, false}));
}

// Two terminals build halves of the catalogue into one tree at once on a
// drive whose every flush outlasts the guard's stale time: no line is lost.
TEST_F(IndexRunTest, TwoBuildersOnASlowDriveLoseNoLine) {
  constexpr int32_t kRecords = 48;
  for (int32_t n = 1; n <= kRecords; ++n) {
    // The same title for all the records puts their "ab" lines into one bucket, the one both
    // builders have to rewrite.
    ASSERT_EQ(runtime::WriteBibRecord(n, u",$v" + text::IntToText(n) + u",$T1ab,$t1ｱｲｳ,$bC,$$"), 0);
    ASSERT_EQ(runtime::WriteHoldingRecord(n, u",$v" + text::IntToText(n) + u",$$"), 0);
  }
  // A tree of a quarter of it: each builder rewrites the buckets there.
  ASSERT_EQ(NewRun()->BuildKeywordIndex(1, kRecords / 4, true), 0);
  // The time both see is moved by the test, a step only once each live
  // guard was refreshed: each sync takes 300 ms of it, the guard is stale
  // after 150.
  runtime::SetIndexGuardStaleMs(150);
  auto clock = std::make_shared<proc::SteppedClock>(text::DateTime{2020, 2, 29, 10, 0, 0, 0});
  const int driver = clock->StartDriving(15, 50, {drive_.Host(runtime::kIndexGuardFile).string()});
  testkit::RunTwoAtOnce([&](int child) {
    proc::SetClock(clock);
    // One sync takes twice the stale time, so a guard that is not refreshed during the sync would
    // look abandoned to the other builder.
    fs::host::SetSyncHook([] { proc::TheClock().SleepMs(300); });
    auto run = NewRun();
    run->terminal = child + 1;
    // The first quarter, 1 to 12, is already built. Child 0 takes 13 to 30 and child 1 takes 31 to
    // 48, 18 records each. The split needs kRecords to be a multiple of 8; with 50 the last two
    // would go to neither.
    const int32_t from = kRecords / 4 + 1 + child * (3 * kRecords / 8);
    return run->BuildKeywordIndex(from, from + 3 * kRecords / 8 - 1, true) == 0 ? 0 : 1;
  });
  proc::SteppedClock::StopDriving(driver);
  runtime::SetIndexGuardStaleMs(0);
  // Compared as sets, because the order of the lines in the bucket is not what is tested here.
  std::set<std::string> expected;
  for (int32_t n = 1; n <= kRecords; ++n) expected.insert(std::to_string(n) + ",ab,1");
  std::set<std::string> got;
  const std::string bytes = drive_.ReadBytes(u"\\BXIDX\\97\\0\\98");
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    got.insert(bytes.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_EQ(got, expected);
  // Both builders must have given up the guard by the end.
  EXPECT_FALSE(drive_.Exists(runtime::kIndexGuardFile));
}

}  // namespace
}  // namespace maintenance::index
