// The converters' window on the headless view, in this process: the steps
// are a recording double and the program starts are recorded, so the
// frame's order, texts, markers and hand-overs are seen without programs.
#include "convert/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include "convert/v32/nothing_found_steps.h"
#include "convert/v4/nothing_found_steps.h"
#include "platform/fs/drive_map.h"
#include "platform/proc/clock.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "runtime/web/build_check.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

namespace sfs = std::filesystem;

// Starts and opens only recorded; `onLaunch` plays the started program.
class RecordingStarts : public ProgramStarts {
 public:
  // Both lists belong to the fixture and are only pointed to from here, so the rows of several
  // Start calls in one test add up in the same place.
  std::vector<std::u16string>* launches;
  std::vector<std::u16string>* opens;
  std::function<int(const runtime::CommandLineRow&)> onLaunch;
  // A row is written as program, command line, "@" and the current directory at the moment of the
  // call, then " from " and the start directory when one is given. It is recorded before onLaunch
  // plays, so a start that fails with -1 is in the list too. Without onLaunch each start returns
  // 0.
  int Launch(const runtime::CommandLineRow& row, const runtime::LaunchRequest& request) override {
    launches->push_back(std::u16string(row.program) + u" " + std::u16string(row.commandLine) + u" @" +
                        fs::CurrentDirectory() + (request.startDirectory.empty() ? u"" : u" from ") +
                        std::u16string(request.startDirectory));
    return onLaunch ? onLaunch(row) : 0;
  }
  int Open(std::u16string_view target, std::u16string_view verb) override {
    opens->push_back(std::u16string(target) + u" " + std::u16string(verb));
    return 0;
  }
};

// The nothing-found steps, with chosen results and a hook per operation.
class V4Double : public v4::NothingFoundSteps {
 public:
  // Keyed by the operation's name as Play gets it. An operation without an entry returns the
  // fallback of its override, so a test sets only the results it cares about.
  std::map<std::string, StepResult> results;
  std::map<std::string, std::function<void(StepContext&)>> hooks;
  std::vector<std::string> calls;
  // The call is recorded first, then the hook runs, and only then is the result looked up. A hook
  // can therefore still change the result of its own call, and one that throws leaves the call in
  // the list but returns nothing.
  StepResult Play(const char* name, StepContext& c, StepResult fallback) {
    calls.push_back(name);
    if (auto h = hooks.find(name); h != hooks.end()) h->second(c);
    auto r = results.find(name);
    return r == results.end() ? fallback : r->second;
  }
  StepResult CountEntryFiles(StepContext& c) override { return Play("CountEntryFiles", c, {0}); }
  StepResult CountNewArrivals(StepContext& c) override { return Play("CountNewArrivals", c, {0}); }
  StepResult CountStudentUsers(StepContext& c) override { return Play("CountStudentUsers", c, {0}); }
  StepResult ConvertBasicData(StepContext& c) override { return Play("ConvertBasicData", c, {0}); }
  StepResult ConvertBibliographicData(StepContext& c) override { return Play("ConvertBibliographicData", c, {0}); }
  // The count is part of the key, so results must be set under "ConvertNewArrivals 1000" and not
  // under the bare name. The fallback of -2 is the answer the form shows as no new arrivals.
  StepResult ConvertNewArrivals(StepContext& c, int32_t k) override {
    return Play(("ConvertNewArrivals " + std::to_string(k)).c_str(), c, {-2});
  }
  StepResult ConvertReregistration(StepContext& c) override { return Play("ConvertReregistration", c, {-2}); }
  StepResult ConvertUsers(StepContext& c) override { return Play("ConvertUsers", c, {0}); }
  StepResult ConvertLendingData(StepContext& c) override { return Play("ConvertLendingData", c, {0}); }
  StepResult ConvertLendingRecords(StepContext& c) override { return Play("ConvertLendingRecords", c, {0}); }
  // The second argument is dropped and does not show in calls, unlike the count of
  // ConvertNewArrivals.
  StepResult ConvertLendingStatistics(StepContext& c, int32_t) override {
    return Play("ConvertLendingStatistics", c, {0});
  }
};

// A view whose pending events are what a person does while a step runs.
class PendingEventsBackend : public ui::HeadlessBackend {
 public:
  std::function<void()> pending;
  void ProcessMessages() override {
    if (pending) {
      // Taken out of the member before it runs: the event may pump messages itself, and would
      // start again inside itself if it still stood there.
      auto p = std::move(pending);
      p();
    }
  }
};

// Each test gets its own temporary drive, a clock that moves only when told to, and a form made by
// Start. Files the form should find must be written before Start, as the readers run while it
// opens.
class ConverterForm : public ::testing::Test {
 protected:
  ConverterForm() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2020, 11, 25, 10, 0, 0, 0})) {
    proc::SetClock(clock);
    for (const char16_t* f : {u"D:\\BXDAT", u"D:\\BXGYO\\BXI", u"D:\\BXIDX"}) sfs::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\kasi_dir_idou.txt", "2020/1/1\r\n");
  }
  // The clock set in the constructor is shared by the whole process, so it is taken back here;
  // otherwise the next test would read the time of this one.
  ~ConverterForm() override { proc::SetClock(nullptr); }

  // Makes a new application and form and drops the former ones, so references and pointers from an
  // earlier call are no longer valid. The v4 pointer is renewed for kV4 only and must not be used
  // after a start with kV32.
  TMainForm& Start(Source source = Source::kV4, std::unique_ptr<ui::HeadlessBackend> backend = nullptr) {
    ConverterParts parts;
    parts.source = source;
    if (source == Source::kV4) {
      auto d = std::make_unique<V4Double>();
      // The plain pointer is kept before the ownership moves into the parts, so that a test can
      // still set results and read calls. The object lives as long as the form.
      v4 = d.get();
      parts.v4 = std::move(d);
    }
    auto starts = std::make_unique<RecordingStarts>();
    starts->launches = &launches;
    starts->opens = &opens;
    recording = starts.get();
    parts.starts = std::move(starts);
    app = std::make_unique<ui::Application>(backend ? std::move(backend) : std::make_unique<ui::HeadlessBackend>());
    form = &app->CreateForm<TMainForm>(std::move(parts));
    form->Show();
    return *form;
  }
  ui::HeadlessBackend& View() { return *ui::Headless(*app); }
  std::vector<std::u16string> LogLines() const { return form->CBlogs.Items().Lines(); }
  // Index of the first log line equal to `line`, -1 when absent.
  int LogAt(std::u16string_view line) const {
    const auto lines = LogLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }
  // Holds the texts of the application's messages since the last Start, oldest first, so back() is
  // the latest message and front() the first.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  // The backup panel lies over the other controls and has to be dismissed before the inspection
  // can be clicked. Call this once per form, since the inspection button is disabled afterwards. A
  // failed ASSERT leaves only this method; the test itself goes on.
  void Prepare() {
    ASSERT_TRUE(form->LbkupNO.UserClick());
    ASSERT_TRUE(form->Bstartkensa.UserClick());
  }

  // Declared before app and so destroyed after it: the form and its application go while their
  // drive is still there. Keep this order.
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  V4Double* v4 = nullptr;
  RecordingStarts* recording = nullptr;
  std::vector<std::u16string> launches, opens;
};

TEST_F(ConverterForm, TheStartLogsEachReaderAndTheStepPanelWaitsForThePreparation) {
  TMainForm& f = Start();
  // The fixture writes no settings files, so each of the nine readers reports -1. The whole log is
  // compared, which fixes the order of the readers and leaves no room for another line.
  const std::vector<std::u16string> start = {
      u"◇◇V4データコンバートプログラムオープン", u"・学校設定リード／-1", u"・蔵書基礎データリード／-1",
      u"・費目設定リード／-1", u"・書店設定リード／-1", u"・受入種別設定リード／-1", u"・資料種別設定リード／-1",
      u"・所属設定リード／-1", u"・別置設定リード／-1", u"・書棚設定リード／-1"};
  EXPECT_EQ(LogLines(), start);
  EXPECT_EQ(f.State().ConversionDate, u"2020/11/25");
  EXPECT_EQ(f.Lsyspath.Caption(), u"D:\\BX41\\Bin");
  EXPECT_TRUE(f.Pbkup.Visible());
  EXPECT_TRUE(f.Pkobetukan.Visible());
  EXPECT_FALSE(f.Lkanryou.Visible());
  EXPECT_FALSE(f.Bconvert.UserClick()) << "the step panel is disabled";
  // The button lies on the step panel and is blocked through it, which is why the effective state
  // is asked here and not the button's own Enabled.
  EXPECT_FALSE(f.Bmkindex.EffectivelyEnabled());
  EXPECT_EQ(f.LfordersOK.Caption(), u"未完了");
  Prepare();
  EXPECT_TRUE(f.Bmkindex.EffectivelyEnabled());
  EXPECT_TRUE(f.Bconvert.EffectivelyEnabled());
  EXPECT_FALSE(f.Bstartkensa.Enabled());
  EXPECT_EQ(f.Lmsg.Caption(), u"データの検査を完了しました。");
  // The double counts no new arrivals, so the box offers the single choice 0. The tests that
  // convert without choosing a count therefore reach the step as "ConvertNewArrivals 0".
  EXPECT_EQ(f.CBsintyaku.Text(), u"0");
  EXPECT_EQ(f.CBsintyaku.Items().Lines(), std::vector<std::u16string>{u"0"});
  EXPECT_EQ(Shown().back(), kV4Texts.ready);
  EXPECT_NE(LogAt(u"　　・貸出統計データの検査開始"), -1);
  EXPECT_EQ(LogAt(u"　データ検査終了"), -1) << "the V4 converter logs no inspection end";
}

TEST_F(ConverterForm, TheFirstHalfWritesMarkersOfDoneStepsAndNoneOfAFailedOne) {
  TMainForm& f = Start();
  // The second field makes this a failure. The new arrivals and re-registration steps return a
  // plain -2 in the same run, and that is reported as no data, with a marker written.
  v4->results["ConvertBasicData"] = {-2, true};
  Prepare();
  ASSERT_TRUE(f.Bconvert.UserClick());
  EXPECT_EQ(f.LkihonOK.Caption(), u"未完了（再実行必要）");
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\kihon_cvt_ok.txt"));
  const int failed = LogAt(u"　　　　変換失敗：-2");
  ASSERT_NE(failed, -1);
  // A failed step still gets its end line, and the failure stands directly before it. Whoever
  // reads the log has to look at the line above the end to know the outcome.
  EXPECT_EQ(LogAt(u"　・基本データ変換終了"), failed + 1);
  // The catalogue step after it still runs and leaves its marker.
  EXPECT_EQ(f.LsyosiOK.Caption(), u"完了");
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXDAT\\syosi_cvt_ok.txt")), "32 30 32 30 2f 31 31 2f 32 35 0d 0a");
  EXPECT_EQ(f.LsintyakuOK.Caption(), u"新着データなし");
  EXPECT_EQ(f.LsaitourokuOK.Caption(), u"再登録データなし");
  EXPECT_TRUE(drive.Exists(u"D:\\BXDAT\\nbook_cvt_ok.txt"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXDAT\\saibook_cvt_ok.txt"));
  EXPECT_EQ(f.LfordersOK.Caption(), u"完了");
  EXPECT_TRUE(f.BkeizokuOK.Enabled());
  EXPECT_FALSE(f.PBconvert.Visible());

  // A marker that cannot be written leaves the step to be run again.
  sfs::remove(drive.Host(u"D:\\BXDAT\\nbook_cvt_ok.txt"));
  sfs::create_directories(drive.Host(u"D:\\BXDAT\\nbook_cvt_ok.txt"));
  // The step itself now succeeds, so the only thing left to fail is the marker, whose place is
  // taken by a folder. The key ends in 0 because the box still holds that count.
  v4->results["ConvertNewArrivals 0"] = {0};
  ASSERT_TRUE(f.Bconvert.UserClick());
  EXPECT_EQ(f.LsintyakuOK.Caption(), u"未完了（再実行必要）");
  const auto lines = LogLines();
  // The log also holds the first run's end line, so the search goes from the back. On a reverse
  // iterator std::next is the line before it in the log, where the failure is told.
  const auto end = std::find(lines.rbegin(), lines.rend(), u"　・新着データ変換終了");
  ASSERT_NE(end, lines.rend());
  // Nine characters: four wide spaces, the four of 変換失敗 and the wide colon. The error number after
  // them is left out of the comparison.
  EXPECT_EQ(std::next(end)->substr(0, 9), u"　　　　変換失敗：");
  sfs::remove(drive.Host(u"D:\\BXDAT\\nbook_cvt_ok.txt"));

  // Run again with the basic data done: its marker is the date line.
  v4->results.erase("ConvertBasicData");
  ASSERT_TRUE(f.Bconvert.UserClick());
  EXPECT_EQ(f.LkihonOK.Caption(), u"完了");
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXGYO\\kihon_cvt_ok.txt")), "32 30 32 30 2f 31 31 2f 32 35 0d 0a");
}

TEST_F(ConverterForm, TheFirstHalfRunsItsStepsInOrderWithTheChosenCount) {
  TMainForm& f = Start();
  // A count of 1500 gives the steps 100, 500 and 1000 and the full count as choices, with 500
  // preselected. Typing over that with blanks around the number shows that the text is trimmed
  // before it reaches the step.
  v4->results["CountNewArrivals"] = {1500};
  v4->results["ConvertNewArrivals 1000"] = {0};
  v4->results["ConvertReregistration"] = {0};
  Prepare();
  EXPECT_EQ(f.CBsintyaku.Items().Lines(), (std::vector<std::u16string>{u"100", u"500", u"1000", u"1500"}));
  EXPECT_EQ(f.CBsintyaku.Text(), u"500");
  ASSERT_TRUE(f.CBsintyaku.UserSetText(u" 1000 "));
  // Drops the counting calls of the preparation, so that the comparison below sees only the
  // conversion's own operations.
  v4->calls.clear();
  ASSERT_TRUE(f.Bconvert.UserClick());
  EXPECT_EQ(v4->calls, (std::vector<std::string>{"ConvertBasicData", "ConvertBibliographicData",
                                                 "ConvertNewArrivals 1000", "ConvertReregistration"}));
  EXPECT_EQ(f.LsintyakuOK.Caption(), u"完了");
  EXPECT_EQ(f.LsaitourokuOK.Caption(), u"完了");
  const std::vector<std::u16string> order = {
      u"◇データ変換開始",         u"　・フォルダー作成開始",       u"◇V41フォルダー作成",
      u"　・フォルダー作成終了",   u"　・基本データ変換開始",       u"　・基本データ変換終了",
      u"　・書誌データ変換開始",   u"　・書誌データ変換終了",       u"　・新着データ変換開始",
      u"　・新着データ変換終了",   u"　・再登録データ変換開始",     u"　・再登録データ変換終了",
      u"　・蔵書統計再集計コール開始", u"　・蔵書統計再集計コール終了", u"◆蔵書関連データ変換終了"};
  const auto lines = LogLines();
  // Only the last 15 lines are compared, as many as the expected order has; the start and
  // inspection lines before them belong to other tests.
  const std::vector<std::u16string> tail(lines.end() - static_cast<long>(order.size()), lines.end());
  // The statistics call leaves no marker here, so its end line is the broken one.
  std::vector<std::u16string> expected = order;
  // Index 13 is the end line of the statistics call, the last but one of the 15. The recorded
  // start returns 0 but writes no marker, and the marker decides, not the return value.
  expected[13] = u"　・蔵書統計再集計コール中断";
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(launches, std::vector<std::u16string>{u"bx41ztksyuukei.exe 56 cvt @D:\\BX41\\Bin from D:\\BX41\\Bin"});
}

TEST_F(ConverterForm, ACountThatIsNoNumberStopsTheFirstHalfBeforeAnyStep) {
  TMainForm& f = Start();
  Prepare();
  // One text that is no number and one that is negative. Both are refused before the log's start
  // line, so the line count stays the same, and the statistics program is not started either.
  for (const char16_t* text : {u"abc", u"-3"}) {
    SCOPED_TRACE(text::ToUtf8(text));
    ASSERT_TRUE(f.CBsintyaku.UserSetText(text));
    const size_t lines = LogLines().size();
    ASSERT_TRUE(f.Bconvert.UserClick());
    EXPECT_EQ(Shown().back(), u"V4.1に移行する新着データ数を半角数字で指定して下さい。");
    EXPECT_EQ(LogLines().size(), lines);
  }
  EXPECT_TRUE(launches.empty());
}

TEST_F(ConverterForm, TheStatisticsAreDoneWhenTheirMarkerIsThereAfterTheCall) {
  TMainForm& f = Start();
  Prepare();
  // The cases share one form and one drive and run in this order: the marker written by the first
  // is still there when the second begins. Moving or inserting a case changes what the next one
  // finds.
  struct Case {
    const char* name;
    std::function<int(const runtime::CommandLineRow&)> play;
    std::u16string_view status, line;
  };
  const Case cases[] = {
      {"counted",
       [this](const runtime::CommandLineRow&) {
         drive.WriteBytes(u"D:\\BXDAT\\ztoukei_cvt_ok.txt", "2020/11/25\r\n");
         return 0;
       },
       kDone, kLogStatisticsCalled},
      // Removed before the call: a call that counts nothing is not done.
      {"the marker of an earlier count left", [](const runtime::CommandLineRow&) { return 0; }, kRerunNeeded,
       kLogStatisticsBroken},
      {"closed without a count",
       [this](const runtime::CommandLineRow&) {
         sfs::remove(drive.Host(u"D:\\BXDAT\\ztoukei_cvt_ok.txt"));
         return 0;
       },
       kRerunNeeded, kLogStatisticsBroken},
      {"not started", [](const runtime::CommandLineRow&) { return -1; }, kRerunNeeded, kLogStatisticsBroken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording->onLaunch = c.play;
    ASSERT_TRUE(f.Bconvert.UserClick());
    EXPECT_EQ(f.LztoukeiOK.Caption(), c.status);
    // The last line closes the whole first half, so the outcome of the statistics call is the one
    // before it.
    EXPECT_EQ(LogLines()[LogLines().size() - 2], c.line);
    // The activation on the return keeps a row that failed in this run.
    f.FormActivate();
    EXPECT_EQ(f.LztoukeiOK.Caption(), c.status);
    // The second half can go on even when the statistics have failed; the row alone says that they
    // must be run again.
    EXPECT_TRUE(f.BkeizokuOK.Enabled());
  }
}

TEST_F(ConverterForm, TheSecondHalfRunsTheStatisticsUnlessTicked) {
  TMainForm& f = Start();
  // The number of users decides the text: 12 gives the plain done status, while 0 further down
  // gives "no user data". Both leave the user step's marker, so an empty source counts as
  // finished.
  v4->results["ConvertUsers"] = {12};
  Prepare();
  ASSERT_TRUE(f.Bconvert.UserClick());
  ASSERT_TRUE(f.BkeizokuOK.UserClick());
  EXPECT_EQ(f.LuserOK.Caption(), u"完了");
  EXPECT_EQ(f.LktoukeiOK.Caption(), u"完了");
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\ktoukei_cvt_ok.txt"));
  const int start = LogAt(u"　・貸出統計データ変換開始");
  ASSERT_NE(start, -1);
  EXPECT_EQ(LogAt(u"　・貸出統計データ変換終了"), start + 1);
  EXPECT_EQ(LogLines().back(), u"◆利用者関連データ変換終了");
  EXPECT_EQ(f.Lmsg.Caption(), u"ｲﾝﾃﾞｯｸｽﾃﾞｰﾀを作成して下さい。");

  // The first run left this marker. It is removed so that its absence after the ticked run proves
  // that run wrote none.
  sfs::remove(drive.Host(u"D:\\BXGYO\\ktoukei_cvt_ok.txt"));
  v4->results["ConvertUsers"] = {0};
  ASSERT_TRUE(f.CBkasitoukeiNo.UserClick());
  v4->calls.clear();
  ASSERT_TRUE(f.BkeizokuOK.UserClick());
  EXPECT_EQ(v4->calls, (std::vector<std::string>{"ConvertUsers", "ConvertLendingData", "ConvertLendingRecords"}));
  EXPECT_EQ(f.LuserOK.Caption(), u"利用者データなし");
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\user_cvt_ok.txt"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\ktoukei_cvt_ok.txt"));
  const auto lines = LogLines();
  // With the box ticked the statistics step is not called and logs no start line, yet its end line
  // is still written. It therefore follows directly on the end of the lending records.
  EXPECT_EQ(lines[lines.size() - 2], u"　・貸出統計データ変換終了");
  EXPECT_EQ(lines[lines.size() - 3], u"　・貸出記録データ変換終了");
}

TEST_F(ConverterForm, TheOlderSourceHasNoReregistrationNorStatistics) {
  TMainForm& f = Start(Source::kV32);
  EXPECT_FALSE(f.LsaitourokuOK.Visible());
  EXPECT_FALSE(f.Lkasidiridou.Visible());
  EXPECT_EQ(f.Lforders.Caption(), u"フォルダーの作成：");
  EXPECT_EQ(f.LktoukeiOK.Caption(), u"変換対象外");
  Prepare();
  EXPECT_NE(LogAt(u"◇V3.2データコンバート開始"), -1);
  EXPECT_NE(LogAt(u"　データ検査終了"), -1);
  ASSERT_TRUE(f.Bconvert.UserClick());
  EXPECT_EQ(LogAt(u"　・再登録データ変換開始"), -1);
  EXPECT_EQ(LogAt(u"　 /複本データ移動 1"), -1);
  ASSERT_TRUE(f.BkeizokuOK.UserClick());
  // Neither line appears for this source, which differs from the ticked box of the V4 converter,
  // where the end line is still logged.
  EXPECT_EQ(LogAt(u"　・貸出統計データ変換開始"), -1);
  EXPECT_EQ(LogAt(u"　・貸出統計データ変換終了"), -1);
  EXPECT_EQ(LogLines().back(), u"◆利用者関連データ変換終了");
  EXPECT_EQ(f.LktoukeiOK.Caption(), u"変換対象外");
}

TEST_F(ConverterForm, ACatalogueStepFailsWithADuplicatePairThatCannotBeCopied) {
  drive.WriteBytes(u"D:\\BXDAT\\hukuhon\\HUKUBASE3.txt", "b");
  drive.WriteBytes(u"D:\\BXDAT\\hukuhon\\HUKU3.txt", "h");
  // A folder in the place of the target file makes the copy of pair 3 fail. The double reports
  // success for the catalogue step itself, so the failed status and the absent marker come from
  // the copy alone.
  sfs::create_directories(drive.Host(u"D:\\BXDAT\\複本41\\HUKU3.txt"));
  TMainForm& f = Start();
  Prepare();
  ASSERT_TRUE(f.Bconvert.UserClick());
  const int pair = LogAt(u"　 /複本データ移動 3");
  ASSERT_NE(pair, -1);
  EXPECT_EQ(LogLines()[static_cast<size_t>(pair) + 1].substr(0, 9), u"　　　　変換失敗：");
  EXPECT_EQ(f.LsyosiOK.Caption(), u"未完了（再実行必要）");
  EXPECT_FALSE(drive.Exists(u"D:\\BXDAT\\syosi_cvt_ok.txt"));
}

// A step pumps messages while it works, so clicks and a close can arrive in the middle of it. The
// test plays both from inside the catalogue step and checks that neither has an effect until the
// step is over.
TEST_F(ConverterForm, WhileAStepRunsNoOtherHandlerAndNoCloseGetsThrough) {
  auto backend = std::make_unique<PendingEventsBackend>();
  PendingEventsBackend* view = backend.get();
  TMainForm& f = Start(Source::kV4, std::move(backend));
  Prepare();
  bool closed = false, clicked = false;
  v4->hooks["ConvertBibliographicData"] = [&](StepContext& c) {
    EXPECT_TRUE(f.Busy());
    view->pending = [&] {
      clicked = f.Bconvert.UserClick();
      f.BBclose.UserClick();
      // Despite its name this turns true when the close did not get through: the program still
      // runs and nothing was started. The statistics call comes after this step, so the launch
      // list has to be empty here. It also proves that the pending event ran.
      closed = !app->Terminated() && launches.size() == 0;
    };
    for (int i = 0; i < 5; ++i) {
      c.pump();
      clock->AdvanceMs(60);
    }
  };
  ASSERT_TRUE(f.Bconvert.UserClick());
  EXPECT_TRUE(closed) << "the close was refused without a hand-over";
  EXPECT_FALSE(app->Terminated());
  int runs = 0;
  for (const std::string& call : v4->calls) runs += call == "ConvertBibliographicData";
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(clicked && runs > 1);
  EXPECT_TRUE(app->Messages().empty() || Shown().back() != kDeleteQuestion);
  // After the step the close goes through.
  f.Close();
  // The first start is the statistics call at the end of the first half, the second is the
  // hand-over of the close that was let through.
  EXPECT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches.back().substr(0, 13), u"bx41start.exe");
}

TEST_F(ConverterForm, TheCloseHandsOverToTheIndexBuilderWhenReservedFromTheStartDirectory) {
  drive.AddDrive(u"E:");
  sfs::create_directories(drive.Host(u"D:\\work"));
  TMainForm& f = Start();
  Prepare();
  // The click only reserves the index builder; the program is started by the close.
  ASSERT_TRUE(f.Bmkindex.UserClick());
  EXPECT_EQ(f.LindexOK.Caption(), u"予約");
  EXPECT_TRUE(f.Lkanryou.Visible());
  EXPECT_EQ(f.Lkanryou.Caption(), kKanryouIndexReserved);
  EXPECT_EQ(f.Lmsg.Caption(), kMsgMigrated);
  View().QueueFileName(u"D:\\work\\log.csv");
  ASSERT_TRUE(f.Bsavelogs.UserClick());
  (void)fs::SetCurrentDirectory(u"D:\\work");
  // The current directory was moved to the work folder just before. The recorded row has the
  // program folder after "@", so the close must set the directory back before it starts the
  // program.
  f.Close();
  const auto lines = LogLines();
  EXPECT_EQ(lines[lines.size() - 2], u"◇◇V4データコンバートプログラムクローズ");
  EXPECT_EQ(lines.back(), u"◇インデックス再構成コール");
  // A reserved index builder is started in place of bx41start.exe, which other closes hand over
  // to, and not in addition to it.
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], u"bx41mkindex.exe 28 cvt @D:\\BX41\\Bin from D:\\BX41\\Bin");
}

TEST_F(ConverterForm, TheListsAreSavedWholeOrTheFileErrorIsShown) {
  sfs::create_directories(drive.Host(u"D:\\work"));
  TMainForm& f = Start();
  // Put straight into the run state, as the double's inspection finds no provisional entries. The
  // second holds a Korean character that the saved file's encoding cannot express, so it comes out
  // as "?" in the bytes checked below.
  f.State().CBkaritourokuZN.Add(u"123");
  f.State().CBkaritourokuZN.Add(u"한4");
  Prepare();
  View().QueueFileName(u"D:\\work\\log.csv");
  ASSERT_TRUE(f.Bsavelogs.UserClick());
  const std::vector<std::u16string> before = LogLines();
  EXPECT_EQ(before.back(), u"◆ログファイルを保存D:\\work\\log.csv");
  text::StringList saved;
  saved.LoadFromBytes(drive.ReadBytes(u"D:\\work\\log.csv"));
  // The line about the save is logged only after the file is written, so the file holds the log
  // without its last line.
  std::vector<std::u16string> expected(before.begin(), before.end() - 1);
  EXPECT_EQ(saved.Lines(), expected);
  EXPECT_EQ(Shown().back(), u"D:\\work\\log.csv に保存しました。");

  View().QueueFileName(u"D:\\work\\kari.csv");
  ASSERT_TRUE(f.Bsavekaritouroku.UserClick());
  EXPECT_EQ(drive.ReadBytes(u"D:\\work\\kari.csv"), "123\r\n?4\r\n");
  EXPECT_EQ(LogLines().back(), u"◆仮登録データを保存D:\\work\\kari.csv");

  // Cancelled: nothing; a folder in the file's place: the file error.
  const size_t count = LogLines().size(), shown = app->Messages().size();
  ASSERT_TRUE(f.Bsavelogs.UserClick());
  EXPECT_EQ(LogLines().size(), count);
  EXPECT_EQ(app->Messages().size(), shown);
  sfs::create_directories(drive.Host(u"D:\\work\\dir.csv"));
  View().QueueFileName(u"D:\\work\\dir.csv");
  ASSERT_TRUE(f.Bsavelogs.UserClick());
  EXPECT_EQ(Shown().back(), u"D:\\work\\dir.csv に書き込めませんでした。");
  // A save that fails shows its message but leaves no line in the log, so a logged save always
  // means a written file.
  EXPECT_EQ(LogLines().size(), count);
}

TEST_F(ConverterForm, VersionAndManual) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.Lversion.UserClick());
  EXPECT_EQ(Shown().back(), u"Bld.044 2019/08/08 \nBibriumV4.1 bx41syosiconvert.exe");
  ASSERT_TRUE(f.Lwebmanu.UserClick());
  ASSERT_EQ(opens.size(), 1u);
  // The server part is taken from the same function the program uses, so the test checks only the
  // path and the verb and holds on any configured server.
  EXPECT_EQ(opens[0], runtime::WebServerBase() + u"/Manual41/bx41dataupdateinfo.pdf Open");
}

TEST_F(ConverterForm, TheProgressBarShowsEachStepsRangeAndHearsOfItAtMostEvery50Ms) {
  TMainForm& f = Start();
  // The count from the inspection becomes the range of the bar: 300 users give a maximum of 300
  // before the step has reported anything.
  v4->results["CountStudentUsers"] = {300};
  Prepare();
  std::vector<int> seen;
  v4->hooks["ConvertUsers"] = [&](StepContext& c) {
    EXPECT_TRUE(f.PBconvert.Visible());
    EXPECT_EQ(f.PBconvert.Max(), 300);
    EXPECT_EQ(f.PBconvert.Position(), 0);
    // One report per millisecond: report 1 comes at 0 ms and is shown, the next 50 ms later is
    // report 51, and so on to 251. Report 300 comes only 49 ms after that one and is shown all the
    // same, because it reaches the maximum.
    for (int i = 1; i <= 300; ++i) {
      c.progress(i, 300);
      if (seen.empty() || seen.back() != f.PBconvert.Position()) seen.push_back(f.PBconvert.Position());
      clock->AdvanceMs(1);
    }
  };
  // The second half needs this run first, since the button that continues is enabled at the end of
  // the first half.
  ASSERT_TRUE(f.Bconvert.UserClick());
  ASSERT_TRUE(f.BkeizokuOK.UserClick());
  // The first, then one in 50 ms, and the last.
  EXPECT_EQ(seen, (std::vector<int>{1, 51, 101, 151, 201, 251, 300}));
  EXPECT_FALSE(f.PBconvert.Visible());
  EXPECT_EQ(f.PBconvert.Position(), f.PBconvert.Max());
}

TEST_F(ConverterForm, TheStatusBarShowsTheHintOfTheControlUnderTheMouse) {
  TMainForm& f = Start();
  // The backup panel has to go first, as it covers the controls the mouse enters below.
  ASSERT_TRUE(f.LbkupNO.UserClick());
  ASSERT_TRUE(f.Bstartkensa.UserMouseEnter());
  EXPECT_EQ(f.SBhelp.SimpleText(), kV4Texts.hintKensa);
  ASSERT_TRUE(f.CBlogs.UserMouseEnter());
  EXPECT_EQ(f.SBhelp.SimpleText(), u"コンバート作業の経過を記録します。");
  ASSERT_TRUE(f.CBsintyaku.UserMouseEnter());
  EXPECT_EQ(f.SBhelp.SimpleText(),
            u"V4.1に移行する新着データ数を指定します。V4での新着データが多い場合は、適宜変換数を指定してください。");
}

TEST_F(ConverterForm, TheNewArrivalNoteStandsBelowItsBoxInTheV4ConverterOnly) {
  for (Source source : {Source::kV4, Source::kV32}) {
    TMainForm& f = Start(source);
    EXPECT_EQ(f.Lsintyakunote.Caption(), u"新着データの集計値が大きすぎる場合は、５００件程度を移行することを推奨します。");
    EXPECT_EQ(f.Lsintyakunote.Visible(), source == Source::kV4);
    // The note must begin at or below the lower edge of the box and end inside the panel. The
    // places are checked for both sources, although the V3.2 form keeps the note hidden.
    EXPECT_GE(f.Lsintyakunote.Top(), f.CBsintyaku.Top() + f.CBsintyaku.Height());
    EXPECT_LE(f.Lsintyakunote.Top() + f.Lsintyakunote.Height(), f.Pkensa.Height());
  }
}

TEST_F(ConverterForm, AStepThatThrowsLeavesTheWindowUsable) {
  TMainForm& f = Start();
  Prepare();
  v4->hooks["ConvertBasicData"] = [](StepContext&) { throw std::runtime_error("broken"); };
  (void)f.Bconvert.UserClick();
  ASSERT_FALSE(app->Messages().empty());
  EXPECT_EQ(app->Messages().back().icon, ui::Icon::kStop) << "the exception display";
  // The busy state has to end on the way out of an exception too, or the window would go on
  // refusing its handlers and the close below.
  EXPECT_FALSE(f.Busy());
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\kihon_cvt_ok.txt"));
  f.Close();
  // Only the hand-over of the close: the exception ended the first half before it came to the
  // statistics call.
  EXPECT_EQ(launches.size(), 1u);
}

TEST_F(ConverterForm, TheKobetukanLinkShowsThePanelAndTheNextPreparationInspects) {
  for (const char16_t* m : {u"D:\\BXGYO\\kihon_cvt_ok.txt", u"D:\\BXDAT\\syosi_cvt_ok.txt",
                            u"D:\\BXDAT\\nbook_cvt_ok.txt", u"D:\\BXDAT\\saibook_cvt_ok.txt",
                            u"D:\\BXDAT\\ztoukei_cvt_ok.txt", u"D:\\BXGYO\\user_cvt_ok.txt",
                            u"D:\\BXGYO\\kasi_cvt_ok.txt", u"D:\\BXGYO\\kkiroku_cvt_ok.txt",
                            u"D:\\BXGYO\\ktoukei_cvt_ok.txt"})
    drive.WriteBytes(m, "2020/1/1\r\n");
  // All nine step markers are on the drive before the form opens, so it finds every step done and
  // only the index left.
  TMainForm& f = Start();
  ASSERT_TRUE(f.LbkupNO.UserClick());
  EXPECT_EQ(f.State().AllStepsDone, 1);
  EXPECT_FALSE(f.Pkobetukan.Visible());
  EXPECT_EQ(f.Lkanryou.Caption(), kKanryouAllButIndex);
  ASSERT_TRUE(f.Lkobetukan.UserClick());
  EXPECT_TRUE(f.Pkobetukan.Visible());
  // Opening the panel through the link takes back the "all done" state. That is what sends the
  // next preparation to the inspection and not to the question about deleting the converted data.
  EXPECT_EQ(f.State().AllStepsDone, 0);
  ASSERT_TRUE(f.LclosePkobetu.UserClick());
  EXPECT_FALSE(f.Pkobetukan.Visible());
  ASSERT_TRUE(f.Bstartkensa.UserClick());
  EXPECT_NE(LogAt(u"◇V4データコンバート開始"), -1);
  for (const ui::MessageRecord& m : app->Messages()) EXPECT_NE(m.caption, kDeleteCaption);
}

// Every step marker of a V4 run, a catalogue of three records, the loan
// desk's lists and the converted folders; then the preparation's offer.
class ConvertedDeletion : public ConverterForm {
 protected:
  // The file times carry the meaning: markers are 24 hours old and the catalogue 48, so the
  // catalogue counts as untouched since the conversion. The test with several cases calls this
  // each time, because a case that deletes removes the folders.
  void SetUpConverted() {
    for (const char16_t* m : {u"D:\\BXGYO\\kihon_cvt_ok.txt", u"D:\\BXDAT\\syosi_cvt_ok.txt",
                              u"D:\\BXDAT\\nbook_cvt_ok.txt", u"D:\\BXDAT\\saibook_cvt_ok.txt",
                              u"D:\\BXDAT\\ztoukei_cvt_ok.txt", u"D:\\BXGYO\\user_cvt_ok.txt",
                              u"D:\\BXGYO\\kasi_cvt_ok.txt", u"D:\\BXGYO\\kkiroku_cvt_ok.txt",
                              u"D:\\BXGYO\\ktoukei_cvt_ok.txt"})
      drive.WriteBytes(m, "2020/1/1\r\n");
    const auto now = sfs::file_time_type::clock::now();
    for (const auto& e : sfs::recursive_directory_iterator(drive.Host(u"D:\\")))
      if (e.path().filename().native().ends_with("_cvt_ok.txt")) sfs::last_write_time(e.path(), now - std::chrono::hours(24));
    for (const char16_t* f : {u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0", u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0",
                              u"D:\\BXDAT\\BXZFLAG41\\BXZFLAGn0", u"D:\\BXGYO\\KASIKIROKU_A\\2020\\kasikirokuA.4",
                              u"D:\\BXGYO\\KASIKIROKU_B\\2020\\kasikirokuB.4", u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0",
                              u"D:\\BXGYO\\KASITOUKEI41\\kasi_info.2020", u"D:\\BXGYO\\KASIKOZIN41\\E\\1_zan",
                              u"D:\\BXGYO\\相互41\\list.txt"})
      drive.WriteBytes(f, "x");
    // Left empty on purpose: an empty discard folder is among those offered for deletion, a filled
    // one is not.
    sfs::create_directories(drive.Host(u"D:\\BXDAT\\廃棄41"));
    std::string ebase(128, '\0');
    // With 3 in the first byte and zeros after it the record count reads as 3, the number the
    // question has to show.
    ebase[0] = 3;
    drive.WriteBytes(u"D:\\BXDAT\\Ebase41", ebase);
    // The catalogue as the conversion left it: older than its markers.
    for (const char16_t* f : {u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0", u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0",
                              u"D:\\BXDAT\\BXZFLAG41\\BXZFLAGn0", u"D:\\BXDAT\\Ebase41"})
      sfs::last_write_time(drive.Host(f), now - std::chrono::hours(48));
  }
  // The number in the first row decides: "0" is the main terminal, "2" another one. A drive
  // without this file also counts as the main terminal.
  void Terminal(const std::string& number) {
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "1," + number + "\r\n4,0\r\n");
  }
  // Picks the deletion questions by their caption, since the same list also holds the ordinary
  // notices of the preparation.
  std::vector<std::u16string> Questions() const {
    std::vector<std::u16string> q;
    for (const ui::MessageRecord& m : app->Messages())
      if (m.caption == kDeleteCaption) q.push_back(m.text);
    return q;
  }
};

TEST_F(ConvertedDeletion, OnlyTheMainTerminalDeletesAndOnlyWhatTheConversionWrote) {
  struct Case {
    const char* name;
    std::string terminal;          // empty: no terminal settings file
    bool usedSince;                // a catalogue file newer than the last marker
    std::vector<ui::Answer> answers;
    size_t questions;
    bool deleted;
  };
  const Case cases[] = {
      {"another terminal", "2", false, {}, 0, false},
      {"main terminal, no", "0", false, {ui::Answer::kNo}, 1, false},
      {"main terminal, yes", "0", false, {ui::Answer::kYes}, 1, true},
      {"no settings file: the main terminal", "", false, {ui::Answer::kYes}, 1, true},
      {"used since, then no", "0", true, {ui::Answer::kYes, ui::Answer::kNo}, 2, false},
      {"used since, yes twice", "0", true, {ui::Answer::kYes, ui::Answer::kYes}, 2, true},
  };
  const char16_t* converted[] = {u"D:\\BXDAT\\ZBDATA41",     u"D:\\BXDAT\\ZLDATA41",     u"D:\\BXDAT\\BXZFLAG41",
                                 u"D:\\BXDAT\\廃棄41",       u"D:\\BXGYO\\KASIKIROKU_A", u"D:\\BXGYO\\KASIKIROKU_B",
                                 u"D:\\BXGYO\\KASIKIROKU41", u"D:\\BXGYO\\KASITOUKEI41", u"D:\\BXGYO\\KASIKOZIN41"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpConverted();
    sfs::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
    if (!c.terminal.empty()) Terminal(c.terminal);
    // Writing the file anew gives it the present time, which is later than the markers' 24 hours
    // ago. This is what brings up the second question.
    if (c.usedSince) drive.WriteBytes(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0", "used");
    TMainForm& f = Start();
    for (ui::Answer a : c.answers) View().QueueAnswer(a);
    ASSERT_TRUE(f.LbkupNO.UserClick());
    EXPECT_EQ(f.LfordersOK.Caption(), u"完了");
    ASSERT_TRUE(f.Bstartkensa.UserClick());
    const std::vector<std::u16string> q = Questions();
    ASSERT_EQ(q.size(), c.questions);
    // Each queued answer must have been used. Together with the count of questions this shows that
    // "no" to the first question ends the matter without a second.
    EXPECT_EQ(View().PendingAnswers(), 0u);
    if (!q.empty()) {
      EXPECT_EQ(q[0].substr(0, kDeleteQuestion.size()), kDeleteQuestion);
      for (const char16_t* folder : converted)
        EXPECT_NE(q[0].find(std::u16string(folder).substr(2)), std::u16string::npos) << text::ToUtf8(folder);
      EXPECT_EQ(q[0].find(u"相互41"), std::u16string::npos);
      EXPECT_NE(q[0].find(u"目録の書誌データ数：3 件"), std::u16string::npos);
    }
    if (q.size() == 2) {
      EXPECT_NE(q[1].find(u"LSYOSIn0"), std::u16string::npos);
    }
    for (const char16_t* folder : converted) EXPECT_EQ(drive.Exists(folder), !c.deleted) << text::ToUtf8(folder);
    EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\相互41\\list.txt"));
    // The record file and the step markers outlive a confirmed deletion, as do the loan desk's
    // lists; only the nine folders go.
    EXPECT_TRUE(drive.Exists(u"D:\\BXDAT\\Ebase41"));
    EXPECT_TRUE(drive.Exists(u"D:\\BXDAT\\syosi_cvt_ok.txt"));
    if (c.deleted) {
      EXPECT_NE(LogAt(u"◇V4.1変換データ削除"), -1);
      EXPECT_NE(LogAt(u"　・削除 \\BXDAT\\ZBDATA41"), -1);
      EXPECT_NE(LogAt(u"　・削除 \\BXGYO\\KASIKOZIN41"), -1);
      EXPECT_EQ(f.LfordersOK.Caption(), u"未完了") << "the folders are gone";
    } else {
      EXPECT_EQ(LogAt(u"◇V4.1変換データ削除"), -1);
      EXPECT_EQ(f.LfordersOK.Caption(), u"完了");
    }
    if (c.terminal == "2") {
      EXPECT_NE(LogAt(kLogDeleteRefused), -1);
      EXPECT_TRUE(f.Lkanryou.Visible());
      EXPECT_EQ(f.Lkanryou.Caption(), kDeleteNotMain);
      EXPECT_EQ(Shown().front(), kDeleteNotMain);
    }
    EXPECT_TRUE(f.Pkobetukan.Visible());
    EXPECT_EQ(Shown().back(), kNeedKobetukan);
  }
}

TEST_F(ConvertedDeletion, AFilledDiscardFolderStays) {
  SetUpConverted();
  drive.WriteBytes(u"D:\\BXDAT\\廃棄41\\haiki.txt", "x");
  // Called without the form to see the plan itself. This test writes no terminal file, so the plan
  // is made as on the main terminal.
  const DeletionPlan plan = PlanDeletion(Source::kV4);
  EXPECT_TRUE(plan.mainTerminal);
  EXPECT_FALSE(plan.usedSince);
  EXPECT_EQ(plan.records, 3);
  EXPECT_EQ(std::count(plan.folders.begin(), plan.folders.end(), u"\\BXDAT\\廃棄41"), 0);
  // Nine folders could go, and the filled discard folder is left out, which makes eight. The
  // deletion then logs nine lines: its heading and one for each folder.
  EXPECT_EQ(plan.folders.size(), 8u);
  std::vector<std::u16string> lines;
  EXPECT_EQ(DeleteConvertedData(plan, [&](std::u16string_view l) { lines.emplace_back(l); }), 0);
  EXPECT_EQ(lines.size(), 9u);
  EXPECT_TRUE(drive.Exists(u"D:\\BXDAT\\廃棄41\\haiki.txt"));
  // With nothing left to remove there is no offer.
  TMainForm& f = Start();
  ASSERT_TRUE(f.LbkupNO.UserClick());
  ASSERT_TRUE(f.Bstartkensa.UserClick());
  EXPECT_TRUE(Questions().empty());
}

}  // namespace
}  // namespace convert
