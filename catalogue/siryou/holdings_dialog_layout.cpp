// The holdings-list dialog's layout: its controls placed as designed, the
// list's headings and widths, the panels, the menus and which handler each
// control calls. The handlers are holdings_dialog.cpp (the list and the
// extraction mode) and holdings_dialog_outputs.cpp (the output items and
// list, the search panel, the menus).
#include <array>

#include "catalogue/siryou/holdings_dialog.h"
#include "catalogue/siryou/main_form.h"
#include "runtime/frame/form_resize.h"

namespace catalogue::siryou {
namespace {

// The position is the grid column: 27 is the ISBN, 28 the JAN and 34 the shop, which the special
// widths below rely on. Inserting a heading in the middle shifts the later ones away from their
// cells and widths. The last entry, column 51, is empty on purpose of position only and shows no
// text.
constexpr std::u16string_view kHoldingHeadings[] = {
    u"番号",     u"登録番号", u"タイトル", u"シリーズ",  u"著者",     u"出版者",   u"出版年",   u"分類番号",
    u"費目",     u"受入年",   u"資料種別", u"除籍",      u"ﾀｲﾄﾙﾖﾐ",  u"ｼﾘｰｽﾞﾖﾐ", u"原書名",   u"著者ヨミ",
    u"出版者ﾖﾐ", u"版別",     u"件名",     u"件名ヨミ",  u"収録作品", u"内容",     u"著者詳細", u"注記",
    u"定価",     u"ページ",   u"サイズ",   u"ISBN",      u"JAN",      u"全国書誌番", u"書誌番号", u"巻次",
    u"分類番号２", u"別置名", u"購入書店", u"受入種別",  u"教科名",   u"原簿番号", u"図書記号", u"購入価格",
    u"税込価格", u"割引率",   u"割引計算式", u"消費税",  u"税計算式", u"書棚名",   u"禁帯可貸", u"複本G番号",
    u"複本番号", u"追加データ", u"Web所蔵", u""};
// The array takes its size from the initializer, so a lost entry would pass unnoticed. A missing
// comma is enough: two neighbouring literals would join into one heading and all later headings
// would move one column left. The count stops the build in that case.
static_assert(std::size(kHoldingHeadings) == 52);
// The design widths, the base of the rescaling.
constexpr std::array<int32_t, kHoldingColumns> kHoldingWidths = [] {
  // The braces set all 60 entries to zero first. Before C++20 a constant expression may not define
  // an uninitialized array, even if the loop fills it afterwards.
  std::array<int32_t, kHoldingColumns> w{};
  const int32_t design[] = {30, 59, 194, 112, 95, 93, 56, 64, 82, 81};
  // The ten design widths go to columns 0 to 9 and the rest get 64: column 2 becomes 194, column
  // 10 becomes 64. The loop also writes 64 to columns 27, 28 and 34, so their own widths have to
  // be set after it.
  for (size_t c = 0; c < w.size(); ++c) w[c] = c < std::size(design) ? design[c] : 64;
  // A thirteen-digit ISBN with its hyphens, a JAN and a shop with its
  // code, whole.
  w[27] = 110;
  w[28] = 100;
  w[34] = 96;
  return w;
}();
// The position is the combo box index. Five keys come in pairs, ascending at the even index and
// descending at the odd one: index 5 is key 5 / 2 = 2, the publication year, descending. New modes
// belong at the end, or the meaning of existing indexes changes.
constexpr std::u16string_view kSortModes[] = {u"登録番号・昇順", u"登録番号・降順", u"受入年月日・昇順",
                                              u"受入年月日・降順", u"出版年・昇順", u"出版年・降順",
                                              u"分類番号・昇順", u"分類番号・降順", u"原簿番号・昇順",
                                              u"原簿番号・降順"};

using ui::Place;

}  // namespace

// The design client size equals the client size, 904 by 623, and the control positions below are
// given in that space. The order of the Build calls matters in one place: BuildModePanel ends with
// ShowMode, which therefore runs before the output panel, the search panel and the menus are set
// up.
TSiryouDialog::TSiryouDialog(ui::Application& app) : ui::Form(app, u"TSiryouDialog") {
  SetCaption(u"BibriumV4.1  蔵書資料");
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(60, 40, 920, 682);
  SetClientSize(904, 623);
  SetDesignClientSize(904, 623);
  BuildList();
  BuildOutputList_();
  BuildModePanel();
  BuildOutputPanel();
  BuildSearchPanel();
  BuildMenus();
}

void TSiryouDialog::BuildList() {
  PselZnum.SetBevelOuter(ui::Bevel::kNone);
  PselZnum.SetBounds(8, 4, 380, 32);
  Place(LselZnumCaption, u"登録番号で抽出：", 4, 8, 106, 18);
  Estartnum.SetBounds(112, 4, 80, 24);
  // The box takes numbers, so the input method is switched off and digits arrive directly instead
  // of through a conversion.
  Estartnum.SetImeMode(ui::ImeMode::kOff);
  Place(Lkara, u"～", 194, 8, 12, 18);
  Eendnum.SetBounds(208, 4, 86, 24);
  Eendnum.SetImeMode(ui::ImeMode::kOff);
  // The key is passed by reference, and setting it to 0 marks Enter (13) as used up so that the
  // edit box does not process it too. Other keys return untouched. The same pattern is used in the
  // other boxes that react to Enter.
  Estartnum.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    NumberEnter(true);
  };
  Eendnum.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    NumberEnter(false);
  };
  Place(Bselect, u"抽出実行", 298, 2, 78, 28);
  Bselect.OnClick = [this] { BselectClick(); };
  Place(Bsetagain, u"再指定", 392, 6, 76, 28);
  Bsetagain.OnClick = [this] { BsetagainClick(); };

  Place(LsortCaption, u"並べ替え：", 8, 46, 66, 18);
  // The drop-down-list style allows only the listed entries, so the index can be used as the sort
  // mode without reading typed text.
  CBsort.SetStyle(ui::ComboStyle::kDropDownList);
  CBsort.SetBounds(76, 42, 160, 24);
  CBsort.SetItems(std::vector<std::u16string>(std::begin(kSortModes), std::end(kSortModes)));
  // The first mode is selected before OnChange is assigned. In the other order the selection could
  // call CBsortChange while the dialog is still being built.
  CBsort.SetItemIndex(0);
  CBsort.OnChange = [this] { CBsortChange(); };
  Place(LselnumCaption, u"抽出数：", 246, 46, 56, 18);
  Place(Lselnum, u"", 304, 46, 80, 18);

  SGdata.SetBounds(8, 72, 419, 421);
  SGdata.SetColCount(kHoldingColumns);
  SGdata.SetRowCount(kHoldingGridRows);
  // Row 0 stays in place as the heading row while the data scrolls. No column is fixed, so the
  // number column scrolls sideways with the others.
  SGdata.SetFixedRows(1);
  SGdata.SetFixedCols(0);
  SGdata.SetRowSelect(true);
  SGdata.SetDefaultRowHeight(18);
  SGdata.SetLeftCol(0);
  // Widths are set for all 60 columns, headings only for the 52 in the table. The bound check
  // keeps columns 52 to 59 from reading past its end.
  for (int c = 0; c < kHoldingColumns; ++c) {
    SGdata.SetColWidth(c, kHoldingWidths[size_t(c)]);
    if (c < int(std::size(kHoldingHeadings))) SGdata.SetCell(c, 0, std::u16string(kHoldingHeadings[c]));
  }
  SGdata.OnCellStyle = [this](int col, int row) { return SGdataDrawCell(col, row); };
  SGdata.OnClick = [this] { SGdataClick(); };
  // One mark for each grid row, headings included, so that grid row and index are the same number.
  // If the row count changes, this must change with it.
  marks_.assign(size_t(kHoldingGridRows), false);
  // The rescaling is given the fixed design widths and not the current ones, so rounding from one
  // resize is not carried into the next.
  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    runtime::RescaleGrid(SGdata, kProgram, u"TSiryouDialog", fx, fy, kHoldingWidths);
  };

  Place(Bbefour, u"▲", 432, 72, 36, 30);
  // Both paging buttons start hidden, as there is no page before or after an empty list.
  Bbefour.SetVisible(false);
  Bbefour.SetHint(u"前の1000件を表示します。");
  Bbefour.OnClick = [this] { BbefourClick(); };
  Place(Bup, u"↑", 432, 106, 36, 30);
  Bup.OnClick = [this] { BupClick(); };
  Place(Bdown, u"↓", 432, 140, 36, 30);
  Bdown.OnClick = [this] { BdownClick(); };
  Place(Bnext, u"▼", 432, 174, 36, 30);
  Bnext.SetVisible(false);
  Bnext.SetHint(u"次の1000件を表示します。");
  Bnext.OnClick = [this] { BnextClick(); };
  PTupdown.SetBevelOuter(ui::Bevel::kLowered);
  PTupdown.SetBounds(432, 212, 36, 281);
  // Marks each gesture on this strip as handled, so it is not passed on for further treatment.
  PTupdown.OnGesture = [](int, bool& handled) { handled = true; };

  ui::PlaceLink(LselallT, u"全て選択", 8, 498, 56, 18);
  // The marks change first, because the repaint asks SGdataDrawCell for the style of each cell it
  // draws. CountMarks comes after the marks for the same reason: it has to see the new ones. The
  // argument is 1 to select and 0 to clear.
  LselallT.OnClick = [this] { SetSelectionMarks(1), SGdata.Repaint(), CountMarks(); };
  ui::PlaceLink(LselcanT, u"全て解除", 70, 498, 56, 18);
  LselcanT.OnClick = [this] { SetSelectionMarks(0), SGdata.Repaint(), CountMarks(); };
  Place(LsentakusuuCaption, u"選択数：", 136, 498, 52, 18);
  Place(Lsentakusuu, u"0", 190, 498, 40, 18);
  Place(LhaniCaption, u"表示範囲：", 236, 498, 64, 18);
  Place(Lhani, u"", 302, 498, 166, 18);

  Place(CBsyuusei, u"修正モード", 8, 524, 100, 22);
  CBsyuusei.OnClick = [this] { CBsyuuseiClick(); };
  Place(Btouroku, u"書誌修正", 112, 520, 88, 28);
  // The button is both hidden and disabled, so making it usable takes two calls; showing it alone
  // leaves it dead.
  Btouroku.SetVisible(false);
  Btouroku.SetEnabled(false);
  Btouroku.OnClick = [this] { BtourokuClick(); };
  Place(BdelKari, u"選択仮データを削除", 206, 520, 130, 28);
  BdelKari.OnClick = [this] { BdelKariClick(); };
  Place(BdelAllKari, u"仮データを全て削除", 340, 520, 128, 28);
  BdelAllKari.OnClick = [this] { BdelAllKariClick(); };
  Place(LselCaption, u"出力資料一覧へ：", 8, 560, 106, 18);
  Place(BselALL, u"全データ", 116, 554, 84, 28);
  BselALL.SetHint(u"表示している全てのデータを出力資料一覧に追加します。");
  BselALL.OnClick = [this] { TakeRows(true); };
  Place(BselSEL, u"選択データ", 206, 554, 90, 28);
  BselSEL.SetHint(u"選択したデータを出力資料一覧に追加します。");
  BselSEL.OnClick = [this] { TakeRows(false); };
  PBdata.SetBounds(302, 560, 166, 16);
  PBdata.SetVisible(false);

  Place(Lidhttp, u"◇", 8, 586, 16, 16);
  // Main() is asked when the mouse moves and not while the dialog is being built, so the main form
  // is not needed during construction. Leaving the label clears the text again.
  Lidhttp.OnMouseMove = [this](int, int) { SBhelp.SetSimpleText(std::u16string(Main().Skeleton().WebStatusText())); };
  Lidhttp.OnMouseLeave = [this] { SBhelp.SetSimpleText(u""); };
  // The bar closes the client area exactly: 603 + 20 = 623.
  SBhelp.SetBounds(0, 603, 904, 20);
  SBhelp.SetAutoHint(true);
  Image1.SetBounds(436, 500, 32, 32);
  Image1.SetVisible(false);
  // These labels only carry values. They are kept at one pixel and invisible so that they never
  // cover or catch clicks for the controls at the corner.
  for (ui::Label* hidden : {&Lbbsiryou, &Lbbkakaku, &Lbbzyoseki, &Lsyspath, &Llastzn}) {
    hidden->SetBounds(0, 0, 1, 1);
    hidden->SetVisible(false);
  }
}

void TSiryouDialog::BuildOutputList_() {
  Place(LsiryouCaption, u"出力資料一覧：", 476, 8, 100, 18);
  Place(LoutnumCaption, u"出力数：", 590, 8, 56, 18);
  Place(Loutnum, u"0", 648, 8, 50, 18);
  // Starts with the same text as LsortO in the output panel, so both places agree that no sort is
  // set.
  Place(LsortO2, kNoSortText, 704, 8, 192, 18);
  LBsiryou.SetBounds(476, 30, 420, 440);
  // Needed for the select links below, which select many lines at once.
  LBsiryou.SetMultiSelect(true);
  ui::PlaceLink(LselallO, u"全て選択", 476, 478, 56, 18);
  LselallO.OnClick = [this] {
    for (int i = 1; i < LBsiryou.Count(); ++i) LBsiryou.SetSelected(i, true);
  };
  ui::PlaceLink(LselcanO, u"全て解除", 540, 478, 56, 18);
  LselcanO.OnClick = [this] {
    for (int i = 0; i < LBsiryou.Count(); ++i) LBsiryou.SetSelected(i, false);
  };
  ui::PlaceLink(LdelselO, u"選択を削除", 604, 478, 70, 18);
  LdelselO.OnClick = [this] { LdelselOClick(); };
  ui::PlaceLink(LdelallO, u"全て削除", 682, 478, 56, 18);
  LdelallO.OnClick = [this] { LdelallOClick(); };
  Place(Bfile, u"ファイル出力", 476, 502, 110, 30);
  Bfile.OnClick = [this] { BfileClick(); };
  Place(Bprint, u"書式印刷", 592, 502, 100, 30);
  Bprint.OnClick = [this] { BprintClick(); };
  Place(CBpreview, u"プレビューを表示", 700, 506, 150, 22);
  ui::PlaceLink(Lfpdownload, u"印刷マクロのダウンロード", 476, 542, 170, 18);
  Lfpdownload.OnClick = [this] { LfpdownloadClick(); };
  Place(Pgesture1, u"ジェスチャー（出力資料一覧）", 476, 566, 420, 32);
  Pgesture1.SetVisible(false);
  Pgesture1.OnGesture = [this](int id, bool& handled) { Pgesture1Gesture(id, handled); };
}

void TSiryouDialog::BuildModePanel() {
  Ptmode.SetVisible(false);
  Ptmode.SetBevelOuter(ui::Bevel::kRaised);
  Ptmode.SetBounds(100, 40, 700, 420);
  Place(LtmodeCaption, u"抽出モードの設定", 10, 8, 200, 18);
  LtmodeCaption.SetFontBold(true);
  ui::PlaceLink(Label33, u"このパネルを閉じる", 560, 8, 130, 18);
  Label33.OnClick = [this] { Label33Click(); };

  Place(GBsiryou, u"資料種別", 10, 32, 360, 56);
  Place(CBasiryou, u"全資料", 10, 22, 74, 22);
  Place(CBtsiryou, u"図書資料", 88, 22, 86, 22);
  Place(CBvsiryou, u"AV資料", 178, 22, 80, 22);
  Place(CBzsiryou, u"雑誌資料", 262, 22, 86, 22);
  // The position is the number passed to SetHoldingMaterial: 0 all materials, 1 books, 2
  // audiovisual, 3 magazines. Reordering the boxes would attach them to the wrong material. The
  // handlers copy the index and the pointer, since this array is gone once the method returns.
  ui::CheckBox* boxes[] = {&CBasiryou, &CBtsiryou, &CBvsiryou, &CBzsiryou};
  for (int i = 0; i < 4; ++i)
    boxes[i]->OnClick = [this, i, box = boxes[i]] {
      // The comma keeps both steps under the one condition: mode_ is changed, then the panel is
      // shown again from it. While ShowMode is filling the controls neither happens, which
      // prevents a loop. The other choices of this panel follow the same rule.
      if (!showingMode_) SetHoldingMaterial(mode_, i, box->Checked()), ModeChanged();
    };

  Place(GBprice, u"価格", 10, 96, 360, 82);
  // The position of the button is the value stored in mode_.price, and the captions follow the
  // same order.
  ui::RadioButton* prices[] = {&RBtprice, &RBkprice, &RBzprice, &RBspace};
  constexpr std::u16string_view kPrices[] = {u"定価", u"税抜き購入価格", u"税込み購入価格", u"空白"};
  for (int i = 0; i < 4; ++i) {
    // Lays the four out two by two, left to right: button 3 gets x = 10 + 170 * 1 = 180 and y = 22
    // + 26 * 1 = 48.
    Place(*prices[i], kPrices[i], 10 + 170 * (i % 2), 22 + 26 * (i / 2), 150, 22);
    prices[i]->OnClick = [this, i] {
      if (!showingMode_) mode_.price = i, ModeChanged();
    };
  }
  Place(GBzyoseki, u"除籍･不明の扱い", 10, 186, 360, 56);
  Place(RBzyosekiok, u"抽出する", 10, 22, 110, 22);
  Place(RBzyosekino, u"抽出しない", 130, 22, 120, 22);
  RBzyosekiok.OnClick = [this] {
    if (!showingMode_) mode_.extractWithdrawn = true, ModeChanged();
  };
  RBzyosekino.OnClick = [this] {
    if (!showingMode_) mode_.extractWithdrawn = false, ModeChanged();
  };
  Place(GBcode, u"コード／テキスト", 10, 250, 360, 56);
  // The index becomes mode_.matchMode: 0 by code, 1 by text, 2 by both. Captions, positions and
  // widths are parallel arrays and must be changed together.
  ui::RadioButton* matches[] = {&RBcode, &RBname, &RBboth};
  constexpr std::u16string_view kMatches[] = {u"コードで抽出", u"テキストで抽出", u"両方で抽出"};
  // The spacing is uneven to suit the captions: the first button ends at 120 and the next starts
  // at 124, that one ends at 250 and the last starts at 254, ending at 354 inside the 360 of the
  // group.
  constexpr int kMatchX[] = {10, 124, 254};
  constexpr int kMatchW[] = {110, 126, 100};
  for (int i = 0; i < 3; ++i) {
    Place(*matches[i], kMatches[i], kMatchX[i], 22, kMatchW[i], 22);
    matches[i]->OnClick = [this, i] {
      if (!showingMode_) mode_.matchMode = i, ModeChanged();
    };
  }
  Place(CBload, u"再抽出する", 10, 314, 200, 22);
  CBload.OnClick = [this] {
    if (!showingMode_) mode_.reextract = CBload.Checked(), ModeChanged();
  };
  Place(CBhumei, u"不明を抽出リストに加える", 10, 340, 250, 22);
  CBhumei.OnClick = [this] {
    if (!showingMode_) mode_.includeUnknown = CBhumei.Checked(), ModeChanged();
  };
  Place(Bselmodesave, u"設定を保存", 10, 372, 140, 30);
  Bselmodesave.OnClick = [this] { BselmodesaveClick(); };
  Place(Lkmnote, u"その他の設定は保存できません。", 160, 380, 200, 18);
  Lkmnote.SetFontColor(ui::kRed);

  Place(GBkm, u"その他の抽出条件", 380, 32, 310, 376);
  CBkmother.SetStyle(ui::ComboStyle::kDropDownList);
  CBkmother.SetBounds(10, 22, 140, 24);
  CBkmother.SetItems(ConditionCategories());
  CBkmother.OnClick = [this] { CBkmotherClick(); };
  CBkmnaiyou.SetStyle(ui::ComboStyle::kDropDownList);
  CBkmnaiyou.SetBounds(156, 22, 144, 24);
  CBkmnaiyou.SetVisible(false);
  CBkmnaiyou.OnClick = [this] { CBkmnaiyouClick(); };
  Pkmhani.SetBevelOuter(ui::Bevel::kNone);
  Pkmhani.SetBounds(10, 52, 290, 32);
  Pkmhani.SetVisible(false);
  Ekmstart.SetBounds(0, 4, 90, 24);
  Ekmstart.SetImeMode(ui::ImeMode::kOff);
  Place(Lkmkara, u"～", 94, 8, 14, 18);
  Ekmend.SetBounds(110, 4, 90, 24);
  Ekmend.SetImeMode(ui::ImeMode::kOff);
  // Enter leads through the range: from the start to the end box, and from there to the add
  // button, where it can be pressed from the keyboard. Nothing is added by the boxes themselves.
  Ekmstart.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    Ekmend.SetFocus();
  };
  Ekmend.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    SetActiveControl(&Bhaniadd);
  };
  Place(Bhaniadd, u"追加", 206, 2, 70, 28);
  Bhaniadd.OnClick = [this] { BhaniaddClick(); };
  LBkmlist.SetBounds(10, 90, 290, 240);
  LBkmlist.SetMultiSelect(true);
  Place(Bkmdel, u"削除", 10, 336, 100, 30);
  Bkmdel.SetEnabled(false);
  Bkmdel.OnClick = [this] { BkmdelClick(); };
  // Has to come last: the controls it fills must already have their lists and places. The handlers
  // are attached by now, so showingMode_ matters from this first call on.
  ShowMode();
}

void TSiryouDialog::BuildOutputPanel() {
  Pomode.SetVisible(false);
  Pomode.SetBevelOuter(ui::Bevel::kRaised);
  Pomode.SetBounds(80, 40, 740, 424);
  Place(LomodeCaption, u"出力モードの設定", 10, 8, 200, 18);
  LomodeCaption.SetFontBold(true);
  ui::PlaceLink(LcloseoutP, u"このパネルを閉じる", 600, 8, 130, 18);
  // Only hides the panel. The lists in it keep their contents, so reopening it shows the edits as
  // they were left.
  LcloseoutP.OnClick = [this] { Pomode.SetVisible(false); };
  Place(LkoumokuCaption, u"出力項目：", 10, 32, 200, 18);
  LBkoumoku.SetBounds(10, 52, 220, 360);
  // The left list offers the items, the right one holds the chosen ones in output order. The right
  // one starts with the default items.
  LBkoumoku.SetItems(OutputItemList());
  LBkoumoku.OnClick = [this] { LBkoumokuClick(); };
  Place(LoutkmCaption, u"出力する項目（出力順）：", 240, 32, 200, 18);
  LBoutkm.SetBounds(240, 52, 220, 360);
  LBoutkm.SetItems(DefaultOutputItems());
  LBoutkm.OnClick = [this] { LBoutkmClick(); };
  Place(BBkmup, u"↑", 468, 52, 40, 30);
  BBkmup.OnClick = [this] { MoveChosen(-1); };
  Place(BBkmdown, u"↓", 468, 88, 40, 30);
  BBkmdown.OnClick = [this] { MoveChosen(1); };
  Place(Boutdel, u"選択を削除", 516, 52, 110, 30);
  // Deleting and sorting act on a selected item, so Boutdel and BsortO start disabled.
  Boutdel.SetEnabled(false);
  Boutdel.OnClick = [this] { BoutdelClick(); };
  Place(Boutdelall, u"全て削除", 516, 88, 110, 30);
  Boutdelall.OnClick = [this] { BoutdelallClick(); };
  Place(GBsortO, u"ソート", 468, 130, 262, 124);
  Place(BsortO, u"この項目でソート", 10, 22, 140, 28);
  BsortO.SetEnabled(false);
  BsortO.OnClick = [this] { BsortOClick(); };
  Place(BsortOcan, u"解除", 156, 22, 90, 28);
  BsortOcan.OnClick = [this] { BsortOcanClick(); };
  Place(RBsortOa, u"昇順", 10, 58, 70, 22);
  // Ascending is checked before its handler is assigned, so building the panel does not count as a
  // click on the direction.
  RBsortOa.SetChecked(true);
  RBsortOa.OnClick = [this] { SortDirectionClick(false); };
  Place(RBsortOd, u"降順", 90, 58, 70, 22);
  RBsortOd.OnClick = [this] { SortDirectionClick(true); };
  Place(LsortO, kNoSortText, 10, 90, 240, 18);
  Place(BoutmodeOK, u"変更を反映", 468, 300, 130, 32);
  BoutmodeOK.OnClick = [this] { BoutmodeOKClick(); };
  Place(Boutmodesave, u"設定を保存", 606, 300, 124, 32);
  Boutmodesave.OnClick = [this] { BoutmodesaveClick(); };
}

void TSiryouDialog::BuildSearchPanel() {
  Pzkensaku.SetVisible(false);
  Pzkensaku.SetBevelOuter(ui::Bevel::kRaised);
  Pzkensaku.SetBounds(200, 60, 500, 444);
  // The mouse position arrives relative to the panel, which itself moves during the drag. Adding
  // the panel's corner gives a position in the form that stays comparable: with the panel at 200,
  // 60, a press at 30, 10 is passed on as 230, 70.
  Pzkensaku.OnMouseDown = [this](ui::MouseButton b, int x, int y) {
    searchDrag_.MouseDown(b == ui::MouseButton::kLeft, Pzkensaku.Left() + x, Pzkensaku.Top() + y);
  };
  Pzkensaku.OnMouseMove = [this](int x, int y) {
    // Left and top are passed in as the current corner and may be changed by MouseMove. The bounds
    // are set only if one of them differs, so moving the mouse without dragging causes no layout
    // work. The size is passed on unchanged.
    int32_t left = Pzkensaku.Left(), top = Pzkensaku.Top();
    searchDrag_.MouseMove(left + x, top + y, left, top);
    if (left != Pzkensaku.Left() || top != Pzkensaku.Top())
      Pzkensaku.SetBounds(left, top, Pzkensaku.Width(), Pzkensaku.Height());
  };
  Pzkensaku.OnMouseUp = [this](ui::MouseButton b, int, int) { searchDrag_.MouseUp(b == ui::MouseButton::kLeft); };
  Place(LzkensakuCaption, u"蔵書データから仮抽出", 10, 8, 200, 18);
  LzkensakuCaption.SetFontBold(true);
  ui::PlaceLink(Lzkenclose, u"このパネルを閉じる", 360, 8, 130, 18);
  Lzkenclose.OnClick = [this] { Pzkensaku.SetVisible(false); };
  Place(LznumCaption, u"資料番号：", 10, 40, 80, 18);
  Eznum.SetBounds(92, 36, 120, 24);
  Eznum.SetImeMode(ui::ImeMode::kOff);
  // The tag of the panel records which box was entered last: 0 the number, 1 the keyword.
  Eznum.OnEnter = [this] { Pzkensaku.SetTag(0); };
  // The box must be emptied after adding, because OnExit adds whatever is still in it: a number
  // left standing would be added a second time on leaving. Focus returns to the box for the next
  // number. Enter in an empty box is swallowed and does nothing.
  Eznum.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    if (Eznum.Text().empty()) return;
    AddCandidateOf(Eznum.Text());
    Eznum.SetText(u"");
    Eznum.SetFocus();
  };
  Eznum.OnExit = [this] {
    if (!Eznum.Text().empty()) AddCandidateOf(Eznum.Text());
  };
  Place(Bznumreset, u"リセット", 220, 34, 70, 28);
  Bznumreset.OnClick = [this] {
    Eznum.SetText(u"");
    Eznum.SetFocus();
  };
  Place(LkensakukeyCaption, u"キーワード：", 10, 74, 80, 18);
  Ekensakukey.SetBounds(92, 70, 260, 24);
  Ekensakukey.OnEnter = [this] { Pzkensaku.SetTag(1); };
  // Enter does not start the keyword handling directly. Moving the focus to the add button makes
  // the box lose it, and OnExit then calls EkensakukeyExit. Calling that here as well would run it
  // twice.
  Ekensakukey.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    SetActiveControl(&Bznumtuika);
  };
  Ekensakukey.OnExit = [this] { EkensakukeyExit(); };
  Place(Bkensakureset, u"リセット", 360, 68, 70, 28);
  Bkensakureset.OnClick = [this] {
    Ekensakukey.SetText(u"");
    Ekensakukey.SetFocus();
  };
  CLBkensakudata.SetBounds(10, 104, 480, 260);
  ui::PlaceLink(Lkensakudatareset, u"選択を取り消し", 10, 372, 100, 18);
  Lkensakudatareset.OnClick = [this] { LkensakudataresetClick(); };
  ui::PlaceLink(Lresetall, u"全て取り消し", 120, 372, 90, 18);
  // Empties the list itself; the link before it goes through its own handler.
  Lresetall.OnClick = [this] { CLBkensakudata.ClearItems(); };
  Place(Bznumtuika, u"全て仮抽出に追加", 10, 400, 160, 30);
  Bznumtuika.SetHint(u"リストのデータを、全て仮抽出に追加します。（重複の検査はしません。）");
  Bznumtuika.OnClick = [this] { BznumtuikaClick(true); };
  Place(BselkensakuADD, u"選択データを追加", 180, 400, 160, 30);
  BselkensakuADD.SetHint(u"チェックしたリストのデータを、仮抽出に追加します。（重複の検査はしません。）");
  BselkensakuADD.OnClick = [this] { BznumtuikaClick(false); };
}

void TSiryouDialog::BuildMenus() {
  // Add returns a reference to the new item. Top-level entries are needed only here and stay
  // local, while the items in them are kept as members.
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  N2 = &menu.Add(u"N2", u"このウィンドウを閉じる");
  N2->OnClick = [this] { Close(); };
  N25 = &menu.Add(u"N25", u"蔵書目録");
  N25->OnClick = [this] { Close(); };
  N11 = &menu.Add(u"N11", u"このメニューを終了する");
  // The main form ends the program once this showing is over (ShowHoldingsList).
  N11->OnClick = [this] {
    // Set before Close, so the flag already stands when the showing ends and the main form asks
    // for it.
    endRequested_ = true;
    Close();
  };
  ui::MenuItem& extract = MainMenu1.Add(u"N4", u"抽出");
  N9 = &extract.Add(u"N9", u"抽出モード");
  // The menu item works as a switch: it opens the panel or closes it again. The output mode item
  // does the same with Pomode.
  N9->OnClick = [this] { Ptmode.SetVisible(!Ptmode.Visible()); };
  N8 = &extract.Add(u"N8", u"蔵書データから抽出");
  N8->OnClick = [this] { N8Click(); };
  N21 = &extract.Add(u"N21", u"新着図書抽出");
  constexpr std::u16string_view kCounts[] = {u"５０冊", u"１００冊", u"２００冊", u"全て"};
  // Matches the captions by position; the last one, for all, passes 1000. The items are named N211
  // to N214 from i + 1. Each handler copies its own number, as the loop variable and this table
  // are no longer there when the menu is used.
  constexpr int kCountValues[] = {50, 100, 200, 1000};
  for (int i = 0; i < 4; ++i)
    N21->Add(u"N21" + text::IntToText(i + 1), std::u16string(kCounts[i])).OnClick = [this, n = kCountValues[i]] {
      N21Click(n);
    };
  N20 = &extract.Add(u"N20", u"新着図書編集");
  // The form is looked up by name when the item is chosen, and the result is used at once, so
  // TNbookDialog must exist in the application by then. ShowModal returns only after that window
  // is closed.
  N20->OnClick = [this] { App().FindForm(u"TNbookDialog")->ShowModal(); };
  ui::MenuItem& output = MainMenu1.Add(u"N5", u"出力");
  syuturyokumodo1 = &output.Add(u"syuturyokumodo1", u"出力モード");
  syuturyokumodo1->OnClick = [this] { Pomode.SetVisible(!Pomode.Visible()); };
  N12 = &output.Add(u"N12", u"印刷マクロのダウンロード");
  N12->OnClick = [this] { LfpdownloadClick(); };
  ui::MenuItem& help = MainMenu1.Add(u"N6", u"ヘルプ");
  N3 = &help.Add(u"N3", u"資料が正しく抽出できない場合のヒント");
  N3->OnClick = [this] { N3Click(); };
  WEB1 = &help.Add(u"WEB1", u"WEBマニュアルを見る");
  WEB1->OnClick = [this] { WEB1Click(); };
}

}  // namespace catalogue::siryou
