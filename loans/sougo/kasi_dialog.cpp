/*
 * Runs the window in which the school's own items are lent out, returned, deleted, restored and
 * printed. An entry starts either from a barcode looked up in the catalogue, which adds a line, or
 * from a grid row, which updates one; the tag of Btouroku together with selectedNumber_ tells the
 * two apart. Each change goes through SaveLentList, after which the caller redraws the grid from
 * list_ with ShowGrid. ClearLendEntry returns the panel to adding but leaves the number label
 * alone, so callers set that from NextLendNumber, which needs a loaded list.
 */
#include "loans/sougo/kasi_dialog.h"

#include <algorithm>
#include <array>

#include "loans/sougo/form_layout.h"
#include "loans/sougo/lent_list.h"
#include "loans/sougo/main_form.h"
#include "loans/sougo/print_data.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "runtime/frame/form_resize.h"
#include "runtime/prints/print_output.h"
#include "settings/files/free_text.h"
#include "platform/text/search.h"

namespace loans::sougo {

namespace {

constexpr int kLentColumns = 20;
// The design widths of the lent items' columns.
constexpr std::array<int32_t, kLentColumns> kLentColumnWidths = [] {
  std::array<int32_t, kLentColumns> w{};
  const int32_t design[] = {64, 100, 200, 70, 130, 70, 70, 110, 120};
  // Columns past the nine designed ones get 64 pixels, so the table covers the whole grid.
  for (size_t c = 0; c < w.size(); ++c) w[c] = c < std::size(design) ? design[c] : 64;
  return w;
}();

// Ten entries, the last one empty; FormActivate reads no further than index 9, so both change
// together.
const char16_t* const kLentHeadings[] = {u"貸出番号", u"資料番号", u"タイトル", u"分類番号", u"貸出校",
                                         u"貸出日",   u"返却期限", u"状態",     u"備考",     u""};

}  // namespace

// Places the controls and connects their events. The handlers capture only `this`, and nothing
// here reads the list or the main form; that waits for FormCreate and FormActivate.
TKasiDialog::TKasiDialog(ui::Application& app) : ui::Form(app, u"TKasiDialog") {
  SetCaption(u"相互貸借　他館への貸出");
  SetBounds(200, 120, 880, 620);
  PlaceAt(Lkasinumcap, u"貸出番号：", 8, 12, 80, 18);
  PlaceAt(Lkasinum, u"", 90, 12, 60, 18);
  PlaceAt(Bnextnum, u"再採番", 160, 8, 70, 24);
  PlaceAt(Lbookbar, u"資料番号：", 8, 40, 120, 18);
  PlaceAt(Ebookbar, u"", 130, 36, 140);
  PlaceAt(Ltitle, u"タイトル：", 8, 68, 120, 18);
  PlaceAt(Etitle, u"", 130, 64, 300);
  PlaceAt(Lbunrui, u"分類番号：", 8, 96, 120, 18);
  PlaceAt(Ebunrui, u"", 130, 92, 100);
  PlaceAt(Lbikou, u"備考：", 8, 124, 120, 18);
  PlaceAt(Ebikou, u"", 130, 120, 300);
  PlaceAt(Luser, u"相互貸借グループ校：", 450, 12, 130, 18);
  PlaceAt(CBuser, u"", 582, 8, 180, 24);
  // The combo only offers the known partners; a school outside the list is typed into
  // Ekasidasikou, the field that is saved.
  CBuser.SetStyle(ui::ComboStyle::kDropDownList);
  PlaceAt(Lkasidasikou, u"貸出校：", 450, 40, 130, 18);
  PlaceAt(Ekasidasikou, u"", 582, 36, 180);
  PlaceAt(Lkasidate, u"貸出年月日：", 450, 68, 130, 18);
  PlaceAt(Ekasidate, u"", 582, 64, 100);
  PlaceAt(Bkasi, u"貸出", 690, 62, 60, 26);
  PlaceAt(Lkasikigen, u"返却期限：", 450, 96, 130, 18);
  PlaceAt(Ekasikigen, u"", 582, 92, 100);
  PlaceAt(Lzyoutai, u"状態：", 450, 124, 130, 18);
  PlaceAt(Ezyoutai, u"", 582, 120, 140);
  PlaceAt(Bhen, u"返却", 730, 118, 60, 26);
  PlaceAt(CBprint, u"登録後貸出伝票を印刷する", 8, 154, 200, 22);
  PlaceAt(CBpre, u"プレビューを表示", 214, 154, 140, 22);
  PlaceAt(Btouroku, u"登録", 582, 150, 90, 28);
  PlaceAt(Bcan, u"中止", 680, 150, 80, 28);
  PlaceAt(Lmacro, u"印刷マクロダウンロード", 360, 157, 170, 18);
  Lmacro.SetLinkLook(true);
  PlaceAt(Lhaitaexp, std::u16string(kNoLockMessage), 8, 184, 560, 18);
  Lhaitaexp.SetFontColor(ui::kRed);
  Lhaitaexp.SetVisible(false);
  PlaceAt(Ltoday, u"", 780, 12, 80, 18);
  Ltoday.SetVisible(false);
  CBprint.SetChecked(true);

  PlaceAt(Lkasicountcap, u"貸出数", 8, 212, 48, 18);
  PlaceAt(Lkasicount, u"0", 58, 212, 50, 18);
  PlaceAt(Ldelcountcap, u"削除数", 116, 212, 48, 18);
  PlaceAt(Ldelcount, u"0", 166, 212, 50, 18);
  PlaceAt(CBdelhyouzi, u"削除データを表示", 230, 210, 150, 22);
  PlaceAt(BBprint, u"貸出伝票を印刷", 430, 206, 130, 26);
  PlaceAt(BBprint2, u"一覧印刷", 570, 206, 100, 26);
  PlaceAt(CBpre2, u"プレビューを表示", 680, 208, 140, 22);
  SGdata.SetBounds(4, 238, 845, 269);
  SGdata.SetColCount(kLentColumns);
  // Row 0 holds the headings and ShowGrid fills rows 1 to kLentRows; the few rows beyond stay
  // blank.
  SGdata.SetRowCount(kLentRows + 6);
  SGdata.SetFixedRows(1);
  SGdata.SetFixedCols(0);
  SGdata.SetLeftCol(0);  // no fixed column: the grid starts at its first
  SGdata.SetDefaultRowHeight(18);
  SGdata.SetRowSelect(true);
  for (int c = 0; c < kLentColumns; ++c) SGdata.SetColWidth(c, kLentColumnWidths[size_t(c)]);
  // The grid follows the window's size by its row of the grid family.
  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    // The design widths are passed, not the current ones, so repeated resizing does not build on
    // already scaled columns.
    runtime::RescaleGrid(SGdata, u"bx41sougo", u"TKasiDialog", fx, fy, kLentColumnWidths);
  };
  PlaceAt(BBclose, u"閉じる", 4, 516, 100, 28);
  PlaceAt(BBdel, u"選択したデータを削除", 116, 516, 170, 28);
  PlaceAt(Bdeltorikesi, u"選択したデータの削除取消", 292, 516, 190, 28);
  PlaceAt(Bdelcan, u"中止", 488, 516, 80, 28);
  PlaceAt(Image1, u"", 600, 516, 240, 40);
  Image1.SetVisible(false);

  // Left of the date fields, so the field it fills stays in sight.
  PlaceAt(Pcal, u"", 100, 96, 336, 236);
  PlaceAt(CALdate, u"", 8, 8, 320, 186);
  PlaceAt(Bcalclose, u"カレンダー非表示", 8, 200, 140, 28);
  Pcal.SetVisible(false);

  Ebookbar.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    // Enter is consumed here, so the edit does not handle it as a character as well.
    key = 0;
    EbookbarEnter();
  };
  Lkasidate.OnClick = [this] { ShowCalendarFor(Ekasidate); };
  Lkasikigen.OnClick = [this] { ShowCalendarFor(Ekasikigen); };
  CALdate.OnClick = [this] {
    // No field is chosen until ShowCalendarFor has run once.
    if (!calendarFor_) return;
    const ui::Date& d = CALdate.GetDate();
    // The date is stored as one number: 5 April 2024 becomes 20240405.
    calendarFor_->SetText(text::IntToText(d.year * 10000 + d.month * 100 + d.day));
  };
  Bcalclose.OnClick = [this] { Pcal.SetVisible(false); };
  Btouroku.OnClick = [this] { BtourokuClick(); };
  for (ui::Button* b : {&Bcan, &Bdelcan}) {
    b->OnClick = [this] {
      // Clearing first leaves update mode, so the fresh number shown next belongs to a new entry.
      ClearLendEntry();
      Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
      Ebookbar.SetFocus();
    };
  }
  Bnextnum.OnClick = [this] {
    // Only the label changes; in update mode saving and printing still use selectedNumber_.
    Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
    Ebookbar.SetFocus();
  };
  CBuser.OnClick = [this] {
    const std::u16string partner = PartnerOfLine(CBuser.Text());
    // A line that yields no partner leaves the typed school as it was.
    if (!partner.empty()) Ekasidasikou.SetText(partner);
  };
  Bkasi.OnClick = [this] {
    // Fills the fields only; nothing reaches the list until Btouroku is clicked.
    Ekasidate.SetText(text::IntToText(Today()));
    Ezyoutai.SetText(std::u16string(kOnLoanMark));
  };
  // The text differs from the on-loan mark, so once it is saved the row can be deleted.
  Bhen.OnClick = [this] { Ezyoutai.SetText(u"返却/" + text::IntToText(Today())); };
  SGdata.OnClick = [this] { SelectRow(SGdata.Row()); };
  SGdata.OnCellStyle = [this](int, int row) {
    ui::CellStyle style;
    // The heading and the blank rows keep the default style.
    if (row < 1 || SGdata.Cell(0, row).empty()) return style;
    // Deletion is tested first, so a deleted row shows olive even if its state is still on loan.
    if (IsDeletedField(SGdata.Cell(0, row))) style.text = ui::kOlive;
    else if (SGdata.Cell(7, row) == kOnLoanMark) style.text = ui::kRed;
    else style.text = ui::kBlack;
    return style;
  };
  BBdel.OnClick = [this] { BBdelClick(); };
  Bdeltorikesi.OnClick = [this] { BdeltorikesiClick(); };
  // The rows are read again from the file, since list_ may have been loaded without the deleted
  // ones.
  CBdelhyouzi.OnClick = [this] { LoadLentList(CBdelhyouzi.Checked()); };
  BBprint.OnClick = [this] { PrintLentVoucher(); };
  BBprint2.OnClick = [this] { PrintLentList(); };
  Lmacro.OnClick = [this] { Main().LmacroClick(); };
  BBclose.OnClick = [this] { Close(); };
}

// The cast is unchecked: this dialog may only run in an application whose main form is a
// TMainForm.
TMainForm& TKasiDialog::Main() { return *static_cast<TMainForm*>(App().MainForm()); }

std::u16string TKasiDialog::TodayText() const { return text::IntToText(Today()); }

void TKasiDialog::FormCreate() {
  // Taken before FormActivate applies the remembered bounds, so the shrink gesture stops at the
  // designed size and not at the size of the last session.
  createdWidth_ = Width();
  createdHeight_ = Height();
  // Idle until an item is looked up or a row chosen: nothing to register,
  // print or delete yet.
  ClearLendEntry();
  runtime::ReadWindowState(kLentWindowFile, {Left(), Top(), Width(), Height()}, Main().Skeleton().Screen(), window_);
}

// Runs on activation and brings everything that depends on the day, the settings or the file up to
// date. The list has to be loaded before the number label is set, because NextLendNumber works
// from list_.
void TKasiDialog::FormActivate() {
  for (int c = 0; c < kLentColumns; ++c) SGdata.SetCell(c, 0, c < 10 ? kLentHeadings[c] : u"");
  Image1.SetVisible(Main().State().touch == 1);
  CBuser.SetItems(Main().CBuser.Items().Lines());
  CBuser.SetItemIndex(-1);
  const int32_t today = Today();
  Ltoday.SetCaption(SlashDate(today));
  // 20240405 is taken apart as 2024, then 2024 04 modulo 100 = 4, then 5.
  CALdate.SetDate({today / 10000, today / 100 % 100, today % 100});
  LoadLentList(CBdelhyouzi.Checked());
  // The highest number ever given, deleted ones too, so none comes twice;
  // an entry being updated keeps its own.
  Lkasinum.SetCaption(UpdateMode() && !selectedNumber_.empty() ? selectedNumber_ : text::IntToText(NextLendNumber()));
  Lhaitaexp.SetVisible(Main().State().exclusiveMode > 0);
  Ebookbar.SetFocus();
  // The bounds read in FormCreate are applied here.
  if (Main().Skeleton().RememberWindow()) {
    const runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
}

// Used only as the moment to store the window's place; canClose is left unchanged, so closing is
// not prevented.
void TKasiDialog::FormCloseQuery(bool& canClose) {
  (void)canClose;
  if (!Main().Skeleton().RememberWindow()) return;
  runtime::WriteWindowState(kLentWindowFile, true, true, {Left(), Top(), Width(), Height()},
                            Main().Skeleton().Screen(), window_);
}

void TKasiDialog::FormGesture(int id, bool& handled) {
  // Assumed handled; the default case takes it back for gestures the dialog does not know.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); break;
    // The grid pages between two positions: from column 0, min(10, 9) gives 9, and from 9, max(-1,
    // 0) gives 0.
    case ui::kGestureRight: SGdata.SetLeftCol(std::min(SGdata.LeftCol() + 10, 9)); break;
    case ui::kGestureLeft: SGdata.SetLeftCol(std::max(SGdata.LeftCol() - 10, 0)); break;
    // Twelve rows a step, from 1 to 13 and so on; the lower bound of 1 keeps the heading row out
    // of the scrolled part.
    case ui::kGestureDown: SGdata.SetTopRow(std::min(SGdata.TopRow() + 12, 997)); break;
    case ui::kGestureUp: SGdata.SetTopRow(std::max(SGdata.TopRow() - 12, 1)); break;
    case ui::kGestureSemiCircleRight: {
      const WindowBox b = GrowWindow({Left(), Top(), Width(), Height()});
      SetBounds(b.left, b.top, b.width, b.height);
      break;
    }
    case ui::kGestureSemiCircleLeft: {
      // The creation size is the floor, so shrinking cannot make the window smaller than it was
      // designed.
      const WindowBox b = ShrinkWindow({Left(), Top(), Width(), Height()}, createdWidth_, createdHeight_);
      SetBounds(b.left, b.top, b.width, b.height);
      break;
    }
    default: handled = false;
  }
}

// The grid is redrawn whatever the load returned, so it shows what list_ now holds; the code goes
// on to the caller.
int TKasiDialog::LoadLentList(bool showDeleted) {
  const int rc = LoadNumberedList(kLentListFile, showDeleted, list_, false);
  ShowGrid();
  return rc;
}

void TKasiDialog::ShowGrid() {
  SGdata.BeginUpdate();
  const std::vector<std::u16string> empty(kLentColumns);
  // All rows are written, also those past the end of the list, so a shorter list leaves no old
  // lines below it. Grid row r shows list row r - 1.
  for (int r = 1; r <= kLentRows; ++r) {
    const size_t i = static_cast<size_t>(r - 1);
    // Starting from blanks keeps the cells empty where a row has fewer fields than the grid has
    // columns.
    std::vector<std::u16string> cells = empty;
    if (i < list_.rows.size())
      for (int c = 0; c < kLentFields && c < static_cast<int>(list_.rows[i].size()); ++c) cells[c] = list_.rows[i][c];
    SGdata.SetRowCells(r, cells);
  }
  SGdata.EndUpdate();
  Lkasicount.SetCaption(text::IntToText(list_.activeShown));
  Ldelcount.SetCaption(text::IntToText(list_.deletedCount));
}

// Does not redraw; callers follow it with ShowGrid. The state of CBdelhyouzi is passed along so
// that the list keeps the view the user chose.
int TKasiDialog::SaveLentList(const ListChange& change) {
  // Under its own lock when exclusive control is on, as the borrowed list is.
  return SaveNumberedList(Main().Skeleton().Services(), kLentListFile, kLentLockName, change, CBdelhyouzi.Checked(),
                          list_, false);
}

void TKasiDialog::ClearLendEntry() {
  for (ui::Edit* e : {&Ebookbar, &Etitle, &Ebunrui, &Ekasidasikou, &Ekasidate, &Ekasikigen, &Ezyoutai, &Ebikou})
    e->SetText(u"");
  CBuser.SetItemIndex(-1);
  // The casts give the list one element type, as labels, buttons and bit buttons would not deduce
  // to a common one.
  for (ui::Control* c : {static_cast<ui::Control*>(&Btouroku), static_cast<ui::Control*>(&Bcan),
                         static_cast<ui::Control*>(&BBprint), static_cast<ui::Control*>(&BBdel),
                         static_cast<ui::Control*>(&Bdeltorikesi), static_cast<ui::Control*>(&Bdelcan)})
    c->SetEnabled(false);
  Pcal.SetVisible(false);
  // Tag and selectedNumber_ are reset together: UpdateMode reads the one, saving and printing the
  // other.
  Btouroku.SetTag(0);
  Btouroku.SetCaption(u"登録");
  selectedNumber_.clear();
  SGdata.Repaint();
}

void TKasiDialog::ShowCalendarFor(ui::Edit& field) {
  // An open calendar is only closed, even when the other date's label was clicked; a second click
  // opens it for that field.
  if (Pcal.Visible()) {
    Pcal.SetVisible(false);
    return;
  }
  calendarFor_ = &field;
  Pcal.SetVisible(true);
}

void TKasiDialog::EbookbarEnter() {
  if (Ebookbar.Text().empty()) return;
  // The state is negative for a fault, 0 for an unknown item and positive when found. Only a found
  // item fills the title and class number and enables registering.
  const OwnItem item = LookUpOwnItem(Ebookbar.Text());
  if (item.state < 0) {
    App().ShowMessage(std::u16string(kCatalogueFaultMessage) + text::IntToText(item.state));
    return;
  }
  if (item.state == 0) {
    App().ShowMessage(kUnregisteredMessage);
    return;
  }
  Etitle.SetText(item.title);
  Ebunrui.SetText(item.classNumber);
  Ekasidasikou.SetFocus();
  Btouroku.SetEnabled(true);
  Bcan.SetEnabled(true);
  BBprint.SetEnabled(true);
}

void TKasiDialog::BtourokuClick() {
  Pcal.SetVisible(false);
  if (Ekasidasikou.Text().empty()) {
    App().ShowMessage(std::u16string(u"貸出校を入力（指定）して下さい。"));
    Ekasidasikou.SetFocus();
    return;
  }
  // Read once before saving and used for the checks, the kind of change and the number alike.
  const bool update = UpdateMode();
  // Only an addition needs a free row and a free number; an update takes neither. The save can
  // still report a full list, which is handled below.
  if (!update && (list_.rows.size() >= static_cast<size_t>(kLentRows) || NumbersExhausted(list_))) {
    App().ShowMessage(kLentListFullMessage);
    return;
  }
  ListChange change;
  change.kind = update ? ListChange::Kind::kUpdate : ListChange::Kind::kAdd;
  change.number = update ? selectedNumber_ : Lkasinum.Caption();
  change.fields.assign(kLentFields, u"");
  change.fields[0] = change.number;
  const ui::Edit* fields[] = {&Ebookbar, &Etitle, &Ebunrui, &Ekasidasikou, &Ekasidate, &Ekasikigen, &Ezyoutai, &Ebikou};
  // The edits follow the grid's columns 1 to 8, and field 0 is the number. SelectRow reads them
  // back in the same order, so both arrays must stay alike.
  for (int i = 0; i < 8; ++i) change.fields[i + 1] = settings::StoreFreeText(fields[i]->Text());
  const int rc = SaveLentList(change);
  // Redrawn before the result is examined, so the failure paths also show the current list_.
  ShowGrid();
  if (rc == kSaveListFull) {
    App().ShowMessage(kLentListFullMessage);
    return;
  }
  if (rc != 0) {
    App().ShowMessage(kNotSavedMessage);
    // The entry stays filled in, and the label gets a new number, so clicking again registers it
    // under that one.
    if (rc == kSaveNumberTaken) Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
    return;
  }
  Btouroku.SetEnabled(false);
  Bcan.SetEnabled(false);
  BBprint.SetEnabled(true);
  if (CBprint.Checked()) {
    // Must come before the clearing below, since the voucher is read from the edits and, for an
    // update, from selectedNumber_. It sets the next number itself.
    PrintLentVoucher();
  } else {
    Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
    Ebookbar.SetFocus();
  }
  ClearLendEntry();
}

void TKasiDialog::SelectRow(int row) {
  // The heading row and the rows past the list's capacity cannot be selected.
  if (row < 1 || row > kLentRows) return;
  const std::u16string number = SGdata.Cell(0, row);
  if (number.empty()) return;
  // A deleted row only offers the restore; its values are not taken into the entry fields.
  if (IsDeletedField(number)) {
    BBdel.SetEnabled(false);
    Bdeltorikesi.SetEnabled(true);
    Bdelcan.SetEnabled(true);
    return;
  }
  // An item on loan cannot be deleted.
  BBdel.SetEnabled(SGdata.Cell(7, row) != kOnLoanMark);
  Bdelcan.SetEnabled(true);
  Bdeltorikesi.SetEnabled(false);
  // From here on Btouroku updates this row's number instead of adding a line.
  Btouroku.SetTag(1);
  Btouroku.SetCaption(u"更新");
  selectedNumber_ = number;
  Lkasinum.SetCaption(number);
  ui::Edit* fields[] = {&Ebookbar, &Etitle, &Ebunrui, &Ekasidasikou, &Ekasidate, &Ekasikigen, &Ezyoutai, &Ebikou};
  for (int c = 1; c <= 8; ++c) fields[c - 1]->SetText(SGdata.Cell(c, row));
  Btouroku.SetEnabled(true);
  Bcan.SetEnabled(true);
  BBprint.SetEnabled(true);
}

void TKasiDialog::BBdelClick() {
  const int row = SGdata.Row();
  // An out-of-range row gives an empty number, which the test below turns away.
  const std::u16string number = row >= 1 && row <= kLentRows ? SGdata.Cell(0, row) : std::u16string();
  // The row is checked again because the grid's current row, not selectedNumber_, is deleted. The
  // question comes last, so it is asked only for a row that may go.
  if (!number.empty() && !IsDeletedField(number) && SGdata.Cell(7, row) != kOnLoanMark &&
      Main().AskYesNo(u"選択したデータを削除します、よろしいか？", u"削除の確認")) {
    if (SaveLentList({ListChange::Kind::kDelete, number, {}}) != 0) App().ShowMessage(kNotSavedMessage);
    ShowGrid();
  }
  // Also done when the user answers no, so the selection is dropped either way.
  ClearLendEntry();
  Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
}

void TKasiDialog::BdeltorikesiClick() {
  const int row = SGdata.Row();
  const std::u16string number = row >= 1 && row <= kLentRows ? SGdata.Cell(0, row) : std::u16string();
  // The number carries its deletion mark in front; substr(1) takes it off for the look-up and for
  // the restored field.
  if (IsDeletedField(number)) {
    // The number as a decimal: "*012" comes back as "12".
    const ListChange change{ListChange::Kind::kRestore, number.substr(1), {text::IntToText(text::ToIntC(number.substr(1)))}};
    if (SaveLentList(change) != 0) App().ShowMessage(kNotSavedMessage);
    ShowGrid();
  }
  ClearLendEntry();
  Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
}

// Prints the entry as it stands in the edits, saved or not, and then clears it whether or not the
// data could be written. A caller that needs the fields or the selected number must read them
// before.
void TKasiDialog::PrintLentVoucher() {
  const PrintHead head{SlashDate(Today()), Main().Lschool.Caption(), CBpre.Checked()};
  // In update mode the voucher is the selected entry's, whatever the label shows.
  const std::u16string number = UpdateMode() && !selectedNumber_.empty() ? selectedNumber_ : Lkasinum.Caption();
  const LentVoucher voucher{number, Ebookbar.Text(),  Etitle.Text(),   Ebunrui.Text(), Ekasidasikou.Text(),
                            Ekasidate.Text(),   Ekasikigen.Text(), Ezyoutai.Text(), Ebikou.Text()};
  int rc = 0;
  {
    // The cursor object ends with this block, before a message or the template is opened.
    ui::BusyCursor busy(App());
    rc = WriteLentPrintData(false, kPrintDataFile, head, voucher, kLentListFile, Main().Skeleton().Services().log);
  }
  if (rc != 0) {
    App().ShowMessage(std::u16string(runtime::kNoPrintDataMessage) + text::IntToText(rc));
  } else {
    Main().OpenTemplate(kLentVoucherMacroMessage);
  }
  ClearLendEntry();
  Lkasinum.SetCaption(text::IntToText(NextLendNumber()));
}

// Prints the whole list, so it takes an empty voucher and leaves the entry being edited alone. It
// has a preview box of its own, CBpre2.
void TKasiDialog::PrintLentList() {
  const PrintHead head{SlashDate(Today()), Main().Lschool.Caption(), CBpre2.Checked()};
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    rc = WriteLentPrintData(true, kPrintDataFile, head, {}, kLentListFile, Main().Skeleton().Services().log);
  }
  // Without fresh data the template stays closed, as it would have nothing current to show.
  if (rc != 0) {
    App().ShowMessage(std::u16string(runtime::kNoPrintDataMessage) + text::IntToText(rc));
    return;
  }
  Main().OpenTemplate(kMacroMessage);
}

}  // namespace loans::sougo
