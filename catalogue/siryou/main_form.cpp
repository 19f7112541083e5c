/*
 * Builds the main window and runs it: the selection area, the grid of extracted items, the
 * floating mode panel, the menus and the help dialog. The panel's handlers change mode_, and
 * ExtractCatalogue joins it with the selection area into one input, runs the extraction and keeps
 * the resulting lists in state_. The sort menu later refills the grid from those kept lines
 * without extracting again. File output and printing take their rows from the grid itself, so they
 * follow the order on screen. At start-up the code lists must be loaded before the mode is shown,
 * because the panel selects entries in them by index.
 */
#include "catalogue/siryou/main_form.h"

#include <algorithm>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/shell/open.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"
#include "runtime/prints/print_output.h"
#include "runtime/prints/print_start.h"
#include "runtime/records/record_state.h"
#include "platform/text/search.h"

namespace catalogue::siryou {
namespace {

// One heading row more than the data rows: row 0 is the heading and data stands in rows 1 to
// kGridRows.
constexpr int kGridRowCount = kGridRows + 1;
// The design's widths, but an acceptance date, a shop with its code and a
// thirteen-digit ISBN with its hyphens whole (the grid scrolls to them).
constexpr int32_t kBaseWidths[kGridColumns] = {43, 72, 219, 145, 47, 112, 100, 64, 64, 64, 64,
                                               64, 64, 64, 64, 78, 96, 64, 64, 64, 110};
// The order is that of the cells in a GridRow. Column 1, 蔵書番号, must keep its place: an empty cell
// there means an unused row, and BtourokuClick reads the record number from it.
constexpr std::u16string_view kHeadings[kGridColumns] = {
    u"番号", u"蔵書番号", u"タイトル", u"シリーズ", u"巻次", u"著者", u"出版者", u"出版年", u"分類", u"図書記号",
    u"ページ", u"サイズ", u"定価", u"価格", u"費目", u"受入年月日", u"受入書店", u"受入種別", u"資料種別", u"原簿番号",
    u"ISBN"};
constexpr std::u16string_view kWebPage = u"WEBへの公開";

using ui::Place;

}  // namespace

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, kProgram, Menus::kProgram) {
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(60, 40, 1016, 680);
  SetClientSize(1000, 620);
  SetDesignClientSize(1000, 620);
  Lidhttp.SetBounds(8, 578, 16, 16);
  SBhelp.SetBounds(0, 600, 1000, 20);
  BuildSelectionArea();
  BuildList();
  BuildModePanel();
  BuildMenus();
}

void TMainForm::BuildSelectionArea() {
  Place(LhimokuCaption, u"目録種別（費目）：", 8, 12, 120, 18);
  CBhimoku.SetStyle(ui::ComboStyle::kDropDownList);
  CBhimoku.SetBounds(130, 8, 260, 24);
  // One entry stands in until LoadCodeLists brings the real list, so that index 0 can already be
  // selected.
  CBhimoku.SetItems(std::vector<std::u16string>{std::u16string(kAllExpenses)});
  CBhimoku.SetItemIndex(0);
  CBhimoku.OnChange = [this] { CBhimokuChange(); };
  Place(Bselect, u"抽出実行", 400, 6, 100, 28);
  Bselect.OnClick = [this] { BselectClick(); };
  Place(LhitnumCaption, u"抽出数：", 515, 12, 60, 18);
  Place(Lhitnum, u"", 575, 12, 70, 18);
  Place(LlastznCaption, u"最終登録番号：", 660, 12, 100, 18);
  Place(Llastzn, u"", 765, 12, 80, 18);

  Place(CBnum, u"登録番号で抽出", 8, 44, 130, 22);
  CBnum.OnClick = [this] { CBnumClick(); };
  Pnum.SetBevelOuter(ui::Bevel::kNone);
  Pnum.SetBounds(140, 40, 360, 30);
  // The panel follows its check box: CBnumClick switches it on and off, as CBdateClick does for
  // Pdate.
  Pnum.SetEnabled(false);
  Place(LstnumCaption, u"開始番号", 4, 6, 60, 18);
  Estnum.SetBounds(66, 3, 100, 24);
  Estnum.SetImeMode(ui::ImeMode::kOff);
  Place(LednumCaption, u"終了番号", 180, 6, 60, 18);
  Eednum.SetBounds(242, 3, 100, 24);
  Eednum.SetImeMode(ui::ImeMode::kOff);
  // Only Enter, character 13, acts here. It is set to 0 so that the edit box has no character left
  // to handle, and NumberEnter decides where the focus goes or whether to extract.
  Estnum.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    NumberEnter(Estnum, false);
  };
  Eednum.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    NumberEnter(Eednum, true);
  };

  Place(CBdate, u"受入年月日で抽出", 8, 78, 130, 22);
  CBdate.OnClick = [this] { CBdateClick(); };
  Pdate.SetBevelOuter(ui::Bevel::kNone);
  Pdate.SetBounds(140, 74, 500, 30);
  Pdate.SetEnabled(false);
  Place(LstdateCaption, u"開始年月日", 4, 6, 70, 18);
  Estdate.SetBounds(76, 3, 110, 24);
  Estdate.SetImeMode(ui::ImeMode::kOff);
  Place(Bsttoday, u"今日", 190, 2, 50, 26);
  Place(LeddateCaption, u"終了年月日", 256, 6, 70, 18);
  Eeddate.SetBounds(328, 3, 110, 24);
  Eeddate.SetImeMode(ui::ImeMode::kOff);
  Place(Bedtoday, u"今日", 442, 2, 50, 26);
  Bsttoday.OnClick = [this] { BtodayClick(Bsttoday); };
  Bedtoday.OnClick = [this] { BtodayClick(Bedtoday); };
  Estdate.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    DateEnter(Estdate, false);
  };
  Eeddate.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    DateEnter(Eeddate, true);
  };

  Lmokumode.SetBounds(8, 110, 984, 18);
  Lsortmode.SetCaption(std::u16string(kFirstSortMode));
  Lsortmode.SetBounds(8, 132, 300, 18);
  // These two labels are hidden and only hold text; Head() passes the caption of Lschoolname on to
  // the outputs.
  Lschoolnum.SetCaption(u"Lschoolnum");
  Lschoolnum.SetVisible(false);
  Lschoolname.SetCaption(u"Lschoolname");
  Lschoolname.SetVisible(false);
}

void TMainForm::BuildList() {
  SGdata.SetBounds(8, 154, 832, 391);
  SGdata.SetColCount(kGridColumns);
  SGdata.SetRowCount(kGridRowCount);
  SGdata.SetFixedRows(1);
  SGdata.SetFixedCols(0);
  SGdata.SetRowSelect(true);
  SGdata.SetDefaultRowHeight(18);
  for (int c = 0; c < kGridColumns; ++c) {
    SGdata.SetColWidth(c, kBaseWidths[c]);
    SGdata.SetCell(c, 0, std::u16string(kHeadings[c]));
  }
  SGdata.OnCellStyle = [this](int col, int row) { return SGdataDrawCell(col, row); };
  SGdata.OnClick = [this] { SGdataClick(); };
  // A click marks a row; the arrow keys only move the current row.
  SGdata.SetKeysClick(false);
  // One mark per grid row with the heading counted in, so that a grid row number is also the index
  // into marks_.
  marks_.assign(size_t(kGridRowCount), false);
  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    runtime::RescaleGrid(SGdata, kProgram, u"TMainForm", fx, fy, kBaseWidths);
  };

  PBdata.SetBounds(8, 550, 832, 16);
  PBdata.SetVisible(false);
  Place(Bbefour, u"▲", 850, 154, 40, 30);
  Bbefour.SetHint(u"データ表示を、10ページ上に移動します。");
  Bbefour.OnClick = [this] { BbefourClick(); };
  Place(Bup, u"↑", 850, 188, 40, 30);
  Bup.OnClick = [this] { BupClick(); };
  Place(Bdown, u"↓", 850, 222, 40, 30);
  Bdown.OnClick = [this] { BdownClick(); };
  Place(Bnext, u"▼", 850, 256, 40, 30);
  Bnext.SetHint(u"データ表示を、10ページ下に移動します。");
  Bnext.OnClick = [this] { BnextClick(); };
  Place(Btouroku, u"書誌修正", 850, 300, 140, 28);
  Btouroku.SetVisible(false);
  Btouroku.OnClick = [this] { BtourokuClick(); };
  Place(Breset, u"リセット", 850, 336, 140, 28);
  Breset.SetVisible(true);
  Breset.OnClick = [this] { BresetClick(); };
  Place(Bfile, u"ファイル出力", 850, 390, 140, 28);
  Bfile.OnClick = [this] { BfileClick(); };
  Place(Bprint, u"印刷", 850, 424, 140, 28);
  Bprint.OnClick = [this] { BprintClick(); };
  Place(CBpreview, u"プレビューを表示", 850, 458, 140, 22);
  Place(Lmacro, u"最新マクロダのウンロード", 850, 486, 140, 18);
  Lmacro.SetLinkLook(true);
  Lmacro.OnClick = [this] { LmacroClick(); };
  Place(BBclose, u"閉じる", 850, 517, 140, 28);
  BBclose.OnClick = [this] { Close(); };
}

void TMainForm::BuildModePanel() {
  Pmode.SetVisible(false);
  Pmode.SetBevelOuter(ui::Bevel::kRaised);
  Pmode.SetBounds(120, 150, 760, 362);
  // The mouse position comes relative to the panel, which itself moves during the drag. Adding the
  // panel's corner gives form coordinates: with the panel at 120,150, a press at 10,5 is passed on
  // as 130,155.
  Pmode.OnMouseDown = [this](ui::MouseButton b, int x, int y) {
    modeDrag_.MouseDown(b == ui::MouseButton::kLeft, Pmode.Left() + x, Pmode.Top() + y);
  };
  Pmode.OnMouseMove = [this](int x, int y) {
    int32_t left = Pmode.Left(), top = Pmode.Top();
    // MouseMove hands the new corner back through left and top; the bounds are set only when it
    // differs from the present one.
    modeDrag_.MouseMove(left + x, top + y, left, top);
    if (left != Pmode.Left() || top != Pmode.Top()) Pmode.SetBounds(left, top, Pmode.Width(), Pmode.Height());
  };
  Pmode.OnMouseUp = [this](ui::MouseButton b, int, int) { modeDrag_.MouseUp(b == ui::MouseButton::kLeft); };
  Place(LpmodeCaption, u"抽出/出力･モードの設定", 10, 8, 300, 18);
  Place(Lpmodeclose, u"このパネルを閉じる", 620, 8, 130, 18);
  Lpmodeclose.SetLinkLook(true);
  Lpmodeclose.OnClick = [this] { LpmodecloseClick(); };

  Place(GBsiryou, u"1:資料種別：", 10, 32, 360, 90);
  Place(CBasiryou, u"全資料", 10, 22, 80, 22);
  Place(CBtsiryou, u"図書", 95, 22, 70, 22);
  Place(CBvsiryou, u"AV資料", 170, 22, 80, 22);
  Place(CBzsiryou, u"雑誌", 255, 22, 70, 22);
  CBsiryou.SetStyle(ui::ComboStyle::kDropDownList);
  CBsiryou.SetBounds(10, 54, 200, 24);
  // The comma makes one statement of the change and the redraw, so the if holds back both while
  // ShowMode is filling the panel. Split into two statements without braces, ModeChanged would run
  // from inside ShowMode.
  CBasiryou.OnClick = [this] {
    if (!showingMode_) SetAllMaterials(mode_, CBasiryou.Checked()), ModeChanged();
  };
  // The number names the box for SetMaterialBox: 1 for 図書, 2 for AV資料, 3 for 雑誌.
  CBtsiryou.OnClick = [this] {
    if (!showingMode_) SetMaterialBox(mode_, 1, CBtsiryou.Checked()), ModeChanged();
  };
  CBvsiryou.OnClick = [this] {
    if (!showingMode_) SetMaterialBox(mode_, 2, CBvsiryou.Checked()), ModeChanged();
  };
  CBzsiryou.OnClick = [this] {
    if (!showingMode_) SetMaterialBox(mode_, 3, CBzsiryou.Checked()), ModeChanged();
  };
  CBsiryou.OnClick = [this] {
    if (!showingMode_) ChooseMaterialItem(mode_, CBsiryou.ItemIndex()), ModeChanged();
  };

  Place(GBukesyu, u"2:受入種別：", 385, 32, 360, 90);
  Place(CBaukesyu, u"全種別", 10, 22, 80, 22);
  Place(CBkounyuu, u"購入", 95, 22, 70, 22);
  CBukesyubetu.SetStyle(ui::ComboStyle::kDropDownList);
  CBukesyubetu.SetBounds(10, 54, 200, 24);
  CBaukesyu.OnClick = [this] {
    if (!showingMode_) SetAllAcquisitions(mode_, CBaukesyu.Checked()), ModeChanged();
  };
  CBkounyuu.OnClick = [this] {
    if (!showingMode_) SetPurchase(mode_, CBkounyuu.Checked()), ModeChanged();
  };
  CBukesyubetu.OnClick = [this] {
    if (!showingMode_) ChooseAcquisitionItem(mode_, CBukesyubetu.ItemIndex()), ModeChanged();
  };

  Place(GBlayout, u"3:出力形式：", 10, 130, 170, 80);
  Place(RBokani, u"簡易形式", 10, 22, 140, 22);
  Place(RBosyousai, u"詳細形式", 10, 48, 140, 22);
  RBokani.OnClick = [this] {
    if (!showingMode_) mode_.simpleLayout = true, ModeChanged();
  };
  RBosyousai.OnClick = [this] {
    if (!showingMode_) mode_.simpleLayout = false, ModeChanged();
  };
  Place(GBprice, u"4:価格形式:", 190, 130, 180, 132);
  // The position in this array is the value kept in mode_.price, so choosing 税込み購入価格 stores 2.
  // ShowMode has the same array, and the order must stay equal in both and in the captions.
  ui::RadioButton* prices[] = {&RBtprice, &RBkprice, &RBzprice, &RBspace};
  constexpr std::u16string_view kPriceCaptions[] = {u"定価", u"税抜き購入価格", u"税込み購入価格", u"空白"};
  for (int i = 0; i < 4; ++i) {
    Place(*prices[i], kPriceCaptions[i], 10, 22 + 26 * i, 160, 22);
    // i is captured by value, since the loop variable is gone by the time the button is clicked.
    prices[i]->OnClick = [this, i] {
      if (!showingMode_) mode_.price = i, ModeChanged();
    };
  }
  Place(GBhimoku, u"5:費目抽出指定:", 385, 130, 180, 106);
  // Works as the price buttons do: 0 is by code, 1 by name, 2 by both, with the same order needed
  // in ShowMode.
  ui::RadioButton* matches[] = {&RBcode, &RBname, &RBboth};
  constexpr std::u16string_view kMatchCaptions[] = {u"費目コードで抽出", u"費目名で抽出", u"両方で抽出"};
  for (int i = 0; i < 3; ++i) {
    Place(*matches[i], kMatchCaptions[i], 10, 22 + 26 * i, 160, 22);
    matches[i]->OnClick = [this, i] {
      if (!showingMode_) mode_.expenseMatch = i, ModeChanged();
    };
  }
  Place(GBzyoseki, u"6:除籍･不明の扱い:", 575, 130, 170, 80);
  Place(RBzyosekiok, u"抽出する", 10, 22, 140, 22);
  Place(RBzyosekino, u"抽出しない", 10, 48, 140, 22);
  RBzyosekiok.OnClick = [this] {
    if (!showingMode_) mode_.excludeWithdrawn = false, ModeChanged();
  };
  RBzyosekino.OnClick = [this] {
    if (!showingMode_) mode_.excludeWithdrawn = true, ModeChanged();
  };

  Place(RBhumeisiryou, u"71:未設定を図書資料とする", 10, 272, 250, 22);
  Place(RBhumeiukesyu, u"72:未設定を購入資料とする", 10, 298, 250, 22);
  RBhumeisiryou.OnClick = [this] {
    if (!showingMode_) mode_.unsetAsBook = RBhumeisiryou.Checked(), ModeChanged();
  };
  RBhumeiukesyu.OnClick = [this] {
    if (!showingMode_) mode_.unsetAsPurchase = RBhumeiukesyu.Checked(), ModeChanged();
  };
  // Read when the panel is closed by its link or after a successful save; ticking it does not
  // extract at once.
  Place(CBload, u"8:このパネルを閉じるとき再抽出する", 10, 324, 300, 22);
  CBload.OnClick = [this] {
    if (!showingMode_) mode_.reextract = CBload.Checked(), ModeChanged();
  };
  Place(GBhumei, u"9:費目･資料･受入不明の扱い", 385, 250, 250, 54);
  Place(CBhumei, u"抽出リストに加える", 10, 22, 200, 22);
  CBhumei.OnClick = [this] {
    if (!showingMode_) mode_.includeUnknown = CBhumei.Checked(), ModeChanged();
  };
  Place(Bmodesave, u"設定を保存", 385, 318, 160, 30);
  Bmodesave.OnClick = [this] { BmodesaveClick(); };
  Place(BmkZT, u"蔵書管理データ再集計", 555, 318, 190, 30);
  BmkZT.SetHint(u"抽出に使用する 「蔵書管理データ」を再集計します。管理データが不完全な状態では、正しく抽出できません。");
  BmkZT.OnClick = [this] { BmkZTClick(); };
  // Shows the initial values of mode_; OwnStartUp calls it again when the lists and the saved mode
  // have been read.
  ShowMode();
}

void TMainForm::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  N21 = &menu.Add(u"N21", u"蔵書資料");
  N21->OnClick = [this] { ShowHoldingsList(); };
  N5 = &menu.Add(u"N5", u"このメニューを終了する");
  N5->OnClick = [this] { Close(); };
  N27 = &MainMenu1.Add(u"N27", u"蔵書資料");
  N27->OnClick = [this] { ShowHoldingsList(); };
  N2 = &MainMenu1.Add(u"N2", u"抽出/出力モード");
  N2->OnClick = [this] { N2Click(); };

  ui::MenuItem& sort = MainMenu1.Add(u"N3", u"ソートモード");
  for (const SortMenuItem& item : SortMenuItems()) {
    // The table has one entry per order, so a sort key can come up more than once. Its submenu is
    // made at the first entry and found again at the later ones.
    ui::MenuItem* key = sort.Find(item.keyItem);
    if (!key) {
      constexpr std::u16string_view kKeys[] = {u"N6", u"登録番号", u"N7", u"受入年月日", u"N8", u"出版年",
                                               u"N9", u"分類番号", u"N10", u"原簿番号"};
      // kKeys holds pairs of item name and caption, hence the step of 2: N7 is found at i = 2 and
      // takes entry 3, 受入年月日. A key that is not in the pairs gets an empty caption, so a new sort
      // key needs a pair here too.
      std::u16string caption;
      for (size_t i = 0; i < std::size(kKeys); i += 2)
        if (kKeys[i] == item.keyItem) caption = kKeys[i + 1];
      key = &sort.Add(std::u16string(item.keyItem), caption);
      key->SetRadioItem(true);
      key->SetGroupIndex(1);
    }
    // The keys form radio group 1 and the orders group 2, so that a tick on an order leaves the
    // tick on its key alone.
    ui::MenuItem& order = key->Add(std::u16string(item.item), item.descending ? u"降順" : u"昇順");
    order.SetRadioItem(true);
    order.SetGroupIndex(2);
    // The handler keeps a reference to the table entry, so the table given by SortMenuItems has to
    // live as long as the menu.
    order.OnClick = [this, &item] { SortMenuClick(item); };
    sortItems.push_back(&order);
  }
  // The starting ticks. Both lines rely on the table: it must not be empty and must have an entry
  // under N6, as neither result is tested.
  sort.Find(u"N6")->SetChecked(true);
  sortItems.front()->SetChecked(true);

  BuildWebMenu();
  N40->OnClick = [this] { OpenHelpPage(kWebPage); };

  ui::MenuItem& help = MainMenu1.Add(u"N4", u"ヘルプ");
  Nmanual = &help.Add(u"WEB1", std::u16string(runtime::kManualCommand));
  Nmanual->OnClick = [this] { WEB1Click(); };
  N28 = &help.Add(u"N28", u"目録が正しく抽出できない場合のヒント");
  N28->OnClick = [this] { OpenHelpPage(kExtractPage); };
  N24 = &help.Add(u"N24", u"印刷マクロのダウンロード");
  N24->OnClick = [this] { N24Click(); };
  Nwindow = &help.Add(u"N44", u"起動時のウィンドウ表示");
  Nreset = &Nwindow->Add(u"N45", u"オリジナルに戻す");
  Nremember = &Nwindow->Add(u"N47", u"終了状態を記憶");
  Nreset->OnClick = [this] { RestoreOriginalWindow(); };
  Nremember->OnClick = [this] { RememberWindowState(); };
  Ndownload = &help.Add(u"N23", u"このメニューの最新版をダウンロード");
  Ndownload->OnClick = [this] { DownloadLatestVersion(); };
  Nversion = &help.Add(u"N26", u"バージョン情報");
  Nversion->OnClick = [this] { ShowBuildVersion(); };
}

// ---- start-up, activation and close -----------------------------------------

void TMainForm::StartStep(StartHook hook) {
  // StartStep can be called for several hooks; the work here belongs to the one before the log and
  // is passed over for the others.
  if (hook != StartHook::kBeforeLog) return;
  const ui::Rect d = App().DesktopRect();
  state_.ScreenRight = d.left + d.width, state_.ScreenBottom = d.top + d.height;
  // The starting size is kept for FormGesture, which hands it to ShrinkAboutCentre.
  state_.StartWidth = Width(), state_.StartHeight = Height();
  CreateCatalogueFolders();
}

void TMainForm::CreateCatalogueFolders() {
  // One level at a time, each only when missing; failures are not reported.
  for (std::u16string_view folder : {u"C:\\BX41LENV", u"C:\\BX41LENV\\BXZ", u"\\BXGYO\\BXLGS41", u"\\BXDAT",
                                     u"\\BXDAT\\ZBDATA41", u"\\BXDAT\\ZLDATA41", u"C:\\BX4FPTMP"}) {
    if (!fs::DirectoryExists(folder)) (void)fs::CreateDirectories(folder);
  }
}

// The order of the steps counts. The control record supplies the highest block index for listing
// the state files, the code lists fill the drop-downs before ShowMode selects an item in them, and
// DescribeMode needs both the lists and the loaded mode.
void TMainForm::OwnStartUp() {
  state_.TodayText = SetTodayText();
  (void)runtime::ReadControlRecord(state_.control, runtime::kCatalogueControlRead);
  Llastzn.SetCaption(state_.control.lastNumberLabel);
  Llastzn.SetTag(state_.control.lastNumberTag);
  LoadCodeLists();
  runtime::ListRecordStateFiles(state_.control.highestBlockIndex, state_.LBsyosiDnum, runtime::kCatalogueStateList);
  (void)LoadCatalogueMode(mode_);
  ShowMode();
  DescribeMode();
}

// The boxes show the lists in their own order, so a box's item index is also the index into
// state_.lists. SelectionArea and mode_ pass a choice on as such an index.
void TMainForm::LoadCodeLists() {
  state_.lists = LoadCatalogueCodeLists();
  CBhimoku.SetItems(state_.lists.expenses);
  CBhimoku.SetItemIndex(0);
  CBsiryou.SetItems(state_.lists.materials);
  CBukesyubetu.SetItems(state_.lists.acquisitions);
}

void TMainForm::FormActivate() {
  if (!Skeleton().Values().WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  MenuMainForm::FormActivate();  // the remembered window state
  if (CBnum.Checked()) {
    Pnum.SetEnabled(true);
    Estnum.SetEnabled(true);
    Eednum.SetEnabled(true);
    Estnum.SetFocus();
  }
}

void TMainForm::OwnCloseQuery(bool& canClose) {
  // AskToStopWalk can withdraw the permission to close; the mode panel is then left as it is.
  AskToStopWalk(*this, walk_, canClose);
  if (!canClose) return;
  Pmode.SetVisible(false);
}

// ---- the selection area and the extraction -----------------------------------

SelectionArea TMainForm::ReadSelectionArea() const {
  // The texts of a range are copied even when its box is not ticked; the numberRange and dateRange
  // flags tell the extraction whether they count.
  SelectionArea a;
  a.expenseIndex = CBhimoku.ItemIndex();
  a.numberRange = CBnum.Checked();
  a.startNumber = Estnum.Text(), a.endNumber = Eednum.Text();
  a.dateRange = CBdate.Checked();
  a.startDate = Estdate.Text(), a.endDate = Eeddate.Text();
  return a;
}

void TMainForm::ClearGrid() {
  SGdata.BeginUpdate();
  const std::vector<std::u16string> empty(static_cast<size_t>(kGridColumns));
  // Clears only the rows that FillGrid last wrote, since the ones below are still empty.
  // filledRows_ must therefore match what is in the grid, or old rows would stay under a shorter
  // list.
  for (int r = 1; r <= filledRows_; ++r) SGdata.SetRowCells(r, empty);
  SGdata.EndUpdate();
  filledRows_ = 0;
  // Marks go by row number and not by record, so one left standing would turn up on whatever item
  // comes into that row next.
  SetSelectionMarks(10);
  SGdata.SetTopRow(1);
  SGdata.SetRow(1);
}

// Rows past kGridRows are not taken in. The outputs read the grid, so they hold the same rows as
// the screen.
void TMainForm::FillGrid(const std::vector<GridRow>& rows) {
  ClearGrid();
  SGdata.BeginUpdate();
  for (size_t i = 0; i < rows.size() && i < size_t(kGridRows); ++i)
    SGdata.SetRowCells(int(i) + 1, std::vector<std::u16string>(rows[i].begin(), rows[i].end()));
  SGdata.EndUpdate();
  filledRows_ = int(std::min<size_t>(rows.size(), kGridRows));
}

// Runs one extraction with the present mode and selection area and returns the number found, or a
// negative number. With a number range ticked and one end empty it returns -1 before anything is
// cleared, so the old list stays. Past that point the grid and the kept lists are emptied first,
// so a failure in the extraction itself leaves them empty.
int TMainForm::ExtractCatalogue() {
  const SelectionArea area = ReadSelectionArea();
  if (area.numberRange && (area.startNumber.empty() || area.endNumber.empty())) return -1;
  Pmode.SetVisible(false);
  ui::BusyCursor busy(App());
  ClearGrid();
  state_.LBseldata.clear();
  state_.LBload.clear();
  ExtractionInput in;
  in.mode = mode_;
  in.area = area;
  // Only a pointer is passed, so the lists must not be reloaded while the extraction runs.
  in.lists = &state_.lists;
  in.stateBlocks = state_.LBsyosiDnum.Lines();
  in.lastRegistrationNumber = state_.control.lastRegistrationNumber;
  in.priceMode = state_.PriceMode;
  PBdata.SetVisible(true);
  // The namespace is needed in the call: the plain name would find this method and not the free
  // function.
  ExtractionResult r = siryou::ExtractCatalogue(in, [this](int, int position, int max) {
    // The maximum is held at 1 or more, so that an extraction with nothing to walk does not give
    // the bar a range of zero.
    PBdata.SetMax(std::max(max, 1));
    PBdata.SetPosition(position);
    PBdata.Repaint();
  });
  PBdata.SetPosition(PBdata.Max());
  PBdata.SetVisible(false);
  // The kept lists were emptied above, so after a failure the sort menu has no lines of an earlier
  // extraction to show.
  if (r.count < 0) return r.count;
  state_.LBseldata = std::move(r.hits);
  // These are the lines SortMenuClick orders when another sort mode is chosen.
  state_.LBload = std::move(r.load);
  FillGrid(r.rows);
  return r.count;
}

void TMainForm::BselectClick() { ShowHitCount(ExtractCatalogue()); }

void TMainForm::CBhimokuChange() {
  if (CBnum.Checked()) Estnum.SetFocus();
  else if (CBdate.Checked()) Estdate.SetFocus();
  // Changing the expense extracts at once. A negative result is shown as 0 here, while the button
  // and the Enter key hand it to ShowHitCount as it is.
  ShowHitCount(std::max(ExtractCatalogue(), 0));
}

// Ticking and unticking both empty the two boxes, so a range starts blank, and ExtractCatalogue
// returns -1 until both ends are filled in.
void TMainForm::CBnumClick() {
  Pnum.SetEnabled(CBnum.Checked());
  Estnum.SetText(u"");
  Eednum.SetText(u"");
  if (CBnum.Checked()) Estnum.SetFocus();
}

void TMainForm::CBdateClick() {
  Pdate.SetEnabled(CBdate.Checked());
  Estdate.SetText(u"");
  Eeddate.SetText(u"");
  if (CBdate.Checked()) Estdate.SetFocus();
}

// Enter leads through the ranges in use. With both ticked it goes from start number to end number,
// start date and end date, and only the last one extracts; without the date range the end number
// does. A text that normalises to nothing leaves the box and the focus as they are.
void TMainForm::NumberEnter(ui::Edit& edit, bool last) {
  const std::u16string t = NormaliseNumberText(edit.Text());
  if (t.empty()) return;
  edit.SetText(t);
  if (!last) {
    Eednum.SetFocus();
    return;
  }
  if (CBdate.Checked()) Estdate.SetFocus();
  else ShowHitCount(ExtractCatalogue());
}

// A date that can't be parsed empties its box and the focus does not move on. An accepted date
// stays as it was typed, unlike a number, which is replaced by its normalised text.
void TMainForm::DateEnter(ui::Edit& edit, bool last) {
  if (ParseDateText(edit.Text()) < 0) {
    edit.SetText(u"");
    return;
  }
  if (!last) Eeddate.SetFocus();
  else ShowHitCount(ExtractCatalogue());
}

// Both 今日 buttons come here and are told apart by address. Today as the end date extracts at once,
// without an Enter.
void TMainForm::BtodayClick(const ui::Button& sender) {
  if (&sender == &Bsttoday) {
    Estdate.SetText(state_.TodayText);
    Eeddate.SetFocus();
  } else {
    Eeddate.SetText(state_.TodayText);
    ShowHitCount(ExtractCatalogue());
  }
}

// ---- the mode panel -----------------------------------------------------------

void TMainForm::ShowMode() {
  // Setting a box from code can call its OnClick just as a user's click does. While this flag is
  // up the handlers do nothing, so they neither write half-shown values back to mode_ nor call
  // ShowMode again. It must cover every control set below.
  showingMode_ = true;
  CBasiryou.SetChecked(mode_.allMaterials);
  CBtsiryou.SetChecked(mode_.book);
  CBvsiryou.SetChecked(mode_.av);
  CBzsiryou.SetChecked(mode_.magazine);
  CBsiryou.SetItemIndex(mode_.materialIndex);
  CBaukesyu.SetChecked(mode_.allAcquisitions);
  CBkounyuu.SetChecked(mode_.purchase);
  CBukesyubetu.SetItemIndex(mode_.acquisitionIndex);
  (mode_.simpleLayout ? RBokani : RBosyousai).SetChecked(true);
  ui::RadioButton* prices[] = {&RBtprice, &RBkprice, &RBzprice, &RBspace};
  for (int i = 0; i < 4; ++i) prices[i]->SetChecked(mode_.price == i);
  ui::RadioButton* matches[] = {&RBcode, &RBname, &RBboth};
  // The clamp keeps one button ticked even for a stored value out of range: 7 ticks 両方で抽出, with
  // mode_ itself unchanged. The price buttons have no such limit, and a value outside 0 to 3 ticks
  // none of them.
  matches[std::clamp(mode_.expenseMatch, 0, 2)]->SetChecked(true);
  (mode_.excludeWithdrawn ? RBzyosekino : RBzyosekiok).SetChecked(true);
  RBhumeisiryou.SetChecked(mode_.unsetAsBook);
  RBhumeiukesyu.SetChecked(mode_.unsetAsPurchase);
  CBload.SetChecked(mode_.reextract);
  CBhumei.SetChecked(mode_.includeUnknown);
  showingMode_ = false;
}

// A setter may change more of mode_ than the box clicked, so the whole panel is drawn again from
// it. The description line above the grid is renewed only when the panel is closed.
void TMainForm::ModeChanged() { ShowMode(); }

void TMainForm::DescribeMode() {
  Lmokumode.SetCaption(DescribeCatalogueMode(mode_, state_.lists, state_.PriceMode));
}

// Without the re-extract setting the grid keeps the items found under the former mode, though the
// line above it already describes the new one.
void TMainForm::LpmodecloseClick() {
  Pmode.SetVisible(false);
  DescribeMode();
  Estnum.SetFocus();
  if (mode_.reextract) ShowHitCount(ExtractCatalogue());
}

void TMainForm::BmodesaveClick() {
  // mode_ already holds the new settings, so after a failed save they still apply to the next
  // extraction in this run; only the file lacks them.
  if (SaveCatalogueMode(mode_) != 0) {
    // The panel keeps its state; nothing is extracted.
    App().ShowMessage(fs::WithWriteFailure(kModeNotSavedMessage, kCatalogueModeFile));
    return;
  }
  App().ShowMessage(kModeSavedMessage);
  Pmode.SetVisible(false);
  DescribeMode();
  Estnum.SetFocus();
  if (mode_.reextract) ShowHitCount(ExtractCatalogue());
}

void TMainForm::BmkZTClick() {
  // With no command line listed under this name the click does nothing.
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kProgram, u"statistics");
  if (!row) return;
  const runtime::LogRecord record{2, u"108", u"201", u"Bibriumメニューコール", u"bx41zsyuukei.exe"};
  (void)Skeleton().Launch(*this, *row, {}, &record);
}

// ---- the list -------------------------------------------------------------------

void TMainForm::SortMenuClick(const SortMenuItem& item) {
  // The key item only opens its submenu, so its tick is set here along with that of the order
  // chosen.
  if (ui::MenuItem* key = MainMenu1.Find(item.keyItem)) key->SetChecked(true);
  if (ui::MenuItem* self = MainMenu1.Find(item.item)) self->SetChecked(true);
  Lsortmode.SetCaption(item.mode);
  // Orders the lines of the last extraction, so changes made since then in the selection area or
  // the mode have no effect yet.
  const std::vector<GridRow> rows = SortCatalogueList(state_.LBload, item.field, item.descending);
  FillGrid(rows);
  ShowHitCount(int(rows.size()));
}

ui::CellStyle TMainForm::SGdataDrawCell(int col, int row) const {
  (void)col;
  ui::CellStyle s;
  if (row % 2 == 0) s.fill = kEvenRowFill;
  // Only a row with a number is drawn red, so a mark on an empty row would not show.
  if (!SGdata.Cell(1, row).empty() && Marked(row)) s.text = ui::kRed;
  return s;
}

void TMainForm::SetSelectionMarks(int mode) {
  // Modes 0 and 1 are the holdings-list dialog's.
  if (mode == 10) std::fill(marks_.begin(), marks_.end(), false);
}

void TMainForm::SGdataClick() {
  const int row = SGdata.Row();
  if (SGdata.Cell(1, row).empty()) return;
  // The old mark must be read before all marks are cleared, or a second click could not take it
  // off again. One row at most stays marked: with row 3 marked, a click on 5 leaves only 5, and
  // another click on 5 leaves none. The edit button follows the clicked row.
  const bool was = Marked(row);
  SetSelectionMarks(10);
  if (!was) marks_[size_t(row)] = true;
  Btouroku.SetVisible(!was);
  SGdata.Repaint();
}

void TMainForm::BtourokuClick() {
  const std::u16string number = SGdata.Cell(1, SGdata.Row());
  const int64_t r = LeadingNumber(number);
  if (r <= 0) {
    App().ShowMessage(u"登録番号を確認して下さい！");
    return;
  }
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kProgram, u"edit-record");
  if (!row) return;
  // The log gets the number padded to six digits, 123 as 000123_m, while the program started gets
  // the plain 123.
  const runtime::LogRecord record{2, u"107", u"201", u"Bibriumメニューコール",
                                  u"bx41ztouroku.exe " + text::ZeroPad(r, 6) + u"_m"};
  (void)Skeleton().Launch(*this, *row, text::IntToText(r), &record);
  // The extraction below drops the marks along with the old rows, so the button that goes with a
  // marked row is hidden first.
  Btouroku.SetVisible(false);
  ShowHitCount(ExtractCatalogue());
}

// A page counts as 14 rows here, and the 140 of the outer buttons is the ten pages promised in
// their hints. RowsDown gets the last row of the grid as its limit.
void TMainForm::BdownClick() { SGdata.SetTopRow(RowsDown(SGdata.TopRow(), 14, SGdata.RowCount() - 1)); }
void TMainForm::BupClick() { SGdata.SetTopRow(RowsUp(SGdata.TopRow(), 14)); }
void TMainForm::BbefourClick() { SGdata.SetTopRow(RowsUp(SGdata.TopRow(), 140)); }
void TMainForm::BnextClick() { SGdata.SetTopRow(RowsDown(SGdata.TopRow(), 140, SGdata.RowCount() - 1)); }

// Clears what is on screen, not the choices: the ticked ranges, the expense and the mode stay. The
// lines of the last extraction stay as well, so choosing a sort mode afterwards fills the grid
// again.
void TMainForm::BresetClick() {
  ClearGrid();
  Estnum.SetText(u"");
  Eednum.SetText(u"");
  Estdate.SetText(u"");
  Eeddate.SetText(u"");
  Lhitnum.SetCaption(u"");
  Estnum.SetFocus();
}

void TMainForm::FormGesture(int id, bool& handled) {
  // Taken as handled unless the default case says otherwise, so a new gesture only needs its own
  // case.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); break;
    // Sideways gestures move by 8 columns within 0 to 15: from column 8 a move to the right stops
    // at 15, and from 10 a move to the left goes to 2.
    case ui::kGestureLeft: SGdata.SetLeftCol(std::max(SGdata.LeftCol() - 8, 0)); break;
    case ui::kGestureRight: SGdata.SetLeftCol(std::min(SGdata.LeftCol() + 8, 15)); break;
    case ui::kGestureDown: BdownClick(); break;
    case ui::kGestureUp: BupClick(); break;
    case ui::kGestureSemiCircleRight: runtime::GrowAboutCentre(*this); break;
    case ui::kGestureSemiCircleLeft: runtime::ShrinkAboutCentre(*this, state_.StartWidth, state_.StartHeight); break;
    default: handled = false; break;
  }
}

// ---- outputs ----------------------------------------------------------------------

std::vector<GridRow> TMainForm::GridRows() const {
  std::vector<GridRow> rows;
  // FillGrid writes from row 1 without gaps, so the first row with no number ends the list. The
  // row limit is tested first, which keeps the cell access inside the grid.
  for (int r = 1; r <= kGridRows && !SGdata.Cell(1, r).empty(); ++r) {
    GridRow row;
    for (int c = 0; c < kGridColumns; ++c) row[size_t(c)] = SGdata.Cell(c, r);
    rows.push_back(std::move(row));
  }
  return rows;
}

OutputHead TMainForm::Head() const {
  // The members are filled by position, so the order here must follow that of OutputHead.
  return {CBhimoku.Text(), CBpreview.Checked(), mode_.price, state_.TodayText, Lschoolname.Caption()};
}

void TMainForm::BfileClick() {
  SDfile.SetFilter(std::u16string(kSaveFilter));
  SDfile.SetFilterIndex(2);
  SDfile.SetDefaultExt(u"csv");
  SDfile.SetFileName(u"");
  if (!SDfile.Execute()) return;
  const std::u16string path = SDfile.FileName();
  int rc = 0;
  {
    // The inner block ends before the message is shown, so the busy cursor is gone while the
    // message waits for an answer.
    ui::BusyCursor busy(App());
    rc = WriteCatalogueList(kFileOutput, mode_.simpleLayout, path, Head(), GridRows(), Skeleton().Services().log);
  }
  App().ShowMessage(rc == 0 ? path + std::u16string(runtime::kSavedSuffix)
                            : fs::WithWriteFailure(path + std::u16string(runtime::kNotSavedSuffix), path));
}

void TMainForm::BprintClick() {
  // Both layouts print from this one button: while one waits for the
  // office, the other may be asked and waits its turn; the same layout
  // asked again meanwhile does nothing, as a repeated print.
  const bool simple = mode_.simpleLayout;
  // Each layout has its own flag, and the reference picks the one this print sets and clears.
  bool& printing = simple ? printingSimple_ : printingDetailed_;
  if (printing) return;
  // The Done object below clears the flag when the method is left, by an exception too; otherwise
  // this layout could not be printed again.
  printing = true;
  struct Done {
    bool& printing;
    ~Done() { printing = false; }
  } done{printing};
  App().RunReentrant(&Bprint.OnClick, [&] {
    // Both layouts write the same print data path, so nothing is written before the turn comes. A
    // nonzero result ends the print with no data written.
    if (runtime::AwaitPrintTurn(App(), kCatalogueTemplateBase) != 0) return;
    int rc = 0;
    {
      ui::BusyCursor busy(App());
      // The layout is the one chosen at the click, even if the panel was changed during the wait.
      // The head and the rows are read only now, so they are those on screen when the turn comes.
      rc = WriteCatalogueList(kPrintData, simple, kCataloguePrintData, Head(), GridRows(), Skeleton().Services().log);
    }
    runtime::FinishPrint(App(), rc, kCataloguePrintMessage, Lsyspath.Caption(), kCatalogueTemplateBase,
                         Skeleton().Values().SpreadsheetKind);
  });
}

void TMainForm::N24Click() {
  // Spreadsheet kind 1 gets the .ods macro file, any other kind the .xls one.
  const std::u16string address = runtime::WebServerBase() + (Skeleton().Values().SpreadsheetKind == 1
                                                                  ? u"/UpdateMenu/bx4fpmoku.ods"
                                                                  : u"/UpdateMenu/bx4fpmoku.xls");
  if (shell::Open(address, u"Open") != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + address);
}

void TMainForm::LmacroClick() {
  if (Skeleton().Values().SpreadsheetKind == 1) {
    N24Click();
    return;
  }
  const std::u16string address = runtime::WebServerBase() + u"/UpdateMenu/bx4fpmoku.xls";
  if (shell::Open(address, u"open") != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + address);
}

void TMainForm::WEB1Click() {
  const bool local = Skeleton().Values().ManualIsLocal;
  const std::u16string target = local ? std::u16string(u"\\BX41\\マニュアル\\BibriumV41・蔵書資料.pdf")
                                      : runtime::WebServerBase() + u"/Manual41/bx41siryou.pdf";
  if (shell::Open(target, local ? u"open" : u"Open") != 0)
    App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + target);
}

void TMainForm::ShowHoldingsList() {
  // The result of FindForm is used without a test, so CreateForms must have made the dialog under
  // this name.
  auto& list = static_cast<TSiryouDialog&>(*App().FindForm(u"TSiryouDialog"));
  list.ShowModal();
  // The dialog can ask for the end of the whole program; the request is acted on only after its
  // modal run is over.
  if (list.EndRequested()) Close();
}

void TMainForm::OpenHelpPage(std::u16string_view page) {
  auto* help = static_cast<THelpDialog*>(App().FindForm(u"THelpDialog"));
  if (!help) return;
  // The page is chosen first, because ShowModal returns only when the dialog has been closed.
  help->ShowPage(page);
  help->ShowModal();
}

// ---- the dialogs ------------------------------------------------------------------

THelpDialog::THelpDialog(ui::Application& app) : ui::Form(app, u"THelpDialog") {
  SetCaption(u"ヘルプ");
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(120, 80, 720, 520);
  SetClientSize(704, 480);
  PChelp.SetBounds(8, 8, 688, 420);
  // The captions are also the keys of the pages: ShowPage compares them with the text given to
  // OpenHelpPage, so both sides use the same constants.
  TSextract.SetCaption(kExtractPage);
  TSweb.SetCaption(kWebPage);
  // The pages take the client area below the tabs, not the tabs' own row.
  PChelp.LayOutPages();
  TSweb.SetVisible(false);  // the first page is the active one
  for (ui::Memo* m : {&Mextract, &Mweb}) {
    m->SetBounds(8, 8, 664, 370);
    m->SetReadOnly(true);
    m->SetScrollBars(ui::ScrollBars::kVertical);
  }
  Mextract.SetText(
      u"目録の抽出は、蔵書の「管理データ」（資料ごとの状態・受入年月日・費目・受入種別・資料種別の記録）をもとに行います。"
      u"書誌の登録や修正の後に管理データが更新されていないと、登録したはずの資料が一覧に出てきません。\r\n\r\n"
      u"１．まず、抽出/出力モードの設定パネルにある「蔵書管理データ再集計」を実行して下さい。管理データが作り直され、"
      u"最新の登録内容で抽出できるようになります。再集計の後は、このメニューを一度終了してから起動し直して下さい。\r\n\r\n"
      u"２．費目・資料種別・受入種別が未設定の資料は、「9:費目･資料･受入不明の扱い」で「抽出リストに加える」に"
      u"チェックがないと一覧に入りません。71・72の設定で、未設定の資料を図書・購入資料として扱うこともできます。\r\n\r\n"
      u"３．除籍や不明になった資料は、「6:除籍･不明の扱い」で「抽出しない」を選ぶと一覧から外れます。\r\n\r\n"
      u"４．目録種別（費目）を選んだときは、「5:費目抽出指定」の方法で絞り込みます。費目コードで抽出すると選んだ費目の"
      u"コードの資料だけが、費目名で抽出すると同じ名前の費目の資料がまとめて一覧に入ります。");
  Mweb.SetText(
      u"蔵書目録をWEBで公開するときの手順です。\r\n\r\n"
      u"１．公開する資料を抽出し、一覧の内容を確認します。\r\n\r\n"
      u"２．公開用のデータファイル（新着データ tosyo.txt、検索データ index.txt）を作成します。保存ダイアログで"
      u"保存場所を指定して下さい（ファイル名は変更しないで下さい）。最初はプログラムフォルダーが開き、次からは"
      u"前回保存したフォルダーが開きます。\r\n\r\n"
      u"３．お知らせや公開情報を編集し、公開用のページを作成して、データファイルと同じフォルダーに保存します。"
      u"ページに必要な画像とスクリプトは、WEBinfoフォルダー（ページのひな形の置き場所）から一緒にコピーされます。\r\n\r\n"
      u"４．保存したフォルダーのファイルを、学校のWEBサーバーの公開フォルダーへ転送します。転送の方法は、サーバーの管理者に"
      u"確認して下さい。");
  Place(BBclose, u"このパネルを閉じる", 540, 440, 156, 30);
  BBclose.SetModalResult(ui::kMrClose);
}

void THelpDialog::ShowPage(std::u16string_view caption) {
  // A caption that matches no page leaves the active page as it was.
  for (int i = 0; i < PChelp.PageCount(); ++i)
    if (PChelp.Page(i)->Caption() == caption) PChelp.SetActivePageIndex(i);
}

void CreateForms(ui::Application& app) {
  // The dialogs are made at the start along with the main form, because ShowHoldingsList and
  // OpenHelpPage look theirs up by name and do not create them.
  runtime::CreateForms<TMainForm, TSiryouDialog, TNbookDialog, THelpDialog, TMKwebDialog, TWeb4Dialog>(app);
}

}  // namespace catalogue::siryou
