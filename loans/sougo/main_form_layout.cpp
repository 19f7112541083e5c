// The desk's main form laid out: its controls placed as designed, the
// build history shown in its panel, the menus, and which handler each
// control calls. The handlers are main_form.cpp.
#include <algorithm>

#include "loans/sougo/form_layout.h"
#include "loans/sougo/main_form.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"

namespace loans::sougo {
namespace {

// The program's own build history, newest first.
const char16_t* const kHistory[] = {
    u"Bld.028 2019/07/13  借受資料一覧の印刷に削除データを含めるようにしました。",
    u"Bld.026 2019/04/20  グループ校データの読み込みを新しい形式に合わせました。",
    u"Bld.024 2018/12/08  仮バーコードの自動発番を追加しました。",
    u"Bld.022 2018/09/15  ISBNから書名と分類番号を取得するようにしました。",
    u"Bld.020 2018/06/02  返却時に返却データを削除できるようにしました。",
    u"Bld.018 2018/02/24  他館への貸出の一覧を印刷できるようにしました。",
    u"Bld.016 2017/11/11  タッチ操作のジェスチャーに対応しました。",
    u"Bld.014 2017/08/05  ウィンドウの状態を保存できるようにしました。",
};

}  // namespace

// The controls are members and exist before this body runs, but the menu pointers stay null until
// BuildMenus has filled them. Wire comes last, so the start values set while laying out, such as
// the ticked boxes, run no handler.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41sougo", Menus::kProgram) {
  SetBounds(300, 200, 900, 640);
  LayOut();
  LayOutPanels();
  BuildMenus();
  Wire();
}

// Controls on Panel1 take positions relative to that panel, the rest relative to the form. Moving
// Panel1 therefore carries its fields along, while the counts, grid and buttons below it keep
// their own coordinates.
void TMainForm::LayOut() {
  PlaceAt(Panel1, u"", 4, 4, 876, 206);
  PlaceAt(Lpanel1, u"◆他館資料の受入◆", 8, 6, 200, 18);
  Lpanel1.SetFontBold(true);
  PlaceAt(Lschool, u"学校名", 570, 6, 298, 18);
  // Left column: labels, then the fields at 342.
  PlaceAt(Lukenumcap, u"受入番号：", 8, 34, 80, 18);
  PlaceAt(Lkariukenum, u"", 90, 34, 60, 18);
  PlaceAt(Lukedate, u"受入年月日：", 160, 34, 90, 18);
  PlaceAt(Eukedate, u"", 252, 30, 90);
  PlaceAt(Btoday, u"今日", 346, 30, 50, 24);
  PlaceAt(Bnextnum, u"再採番", 400, 30, 70, 24);
  PlaceAt(Lbookbar, u"相手館の資料バーコードがある場合はスキャンして下さい。", 8, 62, 330, 18);
  PlaceAt(Ebookbar, u"", 342, 58, 140);
  PlaceAt(Bautonum, u"自動発番", 486, 58, 72, 24);
  PlaceAt(Ljanbar, u"資料のJANコードをスキャンして下さい。", 8, 90, 330, 18);
  PlaceAt(Ejanbar, u"", 342, 86, 140);
  PlaceAt(Ltitle, u"資料のタイトル：", 8, 118, 120, 18);
  PlaceAt(Etitle, u"", 130, 114, 428);
  PlaceAt(Lbunrui, u"資料の分類番号：", 8, 146, 120, 18);
  PlaceAt(Ebunrui, u"", 130, 142, 100);
  // Right column: labels at 570, the fields at 692.
  PlaceAt(Luser, u"相互貸借グループ校：", 570, 34, 120, 18);
  PlaceAt(CBuser, u"", 692, 30, 130, 24);
  // A drop-down list accepts no typing, so its text is one of the loaded entries. A lending
  // school's name can be typed in Ekariukekou instead.
  CBuser.SetStyle(ui::ComboStyle::kDropDownList);
  PlaceAt(Bgroup, u"編集", 826, 30, 44, 24);
  PlaceAt(Lkariukekou, u"貸出校名：", 570, 62, 120, 18);
  PlaceAt(Ekariukekou, u"", 692, 58, 176);
  PlaceAt(Lkarikigen, u"借受期限：", 570, 90, 120, 18);
  PlaceAt(Ekarikigen, u"", 692, 86, 100);
  PlaceAt(Lhenkigen, u"返却期限：", 570, 118, 120, 18);
  PlaceAt(Ehenkigen, u"", 692, 114, 100);
  PlaceAt(Lmacro, u"印刷マクロダウンロード", 692, 146, 170, 18);
  Lmacro.SetLinkLook(true);
  PlaceAt(CBprint, u"登録後借受伝票を印刷する", 8, 176, 190, 22);
  PlaceAt(CBkasipanel, u"登録後貸出処理を行う", 204, 176, 170, 22);
  PlaceAt(CBpre, u"プレビューを表示", 380, 176, 140, 22);
  PlaceAt(Btouroku, u"登録", 570, 172, 90, 28);
  PlaceAt(Bcan, u"中止", 666, 172, 80, 28);
  // Wire is still to come, so this tick is not copied to CBprint2. LayOutPanels ticks that box
  // itself, and the two start alike.
  CBprint.SetChecked(true);
  Bdeltorikesi.SetEnabled(false);

  // Counts and legends above the grid.
  PlaceAt(Lukenumlabel, u"受入数", 8, 218, 48, 18);
  PlaceAt(Lukenum, u"0", 58, 218, 50, 18);
  PlaceAt(Ldelnumlabel, u"削除数", 116, 218, 48, 18);
  PlaceAt(Ldelnum, u"0", 166, 218, 50, 18);
  PlaceAt(Lred, u"赤表示＝貸出中", 230, 218, 110, 18);
  Lred.SetFontColor(ui::kRed);
  PlaceAt(Lgray, u"グレー表示＝削除データ", 346, 218, 170, 18);
  Lgray.SetFontColor(ui::kOlive);
  PlaceAt(CBdelhyouzi, u"削除データを表示", 530, 216, 150, 22);
  PlaceAt(BBprint, u"借受伝票を印刷", 700, 213, 140, 26);

  // Row 0 is the fixed heading, so list entries begin at grid row 1. The row count includes that
  // heading, which leaves nine spare rows after kListRows entries. Whole-row selection lets a
  // click in any column pick the entry.
  SGdata.SetBounds(4, 244, 840, 230);
  SGdata.SetColCount(kGridColumns);
  SGdata.SetRowCount(kListRows + 10);
  SGdata.SetFixedRows(1);
  SGdata.SetFixedCols(0);
  SGdata.SetDefaultRowHeight(18);
  SGdata.SetRowSelect(true);
  // These are the widths for the unscaled form. After a resize the handler at the end of Wire
  // passes the grid to RescaleGrid together with state_.columnWidths.
  for (int c = 0; c < kGridColumns; ++c) SGdata.SetColWidth(c, kDesignColumnWidths[c]);
  PlaceAt(Bup, u"∧", 848, 244, 32, 40);
  PlaceAt(Bdown, u"∨", 848, 434, 32, 40);

  PlaceAt(BBclose, u"閉じる", 4, 482, 100, 28);
  PlaceAt(BBdel, u"選択したデータを削除", 116, 482, 170, 28);
  PlaceAt(Bdeltorikesi, u"選択したデータの削除取消", 292, 482, 190, 28);
  PlaceAt(Bdelcan, u"中止", 488, 482, 80, 28);
  PlaceAt(Image1, u"", 600, 482, 240, 40);
  Image1.SetVisible(false);
  Lidhttp.SetBounds(8, 522, 16, 16);
  for (ui::Control* c : {static_cast<ui::Control*>(&Lsyspath), static_cast<ui::Control*>(&Lschlnum),
                         static_cast<ui::Control*>(&Lschlname)})
    c->SetVisible(false);
}

// Places the three panels that lie over the form: lending, calendar and history. Each is hidden
// again as soon as its own controls are placed, so none shows until a handler asks for it.
void TMainForm::LayOutPanels() {
  PlaceAt(Pkasi, u"", 120, 250, 600, 170);
  Pkasi.SetBevelOuter(ui::Bevel::kRaised);
  PlaceAt(Lpkasi, u"◆貸出･返却◆", 8, 6, 200, 18);
  Lpkasi.SetFontBold(true);
  PlaceAt(Lukeirecap, u"受入番号：", 8, 34, 80, 18);
  PlaceAt(Lukeirenum, u"", 90, 34, 80, 18);
  PlaceAt(Luseridcap, u"利用者ID：", 180, 34, 80, 18);
  PlaceAt(Euserid, u"", 262, 30, 140);
  PlaceAt(Luserinfocap, u"ユーザー：", 8, 66, 80, 18);
  PlaceAt(Luserinfo, u"", 90, 66, 500, 18);
  PlaceAt(BkasiOK, u"貸出", 8, 96, 90, 28);
  PlaceAt(CBprint2, u"借受伝票を印刷する", 104, 99, 170, 22);
  PlaceAt(BhenOK, u"返却", 290, 96, 90, 28);
  PlaceAt(CBdelsumi, u"返却データを削除", 386, 99, 150, 22);
  PlaceAt(BkasiCAN, u"貸出返却中止", 8, 134, 120, 28);
  CBprint2.SetChecked(true);
  CBdelsumi.SetChecked(true);
  Pkasi.SetVisible(false);

  // Over the grid's right part, between the legends and the buttons below
  // it: the calendar stays open until a registration, so 登録 and 中止
  // stay in sight.
  PlaceAt(Pcal, u"", 504, 240, 336, 236);
  // Pcal spans y 240 to 476, between the bottom of BBprint at 239 and the button row at 482.
  // Changing the height of either neighbour, or of the calendar, has to keep that gap.
  PlaceAt(CALdate, u"", 8, 8, 320, 186);
  PlaceAt(Bcalclose, u"カレンダー非表示", 8, 200, 140, 28);
  Pcal.SetVisible(false);

  PlaceAt(Pkousinrireki, u"", 100, 80, 680, 300);
  PlaceAt(Mkousin, u"", 8, 8, 664, 254);
  Mkousin.SetReadOnly(true);
  // The memo shows the lines in array order, so a new build's entry belongs at the top of
  // kHistory.
  for (const char16_t* line : kHistory) Mkousin.Add(line);
  PlaceAt(Lkousinclose, u"このパネルを閉じる", 8, 272, 160, 18);
  Lkousinclose.SetLinkLook(true);
  Pkousinrireki.SetVisible(false);
}

// Creates the items first and attaches their handlers afterwards, because the handlers are
// assigned through pointers that the first half fills. The items not declared in TMainForm, such
// as Nmanual and Nwindow, are inherited, and so are the methods behind several of them.
void TMainForm::BuildMenus() {
  N1 = &MainMenu1.Add(u"N1", u"メニュー");
  N2 = &N1->Add(u"N2", u"･学校設定（グループ校の編集）");
  N3 = &N1->Add(u"N3", u"このメニューを終了する");
  N4 = &MainMenu1.Add(u"N4", u"他館への貸出");
  N5 = &MainMenu1.Add(u"N5", u"借受資料一覧の出力");
  N8 = &N5->Add(u"N8", u"印刷実行");
  N13 = &N5->Add(u"N13", u"プレビューを表示");
  N9 = &N5->Add(u"N9", u"印刷マクロダウンロード");
  ui::MenuItem& help = MainMenu1.Add(u"Nhelp", u"ヘルプ");
  Nmanual = &help.Add(u"Nmanual", std::u16string(runtime::kManualCommand));
  Ndownload = &help.Add(u"Ndownload", u"このメニューの最新版をダウンロードする");
  Nwindow = &help.Add(u"Nwindow", u"起動時のウィンドウ表示");
  Nreset = &Nwindow->Add(u"Nreset", u"オリジナルに戻す");
  Nremember = &Nwindow->Add(u"Nremember", u"終了時の状態を保存");
  N20 = &help.Add(u"N20", u"このメニューの更新情報");
  Nversion = &help.Add(u"Nversion", u"バージョン情報");

  N2->OnClick = [this] { BgroupClick(); };
  N3->OnClick = [this] { Close(); };
  // The dialog is looked up by class name at each click because it is created after the main form
  // and cannot be captured here. When no such form is found the click does nothing.
  N4->OnClick = [this] {
    if (ui::Form* dialog = App().FindForm(u"TKasiDialog")) dialog->ShowModal();
  };
  N8->OnClick = [this] { PrintBorrowed(true); };
  // The item flips its own check mark; choosing it prints nothing.
  N13->OnClick = [this] { N13->SetChecked(!N13->Checked()); };
  N9->OnClick = [this] { LmacroClick(); };
  Nmanual->OnClick = [this] { OpenManual(); };
  Ndownload->OnClick = [this] { DownloadLatestVersion(); };
  Nreset->OnClick = [this] { RestoreOriginalWindow(); };
  Nremember->OnClick = [this] { RememberWindowState(); };
  N20->OnClick = [this] { Pkousinrireki.SetVisible(!Pkousinrireki.Visible()); };
  Nversion->OnClick = [this] { ShowBuildVersion(); };
}

// Runs `handler` when Enter (character 13) is pressed in the field. The key is set to 0 first, so
// the edit does not go on to process it as input. Other keys pass through unchanged. Assigning
// here replaces an OnKeyPress already set on the same field.
void TMainForm::OnEnter(ui::Edit& field, void (TMainForm::*handler)()) {
  field.OnKeyPress = [this, handler](char16_t& key) {
    if (key != 13) return;
    key = 0;
    (this->*handler)();
  };
}

// Connects each control to its handler. The lambdas hold `this` or a pointer to a member control,
// so they are valid only while the form stays at the same address.
void TMainForm::Wire() {
  Bgroup.OnClick = [this] { BgroupClick(); };
  OnEnter(Ebookbar, &TMainForm::EbookbarEnter);
  Bautonum.OnClick = [this] { BautonumClick(); };
  OnEnter(Ejanbar, &TMainForm::EjanbarEnter);
  Etitle.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    Ebunrui.SetFocus();
  };
  // Enter leads on to whatever is still needed: with no lending school's name the focus goes to
  // that field, and with one already filled in it goes straight to the register button.
  Ebunrui.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    if (Ekariukekou.Text().empty()) Ekariukekou.SetFocus();
    else Btouroku.SetFocus();
  };
  CBuser.OnClick = [this] { CBuserClick(); };
  // A change to a non-empty name enables both buttons. Emptying the field returns early and leaves
  // them as they are.
  Ekariukekou.OnChange = [this] {
    if (Ekariukekou.Text().empty()) return;
    Btouroku.SetEnabled(true);
    Bcan.SetEnabled(true);
  };
  OnEnter(Ekariukekou, &TMainForm::EkariukekouEnter);
  Btouroku.OnClick = [this] { BtourokuClick(); };
  Bcan.OnClick = [this] { BcanClick(); };
  Btoday.OnClick = [this] { BtodayClick(); };
  Bnextnum.OnClick = [this] { ShowNextAcceptNumber(); };
  // The copy goes one way: a click on CBprint2 in the lending panel does not come back to this
  // box.
  CBprint.OnClick = [this] { CBprint2.SetChecked(CBprint.Checked()); };
  // Ticking this box turns CBprint2 on even if CBprint is off; clearing it changes nothing. For
  // example, CBprint unticked clears CBprint2, and ticking CBkasipanel afterwards sets it again.
  CBkasipanel.OnClick = [this] {
    if (CBkasipanel.Checked()) CBprint2.SetChecked(true);
  };
  Lkarikigen.OnClick = [this] { ShowCalendarFor(Ekarikigen, true); };
  Lhenkigen.OnClick = [this] { ShowCalendarFor(Ehenkigen, true); };
  // A click into a date field: the window views tell it as the mouse's release.
  for (ui::Edit* field : {&Ekarikigen, &Ehenkigen}) {
    // `field` is captured by value, since the loop variable is gone when the click comes. Both
    // handlers pass toggle false, where the labels above pass true, so a click told through both
    // makes the same call twice.
    field->OnClick = [this, field] { ShowCalendarFor(*field, false); };
    field->OnMouseUp = [this, field](ui::MouseButton b, int, int) {
      if (b == ui::MouseButton::kLeft) ShowCalendarFor(*field, false);
    };
  }
  CALdate.OnClick = [this] { CALdateClick(); };
  Bcalclose.OnClick = [this] { Pcal.SetVisible(false); };
  Lmacro.OnClick = [this] { LmacroClick(); };
  Lkousinclose.OnClick = [this] { Pkousinrireki.SetVisible(false); };

  SGdata.OnClick = [this] { SelectBorrowedRow(SGdata.Row()); };
  // Colours a whole row from two of its cells, whatever the column. The heading and rows without a
  // number keep the default style. Deletion is tested before the loan mark, so a deleted entry
  // that is on loan shows olive, not red: "*120" is olive, and "45" with the mark in column 9 is
  // red.
  SGdata.OnCellStyle = [this](int col, int row) {
    ui::CellStyle style;
    (void)col;
    if (row < 1 || SGdata.Cell(0, row).empty()) return style;
    if (IsDeletedField(SGdata.Cell(0, row))) style.text = ui::kOlive;
    else if (SGdata.Cell(9, row) == kOnLoanMark) style.text = ui::kRed;
    else style.text = ui::kBlack;
    return style;
  };
  // Deleted entries are left out when the list is loaded, not hidden in the grid, so a change of
  // this box needs a new load.
  CBdelhyouzi.OnClick = [this] { LoadBorrowedList(); };
  BBprint.OnClick = [this] { PrintBorrowed(false); };
  BBdel.OnClick = [this] { MarkBorrowedDeleted(SGdata.Row(), true, true); };
  Bdeltorikesi.OnClick = [this] { MarkBorrowedDeleted(SGdata.Row(), false, true); };
  Bdelcan.OnClick = [this] {
    ClearEntryPanel();
    ShowNextAcceptNumber();
  };
  // Scrolls by ten rows but never above row 1, as row 0 is the fixed heading: from 6 the sum gives
  // -4 and the grid goes to 1. The button below stops at 990, so 985 moves by five only.
  Bup.OnClick = [this] { SGdata.SetTopRow(std::max(1, SGdata.TopRow() - 10)); };
  Bdown.OnClick = [this] { SGdata.SetTopRow(std::min(990, SGdata.TopRow() + 10)); };
  BBclose.OnClick = [this] { Close(); };

  OnEnter(Euserid, &TMainForm::EuseridKeyPress);
  BkasiOK.OnClick = [this] { BkasiOKClick(); };
  BhenOK.OnClick = [this] { BhenOKClick(); };
  BkasiCAN.OnClick = [this] { BkasiCANClick(); };
  // The mouse position comes relative to the panel, which itself moves during the drag. Adding the
  // panel's corner gives form coordinates that stay steady: with the panel at 120, a press at x 10
  // is 130.
  Pkasi.OnMouseDown = [this](ui::MouseButton b, int x, int y) {
    pkasiDrag_.MouseDown(b == ui::MouseButton::kLeft, Pkasi.Left() + x, Pkasi.Top() + y);
  };
  Pkasi.OnMouseMove = [this](int x, int y) {
    // `left` and `top` go in as the present corner and come back as the wanted one. SetBounds is
    // called only when they differ, and the size is kept.
    int32_t left = Pkasi.Left(), top = Pkasi.Top();
    pkasiDrag_.MouseMove(left + x, top + y, left, top);
    if (left != Pkasi.Left() || top != Pkasi.Top()) Pkasi.SetBounds(left, top, Pkasi.Width(), Pkasi.Height());
  };
  Pkasi.OnMouseUp = [this](ui::MouseButton b, int, int) { pkasiDrag_.MouseUp(b == ui::MouseButton::kLeft); };

  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    runtime::RescaleGrid(SGdata, u"bx41sougo", u"TMainForm", fx, fy, state_.columnWidths);
  };
  Lidhttp.OnMouseLeave = [this] { SBhelp.SetSimpleText(u""); };
}

}  // namespace loans::sougo
