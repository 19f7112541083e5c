/*
 * Builds the terminal settings window, fills it from the settings files at start and writes the
 * edits back. The constructor only creates and places controls; OwnStartUp then loads each group
 * of settings and shows it, and only at its end do edits begin to count. From then on handlers
 * flag the kind they changed through Mark, and saving goes through SaveKinds, which collects the
 * controls into one TerminalEdits and lets only the flagged kinds be written. Page changes,
 * closing and the Save button share that path and the same flags. The backup dialog at the end is
 * plain text.
 */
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

// Column headings of the backup grid, Monday first. The column index is also the day index of a
// BackupSet, so the order must stay.
constexpr std::u16string_view kWeekdays[7] = {u" 月", u" 火", u" 水", u" 木", u" 金", u" 土", u" 日"};
constexpr std::u16string_view kReadOnlyRefusal =
    u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！";

// Shows a stored number as a list entry. A value outside the list clears the choice: with 4
// entries, 3 selects the last one, while 4 or -1 select nothing.
void SetEntry(ui::ComboBox& box, int32_t index) { box.SetItemIndex(index >= 0 && index < box.Count() ? index : -1); }

}  // namespace

// No settings are read here. loading_ is still true throughout, so any handler set off while the
// pages are built can't flag an edit.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41tanmatu", Menus::kProgram) {
  SetBounds(200, 80, 820, 640);
  // Wide enough for the menu list beside the easy-start preview's widest
  // grid (five columns 134 apart end at 670) to show the menu names whole.
  SetClientSize(884, 600);
  SetDesignClientSize(884, 600);
  BuildFrame();
  BuildBackupPage();
  BuildMenuPage();
  BuildCounterPage();
  BuildCataloguingPage();
  BuildOtherPage();
}

// Each line is 18 high and moves y by 20, leaving a gap of 2. The label is owned by texts_; the
// returned reference stays valid when that vector grows, because only the pointers move.
ui::Label& TMainForm::Text(ui::Container* parent, std::u16string_view text, int x, int& y, bool bold) {
  auto label = std::make_unique<ui::Label>(parent, u"");
  label->SetCaption(text);
  label->SetBounds(x, y, 560, 18);
  if (bold) label->SetFontBold(true);
  y += 20;
  ui::Label& made = *label;
  texts_.push_back(std::move(label));
  return made;
}

void TMainForm::BuildFrame() {
  Lheader.SetCaption(u"現在使用しているこの端末　　　　　　　　　　　　　　　　の環境設定を行います。");
  Lheader.SetBounds(8, 6, 600, 18);
  PCtanmatu.SetBounds(8, 28, 868, 500);
  const std::pair<ui::TabSheet*, std::u16string_view> pages[] = {
      {&TStanmatu, u"端末番号とバックアップ"}, {&TSmenu, u"メニューの構成"}, {&TSpriv, u"カウンターの端末設定"},
      {&TSothers, u"書誌登録の端末設定"}, {&TSothers2, u"その他の端末設定"}};
  for (auto& [sheet, caption] : pages) sheet->SetCaption(caption);
  PCtanmatu.OnChange = [this] { PCtanmatuChange(); };
  // The page control covers most of the window, so its gestures are passed to the same handler as
  // the form's.
  PCtanmatu.OnGesture = [this](int id, bool& handled) { FormGesture(id, handled); };
  Bsave.SetCaption(u"設定を保存");
  Bsave.SetHint(u"設定を保存して、このメニューを終了します。");
  Bsave.SetBounds(600, 536, 130, 30);
  Bsave.OnClick = [this] { BsaveClick(); };
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(740, 536, 130, 30);
  BBclose.OnClick = [this] { Close(); };
  Lhaita.SetCaption(u"排他有効");
  Lhaita.SetHint(u"排他処理の状態を表示します。");
  Lhaita.SetBounds(30, 540, 70, 18);
  Lhaitawait.SetCaption(u"＊");
  Lhaitawait.SetBounds(104, 540, 14, 18);
  Lhaitawait.SetVisible(false);
  Lidhttp.SetBounds(8, 540, 14, 18);
  SBhelp.SetBounds(0, 580, 884, 20);

  Pkousinrireki.SetBounds(150, 100, 500, 320);
  Pkousinrireki.SetVisible(false);
  // The two lines move y from 8 to 48, so the 240 high memo ends at 288, just above the close
  // label at 296. Another line here needs the label moved too.
  int y = 8;
  Text(&Pkousinrireki, u"このメニューの更新履歴", 8, y, true);
  Text(&Pkousinrireki, u"各BLDでの主な変更点を説明します。", 8, y);
  Mrireki.SetBounds(8, y, 484, 240);
  Mrireki.SetReadOnly(true);
  Mrireki.SetText(u"BLD036：端末設定の保存で、書き込めなかったファイルを表示するようにしました。");
  LclosePrireki.SetCaption(u"このパネルを閉じる");
  LclosePrireki.SetBounds(380, 296, 110, 18);
  LclosePrireki.OnClick = [this] { Pkousinrireki.SetVisible(false); };

  BuildMenus();

  // The grid's columns are rescaled by hand after each resize, with the factors the kit reports.
  ResizeKit1.OnExitResize = [this](double fx, double fy) { GridResized(fx, fy); };
}

void TMainForm::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  menu.Add(u"N11", u"このメニューを終了する").OnClick = [this] { Close(); };
  MainMenu1.Add(u"N2", u"バックアップについて").OnClick = [this] {
    // Looked up by name at the click, because the dialog is created after this form. If it isn't
    // found, the click does nothing.
    if (ui::Form* dialog = App().FindForm(u"TBKDialog")) dialog->ShowModal();
  };
  ui::MenuItem& help = MainMenu1.Add(u"N3", u"ヘルプ");
  ui::MenuItem& manual = help.Add(u"WEB1", std::u16string(runtime::kManualCommand));
  manual.OnClick = [this] { OpenManual(); };
  ui::MenuItem& download = help.Add(u"N4", u"このメニューの最新版をダウンロード");
  download.OnClick = [this] { DownloadCommand(); };
  ui::MenuItem& window = help.Add(u"N5", u"起動時のウィンドウ表示");
  ui::MenuItem& reset = window.Add(u"N6", u"オリジナルに戻す");
  ui::MenuItem& remember = window.Add(u"N7", u"終了時の状態を保つ");
  reset.SetRadioItem(true);
  remember.SetRadioItem(true);
  // Reset and remember are a radio pair; reset is the choice until something else checks the other
  // item.
  reset.SetChecked(true);
  reset.OnClick = [this] { RestoreOriginalWindow(); };
  remember.OnClick = [this] { RememberWindowState(); };
  help.Add(u"N8", u"-");
  help.Add(u"N9", u"このメニューの更新履歴").OnClick = [this] { Pkousinrireki.SetVisible(!Pkousinrireki.Visible()); };
  ui::MenuItem& version = help.Add(u"N10", u"バージョン情報");
  version.OnClick = [this] { ShowBuildVersion(); };
  // The skeleton's commands live on these items.
  Nmanual = &manual;
  Ndownload = &download;
  Nversion = &version;
  Nwindow = &window;
  Nreset = &reset;
  Nremember = &remember;
}

// Each real edit also lifts an earlier No to the save question, so the next page change asks
// again. While the form is loading, nothing is flagged.
void TMainForm::Mark(Kind k) {
  if (loading_) return;
  flags_.Mark(k);
  pageQuestionDeclined_ = false;
}

// Loads in a fixed order: terminal, system, counter, cataloguing, then the menu list and
// assignment. A failed system, counter or cataloguing file is logged, reported and ends the
// program; a failed menu list or assignment is only logged and the start goes on.
void TMainForm::OwnStartUp() {
  runtime::ProgramServices& program = Skeleton().Services();
  runtime::SettingsValues& v = program.values;
  // The size at start is the base that FormGesture hands to the scaling, so it is taken before
  // anything can resize the window.
  designWidth_ = Width();
  designHeight_ = Height();
  const std::vector<std::u16string>& args = Skeleton().Arguments();
  // Must be known before the terminal settings are loaded, since the loader takes it. Without an
  // argument it is 0.
  callMode_ = args.size() > 1 ? text::ToIntC(args[1]) : 0;
  networkPath_ = Skeleton().StartDirectory().starts_with(u"\\");

  TerminalInit init = TerminalInit::kNone;
  LoadTerminalSettings(program, callMode_, terminal_, &init);
  if (init == TerminalInit::kMainTerminal) ShowMessage(kTerminalInitMessage);
  if (init == TerminalInit::kSubTerminal) ShowMessage(kTerminalSubInitMessage);
  ShowTerminal();
  // Fills the drive list and leaves no drive chosen, which also clears whatever ShowTerminal left
  // in that box.
  BchdrvClick();
  if (callMode_ == 101) ShowMessage(u"メイン端末が書き込み禁止の可能性があります。");

  int rc = ReadOwnSystemSettings(program, marks_);
  // The captions follow the files found; a failed load below resets only the state.
  if (marks_.systemMenuAuthentication) Lsysninsyou.SetCaption(u"システム設定・認証有効");
  if (marks_.userFileConfirmed) Luserninsyou.SetCaption(u"認証ユーザーファイル・確認済");
  if (marks_.menuLevelFileConfirmed) Lmenuninsyou.SetCaption(u"個別メニューの認証ファイル・確認済");
  if (rc < 0) {
    program.log.WriteLog({6, u"102", u"605", u"システム設定ファイル不在エラー", text::IntToText(rc)});
    ShowMessage(WithReason(u"システム設定ファイル初期化失敗！", kSystemSettingsPath));
    EndProgram();
    // EndProgram doesn't leave this method by itself, so the return keeps the later groups from
    // loading. loading_ then stays true and nothing can be flagged during the shutdown.
    return;
  }
  rc = LoadCounterSettings(counter_);
  if (rc < 0) {
    program.log.WriteLog({6, u"103", u"605", u"端末貸出設定ファイル不在エラー", text::IntToText(rc)});
    ShowMessage(WithReason(u"端末貸出設定ファイル初期化失敗！", kCounterSettingsPath));
    EndProgram();
    return;
  }
  ShowCounter();
  rc = LoadCataloguingSettings(cataloguing_);
  if (rc < 0) {
    program.log.WriteLog({6, u"104", u"605", u"端末蔵書設定ファイル不在エラー", text::IntToText(rc)});
    ShowMessage(WithReason(u"端末蔵書設定ファイル初期化失敗！", kCataloguingSettingsPath));
    EndProgram();
    return;
  }
  ShowCataloguing();
  Pninsyou.SetVisible(true);
  std::vector<std::u16string> menus;
  rc = LoadMenuList(menus);
  if (rc < 0) program.log.WriteLog({6, u"107", u"605", u"メニューリストファイル不在エラー", text::IntToText(rc)});
  // The list is set even after a failed load, with whatever was read; the assignment loader below
  // also needs these names.
  LBmenulist.SetItems(menus);
  if (LoadMenuAssignment(menus, assignment_) < 0)
    program.log.WriteLog({7, std::u16string(kWriteFailedEvent), u"006", u"設定ファイル更新・失敗",
                          std::u16string(kAssignmentPath)});
  // The entries run backwards from the counts and must agree with CBgyouClick and CBretuClick,
  // where entry i stands for 4 - i rows and 5 - i columns. Three rows are thus entry 1, three
  // columns entry 2.
  CBgyou.SetItemIndex(RowEntryOf(assignment_.RowCount()));
  CBretu.SetItemIndex(ColumnEntryOf(assignment_.ColumnCount()));
  // With touch mode on, each page gets its own image as a space for gestures, named Image1 to
  // Image5 in page order.
  if (v.TouchMode == 1) {
    ui::TabSheet* sheets[] = {&TStanmatu, &TSmenu, &TSpriv, &TSothers, &TSothers2};
    int n = 1;
    for (ui::TabSheet* sheet : sheets) {
      auto image = std::make_unique<ui::Image>(sheet, u"Image" + text::IntToText(n++));
      image->SetBounds(600, 8, 160, 100);
      image->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ← →　動作＝タブページの切り替え");
      gestureSpaces_.push_back(std::move(image));
    }
  }
  for (int c = 0; c < 7; ++c) SGbkSKJL.SetCell(c, 0, std::u16string(kWeekdays[c]));
  if (LoadUserFile(users_) < 0) marks_.userFileConfirmed = false;
  if (LoadMenuLevel(requiredLevel_) < 0) marks_.menuLevelFileConfirmed = false;
  // The starting point for BnimsyouClick, which goes by the saved login switch and not by the box.
  // SaveKinds moves it on after a successful write.
  savedLogin_ = terminal_.TerminalMenuAuthentication;
  // Showing loaded values is no edit. The flags are emptied first and only then is Mark allowed to
  // work.
  flags_ = {};
  loading_ = false;
}

// Puts terminal_ into the controls. The grid's day row is filled from the exit backup set in both
// cases; with exit backup off the set box goes to entry 0 and the panel is disabled, so the days
// can be seen but not changed.
void TMainForm::ShowTerminal() {
  SetEntry(CBtanmatu, terminal_.TerminalNumber);
  CBtoutch.SetChecked(terminal_.TouchMode >= 1);
  CBtokei.SetChecked(terminal_.ClockAtStart == 1);
  SetEntry(CBcalc, terminal_.SpreadsheetKind);
  CBtopmenu.SetItemIndex(StartMenuEntryOf(terminal_.StartMenuKind));
  SetEntry(CBcategory, terminal_.CategoryFirstPage);
  SetEntry(CBninsyou, terminal_.TerminalMenuAuthentication);
  BackupSet days;
  LoadExitBackupSet(terminal_, days);
  if (terminal_.ExitBackupOn != 0) {
    SetEntry(CBbkset, terminal_.ExitBackupSet);
    Pbkup.SetEnabled(true);
  } else {
    CBbkset.SetItemIndex(0);
    CBbkdrive.SetText(u"");
    CBbksuke.SetText(u"");
    Pbkup.SetEnabled(false);
  }
  for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, days[d]);
}

void TMainForm::ShowCounter() {
  SetEntry(CBtimer, counter_.CounterTimer);
  // The order of the boxes is the order of the stored array. ReadControls lists them the same way,
  // and a change in one place without the other would swap settings on the next save.
  ui::CheckBox* privacy[] = {&CBbookH, &CBbookP, &CBuserH, &CBuserP};
  for (int i = 0; i < 4; ++i) privacy[i]->SetChecked(counter_.CounterPrivacy[i]);
  CBkozinkasi.SetChecked(counter_.CounterLoanStatus);
  // Same rule as above: position i here and in ReadControls must mean the same check.
  ui::CheckBox* checks[] = {&CBkintai, &CBkyouka, &CBheika, &CBzyoseki, &CBkari, &CBmitouroku};
  for (int i = 0; i < 6; ++i) checks[i]->SetChecked(counter_.CounterChecks[i]);
}

void TMainForm::ShowCataloguing() {
  const CataloguingSettings& c = cataloguing_;
  CBautokobetuload.SetChecked(c.LoadOwnLibraryData);
  CBndlkensaku.SetChecked(c.NdlOpacSearch);
  CBschool.SetChecked(c.SchoolNumberCheck);
  CBsintyaku.SetChecked(c.AddToNewArrivals);
  CBkobetukanch.SetChecked(c.OwnDataMissingWarning);
  CBkobetuhokan.SetChecked(c.OwnDataAutoFill);
  CBhurigana.SetChecked(c.AutoFurigana);
  CBbunE.SetChecked(c.ClassReplacementE);
  CBbunC.SetChecked(c.ClassReplacementC);
  SetEntry(CBtosyoauto, c.BookSymbolAuto);
  CBchuwagaki.SetChecked(c.OverwriteConfirm);
  // The range is fixed at entry 3 whatever was loaded, matching the constant 3 that ReadControls
  // saves.
  CBwebdatahani.SetItemIndex(3);
}

// Takes the days from row 1; row 0 holds the weekday names.
BackupSet TMainForm::ReadDays() const {
  BackupSet days;
  for (int d = 0; d < 7; ++d) days[d] = SGbkSKJL.Cell(d, 1);
  return days;
}

// Starts from copies of terminal_ and assignment_, because their handlers write edits straight
// into those members. The counter and cataloguing groups are built afresh from the controls, so a
// new setting there must be added here or it is saved with its default.
TerminalEdits TMainForm::ReadControls() const {
  TerminalEdits e;
  e.terminal = terminal_;
  e.assignment = assignment_;
  // With no entry chosen the loaded number is kept, so a stored number that the list can't show
  // isn't lost by a save. The other lists fall back to 0.
  if (CBtanmatu.ItemIndex() >= 0) e.terminal.TerminalNumber = CBtanmatu.ItemIndex();
  e.counter.CounterTimer = CBtimer.ItemIndex() < 0 ? 0 : CBtimer.ItemIndex();
  e.counter.CounterPrivacy = {CBbookH.Checked(), CBbookP.Checked(), CBuserH.Checked(), CBuserP.Checked()};
  e.counter.CounterLoanStatus = CBkozinkasi.Checked();
  e.counter.CounterChecks = {CBkintai.Checked(), CBkyouka.Checked(), CBheika.Checked(),
                             CBzyoseki.Checked(), CBkari.Checked(),  CBmitouroku.Checked()};
  CataloguingSettings& c = e.cataloguing;
  c.LoadOwnLibraryData = CBautokobetuload.Checked();
  c.NdlOpacSearch = CBndlkensaku.Checked();
  c.SchoolNumberCheck = CBschool.Checked();
  c.AddToNewArrivals = CBsintyaku.Checked();
  c.OwnDataMissingWarning = CBkobetukanch.Checked();
  c.OwnDataAutoFill = CBkobetuhokan.Checked();
  c.AutoFurigana = CBhurigana.Checked();
  c.ClassReplacementE = CBbunE.Checked();
  c.ClassReplacementC = CBbunC.Checked();
  c.WebDataRange = 3;
  c.BookSymbolAuto = CBtosyoauto.ItemIndex() < 0 ? 0 : CBtosyoauto.ItemIndex();
  c.OverwriteConfirm = CBchuwagaki.Checked();
  return e;
}

bool TMainForm::SaveAll() { return SaveKinds(flags_); }

// Writes the kinds in `which` from one snapshot of the controls. The save routine works on a copy
// of the flags, and only kinds it attempted are copied back, so saving just the menu assignment
// leaves a pending counter edit flagged.
bool TMainForm::SaveKinds(const ChangeFlags& which) {
  ChangeFlags run = which;
  const TerminalEdits edits = ReadControls();
  SaveReport report = SaveChangedKinds(Skeleton().Services(), edits, run);
  for (int k = 0; k < kKindCount; ++k)
    if (report.attempted[k]) flags_.set[k] = run.set[k];
  // The login switch counts as saved only after the terminal file was written; a failed write
  // keeps the earlier value.
  if (report.attempted[kTerminalKind] && report.result[kTerminalKind] >= 0)
    savedLogin_ = edits.terminal.TerminalMenuAuthentication;
  if (report.attempted[kMenuAssignmentKind] && report.result[kMenuAssignmentKind] >= 0) BsaveWari.SetEnabled(false);
  // One message for each failure. Callers therefore show only the success message themselves.
  for (const std::u16string& message : report.FailureMessages()) ShowMessage(message);
  return report.AllWritten();
}

// A failed save has been reported by SaveKinds, and the window stays open with the edits in it.
void TMainForm::BsaveClick() {
  if (!SaveAll()) return;
  ShowMessage(kSavedMessage);
  Skeleton().Services().log.WriteLog({0, u"109", u"006", u"設定ファイル更新・成功", u"各種端末設定ファイル"});
  Close();
}

// Asks about unsaved edits when the page changes. After a No it keeps quiet until Mark records
// another edit. A failed save shows its own messages and doesn't turn the page back.
void TMainForm::PCtanmatuChange() {
  Pcalcseigen.SetVisible(false);
  // Comes before the check of the flags, so it is shown on each visit to the menu page, even with
  // nothing to save.
  if (PCtanmatu.ActivePage() == &TSmenu)
    ShowMessage(u"現在のメニューレイアウトを正しく表示する為に＜再表示＞ボタンをクリックして下さい。");
  if (!flags_.Any() || pageQuestionDeclined_) return;
  if (AskYesNo(kSaveQuestion, kSaveCaption)) {
    if (SaveAll()) ShowMessage(kSavedMessage);
  } else {
    pageQuestionDeclined_ = true;
  }
}

// Yes saves and closes, or stays open if a write failed. No closes without saving. With no flags
// set there is no question, and canClose keeps the value the caller gave it.
void TMainForm::OwnCloseQuery(bool& canClose) {
  if (!flags_.Any() || !AskYesNo(kSaveQuestion, kSaveCaption)) return;
  if (SaveAll()) ShowMessage(kSavedMessage);
  else canClose = false;  // a failed save keeps the window and its edits
}

void TMainForm::FormActivate() {
  const runtime::SettingsValues& v = Skeleton().Values();
  if (!v.WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  switch (v.ExclusiveMode) {
    case 1: Lhaita.SetCaption(u"排他無効"); Lhaita.SetVisible(true); break;
    case 2: Lhaita.SetCaption(u"自動排他"); Lhaita.SetVisible(true); break;
    case 3: Lhaita.SetCaption(u"排他有効"); Lhaita.SetVisible(true); break;
    default: Lhaita.SetVisible(false); break;
  }
  // Activation redraws the preview from assignment_, so edits not yet saved stay visible.
  LayoutMenuButtons();
  // The change flags stay: a return from another program must not lose the edits.
  runtime::MenuMainForm::FormActivate();
}

void TMainForm::FormGesture(int id, bool& handled) {
  // Assumed handled from the start; the default case takes it back for gestures that aren't used
  // here.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureRight:
    case ui::kGestureLeft: {
      int next = CyclePage(PCtanmatu.ActivePageIndex(), PCtanmatu.PageCount(), id == ui::kGestureRight ? 1 : -1);
      PCtanmatu.SetActivePageIndex(next);
      // The handler is called directly so that a page change by gesture gets the same messages and
      // save question as one by mouse.
      PCtanmatuChange();
      return;
    }
    case ui::kGestureSemiCircleRight:
    case ui::kGestureSemiCircleLeft: {
      // Grows or shrinks the window by a fifth around its centre: a width of 800 is scaled to 960
      // with 1.2 and to 640 with 0.8. The factor applies to the current size, so repeated gestures
      // add up.
      tanmatu::Bounds b = ScaleAboutCentre({Left(), Top(), Width(), Height()}, id == ui::kGestureSemiCircleRight ? 1.2 : 0.8,
                                  designWidth_, designHeight_);
      SetBounds(b.left, b.top, b.width, b.height);
      return;
    }
    default: handled = false; return;
  }
}

void TMainForm::OpenManual() {
  if (Skeleton().Values().ManualIsLocal) {
    shell::Open(u"\\BX41\\マニュアル\\BibriumV41・端末設定.pdf", u"open");
  } else {
    shell::Open(runtime::WebServerBase() + u"/Manual41/bx41tanmatu.pdf", u"Open");
  }
}

// Replaces the skeleton's plain download: a terminal marked read-only gets the refusal instead.
void TMainForm::DownloadCommand() {
  if (Skeleton().Values().ReadOnlyTerminal == 1) {
    ShowMessage(kReadOnlyRefusal);
    return;
  }
  DownloadLatestVersion();
}

void TMainForm::GridResized(double fx, double fy) {
  runtime::RescaleGrid(SGbkSKJL, u"bx41tanmatu", u"TMainForm", fx, fy, designColumns_);
}

TBKDialog::TBKDialog(ui::Application& app) : ui::Form(app, u"TBKDialog") {
  SetCaption(u"バックアップについて");
  SetBounds(0, 0, 620, 520);
  SetPosition(ui::FormPosition::kDesktopCenter);
  auto add = [this](std::unique_ptr<ui::Control> c) { texts_.push_back(std::move(c)); };
  auto panel = std::make_unique<ui::Panel>(this, u"Pbk");
  panel->SetBounds(8, 8, 596, 440);
  panel->SetColor(ui::Color{0xFFFFF0u});
  // The raw pointer is taken before ownership moves into texts_. The panel itself stays where it
  // is, so the labels can still use it as their parent.
  ui::Panel* p = panel.get();
  add(std::move(panel));
  int y = 8;
  // Each text moves y by its height plus 4, so the first, 18 high at 8, puts the next at 30.
  // Longer texts pass 36 or 54 to have room for wrapping. The last one starts at 318 and ends at
  // 354, inside the 440 high panel.
  auto line = [&](std::u16string_view text, bool bold = false, bool red = false, int height = 18) {
    auto l = std::make_unique<ui::Label>(p, u"");
    l->SetCaption(text);
    l->SetBounds(8, y, 580, height);
    l->SetWordWrap(true);
    if (bold) l->SetFontBold(true);
    if (red) l->SetFontColor(ui::kRed);
    y += height + 4;
    add(std::move(l));
  };
  line(u"バックアップについて", true);
  line(u"◇バックアップの重要性：", true);
  line(u"蔵書データベースは図書館の大切な財産です。万一に備えて、必ず定期的にバックアップを取って下さい。", false, false, 36);
  line(u"◇バックアップの危険性：", true);
  line(u"データが壊れた状態でバックアップすると、正常なバックアップが壊れたデータで上書きされてしまいます。", false, false, 36);
  line(u"運用に異状があった時は、バックアップしてはいけない！", true, true);
  line(u"◇世代バックアップ：", true);
  line(u"バックアップは、３世代（３か所）に分けて保存することをお勧めします。", false, false, 36);
  line(u"◇バックアップスケジュール", true);
  line(u"複数の端末がある場合は、端末ごとに異なる曜日にバックアップします（２台なら奇数日と偶数日、それ以上なら別々の曜日）。端末が１台の場合は、複数のバックアップディスクや高速な外部記憶装置を使い分けて下さい。",
       false, false, 54);
  line(u"バックアップ前に、運用に問題が無かったことをしっかり確認した上で、ボタンを押しましょう。", true, true, 36);
  auto close = std::make_unique<ui::Button>(this, u"Bclose");
  close->SetCaption(u"閉じる");
  close->SetBounds(260, 450, 100, 28);
  // The button has no click handler; its modal result is what ends the ShowModal started from the
  // menu.
  close->SetModalResult(ui::kMrOk);
  add(std::move(close));
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TBKDialog>(app); }

}  // namespace settings::tanmatu
