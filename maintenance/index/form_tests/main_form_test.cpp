// The index builder's main form on the headless view: started with its menu
// number and a caller, driven by a person's keys and clicks, with the files
// on a temporary drive.
#include "maintenance/index/main_form.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/durability.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_records.h"
#include "platform/proc/clock.h"
#include "platform/proc/close_request.h"
#include "platform/proc/command_line.h"
#include "platform/proc/spawn.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/compare.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "runtime/web/build_check.h"
#include "runtime/services/program_profile.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

// Exercises the index builder's form without a real window: the fixture prepares a temporary
// drive, a fixed clock and recorders for started programs and opened pages, and Start then creates
// and shows the form. Settings are read while the form comes up, so a test writes its files before
// it calls Start. The tests act through the controls' User calls, whose result tells whether the
// control took the input, and then look at control states, shown messages, the day's log and the
// files. Some small rules are checked without a form.
constexpr char16_t kReturn = 13;

// Builds file content as the program's text files hold it: CP932, with CR LF after every line
// including the last.
std::string Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += text::ToCp932(line) + "\r\n";
  return bytes;
}

// A view whose pending events are a close request or a command that comes
// while the window is busy.
class PendingEventsBackend : public ui::HeadlessBackend {
 public:
  // Runs on every ProcessMessages call, in the middle of the form's work. A hook that should act
  // once has to guard itself.
  std::function<void()> pending;
  int handled = 0;
  void ProcessMessages() override {
    ++handled;
    if (pending) pending();
  }
};

class IndexForm : public ::testing::Test {
 protected:
  // The day appears in file names: the log is 20200229.log, while the run's own log uses 2020229
  // with the month unpadded.
  IndexForm() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2020, 2, 29, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41",
                                       u"D:\\BXGYO\\HAITA41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41",
                                       u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    // Starts and opened pages are only recorded.
    proc::SetSpawnObserver([this](proc::LaunchMode, std::u16string_view program, std::u16string_view args) {
      spawns.push_back(std::u16string(program) + u" " + std::u16string(args));
    });
    shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) {
      opened.push_back(std::u16string(target));
    });
    proc::SetChildVariable("BX41_OPENER", "true");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Lines({u"3,0,1", u"7,1"}));
    // Item 1 is the terminal number, here 3; tests about the registry write other numbers over it.
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "1,3\r\n");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\tankanji_zisyo.txt", Lines({u"森", u"木"}));
    // Every severity, with the event, code, message and detail.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "28,-,0011100,3\r\n");
  }
  ~IndexForm() override {
    proc::SetClock(nullptr);
    // Both observers hold this and write to spawns and opened. The application is destroyed only
    // after this body, when those vectors are already gone, so the observers have to be removed
    // here.
    proc::SetSpawnObserver(nullptr);
    shell::SetOpenObserver(nullptr);
    proc::SetChildVariable("BX41_OPENER", std::nullopt);
  }

  // May be called several times in one test. Each call replaces the application and with it the
  // earlier form, so a reference from a previous Start must not be used afterwards.
  TMainForm& Start(std::vector<const char*> args = {"bx41mkindex", "28"},
                   std::unique_ptr<ui::HeadlessBackend> backend = std::make_unique<ui::HeadlessBackend>()) {
    proc::SetArguments(static_cast<int>(args.size()), args.data());
    app = std::make_unique<ui::Application>(std::move(backend));
    form = &app->CreateForm<TMainForm>();
    form->Show();
    return *form;
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  static void Enter(ui::Edit& edit, std::u16string_view text) {
    // Text alone changes only the edit; the Enter key is what makes the form take the number or
    // kanji. A failed ASSERT leaves this helper and not the test.
    ASSERT_TRUE(edit.UserSetText(text));
    ASSERT_TRUE(edit.UserKey(ui::kKeyEnter, kReturn));
  }
  std::vector<std::u16string> LogEvents() const {
    text::StringList lines;
    // The file name is the fixed clock's day, so a test that moved the clock would have to read
    // another log.
    lines.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20200229.log"));
    std::vector<std::u16string> out;
    for (const std::u16string& line : lines.Lines()) out.push_back(line);
    return out;
  }
  // Looks for the piece anywhere in a line, so pieces carry their commas: ,003, cannot match
  // inside a longer number.
  bool Logged(std::u16string_view piece) const {
    for (const std::u16string& line : LogEvents())
      if (line.find(piece) != std::u16string::npos) return true;
    return false;
  }

  // Gives the index of the first line with the piece, or -1. Two results compared with each other
  // show the order of events.
  int LogLine(std::u16string_view piece) const {
    const std::vector<std::u16string> lines = LogEvents();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(piece) != std::u16string::npos) return static_cast<int>(i);
    return -1;
  }
  std::u16string Registry(int terminal) const {
    return drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu" + text::FromUtf8(std::to_string(terminal)) + u".txt");
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  std::vector<std::u16string> spawns, opened;
};

// "name caption" of each item, its sub-items in brackets.
std::u16string MenuTree(const std::vector<std::unique_ptr<ui::MenuItem>>& items) {
  // Goes depth first and keeps the menu's order, so one string comparison checks names, captions,
  // order and nesting together. An item without sub-items gets no brackets.
  std::u16string out;
  for (const auto& item : items) {
    if (!out.empty()) out += u" | ";
    out += item->Name() + u" " + item->Caption();
    if (!item->Items().empty()) out += u" [" + MenuTree(item->Items()) + u"]";
  }
  return out;
}

TEST(IndexFormRules, CallerNumbersAndSixDigitEntries) {
  struct Case {
    std::vector<std::u16string> args;
    int caller;
  };
  // No second argument gives -1 and cvt gives 999. Otherwise the leading digits count: 41x gives
  // 41, and sk, which has none, gives 0.
  const Case kCases[] = {
      {{u"28"}, -1}, {{u"28", u"cvt"}, 999}, {{u"28", u"15"}, 15}, {{u"28", u"sk"}, 0}, {{u"28", u"41x"}, 41},
  };
  for (const Case& c : kCases) EXPECT_EQ(CallerNumber(c.args), c.caller);
  EXPECT_EQ(SixDigits(7), u"000007");
  // Short numbers are filled with zeros on the left, and of longer ones the last six digits stay:
  // 1040000 becomes 040000.
  EXPECT_EQ(SixDigits(1040000), u"040000");
}

TEST_F(IndexForm, StartStateWithoutTheControlRecord) {
  TMainForm& f = Start();
  EXPECT_EQ(f.Caption(), u"BibriumV4.1  インデックス");
  EXPECT_EQ(f.Eednum.Text(), u"999999");
  EXPECT_EQ(f.Estnum.Text(), u"1");
  EXPECT_TRUE(f.Lhaitaexp.Visible());
  // The start button waits for a confirmed number range, although both edits already hold default
  // values.
  EXPECT_FALSE(f.Bstart.Enabled());
  EXPECT_TRUE(f.Bkobetu.Visible());
  EXPECT_TRUE(f.CBinitial.Checked());
  EXPECT_TRUE(Logged(u"103,634,蔵書基礎データ不在エラー,-1"));
  for (ui::Panel* p : {&f.Pselect, &f.Ptankanji, &f.Pkobetu, &f.Prun}) EXPECT_FALSE(p->Visible());
  std::vector<std::u16string> kanji{u"木", u"森"};
  // The file lists 森 before 木. The expected list is sorted with the program's own function, so the
  // check holds whatever order that function gives.
  text::SortTexts(kanji);
  EXPECT_EQ(f.LBchtankanzi.Items().Lines(), kanji);
}

TEST_F(IndexForm, ActivationAppliesTheBuildFlagsThroughTheBoxes) {
  struct Case {
    const char* flags;
    bool tankanzi, izitai, minimum;
  };
  // The three flags are for CBtankanzi, CBizitai and CBminimum. They are applied one after the
  // other through boxes that clear each other, so 0,1,1 ends with only the minimum box ticked.
  const Case kCases[] = {{"0,1,0", false, true, false}, {"0,1,1", false, false, true}, {"1,0,0", true, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\index_zisyo.txt", std::string(c.flags) + "\r\n");
    TMainForm& f = Start();
    EXPECT_EQ(f.CBtankanzi.Checked(), c.tankanzi);
    EXPECT_EQ(f.CBizitai.Checked(), c.izitai);
    EXPECT_EQ(f.CBminimum.Checked(), c.minimum);
    if (c.minimum) {
      // Clicking another option takes the minimum tick away, just as in a form started without
      // flags.
      ASSERT_TRUE(f.CBtankanzi.UserClick());
      EXPECT_FALSE(f.CBminimum.Checked());
    }
  }
}

TEST_F(IndexForm, ItemSettingsDefaultsAndSave) {
  // The item number is not the number in the box's name: item 3 is CB04 and item 12 is CB21.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\indexset.txt", "3,1\r\n12,1\r\n");
  TMainForm& f = Start();
  std::vector<std::u16string> checked;
  for (const auto& box : f.items)
    if (box->Checked()) checked.push_back(box->Name());
  EXPECT_EQ(checked, (std::vector<std::u16string>{u"CB04", u"CB21"}));
  ASSERT_TRUE(f.CBselect.UserClick());
  EXPECT_TRUE(f.Pselect.Visible());
  ASSERT_TRUE(f.CBselect.UserClick());
  EXPECT_FALSE(f.Pselect.Visible());
  // The second click did more than hide the panel: the two choices from the file are gone and the
  // first twelve items are ticked, the standard set.
  for (int i = 0; i < kIndexItemCount; ++i) EXPECT_EQ(f.items[size_t(i)]->Checked(), i < 12);
  ASSERT_TRUE(f.CBselect.UserClick());
  ASSERT_TRUE(f.Bsaveindexset.UserClick());
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kItemsSavedMessage)});
  text::StringList saved;
  saved.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXI\\indexset.txt"));
  // The save writes 20 lines, although the file it replaces had only two.
  EXPECT_EQ(saved.Count(), 20);
  EXPECT_FALSE(f.Pselect.Visible());
}

// A damaged indexset.txt: the standard items, the person told, and the
// save refused with the file left as it is.
TEST_F(IndexForm, ADamagedItemFileIsNeitherActedOnNorWrittenOver) {
  // The length is given because the text has a zero byte inside, where a plain C string would end.
  const std::string damaged("3,1\r\n\x81\xff\0\x80\r\n", 10);
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\indexset.txt", damaged);
  TMainForm& f = Start();
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kItemsUnreadableMessage)});
  EXPECT_TRUE(Logged(u"インデックス項目設定ファイルリード：失敗"));
  for (int i = 0; i < kIndexItemCount; ++i) EXPECT_EQ(f.items[size_t(i)]->Checked(), i < 12) << i;
  // The save is tried from the open panel. A refusal leaves the panel open, whereas a successful
  // save closes it.
  ASSERT_TRUE(f.CBselect.UserClick());
  ASSERT_TRUE(f.Bsaveindexset.UserClick());
  EXPECT_EQ(Shown().back(), kItemsNotSavedMessage);
  EXPECT_TRUE(f.Pselect.Visible());
  // Compared byte for byte, so even a rewrite with the same readable lines would fail.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\indexset.txt"), damaged);
}

TEST_F(IndexForm, EnterInTheNumberEdits) {
  TMainForm& f = Start();
  // Enter in the start number alone does not release the button. With 5 as start, an end of 0 is
  // turned down and 8 is accepted.
  Enter(f.Estnum, u"5");
  EXPECT_FALSE(f.Bstart.Enabled());
  Enter(f.Eednum, u"0");
  EXPECT_FALSE(f.Bstart.Enabled());
  Enter(f.Eednum, u"8");
  EXPECT_TRUE(f.Bstart.Enabled());
  EXPECT_TRUE(f.Bkobetu.Enabled());
  // An accepted end number sends the focus back to the start number.
  EXPECT_EQ(f.ActiveControl(), &f.Estnum);
}

TEST_F(IndexForm, OptionBoxesUncheckEachOtherAndTheModeMarkToggles) {
  TMainForm& f = Start();
  // The two ticks are set first so that the click on the minimum box has both to clear; the next
  // click then clears the minimum box in turn.
  ASSERT_TRUE(f.CBtankanzi.UserClick());
  ASSERT_TRUE(f.CBizitai.UserClick());
  ASSERT_TRUE(f.CBminimum.UserClick());
  EXPECT_FALSE(f.CBtankanzi.Checked());
  EXPECT_FALSE(f.CBizitai.Checked());
  ASSERT_TRUE(f.CBizitai.UserClick());
  EXPECT_FALSE(f.CBminimum.Checked());
  ASSERT_TRUE(f.LindexHmode.UserDblClick());
  EXPECT_EQ(f.LindexHmode.Caption(), u"＊");
  ASSERT_TRUE(f.LindexHmode.UserDblClick());
  // The mark goes back to a full-width space, not to an empty caption.
  EXPECT_EQ(f.LindexHmode.Caption(), u"　");
  // This box releases the start button without any number having been entered.
  ASSERT_TRUE(f.CBshutdown.UserClick());
  EXPECT_TRUE(f.Bstart.Enabled());
}

TEST_F(IndexForm, CallerFortyTwoIsQuietAndHidesTheDeletion) {
  // Caller 42 starts with CBnoMSG ticked and has to enter its numbers. Caller 41 below starts with
  // CBshutdown ticked, so its start button is released at once.
  TMainForm& f = Start({"bx41mkindex", "28", "42"});
  EXPECT_TRUE(f.CBnoMSG.Checked());
  EXPECT_FALSE(f.CBshutdown.Checked());
  EXPECT_FALSE(f.Bstart.Enabled());
  EXPECT_FALSE(f.Bkobetu.Visible());
  TMainForm& g = Start({"bx41mkindex", "28", "41"});
  EXPECT_TRUE(g.CBshutdown.Checked());
  EXPECT_TRUE(g.Bstart.Enabled());
}

TEST_F(IndexForm, DeletionPanelListsRangesAndDeletes) {
  // Each line begins with a record number. Deleting 7, 8 and 9 must leave the line of 3 alone,
  // though it stands between them.
  drive.WriteBytes(u"D:\\BXIDX\\97\\0\\98", "7,ab,1\r\n3,ab,1\r\n8,ab,1\r\n9,ab,1\r\n");
  TMainForm& f = Start();
  ASSERT_TRUE(f.Bkobetu.UserClick());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], kDeletionWarning);
  EXPECT_TRUE(f.Pkobetu.Visible());
  EXPECT_FALSE(f.Bstart.Enabled());
  // Enter puts a single number into the list, filled up to six digits.
  Enter(f.EstDnum, u"7");
  EXPECT_EQ(f.LBdelznumlist.Items().Lines(), std::vector<std::u16string>{u"000007"});
  ASSERT_TRUE(f.EedDnum.UserSetText(u"9"));
  // The click adds every number from the start edit to the end edit, 7 to 9. 000007 was already
  // there and is listed a second time: the list does not drop duplicates.
  ASSERT_TRUE(f.Lhani.UserClick());
  EXPECT_EQ(f.LBdelznumlist.Items().Lines(),
            (std::vector<std::u16string>{u"000007", u"000007", u"000008", u"000009"}));
  // A chosen entry can go again; the button waits for the next choice.
  Enter(f.EstDnum, u"12");
  // Index 4 is the 000012 just added, after the four entries from before.
  ASSERT_TRUE(f.LBdelznumlist.UserSelect(4));
  ASSERT_TRUE(f.Bdelsel.UserClick());
  EXPECT_FALSE(f.Bdelsel.Enabled());
  EXPECT_EQ(f.LBdelznumlist.Count(), 4);
  ASSERT_TRUE(f.Bkobetuok.UserClick());
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXIDX\\97\\0\\98"), "3,ab,1\r\n");
  EXPECT_EQ(f.Lkobetumsg.Caption(), kDeletionDone);
  // The list is still there after the deletion.
  EXPECT_EQ(f.LBdelznumlist.Count(), 4);
  int deletions = 0;
  for (const std::u16string& line : LogEvents()) deletions += line.find(u",301,008,") != std::u16string::npos;
  // The log has one line for each list entry and not for each distinct number: 000007 twice,
  // 000008 and 000009 make four.
  EXPECT_EQ(deletions, 4);
}

TEST_F(IndexForm, SingleKanjiPanelTakesOneUnitAndSavesItsOwnFile) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.Ledittankanji.UserClick());
  EXPECT_TRUE(f.Ptankanji.Visible());
  // This kanji is one character but two UTF-16 units, so the check for a single unit refuses it.
  Enter(f.Etankanji, u"𠮷");
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kOneKanjiMessage)});
  Enter(f.Etankanji, u"川");
  Enter(f.Etankanji, u"山");
  Enter(f.Etankanji, u"山");
  // The list is scrolled to the first of the equal entries.
  int first = 0;
  while (f.LBchtankanzi.Item(first) != u"山") ++first;
  EXPECT_EQ(f.LBchtankanzi.TopIndex(), first);
  EXPECT_EQ(f.LBchtankanzi.Item(first + 1), u"山");
  // One taken out again, then put back.
  ASSERT_TRUE(f.LBchtankanzi.UserSelect(first));
  ASSERT_TRUE(f.BdelTankanji.UserClick());
  // Two from the file and three entered make five, less the one removed.
  EXPECT_EQ(f.LBchtankanzi.Count(), 4);
  EXPECT_FALSE(f.BdelTankanji.Enabled());
  // The list holds 山 twice again, so the save below has a duplicate to deal with.
  Enter(f.Etankanji, u"山");
  ASSERT_TRUE(f.BsaveTankanji.UserClick());
  EXPECT_EQ(Shown().back(), kKanjiSavedMessage);
  text::StringList saved;
  saved.LoadFromBytes(drive.ReadBytes(kEditedKanjiFile));
  // Four lines are expected from a list of five: 山 is written only once.
  std::vector<std::u16string> expected{u"山", u"川", u"木", u"森"};
  text::SortTexts(expected);
  EXPECT_EQ(saved.Lines(), expected);
  // The edited list goes to kEditedKanjiFile, so the dictionary the form was started with keeps
  // its content and its order.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\tankanji_zisyo.txt"), Lines({u"森", u"木"}));
}

TEST_F(IndexForm, AWholeRunOverThreeRecords) {
  TMainForm& f = Start();
  // With the start number left at 1 this covers 1 to 3. No records are written beforehand, so the
  // test is about the course of a run: the panel, the log files and the return to rest.
  Enter(f.Eednum, u"3");
  ASSERT_TRUE(f.Bstart.UserClick());
  EXPECT_TRUE(f.Prun.Visible());
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\BXLGS41\\make_indexs.txt"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXIDX\\mkindexlog_2020229.txt"));
  // The run is over when the click returns, so these checks need no waiting.
  EXPECT_FALSE(f.Busy());
  EXPECT_TRUE(f.BBclose.Enabled());
}

// The drive refuses the tree's buckets: the person is told the update
// failed, not only by a line of the log box; the next run over the same
// numbers adds what the first could not, and a third adds nothing more.
TEST_F(IndexForm, AFailedUpdateIsToldAndTheNextRunAddsItsLines) {
  for (int32_t n = 1; n <= 3; ++n) {
    // All three records carry the same title, so their index entries differ only in the record's
    // number.
    ASSERT_EQ(runtime::WriteBibRecord(n, u",$v" + text::IntToText(n) + u",$T1ab,$t1ｱｲｳ,$bC,$$"), 0);
    ASSERT_EQ(runtime::WriteHoldingRecord(n, u",$v" + text::IntToText(n) + u",$$"), 0);
  }
  TMainForm& f = Start();
  // Collects every line of the files whose names are all digits, which leaves out logs such as
  // mkindexlog_2020229.txt in the same folder. A multiset keeps repeated lines, so an entry
  // written twice makes a difference.
  auto treeLines = [&] {
    std::multiset<std::string> lines;
    for (const auto& e : std::filesystem::recursive_directory_iterator(drive.Host(u"D:\\BXIDX"))) {
      const std::string name = e.path().filename().string();
      if (!e.is_regular_file() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(e.path(), std::ios::binary);
      for (std::string line; std::getline(in, line);) lines.insert(line);
    }
    return lines;
  };
  const std::u16string told = u"インデックスの更新に失敗しました！";
  Enter(f.Eednum, u"3");
  // Writes to paths containing /BXIDX/ fail with an I/O error during the first run only. The logs
  // elsewhere can still be written, and the fault is lifted before the second run.
  fs::SetWriteFault(EIO, "/BXIDX/");
  ASSERT_TRUE(f.Bstart.UserClick());
  fs::SetWriteFault(0, "");
  // Only the beginning is compared, so the message may carry more text after it.
  EXPECT_TRUE(std::any_of(app->Messages().begin(), app->Messages().end(),
                          [&](const auto& m) { return m.text.starts_with(told); }))
      << "a failed update must be told in a message";
  // Without this the first run's message would still be in the list and fail the check on the
  // second run.
  app->ClearMessages();
  // The end number is entered again before each run because a finished run leaves the start button
  // disabled.
  Enter(f.Eednum, u"3");
  ASSERT_TRUE(f.Bstart.UserClick());
  EXPECT_FALSE(std::any_of(app->Messages().begin(), app->Messages().end(),
                           [&](const auto& m) { return m.text.starts_with(told); }));
  const std::multiset<std::string> second = treeLines();
  // With an empty tree the last comparison would hold without proving anything.
  EXPECT_FALSE(second.empty());
  Enter(f.Eednum, u"3");
  ASSERT_TRUE(f.Bstart.UserClick());
  EXPECT_EQ(treeLines(), second) << "the second run left lines out, or the third doubled them";
}

TEST_F(IndexForm, CloseByCaller) {
  TMainForm& f = Start({"bx41mkindex", "28", "42"});
  f.Close();
  EXPECT_TRUE(Logged(u"104,002"));
  // Code 003 is the call of the start menu. Caller 42 gets none, while a start without a caller
  // logs one.
  EXPECT_FALSE(Logged(u",003,"));
  TMainForm& g = Start({"bx41mkindex", "28"});
  g.Close();
  EXPECT_TRUE(Logged(u"109,003,スタートメニュー,コール"));
}

// Closed because the system asks (a log-out): the close records the menu's
// end, and no call of a start menu that nothing starts.
TEST_F(IndexForm, ACloseAskedByTheSystemCallsNoStartMenu) {
  // The signal and the close watch affect the whole process, so this part runs in a child and the
  // test runner is left untouched.
  const pid_t pid = ::fork();
  if (pid == 0) {
    proc::WatchCloseRequests();
    ::raise(SIGTERM);
    TMainForm& f = Start({"bx41mkindex", "28"});
    f.Close();
    // _Exit skips destructors and exit handlers. A normal exit would let the child clean up the
    // fixture, temporary drive included, while the parent still uses it.
    std::_Exit(Logged(u"104,002") && !Logged(u",003,") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by the signal, instead of closing in order, fails the first half of this
  // condition.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(IndexForm, TheMenuBarAsTheProgramNamesIt) {
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Lines({u"3,0,1", u"7,1", u"10,1"}));
  TMainForm& f = Start();
  EXPECT_EQ(text::ToUtf8(MenuTree(f.MainMenu1.Items())),
            "N1 メニュー [N8 インデックス設定 | N5 ･インデックス構築辞書の編集 | N9 ･未採用単漢字の編集 | "
            "Web2 Web運用インデックス [N3 利用しない | N4 利用する] | N2 このメニューを終了する] | "
            "N6 ヘルプ [Web1 *このメニューのマニュアルを参照 | N10 起動時のウィンドウ表示 [N11 オリジナルに戻す | "
            "N12 終了時の状態を保存] | N29 このメニューの最新版をダウンロード | N7 バージョン情報]");
  EXPECT_EQ(f.Lidhttp.Caption(), u"◇");
  EXPECT_FALSE(f.Web2->Enabled());
  EXPECT_TRUE(f.N3->Checked());
  // The national index option behind the disabled submenu.
  f.N4Click();
  EXPECT_TRUE(f.CBzeninitial.Visible());
  EXPECT_TRUE(f.Lzeninitial.Visible());
  f.CBzeninitial.SetChecked(true);
  // Going back hides the box and also unticks it, so no hidden choice stays in force.
  f.N3Click();
  EXPECT_FALSE(f.CBzeninitial.Visible());
  EXPECT_FALSE(f.CBzeninitial.Checked());
  EXPECT_TRUE(f.N3->Checked() && !f.N4->Checked());
  // N8 shows and hides the item panel and keeps the choices.
  ASSERT_TRUE(f.N8->UserClick());
  EXPECT_TRUE(f.Pselect.Visible());
  // Item 20 is outside the twelve standard items. Its tick would be lost if N8 put back the
  // standard set as CBselect does.
  ASSERT_TRUE(f.items[20 - 1]->UserClick());
  ASSERT_TRUE(f.N8->UserClick());
  EXPECT_FALSE(f.Pselect.Visible());
  EXPECT_TRUE(f.items[20 - 1]->Checked());
  // The window commands and the version box on the program's own items.
  ASSERT_TRUE(f.N12->UserClick());
  EXPECT_TRUE(f.N12->Checked());
  // The window state is saved at the click and not only at the close; N11 deletes the file again.
  EXPECT_TRUE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_mkindex_1.txt"));
  ASSERT_TRUE(f.N11->UserClick());
  EXPECT_FALSE(f.N12->Checked());
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_mkindex_1.txt"));
  ASSERT_TRUE(f.N7->UserClick());
  EXPECT_EQ(Shown().back(), runtime::VersionText(runtime::ProfileOf(u"bx41mkindex")));
}

TEST(IndexFormRules, TheTerminalNumberIsTheFirstLineOfItemOne) {
  testkit::TempDrive drive;
  struct Case {
    const char* file;  // nullptr: no file
    int rc, number;
  };
  // Only a line whose item is exactly 1 counts, so 01 is passed over, and the first such line
  // wins: 9, not 4. A missing value gives 0 and 12x gives 12. Without a file the result is -1 and
  // the number 0.
  const Case kCases[] = {
      {"1,7\r\n", 0, 7},          {"2,5\r\n1,9\r\n1,4\r\n", 0, 9}, {"01,6\r\n1,2\r\n", 0, 2},
      {"4,0\r\n", 0, 0},          {"1\r\n", 0, 0},                   {"1,12x\r\n", 0, 12},
      {nullptr, -1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file ? c.file : "none");
    // Removed each time, as the case without a file would otherwise read the previous one's.
    std::filesystem::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
    if (c.file) drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", c.file);
    // Starts from a value no case expects, which shows that the number is set even when reading
    // fails.
    int32_t number = -5;
    EXPECT_EQ(ReadIndexTerminalNumber(number), c.rc);
    EXPECT_EQ(number, c.number);
  }
}

TEST_F(IndexForm, TheRegistryHoldsTheProgramWhileItRuns) {
  // The terminal's line comes second here, and its 7 picks the registry file kidoumenu7.txt.
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "2,1\r\n1,7\r\n");
  TMainForm& f = Start();
  EXPECT_TRUE(Shown().empty());
  EXPECT_NE(Registry(7).find(u"28,インデックス"), std::u16string::npos) << text::ToUtf8(Registry(7));
  f.Close();
  // The close takes the entry out again, so the registry names the program only while it is open.
  EXPECT_EQ(Registry(7).find(u"28,"), std::u16string::npos);
}

TEST_F(IndexForm, MissingTerminalSettingsAreShownAndLoggedOnceTheLogExists) {
  std::filesystem::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
  TMainForm& f = Start();
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown()[0], kNoTerminalSettingsMessage);
  // The failure happens before the log can be written, so its line is held back. It must then come
  // directly before the menu's start line.
  const int held = LogLine(u",001,801,端末設定ファイルリード：失敗,不在");
  const int started = LogLine(u",101,001,メニュー起動,－");
  ASSERT_GE(held, 0);
  EXPECT_EQ(started, held + 1);
  // A log with an empty day in its name would mean the line was written too early.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXLGS41\\.log"));
  // Start goes on, on terminal 0.
  EXPECT_NE(Registry(0).find(u"28,インデックス"), std::u16string::npos);
  EXPECT_EQ(f.Eednum.Text(), u"999999");
}

TEST_F(IndexForm, CallersAndTheWindowState) {
  // Of the four values, the first is the window's width and the third its left edge, as the check
  // on 900 and 10 shows.
  const std::string saved = "900\r\n600\r\n10\r\n20\r\n";
  struct Case {
    std::vector<const char*> args;
    bool applied;
    const char16_t* closeRecord;  // nullptr: none with code 003
  };
  const Case kCases[] = {
      {{"bx41mkindex", "28", "sk"}, true, u"109,003,スタートメニュー,コール"},
      {{"bx41mkindex", "28"}, true, u"109,003,スタートメニュー,コール"},
      {{"bx41mkindex", "28", "cvt"}, true, u"109,003,スタートメニュー,コール"},
      {{"bx41mkindex", "28", "41"}, false, nullptr},
      {{"bx41mkindex", "28", "42"}, false, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.back());
    // Both files are set afresh in each round: a close may have changed the saved state, and old
    // log lines would satisfy Logged.
    drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\bxz_mkindex_1.txt", saved);
    std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20200229.log"));
    spawns.clear();
    TMainForm& f = Start(c.args);
    // With c.applied false it is enough that either value differs from the saved one.
    EXPECT_EQ(f.Width() == 900 && f.Left() == 10, c.applied) << f.Width() << " " << f.Left();
    EXPECT_EQ(f.N12->Checked(), c.applied);
    f.Close();
    EXPECT_TRUE(Logged(u"104,002,メニュー終了"));
    if (c.closeRecord) EXPECT_TRUE(Logged(c.closeRecord));
    else EXPECT_FALSE(Logged(u",003,"));
    EXPECT_TRUE(spawns.empty()) << "nothing is started";
    // A run for a caller that keeps the window as designed leaves the
    // remembered state as it was.
    if (!c.applied) {
      EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\BXZ\\bxz_mkindex_1.txt"), saved);
    }
  }
}

TEST_F(IndexForm, TheDownloadCommandLogsOpensThePageAndCloses) {
  // The host comes from the environment, so the page address checked below is known in full. It is
  // unset right after the click to keep it from later tests.
  setenv("BX41_WEB_HOST", "https://maker.example", 1);
  auto backend = std::make_unique<ui::HeadlessBackend>();
  // The answer has to be queued before the start, since the backend is then handed over to the
  // application.
  backend->QueueAnswer(ui::Answer::kYes);
  TMainForm& f = Start({"bx41mkindex", "28"}, std::move(backend));
  ASSERT_TRUE(f.N29->UserClick());
  unsetenv("BX41_WEB_HOST");
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[0], u"このメニューは最新版です。Webからダウンロードしますか?");
  EXPECT_EQ(Shown()[1], runtime::kDownloadInstruction);
  // The observer only notes the target, so no page is really opened.
  EXPECT_EQ(opened, std::vector<std::u16string>{u"https://maker.example/UpdateMenu/bx41mkindex.exe"});
  const int download = LogLine(u",128,201,アップデート実行,－");
  ASSERT_GE(download, 0);
  // The download is logged before the menu's end, and the close is then the usual one with its
  // call of the start menu.
  EXPECT_GT(LogLine(u",104,002,メニュー終了"), download);
  EXPECT_TRUE(Logged(u"109,003,スタートメニュー,コール"));
  EXPECT_FALSE(f.Visible());
}

TEST_F(IndexForm, TheRejectedKanjiEditorNeedsItsFile) {
  TMainForm& f = Start();
  // Without the file the editor is not started and event 129 is not logged; the message is the
  // only effect.
  ASSERT_TRUE(f.N9->UserClick());
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kNoRejectedKanjiMessage)});
  EXPECT_TRUE(spawns.empty());
  EXPECT_FALSE(Logged(u",129,"));
}

TEST_F(IndexForm, ABusyWindowRefusesTheCloseAndEveryCommand) {
  // The same refusals must hold for both kinds of long work, the index run and the deletion.
  for (const bool deletion : {false, true}) {
    SCOPED_TRACE(deletion ? "deletion" : "run");
    drive.WriteBytes(u"D:\\BXIDX\\97\\0\\98", "7,ab,1\r\n");
    std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20200229.log"));
    auto backend = std::make_unique<PendingEventsBackend>();
    // Kept because ownership passes to the application. The pointer is good only until the next
    // Start replaces that application.
    PendingEventsBackend* view = backend.get();
    TMainForm& f = Start({"bx41mkindex", "28"}, std::move(backend));
    Enter(f.Eednum, u"3");
    // The hook may be called many times during the work, but the attempts are made once. The flag
    // also proves afterwards that events were let in at all.
    bool tried = false;
    view->pending = [&] {
      if (tried) return;
      tried = true;
      EXPECT_TRUE(f.Busy());
      // A refused close leaves the window visible and, as checked after the work, writes no end
      // record to the log.
      f.Close();
      EXPECT_TRUE(f.Visible());
      EXPECT_FALSE(f.BBclose.UserClick());
      EXPECT_FALSE(f.Bkobetu.UserClick());
      EXPECT_FALSE(f.CBselect.UserClick());
      EXPECT_FALSE(f.N1->UserClick() || f.N2->UserClick() || f.N29->UserClick());
      EXPECT_FALSE(f.Bkobetuok.UserClick());
      EXPECT_EQ(f.App().ScreenCursor(), ui::Cursor::kHourGlass);
    };
    if (deletion) {
      ASSERT_TRUE(f.Bkobetu.UserClick());
      Enter(f.EstDnum, u"7");
      ASSERT_TRUE(f.Bkobetuok.UserClick());
    } else {
      ASSERT_TRUE(f.Bstart.UserClick());
    }
    EXPECT_TRUE(tried) << "the work let pending events in";
    EXPECT_FALSE(Logged(u",104,")) << "the refused close wrote nothing";
    EXPECT_FALSE(f.Busy());
    EXPECT_TRUE(f.BBclose.Enabled());
    EXPECT_TRUE(f.CBselect.Enabled());
    // CBselect and the close button are released after the work, while the start button waits for
    // a new number range.
    EXPECT_FALSE(f.Bstart.Enabled()) << "it stays as the work left it";
    EXPECT_EQ(f.App().ScreenCursor(), ui::Cursor::kDefault);
    // The same call now succeeds, so the earlier refusal depended only on the work in progress.
    f.Close();
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(Logged(u",104,"));
  }
}

TEST_F(IndexForm, ThePanelsFollowAPressedLeftButton) {
  TMainForm& f = Start();
  for (ui::Panel* p : {&f.Pselect, &f.Ptankanji, &f.Pkobetu}) {
    SCOPED_TRACE(text::ToUtf8(p->Name()));
    p->SetVisible(true);
    // The start position is kept per panel, as all later checks are distances from it.
    const int left = p->Left(), top = p->Top();
    ASSERT_TRUE(p->UserMouseMove(40, 40));  // no drag yet
    ASSERT_TRUE(p->UserMouseDown(ui::MouseButton::kRight, 10, 10));
    ASSERT_TRUE(p->UserMouseMove(40, 40));
    EXPECT_EQ(p->Left(), left) << "only the left button drags";
    ASSERT_TRUE(p->UserMouseDown(ui::MouseButton::kLeft, 10, 10));
    // The cursor goes on by (20,15) twice; the panel moves along under it,
    // so both points are (30,25) on the panel.
    ASSERT_TRUE(p->UserMouseMove(30, 25));
    // The same coordinates move the panel a second time because they are relative to the panel,
    // which has moved meanwhile: 20 + 20 = 40 across and 15 + 15 = 30 down.
    ASSERT_TRUE(p->UserMouseMove(30, 25));
    EXPECT_EQ(p->Left(), left + 40);
    EXPECT_EQ(p->Top(), top + 30);
    ASSERT_TRUE(p->UserMouseUp(ui::MouseButton::kLeft, 30, 25));
    ASSERT_TRUE(p->UserMouseMove(60, 60));
    EXPECT_EQ(p->Left(), left + 40) << "the release ends the drag";
    p->SetVisible(false);
  }
}

}  // namespace
}  // namespace maintenance::index
