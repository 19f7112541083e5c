// The script runner and the transcript on the sample forms, in one process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "platform/ui/run_program.h"
#include "platform/ui/script.h"
#include "platform/ui/tests/sample_forms.h"
#include "platform/ui/transcript.h"

namespace {

namespace sfs = std::filesystem;

// Each test works in a directory of its own and keeps `app` as a member, so the forms outlive Run
// and the test can compare the transcript with what the handlers logged in `events`.
class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    // The process id and the test's name keep runs side by side from sharing files. The name can
    // be read here because the fixture is built while its test is already the current one.
    dir = sfs::temp_directory_path() / ("ui_script_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    sfs::create_directories(dir);
    app.SetTitle(u"ui_sample");
  }
  ~ScriptTest() override {
    // The overload with an error code is used so that a failed removal cannot throw out of the
    // destructor.
    std::error_code ec;
    sfs::remove_all(dir, ec);
  }

  // Runs the script and returns the transcript's lines.
  std::vector<std::string> Run(const std::string& script) {
    ui::ViewChoice choice;
    choice.headless = true;
    choice.script = (dir / "script.txt").string();
    choice.transcript = (dir / "transcript.jsonl").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // RunApplication opens the script. Binary mode keeps the line ends as the test wrote them,
    // including a "\r\n".
    std::ofstream(choice.script, std::ios::binary) << script;
    exitCode = ui::RunApplication(app, choice, ui_sample::CreateForms);
    std::ifstream in(choice.transcript, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The cast is unchecked and the pointer is dereferenced, so the forms must exist already,
  // through Run or a direct call of CreateForms, and the main form must be a TMainForm.
  ui_sample::TMainForm& Main() { return static_cast<ui_sample::TMainForm&>(*app.MainForm()); }

  sfs::path dir;
  ui::Application app;
  int exitCode = -1;
};

// Actions that succeed leave no transcript line of their own, so the test checks twice: the
// transcript for errors, boxes and the dialog's result, and `events` for what reached the
// handlers. The comment line, the blank line and the "\r\n" after the CBflag line must cause no
// error.
TEST_F(ScriptTest, EveryActionKindDrivesTheFormsAndTheTranscriptIsExact) {
  std::vector<std::string> lines = Run(
      "# the sample form, every action once\n"
      "\n"
      "set TMainForm.Ename 山田 \"太郎\"\\\n"
      "check TMainForm.CBflag 1\r\n"
      "select TMainForm.CBkind 2\n"
      "select TMainForm.LBnames 1\n"
      "dblclick TMainForm.LBnames\n"
      "row TMainForm.SGdata 2\n"
      "cell TMainForm.SGdata 1 1 こころ\n"
      "key TMainForm.Ename Enter\n"
      "key TMainForm.Ename x\n"
      "gesture TMainForm 1\n"
      "tick TMainForm.Timer1\n"
      "menu TMainForm.N9\n"
      "click TMainForm.Nothing\n"
      "click TMainForm.Bopen\n"
      "set TSubDialog.Ename 夏目\n"
      "click TMainForm.Bshow\n"
      "click TSubDialog.Bok\n"
      "click TMainForm.Bask\n"
      "answer Yes\n"
      "activate\n"
      "screenshot TMainForm shot.png\n"
      "sleep 0\n"
      "click TMainForm.Bshow\n");
  // The lines stand in script order. The text of the last box sums up the run: the key x was
  // appended to the name, the three activations are the three "activate" entries in `events`, and
  // the clock is still 0 because the tick on the disabled timer was refused.
  const std::vector<std::string> want = {
      R"({"event":"error","text":"TMainForm.Timer1: the timer is not enabled"})",
      R"({"event":"error","text":"TMainForm.N9: no such menu item"})",
      R"({"event":"error","text":"TMainForm.Nothing: no such control"})",
      R"({"event":"error","text":"TMainForm.Bshow: the modal form TSubDialog is open"})",
      R"({"event":"modal","form":"TSubDialog","result":"OK"})",
      R"({"event":"message","caption":"保存の確認","text":"保存しますか？\n変更があります。","buttons":"YesNoCancel","icon":"question","answer":"Yes"})",
      R"({"event":"message","caption":"状態","text":"名前=山田 \"太郎\"\\x 記憶=1 種別=2 行=1 起動=3 時計=0 結果=1","buttons":"OK","icon":"information","answer":"OK"})",
      R"({"event":"exit","code":0})",
  };
  EXPECT_EQ(lines, want);
  EXPECT_EQ(exitCode, 0);
  // The order matters here. The row action logs "select 1,2", column before row, and the cell
  // action first moves the selection to 1,1 and then writes. The "activate" before "dialog=1:夏目"
  // shows the main form activated again before the dialog's result is logged.
  const std::vector<std::u16string> events = {
      u"create", u"activate", u"Ename=山田 \"太郎\"\\", u"CBflag=1", u"CBkind=2", u"LBnames=さとう",
      u"LBnames dbl", u"select 1,2", u"select 1,1", u"cell 1,1=こころ", u"Enter", u"Ename=山田 \"太郎\"\\x",
      u"gesture 1", u"activate", u"dialog=1:夏目", u"ask=Yes", u"activate", u"closequery"};
  EXPECT_EQ(Main().events, events);
  EXPECT_EQ(Main().SGdata.Cell(1, 1), u"こころ");
}

// The script ends while the dialog is still open. The dialog must end with Cancel first, and only
// then is the main form asked to close, which makes "closequery" the last event.
TEST_F(ScriptTest, TheScriptRunningOutClosesAModalFormAndThenTheMainForm) {
  std::vector<std::string> lines = Run("click TMainForm.Bopen\nset TSubDialog.Ename 途中\n");
  const std::vector<std::string> want = {
      R"({"event":"modal","form":"TSubDialog","result":"Cancel"})",
      R"({"event":"exit","code":0})",
  };
  EXPECT_EQ(lines, want);
  EXPECT_EQ(Main().events.back(), u"closequery");
}

TEST_F(ScriptTest, AFormThatRefusesToCloseStillEndsWhenTheScriptRunsOut) {
  ui_sample::CreateForms(app);  // made before the run, so the test can set it
  Main().refuseClose = true;
  ui::ViewChoice choice;
  choice.script = (dir / "s.txt").string();
  std::ofstream(choice.script) << "close TMainForm\n";
  // The forms exist already, so the factory passed here is empty; passing CreateForms again would
  // create a second set.
  EXPECT_EQ(ui::RunApplication(app, choice, [](ui::Application&) {}), 0);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(Main().events.back(), u"closequery");
}

// An answer may come before its box, as here, or on the line after the click, as in the test of
// every action. "answer Maybe" is rejected and leaves nothing queued, so the third box falls back
// to No as the second did.
TEST_F(ScriptTest, UnansweredBoxesTakeTheirDefaultAndAnswersWaitForTheirBox) {
  std::vector<std::string> lines = Run(
      "answer Cancel\n"
      "click TMainForm.Bask\n"  // the queued answer
      "click TMainForm.Bask\n"  // next line is no answer: the default, No
      "set TMainForm.Ename a\n"
      "answer Maybe\n"
      "click TMainForm.Bask\n");
  // Three boxes, one error and the exit line make five. ASSERT stops the test before the indexing
  // below could run past the end.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find(R"("answer":"Cancel")"), std::string::npos);
  EXPECT_NE(lines[1].find(R"("answer":"No")"), std::string::npos);
  EXPECT_EQ(lines[2], R"({"event":"error","text":"answer: unknown button Maybe"})");
  EXPECT_NE(lines[3].find(R"("answer":"No")"), std::string::npos);
}

TEST_F(ScriptTest, MalformedLinesAreRecordedAndTheScriptGoesOn) {
  std::vector<std::string> lines = Run(
      "jump TMainForm.Bask\n"
      "click TNoForm.Bask\n"
      "check TMainForm.CBflag 2\n"
      "select TMainForm.CBkind x\n"
      "key TMainForm.Ename Hyper\n"
      "row TMainForm.Ename 1\n"
      "click TSubDialog.Bok\n"
      "set TMainForm.Ename 最後\n");
  // An unreadable line is quoted whole, with its action, while a target that cannot be found or
  // used is named alone. TSubDialog exists but was never shown, so its error differs from that of
  // the unknown TNoForm.
  const std::vector<std::string> want = {
      R"({"event":"error","text":"jump TMainForm.Bask: unknown action"})",
      R"({"event":"error","text":"TNoForm.Bask: no such form"})",
      R"({"event":"error","text":"check TMainForm.CBflag 2: 0 or 1 expected"})",
      R"({"event":"error","text":"select TMainForm.CBkind x: not an index"})",
      R"({"event":"error","text":"key TMainForm.Ename Hyper: unknown key"})",
      R"({"event":"error","text":"TMainForm.Ename: not a grid"})",
      R"({"event":"error","text":"TSubDialog.Bok: the form is not shown"})",
      R"({"event":"exit","code":0})",
  };
  EXPECT_EQ(lines, want);
  // The last script line took effect, so none of the seven errors before it stopped the run.
  EXPECT_EQ(Main().Ename.Text(), u"最後");
}

TEST_F(ScriptTest, TimersTickOnlyWhenTheScriptTicksOrSleeps) {
  ui_sample::CreateForms(app);
  Main().Timer1.SetInterval(100);
  Main().Timer1.SetEnabled(true);
  ui::ViewChoice choice;
  choice.script = (dir / "s.txt").string();
  std::ofstream(choice.script) << "tick TMainForm.Timer1\nsleep 250\n";
  ui::RunApplication(app, choice, [](ui::Application&) {});
  // The exact count also rules out extra ticks from real time passing; the 50 ms left over from
  // 250 give none.
  EXPECT_EQ(Main().ticks, 3);  // one tick, then two intervals of 100 ms
}

TEST_F(ScriptTest, WaitforGoesOnWhenTheFileIsThereAndReportsOneThatNeverCame) {
  const std::string there = (dir / "there").string(), later = (dir / "later").string(),
                    never = (dir / "never").string();
  std::ofstream(there) << "x";
  // Another process's hand-over, made while the script already waits.
  std::thread maker([&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The transcript's appearance tells that the run has begun, since the directory starts out
    // empty. The limit of 60 seconds ends the loop even if no transcript is ever written, so join
    // can return.
    while (!sfs::exists(dir / "transcript.jsonl") && std::chrono::steady_clock::now() < limit)
      std::this_thread::yield();
    std::ofstream(later) << "x";
  });
  std::vector<std::string> lines = Run("waitfor " + there + "\nwaitfor " + later + " 60000\nwaitfor " + never +
                                       " 0\nwaitfor\nclick TMainForm.Bshow\n");
  // The join comes before any ASSERT: an early return with the thread still joinable would end the
  // whole process, and the thread uses `later` and `dir` by reference.
  maker.join();
  const std::vector<std::string> want = {
      R"({"event":"error","text":"waitfor: )" + never + R"( did not appear within 0 ms"})",
      R"({"event":"error","text":"waitfor: no file"})",
  };
  // Only the first three lines are looked at, and the size check keeps `begin() + 2` and
  // `lines[2]` in range.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), want);
  EXPECT_NE(lines[2].find(R"("caption":"状態")"), std::string::npos) << "the script went on: " << lines[2];
}

TEST(JsonStringTest, EscapesQuotesBackslashesAndControlCharacters) {
  struct Case {
    std::u16string in;
    std::string want;
  };
  const Case cases[] = {
      {u"", R"("")"},
      {u"a\"b\\c", R"("a\"b\\c")"},
      {u"一\n二\r\t", R"("一\n二\r\t")"},
      {std::u16string(u"\x01\x1f"), R"("\u0001\u001f")"},
      {u"＊", "\"＊\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::JsonString(c.in), c.want);
}

TEST(ParseKeyTest, NamesAndCharacters) {
  struct Case {
    const char16_t* word;
    bool ok;
    int vk;
    char16_t ch;
  };
  // F12 is 0x70 + 11 = 0x7B and is the last function key tested as valid; F13 is refused. A letter
  // gives its upper-case key code and the character as typed, while あ has no key code and gives 0
  // with the character.
  const Case cases[] = {
      {u"Enter", true, 13, u'\r'}, {u"Escape", true, 27, 27}, {u"F1", true, 0x70, 0},
      {u"F12", true, 0x7B, 0},     {u"F13", false, 0, 0},     {u"a", true, 'A', u'a'},
      {u"あ", true, 0, u'あ'},     {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Neither start value occurs among the expected results, so an output that ParseKey left
    // unwritten on success would fail the comparison.
    int vk = -1;
    char16_t ch = 1;
    EXPECT_EQ(ui::ParseKey(c.word, vk, ch), c.ok) << text::ToUtf8(c.word);
    if (c.ok) {
      EXPECT_EQ(vk, c.vk);
      EXPECT_EQ(ch, c.ch);
    }
  }
}

}  // namespace
