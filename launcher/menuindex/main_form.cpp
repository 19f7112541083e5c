/*
 * Runs the window in which a person types a purpose, gets up to nine ranked menus and starts one.
 * OwnStartUp has to run first: it reads the settings, fills LBindex and grid_ and, with menu
 * authentication on, takes the login levels. Enter in Emokuteki ranks the lines of LBindex, and
 * the Tag of a button carries the menu number on into grid_ and levels_. A menu that needs a login
 * waits in loginFor_ until CheckLogin passes; otherwise the click goes straight to StartMenuById.
 * On closing, call modes 1 and 2 launch a program from the command-line table.
 */
#include "launcher/menuindex/main_form.h"

#include <algorithm>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/spawn.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/launch.h"
#include "runtime/services/settings_readers.h"
#include "runtime/services/start_menu_registry.h"
#include "platform/text/search.h"

namespace launcher::menuindex {
namespace {

constexpr char16_t kReturnKey = 13;
// The key of every FindCommandLine call here; where no row comes back, the launch is skipped
// without a message.
constexpr std::u16string_view kFinderProgram = u"bx41menuindex";
constexpr std::u16string_view kLauncherCall = u"外部メニューコール";

// The second entry of the argument list gives the mode: "ca" is 1, "ka" is 2, and other text goes
// through the number conversion. Without that entry the mode is 0, and FormCloseQuery then
// launches nothing.
int32_t CallModeOf(const std::vector<std::u16string>& arguments) {
  if (arguments.size() < 2) return 0;
  if (arguments[1] == u"ca") return 1;
  if (arguments[1] == u"ka") return 2;
  return text::ToIntC(arguments[1]);
}

}  // namespace

// A row serves two failures in turn: the missing fields are logged when the first read gives a
// negative result, the failed fields when the read after the settings program does so too.
struct TMainForm::PreFlight {
  // A result of zero or above counts as read; EnsureSettings tests nothing else.
  int32_t (*read)(runtime::ProgramServices&);
  std::u16string_view message;
  std::u16string_view missingEvent, missingMessage, missingDetail;  // empty detail: the result
  std::u16string_view failedEvent, failedCode, failedMessage;
  std::u16string_view when;  // the start's row in the command-line table
  // Adds a terminal activity entry before the message; set for the terminal settings alone.
  bool terminal;
};

// Lays out the form without data: the menu buttons and the login panel start hidden, and the index
// label is filled later by ApplyIndexState. The handlers capture this, which holds because the
// controls they hang on are members of the same form.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, kFinderProgram) {
  SetBounds(200, 120, 800, 560);
  SetPopupMenu(&PopupMenu1);

  Lschnum.SetBounds(16, 8, 40, 16);
  Lschname.SetBounds(60, 8, 300, 16);
  Luser.SetBounds(16, 28, 360, 16);
  Ltanmatu.SetBounds(400, 8, 200, 16);
  Lninsyou.SetBounds(400, 28, 160, 16);
  Lreadonly.SetCaption(u"読み取り専用端末");
  Lreadonly.SetBounds(600, 28, 160, 16);
  Lreadonly.SetFontColor(ui::kRed);
  Lreadonly.SetVisible(false);
  Lindexbld.SetBounds(16, 436, 400, 16);
  Lmenuindex.SetCaption(u"メニュー検索データをダウンロードする");
  Lmenuindex.SetBounds(430, 436, 300, 16);
  Lmenuindex.SetLinkLook(true);
  Lmenuindex.OnClick = [this] { LmenuindexClick(); };
  Lqrv.SetCaption(u"ＱＲＶ");
  Lqrv.SetBounds(700, 462, 80, 16);
  Lqrv.SetLinkLook(true);
  Lqrv.OnClick = [this] { MakerSiteClick(); };
  Bclose.SetCaption(u"終  了");
  Bclose.SetBounds(680, 400, 100, 28);
  Bclose.OnClick = [this] { Close(); };

  Phelp.SetBounds(8, 52, 664, 376);
  Lmokuteki.SetCaption(u"やりたいことを入力して Enter キーを押して下さい。");
  Lmokuteki.SetBounds(8, 8, 400, 16);
  Emokuteki.SetBounds(8, 28, 520, 24);
  Emokuteki.SetImeMode(ui::ImeMode::kOn);
  Emokuteki.OnKeyPress = [this](char16_t& key) { EmokutekiKeyPress(key); };
  RBitti100.SetCaption(u"一致度100％を表示");
  RBitti100.SetBounds(8, 60, 200, 20);
  // Agrees with CheckedMode, which falls back to kAll when neither of the other two is checked.
  RBitti100.SetChecked(true);
  RBitti75.SetCaption(u"一致度が高いメニューのみ表示");
  RBitti75.SetBounds(212, 60, 230, 20);
  RBor.SetCaption(u"一致度順に表示");
  RBor.SetBounds(446, 60, 150, 20);
  // A change of mode does not repeat the search; it counts from the next Enter, so the focus goes
  // back to the input field.
  for (ui::RadioButton* rb : {&RBitti100, &RBitti75, &RBor}) rb->OnClick = [this] { Emokuteki.SetFocus(); };
  Bsetagain.SetCaption(u"再指定");
  Bsetagain.SetBounds(540, 28, 100, 24);
  Bsetagain.OnClick = [this] { BsetagainClick(); };
  Lsepkey.SetBounds(8, 86, 640, 16);
  Lexeexp03.SetBounds(8, 352, 640, 16);
  Lexeexp03.SetWordWrap(true);
  Pfree.SetBounds(8, 106, 648, 240);
  Pfree.SetBevelOuter(ui::Bevel::kNone);
  for (int i = 0; i < kButtonCount; ++i) {
    ui::Button& b = Bmenu[size_t(i)];
    // Three columns by three rows, filled row by row: for i = 5 the column is 2 and the row 1,
    // which puts the button at 432, 84.
    b.SetBounds(8 + (i % 3) * 212, 8 + (i / 3) * 76, 204, 68);
    b.SetVisible(false);
    // The index is captured by value, because i is gone by the time a click comes.
    b.OnClick = [this, i] { Bmenu1Click(i); };
    b.OnMouseEnter = [this, i] { Bmenu1MouseEnter(i); };
    b.OnMouseLeave = [this] { Bmenu1MouseLeave(); };
  }

  Pninsyou.SetBounds(160, 120, 400, 170);
  Pninsyou.SetVisible(false);
  Lninmsg.SetCaption(u"このメニューの利用には認証が必要です。");
  Lninmsg.SetBounds(16, 12, 360, 16);
  Lninuser.SetCaption(u"ユーザー名：");
  Lninuser.SetBounds(16, 48, 100, 16);
  Lninpass.SetCaption(u"パスワード：");
  Lninpass.SetBounds(16, 84, 100, 16);
  Euser.SetBounds(120, 44, 240, 24);
  Euser.SetImeMode(ui::ImeMode::kOff);
  Euser.OnKeyPress = [this](char16_t& key) { EuserKeyPress(key); };
  Epass.SetBounds(120, 80, 240, 24);
  Epass.SetPasswordChar(u'*');
  Epass.SetImeMode(ui::ImeMode::kOff);
  Epass.OnKeyPress = [this](char16_t& key) { EpassKeyPress(key); };
  Lninclose.SetCaption(u"　中止　");
  Lninclose.SetBounds(300, 130, 80, 20);
  Lninclose.SetLinkLook(true);
  Lninclose.OnClick = [this] { LnincloseClick(); };

  ui::MenuItem& menu = MainMenu1.Add(u"Nmenu", u"メニュー");
  Nkantan = &menu.Add(u"Nkantan", u"*簡単起動メニュー");
  Nkantan->OnClick = [this] { StartLauncherItem(u"easy-start", u"117", u"bx41kantan.exe"); };
  Ncategory = &menu.Add(u"Ncategory", u"*カテゴリーメニュー");
  Ncategory->OnClick = [this] { StartLauncherItem(u"category", u"118", u"bx41category.exe"); };
  Nhelpcenter = &menu.Add(u"Nhelpcenter", u"*ヘルプセンター");
  Nhelpcenter->OnClick = [this] {
    // The mode is read at the click, not here: callMode_ is still 0 while the constructor runs and
    // is set in OwnStartUp.
    StartLauncherItem(callMode_ == 2 ? u"help-ka" : u"help-ca", u"119", u"bx41helpcenter.exe");
  };
  Nmenudata = &menu.Add(u"Nmenudata", u"メニュー検索データをダウンロードする");
  Nmenudata->OnClick = [this] { LmenuindexClick(); };
  Nlatest = &menu.Add(u"Nlatest", u"*このメニューの最新版をダウンロードする");
  Nlatest->OnClick = [this] { SelfUpdate(false); };
  Nwebmanual = &menu.Add(u"Nwebmanual", u"ホームページのマニュアルを見る");
  Nwebmanual->OnClick = [this] { ManualClick(); };
  Nhomepage = &menu.Add(u"Nhomepage", u"ＱＲＶのホームページ（ＢＸ４のページ）");
  Nhomepage->OnClick = [this] { MakerSiteClick(); };
  Nnobackup = &menu.Add(u"Nnobackup", u"バックアップしないで終了");
  Nbackup = &menu.Add(u"Nbackup", u"バックアップして終了");
  Nexit = &menu.Add(u"Nexit", u"このメニューを終了する");
  for (ui::MenuItem* item : {Nnobackup, Nbackup, Nexit}) item->OnClick = [this] { Close(); };
  // This item is not added here, so the pointer is tested before a handler is attached.
  if (Nmanual) Nmanual->OnClick = [this] { ManualClick(); };
  Nupdate = &PopupMenu1.Add(u"Nupdate", u"*BX4アップデートを実行");
  Nupdate->OnClick = [this] { SelfUpdate(true); };
}

void TMainForm::WriteLog(int32_t severity, std::u16string_view event, std::u16string_view code,
                         std::u16string_view message, std::u16string_view detail) {
  Skeleton().Services().log.WriteLog({severity, std::u16string(event), std::u16string(code),
                                      std::u16string(message), std::u16string(detail)});
}

// The drive letter is the first character of the start directory: "D:\BX41\Bin" gives "D:\". The
// cast is needed because Skeleton() is called from a const method; the directory is only read.
std::u16string TMainForm::DriveRoot() const {
  const std::u16string& dir = const_cast<TMainForm*>(this)->Skeleton().StartDirectory();
  return dir.empty() ? std::u16string(u":\\") : std::u16string(1, dir[0]) + u":\\";
}

// Start-up, after the read-only flag and the log environment.
void TMainForm::OwnStartUp() {
  runtime::ProgramServices& services = Skeleton().Services();
  callMode_ = CallModeOf(Skeleton().Arguments());
  // EnsureSettings may log the terminal number before the terminal settings could be read; -1 then
  // stands for a number not yet known.
  services.values.TerminalNumber = -1;

  // The rows run in this order: school, system, terminal. The captureless lambda turns the
  // terminal reader into a plain function pointer of the type that read asks for.
  static const PreFlight kSteps[] = {
      {runtime::ReadSchoolSettings, kSchoolMissingMessage, u"101", u"設定ファイル不在", u"school41.csv", u"102",
       u"901", u"学校設定・失敗", u"school-missing", false},
      {runtime::ReadSystemSettings, kSystemMissingMessage, u"103", u"システム設定ファイル不在エラー", u"", u"104",
       u"902", u"システム設定・失敗", u"system-missing", false},
      {[](runtime::ProgramServices& p) { return runtime::ReadTerminalSettings(p); }, kTerminalMissingMessage,
       u"105", u"端末ファイル不在", u"bxtanmatu.txt", u"106", u"903", u"端末設定・失敗", u"terminal-missing", true},
  };
  // EnsureSettings has already ended the program when it returns false, so neither the index nor
  // the levels are loaded after that.
  for (const PreFlight& step : kSteps)
    if (!EnsureSettings(step)) return;

  if (LoadMenuIndex(0) == -1) {
    WriteLog(2, u"107", u"303", u"メニュー一覧の再構成", u"実行");
    RebuildInstalledMenuList(grid_);
  }

  if (services.values.MenuAuthentication == 1) {
    // Fails closed: an unreadable level file never switches the login off.
    LoadMenuLevelsFailClosed(levels_);
    // The level of menu 5 guards the finder itself: ShowLoginIfNeeded opens the panel for menu 0
    // with this level.
    requiredLevel_ = levels_.LevelOf(5);
    // A failed load is only remembered here; UsersReadable is asked at the moment a login is
    // really needed.
    usersResult_ = settings::LoadUserFile(users_);
  }
}

// Gives the person one chance to mend a missing file: message, log entry, settings program, second
// read. Only a second negative result ends the program.
bool TMainForm::EnsureSettings(const PreFlight& step) {
  runtime::ProgramServices& services = Skeleton().Services();
  int32_t rc = step.read(services);
  if (rc >= 0) return true;
  if (step.terminal)
    runtime::LogTerminalActivity(services, services.values.TerminalNumber, runtime::kActivityFinderNoSettings);
  ShowMessage(step.message);
  WriteLog(6, step.missingEvent, u"605", step.missingMessage,
           step.missingDetail.empty() ? text::IntToText(rc) : std::u16string(step.missingDetail));
  if (const runtime::CommandLineRow* row = runtime::FindCommandLine(kFinderProgram, step.when)) Skeleton().Launch(*this, *row);
  // The same reader runs again even when no row was found and nothing was launched; its result
  // alone decides.
  rc = step.read(services);
  if (rc >= 0) return true;
  WriteLog(9, step.failedEvent, step.failedCode, step.failedMessage, text::IntToText(rc));
  EndProgram();
  return false;
}

// The result speaks of the menu list only: -1 means that the list could not be read. The state of
// the keyword index shows in the label and the input field instead. A reload other than 0 leaves
// the index as it is.
int TMainForm::LoadMenuIndex(int reload) {
  if (reload == 0) ApplyIndexState(LoadMenuIndexFile(LBindex));
  return LoadMenuList(grid_);
}

void TMainForm::ApplyIndexState(IndexState state) {
  indexUsable_ = state == IndexState::kUsable;
  switch (state) {
    case IndexState::kUsable:
      Lindexbld.SetCaption(LBindex[0]);
      Emokuteki.SetEnabled(true);
      break;
    case IndexState::kUnusable:
      Lindexbld.SetCaption(kIndexUnusableLabel);
      // Without keywords a search could find nothing, so the input field is locked until
      // LmenuindexClick has loaded an index.
      Emokuteki.SetEnabled(false);
      break;
    case IndexState::kMissing:
      Lindexbld.SetCaption(kNoIndexMessage);
      Emokuteki.SetEnabled(false);
      break;
  }
}

void TMainForm::FormActivate() {
  MenuMainForm::FormActivate();
  ShowLoginIfNeeded();
  // Each activation without an open login panel empties the input field. With the panel open, the
  // focus must stay with the login.
  if (!Pninsyou.Visible()) {
    Emokuteki.SetText(u"");
    if (Emokuteki.Showing() && Emokuteki.EffectivelyEnabled()) Emokuteki.SetFocus();
  }
}

void TMainForm::ShowLoginIfNeeded() {
  const runtime::SettingsValues& v = Skeleton().Values();
  // Both the general setting and the one of this terminal must be 1; either one alone asks for no
  // login.
  if (v.MenuAuthentication != 1 || v.TerminalMenuAuthentication != 1) return;
  Lninsyou.SetCaption(u"認証有効");
  // Set before the level is tested: the finder may need no login itself while a single menu does,
  // and Bmenu1Click relies on this flag.
  loginNeeded_ = true;
  if (requiredLevel_ <= 0) return;
  if (!UsersReadable()) {
    // The finder's own login cannot be checked: it does not open.
    requiredLevel_ = 0;
    ShowMessage(kUsersUnreadableMessage);
    CloseMainForm();
    return;
  }
  // The search cannot be used from here until HideLogin enables the panel again.
  Phelp.SetEnabled(false);
  // A panel already open for a chosen menu stays that menu's.
  if (!Pninsyou.Visible()) OpenLogin(0, requiredLevel_);
}

// Menu and level are stored as a pair, so a later change of requiredLevel_ does not alter what the
// open panel asks for. The Tag repeats the menu number, with 0 for the finder itself.
void TMainForm::OpenLogin(int32_t menu, int32_t level) {
  loginFor_ = {menu, level};
  Pninsyou.SetTag(menu);
  Pninsyou.SetVisible(true);
  Euser.SetFocus();
}

// Clears what was typed along with the waiting menu, so the next login starts empty.
// requiredLevel_ goes to 0 because ShowLoginIfNeeded would otherwise open the panel again at the
// next activation.
void TMainForm::HideLogin() {
  requiredLevel_ = 0;
  loginFor_ = {};
  Phelp.SetEnabled(true);
  Pninsyou.SetTag(0);
  Euser.SetTag(0);
  Epass.SetTag(0);
  Euser.SetText(u"");
  Epass.SetText(u"");
  Pninsyou.SetVisible(false);
}

void TMainForm::OwnCloseQuery(bool& canClose) {
  (void)canClose;
  // Once the program counts as closed, no further activity entry is written.
  if (Skeleton().Closed()) return;
  runtime::ProgramServices& services = Skeleton().Services();
  runtime::LogTerminalActivity(services, services.values.TerminalNumber, 0);
}

void TMainForm::FormCloseQuery(bool& canClose) {
  MenuMainForm::FormCloseQuery(canClose);
  // The base class may refuse the close; the hand-back must then wait for a later attempt.
  // handedBack_ keeps a repeated query from launching the caller twice.
  if (!canClose || handedBack_) return;
  handedBack_ = true;
  const bool easy = callMode_ == 2;
  if (!easy && callMode_ != 1) return;
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kFinderProgram, easy ? u"close-ka" : u"close-ca");
  if (!row) return;
  // The record lives on the stack and is passed by address, so it has to last until Launch
  // returns.
  const runtime::LogRecord record{0, easy ? u"113" : u"114", u"004", std::u16string(kLauncherCall),
                                  std::u16string(row->program)};
  Skeleton().Launch(*this, *row, {}, &record);
}

// The search.

void TMainForm::EmokutekiKeyPress(char16_t& key) {
  if (key != kReturnKey) return;
  // Marks the key as handled, so that Enter does not go on into the edit field.
  key = 0;
  keywordDisplay_.clear();
  // The text gets the same width folding as the index lines in LoadMenuIndexFile; without it, the
  // same word in another width would not match. One call yields both the search text and the form
  // shown in Lsepkey.
  keywordText_ = ExtractKeywords(NormaliseWidth(Emokuteki.Text()), keywordDisplay_);
  Lsepkey.SetCaption(keywordDisplay_);
  SearchMenus(CheckedMode());
}

MatchMode TMainForm::CheckedMode() const {
  if (RBitti75.Checked()) return MatchMode::kHigh;
  if (RBor.Checked()) return MatchMode::kAny;
  return MatchMode::kAll;
}

// Tag 0 matters as much as hiding: the hover handler and StartMenuById both reject it, so a
// cleared button no longer stands for a menu.
void TMainForm::HideMenuButtons() {
  for (ui::Button& b : Bmenu) {
    b.SetVisible(false);
    b.SetCaption(u"");
    b.SetTag(0);
  }
}

// Returns the number of buttons shown, or -1 when the text held no keyword. The old buttons are
// hidden first, so an empty search also clears the last result.
int TMainForm::SearchMenus(MatchMode mode) {
  HideMenuButtons();
  const Ranking ranking = RankMenus(LBindex.Lines(), keywordText_, mode);
  if (ranking.keywordCount < 1) return -1;
  int shown = 0;
  // With 12 ranked menus only the first nine are looked at.
  const size_t count = std::min(ranking.menus.size(), size_t(kButtonCount));
  for (size_t i = 0; i < count; ++i) {
    const int32_t menu = ranking.menus[i];
    const std::u16string& name = grid_[size_t(menu)][kName];
    // A menu without a name leaves its place free: if the third of nine is nameless, button 3
    // stays hidden, eight are shown and the tenth menu does not move up.
    if (name.empty()) continue;
    Bmenu[i].SetCaption(name);
    Bmenu[i].SetTag(menu);
    Bmenu[i].SetVisible(true);
    ++shown;
  }
  return shown;
}

void TMainForm::BsetagainClick() {
  HideMenuButtons();
  Lsepkey.SetCaption(u"");
  Emokuteki.SetText(u"");
  Emokuteki.SetFocus();
}

void TMainForm::Bmenu1MouseEnter(int button) {
  const int32_t menu = Bmenu[size_t(button)].Tag();
  // Keeps the row index inside grid_; a cleared button has Tag 0 and leaves the explanation
  // unchanged.
  if (menu > 0 && menu < kMenuRows) Lexeexp03.SetCaption(grid_[size_t(menu)][kExplanation]);
}

void TMainForm::Bmenu1MouseLeave() { Lexeexp03.SetCaption(u""); }

// Decides between login and direct start. While the finder's own login is open a click does
// nothing; a login open for another menu is dropped first, and the level is then taken afresh for
// the menu just clicked.
void TMainForm::Bmenu1Click(int button) {
  const int32_t menu = Bmenu[size_t(button)].Tag();
  if (Pninsyou.Visible()) {
    // The finder's own login comes before any menu; a login for another
    // menu is given up, so that it cannot pass with this menu's level.
    if (loginFor_.menu == 0) return;
    HideLogin();
  }
  requiredLevel_ = levels_.LevelOf(menu);
  // Without loginNeeded_ the level is not enforced, and the menu starts at once.
  if (loginNeeded_ && requiredLevel_ > 0) {
    if (!UsersReadable()) {
      // Reset, or the next activation would take this menu's level for a login of the finder.
      requiredLevel_ = 0;
      ShowMessage(kUsersUnreadableMessage);
      return;
    }
    OpenLogin(menu, requiredLevel_);
    return;
  }
  StartMenuById(menu);
}

// Menus and login.

int TMainForm::StartMenuById(int32_t menu) {
  // Returns -1 when there is nothing to start, -8 when a read-only terminal refuses the menu, and
  // 0 once the launch call was made, whatever that call reports. Row 0 is never a menu.
  if (menu <= 0 || menu >= kMenuRows) return -1;
  const std::u16string program = grid_[size_t(menu)][MenuColumn::kProgram];
  // The menu list names a file in the program folder, never a path.
  if (program.empty() || !IsBareProgramName(program)) return -1;
  // A read-only terminal starts only the numbers in kReadOnlyMenus: 23 goes on, 24 gets the
  // message and -8. The test comes before Minimize, so the message appears while the window is
  // still up.
  if (Skeleton().Values().ReadOnlyTerminal > 0 &&
      std::find(kReadOnlyMenus.begin(), kReadOnlyMenus.end(), menu) == kReadOnlyMenus.end()) {
    ShowMessage(kReadOnlyMenuMessage);
    return -8;
  }
  const runtime::FinderStart start = runtime::FinderStartOf(menu);
  Minimize();
  runtime::LaunchRequest request;
  request.program = program;
  request.commandLine = start.commandLine;
  request.mode = start.mode;
  runtime::LaunchProgram(request);
  Hide();
  Show();
  Restore();
  return 0;
}

void TMainForm::EuserKeyPress(char16_t& key) {
  if (key != kReturnKey) return;
  key = 0;
  // Enter checks the login only when both fields are filled; otherwise it moves to the empty one.
  // EpassKeyPress does the same the other way round.
  if (Epass.Text().empty()) Epass.SetFocus();
  else CheckLogin();
}

void TMainForm::EpassKeyPress(char16_t& key) {
  if (key != kReturnKey) return;
  key = 0;
  if (Euser.Text().empty()) Euser.SetFocus();
  else CheckLogin();
}

void TMainForm::CheckLogin() {
  // No panel, no login: nothing starts.
  if (!Pninsyou.Visible()) return;
  // The level comes from the open panel, not from requiredLevel_, which is 0 after a failed
  // attempt. A second try is therefore measured against the same level as the first.
  levelToMeet_ = loginFor_.level;
  const int r = CheckMenuLogin(users_, Euser.Text(), Epass.Text(), levelToMeet_);
  if (r < 0 && Pninsyou.Tag() == 5) {
    Close();
    return;
  }
  requiredLevel_ = 0;
  switch (r) {
    case 1: {
      // Copied before HideLogin, which resets loginFor_; read afterwards, the number would be 0
      // and the chosen menu would not start.
      const int32_t menu = loginFor_.menu;
      HideLogin();
      // Number 0 is the finder's own login, which has no program to start; the person goes on to
      // the search.
      if (menu < 3) Emokuteki.SetFocus();
      else StartMenuById(menu);
      break;
    }
    case -1: Euser.SetFocus(); break;
    case -2: Epass.SetFocus(); break;
    default: break;  // the panel stays with what was typed
  }
}

void TMainForm::LnincloseClick() {
  // The Tag must be read before HideLogin sets it to 0. Giving up the finder's own login closes
  // the finder, giving up a menu's login only returns to the search.
  if (Pninsyou.Tag() == 0) Close();
  // A cancelled menu's level must not come back at the next activation as
  // a login of the finder itself.
  HideLogin();
  Emokuteki.SetText(u"");
  if (Emokuteki.Showing() && Emokuteki.EffectivelyEnabled()) Emokuteki.SetFocus();
}

// Commands.

void TMainForm::StartLauncherItem(std::u16string_view when, std::u16string_view event, std::u16string_view program) {
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kFinderProgram, when);
  if (!row) return;
  // Straight by overlay: the close steps do not run for these items.
  const runtime::LogRecord record{0, std::u16string(event), u"004", std::u16string(kLauncherCall),
                                  std::u16string(program)};
  // The request holds pointers to the log and to the local record, so both must outlive the
  // LaunchProgram call.
  runtime::LaunchRequest request;
  request.log = &Skeleton().Services().log;
  request.record = &record;
  runtime::LaunchProgram(*row, std::move(request));
}

void TMainForm::LmenuindexClick() {
  const std::u16string root = DriveRoot();
  ShowMessage(u"ダウンロードするファイル(bx41menudata.exe)は圧縮されています。デスクトップにダウンロードしてから、"
              u"ダウンロードしたファイルをダブルクリックして解凍して下さい。解凍先は" +
              root + u"(ドライブルート) です。");
  WriteLog(2, u"110", u"219", u"最新のメニューインデックスデータのダウンロード実行", u"－");
  const std::u16string address = runtime::WebServerBase() + u"/UpdateBX41/bx41menudata.EXE";
  if (OpenAddress(address) != 0) ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + address);
  // This message is the waiting point: its text asks for OK only after unpacking, and the index
  // file is read once it returns.
  ShowMessage(u"解凍先は " + root +
              u"(ドライブルート) です。\nメニューデータの解凍が完了してから、このメッセージボックスの＜OK＞を"
              u"クリックして下さい。");
  text::StringList fresh;
  const IndexState state = fs::FileExists(kMenuIndexFile) ? LoadMenuIndexFile(fresh) : IndexState::kMissing;
  if (state != IndexState::kMissing) {
    // The previous index stays in use unless the new one could be read.
    LBindex = std::move(fresh);
    indexUsable_ = true;
    Lindexbld.SetCaption(LBindex.Count() > 0 ? LBindex[0] : std::u16string());
    Emokuteki.SetEnabled(true);
    if (Emokuteki.Showing() && Emokuteki.EffectivelyEnabled()) Emokuteki.SetFocus();
    return;
  }
  // LBindex, its label and the state of the input field are left as they were before the download.
  WriteLog(8, u"111", u"806", u"最新のメニューインデックスデータのダウンロード・失敗", text::IntToText(-1));
  ShowMessage(kIndexNotUpdatedMessage);
}

// Both menu items lead here; fromPopup selects the read-only test and the event number, 115 for
// the pop-up item and 116 for the main menu.
void TMainForm::SelfUpdate(bool fromPopup) {
  if (fromPopup && Skeleton().Values().ReadOnlyTerminal > 0) {
    ShowMessage(kReadOnlyCommandMessage);
    return;
  }
  WriteLog(2, fromPopup ? u"115" : u"116", u"215", u"アップデート実行", kFinderProgram);
  ShowMessage(kSelfUpdateMessage);
  const std::u16string address = runtime::WebServerBase() + u"/UpdateMenu/bx41menuindex.exe";
  if (OpenAddress(address) != 0) ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + address);
  // The program is closed even when the address could not be opened, after the message that shows
  // it. Close leads through FormCloseQuery, so a calling launcher still gets control back.
  Close();
}

void TMainForm::ManualClick() {
  if (Skeleton().Values().ManualIsLocal) shell::Open(kLocalManual, u"open");
  else OpenAddress(runtime::WebServerBase() + u"/Manual41/bx41menuindex.pdf");
}

void TMainForm::MakerSiteClick() { OpenAddress(runtime::WebServerBase()); }

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::menuindex
