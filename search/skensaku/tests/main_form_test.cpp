// The search window in process on a temporary drive, headless: start-up
// and its log, the settings read at activation, the options file at
// start, the option boxes with their couplings, warnings and mirrors, the
// presets, the limits and the save, as a person drives them.
#include "search/skensaku/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "runtime/services/lock_file.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

using Lines = std::vector<std::u16string>;

// Each line becomes CP932 with CR LF, the last one too. The same form is used for writing the
// settings and for the expected contents, so file comparisons are exact to the byte.
std::string Bytes(const Lines& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

// The expected value of Shown() when exactly one message has appeared; a second message makes the
// comparison fail.
std::vector<std::u16string> Only(std::u16string_view text) { return {std::u16string(text)}; }

// The constructor lays down a complete set of settings for terminal 2 of school 7; a test
// overwrites or removes files before Start() to get its own case. Tests that need several starts
// create further ui::Application objects on the same drive, so files carry over between them while
// the forms begin anew.
class SearchForm : public ::testing::Test {
 protected:
  // The fake time must stay on 2026-04-06, because kLog names the log file of that day.
  SearchForm() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                  u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BXRUIGO"})
      std::filesystem::create_directories(drive.Host(f));
    Write(u"D:\\BXGYO\\BXI\\logenv41.txt", {u"1,1", u"23,0,111111111,3"});
    Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"3,0,5", u"7,1", u"9,1"});
    Write(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,第一小学校"});
    Write(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2"});
    Arguments({"23"});
  }
  ~SearchForm() override { proc::SetClock(nullptr); }

  void Write(std::u16string_view path, const Lines& lines) { drive.WriteBytes(path, Bytes(lines)); }
  // args_ is filled completely before any c_str() is taken: a later insertion could move the
  // strings and leave the pointers dangling. Both vectors are members so that the pointers stay
  // valid after the call. The program name goes in front as argv[0].
  void Arguments(std::vector<std::string> args) {
    args_ = {"bx41skensaku"};
    args_.insert(args_.end(), args.begin(), args.end());
    argv_.clear();
    for (const std::string& a : args_) argv_.push_back(a.c_str());
    proc::SetArguments(int(argv_.size()), argv_.data());
  }
  TMainForm& Start() {
    TMainForm& form = app.CreateForm<TMainForm>();
    // A refused start ends the application while the form is being created; it is then not shown,
    // so no activation runs.
    if (!app.Terminated()) form.Show();
    return form;
  }
  // Started, with the settings panel shown as a person opens it.
  TMainForm& StartWithPanel() {
    TMainForm& form = Start();
    EXPECT_TRUE(form.Label17.UserClick());
    return form;
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }
  // Event, code and detail of each record of the day's log.
  std::vector<std::vector<std::u16string>> Logged() {
    std::vector<std::vector<std::u16string>> out;
    // No log file gives an empty list, so a test can tell "nothing logged" without a read that
    // fails.
    if (!drive.Exists(kLog)) return out;
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(kLog));
    for (const std::u16string& line : list.Lines()) {
      std::vector<std::u16string> f;
      size_t start = 0;
      // Cuts at every comma; the rest after the last comma is added below the loop. For "a,b" the
      // loop takes "a" and sets start to 2, and the line after it takes "b".
      for (size_t c; (c = line.find(u',', start)) != std::u16string::npos; start = c + 1)
        f.push_back(line.substr(start, c - start));
      f.push_back(line.substr(start));
      // The first two fields are left out, so comparisons don't depend on them. Lines of fewer
      // than six fields, an empty one included, are skipped.
      if (f.size() >= 6) out.push_back({f[2], f[3], f[4], f[5]});
    }
    return out;
  }
  // A null item gives false, so the surrounding ASSERT_TRUE fails in place of a crash.
  static bool Click(ui::MenuItem* item) { return item && item->UserClick(); }
  static bool Check(ui::CheckBox& box, bool on) { return box.UserSetChecked(on); }

  static constexpr std::u16string_view kLog = u"D:\\BXGYO\\BXLGS41\\20260406.log";
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::vector<std::string> args_;
  std::vector<const char*> argv_;
  // Last of the members and so destroyed first, while the drive and the argument strings are still
  // there.
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
};

TEST_F(SearchForm, StartUpLogsInThePartsOrderAndTheCloseEndsIt) {
  drive.WriteBytes(u"D:\\BXDAT\\Ebase41", std::string(10, '\0'));
  // The two removed files bring the two 605 records below, the school's (-1) before the system's
  // (-2).
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\school41.txt"));
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\bxsysenv41.txt"));
  TMainForm& form = Start();
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0], (std::vector<std::u16string>{u"106", u"002", u"メニュー起動", u"23"}));
  EXPECT_EQ(logged[1], (std::vector<std::u16string>{u"113", u"634", u"蔵書基礎ファイル不在エラー", u"-3"}));
  EXPECT_EQ(logged[2], (std::vector<std::u16string>{u"107", u"605", u"学校設定データ不在エラー", u"-1"}));
  EXPECT_EQ(logged[3], (std::vector<std::u16string>{u"110", u"605", u"システム設定データ不在エラー", u"-2"}));
  // The running program is entered in the menu file; the close at the end must take the entry out
  // again.
  EXPECT_NE(drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu2.txt").find(u"23,書誌検索"), std::u16string::npos);
  // The start creates these directories itself; the fixture makes none of them.
  for (std::u16string_view f : {u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41"})
    EXPECT_TRUE(std::filesystem::is_directory(drive.Host(f)));
  EXPECT_EQ(form.CBsort.ItemIndex(), 0);
  EXPECT_EQ(form.Caption(), u"BibriumV4.1  書誌検索");

  // N5 closes the program: it adds one record to the four and clears the menu entry.
  ASSERT_TRUE(Click(form.N5));
  const auto after = Logged();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[4], (std::vector<std::u16string>{u"118", u"003", u"メニュー終了", u"－"}));
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu2.txt").find(u"23,書誌検索"), std::u16string::npos);
}

TEST_F(SearchForm, AStartWithAnotherNumberIsRefusedBeforeAnyFile) {
  // Only 23 is accepted here. The refusal has to come before the log and the data directories are
  // made, which is why both are checked for absence.
  Arguments({"2"});
  Start();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"このメニューを単独で起動することはできません！"}));
  EXPECT_FALSE(drive.Exists(kLog));
  EXPECT_FALSE(drive.Exists(u"D:\\BXDAT"));
}

// One line of bxsysenv41.txt and what the window shows for it; a null haita means the label is
// hidden and its caption isn't compared.
struct SystemCase {
  const char16_t* line;
  bool haitaShown;
  const char16_t* haita;
  int wait;
  const char16_t* idhttp;
  bool manualStar;
};

TEST_F(SearchForm, TheSystemSettingsShowAtActivation) {
  // The wait is the third field of key 3. 12 is taken as it is; a missing one or 0 becomes 5, as
  // in "3,1" and "3,2,0"; 45 is cut to 30. An unknown mode such as 7 hides the label but keeps its
  // wait of 3. Without a key-3 line the wait is 0. The space in "10, 1" does no harm.
  const SystemCase kCases[] = {
      {u"3,3,12", true, u"排他有効", 12, u"◆", false},
      {u"3,1", true, u"排他無効", 5, u"◆", false},
      {u"3,2,0", true, u"自動排他", 5, u"◆", false},
      {u"3,7,3", false, nullptr, 3, u"◆", false},
      {u"3,-4", false, nullptr, 5, u"◆", false},
      {u"3,-1,45", false, nullptr, 30, u"◆", false},
      {u"7,1", false, nullptr, 0, u"◇", false},
      {u"10, 1", false, nullptr, 0, u"◆", true},
  };
  for (const SystemCase& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    // The whole file is replaced, so the keys the fixture wrote, 3 and 7, are gone unless the case
    // brings them.
    Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {c.line, u"9,1"});
    // An application of its own for each case, so that nothing read by the previous activation
    // remains.
    ui::Application local{std::make_unique<ui::HeadlessBackend>()};
    TMainForm& form = local.CreateForm<TMainForm>();
    form.Show();
    EXPECT_EQ(form.Lhaita.Visible(), c.haitaShown);
    if (c.haita) {
      EXPECT_EQ(form.Lhaita.Caption(), c.haita);
    }
    EXPECT_EQ(form.Skeleton().Values().LockWaitSeconds, c.wait);
    EXPECT_EQ(form.Lidhttp.Caption(), c.idhttp);
    EXPECT_EQ(form.Nmanual->Caption().starts_with(u"*"), c.manualStar);
    EXPECT_EQ(form.Lsetumei2.Caption(), kExplainDetail);
    form.Close();
  }
}

TEST_F(SearchForm, WithoutAnOptionsFileTheDefaultsHold) {
  TMainForm& form = Start();
  EXPECT_EQ(form.Lmaxhit.Caption(), u"1000");
  EXPECT_EQ(form.Littido.Caption(), u"30");
  EXPECT_TRUE(form.RBindex.Checked());
  EXPECT_TRUE(form.RBauto2.Checked());
  EXPECT_TRUE(form.N30->Checked());
  EXPECT_EQ(form.CBkidoumode.ItemIndex(), 0);
  EXPECT_EQ(form.CBmaxhitnum.Text(), u"1000冊");
  EXPECT_EQ(form.CBittido.Text(), u"30％以上");
  // The menu arrays are in the menus' order: index 3 is the 1000 item, and index 4 of the rates is
  // the 30 item.
  EXPECT_TRUE(form.maxHitItems[3]->Checked());
  EXPECT_TRUE(form.matchRateItems[4]->Checked());
  // The caption is the mode's name followed by each ticked box of that mode, each ended by a
  // slash, so one string checks them all.
  EXPECT_EQ(form.Lkenmode.Caption(), u"ｲﾝﾃﾞｯｸｽ検索/自動区切り/かな単語辞書/複合語辞書/異字体辞書/");
  EXPECT_TRUE(form.PindexMode.Enabled());
  EXPECT_FALSE(form.PzenbunMode.Enabled());
  EXPECT_FALSE(form.Pkensakumode.Visible());
  EXPECT_FALSE(form.ISBN1->Visible());
  // Every mirror shows its box.
  for (const OptionBox& b : OptionBoxes()) {
    // Some boxes have no menu item; Mirror() is asked only for those that have one.
    if (b.mirror.empty()) continue;
    SCOPED_TRACE(text::ToUtf8(b.box));
    EXPECT_EQ(form.Mirror(b.key, b.mode)->Checked(), form.Box(b.key, b.mode).Checked());
  }
  // The variant dictionary is the default that differs between the modes: on for the index, off
  // for full text.
  EXPECT_TRUE(form.Box(kKeyVariant, kIndexMode).Checked());
  EXPECT_FALSE(form.Box(kKeyVariant, kFullTextMode).Checked());
}

TEST_F(SearchForm, TheOptionsFileIsTakenOverWithItsCouplings) {
  // In the lines of two values the first is for the index mode and the second for full text. Key 6
  // turns automatic cutting off in both, but key 7 turns word cutting on for full text, and that
  // coupling turns automatic cutting on again there only.
  Write(kSearchOptionsFile, {u"1,500,", u"2,60,", u"3,1,", u"6,0,0", u"7,0,1", u"14,1,"});
  TMainForm& form = Start();
  EXPECT_EQ(form.State().MaxHits, 500);
  EXPECT_EQ(form.CBmaxhitnum.Text(), u"500冊");
  EXPECT_TRUE(form.maxHitItems[2]->Checked());
  EXPECT_EQ(form.State().MatchRateLimit, 60);
  EXPECT_EQ(form.CBittido.Text(), u"60％以上");
  EXPECT_TRUE(form.matchRateItems[2]->Checked());
  EXPECT_TRUE(form.RBzenbun.Checked());
  EXPECT_TRUE(form.N32->Checked());
  EXPECT_EQ(form.CBkidoumode.ItemIndex(), 1);
  EXPECT_FALSE(form.Box(kKeyAuto, kIndexMode).Checked());
  EXPECT_TRUE(form.Box(kKeyWord, kFullTextMode).Checked());
  EXPECT_TRUE(form.Box(kKeyAuto, kFullTextMode).Checked());
  EXPECT_TRUE(form.Mirror(kKeyAuto, kFullTextMode)->Checked());
  EXPECT_EQ(form.Lkenmode.Caption(), u"全文検索/自動区切り/単語区切り/かな単語辞書/複合語辞書/");
  EXPECT_TRUE(form.ISBN1->Visible());
}

// maxHits and matchRate are the values after the fallback, not those in the file; rateMenuChecked
// is false where the 30 came from a rejected value and no menu item is ticked.
struct LimitCase {
  Lines file;
  int32_t maxHits, matchRate;
  const char16_t* maxItem;
  const char16_t* rateItem;
  bool rateMenuChecked;
};

TEST_F(SearchForm, LimitsThatNoItemOffersFallBack) {
  // 250 is offered by no item and becomes 1000, and 70 becomes 30, while 0 is a real choice in
  // both: no limit, and every rate.
  const LimitCase kCases[] = {
      {{u"1,250,"}, 1000, 30, u"1000冊", u"30％以上", true},
      {{u"1,0,", u"2,70,"}, 0, 30, u"制限なし", u"30％以上", false},
      {{u"2,75,"}, 1000, 75, u"1000冊", u"75％以上", true},
      {{u"2,0,"}, 1000, 0, u"1000冊", u"すべて", true},
      {{u"5,1"}, 1000, 30, u"1000冊", u"30％以上", true},  // a key-5 line of two fields is ignored
  };
  for (const LimitCase& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file[0]));
    Write(kSearchOptionsFile, c.file);
    ui::Application local{std::make_unique<ui::HeadlessBackend>()};
    TMainForm& form = local.CreateForm<TMainForm>();
    // The form is never shown here: the options file is already taken over when the form is
    // created, whereas the system settings wait for the activation.
    EXPECT_EQ(form.State().MaxHits, c.maxHits);
    EXPECT_EQ(form.State().MatchRateLimit, c.matchRate);
    EXPECT_EQ(form.CBmaxhitnum.Text(), c.maxItem);
    EXPECT_EQ(form.CBittido.Text(), c.rateItem);
    EXPECT_EQ(form.Lmaxhit.Caption(), c.maxHits == 0 ? u"--" : LimitLabel(c.maxHits));
    // Item 4 stands for 30, so it is ticked only where 30 is in force and was not a fallback. The
    // second case has 30 in force and no tick.
    EXPECT_EQ(form.matchRateItems[4]->Checked(), c.rateMenuChecked && c.matchRate == 30);
    // A tick here would mean that the short key-5 line had been used after all.
    EXPECT_FALSE(form.Box(kKeyHoldings, kFullTextMode).Checked());
    form.Close();
  }
}

// Two rules are checked in both directions: word cutting can't be on without automatic cutting,
// and a one-word search brings the single-kanji dictionary with it. After every step the menu
// mirror has to agree with its box, also when the box was changed by a coupling and not by the
// person.
TEST_F(SearchForm, CouplingsActAfterActivationAndMirrorsToggleTheirBoxes) {
  TMainForm& form = StartWithPanel();
  ui::CheckBox& autoCut = form.Box(kKeyAuto, kIndexMode);
  ui::CheckBox& word = form.Box(kKeyWord, kIndexMode);
  ASSERT_TRUE(Check(word, true));
  EXPECT_TRUE(form.Mirror(kKeyWord, kIndexMode)->Checked());
  // Turning automatic cutting off takes word cutting, ticked just before, with it.
  ASSERT_TRUE(Check(autoCut, false));
  EXPECT_FALSE(word.Checked());
  EXPECT_FALSE(form.Mirror(kKeyWord, kIndexMode)->Checked());
  EXPECT_FALSE(form.Mirror(kKeyAuto, kIndexMode)->Checked());
  ASSERT_TRUE(Check(word, true));  // word cutting on turns automatic cutting on
  EXPECT_TRUE(autoCut.Checked());
  EXPECT_TRUE(form.Mirror(kKeyAuto, kIndexMode)->Checked());
  EXPECT_TRUE(form.Lsetumei2.Caption().starts_with(u"[自動区切り]")) << "the coupled box's text comes last";

  // N50 toggles the index synonym box, N63 acts on the full-text cutting.
  ASSERT_TRUE(Click(form.Mirror(kKeySynonym, kIndexMode)));
  EXPECT_TRUE(form.Box(kKeySynonym, kIndexMode).Checked());
  // The second click puts the box back, so the caption at the end has no synonym search in it.
  ASSERT_TRUE(Click(form.Mirror(kKeySynonym, kIndexMode)));
  EXPECT_FALSE(form.Box(kKeySynonym, kIndexMode).Checked());
  ASSERT_TRUE(Click(form.Mirror(kKeyAuto, kFullTextMode)));
  EXPECT_FALSE(form.Box(kKeyAuto, kFullTextMode).Checked());
  // The index box of the same name keeps its tick; the two modes hold separate states.
  EXPECT_TRUE(autoCut.Checked());
  // N110 sets the single-kanji dictionary with it.
  ASSERT_TRUE(Click(form.Mirror(kKeyOneChar, kIndexMode)));
  EXPECT_TRUE(form.Box(kKeyOneChar, kIndexMode).Checked());
  EXPECT_TRUE(form.Box(kKeySingleKanji, kIndexMode).Checked());
  EXPECT_TRUE(form.Mirror(kKeySingleKanji, kIndexMode)->Checked());
  EXPECT_EQ(form.Lkenmode.Caption(),
            u"ｲﾝﾃﾞｯｸｽ検索/自動区切り/単語区切り/１語の検索/かな単語辞書/複合語辞書/単漢字辞書/異字体辞書/");
}

TEST_F(SearchForm, IndexWarningsComeOnlyAfterAHandledChange) {
  // This file sets the two index boxes checked below: the single-kanji one off and the variant one
  // on. A warning is due when an option goes against them.
  Write(u"D:\\BXGYO\\BXI\\index_zisyo.txt", {u"0,1,0"});
  TMainForm& form = StartWithPanel();
  EXPECT_FALSE(form.CBtankanzi_index.Checked());
  EXPECT_TRUE(form.CBizitai_index.Checked());
  ui::CheckBox& single = form.Box(kKeySingleKanji, kIndexMode);
  ui::MenuItem* n52 = form.Mirror(kKeySingleKanji, kIndexMode);
  // The single-kanji box goes on through the coupling here, which gives no warning although the
  // index has none; ticking it directly a few lines down does.
  ASSERT_TRUE(Check(form.Box(kKeyOneChar, kIndexMode), true));
  EXPECT_TRUE(single.Checked());
  EXPECT_TRUE(n52->Checked());
  ASSERT_TRUE(Check(form.Box(kKeyOneChar, kIndexMode), false));
  EXPECT_FALSE(n52->Checked());
  EXPECT_TRUE(Shown().empty());
  ASSERT_TRUE(Check(single, true));
  EXPECT_EQ(Shown(), Only(kSingleKanjiNotUsed));
  EXPECT_TRUE(n52->Checked());

  // Cleared so that the next comparison sees only the variant box's messages.
  app.ClearMessages();
  ui::CheckBox& variant = form.Box(kKeyVariant, kIndexMode);
  // The first untick is silent and the tick after it agrees with the index; only the second untick
  // warns. The order of these steps is what the test is about, so none can be dropped.
  ASSERT_TRUE(Check(variant, false));
  ASSERT_TRUE(Check(variant, true));
  EXPECT_TRUE(Shown().empty());
  ASSERT_TRUE(Check(variant, false));
  EXPECT_EQ(Shown(), Only(kVariantUsed));
  EXPECT_FALSE(form.Mirror(kKeyVariant, kIndexMode)->Checked());
  // The full-text boxes never warn.
  app.ClearMessages();
  // Choosing the full-text mode first enables the panel its boxes belong to.
  ASSERT_TRUE(form.RBzenbun2.UserClick());
  ASSERT_TRUE(Check(form.Box(kKeySingleKanji, kFullTextMode), true));
  ASSERT_TRUE(Check(form.Box(kKeySingleKanji, kFullTextMode), false));
  EXPECT_TRUE(Shown().empty());
}

// preset is the control's name as FindControl takes it; caption lists the options that must be
// left ticked.
struct PresetCase {
  const char16_t* preset;
  bool fullText;  // choose the full-text mode first
  const char16_t* caption;
};

TEST_F(SearchForm, PresetsLeaveTheirFinalStates) {
  // LsetInKugiri leaves the one-word search without the single-kanji dictionary, though ticking
  // that box by hand brings the dictionary too. What counts is the state after the preset's last
  // step, not after each coupling on the way.
  const PresetCase kCases[] = {
      {u"LsetInKugiri", false, u"ｲﾝﾃﾞｯｸｽ検索/１語の検索/"},
      {u"LsetInNormal", false, u"ｲﾝﾃﾞｯｸｽ検索/自動区切り/かな単語辞書/複合語辞書/"},
      {u"LsetInTan", false, u"ｲﾝﾃﾞｯｸｽ検索/自動区切り/単語区切り/かな単語辞書/複合語辞書/"},
      {u"LsetInMax", false,
       u"ｲﾝﾃﾞｯｸｽ検索/類語検索/自動区切り/単語区切り/１語の検索/かな単語辞書/複合語辞書/単漢字辞書/異字体辞書/"},
      {u"LsetZenMax", true,
       u"全文検索/類語検索/自動区切り/単語区切り/１語の検索/個別館/かな単語辞書/複合語辞書/単漢字辞書/異字体辞書/"},
      {u"LsetZenKugiri", true, u"全文検索/１語の検索/"},
      {u"LsetZenNormal", true, u"全文検索/自動区切り/かな単語辞書/複合語辞書/"},
  };
  for (const PresetCase& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.preset));
    // A new application for each case, so that every preset starts from the defaults and not from
    // what the last one left.
    ui::Application local{std::make_unique<ui::HeadlessBackend>()};
    TMainForm& form = local.CreateForm<TMainForm>();
    form.Show();
    ASSERT_TRUE(form.Label17.UserClick());
    if (c.fullText) {
      ASSERT_TRUE(form.RBzenbun2.UserClick());
    }
    ASSERT_TRUE(form.FindControl(c.preset)->UserClick());
    EXPECT_EQ(form.Lkenmode.Caption(), c.caption);
    // A preset changes many boxes in one click, and each menu mirror has to follow.
    for (const OptionBox& b : OptionBoxes())
      if (!b.mirror.empty()) {
        EXPECT_EQ(form.Mirror(b.key, b.mode)->Checked(), form.Box(b.key, b.mode).Checked());
      }
    form.Close();
  }
}

TEST_F(SearchForm, LsetZenTanKeepsTheSynonymBox) {
  TMainForm& form = StartWithPanel();
  ASSERT_TRUE(form.RBzenbun.UserClick());
  // Ticked beforehand because this preset leaves the synonym search as it finds it; the other
  // full-text presets set or clear it.
  ASSERT_TRUE(Check(form.Box(kKeySynonym, kFullTextMode), true));
  ASSERT_TRUE(form.FindControl(u"LsetZenTan")->UserClick());
  EXPECT_EQ(form.Lkenmode.Caption(), u"全文検索/類語検索/自動区切り/単語区切り/かな単語辞書/複合語辞書/");
  EXPECT_EQ(form.Lsetumei2.Caption().substr(0, 3), u"全検索");
}

TEST_F(SearchForm, MatchRateMenuItemsAndTheComboAgree) {
  TMainForm& form = StartWithPanel();
  ASSERT_TRUE(Click(form.matchRateItems[4]));  // N331 "３０％以上"
  EXPECT_EQ(form.Littido.Caption(), u"30");
  EXPECT_EQ(form.State().MatchRateLimit, 30);
  EXPECT_EQ(form.CBittido.Text(), u"30％以上");
  // The combo does move the tick in the menu, here to the 75 item, which is what the last check on
  // the rate items relies on.
  ASSERT_TRUE(form.CBittido.UserSelect(1));
  EXPECT_EQ(form.Littido.Caption(), u"75");
  EXPECT_EQ(form.CBittido.Text(), u"75％以上");
  EXPECT_TRUE(form.matchRateItems[1]->Checked());
  // The limit becomes 0, which the label shows as "--".
  ASSERT_TRUE(Click(form.matchRateItems[6]));  // N16 "すべて"
  EXPECT_EQ(form.Littido.Caption(), u"--");
  EXPECT_TRUE(form.matchRateItems[1]->Checked()) << "menu items change no check mark";
  // The hit-limit items behave differently from the rate items: a click moves the tick from the
  // 1000 item to the 50 item.
  ASSERT_TRUE(Click(form.maxHitItems[0]));  // N22
  EXPECT_EQ(form.Lmaxhit.Caption(), u"50");
  EXPECT_EQ(form.CBmaxhitnum.Text(), u"50冊");
  EXPECT_TRUE(form.maxHitItems[0]->Checked());
  EXPECT_FALSE(form.maxHitItems[3]->Checked());
}

TEST_F(SearchForm, TheUsersModeSurvivesAnActivationAndTheStoredOneDecidesTheNextStart) {
  {
    TMainForm& form = Start();
    ASSERT_TRUE(form.RBzenbun.UserClick());
    EXPECT_FALSE(form.PindexMode.Enabled());
    EXPECT_TRUE(form.PzenbunMode.Enabled());
    EXPECT_TRUE(form.RBzenbun2.Checked());
    EXPECT_EQ(form.Lsetumei1.Caption(), kExplainFullTextMode);
    // Called directly to stand for the window becoming active again; it must not put the stored
    // start-up mode over the one the person chose.
    form.FormActivate();
    EXPECT_TRUE(form.RBzenbun.Checked());
    // N32 switches now but stores nothing; the combo stores the start-up mode.
    ASSERT_TRUE(Click(form.N30));
    EXPECT_TRUE(form.RBindex.Checked());
    EXPECT_FALSE(form.N30->Checked() && form.N32->Checked());
    ASSERT_TRUE(form.Label17.UserClick());
    // Entry 1 is full text. The combo switches the mode at once, and the save then stores it for
    // the next start.
    ASSERT_TRUE(form.CBkidoumode.UserSelect(1));
    EXPECT_TRUE(form.N32->Checked());
    EXPECT_TRUE(form.RBzenbun.Checked());
    ASSERT_TRUE(form.Bsavemode.UserClick());
    EXPECT_EQ(Shown(), Only(kSavedMessage));
    form.Close();
  }
  // A second program on the same drive: it can know the mode only from the options file, as the
  // first form's state isn't shared.
  ui::Application next{std::make_unique<ui::HeadlessBackend>()};
  TMainForm& form = next.CreateForm<TMainForm>();
  form.Show();
  EXPECT_TRUE(form.RBzenbun.Checked());
  EXPECT_EQ(form.Lkenmode.Caption().substr(0, 5), u"全文検索/");
}

TEST_F(SearchForm, TheSaveWritesTheControlsAndRecordsIt) {
  TMainForm& form = StartWithPanel();
  EXPECT_TRUE(form.Pkensakumode.Visible());
  // Entry 4 is no limit, stored as 0, and entry 5 of the rates is 25, so the file must begin with
  // "1,0," and "2,25,".
  ASSERT_TRUE(form.CBmaxhitnum.UserSelect(4));
  ASSERT_TRUE(form.CBittido.UserSelect(5));
  ASSERT_TRUE(form.CBkidoumode.UserSelect(1));
  ASSERT_TRUE(Check(form.Box(kKeyHoldings, kFullTextMode), true));
  EXPECT_EQ(form.Lmaxhit.Caption(), u"--");
  ASSERT_TRUE(form.Bsavemode.UserClick());
  EXPECT_EQ(Shown(), Only(kSavedMessage));
  EXPECT_FALSE(form.Pkensakumode.Visible());
  // All fourteen keys are written, also those left at their defaults. The ticked holdings box
  // appears as "5,1,0": its value stands in the first place although the box belongs to the
  // full-text mode.
  EXPECT_EQ(drive.ReadBytes(kSearchOptionsFile),
            Bytes({u"1,0,", u"2,25,", u"3,1,", u"4,0,0", u"5,1,0", u"6,1,1", u"7,0,0", u"8,0,0", u"9,1,1", u"10,1,1",
                   u"11,0,0", u"12,0,0", u"13,1,0", u"14,0,"}));
  const auto logged = Logged();
  ASSERT_FALSE(logged.empty());
  // The save's own record has to be the last one in the log.
  EXPECT_EQ(logged.back(), (std::vector<std::u16string>{u"001", u"006", u"端末環境設定保存", u"書誌検索端末設定"}));
}

TEST_F(SearchForm, ALockedOrReadOnlySaveShowsNoSuccess) {
  // Key 3 with mode 3 switches the locking on, with a wait of 1; under the fixture's "3,0,5" the
  // lock would not be put to the test in this way.
  Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"3,3,1", u"7,1", u"9,1"});
  Write(kSearchOptionsFile, {u"1,100,"});
  Write(u"D:" + runtime::LockFilePath(u"bxtanmatu"), {u"4"});
  TMainForm& form = Start();
  ASSERT_TRUE(Click(form.N21));
  EXPECT_EQ(Shown(), Only(kLockedMessage));
  EXPECT_EQ(drive.ReadBytes(kSearchOptionsFile), Bytes({u"1,100,"}));
  // The lock belongs to someone else, so a failed save must neither delete nor rewrite it.
  EXPECT_EQ(drive.ReadBytes(u"D:" + runtime::LockFilePath(u"bxtanmatu")), Bytes({u"4"}));
  form.Close();

  // The lock file from above is still in place, yet no locked message is expected: on a read-only
  // terminal the save ends before it comes to the lock, without a word and without touching the
  // file.
  Write(u"C:\\BX41LENV\\readonly.txt", {u"1"});
  ui::Application local{std::make_unique<ui::HeadlessBackend>()};
  TMainForm& readOnly = local.CreateForm<TMainForm>();
  readOnly.Show();
  ASSERT_TRUE(Click(readOnly.N21));
  EXPECT_TRUE(local.Messages().empty());
  EXPECT_EQ(drive.ReadBytes(kSearchOptionsFile), Bytes({u"1,100,"}));
}

TEST_F(SearchForm, ClosingThePanelCollectsTheOptionsAndItDragsWithTheLeftButton) {
  TMainForm& form = StartWithPanel();
  ASSERT_TRUE(Check(form.Box(kKeyWord, kIndexMode), true));
  ASSERT_TRUE(form.Label27.UserClick());
  EXPECT_FALSE(form.Pkensakumode.Visible());
  // The ticked boxes reach State().options when the panel closes. Word cutting is added to the
  // four defaults; members not named here keep their initial values.
  EXPECT_EQ(form.State().options, (SearchOptions{.AutoSplit = 1, .WordSplit = 1, .UseKanaWordDictionary = 1,
                                                 .UseCompoundDictionary = 1, .UseVariantDictionary = 1}));
  ASSERT_TRUE(Click(form.N60));
  // The panel moves by the distance from the point where it was pressed: from 10,10 to 30,25 is 20
  // to the right and 15 down. The release at the same point adds nothing.
  const int left = form.Pkensakumode.Left(), top = form.Pkensakumode.Top();
  form.Pkensakumode.UserMouseDown(ui::MouseButton::kLeft, 10, 10);
  form.Pkensakumode.UserMouseMove(30, 25);
  form.Pkensakumode.UserMouseUp(ui::MouseButton::kLeft, 30, 25);
  EXPECT_EQ(form.Pkensakumode.Left(), left + 20);
  EXPECT_EQ(form.Pkensakumode.Top(), top + 15);
}

}  // namespace
}  // namespace search::skensaku
