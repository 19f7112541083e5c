#include "catalogue/siryou/holdings_dialog.h"

#include <algorithm>
#include <array>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/catalogue_output.h"
#include "catalogue/siryou/index_lookup.h"
#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/new_arrivals.h"
#include "platform/shell/open.h"
#include "platform/text/search.h"
#include "platform/ui/application.h"
#include "runtime/build_check.h"
#include "runtime/catalogue_records.h"
#include "runtime/form_resize.h"
#include "runtime/launch.h"
#include "runtime/print_output.h"
#include "runtime/print_start.h"
#include "runtime/record_state.h"

namespace catalogue::siryou {
namespace {

constexpr int kLastItemRow = kHoldingGridRows - 1;
constexpr std::u16string_view kHoldingHeadings[] = {
    u"番号",     u"登録番号", u"タイトル", u"シリーズ",  u"著者",     u"出版者",   u"出版年",   u"分類番号",
    u"費目",     u"受入年",   u"資料種別", u"除籍",      u"ﾀｲﾄﾙﾖﾐ",  u"ｼﾘｰｽﾞﾖﾐ", u"原書名",   u"著者ヨミ",
    u"出版者ﾖﾐ", u"版別",     u"件名",     u"件名ヨミ",  u"収録作品", u"内容",     u"著者詳細", u"注記",
    u"定価",     u"ページ",   u"サイズ",   u"ISBN",      u"JAN",      u"全国書誌番", u"書誌番号", u"巻次",
    u"分類番号２", u"別置名", u"購入書店", u"受入種別",  u"教科名",   u"原簿番号", u"図書記号", u"購入価格",
    u"税込価格", u"割引率",   u"割引計算式", u"消費税",  u"税計算式", u"書棚名",   u"禁帯可貸", u"複本G番号",
    u"複本番号", u"追加データ", u"Web所蔵", u""};
static_assert(std::size(kHoldingHeadings) == 52);
// The design widths, the base of the rescaling.
constexpr std::array<int32_t, kHoldingColumns> kHoldingWidths = [] {
  std::array<int32_t, kHoldingColumns> w{};
  const int32_t design[] = {30, 59, 194, 112, 95, 93, 56, 64, 82, 81};
  for (size_t c = 0; c < w.size(); ++c) w[c] = c < std::size(design) ? design[c] : 64;
  // A thirteen-digit ISBN with its hyphens, a JAN and a shop with its
  // code, whole.
  w[27] = 110;
  w[28] = 100;
  w[34] = 96;
  return w;
}();
constexpr std::u16string_view kSortModes[] = {u"登録番号・昇順", u"登録番号・降順", u"受入年月日・昇順",
                                              u"受入年月日・降順", u"出版年・昇順", u"出版年・降順",
                                              u"分類番号・昇順", u"分類番号・降順", u"原簿番号・昇順",
                                              u"原簿番号・降順"};

using ui::Place;

// The values of a line of comma-ended values.
std::vector<std::u16string> ValuesOf(std::u16string_view line) {
  std::vector<std::u16string> out;
  size_t from = 0;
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

bool SortMarked(std::u16string_view item) { return !item.empty() && (item[0] == u'A' || item[0] == u'D'); }

}  // namespace

void RemoveMarkedRows(std::vector<std::vector<std::u16string>>& rows, std::vector<bool>& marks) {
  std::vector<std::vector<std::u16string>> kept;
  for (size_t r = 0; r < rows.size(); ++r)
    if (r >= marks.size() || !marks[r]) kept.push_back(std::move(rows[r]));
  for (size_t r = 0; r < kept.size(); ++r)
    if (!kept[r].empty()) kept[r][0] = text::IntToText(int64_t(r) + 1);
  rows = std::move(kept);
  std::fill(marks.begin(), marks.end(), false);
}

TMainForm& TSiryouDialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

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
  Estartnum.SetImeMode(ui::ImeMode::kOff);
  Place(Lkara, u"～", 194, 8, 12, 18);
  Eendnum.SetBounds(208, 4, 86, 24);
  Eendnum.SetImeMode(ui::ImeMode::kOff);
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
  CBsort.SetStyle(ui::ComboStyle::kDropDownList);
  CBsort.SetBounds(76, 42, 160, 24);
  CBsort.SetItems(std::vector<std::u16string>(std::begin(kSortModes), std::end(kSortModes)));
  CBsort.SetItemIndex(0);
  CBsort.OnChange = [this] { CBsortChange(); };
  Place(LselnumCaption, u"抽出数：", 246, 46, 56, 18);
  Place(Lselnum, u"", 304, 46, 80, 18);

  SGdata.SetBounds(8, 72, 419, 421);
  SGdata.SetColCount(kHoldingColumns);
  SGdata.SetRowCount(kHoldingGridRows);
  SGdata.SetFixedRows(1);
  SGdata.SetFixedCols(0);
  SGdata.SetRowSelect(true);
  SGdata.SetDefaultRowHeight(18);
  SGdata.SetLeftCol(0);
  for (int c = 0; c < kHoldingColumns; ++c) {
    SGdata.SetColWidth(c, kHoldingWidths[size_t(c)]);
    if (c < int(std::size(kHoldingHeadings))) SGdata.SetCell(c, 0, std::u16string(kHoldingHeadings[c]));
  }
  SGdata.OnCellStyle = [this](int col, int row) { return SGdataDrawCell(col, row); };
  SGdata.OnClick = [this] { SGdataClick(); };
  marks_.assign(size_t(kHoldingGridRows), false);
  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    runtime::RescaleGrid(SGdata, kProgram, u"TSiryouDialog", fx, fy, kHoldingWidths);
  };

  Place(Bbefour, u"▲", 432, 72, 36, 30);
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
  PTupdown.OnGesture = [](int, bool& handled) { handled = true; };

  ui::PlaceLink(LselallT, u"全て選択", 8, 498, 56, 18);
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
  Lidhttp.OnMouseMove = [this](int, int) { SBhelp.SetSimpleText(std::u16string(Main().Skeleton().WebStatusText())); };
  Lidhttp.OnMouseLeave = [this] { SBhelp.SetSimpleText(u""); };
  SBhelp.SetBounds(0, 603, 904, 20);
  SBhelp.SetAutoHint(true);
  Image1.SetBounds(436, 500, 32, 32);
  Image1.SetVisible(false);
  for (ui::Label* hidden : {&Lbbsiryou, &Lbbkakaku, &Lbbzyoseki, &Lsyspath, &Llastzn}) {
    hidden->SetBounds(0, 0, 1, 1);
    hidden->SetVisible(false);
  }
}

void TSiryouDialog::BuildOutputList_() {
  Place(LsiryouCaption, u"出力資料一覧：", 476, 8, 100, 18);
  Place(LoutnumCaption, u"出力数：", 590, 8, 56, 18);
  Place(Loutnum, u"0", 648, 8, 50, 18);
  Place(LsortO2, kNoSortText, 704, 8, 192, 18);
  LBsiryou.SetBounds(476, 30, 420, 440);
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
  ui::CheckBox* boxes[] = {&CBasiryou, &CBtsiryou, &CBvsiryou, &CBzsiryou};
  for (int i = 0; i < 4; ++i)
    boxes[i]->OnClick = [this, i, box = boxes[i]] {
      if (!showingMode_) SetHoldingMaterial(mode_, i, box->Checked()), ModeChanged();
    };

  Place(GBprice, u"価格", 10, 96, 360, 82);
  ui::RadioButton* prices[] = {&RBtprice, &RBkprice, &RBzprice, &RBspace};
  constexpr std::u16string_view kPrices[] = {u"定価", u"税抜き購入価格", u"税込み購入価格", u"空白"};
  for (int i = 0; i < 4; ++i) {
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
  ui::RadioButton* matches[] = {&RBcode, &RBname, &RBboth};
  constexpr std::u16string_view kMatches[] = {u"コードで抽出", u"テキストで抽出", u"両方で抽出"};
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
  ShowMode();
}

void TSiryouDialog::BuildOutputPanel() {
  Pomode.SetVisible(false);
  Pomode.SetBevelOuter(ui::Bevel::kRaised);
  Pomode.SetBounds(80, 40, 740, 424);
  Place(LomodeCaption, u"出力モードの設定", 10, 8, 200, 18);
  LomodeCaption.SetFontBold(true);
  ui::PlaceLink(LcloseoutP, u"このパネルを閉じる", 600, 8, 130, 18);
  LcloseoutP.OnClick = [this] { Pomode.SetVisible(false); };
  Place(LkoumokuCaption, u"出力項目：", 10, 32, 200, 18);
  LBkoumoku.SetBounds(10, 52, 220, 360);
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
  Pzkensaku.OnMouseDown = [this](ui::MouseButton b, int x, int y) {
    searchDrag_.MouseDown(b == ui::MouseButton::kLeft, Pzkensaku.Left() + x, Pzkensaku.Top() + y);
  };
  Pzkensaku.OnMouseMove = [this](int x, int y) {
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
  Eznum.OnEnter = [this] { Pzkensaku.SetTag(0); };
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
  Lresetall.OnClick = [this] { CLBkensakudata.ClearItems(); };
  Place(Bznumtuika, u"全て仮抽出に追加", 10, 400, 160, 30);
  Bznumtuika.SetHint(u"リストのデータを、全て仮抽出に追加します。（重複の検査はしません。）");
  Bznumtuika.OnClick = [this] { BznumtuikaClick(true); };
  Place(BselkensakuADD, u"選択データを追加", 180, 400, 160, 30);
  BselkensakuADD.SetHint(u"チェックしたリストのデータを、仮抽出に追加します。（重複の検査はしません。）");
  BselkensakuADD.OnClick = [this] { BznumtuikaClick(false); };
}

void TSiryouDialog::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  N2 = &menu.Add(u"N2", u"このウィンドウを閉じる");
  N2->OnClick = [this] { Close(); };
  N25 = &menu.Add(u"N25", u"蔵書目録");
  N25->OnClick = [this] { Close(); };
  N11 = &menu.Add(u"N11", u"このメニューを終了する");
  // The main form ends the program once this showing is over (ShowHoldingsList).
  N11->OnClick = [this] {
    endRequested_ = true;
    Close();
  };
  ui::MenuItem& extract = MainMenu1.Add(u"N4", u"抽出");
  N9 = &extract.Add(u"N9", u"抽出モード");
  N9->OnClick = [this] { Ptmode.SetVisible(!Ptmode.Visible()); };
  N8 = &extract.Add(u"N8", u"蔵書データから抽出");
  N8->OnClick = [this] { N8Click(); };
  N21 = &extract.Add(u"N21", u"新着図書抽出");
  constexpr std::u16string_view kCounts[] = {u"５０冊", u"１００冊", u"２００冊", u"全て"};
  constexpr int kCountValues[] = {50, 100, 200, 1000};
  for (int i = 0; i < 4; ++i)
    N21->Add(u"N21" + text::IntToText(i + 1), std::u16string(kCounts[i])).OnClick = [this, n = kCountValues[i]] {
      N21Click(n);
    };
  N20 = &extract.Add(u"N20", u"新着図書編集");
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

// ---- creation, activation and close -------------------------------------------

void TSiryouDialog::FormCreate() {
  createdWidth_ = Width(), createdHeight_ = Height();
  TMainForm& main = Main();
  Lsyspath.SetCaption(main.Lsyspath.Caption());
  Llastzn.SetCaption(main.Llastzn.Caption());
  Llastzn.SetTag(main.Llastzn.Tag());
  (void)siryou::ApplyExtractionMode(mode_);
  ShowMode();
  std::vector<std::u16string> items;
  if (LoadOutputItems(items) == 0 && !items.empty()) LBoutkm.SetItems(std::move(items));
  SetupOutputColumns(false);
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

HoldingRun TSiryouDialog::PanelRun() const {
  HoldingRun run;
  run.conditions = HoldingConditionsOf(LBkmlist.Items().Lines(), mode_.matchMode, mode_.includeUnknown ? 1 : 0);
  run.selection = MaterialSelectionOf(mode_);
  run.priceMode = mode_.price >= 1 && mode_.price <= 3 ? mode_.price : 0;
  run.excludeWithdrawn = mode_.extractWithdrawn ? 0 : 1;
  run.boxes = BoxesOf(mode_);
  return run;
}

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
  if (row < 1 || SGdata.Cell(1, row).empty()) return s;
  if (row % 2 == 0) s.fill = kEvenRowFill;
  if (Marked(row)) s.text = ui::kRed;
  return s;
}

void TSiryouDialog::SetSelectionMarks(int mode) {
  for (int r = 1; r < kHoldingGridRows; ++r) marks_[size_t(r)] = mode == 1 && !SGdata.Cell(1, r).empty();
}

void TSiryouDialog::CountMarks() {
  Lsentakusuu.SetCaption(text::IntToText(std::count(marks_.begin() + 1, marks_.end(), true)));
}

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
  showingMode_ = true;
  CBasiryou.SetChecked(mode_.all);
  CBtsiryou.SetChecked(mode_.book);
  CBvsiryou.SetChecked(mode_.av);
  CBzsiryou.SetChecked(mode_.magazine);
  ui::RadioButton* prices[] = {&RBtprice, &RBkprice, &RBzprice, &RBspace};
  for (int i = 0; i < 4; ++i) prices[i]->SetChecked(mode_.price == i);
  (mode_.extractWithdrawn ? RBzyosekiok : RBzyosekino).SetChecked(true);
  ui::RadioButton* matches[] = {&RBcode, &RBname, &RBboth};
  matches[std::clamp(mode_.matchMode, 0, 2)]->SetChecked(true);
  CBload.SetChecked(mode_.reextract);
  CBhumei.SetChecked(mode_.includeUnknown);
  showingMode_ = false;
}

void TSiryouDialog::BselmodesaveClick() {
  if (SaveExtractionMode(mode_) != 0) {
    // The panel keeps its state; nothing is logged or extracted.
    App().ShowMessage(kModeNotSaved);
    return;
  }
  App().ShowMessage(kModeSaved);
  Main().Skeleton().Services().log.WriteLog({0, u"201", u"061", u"抽出モード設定変更", u"資料一覧"});
  // Without a number range there is nothing to extract again.
  if (CBload.Checked() && Estartnum.Tag() > 0) ExtractHoldingRange(0, Estartnum.Tag(), Eendnum.Tag());
}

void TSiryouDialog::Label33Click() {
  if (Estartnum.Tag() > 0) ExtractHoldingRange(1, Estartnum.Tag(), Eendnum.Tag());
  Ptmode.SetVisible(false);
}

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
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) LBkmlist.DeleteItem(*it);
  }
  if (LBkmlist.Count() == 0) Bkmdel.SetEnabled(false);
}

// ---- the output items -------------------------------------------------------------

void TSiryouDialog::LBkoumokuClick() {
  const std::u16string item = LBkoumoku.Item(LBkoumoku.ItemIndex());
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
  Boutdel.SetEnabled(false);
  BsortO.SetEnabled(false);
}

void TSiryouDialog::MoveChosen(int step) {
  const int i = LBoutkm.ItemIndex();
  const int j = i + step;
  if (i < 0 || j < 0 || j >= LBoutkm.Count()) return;
  LBoutkm.Exchange(i, j);
  LBoutkm.SetItemIndex(j);
}

void TSiryouDialog::BoutdelallClick() {
  LBoutkm.SetItems(DefaultOutputItems());
  Boutdel.SetEnabled(false);
  BsortO.SetEnabled(false);
}

void TSiryouDialog::BsortOClick() {
  const int at = LBoutkm.ItemIndex();
  if (at < 0) return;
  for (int j = 0; j < LBoutkm.Count(); ++j)
    if (SortMarked(LBoutkm.Item(j))) LBoutkm.SetItem(j, LBoutkm.Item(j).substr(1));
  const bool descending = RBsortOd.Checked();
  const std::u16string item = LBoutkm.Item(at);
  LBoutkm.SetItem(at, (descending ? u"D" : u"A") + item);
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
  columns_.sortColumn = 0;
  columns_.sortText = kNoSortText;
  ShowColumns();
}

void TSiryouDialog::SortDirectionClick(bool descending) {
  if (showingMode_) return;
  columns_.descending = descending;
  columns_.sortText = kNoSortText;
  for (int j = 0; j < LBoutkm.Count(); ++j) {
    std::u16string item = LBoutkm.Item(j);
    if (!SortMarked(item)) continue;
    item[0] = descending ? u'D' : u'A';
    LBoutkm.SetItem(j, item);
    columns_.sortColumn = j;
    columns_.sortText = item.substr(1) + (descending ? u"/降順" : u"/昇順");
  }
  ShowColumns();
  if (kariO_.size() > 1 && BuildOutputList() == 0) ShowOutputCount();
}

void TSiryouDialog::ShowColumns() {
  LsortO.SetCaption(columns_.sortText);
  LsortO2.SetCaption(columns_.sortText);
}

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
  const OutputColumns before = columns_;
  columns_.descending = RBsortOd.Checked();
  (void)siryou::SetupOutputColumns(chosen, columns_);
  // Taken lines hold the values of the columns they were taken with.
  if (before.count != columns_.count || before.table != columns_.table) kariO_.clear();
  showingMode_ = true;
  (columns_.descending ? RBsortOd : RBsortOa).SetChecked(true);
  showingMode_ = false;
  ShowColumns();
  LBsiryou.SetItems(std::vector<std::u16string>{columns_.heading});
  ShowOutputCount();
  return true;
}

std::vector<std::u16string> TSiryouDialog::Output() const {
  std::vector<std::u16string> lines = LBsiryou.Items().Lines();
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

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

void TSiryouDialog::ShowOutputCount() { Loutnum.SetCaption(text::IntToText(std::max(LBsiryou.Count() - 1, 0))); }

void TSiryouDialog::BoutmodeOKClick() {
  if (!SetupOutputColumns(true)) return;
  Pomode.SetVisible(false);
  ShowOutputList();
}

void TSiryouDialog::BoutmodesaveClick() {
  if (SaveOutputItems(ChosenItems()) != 0) {
    App().ShowMessage(kItemsNotSaved);
    return;
  }
  App().ShowMessage(kItemsSaved);
  Main().Skeleton().Services().log.WriteLog({0, u"202", u"062", u"出力モード変更", u"資料一覧"});
  Pomode.SetVisible(false);
}

void TSiryouDialog::TakeRows(bool all) {
  if (!SetupOutputColumns(false)) {
    App().ShowMessage(kNoOutputItems);
    return;
  }
  for (int r = 1; r <= kHoldingPageRows && !SGdata.Cell(1, r).empty(); ++r) {
    if (!all && !Marked(r)) continue;
    std::u16string line;
    for (int c = 1; c <= kProvisionalSlots; ++c) line += SGdata.Cell(c, r) + u",";
    kariO_.push_back(OutputLineOf(line, columns_, all));
  }
  SetSelectionMarks(0);
  SGdata.Repaint();
  CountMarks();
  ShowOutputList();
}

void TSiryouDialog::LdelselOClick() {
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
    ui::BusyCursor busy(App());
    rc = WriteHoldingsList(kHoldingsFile, path, columns_, Output(), head, main.Skeleton().Services().log);
  }
  if (rc == -1) App().ShowMessage(u"出力するデータがありません！ ercode=-1");
  else if (rc < 0) App().ShowMessage(u"ファイルを出力できませんでした！ ercode=" + text::IntToText(rc));
  else App().ShowMessage(path + std::u16string(runtime::kSavedSuffix));
}

void TSiryouDialog::BprintClick() {
  TMainForm& main = Main();
  const runtime::OperationLog& log = main.Skeleton().Services().log;
  log.WriteLog({0, u"203", u"006", u"資料一覧印刷", u""});
  const HoldingsListHead head{CBpreview.Checked(), main.State().TodayText, main.Lschoolname.Caption()};
  if (runtime::AwaitPrintTurn(App(), kCatalogueTemplateBase) != 0) return;
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    rc = WriteHoldingsList(kHoldingsPrintData, kCataloguePrintData, columns_, Output(), head, log);
  }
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
  CLBkensakudata.ClearItems();
  Pzkensaku.SetVisible(true);
  Eznum.SetFocus();
}

void TSiryouDialog::AddCandidateOf(std::u16string_view typed) {
  const int64_t n = LeadingNumber(typed);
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
  const HoldingRun run = StoredRun();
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
