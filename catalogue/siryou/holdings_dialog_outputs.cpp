// The holdings-list dialog's output items, output list and search panel,
// and its menus: the handlers read the controls and hand plain values to
// holdings_output.h and index_lookup.h.
#include "catalogue/siryou/holdings_dialog.h"

#include <algorithm>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/catalogue_output.h"
#include "catalogue/siryou/index_lookup.h"
#include "catalogue/siryou/main_form.h"
#include "platform/fs/durability.h"
#include "platform/shell/open.h"
#include "platform/text/search.h"
#include "platform/ui/application.h"
#include "runtime/web/build_check.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/frame/launch.h"
#include "runtime/prints/print_output.h"
#include "runtime/prints/print_start.h"
#include "runtime/records/record_state.h"

namespace catalogue::siryou {
namespace {

// A sort mark is one extra letter in front of a chosen item, A for ascending and D for descending,
// so stripping it is always substr(1).
bool SortMarked(std::u16string_view item) { return !item.empty() && (item[0] == u'A' || item[0] == u'D'); }

}  // namespace

// ---- the output items -------------------------------------------------------------

void TSiryouDialog::LBkoumokuClick() {
  const std::u16string item = LBkoumoku.Item(LBkoumoku.ItemIndex());
  // Items that can be chosen have a comma as their third character; a click on a line of another
  // form adds nothing. The same item can be added twice, as no check for duplicates is made.
  if (item.size() < 3 || item[2] != u',') return;
  if (LBoutkm.Count() >= kMaxOutputItems) {
    App().ShowMessage(kTooManyOutputItems);
    return;
  }
  LBoutkm.AddItem(item);
}

void TSiryouDialog::LBoutkmClick() {
  Boutdel.SetEnabled(true);
  BsortO.SetEnabled(true);
}

void TSiryouDialog::BoutdelClick() {
  if (LBoutkm.ItemIndex() >= 0) LBoutkm.DeleteItem(LBoutkm.ItemIndex());
  // The deletion leaves nothing chosen to act on, so both buttons wait for the next click in
  // LBoutkm to enable them again.
  Boutdel.SetEnabled(false);
  BsortO.SetEnabled(false);
}

// Swaps the chosen item with the one `step` places away and moves the selection along, so repeated
// clicks keep carrying the same item. With item 0 chosen and a step of -1, j is -1 and nothing
// happens.
void TSiryouDialog::MoveChosen(int step) {
  const int i = LBoutkm.ItemIndex();
  const int j = i + step;
  if (i < 0 || j < 0 || j >= LBoutkm.Count()) return;
  LBoutkm.Exchange(i, j);
  LBoutkm.SetItemIndex(j);
}

void TSiryouDialog::BoutdelallClick() {
  // Puts the default items back rather than leaving the list empty.
  LBoutkm.SetItems(DefaultOutputItems());
  Boutdel.SetEnabled(false);
  BsortO.SetEnabled(false);
}

void TSiryouDialog::BsortOClick() {
  const int at = LBoutkm.ItemIndex();
  if (at < 0) return;
  // Old marks come off first, so that one item at most carries a mark and the chosen item is read
  // below without its own. Otherwise a second click would put a new letter before the old one.
  for (int j = 0; j < LBoutkm.Count(); ++j)
    if (SortMarked(LBoutkm.Item(j))) LBoutkm.SetItem(j, LBoutkm.Item(j).substr(1));
  const bool descending = RBsortOd.Checked();
  const std::u16string item = LBoutkm.Item(at);
  LBoutkm.SetItem(at, (descending ? u"D" : u"A") + item);
  // The sort column is the item's position in LBoutkm at this moment, and the caption text uses
  // the item without its mark.
  columns_.sortColumn = at;
  columns_.descending = descending;
  columns_.sortText = item + (descending ? u"/降順" : u"/昇順");
  ShowColumns();
  Boutdel.SetEnabled(false);
  BsortO.SetEnabled(false);
}

void TSiryouDialog::BsortOcanClick() {
  for (int j = 0; j < LBoutkm.Count(); ++j)
    if (SortMarked(LBoutkm.Item(j))) LBoutkm.SetItem(j, LBoutkm.Item(j).substr(1));
  // Just the captions are refreshed here; lines already in LBsiryou keep their order until the
  // list is built again.
  columns_.sortColumn = 0;
  columns_.sortText = kNoSortText;
  ShowColumns();
}

void TSiryouDialog::SortDirectionClick(bool descending) {
  // SetupOutputColumns holds showingMode_ while it checks a radio button itself, so that change is
  // not taken for the user's choice.
  if (showingMode_) return;
  columns_.descending = descending;
  // The text starts as unsorted and is replaced below if a marked item is found; without one,
  // sortColumn keeps its value.
  columns_.sortText = kNoSortText;
  for (int j = 0; j < LBoutkm.Count(); ++j) {
    std::u16string item = LBoutkm.Item(j);
    if (!SortMarked(item)) continue;
    // The mark is overwritten in place, so the item keeps its length: "A" plus the item becomes
    // "D" plus the item.
    item[0] = descending ? u'D' : u'A';
    LBoutkm.SetItem(j, item);
    columns_.sortColumn = j;
    columns_.sortText = item.substr(1) + (descending ? u"/降順" : u"/昇順");
  }
  ShowColumns();
  // Fewer than two taken lines have no order to change, so the list is not rebuilt for them.
  if (kariO_.size() > 1 && BuildOutputList() == 0) ShowOutputCount();
}

void TSiryouDialog::ShowColumns() {
  LsortO.SetCaption(columns_.sortText);
  LsortO2.SetCaption(columns_.sortText);
}

// Applies the chosen items to columns_. With `confirm` the user is told of an empty choice and
// asked before the reset; without it the call is silent. An empty choice opens Pomode in both
// cases. A false result leaves columns_ and kariO_ untouched.
bool TSiryouDialog::SetupOutputColumns(bool confirm) {
  const std::vector<std::u16string> chosen = ChosenItems();
  if (chosen.empty()) {
    if (confirm) App().ShowMessage(kNoOutputItemsChosen);
    Pomode.SetVisible(true);
    return false;
  }
  if (confirm && App().MessageBox(kOutputResetQuestion, u"出力初期化の確認", ui::Buttons::kYesNo,
                                  ui::Icon::kQuestion) != ui::Answer::kYes)
    return false;
  // The old columns are kept to tell whether the lines in kariO_ still fit the new ones.
  const OutputColumns before = columns_;
  columns_.descending = RBsortOd.Checked();
  (void)siryou::SetupOutputColumns(chosen, columns_);
  // Taken lines hold the values of the columns they were taken with.
  if (before.count != columns_.count || before.table != columns_.table) kariO_.clear();
  // The direction is read from the buttons before the setup and written back after it, so the
  // buttons agree with whatever columns_ ends up holding.
  showingMode_ = true;
  (columns_.descending ? RBsortOd : RBsortOa).SetChecked(true);
  showingMode_ = false;
  ShowColumns();
  // Only the heading is shown at this point, even when kariO_ still has lines; BoutmodeOKClick and
  // TakeRows bring them back through ShowOutputList.
  LBsiryou.SetItems(std::vector<std::u16string>{columns_.heading});
  ShowOutputCount();
  return true;
}

// Row 0 of LBsiryou is the heading, which the file and print writers get through columns_ instead,
// so it is dropped here.
std::vector<std::u16string> TSiryouDialog::Output() const {
  std::vector<std::u16string> lines = LBsiryou.Items().Lines();
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// Rebuilds LBsiryou from kariO_ under the current columns. On failure it shows a message, returns
// -1 and leaves the displayed list as it was.
int TSiryouDialog::BuildOutputList() {
  std::vector<std::u16string> output;
  if (siryou::BuildOutputList(kariO_, columns_, output) != 0) {
    App().ShowMessage(kNoOutputItems);
    return -1;
  }
  output.insert(output.begin(), columns_.heading);
  LBsiryou.SetItems(std::move(output));
  return 0;
}

void TSiryouDialog::ShowOutputList() {
  if (BuildOutputList() == 0) ShowOutputCount();
}

// The heading is not counted: 4 rows give 3. An empty list gives 0 rather than -1.
void TSiryouDialog::ShowOutputCount() { Loutnum.SetCaption(text::IntToText(std::max(LBsiryou.Count() - 1, 0))); }

void TSiryouDialog::BoutmodeOKClick() {
  if (!SetupOutputColumns(true)) return;
  Pomode.SetVisible(false);
  ShowOutputList();
}

void TSiryouDialog::BoutmodesaveClick() {
  // Stores the choice without applying it: columns_ and the taken lines stay as they are until
  // BoutmodeOKClick or the next take.
  if (SaveOutputItems(ChosenItems()) != 0) {
    App().ShowMessage(fs::WithWriteFailure(kItemsNotSaved, kOutputItemsFile));
    return;
  }
  App().ShowMessage(kItemsSaved);
  Main().Skeleton().Services().log.WriteLog({0, u"202", u"062", u"出力モード変更", u"資料一覧"});
  Pomode.SetVisible(false);
}

void TSiryouDialog::TakeRows(bool all) {
  // The columns are set up before each take, so the lines are cut by the items chosen now. Lines
  // taken earlier stay unless the columns changed.
  if (!SetupOutputColumns(false)) {
    App().ShowMessage(kNoOutputItems);
    return;
  }
  // Grid rows count from 1, and the first row with an empty column 1 ends a page that is not full.
  for (int r = 1; r <= kHoldingPageRows && !SGdata.Cell(1, r).empty(); ++r) {
    if (!all && !Marked(r)) continue;
    std::u16string line;
    // Joins the cells into the same layout FilterHoldingRecord writes: each slot from 1 on,
    // followed by a comma.
    for (int c = 1; c <= kProvisionalSlots; ++c) line += SGdata.Cell(c, r) + u",";
    kariO_.push_back(OutputLineOf(line, columns_, all));
  }
  // The marks are reset after the take, so pressing again does not add the same rows a second
  // time.
  SetSelectionMarks(0);
  SGdata.Repaint();
  CountMarks();
  ShowOutputList();
}

void TSiryouDialog::LdelselOClick() {
  // Lines are removed from kariO_ by their text, as the displayed order can differ from the order
  // of taking. LBsiryou itself is not changed in the loop, so the selected indexes stay valid; row
  // 0, the heading, is skipped.
  for (int i : LBsiryou.SelectedIndexes())
    if (i > 0) (void)DeleteOutputLine(kariO_, LBsiryou.Item(i));
  if (kariO_.empty()) LBsiryou.SetItems(std::vector<std::u16string>{columns_.heading});
  else (void)BuildOutputList();
  ShowOutputCount();
}

void TSiryouDialog::LdelallOClick() {
  kariO_.clear();
  LBsiryou.SetItems(std::vector<std::u16string>{columns_.heading});
  ShowOutputCount();
}

void TSiryouDialog::BfileClick() {
  ui::SaveDialog& sd = Main().SDfile;
  sd.SetFilter(std::u16string(kSaveFilter));
  sd.SetFilterIndex(2);
  sd.SetDefaultExt(u"csv");
  sd.SetFileName(u"");
  if (!sd.Execute()) return;
  const std::u16string path = sd.FileName();
  TMainForm& main = Main();
  const HoldingsListHead head{CBpreview.Checked(), main.State().TodayText, main.Lschoolname.Caption()};
  int rc = 0;
  {
    // The inner block ends the busy cursor before a message box opens.
    ui::BusyCursor busy(App());
    rc = WriteHoldingsList(kHoldingsFile, path, columns_, Output(), head, main.Skeleton().Services().log);
  }
  // -1 means there were no lines to write; other negative codes are reported as a failed write,
  // with the path and the code.
  if (rc == -1) App().ShowMessage(u"出力するデータがありません！ ercode=-1");
  else if (rc < 0) App().ShowMessage(fs::WithWriteFailure(u"ファイルを出力できませんでした！ ercode=" + text::IntToText(rc), path));
  else App().ShowMessage(path + std::u16string(runtime::kSavedSuffix));
}

void TSiryouDialog::BprintClick() {
  TMainForm& main = Main();
  const runtime::OperationLog& log = main.Skeleton().Services().log;
  // Logged before the wait for a turn, so a print that is given up there is in the log too.
  log.WriteLog({0, u"203", u"006", u"資料一覧印刷", u""});
  const HoldingsListHead head{CBpreview.Checked(), main.State().TodayText, main.Lschoolname.Caption()};
  if (runtime::AwaitPrintTurn(App(), kCatalogueTemplateBase) != 0) return;
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    rc = WriteHoldingsList(kHoldingsPrintData, kCataloguePrintData, columns_, Output(), head, log);
  }
  // The result is handed on unchecked, so FinishPrint is also called after a failed write.
  runtime::FinishPrint(App(), rc, kCataloguePrintMessage, main.Lsyspath.Caption(), kCatalogueTemplateBase,
                       main.Skeleton().Values().SpreadsheetKind);
}

void TSiryouDialog::LfpdownloadClick() { Main().N24Click(); }

// ---- the search panel ----------------------------------------------------------------

void TSiryouDialog::N8Click() {
  if (Pzkensaku.Visible()) {
    Pzkensaku.SetVisible(false);
    return;
  }
  // Opening the panel starts with no candidates; closing it leaves them in place until then.
  CLBkensakudata.ClearItems();
  Pzkensaku.SetVisible(true);
  Eznum.SetFocus();
}

void TSiryouDialog::AddCandidateOf(std::u16string_view typed) {
  const int64_t n = LeadingNumber(typed);
  // The range is tested before the number is narrowed to 32 bits, and 999999 is the largest that
  // fits the six-digit form.
  if (n <= 0 || n > 999999 || runtime::GetRecordState(int32_t(n)) != 1) {
    App().ShowMessage(kNoBibData);
    return;
  }
  runtime::RecordMemo bib;
  if (runtime::ReadBibRecord(int32_t(n), bib, runtime::kCatalogueBibRead) != 0) return;
  CLBkensakudata.AddItem(HoldingCandidateOf(int32_t(n), Main().State().PriceMode));
}

void TSiryouDialog::EkensakukeyExit() {
  std::vector<std::u16string> candidates = CLBkensakudata.Items().Lines();
  const size_t before = candidates.size();
  ui::BusyCursor busy(App());
  (void)SearchIndexTree(Ekensakukey.Text(), LookupTarget::kHoldingsList, candidates);
  CLBkensakudata.BeginUpdate();
  for (size_t i = before; i < candidates.size(); ++i) CLBkensakudata.AddItem(std::move(candidates[i]));
  CLBkensakudata.EndUpdate();
}

void TSiryouDialog::LkensakudataresetClick() {
  // Runs backwards so that a deletion does not shift rows still to be visited.
  for (int i = CLBkensakudata.Count() - 1; i >= 0; --i)
    if (CLBkensakudata.Checked(i)) CLBkensakudata.DeleteItem(i);
}

void TSiryouDialog::BznumtuikaClick(bool all) {
  if (CLBkensakudata.Count() == 0) {
    App().ShowMessage(kNoCandidates);
    Eznum.SetFocus();
    return;
  }
  ui::BusyCursor busy(App());
  // An empty grid starts a new provisional list; a filled one is added to
  // under the conditions of its run.
  const bool fresh = SGdata.Cell(0, 1).empty();
  if (fresh) {
    PrepareHoldingConditions();
    // A list of single items has no number range: every one of them shows.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Estartnum, &Eendnum, &Lhani, &Lselnum}) c->SetTag(0);
  }
  // Taken after a new list has had its conditions prepared, and used unchanged for all the
  // candidates of this click.
  const HoldingRun run = StoredRun();
  // Backwards because handled rows are deleted on the way. A handled candidate leaves the list
  // even if its number is out of range or AddHoldingItem refuses it.
  for (int i = CLBkensakudata.Count() - 1; i >= 0; --i) {
    if (!all && !CLBkensakudata.Checked(i)) continue;
    const int64_t n = LeadingNumber(CLBkensakudata.Item(i));
    if (n > 0 && n <= 999999) (void)AddHoldingItem(int32_t(n), run, kari_);
    CLBkensakudata.DeleteItem(i);
  }
  Lselnum.SetCaption(text::IntToText(int64_t(kari_.size())));
  // Additions to a shown list keep its page.
  if (!kari_.empty()) SortAndShow(fresh ? 1 : shownFrom_);
  (Pzkensaku.Tag() == 1 ? Ekensakukey : Eznum).SetText(u"");
}

// ---- menus -------------------------------------------------------------------------------

void TSiryouDialog::N3Click() {
  // The cast relies on the form found under this name being a THelpDialog; if none is found, the
  // click does nothing.
  auto* help = static_cast<THelpDialog*>(App().FindForm(u"THelpDialog"));
  if (!help) return;
  help->ShowPage(kExtractPage);
  help->ShowModal();
}

void TSiryouDialog::WEB1Click() {
  const std::u16string address = runtime::WebServerBase() + u"/Manual41/bx41siryou.pdf";
  if (shell::Open(address, u"Open") != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + address);
}

}  // namespace catalogue::siryou
