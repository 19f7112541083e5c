// The menu finder's main form on the headless view, in this process: the
// start-up with its pre-flight, the purpose search typed by a person, the
// start of the chosen menu, the login panel, the commands and the close.
// Starts are recorded by the spawn observer; the program folder of the
// temporary drive holds only the stand-ins a test puts there, so an
// overlay never replaces the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "launcher/menuindex/main_form.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/proc/spawn.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "runtime/web/build_check.h"
#include "settings/files/password_scramble.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace launcher::menuindex {
namespace {

namespace sfs = std::filesystem;
using Lines = std::vector<std::u16string>;
// UserKey takes a key code and a character. Return needs both, and both are 13; an ordinary
// character goes in with key code 0, as Type does.
constexpr char16_t kEnter = 13;
constexpr int kVkReturn = 13;

// One program start as the spawn observer saw it. The expected values in the tests are written as
// the same struct, with {} in the last place.
struct Start {
  std::string mode;
  std::u16string program, args;
  ui::WindowState window;  // the finder's window while it ran
  // The window state is left out on purpose: expected starts carry {} there, and a test that cares
  // about the state compares that field by itself.
  bool operator==(const Start& o) const {
    return mode == o.mode && program == o.program && args == o.args;
  }
};

// Answers message boxes as the headless view does, after a test's hook.
class HookedBackend : public ui::HeadlessBackend {
 public:
  // The hook runs before the answer is given, so a file it writes is already on the drive when the
  // form goes on after the box.
  ui::Answer AskMessage(const ui::MessageRecord& m) override {
    if (onMessage) onMessage(m);
    return HeadlessBackend::AskMessage(m);
  }
  std::function<void(const ui::MessageRecord&)> onMessage;
};

// Each test gets a fresh drive with one complete installation: school 7, terminal 3,
// authentication off, a menu list and a menu index. A test changes the files it is about and then
// calls Open, which plays one program start. The observers, the clock and the program arguments
// are set through proc and shell functions outside the fixture, while starts and opens pile up
// over several Opens until a test clears them.
class FinderForm : public ::testing::Test {
 protected:
  // The fixed time shows up in the expected values: the log of the day is 20260406.log and the
  // activity lines begin with 090000.
  FinderForm() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"D:\\BX41\\Menu", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    SetSystem(u"0");
    Write(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,デモ小学校"});
    SetTerminal(u"0");
    Write(u"D:\\BXGYO\\BXI\\logenv41.txt", {u"1,1", u"5,0,111111111,3"});
    // The second field is the menu number, followed by name, program, build and explanation. Row
    // 30 holds a path in place of a bare program name, for the refusal test; row 50 is started
    // with "43 j" and not with its own number.
    Write(std::u16string(kMenuListFile),
          {u"1,4,ヘルプ,bx41helpcenter.exe,1,使い方,a,b", u"1,7,整理,bx41zhaiki.exe,1,廃棄,a,b",
           u"1,24,資料管理,bx41siryou.exe,52,資料の登録と管理,a,b", u"1,40,バックアップ,bx41bkup.exe,1,控え,a,b",
           u"1,41,データ復元,bx41restore.exe,1,復元,a,b", u"1,44,Web検索,bx41webkensaku.exe,1,検索,a,b",
           u"1,30,悪い行,..\\bx41x.exe,1,x,a,b", u"1,50,貸出集計,bx41kztou.exe,1,集計,a,b"});
    // The first line becomes the index label; each further line is a phrase with the numbers of
    // its menus. "点検" occurs in two phrases: 41 is listed by both and 24 by one, so 41 ranks
    // first.
    Write(std::u16string(kMenuIndexFile), {u"第3版 2019", u"蔵書の点検,24,41", u"点検の準備,41", u"ＣＤの貸出,24",
                                            u"機器の整理,7,40"});
    // The window state is read at the moment of the start, which lets a test see the window
    // minimised during a run. A start can also come while the form is still being created, hence
    // the check for a main form and the fallback to kNormal.
    proc::SetSpawnObserver([this](proc::LaunchMode m, std::u16string_view program, std::u16string_view args) {
      starts.push_back({std::string(proc::LaunchModeName(m)), std::u16string(program), std::u16string(args),
                        app && app->MainForm() ? app->MainForm()->State() : ui::WindowState::kNormal});
    });
    // Only the target is kept; the second argument is dropped.
    shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) { opens.emplace_back(target); });
    proc::SetChildVariable("BX41_OPENER", "true");
  }
  // Both observers hold this fixture's address, so they are taken off before the members go. The
  // clock is reset too, or the next user of proc would keep the fake time.
  ~FinderForm() override {
    proc::SetSpawnObserver(nullptr);
    shell::SetOpenObserver(nullptr);
    proc::SetClock(nullptr);
  }

  void Write(std::u16string_view path, const Lines& lines) { drive.WriteBytes(path, testkit::Cp932Lines(lines)); }
  void SetSystem(std::u16string_view auth) {
    Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"1," + std::u16string(auth), u"2,0", u"3,0,1", u"7,1", u"10,0"});
  }
  void SetTerminal(std::u16string_view auth) {
    Write(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,3", u"2,0", u"4,0", u"5," + std::u16string(auth), u"9,0"});
  }
  // Menu authentication on, the users and the menus' levels.
  void WithLogin(std::u16string_view ownLevel = u"0") {
    // The switch is turned on in the system file and in the terminal file alike. This has to
    // happen before Open, since the form reads its settings while it starts.
    SetSystem(u"1");
    SetTerminal(u"1");
    // Level, user, scrambled password: shisho has level 3 and seito level 1.
    Write(u"D:\\BXGYO\\BXI\\scrt.bxi", {u"3,shisho," + settings::ScramblePassword(u"Kagi7"),
                                        u"1,seito," + settings::ScramblePassword(u"abc")});
    // Menu 5 is the finder itself, so ownLevel decides whether it asks at its own start. Menu 24
    // needs level 2 and 41 needs level 3; a menu without a row, such as 40, asks for nothing. The
    // last two rows have 0 and x where a menu number belongs.
    Write(u"D:\\BXGYO\\BXI\\ninsyou41.bxi",
          {u"5,目的から," + std::u16string(ownLevel), u"24,資料管理,2", u"41,データ復元,3", u"0,x,3", u"x,y,3"});
  }
  // A stand-in program in the program folder: a shell script.
  void StandIn(const std::string& name, const std::string& body) {
    const sfs::path p = drive.Host(u"D:\\BX41\\Bin") / name;
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is made executable and run.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    sfs::permissions(p, sfs::perms::owner_all);
  }

  // Plays one program start within the test process: arguments, a new application on a hooked
  // headless view, the main form, and Show. It can be called several times in a test; each call
  // destroys the application before it, so a form reference or button pointer from an earlier call
  // must not be used afterwards.
  TMainForm& Open(std::vector<std::string> args = {"5"}) {
    args.insert(args.begin(), "bx41menuindex");
    // argv points into the strings of argStore. Both are members so that the pointers outlive this
    // call, and argStore must be filled before the pointers are taken.
    argStore = args;
    argv.clear();
    for (const std::string& a : argStore) argv.push_back(a.c_str());
    proc::SetArguments(int(argv.size()), argv.data());
    form = nullptr;
    app.reset();
    auto b = std::make_unique<HookedBackend>();
    // The application takes over the backend; the plain pointer is kept only to set the hook and
    // is good until the next Open.
    backend = b.get();
    app = std::make_unique<ui::Application>(std::move(b));
    form = &app->CreateForm<TMainForm>();
    // The pre-flight can end the program while the form is being created. The form is then not
    // shown, but it is still returned so that a test can look at it.
    if (!app->Terminated()) form->Show();
    return *form;
  }

  // Replaces the field's text, sends the characters one by one as a person would, and ends with
  // Return, which starts the search. A failed ASSERT in here leaves only this helper; the test
  // itself runs on.
  void Type(ui::Edit& edit, std::u16string_view text) {
    edit.SetText(u"");
    for (char16_t c : text) ASSERT_TRUE(edit.UserKey(0, c));
    ASSERT_TRUE(edit.UserKey(kVkReturn, kEnter));
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  // Captions come in button order, so comparing the list checks the ranking as well as the hits.
  std::vector<std::u16string> Captions() const {
    std::vector<std::u16string> c;
    for (const ui::Button& b : form->Bmenu)
      if (b.Visible()) c.push_back(b.Caption());
    return c;
  }
  // Gives null when no visible button has the caption. The pointer belongs to the button and not
  // to the menu: the next search may put another menu on it.
  ui::Button* ButtonOf(std::u16string_view caption) {
    for (ui::Button& b : form->Bmenu)
      if (b.Visible() && b.Caption() == caption) return &b;
    return nullptr;
  }
  // Event and detail of each record of the day's log.
  std::vector<std::pair<std::u16string, std::u16string>> Logged() {
    // Takes the third and sixth comma-separated fields of each line; a line "a,b,109,c,d,2" gives
    // {"109", "2"}. Lines with fewer than six fields are left out, and a detail that holds a comma
    // would be cut at it.
    std::vector<std::pair<std::u16string, std::u16string>> out;
    text::StringList list;
    list.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
    for (const std::u16string& line : list.Lines()) {
      std::vector<std::u16string> f;
      size_t start = 0;
      for (size_t c; (c = line.find(u',', start)) != std::u16string::npos; start = c + 1)
        f.push_back(line.substr(start, c - start));
      // The loop stops at the last comma, so the rest of the line is added here; without this the
      // sixth field of a six-field line would be missing.
      f.push_back(line.substr(start));
      if (f.size() >= 6) out.push_back({f[2], f[5]});
    }
    return out;
  }
  std::vector<std::u16string> Events() {
    std::vector<std::u16string> e;
    for (auto& [event, detail] : Logged()) e.push_back(event);
    return e;
  }
  // A missing file reads as empty text, so this does not tell a missing file from an empty one.
  std::u16string Activity() { return drive.Exists(u"D:\\BXGYO\\kidoutanmatu.txt") ? drive.ReadCp932(u"D:\\BXGYO\\kidoutanmatu.txt") : u""; }

  // Declared first and therefore destroyed last: the application and its form are gone before the
  // drive they work on.
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::vector<Start> starts;
  std::vector<std::u16string> opens;
  std::vector<std::string> argStore;
  std::vector<const char*> argv;
  HookedBackend* backend = nullptr;
  std::unique_ptr<ui::Application> app;
  // Null until Open has run; Captions and ButtonOf use it without a check.
  TMainForm* form = nullptr;
};

TEST_F(FinderForm, StartsWithItsRecordsLabelsAndAnEmptyFocusedPurpose) {
  TMainForm& f = Open({"5", "ka"});
  EXPECT_EQ(f.CallMode(), 2);
  EXPECT_EQ(Events(), Lines{u"109"});
  EXPECT_EQ(Logged()[0].second, u"2");
  // Time, terminal number, then 1 for running. The close turns the same line into "090000,3,0".
  EXPECT_EQ(Activity(), u"090000,3,1\r\n");
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu3.txt"), u"5,目的からメニューを開く\r\n");
  EXPECT_EQ(f.Lindexbld.Caption(), u"第3版 2019");
  // The school number 7 from school41.txt is padded to three digits.
  EXPECT_EQ(f.Luser.Caption(), u"007:デモ小学校");
  EXPECT_TRUE(f.Emokuteki.Enabled());
  EXPECT_EQ(f.ActiveControl(), &f.Emokuteki);
  EXPECT_FALSE(f.Pninsyou.Visible());
  EXPECT_FALSE(f.Lreadonly.Visible());
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(starts.empty());
}

TEST_F(FinderForm, TypingAPurposeShowsTheRankedMenusAndTheirExplanations) {
  TMainForm& f = Open();
  Type(f.Emokuteki, u"点検");
  // Menu 41 is named by both matching phrases and 24 by only one, so 41 takes the first button
  // although 24 comes first in the index line.
  EXPECT_EQ(Captions(), (Lines{u"データ復元", u"資料管理"}));
  EXPECT_EQ(f.Bmenu[0].Tag(), 41);
  EXPECT_EQ(f.Lsepkey.Caption(), u"点検");
  ASSERT_TRUE(f.Bmenu[1].UserMouseEnter());
  EXPECT_EQ(f.Lexeexp03.Caption(), u"資料の登録と管理");
  ASSERT_TRUE(f.Bmenu[1].UserMouseLeave());
  EXPECT_EQ(f.Lexeexp03.Caption(), u"");

  Type(f.Emokuteki, u"ＣＤの貸出");
  // The full-width letters become plain lower case and the の between the words splits them, so the
  // purpose gives two keys.
  EXPECT_EQ(f.Lsepkey.Caption(), u"cd/貸出");
  EXPECT_EQ(Captions(), Lines{u"資料管理"});
  // Equal scores: 40 before 7 (by the number's text).
  Type(f.Emokuteki, u"機器の整理");
  EXPECT_EQ(Captions(), (Lines{u"バックアップ", u"整理"}));
  // A radio button only puts the focus back; the mode counts at Enter.
  ASSERT_TRUE(f.RBor.UserClick());
  EXPECT_EQ(f.ActiveControl(), &f.Emokuteki);
  EXPECT_EQ(Captions().size(), 2u);
  // A purpose of hiragana alone finds nothing, and the two buttons of the search before it must
  // go.
  Type(f.Emokuteki, u"ひらがなだけ");
  EXPECT_TRUE(Captions().empty());

  Type(f.Emokuteki, u"点検");
  ASSERT_TRUE(f.Bsetagain.UserClick());
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(f.Lsepkey.Caption(), u"");
  EXPECT_EQ(f.Emokuteki.Text(), u"");
  // The tag carries the menu number. It is cleared along with the caption, so a hidden button
  // keeps no menu that could still be started.
  for (const ui::Button& b : f.Bmenu) EXPECT_EQ(b.Tag(), 0);
}

// For a start that waits, the window is minimised while the program runs and comes back to normal
// afterwards; the recorded state shows the first half and State() after the click the second.
TEST_F(FinderForm, ChosenMenusStartByTheirNumberAndModeAroundAMinimisedWindow) {
  TMainForm& f = Open();
  Type(f.Emokuteki, u"点検");
  ASSERT_TRUE(ButtonOf(u"データ復元")->UserClick());
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (Start{"wait", u"bx41restore.exe", u"41", {}}));
  EXPECT_EQ(starts[0].window, ui::WindowState::kMinimized);
  EXPECT_EQ(f.State(), ui::WindowState::kNormal);
  EXPECT_TRUE(f.Visible());

  starts.clear();
  // The start is 0 when the program was started and -1 when it was refused. Menu 4 replaces the
  // finder by overlay, where the others are waited for. A refusal here leaves no start and shows
  // no message.
  struct Case {
    int32_t menu;
    int rc;
    std::vector<Start> starts;
  } cases[] = {
      {4, 0, {{"overlay", u"bx41helpcenter.exe", u"4", {}}}},
      {50, 0, {{"wait", u"bx41kztou.exe", u"43 j", {}}}},
      {30, -1, {}},  // "..\bx41x.exe": a path, never started
      {99, -1, {}},  // not in the menu list
  };
  for (const Case& c : cases) {
    starts.clear();
    EXPECT_EQ(f.StartMenuById(c.menu), c.rc) << c.menu;
    EXPECT_EQ(starts, c.starts) << c.menu;
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FinderForm, AReadOnlyTerminalStartsOnlyItsFiveMenus) {
  Write(u"C:\\BX41LENV\\readonly.txt", {u"1"});
  TMainForm& f = Open();
  EXPECT_TRUE(f.Lreadonly.Visible());
  EXPECT_EQ(f.StartMenuById(44), 0);
  // The refusal has its own code, -8, apart from the -1 of an unknown menu, and unlike that one it
  // shows a message.
  EXPECT_EQ(f.StartMenuById(41), -8);
  EXPECT_EQ(starts, (std::vector<Start>{{"wait", u"bx41webkensaku.exe", u"44", {}}}));
  EXPECT_EQ(Shown(), Lines{std::u16string(kReadOnlyMenuMessage)});
  // The pop-up's self-update is refused as well.
  ASSERT_TRUE(f.Nupdate->UserClick());
  EXPECT_EQ(Shown().back(), kReadOnlyCommandMessage);
  EXPECT_TRUE(opens.empty());
}

// The finder's own level is 0 here, so the panel appears only for a chosen menu. Menu 24 needs
// level 2: seito with level 1 fails, shisho with level 3 passes.
TEST_F(FinderForm, TheLoginOpensAMenuForAUserOfSufficientLevelOnly) {
  WithLogin();
  TMainForm& f = Open();
  EXPECT_EQ(f.Lninsyou.Caption(), u"認証有効");
  EXPECT_TRUE(f.LoginNeeded());
  EXPECT_FALSE(f.Pninsyou.Visible()) << "the finder itself asks for no level";
  Type(f.Emokuteki, u"点検");
  ui::Button* siryou = ButtonOf(u"資料管理");
  ASSERT_NE(siryou, nullptr);

  struct Attempt {
    const char16_t* user;
    const char16_t* password;
    bool started;
    ui::Control* focus;
  };
  // Level 1 is too low; the password's letter case counts; empty fields
  // move the focus.
  ASSERT_TRUE(siryou->UserClick());
  ASSERT_TRUE(f.Pninsyou.Visible());
  // The panel's tag names the menu that waits for the login; 0 stands for the finder itself.
  EXPECT_EQ(f.Pninsyou.Tag(), 24);
  EXPECT_EQ(f.ActiveControl(), &f.Euser);
  // The attempts run on the same open panel. A null focus means that the focus is not checked;
  // with an empty password it has to move to the password field.
  const Attempt attempts[] = {
      {u"seito", u"abc", false, nullptr},
      {u"shisho", u"kagi7", false, nullptr},
      {u"shisho", u"", false, &f.Epass},
  };
  for (const Attempt& a : attempts) {
    f.Euser.SetText(a.user);
    f.Epass.SetText(a.password);
    ASSERT_TRUE(f.Euser.UserKey(kVkReturn, kEnter));
    EXPECT_TRUE(starts.empty()) << text::ToUtf8(a.password);
    EXPECT_TRUE(f.Pninsyou.Visible());
    EXPECT_EQ(f.Euser.Text(), a.user) << "the entries stay";
    if (a.focus) {
      EXPECT_EQ(f.ActiveControl(), a.focus);
    }
  }
  EXPECT_EQ(f.Epass.PasswordChar(), u'*');
  // Only the password is set: the user field still holds shisho from the last attempt, because a
  // failed login keeps the entries.
  f.Epass.SetText(u"Kagi7");
  ASSERT_TRUE(f.Epass.UserKey(kVkReturn, kEnter));
  EXPECT_EQ(starts, (std::vector<Start>{{"wait", u"bx41siryou.exe", u"24", {}}}));
  EXPECT_FALSE(f.Pninsyou.Visible());
  EXPECT_EQ(f.Euser.Text(), u"");
  EXPECT_EQ(f.Epass.Text(), u"");

  // Cancelling a chosen menu's login only hides the panel.
  ASSERT_TRUE(ButtonOf(u"データ復元")->UserClick());
  // The count of starts below is still the one from the login before, so the cancel has started
  // nothing.
  ASSERT_TRUE(f.Lninclose.UserClick());
  EXPECT_FALSE(f.Pninsyou.Visible());
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(f.Phelp.Enabled());
  EXPECT_EQ(starts.size(), 1u);
  // Coming back to the window later asks for nothing.
  app->UserReturns();
  EXPECT_FALSE(f.Pninsyou.Visible());
  EXPECT_EQ(f.ActiveControl(), &f.Emokuteki);
}

// The login panel is one menu's: a click on another menu gives it up, and
// the level checked is the one of the menu that starts (a level-3 menu's
// panel was passed by any user after a click on a level-0 menu).
TEST_F(FinderForm, TheLoginPanelBelongsToTheMenuItWasOpenedFor) {
  struct Login {
    const char16_t* user;
    const char16_t* password;
  };
  const Login seito{u"seito", u"abc"}, shisho{u"shisho", u"Kagi7"};
  const struct {
    const char* name;
    std::vector<std::u16string_view> clicks;
    std::vector<Login> logins;  // tried in turn while the panel is shown
    std::vector<Start> started;
  } cases[] = {
      {"level 3, then level 0: the level-0 menu starts and no login is left open",
       {u"データ復元", u"バックアップ"}, {seito}, {{"wait", u"bx41bkup.exe", u"40", {}}}},
      {"level 0, then level 3: the level-3 menu asks for level 3",
       {u"バックアップ", u"データ復元"}, {seito, shisho},
       {{"wait", u"bx41bkup.exe", u"40", {}}, {"wait", u"bx41restore.exe", u"41", {}}}},
      {"level 3, then level 2: only the second menu starts", {u"データ復元", u"資料管理"}, {shisho},
       {{"wait", u"bx41siryou.exe", u"24", {}}}},
      {"level 2, then level 3: a level-1 user opens neither", {u"資料管理", u"データ復元"}, {seito}, {}},
  };
  WithLogin();
  // Puts 40, which needs no level, beside 24 and 41 under one phrase, so that a single search
  // shows menus of level 0, 2 and 3 to click in turn.
  Write(std::u16string(kMenuIndexFile), {u"第3版 2019", u"蔵書の点検,24,41,40"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    starts.clear();
    TMainForm& f = Open();
    Type(f.Emokuteki, u"点検");
    for (std::u16string_view caption : c.clicks) {
      ui::Button* b = ButtonOf(caption);
      ASSERT_NE(b, nullptr) << text::ToUtf8(caption);
      ASSERT_TRUE(b->UserClick());
    }
    // Every login is tried even if the panel has gone. In the first case the click on 40 starts it
    // and gives up the panel of 41, so seito's login after it must add no second start.
    for (const Login& l : c.logins) {
      f.Euser.SetText(l.user);
      f.Epass.SetText(l.password);
      f.CheckLogin();  // as Enter does; with the panel hidden it must do nothing
    }
    EXPECT_EQ(starts, c.started);
    f.Close();
  }
}

// With own level 2 the panel is up from the start and the purpose field cannot be used. Cancelling
// it is a full close: it logs 112 and 114 and hands back to the launcher named by "ca", unlike the
// cancel of a chosen menu's login, which only hides the panel.
TEST_F(FinderForm, TheFindersOwnLevelAsksFirstAndItsCancelClosesTheFinder) {
  WithLogin(u"2");
  TMainForm& f = Open({"5", "ca"});
  EXPECT_TRUE(f.Pninsyou.Visible());
  EXPECT_EQ(f.Pninsyou.Tag(), 0);
  EXPECT_FALSE(f.Emokuteki.EffectivelyEnabled());
  f.Euser.SetText(u"seito");
  f.Epass.SetText(u"abc");
  ASSERT_TRUE(f.Epass.UserKey(kVkReturn, kEnter));
  EXPECT_TRUE(f.Pninsyou.Visible()) << "a failed own login leaves the panel open";
  EXPECT_TRUE(f.Visible());
  ASSERT_TRUE(f.Lninclose.UserClick());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(Events(), (Lines{u"109", u"112", u"114"}));
  EXPECT_EQ(starts, (std::vector<Start>{{"overlay", u"bx41category.exe", u"", {}}}));
}

TEST_F(FinderForm, AnOwnLoginThatSucceedsIsNotAskedAgain) {
  WithLogin(u"2");
  TMainForm& f = Open();
  f.Euser.SetText(u"shisho");
  f.Epass.SetText(u"Kagi7");
  ASSERT_TRUE(f.Epass.UserKey(kVkReturn, kEnter));
  EXPECT_FALSE(f.Pninsyou.Visible());
  EXPECT_TRUE(f.Emokuteki.EffectivelyEnabled());
  EXPECT_EQ(f.ActiveControl(), &f.Emokuteki);
  // Returning to the window must not bring the panel back once the finder's own login has passed.
  app->UserReturns();
  EXPECT_FALSE(f.Pninsyou.Visible());
}

// Files are taken away step by step: first the users, then the shared levels with a default file
// in place, then the default as well, and at last the users again. Every step opens the finder
// anew, because the files are read at its start.
TEST_F(FinderForm, TheLoginFailsClosedWhenItsFilesCannotBeRead) {
  // No user file: a menu that asks for a level is refused, nothing starts.
  WithLogin();
  sfs::remove(drive.Host(u"D:\\BXGYO\\BXI\\scrt.bxi"));
  {
    TMainForm& f = Open();
    Type(f.Emokuteki, u"点検");
    ASSERT_TRUE(ButtonOf(u"資料管理")->UserClick());
    EXPECT_FALSE(f.Pninsyou.Visible());
    EXPECT_EQ(Shown(), Lines{std::u16string(kUsersUnreadableMessage)});
    EXPECT_TRUE(starts.empty());
    f.Close();
  }
  // No shared levels: the shipped default's; with none either, every menu
  // (the finder too) asks for level 3.
  WithLogin();
  sfs::remove(drive.Host(u"D:\\BXGYO\\BXI\\ninsyou41.bxi"));
  // The default file has no row for menu 24, so the click further down starts it without a login,
  // although the removed shared file asked for level 2.
  Write(u"D:\\BX41\\ninsyou41.bxi", {u"5,目的から,0", u"44,Web検索,1"});
  {
    TMainForm& f = Open();
    EXPECT_FALSE(f.Pninsyou.Visible());
    Type(f.Emokuteki, u"点検");
    ASSERT_TRUE(ButtonOf(u"資料管理")->UserClick());
    EXPECT_FALSE(f.Pninsyou.Visible()) << "level 0 in the default file";
    EXPECT_EQ(starts.size(), 1u);
    f.Close();
  }
  sfs::remove(drive.Host(u"D:\\BX41\\ninsyou41.bxi"));
  TMainForm& f = Open();
  EXPECT_TRUE(f.Pninsyou.Visible());
  EXPECT_EQ(f.RequiredLevel(), 3);
  // With the users unreadable too, the finder does not open at all.
  sfs::remove(drive.Host(u"D:\\BXGYO\\BXI\\scrt.bxi"));
  app->ClearMessages();
  TMainForm& g = Open();
  EXPECT_EQ(Shown(), Lines{std::u16string(kUsersUnreadableMessage)});
  EXPECT_FALSE(g.Visible());
}

// The second argument names the caller: "ka" goes back to bx41kantan and "ca" to bx41category;
// with none or "0" nothing is started. The help centre gets "ca" in all cases but "ka".
TEST_F(FinderForm, TheCloseHandsBackToTheLauncherThatCalled) {
  struct Case {
    std::vector<std::string> args;
    Lines events;
    std::vector<Start> starts;
    std::u16string helpArgs;
  } cases[] = {
      {{"5", "ka"}, {u"109", u"112", u"113"}, {{"overlay", u"bx41kantan.exe", u"", {}}}, u"4 ka"},
      {{"5", "ca"}, {u"109", u"112", u"114"}, {{"overlay", u"bx41category.exe", u"", {}}}, u"4 ca"},
      {{"5"}, {u"109", u"112"}, {}, u"4 ca"},
      {{"5", "0"}, {u"109", u"112"}, {}, u"4 ca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
    sfs::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
    starts.clear();
    TMainForm& f = Open(c.args);
    // The help centre goes straight by overlay: no close steps.
    ASSERT_TRUE(f.Nhelpcenter->UserClick());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (Start{"overlay", u"bx41helpcenter.exe", c.helpArgs, {}}));
    EXPECT_EQ(Events(), (Lines{u"109", u"119"}));
    starts.clear();
    // The log is emptied between the two halves, so the close's events can be compared without
    // those of the start and the help centre. That is why the leading 109 is dropped from the
    // expected list.
    sfs::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
    f.Close();
    Lines expected = c.events;
    expected.erase(expected.begin());
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(starts, c.starts);
    // The running flag is now 0 and there is still a single line: the terminal's earlier line has
    // been replaced, not added to.
    EXPECT_EQ(Activity(), u"090000,3,0\r\n");
    EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu3.txt"), u"");
  }
}

TEST_F(FinderForm, AMissingTerminalFileStartsTheTerminalProgramAndGoesOn) {
  sfs::remove(drive.Host(u"C:\\BX41LENV\\bxtanmatu.txt"));
  StandIn("bx41tanmatu", "printf '1,3\\r\\n5,0\\r\\n' > '" + drive.Host(u"C:\\BX41LENV").string() + "/bxtanmatu.txt'");
  TMainForm& f = Open();
  EXPECT_EQ(Shown(), Lines{std::u16string(kTerminalMissingMessage)});
  EXPECT_EQ(starts, (std::vector<Start>{{"wait", u"bx41tanmatu.exe", u"16 0", {}}}));
  EXPECT_EQ(starts[0].window, ui::WindowState::kMinimized);
  EXPECT_EQ(f.State(), ui::WindowState::kNormal);
  // Only 105, the first miss, is logged before the normal start; 106 would follow if the file were
  // still missing after the program had run.
  EXPECT_EQ(Events(), (Lines{u"105", u"109"}));
  EXPECT_EQ(Logged()[0].second, u"bxtanmatu.txt");
  // Event 5 for the terminal not yet known, then the start on terminal 3.
  EXPECT_EQ(Activity(), u"090000,-1,5\r\n090000,3,1\r\n");
  EXPECT_TRUE(f.Visible());
}

TEST_F(FinderForm, ASettingsFileThatStaysMissingEndsTheFinder) {
  struct Case {
    std::u16string file;
    Lines shown;
    Lines events;
    std::u16string start;
  } cases[] = {
      {u"D:\\BXGYO\\BXI\\school41.txt", {std::u16string(kSchoolMissingMessage)}, {u"101", u"102"}, u"bx41school.exe"},
      {u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {std::u16string(kSystemMissingMessage)}, {u"103", u"104"}, u"bx41system.exe"},
      {u"C:\\BX41LENV\\bxtanmatu.txt", {std::u16string(kTerminalMissingMessage)}, {u"105", u"106"}, u"bx41tanmatu.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.file));
    // The file is put back at the end of the round, so each case lacks exactly one file and shows
    // only that file's message.
    const std::string kept = drive.ReadBytes(c.file);
    sfs::remove(drive.Host(c.file));
    sfs::remove(drive.Host(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
    starts.clear();
    Open();
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(Shown(), c.shown);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, c.start);
    EXPECT_EQ(Events(), c.events);
    drive.WriteBytes(c.file, kept);
  }
}

// Without an index the purpose field is disabled. The first download finds no new file after the
// boxes and says so in a third message; in the second the hook plays the person who unpacks the
// file before pressing OK, so the third message stays away and the field is enabled.
TEST_F(FinderForm, TheIndexDownloadLoadsAFilePlacedBeforeTheOk) {
  sfs::remove(drive.Host(kMenuIndexFile));
  TMainForm& f = Open();
  EXPECT_FALSE(f.Emokuteki.Enabled());
  EXPECT_EQ(f.Lindexbld.Caption(), kNoIndexMessage);
  ASSERT_TRUE(f.Lmenuindex.UserClick());
  EXPECT_EQ(opens, Lines{runtime::WebServerBase() + u"/UpdateBX41/bx41menudata.EXE"});
  ASSERT_EQ(Shown().size(), 3u);
  EXPECT_NE(Shown()[0].find(u"解凍先はD:\\(ドライブルート) です。"), std::u16string::npos);
  EXPECT_EQ(Shown()[2], kIndexNotUpdatedMessage);
  EXPECT_EQ(Events(), (Lines{u"109", u"110", u"111"}));

  app->ClearMessages();
  // The hook stays set for the rest of this application, but acts only on the box whose text holds
  // ＜OK＞. The form must therefore read the index after that box has been answered, not before.
  backend->onMessage = [&](const ui::MessageRecord& m) {
    if (m.text.find(u"＜OK＞") != std::u16string::npos)
      Write(std::u16string(kMenuIndexFile), {u"第4版", u"ＤＶＤの貸出,24"});
  };
  ASSERT_TRUE(f.Nmenudata->UserClick());
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(f.Lindexbld.Caption(), u"第4版");
  EXPECT_TRUE(f.Emokuteki.Enabled());
  EXPECT_EQ(f.ActiveControl(), &f.Emokuteki);
  Type(f.Emokuteki, u"ＤＶＤ");
  EXPECT_EQ(Captions(), Lines{u"資料管理"});
}

TEST_F(FinderForm, AMissingMenuListIsLoggedAndTheInstalledListRebuilt) {
  sfs::remove(drive.Host(kMenuListFile));
  TMainForm& f = Open();
  EXPECT_EQ(Events(), (Lines{u"107", u"109"}));
  // With no menu list there are no rows to carry over, so the rebuilt list is an empty file.
  EXPECT_EQ(drive.ReadBytes(kInstalledMenuFile), "");
  Type(f.Emokuteki, u"点検");
  EXPECT_TRUE(Captions().empty()) << "no menu has a name";
}

TEST_F(FinderForm, WithTheLocalManualSwitchTheManualIsTheDrivesPdf) {
  // Replaces the whole system file of the fixture; the last line, "10,1", is the switch. Even the
  // web manual command then opens the local file.
  Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"1,0", u"2,0", u"7,1", u"10,1"});
  TMainForm& f = Open();
  EXPECT_EQ(f.Nmanual->Caption(), u"*このメニューのマニュアルを参照");
  ASSERT_TRUE(f.Nmanual->UserClick());
  ASSERT_TRUE(f.Nwebmanual->UserClick());
  EXPECT_EQ(opens, (Lines{std::u16string(kLocalManual), std::u16string(kLocalManual)}));
}

// The self-update opens the download address, shows its message and closes the finder: 116 is
// followed by the usual close, 112 and, because of "ka", 113.
TEST_F(FinderForm, TheSelfUpdateAndTheManualOpenTheirAddresses) {
  TMainForm& f = Open({"5", "ka"});
  ASSERT_TRUE(f.Nmanual->UserClick());
  ASSERT_TRUE(f.Lqrv.UserClick());
  ASSERT_TRUE(f.Nlatest->UserClick());
  EXPECT_EQ(opens, (Lines{runtime::WebServerBase() + u"/Manual41/bx41menuindex.pdf", runtime::WebServerBase(),
                          runtime::WebServerBase() + u"/UpdateMenu/bx41menuindex.exe"}));
  EXPECT_EQ(Shown(), Lines{std::u16string(kSelfUpdateMessage)});
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(Events(), (Lines{u"109", u"116", u"112", u"113"}));
}

}  // namespace
}  // namespace launcher::menuindex

namespace launcher::menuindex {
namespace {

// The menu files read and written without the form.
TEST(MenuFinderFiles, TheMenuListFillsRowsByNumberAndTheRebuildMarksInstalledPrograms) {
  testkit::TempDrive drive;
  sfs::create_directories(drive.Host(u"D:\\BX41\\Menu"));
  sfs::create_directories(drive.Host(u"D:\\BXGYO\\BXI"));
  // A line without a number goes into the row of the last numbered line, but only if it names a
  // program. So row 24 ends up with the name, program and explanation of the "2,," line, while its
  // empty fields leave build 52 and s8 as they were. The row 700 is beyond the grid and does not
  // appear in the rebuilt list.
  drive.WriteBytes(kMenuListFile, testkit::Cp932Lines({u",24,資料管理,BX41Siryou.EXE,52,登録,s7,s8",
                                         u"1,,資料管理２,,53,説明２,x,y",    // no program: not taken
                                         u"1,,,,,追記,x,z",                  // no program: not taken
                                         u"2,,続き,bx41more.exe,,続きの説明,,",  // into row 24
                                         u"1,700,範囲外,bx41far.exe,1,x,a,b",
                                         u"1,41,データ復元,bx41restore.exe,1,復元,a,b",
                                         u"1,42,短い,bx41short.exe"}));
  // The files lie in the program folder without ".exe", although the list names them with it.
  for (const char* present : {"bx41siryou", "bx41restore"})
    std::ofstream(drive.Host(u"D:\\BX41\\Bin") / present) << "x";
  MenuGrid grid;
  ASSERT_EQ(LoadMenuList(grid), 0);
  EXPECT_EQ(grid[24][kName], u"続き");
  EXPECT_EQ(grid[24][kProgram], u"bx41more.exe");
  EXPECT_EQ(grid[24][kExplanation], u"続きの説明");
  EXPECT_EQ(grid[24][kBuild], u"52") << "an empty field leaves the cell";
  EXPECT_EQ(grid[24][kMark], u"2");
  EXPECT_TRUE(grid[42][kProgram].empty()) << "four fields: not taken";
  ASSERT_EQ(RebuildInstalledMenuList(grid), 0);
  // The rebuild raises the mark of 41 from 1 to 2 because its program file is there.
  EXPECT_EQ(grid[41][kMark], u"2");
  EXPECT_EQ(grid[24][kMark], u"2") << "the list's mark stays for a program not there";
  EXPECT_EQ(drive.ReadCp932(kInstalledMenuFile),
            u"24,続き,bx41more.exe,2,続きの説明,52,s8\r\n41,データ復元,bx41restore.exe,2,復元,1,b\r\n");

  // A program file with another letter case is found as a start finds it.
  grid[24][kProgram] = u"BX41SIRYOU.exe";
  grid[24][kMark] = u"*";
  RebuildInstalledMenuList(grid);
  EXPECT_EQ(grid[24][kMark], u"2");
  sfs::remove(drive.Host(kMenuListFile));
  // A failed load also clears the grid, so no rows of an earlier load stay behind.
  EXPECT_EQ(LoadMenuList(grid), -1);
  EXPECT_TRUE(grid[41][kName].empty());
}

// A name passes only without a folder, a drive or a server in it; an extension is not required.
// This is the rule that keeps row 30 of the fixture's menu list from starting.
TEST(MenuFinderFiles, OnlyBareProgramNamesMayStart) {
  for (const char16_t* ok : {u"bx41siryou.exe", u"a"}) EXPECT_TRUE(IsBareProgramName(ok));
  for (const char16_t* bad : {u"", u".", u"..", u"..\\bx41x.exe", u"../x", u"C:x.exe", u"\\\\srv\\x.exe"})
    EXPECT_FALSE(IsBareProgramName(bad));
}

}  // namespace
}  // namespace launcher::menuindex
