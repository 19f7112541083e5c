/*
 * Builds the access settings window and connects its two grids, users on the left and menus on the
 * right, to the editing rules. A handler typically copies the grid with ReadCells, lets a rule
 * change the copy, and puts it back with WriteCells. Edits stay in the grid until a save button or
 * the closing question writes them; usersChanged_ and levelsChanged_ record what is pending for
 * each side. Each grid's Tag holds the armed level picker, and passwords_ holds a copy of the
 * password column so an emptied editor can be undone.
 */
#include "settings/ninsyou/main_form.h"

#include <algorithm>

#include "platform/shell/open.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/resize_tables.h"
#include "settings/files/user_files.h"

namespace settings::ninsyou {
namespace {

constexpr int kReturnKey = 13;
// The headings' left edges follow from these widths: the user grid starts at 8, so its columns
// begin at 132, 246 and 299. The menu grid starts at 456, giving 493, 670 and 721. A changed width
// needs its heading moved as well.
constexpr std::array<int, 5> kUserColumns = {124, 114, 53, 52, 37};
constexpr std::array<int, 5> kMenuColumns = {37, 177, 51, 87, 32};
// The grids keep their design widths (the rescaling's constants), which
// leave the mark column at their right edge; the column headings sit under
// the two-line note of the menus.
constexpr int kUserGridWidth = 367, kMenuGridWidth = 376;
constexpr int kHeadingTop = 62, kGridTop = 80, kPickerTop = 412, kButtonTop = 434;
constexpr std::array<std::u16string_view, 4> kUserPickerCaptions = {u"0=無効", u"1=生徒　", u"2=職員", u"3=管理者"};
constexpr std::array<std::u16string_view, 4> kMenuPickerCaptions = {u"0=なし", u"1=生徒", u"2=職員", u"3=管理者"};
constexpr std::u16string_view kLocalManual = u"\\BX41\\マニュアル\\BibriumV41・認証設定.pdf";

// No row or column is fixed, so grid row 0 is the first data row and grid indices equal the
// indices used in Cells.
void SetUpGrid(ui::StringGrid& grid, const std::array<int, 5>& widths) {
  grid.SetRowCount(kGridRows);
  grid.SetColCount(kGridCols);
  grid.SetFixedRows(0);
  grid.SetFixedCols(0);
  grid.SetDefaultRowHeight(18);
  for (int c = 0; c < kGridCols; ++c) grid.SetColWidth(c, widths[size_t(c)]);
  grid.SetRow(0);
  grid.SetCol(0);
  grid.SetTopRow(0);
  grid.SetLeftCol(0);
}

// An empty result for other modes makes FormActivate hide the label.
std::u16string_view ExclusiveText(int mode) {
  switch (mode) {
    case 1: return u"排他無効";
    case 2: return u"自動排他";
    case 3: return u"排他有効";
    default: return {};
  }
}

}  // namespace

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41ninsyou") {
  SetClientSize(893, 562);
  SetPosition(ui::FormPosition::kScreenCenter);

  AddHeading(8, 8, u"◆ユーザーの設定◆");
  AddHeading(8, kHeadingTop, u"ユーザー名：");
  AddHeading(132, kHeadingTop, u"パスワード：");
  AddHeading(246, kHeadingTop, u"設定値：");
  AddHeading(299, kHeadingTop, u"権限：");
  AddHeading(160, 8, u"パスワードは20桁以内");
  AddHeading(8, 28, u"追加変更はセルをゆっくり２回クリックして直接入力します。");
  AddHeading(456, 8, u"◆認証の設定◆");
  AddHeading(456, kHeadingTop, u"番号：");
  AddHeading(493, kHeadingTop, u"メニュー名：");
  AddHeading(670, kHeadingTop, u"設定値：");
  AddHeading(721, kHeadingTop, u"状態：");
  // Wider than the window's right half: two lines above the column headings.
  AddHeading(456, 26, u"設定した認証レベルより上位のユーザーが全て認証されます。（１を設定すると２・３も認証される）");
  // The note is the heading added last, so back() still refers to it. Its automatic size must be
  // off for the 428 by 36 box to hold two wrapped lines; another AddHeading call in between would
  // change the wrong label.
  headings_.back()->SetAutoSize(false);
  headings_.back()->SetWordWrap(true);
  headings_.back()->SetBounds(456, 26, 428, 36);

  SetUpGrid(SGuser, kUserColumns);
  SGuser.SetBounds(8, kGridTop, kUserGridWidth, 324);
  SGuser.SetEditing(true);
  SGuser.SetHint(u"ユーザーの追加や修正は、ここをゆっくり２回クリックして、セルに直接入力して下さい。");
  SGuser.OnKeyDown = [this](int& key) { SGuserKeyDown(key); };
  SGuser.OnClick = [this] { SGuserClick(); };
  SGuser.OnSetEditText = [this](int col, int row, const std::u16string& text) { SGuserSetEditText(col, row, text); };
  // The style is worked out from the row's mark cell, so changing column 4 is what changes how the
  // whole row is drawn.
  SGuser.OnCellStyle = [this](int col, int row) { return UserCellStyle(SGuser.Cell(kMarkCol, row), col, row); };

  SetUpGrid(SGninsyou, kMenuColumns);
  SGninsyou.SetBounds(456, kGridTop, kMenuGridWidth, 324);
  SGninsyou.OnClick = [this] { SGninsyouClick(); };
  SGninsyou.OnCellStyle = [this](int col, int row) {
    return MenuCellStyle(SGninsyou.Cell(kMarkCol, row), col, row);
  };

  for (int i = 0; i < 4; ++i) {
    ui::Label& l = Luser[size_t(i)];
    l.SetCaption(kUserPickerCaptions[size_t(i)]);
    // Pickers stand 64 apart, at 8, 72, 136 and 200, which puts the cancel label next at 264.
    l.SetBounds(8 + 64 * i, kPickerTop, 60, 18);
    l.SetHint(u"ここをクリックした後、グリッドのユーザーをクリックしても、種類を変更することができます。");
    l.OnClick = [this, i] { LuserClick(i); };
    ui::Label& m = Lnin[size_t(i)];
    m.SetCaption(kMenuPickerCaptions[size_t(i)]);
    m.SetBounds(456 + 64 * i, kPickerTop, 60, 18);
    m.SetHint(u"ここをクリックした後、グリッドのメニュー項目をクリックすることでも、認証対象を変更することができます。");
    m.OnClick = [this, i] { LninClick(i); };
  }
  Lumcan.SetCaption(u"中　　止");
  Lumcan.SetBounds(264, kPickerTop, 60, 18);
  Lumcan.SetHint(u"権限設定モードを終了します。");
  Lumcan.OnClick = [this] { LumcanClick(); };
  // Both tags are shown here for the first time, giving the pickers their starting colours.
  ShowPickers();

  struct ButtonRow {
    ui::Button* button;
    std::u16string_view caption, hint;
    int left, top;
    void (TMainForm::*click)();
    // The default of 120 must fit before the next button. The delete button starts at 8 and is cut
    // to 84, ending at 92 before its neighbour at 100; likewise 456 + 96 ends at 552, before 560.
    int width = 120;  // short where the next button of the row begins
  };
  const ButtonRow buttons[] = {
      {&BdelU, u"削除", u"選択したユーザーを削除します。画面表示を消した後で|＜ユーザーの更新＞をクリックして下さい。|0", 8, kButtonTop,
       &TMainForm::BdelUClick, 84},
      {&BhenkouU, u"設定値変更", u"クリックするたびに、選択したユーザーの種類が変更されます。", 100, kButtonTop,
       &TMainForm::BhenkouUClick},
      {&BBsaveU, u"ユーザーの更新", u"変更したユーザー情報を保存します。", 240, kButtonTop, &TMainForm::BBsaveUClick},
      {&Bhenkou, u"設定値変更", u"クリックするたびに、選択したメニューの認証対象が変更されます。", 456, kButtonTop,
       &TMainForm::BhenkouClick, 96},
      {&Bhenkouall, u"すべて変更", u"クリックするたびに、全てのメニューの認証対象を、一斉に変更します。", 560, kButtonTop,
       &TMainForm::BhenkouallClick},
      {&BBsaveN, u"認証の更新", u"変更した認証設定を、保存します。", 700, kButtonTop, &TMainForm::BBsaveNClick},
      {&BBclose, u"閉じる", u"", 760, 500, nullptr},
  };
  for (const ButtonRow& b : buttons) {
    b.button->SetCaption(b.caption);
    b.button->SetHint(std::u16string(b.hint));
    b.button->SetBounds(b.left, b.top, b.width, 28);
    // The member pointer is copied into the handler because the table is local to the constructor
    // and gone by the time a button is clicked. The close button has a null entry and gets its
    // handler below.
    if (b.click) b.button->OnClick = [this, click = b.click] { (this->*click)(); };
  }
  BBclose.OnClick = [this] { Close(); };
  // These wait for a marked row or an edit. The button that changes all menus stays enabled, as it
  // needs no mark.
  for (ui::Button* b : {&BdelU, &BhenkouU, &BBsaveU, &Bhenkou, &BBsaveN}) b->SetEnabled(false);

  Lhaita.SetBounds(30, 490, 80, 14);
  Lhaita.SetHint(u"排他処理の状態を表示します。");
  Lhaita.SetVisible(false);

  Lhelp.SetCaption(u" ヘルプ ");
  Lhelp.SetBounds(830, 8, 50, 18);
  Lhelp.OnClick = [this] { LhelpClick(); };
  Phelp.SetBounds(280, 100, 520, 200);
  BhelpClose.SetCaption(u"閉じる");
  BhelpClose.SetBounds(8, 8, 100, 25);
  BhelpClose.OnClick = [this] { BhelpCloseClick(); };
  Bwindow.SetCaption(u"起動時のウィンドウ表示");
  Bwindow.SetBounds(8, 120, 250, 25);
  Bwindow.OnClick = [this] { BwindowClick(); };
  Pwindowstate.SetBounds(560, 100, 230, 70);
  // Under the panel's close button, above the window-state button.
  PlaceCommandButtons(Phelp, 8, 36, Pwindowstate, 5, 8);
  // The manual button is looked up by name after the command buttons are placed, and is left alone
  // if no such control is found.
  if (ui::Control* manual = FindControl(u"Bwebman")) manual->OnClick = [this] { BwebmanClick(); };
  ShowHelp(false);

  Image1.SetBounds(840, kGridTop, 40, 324);
  Image2.SetBounds(380, kGridTop, 36, 324);
  Image3.SetBounds(836, kPickerTop - 2, 40, 60);
  for (ui::Image* image : {&Image1, &Image2, &Image3}) image->SetVisible(false);
  // Each of these two spaces scrolls the grid it is bound to: Image2 the users, Image3 the menus.
  Image2.OnGesture = [this](int id, bool& handled) { GestureSpace(SGuser, id, handled); };
  Image3.OnGesture = [this](int id, bool& handled) { GestureSpace(SGninsyou, id, handled); };

  ResizeKit1.OnExitResize = [this](double fx, double fy) { ResizeKit1ExitResize(fx, fy); };
  // One entry per grid row must exist before loading or typing, because passwords_ is indexed
  // directly by row.
  passwords_.assign(kGridRows, u"");
}

void TMainForm::AddHeading(int left, int top, std::u16string_view text) {
  // The name's letter comes from the count before the new label is added, so the first is LabelA,
  // the second LabelB. The thirteen headings reach M.
  headings_.push_back(std::make_unique<ui::Label>(this, u"Label" + std::u16string(1, u'A' + char16_t(headings_.size()))));
  headings_.back()->SetCaption(text);
  // Twelve pixels are allowed per character, so a six-character heading is 72 wide.
  headings_.back()->SetBounds(left, top, int(text.size()) * 12, 16);
}

void TMainForm::OwnStartUp() {
  // The outer size at start becomes the lower limit for the shrinking gesture in FormGesture.
  designWidth_ = Width();
  designHeight_ = Height();
  LoadUsers();
  std::vector<MenuLevelRow> menus;
  const int rc = settings::LoadMenuLevels(menus);
  WriteCells(SGninsyou, MenuCells(menus));
  // A failed menu load is reported, but the program goes on, and the users can still be edited.
  if (rc < 0) App().ShowMessage(kNoMenuListMessage);
  // Cleared last, so nothing done while filling the grids counts as an edit and closing straight
  // away asks nothing.
  usersChanged_ = levelsChanged_ = false;
}

// Starts from an empty record and ignores the load result, so the grid shows whatever rows the
// load left there. The password copies are taken from the same cells, blank rows included.
void TMainForm::LoadUsers() {
  users_ = {};
  (void)settings::LoadUserFile(users_);
  const Cells cells = UserCells(users_.rows);
  WriteCells(SGuser, cells);
  for (size_t r = 0; r < cells.size(); ++r) passwords_[r] = cells[r][kPasswordCol];
}

void TMainForm::FormActivate() {
  const auto& v = Skeleton().Values();
  if (!v.WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  const std::u16string_view mode = ExclusiveText(v.ExclusiveMode);
  Lhaita.SetCaption(mode);
  Lhaita.SetVisible(!mode.empty());
  MenuMainForm::FormActivate();
}

// Answering no lets the window close and drops the edits; answering yes closes only if the save
// succeeds. The users come first, and when their save fails the question about the menu levels is
// not asked, since the window stays open anyway.
void TMainForm::OwnCloseQuery(bool& canClose) {
  if (usersChanged_ && AskYesNo(kSaveUsersQuestion, kSaveCaption) && !SaveUsersNow()) {
    canClose = false;
    return;
  }
  if (levelsChanged_ && AskYesNo(kSaveLevelsQuestion, kSaveCaption) && !SaveLevelsNow()) canClose = false;
}

void TMainForm::FormGesture(int id, bool& handled) {
  switch (id) {
    case 24:
    case 32:
      handled = true;
      Close();
      return;
    case 29:
    case 30: {
      handled = true;
      // The new bounds are worked out from the current size, so repeated gestures add up: two
      // enlargements give about 1.44 times the width. The form takes its new bounds before the
      // resize kit rescales.
      const ninsyou::Bounds b = ScaledForm({Left(), Top(), Width(), Height()}, id == 30 ? 1.2 : 0.8, designWidth_, designHeight_);
      SetBounds(b.left, b.top, b.width, b.height);
      ResizeKit1.Rescale();
      return;
    }
    default: return;
  }
}

void TMainForm::GestureSpace(ui::StringGrid& grid, int id, bool& handled) {
  // `handled` is left untouched for other gestures, so they are not claimed here.
  if (id != 3 && id != 4) return;  // the form's gestures
  grid.SetTopRow(ScrolledTopRow(grid.TopRow(), id));
  handled = true;
}

void TMainForm::SGuserKeyDown(int& key) {
  if (key != kReturnKey) return;
  Cells cells = ReadCells(SGuser);
  Cursor at{SGuser.Col(), SGuser.Row()};
  const bool taken = UserEnter(cells, at);
  // Written back even when Enter was refused, because the rule has then emptied the level cell and
  // the grid must show it. The cursor and the changed flag are left alone in that case.
  WriteCells(SGuser, cells);
  if (!taken) return;
  SGuser.SetCol(at.col);
  SGuser.SetRow(at.row);
  UsersEdited();
}

// passwords_ follows each non-empty text, so emptying the editor brings back the last password
// entered, not necessarily the one in the file. That restoring path returns before UsersEdited and
// so does not mark a change.
void TMainForm::SGuserSetEditText(int col, int row, const std::u16string& text) {
  if (row < 0 || row >= kGridRows) return;
  if (col == kPasswordCol) {
    // The editor of a password starts empty: nothing typed keeps the password.
    if (text.empty()) {
      SGuser.SetCell(col, row, passwords_[size_t(row)]);
      return;
    }
    passwords_[size_t(row)] = text;
  }
  // Typed text counts as a change also when the editor is left without Enter.
  UsersEdited();
}

void TMainForm::SGuserClick() {
  Cells cells = ReadCells(SGuser);
  const ClickResult r =
      GridClick(cells, SGuser.Col(), SGuser.Row(), SGuser.Tag(), kUserMarkRows, kUserLevelNames, 0);
  WriteCells(SGuser, cells);
  // Setting a level is an edit to be saved; marking is only a selection and leaves the changed
  // flag alone.
  if (r == ClickResult::kLevelSet) UsersEdited();
  if (r == ClickResult::kMarked || r == ClickResult::kUnmarked) {
    // Delete and level change are enabled only while a row is marked. A click that did nothing, or
    // that set a level, leaves both buttons as they were.
    BdelU.SetEnabled(r == ClickResult::kMarked);
    BhenkouU.SetEnabled(r == ClickResult::kMarked);
  }
}

void TMainForm::SGninsyouClick() {
  Cells cells = ReadCells(SGninsyou);
  // Marks are cleared over all 100 rows here, whereas the user grid looks only at its first 50.
  const ClickResult r =
      GridClick(cells, SGninsyou.Col(), SGninsyou.Row(), SGninsyou.Tag(), kGridRows, kMenuLevelNames, 0);
  WriteCells(SGninsyou, cells);
  if (r == ClickResult::kLevelSet) LevelsEdited();
  if (r == ClickResult::kMarked || r == ClickResult::kUnmarked) Bhenkou.SetEnabled(r == ClickResult::kMarked);
}

// Clicking the armed picker again disarms it. The tag stays set after a grid click, so one armed
// level can be given to several rows in turn.
void TMainForm::LuserClick(int level) {
  SGuser.SetTag(PickerClick(SGuser.Tag(), level));
  ShowPickers();
}

void TMainForm::LumcanClick() {
  SGuser.SetTag(0);
  ShowPickers();
}

void TMainForm::LninClick(int level) {
  SGninsyou.SetTag(PickerClick(SGninsyou.Tag(), level));
  ShowPickers();
}

void TMainForm::ShowPickers() {
  // At most one picker per grid is red, the one whose position plus one equals that grid's tag:
  // tag 3 lights the third, level 2.
  for (int i = 0; i < 4; ++i) {
    Luser[size_t(i)].SetFontColor(SGuser.Tag() == i + 1 ? ui::kRed : ui::kBlue);
    Lnin[size_t(i)].SetFontColor(SGninsyou.Tag() == i + 1 ? ui::kRed : ui::kBlue);
  }
  Lumcan.SetFontColor(ui::kBlue);
}

// The rows change to "=" in the grid only; the user file is not written until the users are saved.
void TMainForm::BdelUClick() {
  Cells cells = ReadCells(SGuser);
  DeleteMarked(cells);
  WriteCells(SGuser, cells);
  // The deleted row lost its mark, so the buttons that depend on one go off until another row is
  // marked.
  BdelU.SetEnabled(false);
  BhenkouU.SetEnabled(false);
  UsersEdited();
}

void TMainForm::BhenkouUClick() {
  Cells cells = ReadCells(SGuser);
  // Works on the grid's current row, the one last clicked, rather than searching for the mark.
  CycleLevel(cells, SGuser.Row(), kUserLevelNames);
  WriteCells(SGuser, cells);
  UsersEdited();
}

void TMainForm::BhenkouClick() {
  Cells cells = ReadCells(SGninsyou);
  CycleLevel(cells, SGninsyou.Row(), kMenuLevelNames);
  WriteCells(SGninsyou, cells);
  LevelsEdited();
}

void TMainForm::BhenkouallClick() {
  Cells cells = ReadCells(SGninsyou);
  ChangeAllLevels(cells);
  WriteCells(SGninsyou, cells);
  LevelsEdited();
}

void TMainForm::BBsaveUClick() { (void)SaveUsersNow(); }
void TMainForm::BBsaveNClick() { (void)SaveLevelsNow(); }

// Shared by the save button and the closing question, which relies on the result to decide whether
// the window may close.
bool TMainForm::SaveUsersNow() {
  // All 100 rows are handed over, including blank ones and those filled with "=".
  users_.rows = UserRowsOf(ReadCells(SGuser));
  const int rc = settings::SaveUsers(Skeleton().Services(), users_);
  if (rc != 0) {
    // The edits stay in the grid and the flag stays set: the close asks again.
    App().ShowMessage(SaveFailureMessage(rc, users_.rows, kUserAccountsPath));
    return false;
  }
  // The grid is filled again from users_.rows after the save. UserCells leaves column 4 empty, so
  // this also removes the marks, and passwords_ is refreshed to match what is now shown.
  const Cells cells = UserCells(users_.rows);
  WriteCells(SGuser, cells);
  for (size_t r = 0; r < cells.size(); ++r) passwords_[r] = cells[r][kPasswordCol];
  BBsaveU.SetEnabled(false);
  usersChanged_ = false;
  return true;
}

bool TMainForm::SaveLevelsNow() {
  Cells cells = ReadCells(SGninsyou);
  // Only rows with a menu number are passed on, and on failure the grid, its mark and the changed
  // flag stay as they are for another attempt.
  const int rc = settings::SaveMenuLevels(Skeleton().Services(), MenuRowsOf(cells));
  if (rc != 0) {
    App().ShowMessage(SaveFailureMessage(rc, {}, kMenuLevelsPath));
    return false;
  }
  const int row = SGninsyou.Row();
  // The row is checked before use because the grid's current row indexes the cells directly.
  // Clearing the mark goes together with disabling the level button below.
  if (row >= 0 && row < kGridRows) cells[size_t(row)][kMarkCol].clear();
  WriteCells(SGninsyou, cells);
  Bhenkou.SetEnabled(false);
  BBsaveN.SetEnabled(false);
  levelsChanged_ = false;
  return true;
}

// Button and flag are set together: the button offers the save, and the flag makes the closing
// question appear. A successful SaveUsersNow resets both.
void TMainForm::UsersEdited() {
  BBsaveU.SetEnabled(true);
  usersChanged_ = true;
}

void TMainForm::LevelsEdited() {
  BBsaveN.SetEnabled(true);
  levelsChanged_ = true;
}

void TMainForm::ShowHelp(bool shown) {
  // The command buttons lie in the two panels and show with them.
  Phelp.SetVisible(shown);
  // Hiding the help also hides the window-state panel, but showing the help does not open it;
  // BwindowClick does that.
  if (!shown) Pwindowstate.SetVisible(false);
}

void TMainForm::LhelpClick() { ShowHelp(!Phelp.Visible()); }
void TMainForm::BhelpCloseClick() { ShowHelp(false); }

void TMainForm::BwindowClick() {
  Pwindowstate.SetVisible(!Pwindowstate.Visible());
}

void TMainForm::BwebmanClick() {
  // The setting chooses between the PDF on the local drive and the one on the web server. Either
  // way the help panel is closed afterwards.
  if (Skeleton().Values().ManualIsLocal) shell::Open(kLocalManual, u"open");
  else shell::Open(runtime::WebServerBase() + u"/Manual41/bx41ninsyou.pdf", u"Open");
  ShowHelp(false);
}

void TMainForm::ResizeKit1ExitResize(double fx, double fy) {
  // Both grids get the same two factors, so their layout keeps pace with the rest of the form.
  for (ui::StringGrid* grid : {&SGuser, &SGninsyou}) runtime::RescaleGrid(*grid, u"bx41ninsyou", u"TMainForm", fx, fy);
}

// The result is always the full 100 by 5. The grid is addressed column first and Cells row first,
// so the indices swap places here and in WriteCells.
Cells TMainForm::ReadCells(const ui::StringGrid& grid) {
  Cells cells = EmptyCells();
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < kGridCols; ++c) cells[size_t(r)][size_t(c)] = grid.Cell(c, r);
  return cells;
}

// Only cells whose text differs are set. Rows beyond the given cells keep their text, so clearing
// the grid takes a full set of empty cells.
void TMainForm::WriteCells(ui::StringGrid& grid, const Cells& cells) {
  for (int r = 0; r < kGridRows && r < int(cells.size()); ++r)
    for (int c = 0; c < kGridCols; ++c)
      if (grid.Cell(c, r) != cells[size_t(r)][size_t(c)]) grid.SetCell(c, r, cells[size_t(r)][size_t(c)]);
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace settings::ninsyou
