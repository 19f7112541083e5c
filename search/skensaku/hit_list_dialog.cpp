/*
 * Shows the search window's hits as a grid of record fields and lets the user sort, save, print or
 * open them. FillHitList turns the rows of LBitiran into grid cells by reading each record through
 * the detail dialog; from then on the grid's own cells are the data, and sorting, file output and
 * row clicks work from them. The registration number in column 1 links a row back to its record.
 * Two handlers of TMainForm are also here: one fills and opens this dialog, the other goes
 * straight from a list row to the detail.
 */
#include "search/skensaku/hit_list_dialog.h"

#include <algorithm>

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "runtime/frame/form_resize.h"
#include "runtime/prints/print_start.h"
#include "runtime/records/record_state.h"
#include "runtime/frame/resize_tables.h"
#include "search/skensaku/detail_dialog.h"
#include "search/skensaku/detail_outputs.h"
#include "search/skensaku/main_form.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

constexpr std::u16string_view kHeadingHint =
    u"クリックした項目でデータの並べ替えを行います。昇順・降順は、リスト下のラジオボタンで設定します。";

}  // namespace

TItiranDialog::TItiranDialog(ui::Application& app) : ui::Form(app, u"TItiranDialog") {
  SetCaption(u"書誌検索・検索一覧");
  SetBounds(100, 60, 880, 600);
  SetClientSize(864, 561);
  SetDesignClientSize(864, 561);
  SetPosition(ui::FormPosition::kDesktopCenter);
  Ltitle.SetCaption(u"書誌一覧");
  Ltitle.SetFontBold(true);
  Ltitle.SetBounds(10, 8, 100, 20);
  LkeywordCaption.SetCaption(u"検索キー：");
  LkeywordCaption.SetBounds(120, 10, 70, 18);
  Lkeyword.SetBounds(192, 10, 360, 18);
  LhitnumCaption.SetCaption(u"データ件数：");
  LhitnumCaption.SetBounds(570, 10, 80, 18);
  Lhitnum.SetBounds(652, 10, 80, 18);
  Lken.SetCaption(u"件");
  Lken.SetBounds(736, 10, 20, 18);

  // The position in this array is the grid column that a click on the heading sorts by.
  ui::Label* headings[] = {&L0, &L1, &L2, &L3, &L4, &L5, &L6, &L7};
  constexpr std::u16string_view kHeadings[] = {u"番号：",   u"登録番号：", u"書　　名：", u"シリーズ：",
                                               u"著者：",   u"分類番号：", u"出版年：",   u"受入年月日："};
  int x = 10;
  for (int k = 0; k < 8; ++k) {
    headings[k]->SetCaption(kHeadings[k]);
    headings[k]->SetHint(std::u16string(kHeadingHint));
    headings[k]->SetBounds(x, 36, kHitGridWidths[k], 18);
    // `k` is captured by value; a reference would be dead by the time of the click.
    headings[k]->OnClick = [this, k] { SortHitGrid(k); };
    // Headings are laid out with the grid's own column widths from the same left edge, 10, so they
    // start at 10, 56, 122 and so on, above their columns.
    x += kHitGridWidths[k];
  }
  SGitiran.SetColCount(kHitColumns);
  SGitiran.SetRowCount(kHitGridRows);
  // Without fixed columns or rows, grid row 0 is the first hit, which the fill, sort and click
  // code relies on.
  SGitiran.SetFixedCols(0);
  SGitiran.SetFixedRows(0);
  SGitiran.SetRowSelect(true);
  SGitiran.SetBounds(10, 56, 845, 441);
  SGitiran.SetDefaultRowHeight(20);
  for (int c = 0; c < kHitColumns; ++c) SGitiran.SetColWidth(c, kHitGridWidths[c]);
  SGitiran.SetRow(0);
  SGitiran.SetCol(0);
  SGitiran.SetTopRow(0);
  SGitiran.SetLeftCol(0);
  SGitiran.SetHint(u"ヒットしている資料の一覧です。　クリックすると、その資料の詳細を表示します。");
  SGitiran.OnCellStyle = [this](int col, int row) { return SGitiranDrawCell(col, row); };
  SGitiran.OnClick = [this] { SGitiranClick(); };

  Psort.SetBounds(10, 504, 200, 30);
  LsortCaption.SetCaption(u"ソート：");
  LsortCaption.SetBounds(6, 6, 50, 18);
  RBas.SetCaption(u"昇順");
  RBas.SetBounds(60, 4, 60, 22);
  // Ascending is the starting direction; SortHitGrid looks at this button alone, not at RBds.
  RBas.SetChecked(true);
  RBds.SetCaption(u"降順");
  RBds.SetBounds(124, 4, 60, 22);
  Bfile.SetCaption(u"ファイル出力");
  Bfile.SetBounds(230, 504, 110, 28);
  Bfile.OnClick = [this] { BfileClick(); };
  Bprint.SetCaption(u"印刷");
  Bprint.SetBounds(350, 504, 80, 28);
  Bprint.OnClick = [this] { BprintClick(); };
  CBpre.SetCaption(u"プレビューを表示");
  CBpre.SetBounds(440, 508, 140, 22);
  Bup.SetCaption(u"▲");
  Bup.SetBounds(600, 504, 36, 28);
  Bup.OnClick = [this] { BupClick(); };
  Bdown.SetCaption(u"▼");
  Bdown.SetBounds(640, 504, 36, 28);
  Bdown.OnClick = [this] { BdownClick(); };
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(754, 504, 100, 28);
  BBclose.OnClick = [this] { Close(); };
  Image1.SetBounds(690, 60, 40, 400);
  Image1.SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ↓↑　動作＝グリッドの垂直スクロール");
  // Both gesture areas stay hidden until FormActivate finds touch mode switched on.
  Image1.SetVisible(false);
  Image2.SetBounds(200, 470, 400, 28);
  Image2.SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ← →　動作＝グリッドの水平スクロール");
  Image2.SetVisible(false);
  StatusBar1.SetAutoHint(true);
  StatusBar1.SetBounds(0, 541, 864, 20);
  ResizeKit1.OnExitResize = [this](double fx, double fy) { ResizeKit1ExitResize(fx, fy); };
}

// The cast is unchecked: the application's main form must be a TMainForm.
TMainForm& TItiranDialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

// Looks the form up by name at each call. It must already have been created, since the result is
// dereferenced directly.
TSyousaiDialog& TItiranDialog::Detail() const {
  return static_cast<TSyousaiDialog&>(*App().FindForm(u"TSyousaiDialog"));
}

void TItiranDialog::BackToProgramFolder() {
  // A file dialog can move the process's current directory; this sets it back to the folder held
  // in Lsyspath. With an empty caption the directory stays as it is.
  const std::u16string dir = Main().Lsyspath.Caption();
  if (!dir.empty()) fs::SetCurrentDirectory(dir);
}

void TItiranDialog::FormCreate() {
  // Remembered before any stored bounds are applied, so the shrink gesture can be given the size
  // the form was created with.
  createdWidth_ = Width(), createdHeight_ = Height();
  // The stored state is just loaded into window_ here; FormActivate applies it, and FormCloseQuery
  // writes it back under the same file name.
  runtime::ReadWindowState(u"bxz_skensaku_2.txt", {Left(), Top(), Width(), Height()}, Main().Skeleton().Screen(),
                           window_);
}

void TItiranDialog::FormActivate() {
  // Copied at each activation because the dialog is reused, and the keyword and count may belong
  // to a new search.
  Lkeyword.SetCaption(Main().Ekeyword.Text());
  Lhitnum.SetCaption(Main().Lhitnum.Caption());
  if (Main().Skeleton().Values().TouchMode == 1) {
    Image1.SetVisible(true);
    Image2.SetVisible(true);
  }
  if (Main().Skeleton().RememberWindow()) {
    const runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
}

void TItiranDialog::FormCloseQuery(bool& canClose) {
  (void)canClose;
  // The bounds are saved while the form still has them. `canClose` is not changed, so this handler
  // never prevents closing.
  if (Main().Skeleton().RememberWindow())
    runtime::WriteWindowState(u"bxz_skensaku_2.txt", true, true, {Left(), Top(), Width(), Height()},
                              Main().Skeleton().Screen(), window_);
}

void TItiranDialog::FormGesture(int id, bool& handled) {
  // Assumed handled up front; the default branch takes it back for gestures not listed.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureRight: SGitiran.SetLeftCol(SGitiran.LeftCol() + 4); return;
    // The lower end is held at 0: from column 2, a step of 4 back gives 0, not -2. The same guard
    // protects the upward row step.
    case ui::kGestureLeft: SGitiran.SetLeftCol(std::max(0, SGitiran.LeftCol() - 4)); return;
    case ui::kGestureDown: SGitiran.SetTopRow(SGitiran.TopRow() + 20); return;
    case ui::kGestureUp: SGitiran.SetTopRow(std::max(0, SGitiran.TopRow() - 20)); return;
    case ui::kGestureSemiCircleRight: runtime::GrowAboutCentre(*this); return;
    case ui::kGestureSemiCircleLeft: runtime::ShrinkAboutCentre(*this, createdWidth_, createdHeight_); return;
    default: handled = false;
  }
}

void TItiranDialog::ResizeKit1ExitResize(double fx, double fy) {
  // Scaling starts from kHitGridBase, a separate set of widths from the design widths that the
  // constructor applies.
  runtime::RescaleGrid(SGitiran, u"bx41skensaku", u"TItiranDialog", fx, fy, kHitGridBase);
}

// ---- the grid ---------------------------------------------------------------

int TItiranDialog::FillHitList(int start) {
  // Uses the detail dialog's text buffers as working space, so after a fill they hold whatever
  // record was read last; callers that show the detail clear them first.
  TMainForm& main = Main();
  TSyousaiDialog& detail = Detail();
  SGitiran.BeginUpdate();
  // Blanks the whole grid first, because a shorter hit list would otherwise leave rows of the
  // previous one below it.
  for (int r = 0; r < kHitGridRows; ++r)
    for (int c = 0; c < kHitColumns; ++c) SGitiran.SetCell(c, r, u"");
  // The place of the number within a row depends on the sort order, so CBsort must still show the
  // order in which LBitiran was built.
  const int order = main.CBsort.ItemIndex();
  int g = 0;
  // `i` walks the list and `g` the grid. Skipped lines leave no gap in the grid, yet they count
  // towards the kHitRowsFilled lines looked at.
  for (int i = start; i < start + kHitRowsFilled && i < main.LBitiran.Count(); ++i) {
    const std::u16string line = main.LBitiran.Item(i);
    if (text::SplitCommaText(line).size() <= 2) continue;
    const std::u16string number = HitRowNumberText(line, order);
    const int32_t r = text::ToIntC(number);
    if (r == 0) continue;
    // Records whose state isn't 1, or whose bibliographic text can't be read, are left out without
    // a message.
    if (runtime::GetRecordState(r) != 1 || detail.ReadBib(r) != 1) continue;
    HitRow cells;
    // Adding 10001 and dropping the first digit gives a zero-padded position: i = 11 makes
    // "10012", shown as "0012". It is the place in LBitiran, so numbers can jump where lines were
    // skipped.
    cells[0] = text::IntToText(i + 10001).substr(1);
    cells[1] = number;
    cells[12] = RecordKindText(0);
    cells[13] = u"0";
    FillHitRowCells(detail.Texts().bib.memo, cells);
    // A holdings record is optional; without one the row is still shown, just without an
    // acceptance date from it.
    if (detail.ReadHolding(r) == 1) {
      LocalRecordFields local;
      ParseLocalRecord(detail.Texts().holding.current, 2, local);
      cells[7] = FormatAcceptanceDate(local.AcceptanceDateText);
    }
    SGitiran.SetRowCells(g, std::vector<std::u16string>(cells.begin(), cells.end()));
    ++g;
  }
  SGitiran.EndUpdate();
  // BitiranClick opens the dialog on 0.
  return 0;
}

std::vector<HitRow> TItiranDialog::Rows() const {
  // Returns the full grid height, including blank rows, in the order now on screen.
  std::vector<HitRow> rows(kHitGridRows);
  for (int r = 0; r < kHitGridRows; ++r)
    for (int c = 0; c < kHitColumns; ++c) rows[r][c] = SGitiran.Cell(c, r);
  return rows;
}

void TItiranDialog::SortHitGrid(int column) {
  // Works on the cells alone, with no record read again. The direction is taken from RBas at the
  // moment of the call.
  std::vector<HitRow> rows = Rows();
  SortHitRows(rows, column, RBas.Checked());
  SGitiran.BeginUpdate();
  // FillHitList puts nothing beyond the first kHitRowsFilled rows, so that many are written back.
  for (int r = 0; r < kHitRowsFilled; ++r) SGitiran.SetRowCells(r, std::vector<std::u16string>(rows[r].begin(), rows[r].end()));
  SGitiran.EndUpdate();
}

ui::CellStyle TItiranDialog::SGitiranDrawCell(int col, int row) const {
  (void)col;
  ui::CellStyle style;
  if (row % 2 == 0) style.fill = kEvenRowColour;
  style.textOffsetX = 2;
  style.textOffsetY = 2;
  // Column 0 gets a position number in each filled row, so an empty cell there marks a blank row,
  // which gets no text colour.
  if (!SGitiran.Cell(0, row).empty()) style.text = ui::kBlack;
  return style;
}

void TItiranDialog::SGitiranClick() {
  TSyousaiDialog& detail = Detail();
  // Emptied before reading, so that nothing of an earlier record, or of the reads made while
  // filling the grid, shows in the detail.
  detail.EmptyOpenBooks();
  detail.Texts().Clear();
  detail.ClearRecordDetail();
  const int row = SGitiran.Row();
  const int32_t r = text::ToIntC(SGitiran.Cell(1, row));
  // A number below 1 is not looked up and ends in the message below, as does a failed read.
  if (r >= 1 && detail.ReadBib(r) == 1) {
    detail.ShowBasicRecord();
    if (detail.ReadHolding(r) == 1) detail.ShowLocalRecord();
    detail.Lznum.SetCaption(SGitiran.Cell(1, row));
    detail.Lkeyword.SetCaption(Lkeyword.Caption());
    detail.Lzyoseki.SetCaption(SGitiran.Cell(12, row));
    detail.ReadLoanState(r);
    // Comes last because a modal form holds up this handler until it closes; captions and loan
    // state must be set by then.
    detail.ShowModal();
    return;
  }
  App().ShowMessage(u"指定の書誌データをリードできませんでした！");
}

// ---- outputs ---------------------------------------------------------------

int TItiranDialog::WriteHitListFile(int mode, std::u16string_view path) {
  // Serves both outputs: BfileClick passes mode 0 and BprintClick mode 1. The lines come from
  // Rows(), so the file follows the sorting on screen. Mode and path are joined, as in "0/path",
  // for the log entry, which is written on success alone.
  const std::u16string detail = text::IntToText(mode) + u"/" + std::u16string(path);
  const text::StringList lines =
      HitListFileLines(mode, Lkeyword.Caption(), Detail().Ltoday.Caption(), CBpre.Checked(), Rows());
  const int rc = WriteOutputFile(path, lines);
  if (rc == 0) Main().Skeleton().Services().log.WriteLog({0, u"004", u"066", u"検索一覧出力", detail});
  return rc;
}

void TItiranDialog::BfileClick() {
  // The save dialog belongs to the main form and is shared, so extension, filter and name are set
  // anew each time.
  ui::SaveDialog& dialog = Main().SDfile;
  dialog.SetDefaultExt(u"csv");
  dialog.SetFilter(std::u16string(kSaveFilter));
  dialog.SetFileName(u"書誌検索結果一覧" + DateTimeStampOf(proc::TheClock().Now(), false));
  if (!dialog.Execute()) return;
  const std::u16string name = dialog.FileName();
  int rc = 0;
  {
    // The inner block ends the busy cursor before the message box appears.
    ui::BusyCursor busy(App());
    rc = WriteHitListFile(0, name);
    // Runs whether or not the write succeeded.
    BackToProgramFolder();
  }
  App().ShowMessage(rc == 0 ? name + std::u16string(kSavedSuffix)
                            : fs::WithWriteFailure(name + std::u16string(kNotSavedSuffix), name));
}

void TItiranDialog::BprintClick() {
  // Must come before the write: with a non-zero result the print data file is left alone.
  if (runtime::AwaitPrintTurn(App(), kTemplateBase) != 0) return;
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    rc = WriteHitListFile(1, kPrintDataPath);
  }
  // Receives the write's result too, so a failed write is also passed on to it.
  runtime::FinishPrint(App(), rc, kHitListPrintMessage, Main().Lsyspath.Caption(), kTemplateBase,
                       Main().Skeleton().Values().SpreadsheetKind);
}

void TItiranDialog::BupClick() { SGitiran.SetTopRow(std::max(0, SGitiran.TopRow() - 20)); }

void TItiranDialog::BdownClick() {
  int top = SGitiran.TopRow() + 20;
  // Limits the downward step: from 990 the target 1010 becomes 995, while 1000 itself is still
  // accepted.
  if (top > 1000) top = 995;
  SGitiran.SetTopRow(top);
}

// ---- the search window's two ways in ------------------------------------------

void TMainForm::BitiranClick() {
  auto& dialog = static_cast<TItiranDialog&>(*App().FindForm(u"TItiranDialog"));
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    // The fill finishes under the busy cursor, whose scope closes before the modal dialog opens.
    rc = dialog.FillHitList(0);
  }
  if (rc == 0) dialog.ShowModal();
}

void TMainForm::LBitiranClick() {
  auto& detail = static_cast<TSyousaiDialog&>(*App().FindForm(u"TSyousaiDialog"));
  // Cleared ahead of the checks, so a rejected row leaves the detail empty and not on the previous
  // record.
  detail.Texts().Clear();
  detail.ClearRecordDetail();
  const int i = LBitiran.ItemIndex();
  if (i < 0) return;  // no row chosen: nothing to show
  const std::u16string row = LBitiran.Item(i);
  if (text::SplitCommaText(row).size() <= 2) {
    App().ShowMessage(u"選択したデータは無効です！");
    return;
  }
  // The row is read with the order now set in CBsort, which has to be the order the row was
  // written in.
  const int32_t r = text::ToIntC(HitRowNumberText(row, CBsort.ItemIndex()));
  if (r == 0) {
    App().ShowMessage(u"蔵書登録番号の不正です！");
    return;
  }
  ShowRecordDetail(r);
}

}  // namespace search::skensaku
