/*
 * Builds the window in which the new-arrivals list is edited and ties its controls to the list
 * functions. Data runs one way: the file is loaded into loaded_, its lines are sorted into
 * sorted_, and ShowSorted turns them into grid_, which DrawGrid copies to the screen. Deletions
 * and additions change grid_ alone, so sorting again or undoing rebuilds it and drops them. Saving
 * writes grid_ checked against loaded_, then loads again so that both agree with the file.
 * ShowSorted takes its direction from the sort box, so a handler that wants a fixed order sets the
 * box first.
 */
#include "catalogue/siryou/new_arrivals_dialog.h"

#include <algorithm>

#include "catalogue/siryou/index_lookup.h"
#include "catalogue/siryou/main_form.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "runtime/frame/form_resize.h"

namespace catalogue::siryou {
namespace {

// One width for each grid column. The first seven also place the headings above the grid, so a
// change here moves both.
constexpr int32_t kArrivalWidths[kNewArrivalColumns] = {48, 70, 250, 150, 70, 70, 96, 64,
                                                       64, 64, 64, 64, 64, 64, 64, 64};
// Headings for columns 0 to 6 only; the columns from 7 on have none.
constexpr std::u16string_view kArrivalHeadings[] = {u"番号：", u"登録番号：", u"書名：", u"シリーズ：",
                                             u"分類：", u"出版年：", u"受入年月日："};
// The place of an item is the mode given to SortNewArrivals, and the odd places are the reversed
// orders of ShownReversed. Items may therefore not be moved: 0 is used by the duplicate removal
// and 3 by the loads and the limit on the count.
constexpr std::u16string_view kSortItems[] = {u"登録番号・昇順",   u"登録番号・降順", u"受入年月日・古い順",
                                              u"受入年月日・新しい順", u"出版年・古い順", u"出版年・新しい順",
                                              u"分類番号・昇順",   u"分類番号・降順"};

using ui::Place;

// The cast is unchecked: the application's main form has to be a TMainForm.
TMainForm& Main(ui::Application& app) { return static_cast<TMainForm&>(*app.MainForm()); }

}  // namespace

TNbookDialog::TNbookDialog(ui::Application& app) : ui::Form(app, u"TNbookDialog") {
  SetCaption(u"新着データ編集");
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(80, 40, 976, 640);
  SetClientSize(960, 600);

  Place(LnbooknumCaption, u"現在の新着件数：", 8, 12, 110, 18);
  Place(Lnbooknum, u"", 120, 12, 60, 18);
  CBsort.SetStyle(ui::ComboStyle::kDropDownList);
  CBsort.SetBounds(190, 8, 200, 24);
  CBsort.SetItems(std::vector<std::u16string>(std::begin(kSortItems), std::end(kSortItems)));
  // Chosen before OnChange is set, so the first choice cannot run CBsortChange while nothing is
  // loaded.
  CBsort.SetItemIndex(3);
  CBsort.OnChange = [this] { CBsortChange(); };
  ui::PlaceLink(Ltuika, u"新着データ追加パネルを表示", 410, 12, 190, 18);
  Ltuika.OnClick = [this] {
    Pzkensaku.SetVisible(true);
    Eznum.SetFocus();
  };
  ui::PlaceLink(Lconvert, u"V3形式の新着データをインポート", 620, 12, 220, 18);
  Lconvert.SetVisible(false);
  Lconvert.OnClick = [this] { Pconvert.SetVisible(true); };

  // Starts 2 to the right of the grid's left edge and steps by the column width plus 1 for the
  // grid line: the first three headings stand at 10, 59 and 130.
  int x = 10;
  for (size_t c = 0; c < std::size(kArrivalHeadings); ++c) {
    headings.push_back(std::make_unique<ui::Label>(this, u"Lheading" + text::IntToText(int64_t(c))));
    Place(*headings.back(), kArrivalHeadings[c], x, 40, kArrivalWidths[c] - 2, 18);
    x += kArrivalWidths[c] + 1;
  }
  SGnbook.SetBounds(8, 60, 800, 400);
  SGnbook.SetColCount(kNewArrivalColumns);
  SGnbook.SetRowCount(kNewArrivalGridRows);
  // With no fixed rows a row of the control has the same index in grid_, which SGnbookClick relies
  // on.
  SGnbook.SetFixedRows(0);
  SGnbook.SetFixedCols(0);
  SGnbook.SetRowSelect(true);
  SGnbook.SetDefaultRowHeight(18);
  for (int c = 0; c < kNewArrivalColumns; ++c) SGnbook.SetColWidth(c, kArrivalWidths[c]);
  SGnbook.SetHint(u"不要な新着データを削除する場合は、グリッドのデータをクリックして下さい。");
  SGnbook.OnClick = [this] { SGnbookClick(); };
  // grid_ gets its rows at the first activation, which always loads.

  Place(Bup, u"↑", 820, 60, 40, 32);
  Bup.OnClick = [this] { BupClick(); };
  Place(Bdown, u"↓", 866, 60, 40, 32);
  Bdown.OnClick = [this] { BdownClick(); };
  Place(Bdelsel, u"選択データ削除", 820, 110, 132, 28);
  Bdelsel.SetHint(u"選択したデータ（*付き）を削除して空白行にします。");
  Bdelsel.OnClick = [this] { BdelselClick(); };
  Place(Bdelall, u"全て削除", 820, 146, 132, 28);
  Bdelall.SetHint(u"全てのデータを空白行にします。");
  Bdelall.OnClick = [this] { BdelallClick(); };
  Place(BdelDupri, u"重複除去", 820, 182, 132, 28);
  BdelDupri.SetHint(u"データを登録番号順に並べ替え、重複しているデータを空白行にします。");
  BdelDupri.OnClick = [this] { BdelDupriClick(); };
  CBnbooknum.SetStyle(ui::ComboStyle::kDropDownList);
  CBnbooknum.SetBounds(820, 232, 132, 24);
  CBnbooknum.SetItems(std::vector<std::u16string>{u"100", u"200", u"300", u"500", u"1000", u"2000", u"3000", u"5000"});
  // Item 7 is 5000, the most rows a save records.
  CBnbooknum.SetItemIndex(7);
  CBnbooknum.SetHint(u"調整する新着数を指定します。");
  CBnbooknum.OnChange = [this] { BdelOverNum.SetEnabled(true); };
  Place(BdelOverNum, u"新着数変更", 820, 262, 132, 28);
  // Stays off until another number is chosen in CBnbooknum, and goes off again after each use.
  BdelOverNum.SetEnabled(false);
  BdelOverNum.OnClick = [this] { BdelOverNumClick(); };
  Place(Bsavenbook, u"変更を保存", 820, 340, 132, 36);
  Bsavenbook.SetHint(u"削除データ（空白データ）を除去して、新着データを保存します。");
  // Changed turns it on after an edit; a successful save turns it off.
  Bsavenbook.SetEnabled(false);
  Bsavenbook.OnClick = [this] { BsavenbookClick(); };
  Place(BBclose, u"閉じる", 820, 424, 132, 36);
  BBclose.SetModalResult(ui::kMrClose);

  Place(Lnote1, u"変更を保存すると、新着データは現在の並び順で、最大5000件まで記録されます。", 8, 468, 800, 18);
  Lnote1.SetFontColor(ui::kRed);
  Place(Lnote2, u"5000件を超える新着データは表示できません。", 8, 490, 800, 18);
  Lnote2.SetFontColor(ui::kRed);
  ui::PlaceLink(Ldelcan, u"変更を保存する前なら、このリンクをクリックすると削除を取り消すことができます。", 8, 520, 800, 18);
  Ldelcan.OnClick = [this] { LdelcanClick(); };

  Place(Pnbookload, u"新着データを読込中です・・・", 260, 220, 360, 60);
  Pnbookload.SetVisible(false);

  // The add panel floats over the right of the grid.
  Pzkensaku.SetBounds(300, 62, 520, 500);
  Pzkensaku.SetVisible(false);
  Place(LzkensakuCaption, u"新着データ追加", 10, 8, 200, 18);
  LzkensakuCaption.SetFontBold(true);
  Place(LznumCaption, u"登録番号：", 10, 40, 80, 18);
  Eznum.SetBounds(92, 36, 120, 24);
  Eznum.SetImeMode(ui::ImeMode::kOff);
  Eznum.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    // The key comes by reference; set to 0, Enter is used up here and is not typed into the field.
    key = 0;
    EznumEnter();
  };
  Place(Bznumreset, u"リセット", 220, 34, 70, 28);
  Bznumreset.OnClick = [this] {
    Eznum.SetText(u"");
    Eznum.SetFocus();
  };
  Place(LkensakukeyCaption, u"キーワード：", 10, 74, 80, 18);
  Ekensakukey.SetBounds(92, 70, 260, 24);
  Ekensakukey.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    EkensakukeyEnter();
  };
  Place(Bkensakureset, u"リセット", 360, 68, 70, 28);
  Bkensakureset.OnClick = [this] {
    Ekensakukey.SetText(u"");
    Ekensakukey.SetFocus();
  };
  Place(LkensakuHint, u"書名・シリーズ・著者・件名・分類・ISBN等で検索できます。", 10, 102, 500, 18);
  LBkensakudata.SetBounds(10, 124, 500, 256);
  LBkensakudata.SetMultiSelect(true);
  Place(Bznumtuika, u"全てリストに追加", 10, 390, 150, 30);
  Bznumtuika.SetHint(u"リストのデータを、全て新着データに追加します。（重複の検査はしません。）");
  // Both buttons share TakeCandidates; the argument tells the whole list from the selected lines.
  Bznumtuika.OnClick = [this] { TakeCandidates(true); };
  Place(BselkensakuADD, u"選択データを追加", 168, 390, 150, 30);
  BselkensakuADD.SetHint(u"選択したリストのデータを、新着データに追加します。（重複の検査はしません。）");
  BselkensakuADD.OnClick = [this] { TakeCandidates(false); };
  ui::PlaceLink(Lresetall, u"全て取り消し", 330, 396, 80, 18);
  // Empties only the candidate list. Lines already taken into the grid stay there.
  Lresetall.OnClick = [this] { LBkensakudata.ClearItems(); };
  ui::PlaceLink(Lkensakudatareset, u"選択を取り消し", 420, 396, 90, 18);
  Lkensakudatareset.OnClick = [this] { LkensakudataresetClick(); };
  Place(LzkensakuNote, u"追加を反映するには、このペネルを閉じて＜変更を保存＞をクリックして下さい。", 10, 432, 500, 18);
  LzkensakuNote.SetFontColor(ui::kRed);
  ui::PlaceLink(Lzkenclose, u"このパネルを閉じる", 380, 468, 130, 18);
  Lzkenclose.OnClick = [this] { Pzkensaku.SetVisible(false); };

  Pconvert.SetBounds(200, 150, 560, 210);
  Pconvert.SetVisible(false);
  Place(LconvertCaption, u"V3形式新着データインポート", 10, 8, 300, 18);
  LconvertCaption.SetFontBold(true);
  Place(Bconvertfile, u"V3形式新着ファイルを指定", 10, 36, 200, 30);
  Bconvertfile.OnClick = [this] { BconvertfileClick(); };
  Econvertfile.SetBounds(220, 40, 330, 24);
  Econvertfile.SetReadOnly(true);
  Place(Bconvertexe, u"インポート開始", 10, 76, 140, 30);
  // Turned on once a file has been picked, so the import does not start with an empty path.
  Bconvertexe.SetEnabled(false);
  Bconvertexe.OnClick = [this] { BconvertexeClick(); };
  Place(Bconvertcan, u"中止", 160, 76, 90, 30);
  Bconvertcan.SetEnabled(false);
  Bconvertcan.OnClick = [this] { BconvertcanClick(); };
  Place(LconvertText,
        u"V3の新着データは、BIBGYOフォルダー内に、ファイル名「新着」で保存されています。"
        u"V3形式のデータが別のコンピュータにある場合は、USBメモリー等でコピーして作業を行って下さい。",
        10, 118, 540, 50);
  LconvertText.SetWordWrap(true);
  ui::PlaceLink(Label13, u"このパネルを閉じる", 420, 180, 130, 18);
  Label13.OnClick = [this] { Pconvert.SetVisible(false); };
}

void TNbookDialog::FormCreate() {
  // The size at creation, handed to the shrink gesture together with the form.
  createdWidth_ = Width(), createdHeight_ = Height();
  // The grid follows the window's size by its row of the grid family, from
  // the column widths it has now.
  designColumns_.clear();
  // Filled once, before any resize, so each rescale is given these widths and not the ones an
  // earlier resize left.
  for (int c = 0; c < kNewArrivalColumns; ++c) designColumns_.push_back(SGnbook.ColWidth(c));
  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    runtime::RescaleGrid(SGnbook, u"bx41siryou", u"TNbookDialog", fx, fy, designColumns_);
  };
  // Only reads the stored placement into window_; FormActivate applies it, and only when the
  // program is set to remember windows.
  runtime::ReadWindowState(kNewArrivalWindowFile, {Left(), Top(), Width(), Height()}, Main(App()).Skeleton().Screen(),
                           window_);
}

void TNbookDialog::FormActivate() {
  if (Main(App()).Skeleton().RememberWindow()) {
    const runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
  // Keeps the list, with its unsaved edits, when the window becomes active again. It loads when
  // the caption is still empty (the first time), when it shows 0, or when a stale save asked for
  // it.
  if (!reloadOnActivate_ && !Lnbooknum.Caption().empty() && Lnbooknum.Caption() != u"0") return;
  reloadOnActivate_ = false;
  ui::BusyCursor busy(App());
  // LoadAndShow sorts by its argument but ShowSorted reads the direction from the box, so the box
  // has to be at 3 before the call.
  CBsort.SetItemIndex(3);
  LoadAndShow(3);
}

void TNbookDialog::FormCloseQuery(bool& canClose) {
  (void)canClose;
  // canClose is left as it came, so this handler does not hold up the closing; it only stores the
  // placement.
  runtime::WriteWindowState(kNewArrivalWindowFile, true, true, {Left(), Top(), Width(), Height()},
                            Main(App()).Skeleton().Screen(), window_);
}

void TNbookDialog::FormGesture(int id, bool& handled) {
  // Taken by default; the last case hands an unknown gesture back.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureUp: BupClick(); return;
    case ui::kGestureDown: BdownClick(); return;
    case ui::kGestureSemiCircleRight: runtime::GrowAboutCentre(*this); return;
    case ui::kGestureSemiCircleLeft: runtime::ShrinkAboutCentre(*this, createdWidth_, createdHeight_); return;
    // Taken, so that the platform's own panning does not move the grid.
    case ui::kGestureLeft:
    case ui::kGestureRight: return;
    default: handled = false;
  }
}

// The mode has to be the one the sort box shows, as the direction is taken from the box. Whatever
// was edited in the grid is replaced.
void TNbookDialog::LoadAndShow(int mode) {
  Pnbookload.SetVisible(true);
  // The progress numbers are not used; the call lets waiting messages through, so the loading
  // panel can be painted while the file is read.
  loaded_ = LoadNewArrivals([this](int, int) { App().ProcessMessages(); });
  Pnbookload.SetVisible(false);
  sorted_ = SortNewArrivals(loaded_.lines, mode);
  ShowSorted();
}

// Rebuilds grid_ from sorted_, without marks, blanked rows or rows added since the last sort. That
// makes it the undo as well as the display.
void TNbookDialog::ShowSorted() {
  ShownNewArrivals shown = ShowNewArrivals(sorted_, ShownReversed(Mode()));
  // Only the rows are moved out; count and overflow remain readable below.
  grid_ = std::move(shown.grid);
  DrawGrid();
  ShowCount(shown.count);
  // Comes last, so the person sees the filled grid behind the message.
  if (shown.overflow) App().ShowMessage(kNewArrivalOverflow);
}

void TNbookDialog::DrawGrid() {
  // The whole grid is written, thousands of rows, so the control's updates are held until the end.
  SGnbook.BeginUpdate();
  for (size_t r = 0; r < grid_.size(); ++r)
    SGnbook.SetRowCells(int(r), std::vector<std::u16string>(grid_[r].begin(), grid_[r].end()));
  SGnbook.EndUpdate();
}

// Sorts the loaded lines and not the grid, so unsaved deletions and additions are gone after a
// change of order.
void TNbookDialog::CBsortChange() {
  sorted_ = SortNewArrivals(loaded_.lines, Mode());
  ShowSorted();
  // The save records the rows in grid order, so a new order alone is something to save.
  Changed();
}

void TNbookDialog::SGnbookClick() {
  const int row = SGnbook.Row();
  // The range is tested before the row is looked up, as grid_ is empty until the first load. Blank
  // rows take no mark.
  if (row < 0 || size_t(row) >= grid_.size() || !RowFilled(grid_[size_t(row)])) return;
  ToggleMark(grid_, row);
  // The mark is part of the text of column 0, so one cell is enough and the grid need not be drawn
  // whole.
  SGnbook.SetCell(0, row, grid_[size_t(row)][0]);
}

void TNbookDialog::BdelselClick() {
  // BlankMarked returns the rows still filled. Blanked rows keep their place in the grid until the
  // save leaves them out.
  ShowCount(BlankMarked(grid_));
  DrawGrid();
  Changed();
}

void TNbookDialog::BdelallClick() {
  ShowCount(BlankAll(grid_));
  DrawGrid();
  Changed();
}

// Works from the list as loaded, so edits not yet saved are dropped first. Sorting by number puts
// equal numbers side by side, which BlankDuplicates needs: of 5, 7, 7, 7, 9 the 5, the last 7 and
// the 9 remain, and the count shows 3.
void TNbookDialog::BdelDupriClick() {
  ui::BusyCursor busy(App());
  // Ahead of ShowSorted, which would otherwise show the lines in the direction of the earlier
  // choice.
  CBsort.SetItemIndex(0);
  sorted_ = SortNewArrivals(loaded_.lines, 0);
  ShowSorted();
  // Replaces the count ShowSorted has just set, which still included the duplicates.
  ShowCount(BlankDuplicates(grid_));
  DrawGrid();
  Changed();
}

void TNbookDialog::BdelOverNumClick() {
  ui::BusyCursor busy(App());
  const int64_t n = LeadingNumber(CBnbooknum.Text());
  // Newest acceptance first, so that the rows past the limit are the oldest: with 1200 rows and a
  // choice of 500, the first 500 stay and 700 are blanked.
  CBsort.SetItemIndex(3);
  sorted_ = SortNewArrivals(loaded_.lines, 3);
  ShowSorted();
  ShowCount(BlankBeyond(grid_, n));
  DrawGrid();
  Changed();
  BdelOverNum.SetEnabled(false);
}

// Takes back additions as well as deletions, without reading the file. After a save sorted_ holds
// the saved list, so nothing from before it can come back.
void TNbookDialog::LdelcanClick() { ShowSorted(); }

void TNbookDialog::BsavenbookClick() {
  int rc = 0;
  std::u16string refusal;
  {
    ui::BusyCursor busy(App());
    // This overload does the locking when exclusive control is on. The inner block ends the
    // hourglass before a message appears.
    rc = SaveNewArrivals(grid_, loaded_, Main(App()).Skeleton().Services(), &refusal);
  }
  if (rc == kSaveStale) {
    // The message asks for the list to be opened again: that open reloads.
    reloadOnActivate_ = true;
    App().ShowMessage(kNewArrivalStale);
    return;
  }
  // Grid and save button are left as they are, so the person can try again; the drive's reason
  // goes on a second line when there is one.
  if (rc != kSaved) {
    App().ShowMessage(refusal.empty() ? std::u16string(kNewArrivalNotSaved)
                                      : std::u16string(kNewArrivalNotSaved) + u"\n" + refusal);
    return;
  }
  Bsavenbook.SetEnabled(false);
  ui::BusyCursor busy(App());
  // Makes loaded_ the file just written. Without it the next save would be checked against the old
  // bytes and refused as stale.
  LoadAndShow(Mode());
}

void TNbookDialog::EznumEnter() {
  const std::u16string typed = Eznum.Text();
  if (typed.empty()) return;
  const int64_t n = LeadingNumber(typed);
  std::vector<std::u16string> candidates;
  // The range is tested while the value is still 64 bits wide: 1000000 counts as not found without
  // a look-up. A record that could not be read gives -1, which adds nothing and shows no message.
  const int rc = n >= 0 && n <= 999999 ? CandidateByNumber(int32_t(n), candidates) : 0;
  if (rc == 0) App().ShowMessage(kNoBibData);
  for (std::u16string& c : candidates) LBkensakudata.AddItem(std::move(c));
  Eznum.SetText(u"");
}

void TNbookDialog::EkensakukeyEnter() {
  // The search is handed the lines already listed, and what it puts behind them is new: with 3
  // lines before and 5 after, only indexes 3 and 4 are added to the box.
  std::vector<std::u16string> candidates = LBkensakudata.Items().Lines();
  const size_t before = candidates.size();
  int rc = 0;
  {
    // The hourglass over the look-up and the filling, not over the message.
    ui::BusyCursor busy(App());
    rc = SearchIndexTree(Ekensakukey.Text(), LookupTarget::kNewArrivals, candidates);
    LBkensakudata.BeginUpdate();
    for (size_t i = before; i < candidates.size(); ++i) LBkensakudata.AddItem(std::move(candidates[i]));
    LBkensakudata.EndUpdate();
  }
  // Covers a failed search as well as one without a hit.
  if (rc <= 0) App().ShowMessage(kNotFoundInIndex);
  Ekensakukey.SetText(u"");
}

void TNbookDialog::TakeCandidates(bool all) {
  std::vector<std::u16string> candidates = LBkensakudata.Items().Lines();
  std::vector<int> order;
  if (all) {
    for (int i = 0; i < int(candidates.size()); ++i) order.push_back(i);
  } else {
    order = LBkensakudata.SelectedIndexes();
    // Selected lines go into the grid in the reverse of the order the list box reports: 1 and 4
    // are taken as 4, then 1.
    std::reverse(order.begin(), order.end());
  }
  if (order.empty()) return;
  const AddedCandidates added = AddCandidates(grid_, candidates, order);
  // AddCandidates has removed what it took or passed over, so the box keeps just the lines that
  // found no room.
  LBkensakudata.SetItems(std::move(candidates));
  DrawGrid();
  // nextRow is 0 when nothing was written, and would then wipe out the right count.
  if (added.added > 0) ShowCount(added.nextRow);
  Changed();
  if (added.left) App().ShowMessage(kCandidatesLeft);
}

void TNbookDialog::LkensakudataresetClick() {
  const std::vector<int> selected = LBkensakudata.SelectedIndexes();
  // From the back, so that a deletion does not shift an index still to come: with 1 and 4
  // selected, 4 goes first and 1 still names the same line.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) LBkensakudata.DeleteItem(*it);
}

void TNbookDialog::BconvertfileClick() {
  // The file dialog is borrowed from TSiryouDialog, so that form has to exist.
  auto& list = static_cast<TSiryouDialog&>(*App().FindForm(u"TSiryouDialog"));
  list.ODfile.SetFilter(u"全て|*.*");
  list.ODfile.SetFileName(u"");
  // On cancel an earlier choice and its buttons stay as they were.
  if (!list.ODfile.Execute()) return;
  Econvertfile.SetText(list.ODfile.FileName());
  Bconvertexe.SetEnabled(true);
  Bconvertcan.SetEnabled(true);
}

void TNbookDialog::BconvertexeClick() {
  bool missing = false;
  int n = 0;
  std::u16string refusal;
  {
    ui::BusyCursor busy(App());
    n = ImportOldNewArrivals(Econvertfile.Text(), Main(App()).Skeleton().Services().log, missing, &refusal);
  }
  App().ShowMessage(ImportMessage(n, missing, refusal));
  {
    ui::BusyCursor busy(App());
    CBsort.SetItemIndex(3);
    // Loads after every result, failures included, so the grid shows the file as it is now;
    // unsaved edits are replaced.
    LoadAndShow(3);
  }
  // Last, because it clears the path the import reads.
  BconvertcanClick();
}

// Serves the cancel button and also the end of each import, so the panel opens empty the next
// time.
void TNbookDialog::BconvertcanClick() {
  Econvertfile.SetText(u"");
  Bconvertexe.SetEnabled(false);
  Bconvertcan.SetEnabled(false);
  Pconvert.SetVisible(false);
}

}  // namespace catalogue::siryou
