// The holdings-list dialog's creation, activation and close, the list of
// extracted items and the extraction mode panel: the handlers read the
// controls and show what holdings_list.h and holdings_modes.h return. The
// layout is holdings_dialog_layout.cpp.
#include "catalogue/siryou/holdings_dialog.h"

#include <algorithm>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/new_arrivals.h"
#include "platform/fs/durability.h"
#include "platform/text/search.h"
#include "platform/ui/application.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"

namespace catalogue::siryou {
namespace {

constexpr int kLastItemRow = kHoldingGridRows - 1;

// The values of a line of comma-ended values.
std::vector<std::u16string> ValuesOf(std::u16string_view line) {
  std::vector<std::u16string> out;
  size_t from = 0;
  // A closing comma adds no empty value: a,,b, gives a, an empty value and b.
  while (from < line.size()) {
    const size_t c = line.find(u',', from);
    if (c == std::u16string_view::npos) {
      out.emplace_back(line.substr(from));
      break;
    }
    out.emplace_back(line.substr(from, c - from));
    from = c + 1;
  }
  return out;
}

}  // namespace

// marks is indexed from 0 like rows, and a row beyond its end counts as unmarked. Column 0 of the
// kept rows is numbered again from 1: with the second of three rows marked, the third becomes
// number 2. The marks keep their size but are cleared, since they no longer match the rows.
void RemoveMarkedRows(std::vector<std::vector<std::u16string>>& rows, std::vector<bool>& marks) {
  std::vector<std::vector<std::u16string>> kept;
  for (size_t r = 0; r < rows.size(); ++r)
    if (r >= marks.size() || !marks[r]) kept.push_back(std::move(rows[r]));
  for (size_t r = 0; r < kept.size(); ++r)
    if (!kept[r].empty()) kept[r][0] = text::IntToText(int64_t(r) + 1);
  rows = std::move(kept);
  std::fill(marks.begin(), marks.end(), false);
}

// The cast is unchecked: the application's main form has to exist and be a TMainForm.
TMainForm& TSiryouDialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

// ---- creation, activation and close -------------------------------------------

void TSiryouDialog::FormCreate() {
  createdWidth_ = Width(), createdHeight_ = Height();
  TMainForm& main = Main();
  Lsyspath.SetCaption(main.Lsyspath.Caption());
  Llastzn.SetCaption(main.Llastzn.Caption());
  Llastzn.SetTag(main.Llastzn.Tag());
  (void)siryou::ApplyExtractionMode(mode_);
  // Follows ApplyExtractionMode because the controls are set from mode_; a failure there is not
  // reported, and mode_ is shown as it then stands.
  ShowMode();
  std::vector<std::u16string> items;
  // On a failed or empty load LBoutkm keeps the items it already has.
  if (LoadOutputItems(items) == 0 && !items.empty()) LBoutkm.SetItems(std::move(items));
  SetupOutputColumns(false);
  // Only read into window_ here; FormActivate applies it to the bounds.
  runtime::ReadWindowState(kHoldingsWindowFile, {Left(), Top(), Width(), Height()}, main.Skeleton().Screen(),
                           window_);
}

void TSiryouDialog::FormActivate() {
  endRequested_ = false;
  TMainForm& main = Main();
  if (main.Skeleton().RememberWindow()) {
    const runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
  Lidhttp.SetCaption(main.Lidhttp.Caption());
  const bool touch = main.Skeleton().Values().TouchMode == 1;
  Image1.SetVisible(touch);
  Pgesture1.SetVisible(touch);
  PselZnum.SetVisible(true);
  Estartnum.SetFocus();
}

void TSiryouDialog::FormCloseQuery(bool& canClose) {
  (void)canClose;
  // canClose is left alone and a failed window write is ignored, so nothing here holds the dialog
  // open.
  Ptmode.SetVisible(false);
  Pomode.SetVisible(false);
  TMainForm& main = Main();
  if (main.Skeleton().RememberWindow())
    (void)runtime::WriteWindowState(kHoldingsWindowFile, true, true, {Left(), Top(), Width(), Height()},
                                    main.Skeleton().Screen(), window_);
}

void TSiryouDialog::FormGesture(int id, bool& handled) {
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureRight: SGdata.SetLeftCol(std::min(SGdata.LeftCol() + 4, kHoldingColumns - 1)); return;
    case ui::kGestureLeft: SGdata.SetLeftCol(std::max(SGdata.LeftCol() - 4, 0)); return;
    case ui::kGestureDown: SGdata.SetTopRow(std::min(SGdata.TopRow() + 19, kLastItemRow)); return;
    // A top row of 19 less 19 would be row 0, so anything below 20 goes straight to 1.
    case ui::kGestureUp: SGdata.SetTopRow(SGdata.TopRow() < 20 ? 1 : SGdata.TopRow() - 19); return;
    case ui::kGestureSemiCircleRight: runtime::GrowAboutCentre(*this); return;
    case ui::kGestureSemiCircleLeft: runtime::ShrinkAboutCentre(*this, createdWidth_, createdHeight_); return;
    default: handled = false;
  }
}

void TSiryouDialog::Pgesture1Gesture(int id, bool& handled) {
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureDown: LBsiryou.SetTopIndex(LBsiryou.TopIndex() + 19); return;
    case ui::kGestureUp: LBsiryou.SetTopIndex(std::max(LBsiryou.TopIndex() - 19, 0)); return;
    default: handled = false;
  }
}

// ---- the list -----------------------------------------------------------------

void TSiryouDialog::ClearGridRows() {
  SGdata.BeginUpdate();
  const std::vector<std::u16string> empty(static_cast<size_t>(kHoldingColumns));
  // filledRows_ bounds the work, so a method that writes rows has to set it afterwards; rows
  // beyond it would keep their old text. It is reset only after the loop has used it.
  for (int r = 1; r <= filledRows_; ++r) SGdata.SetRowCells(r, empty);
  SGdata.EndUpdate();
  filledRows_ = 0;
  SetSelectionMarks(0);
  CountMarks();
}

void TSiryouDialog::FillRows(const std::vector<std::u16string>& lines) {
  ClearGridRows();
  SGdata.BeginUpdate();
  int r = 0;
  for (const std::u16string& line : lines) {
    if (r >= kLastItemRow) break;
    ++r;
    std::vector<std::u16string> cells = ValuesOf(line);
    // The line is brought to kProvisionalSlots values before the row number goes in front, so
    // value k, counted from 0, lands in column k + 1; the second resize fits the row to the grid.
    cells.resize(size_t(kProvisionalSlots));
    cells.insert(cells.begin(), text::IntToText(r));
    cells.resize(size_t(kHoldingColumns));
    SGdata.SetRowCells(r, cells);
  }
  SGdata.EndUpdate();
  filledRows_ = r;
  SGdata.SetTopRow(1);
  SGdata.SetRow(1);
}

// Kind 0 empties both number fields, kind 1 keeps the start and empties the end, kind 2 keeps
// both. A field's tag is cleared with its text, because extractions take their range from the
// tags. The tags of Lhani and Lselnum, which carry the page starts, are cleared for every kind.
void TSiryouDialog::ResetHoldingList(int kind) {
  ClearGridRows();
  SGdata.SetTopRow(1);
  Lhani.SetCaption(u"");
  Lhani.SetTag(0);
  Lselnum.SetTag(0);
  Bbefour.SetVisible(false);
  Bnext.SetVisible(false);
  if (kind == 0) {
    Lselnum.SetCaption(u"");
    Estartnum.SetText(u"");
    Estartnum.SetTag(0);
  }
  if (kind == 0 || kind == 1) {
    Eendnum.SetText(u"");
    Eendnum.SetTag(0);
  }
}

// Entering a start number drops the old end, while entering an end number keeps the start. An
// empty entry changes nothing. If the range fails the check, a start entry moves the focus on to
// the end field; if it passes, the extraction runs at once.
void TSiryouDialog::NumberEnter(bool fromStart) {
  ui::Edit& edit = fromStart ? Estartnum : Eendnum;
  const std::u16string t = NormaliseNumberText(edit.Text());
  if (t.empty()) return;
  ResetHoldingList(fromStart ? 1 : 2);
  edit.SetText(t);
  if (CheckNumberRange() != 0) {
    if (fromStart) Eendnum.SetFocus();
    return;
  }
  ExtractHoldingRange(0, Estartnum.Tag(), Eendnum.Tag());
  SGdata.SetTopRow(1);
}

void TSiryouDialog::BsetagainClick() {
  ResetHoldingList(0);
  PselZnum.SetVisible(true);
  Estartnum.SetFocus();
}

void TSiryouDialog::BselectClick() {
  if (CheckNumberRange() != 0) return;
  ExtractHoldingRange(0, Estartnum.Tag(), Eendnum.Tag());
  SGdata.SetTopRow(1);
}

// Both texts are written back to the fields even when the check fails, but the tags are set only
// on success. Callers pass the tags to ExtractHoldingRange, so this has to run first. The siryou::
// prefix is needed because the member of the same name hides the free function.
int TSiryouDialog::CheckNumberRange() {
  std::u16string start = Estartnum.Text(), end = Eendnum.Text();
  int32_t first = 0, last = 0;
  const int rc = siryou::CheckNumberRange(start, end, first, last);
  Estartnum.SetText(start);
  Eendnum.SetText(end);
  if (rc != 0) return -1;
  Estartnum.SetTag(first);
  Lhani.SetTag(first);
  Eendnum.SetTag(last);
  Lselnum.SetTag(last);
  return 0;
}

// A price outside 1 to 3 becomes 0, and excludeWithdrawn is the reverse of the panel's
// extractWithdrawn.
HoldingRun TSiryouDialog::PanelRun() const {
  HoldingRun run;
  run.conditions = HoldingConditionsOf(LBkmlist.Items().Lines(), mode_.matchMode, mode_.includeUnknown ? 1 : 0);
  run.selection = MaterialSelectionOf(mode_);
  run.priceMode = mode_.price >= 1 && mode_.price <= 3 ? mode_.price : 0;
  run.excludeWithdrawn = mode_.extractWithdrawn ? 0 : 1;
  run.boxes = BoxesOf(mode_);
  return run;
}

// Three label tags and conditions_ hold the run. The boxes are not stored; StoredRun takes them
// from mode_ again, so they match only as long as mode_ has not changed since.
void TSiryouDialog::StoreRun(const HoldingRun& run) {
  conditions_ = run.conditions;
  Lbbsiryou.SetTag(run.selection);
  Lbbkakaku.SetTag(run.priceMode);
  Lbbzyoseki.SetTag(run.excludeWithdrawn);
}

HoldingRun TSiryouDialog::StoredRun() const {
  HoldingRun run;
  run.conditions = conditions_;
  run.selection = Lbbsiryou.Tag();
  run.priceMode = Lbbkakaku.Tag();
  run.excludeWithdrawn = Lbbzyoseki.Tag();
  run.boxes = BoxesOf(mode_);
  return run;
}

void TSiryouDialog::PrepareHoldingConditions() {
  // As a range run would now: the codes and texts of every category, the
  // matching rule and unknown values as the panel shows them.
  StoreRun(PanelRun());
  Ptmode.SetVisible(false);
  kari_.clear();
  getbld_.clear();  // its indexes named the lines just emptied
}

// Kind 1 extracts only while CBload is checked, any other kind without that condition.
// PrepareHoldingConditions has to come first: it empties kari_ and stores the run that StoredRun
// reads back.
void TSiryouDialog::ExtractHoldingRange(int kind, int32_t first, int32_t last) {
  if (kind == 1 && !CBload.Checked()) return;
  PrepareHoldingConditions();
  ui::BusyCursor busy(App());
  PBdata.SetPosition(0);
  PBdata.SetVisible(true);
  kari_ = siryou::ExtractHoldingRange(first, last, StoredRun(), [this](int position, int max) {
    PBdata.SetMax(std::max(max, 1));
    PBdata.SetPosition(position);
    PBdata.Repaint();
  });
  Lselnum.SetCaption(text::IntToText(int64_t(kari_.size())));
  if (!kari_.empty()) SortAndShow(1);
  else ClearGridRows(), getbld_.clear();
  PBdata.SetVisible(false);
}

// getbld_ orders the lines of kari_ by index, so it has to be rebuilt whenever kari_ changes. No
// chosen sort item counts as item 0.
void TSiryouDialog::SortAndShow(int32_t start) {
  getbld_ = SortProvisionalOrder(kari_, CBsort.ItemIndex() < 0 ? 0 : CBsort.ItemIndex());
  SortShown(start);
}

void TSiryouDialog::SortShown(int32_t start) {
  shownFrom_ = start;
  ShowPage(ShowProvisionalRange(kari_, getbld_, start, Estartnum.Tag(), Eendnum.Tag()), true);
}

void TSiryouDialog::ShowPage(const ProvisionalPage& page, bool rangeDisplay) {
  FillRows(page.rows);
  if (!rangeDisplay) return;
  Lhani.SetCaption(page.rangeText);
  Bbefour.SetVisible(page.paging);
  Bnext.SetVisible(page.paging);
  // The next and previous page starts live in these tags, which CheckNumberRange fills with the
  // range itself until a page is shown.
  if (page.paging) {
    Lhani.SetTag(page.nextStart);
    Lselnum.SetTag(page.previousStart);
  }
}

void TSiryouDialog::CBsortChange() {
  if (kari_.size() < 2) return;
  Lhani.SetTag(0);
  SortAndShow(0);
}

void TSiryouDialog::BupClick() { SGdata.SetTopRow(std::max(SGdata.TopRow() - 15, 1)); }
void TSiryouDialog::BdownClick() { SGdata.SetTopRow(std::min(SGdata.TopRow() + 15, 985)); }

ui::CellStyle TSiryouDialog::SGdataDrawCell(int col, int row) const {
  (void)col;
  ui::CellStyle s;
  // An empty column 1 means an unused row, which stays unstyled. An even row that is marked gets
  // both the fill and the red text.
  if (row < 1 || SGdata.Cell(1, row).empty()) return s;
  if (row % 2 == 0) s.fill = kEvenRowFill;
  if (Marked(row)) s.text = ui::kRed;
  return s;
}

void TSiryouDialog::SetSelectionMarks(int mode) {
  // Mode 1 marks the rows in use, any other mode clears. Mode 1 reads the grid, so the rows have
  // to be in place first.
  for (int r = 1; r < kHoldingGridRows; ++r) marks_[size_t(r)] = mode == 1 && !SGdata.Cell(1, r).empty();
}

void TSiryouDialog::CountMarks() {
  // marks_ is indexed by grid row, so element 0, the row without an item, is skipped.
  Lsentakusuu.SetCaption(text::IntToText(std::count(marks_.begin() + 1, marks_.end(), true)));
}

// With CBsyuusei checked, the marks are cleared before the clicked row is set, so at most one row
// is marked and Btouroku is enabled for it. Otherwise a click toggles the row and leaves the other
// marks alone.
void TSiryouDialog::SGdataClick() {
  const int row = SGdata.Row();
  if (row < 1 || row >= kHoldingGridRows || SGdata.Cell(1, row).empty()) return;
  if (CBsyuusei.Checked()) SetSelectionMarks(0);
  if (Marked(row)) {
    marks_[size_t(row)] = false;
    Btouroku.SetEnabled(false);
  } else {
    marks_[size_t(row)] = true;
    if (CBsyuusei.Checked()) Btouroku.SetEnabled(true);
  }
  SGdata.Repaint();
  CountMarks();
}

// Switching either way starts without marks, so Btouroku stays disabled until a row is clicked.
void TSiryouDialog::CBsyuuseiClick() {
  Btouroku.SetVisible(CBsyuusei.Checked());
  Btouroku.SetEnabled(false);
  SetSelectionMarks(0);
  SGdata.Repaint();
  CountMarks();
}

void TSiryouDialog::BtourokuClick() {
  const int64_t n = LeadingNumber(SGdata.Cell(1, SGdata.Row()));
  if (n <= 0) {
    App().ShowMessage(kCheckNumber);
    return;
  }
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kProgram, u"edit-record");
  if (!row) return;
  const runtime::LogRecord record{2, u"204", u"201", u"Bibriumメニューコール",
                                  u"bx41ztouroku.exe " + text::IntToText(n) + u"_s"};
  TMainForm& main = Main();
  (void)main.Skeleton().Launch(main, *row, text::IntToText(n), &record);
}

// Shows up to count new arrivals in the holdings grid. The old list is reset only once arrivals
// are known to exist, and after the load, whose ProcessMessages calls let other handlers run in
// between. Sort item 3 is used for the combo, the arrivals and kari_ alike.
void TSiryouDialog::N21Click(int count) {
  ui::BusyCursor busy(App());
  CBsort.SetItemIndex(3);
  App().ShowMessage(u"新着データの表示は、「並べ替え」や▼▲の機能は利用できません。");
  const LoadedNewArrivals loaded = LoadNewArrivals([this](int, int) { App().ProcessMessages(); });
  const ShownNewArrivals shown = ShowNewArrivals(SortNewArrivals(loaded.lines, 3), ShownReversed(3));
  if (shown.count == 0) {
    App().ShowMessage(u"新着データはありません。");
    return;
  }
  ResetHoldingList(2);
  PrepareHoldingConditions();
  HoldingRun run = StoredRun();
  // The panel's material selection is replaced for new arrivals; the rest of the stored run still
  // applies.
  run.selection = kEveryMaterial;
  for (int r = 0; r < count && size_t(r) < shown.grid.size() && !shown.grid[size_t(r)][0].empty(); ++r) {
    const int64_t n = LeadingNumber(shown.grid[size_t(r)][1]);
    if (n > 0 && n <= 999999) (void)AddHoldingItem(int32_t(n), run, kari_);
  }
  Lselnum.SetCaption(text::IntToText(int64_t(kari_.size())));
  if (kari_.empty()) return;
  getbld_ = SortProvisionalOrder(kari_, 3);
  ShowPage(ShowProvisionalAll(kari_, getbld_), false);
}

// Works on the grid rows alone. Rows and marks are copied out first because ClearGridRows wipes
// both; marks_ counts from row 1 and is shifted to match rows, which counts from 0. Seven rows
// left between numbers 12 and 40 give the caption 12-40(7).
void TSiryouDialog::BdelKariClick() {
  std::vector<std::vector<std::u16string>> rows;
  for (int r = 1; r <= filledRows_ && !SGdata.Cell(1, r).empty(); ++r) rows.push_back(SGdata.RowCells(r));
  std::vector<bool> marks(marks_.begin() + 1, marks_.begin() + 1 + std::ptrdiff_t(rows.size()));
  RemoveMarkedRows(rows, marks);
  ClearGridRows();
  SGdata.BeginUpdate();
  for (size_t r = 0; r < rows.size(); ++r) SGdata.SetRowCells(int(r) + 1, rows[r]);
  SGdata.EndUpdate();
  filledRows_ = int(rows.size());
  Lselnum.SetCaption(text::IntToText(filledRows_));
  Lhani.SetCaption(rows.empty() ? std::u16string()
                                : text::IntToText(LeadingNumber(rows.front()[1])) + u"-" +
                                      text::IntToText(LeadingNumber(rows.back()[1])) + u"(" + text::IntToText(filledRows_) + u")");
  SGdata.Repaint();
}

void TSiryouDialog::BdelAllKariClick() {
  ResetHoldingList(0);
  PselZnum.SetVisible(true);
  Estartnum.SetFocus();
}

// ---- the extraction mode panel ---------------------------------------------------

void TSiryouDialog::ShowMode() {
  // Stays true through the SetChecked calls, so a handler run by them can tell this redraw from a
  // person's click.
  showingMode_ = true;
  CBasiryou.SetChecked(mode_.all);
  CBtsiryou.SetChecked(mode_.book);
  CBvsiryou.SetChecked(mode_.av);
  CBzsiryou.SetChecked(mode_.magazine);
  ui::RadioButton* prices[] = {&RBtprice, &RBkprice, &RBzprice, &RBspace};
  for (int i = 0; i < 4; ++i) prices[i]->SetChecked(mode_.price == i);
  (mode_.extractWithdrawn ? RBzyosekiok : RBzyosekino).SetChecked(true);
  ui::RadioButton* matches[] = {&RBcode, &RBname, &RBboth};
  // Clamped because it indexes an array of three: 5 would pick RBboth.
  matches[std::clamp(mode_.matchMode, 0, 2)]->SetChecked(true);
  CBload.SetChecked(mode_.reextract);
  CBhumei.SetChecked(mode_.includeUnknown);
  showingMode_ = false;
}

void TSiryouDialog::BselmodesaveClick() {
  if (SaveExtractionMode(mode_) != 0) {
    // The panel keeps its state; nothing is logged or extracted.
    App().ShowMessage(fs::WithWriteFailure(kModeNotSaved, kExtractionModeFile));
    return;
  }
  App().ShowMessage(kModeSaved);
  Main().Skeleton().Services().log.WriteLog({0, u"201", u"061", u"抽出モード設定変更", u"資料一覧"});
  // Without a number range there is nothing to extract again.
  if (CBload.Checked() && Estartnum.Tag() > 0) ExtractHoldingRange(0, Estartnum.Tag(), Eendnum.Tag());
}

// Kind 1 makes the extraction depend on CBload. The panel is hidden here as well, because the
// extraction hides it only when it runs.
void TSiryouDialog::Label33Click() {
  if (Estartnum.Tag() > 0) ExtractHoldingRange(1, Estartnum.Tag(), Eendnum.Tag());
  Ptmode.SetVisible(false);
}

// Shows one of two inputs, the range panel or the combo, and hides the other. Old items are
// cleared first so that none of another category remain, and when the code table cannot be loaded
// neither input stays visible.
void TSiryouDialog::CBkmotherClick() {
  const int category = CBkmother.ItemIndex();
  CBkmnaiyou.ClearItems();
  if (category < 0) return;
  if (IsRangeCategory(category)) {
    Ekmstart.SetText(u"");
    Ekmend.SetText(u"");
    CBkmnaiyou.SetVisible(false);
    Pkmhani.SetVisible(true);
    Ekmstart.SetFocus();
    return;
  }
  std::vector<std::u16string> items;
  Pkmhani.SetVisible(false);
  if (ConditionItemsOf(category, items) != 0) {
    CBkmnaiyou.SetVisible(false);
    App().ShowMessage(kMissingCodeTable);
    return;
  }
  CBkmnaiyou.SetItems(std::move(items));
  CBkmnaiyou.SetVisible(true);
}

// The chosen text goes to the list with its category, then the combo is hidden until a category is
// picked again. A cleared combo adds nothing.
void TSiryouDialog::CBkmnaiyouClick() {
  if (CBkmnaiyou.ItemIndex() < 0) return;
  LBkmlist.AddItem(ConditionLineOf(CBkmother.ItemIndex(), CBkmnaiyou.Text()));
  CBkmnaiyou.SetVisible(false);
  LBkmlist.SetTopIndex(std::max(LBkmlist.Count() - 1, 0));
  Bkmdel.SetEnabled(true);
}

void TSiryouDialog::BhaniaddClick() {
  LBkmlist.AddItem(RangeLineOf(CBkmother.ItemIndex(), Ekmstart.Text(), Ekmend.Text()));
  Pkmhani.SetVisible(false);
  LBkmlist.SetTopIndex(std::max(LBkmlist.Count() - 1, 0));
  Bkmdel.SetEnabled(true);
}

void TSiryouDialog::BkmdelClick() {
  const std::vector<int> selected = LBkmlist.SelectedIndexes();
  if (selected.empty()) {
    if (App().MessageBox(u"設定値を全て削除します。よろしいか?", u"削除の確認", ui::Buttons::kYesNo,
                         ui::Icon::kQuestion) != ui::Answer::kYes)
      return;
    LBkmlist.ClearItems();
  } else {
    if (App().MessageBox(u"選択した設定値を削除します。よろしいか?", u"削除の確認", ui::Buttons::kYesNo,
                         ui::Icon::kQuestion) != ui::Answer::kYes)
      return;
    // Deleting from the back keeps the remaining indexes valid: with 1 and 3 selected, removing 1
    // first would move 3 to 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) LBkmlist.DeleteItem(*it);
  }
  if (LBkmlist.Count() == 0) Bkmdel.SetEnabled(false);
}

}  // namespace catalogue::siryou
