// The main form's handlers of the backup set editor, the easy-start menu
// assignment, the log-in panel and the shortcut.
#include "settings/tanmatu/main_form.h"


#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/command_line.h"
#include "platform/shell/desktop_shortcut.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"
#include "runtime/services/settings_readers.h"
#include "runtime/services/start_menu_registry.h"
#include "settings/files/reach.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "platform/text/search.h"

namespace settings::tanmatu {
namespace {

constexpr ui::Color kSelectedSlot = 0xC0DCC0, kAssignedSlot = 0x00FFFF;
constexpr std::u16string_view kLaunchFailedEvent = u"122";

}  // namespace

// Switches the exit backup to the chosen set, or off when the entry lies outside the set numbers.
// The choice goes straight into terminal_ and is written with the next terminal save, while the
// set's days live in a file of their own, loaded here.
void TMainForm::CBbksetClick() {
  Pbkup.SetEnabled(true);
  CBbkdrive.SetText(u"");
  CBbksuke.SetText(u"");
  // No choice counts as entry 0, so the set number used below is never negative.
  if (CBbkset.ItemIndex() < 0) CBbkset.SetItemIndex(0);
  const int set = CBbkset.ItemIndex();
  terminal_.ExitBackupSet = set;
  Mark(kTerminalKind);
  BackupSet days;
  if (set >= kFirstBackupSet && set <= kLastBackupSet) {
    terminal_.ExitBackupOn = 1;
    int rc = LoadBackupSet(set, days);
    for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, days[d]);
    // The set has no days yet: the grid shows what the loader left in `days`, and the user is
    // asked to create the set.
    if (rc == -1) ShowMessage(u"セットを作成してください。");
  } else {
    for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, u"");
    BsetSKJL.SetEnabled(false);
    Pbkup.SetEnabled(false);
    terminal_.ExitBackupOn = 0;
  }
}

void TMainForm::SGbkSKJLClick() {
  const int col = SGbkSKJL.Col();
  if (CBbkdrive.Text().empty()) {
    ShowMessage(kNoDriveMessage);
    return;
  }
  // The grid has a column for each weekday, 0 to 6; without a current column nothing is set.
  if (col < 0 || col > 6) return;
  SGbkSKJL.SetCell(col, 1, CBbkdrive.Text());
  BsetSKJL.SetEnabled(true);
}

// The preset works on a copy of the days, and the grid is only updated when it succeeds. A refusal
// is taken as a missing drive and leaves the grid as it was.
void TMainForm::CBbksukeClick() {
  BackupSet days = ReadDays();
  if (!ApplyPreset(days, CBbksuke.ItemIndex(), CBbkdrive.Text())) {
    ShowMessage(kNoDriveMessage);
    return;
  }
  BsetSKJL.SetEnabled(true);
  for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, days[d]);
}

// Clears the days in the grid only. The set's file keeps its old content until the set button,
// enabled here, is pressed.
void TMainForm::BresetSKJLClick() {
  for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, u"");
  BsetSKJL.SetEnabled(true);
}

// Writes the set's file at once, without waiting for the form's Save. A failed write names the
// file and leaves the button enabled, so the user can try again.
void TMainForm::BsetSKJLClick() {
  const int set = CBbkset.ItemIndex();
  if (set < kFirstBackupSet || set > kLastBackupSet) return;
  if (SaveBackupSet(set, ReadDays()) < 0) {
    ShowMessage(std::u16string(kWriteFailedMessage) + u"\n" + BackupSetPath(set));
    return;
  }
  BsetSKJL.SetEnabled(false);
  // The terminal settings are flagged too, so the choice of set still has to be saved by the usual
  // way.
  Mark(kTerminalKind);
  ShowMessage(u"バックアップセットを作成しました。");
}

void TMainForm::BchdrvClick() {
  CBbkdrive.SetItems(BackupDriveList());
  // The old choice may no longer be in the new list, so the user has to pick a drive again before
  // setting days.
  CBbkdrive.SetItemIndex(-1);
}

void TMainForm::LcalcseigenClick() { Pcalcseigen.SetVisible(!Pcalcseigen.Visible()); }

// Redraws the preview for the rows and columns now chosen. Slots from 5 up are hidden first and
// those inside the grid shown again, so going to a smaller grid leaves no labels behind. The names
// of hidden slots stay in assignment_ and come back with a larger grid.
void TMainForm::LayoutMenuButtons() {
  const ButtonGrid grid = ButtonGridOf(CBgyou.ItemIndex(), CBretu.ItemIndex());
  for (int s = 5; s <= kSlotCount; ++s) Slot(s).SetVisible(false);
  for (int s = 1; s <= grid.Slots(); ++s) {
    ui::Label& label = Slot(s);
    const SlotPlace at = PlaceOfSlot(grid, s);
    label.SetBounds(at.left, at.top, 120, 17);
    label.SetCaption(assignment_.rows[s][2]);
    label.SetVisible(true);
  }
}

void TMainForm::SlotClick(int slot) {
  Slot(slot).SetColor(kSelectedSlot);
  selectedSlot_ = slot;
}

// Gives the clicked menu to the slot chosen before. The missing slot is reported first; an entry
// that yields menu number 0 can't be assigned and is passed over, with the slot still selected.
void TMainForm::LBmenulistClick() {
  const int i = LBmenulist.ItemIndex();
  if (i < 0 || i >= LBmenulist.Count()) return;
  std::u16string name;
  const int32_t menu = AssignableMenu(LBmenulist.Items()[i], name);
  if (selectedSlot_ == 0) {
    ShowMessage(kNoSlotMessage);
    return;
  }
  if (menu == 0) return;
  const int s = selectedSlot_;
  Slot(s).SetCaption(name);
  Slot(s).SetColor(kAssignedSlot);
  // The slot number is repeated in the first field as text. For slot 3 and menu 12 the row becomes
  // "3", "12", the name and an empty field.
  assignment_.rows[s] = {text::IntToText(s), text::IntToText(menu), name, u""};
  selectedSlot_ = 0;
  Mark(kMenuAssignmentKind);
  BsaveWari.SetEnabled(true);
}

void TMainForm::CBgyouClick() {
  const int i = CBgyou.ItemIndex();
  if (i < 0) return;
  // The list runs from the largest grid down: entry 0 stores 4 rows and entry 1 stores 3. The new
  // count is stored before the preview is drawn and flagged afterwards.
  assignment_.rows[0][1] = text::IntToText(4 - i);
  LayoutMenuButtons();
  Mark(kMenuAssignmentKind);
  BsaveWari.SetEnabled(true);
}

void TMainForm::CBretuClick() {
  const int i = CBretu.ItemIndex();
  if (i < 0) return;
  // As with the rows, counted down from 5: entry 0 stores 5 columns and entry 2 stores 3.
  assignment_.rows[0][2] = text::IntToText(5 - i);
  LayoutMenuButtons();
  Mark(kMenuAssignmentKind);
  BsaveWari.SetEnabled(true);
}

// Saves the assignment alone through a separate set of flags, so edits on other pages stay
// pending. It is written even if it wasn't flagged.
void TMainForm::BsaveWariClick() {
  ChangeFlags which;
  which.Mark(kMenuAssignmentKind);
  if (SaveKinds(which)) ShowMessage(kAssignmentSavedMessage);
}

// Leads to the program for menu access settings in two ways. With the log-in in force it only
// opens the log-in panel, and LoginKey goes on from there while this program keeps running.
// Otherwise this program takes itself off the start menu registry and hands over; No to the
// question gives up the unsaved edits if the hand-over succeeds.
void TMainForm::BnimsyouClick() {
  runtime::ProgramServices& program = Skeleton().Services();
  // The hand-over ends this program: every kind of edit gets the close's
  // question, and Cancel stays in the program with them.
  const ui::Answer answer = flags_.Any() ? App().MessageBox(kSaveQuestion, kSaveCaption, ui::Buttons::kYesNoCancel,
                                                            ui::Icon::kQuestion)
                                         : ui::Answer::kNo;
  if (answer == ui::Answer::kCancel) return;
  if (answer == ui::Answer::kYes) {
    if (!SaveAll()) return;  // reported; no hand-over with the edits unsaved
    ShowMessage(kSavedMessage);
    program.log.WriteLog({0, u"110", u"006", u"設定ファイル更新・成功", u"端末設定ファイル"});
  }
  // The launch below should start from the program's own folder, even if something has changed the
  // current directory since.
  fs::SetCurrentDirectory(Skeleton().StartDirectory());
  // Decided by what is saved, not by an unsaved choice in CBninsyou.
  if (marks_.systemMenuAuthentication && marks_.userFileConfirmed && marks_.menuLevelFileConfirmed &&
      savedLogin_ > 0) {
    Pacount.SetVisible(true);
    Euser.SetFocus();
    return;
  }
  // The number in use since start, not one newly chosen in CBtanmatu, because the registry entry
  // was made under it.
  const int32_t terminal = program.values.TerminalNumber;
  program.log.WriteLog({0, u"111", u"002", u"メニュー終了", u"ー"});
  runtime::UpdateStartMenuRegistry(program, terminal, 16, 0);
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41tanmatu", u"access-settings");
  if (!row) return;
  const runtime::LogRecord record{0, u"112", u"004", u"Bibriumメニューコール", u"bx41ninsyou.exe"};
  runtime::LaunchRequest request;
  request.startDirectory = Skeleton().StartDirectory();
  request.log = &program.log;
  request.record = &record;
  const int rc = runtime::LaunchProgram(*row, request);
  // Still here: the start failed. The program goes on, so it is listed again.
  runtime::UpdateStartMenuRegistry(program, terminal, 16, 1);
  program.log.WriteLog({7, std::u16string(kLaunchFailedEvent), u"004", u"Bibriumメニューコール失敗",
                        u"bx41ninsyou.exe:" + text::IntToText(rc)});
  ShowMessage(u"bx41ninsyou.exe を起動できませんでした！");
}

// With the other box still empty, the key just moves the focus there, so the log-in is checked
// only when that box has text. Result 1 means success; -1 returns to the user name and -2 to the
// password. Both outcomes are logged with different event numbers for the two boxes.
void TMainForm::LoginKey(bool inPassword) {
  ui::Edit& other = inPassword ? Euser : Epass;
  if (other.Text().empty()) {
    other.SetFocus();
    return;
  }
  const int rc = CheckMenuLogin(users_, Euser.Text(), Epass.Text(), requiredLevel_);
  runtime::OperationLog& log = Skeleton().Services().log;
  if (rc == 1) {
    log.WriteLog({2, inPassword ? u"116" : u"114", u"224", u"メニュー認証", u"成功"});
    Pacount.SetVisible(false);
    // The password does not stay in the window.
    Euser.SetText(u"");
    Epass.SetText(u"");
    OpenMenuAccessSettings();
    return;
  }
  log.WriteLog({8, inPassword ? u"117" : u"115", u"809", u"メニュー認証", u"失敗：err=" + text::IntToText(rc)});
  if (rc == -1) Euser.SetFocus();
  if (rc == -2) Epass.SetFocus();
}

// Closing the panel also empties both boxes, so a half-typed password isn't there when it opens
// again.
void TMainForm::LnincloseClick() {
  Euser.SetText(u"");
  Epass.SetText(u"");
  Pacount.SetVisible(false);
}

// Unlike the hand-over in BnimsyouClick, this keeps the form and its edits; the different command
// line row tells the other program that the log-in is done.
void TMainForm::OpenMenuAccessSettings() {
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41tanmatu", u"after-login");
  if (!row) return;
  const runtime::LogRecord record{0, u"004", u"004", u"Bibriumメニューコール", u"bx41ninsyou.exe"};
  // Minimised while it runs, then shown again; the registry entry stays.
  (void)Skeleton().Launch(*this, *row, {}, &record);
}

// Checks the desktop folder and the target program before anything is logged, so a start entry in
// the log is followed by either a success or a failure entry.
void TMainForm::BmkSCClick() {
  // The start folder and whether it begins with a backslash decide the shortcut's target and
  // working folder.
  const CounterShortcut target = CounterShortcutOf(Skeleton().StartDirectory(), networkPath_);
  if (shell::DesktopFolder().empty()) {
    ShowMessage(u"Windowsのバージョンが不明の為、ショートカットを作成することができません！");
    return;
  }
  if (!shell::ProgramFileOf(target.target)) {
    ShowMessage(u"所定の実行プログラムが見つからない為、ショートカットを作成することができません！");
    return;
  }
  runtime::OperationLog& log = Skeleton().Services().log;
  log.WriteLog({2, u"118", u"231", u"起動ショートカット作成", u"開始"});
  constexpr std::u16string_view kName = u"BX41カウンター";
  const int rc = shell::CreateDesktopShortcut(
      {std::u16string(kName), target.target, u"30", target.workingFolder, std::u16string(kName)});
  if (rc == 0) {
    ShowMessage(u"デスクトップにショートカットを作成しました。");
    log.WriteLog({2, u"119", u"232", u"起動ショートカット作成終了", text::FromUtf8(shell::ShortcutFile(kName).string())});
  } else {
    ShowMessage(u"ショートカットを作成できませんでした！");
    log.WriteLog({8, u"120", u"811", u"起動ショートカット作成失敗", text::IntToText(rc)});
  }
}

}  // namespace settings::tanmatu
