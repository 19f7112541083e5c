/*
 * Shows one catalogue record in a tabbed modal window, with its holding and loan state, and sends
 * it on to a file, a print run or the programs that discard or edit it. The main form comes in by
 * two routes: a known record is read and filled in before the window opens, or the window opens
 * empty with a panel for typing a registration number. Either way the controls are cleared first,
 * then the record texts are read into texts_, parsed and copied into the controls. The outputs
 * work from texts_, and the borrower display from currentLoanState_, so both must belong to the
 * record on screen. FormCreate loads the lists and the password once, while FormActivate and
 * FormCloseQuery set up and undo what belongs to a single showing.
 */
#include "search/skensaku/detail_dialog.h"

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"
#include "runtime/prints/print_start.h"
#include "runtime/records/record_state.h"
#include "search/skensaku/detail_lookups.h"
#include "search/skensaku/detail_outputs.h"
#include "search/skensaku/main_form.h"
#include "search/skensaku/web_detail.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

// The height is fixed at 18, and callers that pass no width get 110.
void PlaceCaption(ui::Label& l, std::u16string_view text, int x, int y, int w = 110) {
  l.SetCaption(text);
  l.SetBounds(x, y, w, 18);
}

// Unscaled column widths, used both to build the grid and as the base when it is rescaled. The
// first five add up to 47+151+69+53+40 = 360, which fits the grid's width of 386; the later
// columns are reached by scrolling.
constexpr int kBaseWidths[kOtherSchoolsColumns] = {47, 151, 69, 53, 40, 60, 60, 60, 60, 60};
constexpr std::u16string_view kWaitDeleteLog = u"bx41zhaiki.exe 26";

}  // namespace

// The page object is made after BuildWebPage has set up the controls it works on. It gets the
// sharing state through a callback, so the main form is looked up when the state is needed and not
// during construction.
TSyousaiDialog::TSyousaiDialog(ui::Application& app) : ui::Form(app, u"TSyousaiDialog") {
  SetCaption(u"書誌検索・書誌詳細");
  SetBounds(120, 40, 860, 680);
  SetClientSize(844, 641);
  SetDesignClientSize(844, 641);
  SetPosition(ui::FormPosition::kDesktopCenter);
  BuildTop();
  BuildBasicPages();
  BuildLocalPage();
  BuildWebPage();
  webPage_ = std::make_unique<OtherSchoolsPage>(TSweb, CBtiiki, SGdata,
                                                [this]() -> SharingState& { return Main().Sharing(); });
  BuildBottom();
  BuildNumberPanel();
  ResizeKit1.OnExitResize = [this](double fx, double fy) { ResizeKit1ExitResize(fx, fy); };
}

void TSyousaiDialog::BuildTop() {
  Lheading.SetCaption(u"書誌詳細");
  Lheading.SetFontBold(true);
  Lheading.SetBounds(12, 8, 120, 20);
  Label2.SetCaption(u"登録番号：");
  Label2.SetHint(u"資料のバーコード番号（または、バーコードの資料番号部分）です。");
  Label2.SetBounds(150, 10, 80, 18);
  Lznum.SetBounds(232, 10, 90, 18);
  PlaceCaption(LkeywordCaption, u"検索キー：", 330, 10, 70);
  Lkeyword.SetBounds(402, 10, 260, 18);
  Pzyoseki.SetBounds(680, 4, 150, 26);
  Lzyoseki.SetBounds(6, 4, 138, 18);
  PlaceCaption(LsentoryCaption, u"書誌エントリー番号：", 12, 32, 140);
  LsentoryCaption.SetVisible(false);
  Lsentory.SetVisible(false);
  // Ltoday stays hidden and serves as storage: FormCreate puts the date in it, and the school
  // search and the output head read it from there.
  Ltoday.SetVisible(false);

  PCbase.SetBounds(8, 36, 828, 540);
  TSkihon.SetCaption(u"基本書誌");
  TSkihon2.SetCaption(u"詳細基本書誌");
  TSkobetu.SetCaption(u"個別館書誌・貸出");
  TSweb.SetCaption(u"他館所蔵状況");
  // This tab appears when SetDetailWebMode turns the web mode on, which hides the local holding
  // page in exchange.
  TSweb.SetTabVisible(false);
  PCbase.OnChange = [this] { PCbaseChange(); };
}

void TSyousaiDialog::BuildBasicPages() {
  struct Row {
    ui::Edit* edit;
    std::u16string_view caption;
  };
  // Lays out a column of captioned read-only edits, one every 28 pixels. y is a by-value
  // parameter, so each call starts from its own top: eight rows from 10 put the last at 10 + 7 *
  // 28 = 206, ending at 230, just above the block that starts at 240.
  auto lay = [this](ui::Container* page, std::initializer_list<Row> rows, int x, int y, int w) {
    for (const Row& r : rows) {
      ui::Label* label = &AddCaption(page, u"L" + std::u16string(r.edit->Name()));
      label->SetCaption(r.caption);
      label->SetBounds(x, y + 3, 110, 18);
      r.edit->SetBounds(x + 112, y, w, 24);
      r.edit->SetReadOnly(true);
      y += 28;
    }
  };
  lay(&TSkihon,
      {{&EbookN, u"書名："}, {&EbookY, u"書名ヨミ："}, {&EwriterN, u"著者："}, {&EwriterY, u"著者ヨミ："},
       {&EsrN, u"シリーズ："}, {&EsrY, u"シリーズヨミ："}, {&EpubN, u"出版者："}, {&EpubY, u"出版年："}},
      10, 10, 560);
  lay(&TSkihon,
      {{&Eteika, u"定価："}, {&Epage, u"ページ数："}, {&Esize, u"サイズ："}, {&Ehanb, u"版別："}},
      10, 240, 160);
  lay(&TSkihon,
      {{&Eisbn, u"ＩＳＢＮ："}, {&Ebunrui, u"分類番号："}, {&Ezenkoku, u"全国書誌番号："}, {&EsyosiID, u"書誌ID："}},
      300, 240, 180);
  Btenkyo1.SetCaption(u"典拠");
  Btenkyo1.SetHint(u"NDL-OPACの著者典拠データベースを検索します。");
  Btenkyo1.SetBounds(690, 66, 50, 24);
  Btenkyo1.OnClick = [this] { Btenkyo1Click(); };
  Bnii.SetCaption(u"WebCatにアクセス");
  Bnii.SetBounds(610, 240, 150, 26);
  // Stays disabled until a record with an ISBN is shown; FormActivate and ShowLocalRecord enable
  // it.
  Bnii.SetEnabled(false);
  Bnii.OnClick = [this] { BniiClick(); };
  Bdelsyosi.SetCaption(u"この書誌を破棄する");
  Bdelsyosi.SetHint(u"この資料の書誌エントリーを削除する為に、｛蔵書廃棄｝メニューを呼び出します。");
  Bdelsyosi.SetBounds(610, 300, 150, 26);
  Bdelsyosi.OnClick = [this] { BdelsyosiClick(); };
  Bhenkou.SetCaption(u"この書誌を変更する");
  Bhenkou.SetHint(u"この資料の書誌データを修正する為に、｛書誌登録｝メニューを呼び出します。");
  Bhenkou.SetBounds(610, 332, 150, 26);
  Bhenkou.OnClick = [this] { BhenkouClick(); };
  Bsmall.SetCaption(u"×");
  Bsmall.SetHint(u"パネルを最小化します。");
  Bsmall.SetBounds(806, 36, 26, 22);
  Bsmall.SetVisible(false);
  Bsmall.OnClick = [this] { BsmallClick(); };
  PlaceCaption(LzyosekiCaption, u"除籍：", 610, 372, 50);
  CBzyoseki.SetBounds(660, 368, 100, 24);
  Paozora.SetBounds(10, 370, 580, 40);
  PlaceCaption(LaozoraCaption, u"青空文庫：", 6, 12, 80);
  CBaozora.SetBounds(88, 8, 400, 24);
  CBaozora.SetEnabled(false);
  CBaozora.OnClick = [this] { CBaozoraClick(); };
  BaozoraS.SetCaption(u"検索");
  BaozoraS.SetBounds(496, 8, 70, 24);
  BaozoraS.OnClick = [this] { BaozoraSClick(); };

  lay(&TSkihon2,
      {{&Ebook2N, u"書名２："}, {&Ebook2Y, u"書名２ヨミ："}, {&Ewriter2N, u"著者2："}, {&Ewriter2Y, u"著者2ヨミ："},
       {&Egensyo, u"原書："}, {&EkenmeiN, u"件名："}, {&EkenmeiY, u"件名ヨミ："}},
      10, 10, 560);
  Btenkyo2.SetCaption(u"典拠");
  Btenkyo2.SetHint(u"NDL-OPACの著者典拠データベースを検索します。");
  Btenkyo2.SetBounds(690, 66, 50, 24);
  Btenkyo2.OnClick = [this] { Btenkyo2Click(); };
  Btenkyo3.SetCaption(u"典拠");
  Btenkyo3.SetHint(u"NDL-OPACの件名典拠データベースを検索します。");
  Btenkyo3.SetBounds(690, 150, 50, 24);
  Btenkyo3.OnClick = [this] { Btenkyo3Click(); };
  // The seven edits above end at 10 + 6 * 28 + 24 = 202, so the memos start just below. Each is 64
  // high with a gap of 6, hence the step of 70.
  int y = 210;
  for (auto [memo, text] : {std::pair{&Mtyuuki, u"一般注記："}, {&Mnaiyou, u"内容注記："},
                            {&Msyuuroku, u"収録作品："}, {&Mtyosya, u"著者詳細："}}) {
    ui::Label* label = &AddCaption(&TSkihon2, u"L" + std::u16string(memo->Name()));
    label->SetCaption(text);
    label->SetBounds(10, y + 3, 110, 18);
    memo->SetBounds(122, y, 560, 64);
    memo->SetReadOnly(true);
    memo->SetScrollBars(ui::ScrollBars::kVertical);
    y += 70;
  }
}

void TSyousaiDialog::BuildLocalPage() {
  struct Row {
    ui::Control* control;
    std::u16string_view caption;
  };
  // Same idea as the layout helper of the basic pages, but it takes ui::Control because edits and
  // combo boxes are mixed here. It does not make the controls read-only.
  auto lay = [this](std::initializer_list<Row> rows, int x, int y) {
    for (const Row& r : rows) {
      ui::Label* label = &AddCaption(&TSkobetu, u"L" + std::u16string(r.control->Name()));
      label->SetCaption(r.caption);
      label->SetBounds(x, y + 3, 130, 18);
      r.control->SetBounds(x + 132, y, 200, 24);
      y += 28;
    }
  };
  lay({{&CBmise, u"購入書店："}, {&Ekprice, u"購入価格："}, {&Eszei, u"消費税："}, {&Ezprice, u"税込価格："},
       {&Ewari, u"割引率："}, {&CBbetu, u"別置名："}, {&CBtana, u"書棚名："}, {&Egenbo, u"原簿番号："},
       {&CBsyubetu, u"受入種別："}, {&CBhimoku, u"支出費目："}},
      10, 10);
  lay({{&Eukey, u"受入年月日："}, {&CBkyouka, u"所属教科名："}, {&CBkinka, u"禁帯/可貸："},
       {&CBsiryou, u"資料種別："}, {&Etosyo, u"図書記号："}, {&Ebunrui2, u"分類番号（個別館）："},
       {&CBhukuref, u"複本グループ番号："}, {&CBhukuhon, u"複本番号："}},
      360, 10);
  Pweb.SetBounds(360, 240, 340, 28);
  Pweb.SetVisible(false);
  CBweb.SetBounds(132, 2, 200, 24);

  Pkasidasi.SetBounds(10, 300, 800, 120);
  ui::Label* l1 = &AddCaption(&Pkasidasi, u"LCBkasidasi");
  PlaceCaption(*l1, u"貸出状況：", 8, 12, 80);
  CBkasidasi.SetStyle(ui::ComboStyle::kDropDownList);
  // The order of these items matters: ReadLoanState selects one by the index that LoanDisplayOf
  // returns.
  CBkasidasi.SetItems(std::vector<std::u16string>(kLoanStateItems.begin(), kLoanStateItems.end()));
  CBkasidasi.SetBounds(90, 8, 150, 24);
  CBkasidasi.SetEnabled(false);
  ui::Label* l2 = &AddCaption(&Pkasidasi, u"LLhenkigen");
  PlaceCaption(*l2, u"返却期限：", 260, 12, 80);
  Lhenkigen.SetBounds(342, 12, 160, 18);
  ui::Label* l3 = &AddCaption(&Pkasidasi, u"LEpass");
  PlaceCaption(*l3, u"詳細情報：", 8, 48, 80);
  Epass.SetPasswordChar(u'*');
  Epass.SetBounds(90, 44, 150, 24);
  Epass.OnKeyPress = [this](char16_t& key) { EpassKeyPress(key); };
  Lkasiinfo.SetBounds(260, 48, 500, 18);
}

void TSyousaiDialog::BuildWebPage() {
  PlaceCaption(LtiikiCaption, u"検索地域：", 10, 14, 80);
  CBtiiki.SetStyle(ui::ComboStyle::kDropDownList);
  CBtiiki.SetText(u"全地域");
  CBtiiki.SetBounds(92, 10, 200, 24);
  PlaceCaption(LsyozouCaption, u"所蔵館一覧：", 10, 44, 100);
  SGdata.SetColCount(kOtherSchoolsColumns);
  SGdata.SetRowCount(kOtherSchoolsRows);
  // With no fixed rows or columns, row 0 already holds data; the headings lie outside the grid, in
  // the space left above it.
  SGdata.SetFixedCols(0);
  SGdata.SetFixedRows(0);
  SGdata.SetRowSelect(true);
  SGdata.SetBounds(10, 84, 386, 290);  // room for the column headings above
  SGdata.SetDefaultRowHeight(18);
  for (int c = 0; c < kOtherSchoolsColumns; ++c) SGdata.SetColWidth(c, kBaseWidths[c]);
}

void TSyousaiDialog::BuildBottom() {
  Bfile.SetCaption(u"ファイル出力");
  Bfile.SetBounds(20, 590, 110, 28);
  Bfile.OnClick = [this] { BfileClick(); };
  Bprint.SetCaption(u"印刷");
  Bprint.SetBounds(140, 590, 90, 28);
  Bprint.OnClick = [this] { BprintClick(); };
  CBpre.SetCaption(u"プレビューを表示");
  CBpre.SetBounds(240, 594, 140, 22);
  Ldownmacro.SetCaption(u"書式印刷マクロダウンロード");
  Ldownmacro.SetLinkLook(true);
  Ldownmacro.SetBounds(400, 596, 200, 18);
  Ldownmacro.OnClick = [this] { LdownmacroClick(); };
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(730, 590, 100, 28);
  BBclose.OnClick = [this] { Close(); };
  Image1.SetBounds(620, 586, 100, 36);
  Image1.SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ← →　動作＝タブページの切り替え");
  Image1.SetVisible(false);
}

void TSyousaiDialog::BuildNumberPanel() {
  Pbangou.SetBounds(420, 60, 400, 130);
  Pbangou.SetHint(u"このパネルはマウスドラッグで移動できます。");
  Pbangou.SetVisible(false);
  Lbangouexp.SetCaption(u"資料の登録番号を指定して書誌を表示します。");
  Lbangouexp.SetBounds(10, 8, 380, 18);
  PlaceCaption(LbangouCaption, u"登録番号：", 10, 40, 80);
  Etourokubangou.SetBounds(92, 36, 160, 24);
  Etourokubangou.SetImeMode(ui::ImeMode::kOff);
  // Enter does the same as the search button. The key is handed back as 0 so that the edit does
  // not process it as well.
  Etourokubangou.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    ShowByRegistrationNumber();
  };
  Bbangouenter.SetCaption(u"エンター･検索");
  Bbangouenter.SetBounds(262, 34, 120, 28);
  Bbangouenter.OnClick = [this] { ShowByRegistrationNumber(); };
  Lbangoureset.SetCaption(u"再指定");
  Lbangoureset.SetHint(u"現在の書誌を初期化して、別の登録番号を再指定します。");
  Lbangoureset.SetLinkLook(true);
  Lbangoureset.SetBounds(92, 70, 60, 18);
  Lbangoureset.OnClick = [this] { LbangouresetClick(); };
  BBbangouclose.SetCaption(u"このモードを終了");
  BBbangouclose.SetHint(u"登録番号指定モードを終了します。");
  BBbangouclose.SetBounds(262, 90, 120, 28);
  BBbangouclose.OnClick = [this] { BBbangoucloseClick(); };
  // The panel and its two labels drag it.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Pbangou, &Lbangouexp, &LbangouCaption}) {
    // Mouse positions arrive relative to the control that was hit. Adding a label's own offset and
    // then the panel's position turns them into coordinates of the panel's parent: a press at (5,
    // 4) on Lbangouexp, which sits at (10, 8), with the panel at (420, 60), gives (435, 72).
    c->OnMouseDown = [this, c](ui::MouseButton b, int x, int y) {
      const int ox = c == &Pbangou ? 0 : c->Left(), oy = c == &Pbangou ? 0 : c->Top();
      drag_.MouseDown(b == ui::MouseButton::kLeft, Pbangou.Left() + ox + x, Pbangou.Top() + oy + y);
    };
    // The parent's coordinates are needed because the panel moves under the mouse, so
    // panel-relative positions would shift with every step. left and top go in as the present
    // position and may come back changed; the bounds are set only if they differ.
    c->OnMouseMove = [this, c](int x, int y) {
      const int ox = c == &Pbangou ? 0 : c->Left(), oy = c == &Pbangou ? 0 : c->Top();
      int left = Pbangou.Left(), top = Pbangou.Top();
      drag_.MouseMove(left + ox + x, top + oy + y, left, top);
      if (left != Pbangou.Left() || top != Pbangou.Top()) Pbangou.SetBounds(left, top, Pbangou.Width(), Pbangou.Height());
    };
    c->OnMouseUp = [this](ui::MouseButton b, int, int) { drag_.MouseUp(b == ui::MouseButton::kLeft); };
  }
}

// The dialog owns these labels through captions_. Each is held by its own unique_ptr, so the
// returned reference stays valid when the vector grows.
ui::Label& TSyousaiDialog::AddCaption(ui::Container* parent, std::u16string name) {
  captions_.push_back(std::make_unique<ui::Label>(parent, std::move(name)));
  return *captions_.back();
}

// The cast is unchecked: the application's main form must exist and be a TMainForm whenever this
// is called.
TMainForm& TSyousaiDialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

// Makes the program's folder the current directory again after an output; an empty folder caption
// leaves the directory as it is.
void TSyousaiDialog::BackToProgramFolder() {
  const std::u16string dir = Main().Lsyspath.Caption();
  if (!dir.empty()) fs::SetCurrentDirectory(dir);
}

// ---- lifecycle -------------------------------------------------------------

void TSyousaiDialog::FormCreate() {
  Ltoday.SetCaption(TodayTextOf(proc::TheClock().Now()));
  // The sharing lists load at the search window's first ISBN mode.
  // A missing user file leaves no master password; the rest goes on.
  masterPassword_ = LoadMasterPassword();
  // The size before any saved window state is applied; the shrinking gesture hands it to
  // ShrinkAboutCentre.
  createdWidth_ = Width(), createdHeight_ = Height();
  LoadOpenBookList();
  // Only reads the saved state into window_. FormActivate applies it, and only when the user has
  // chosen to remember windows.
  runtime::ReadWindowState(u"bxz_skensaku_3.txt", {Left(), Top(), Width(), Height()}, Main().Skeleton().Screen(),
                           window_);
}

void TSyousaiDialog::FormActivate() {
  // Each activation begins on the first page, whichever page was open before.
  PCbase.SetActivePage(&TSkihon);
  Bnii.SetEnabled(false);
  // Relies on the fields being filled or cleared before the window is shown: offered only for a
  // record without a title, and not in web mode.
  Bdelsyosi.SetVisible(!webMode_ && EbookN.Text().empty());
  // Tag 1 means the window was opened to type a registration number. N2Click sets it before
  // ShowModal, and FormCloseQuery puts it back to 0.
  if (Tag() == 1) {
    Pbangou.SetVisible(true);
    Bsmall.SetVisible(true);
    Etourokubangou.SetText(u"");
    Etourokubangou.SetFocus();
  }
  if (Main().Skeleton().Values().TouchMode == 1) Image1.SetVisible(true);
  if (!Eisbn.Text().empty()) Bnii.SetEnabled(true);
  if (Main().Skeleton().RememberWindow()) {
    const runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
}

void TSyousaiDialog::FormCloseQuery(bool& canClose) {
  (void)canClose;  // never refused
  // Undoes the number mode and the open book results. If the tag stayed at 1, the next record
  // opened from the search window would show the number panel too.
  Pbangou.SetVisible(false);
  Bsmall.SetVisible(false);
  SetTag(0);
  EmptyOpenBooks();
  if (Main().Skeleton().RememberWindow())
    runtime::WriteWindowState(u"bxz_skensaku_3.txt", true, true, {Left(), Top(), Width(), Height()},
                              Main().Skeleton().Screen(), window_);
}

// Also run before a new record is shown, so that books found for one title are not offered under
// another.
void TSyousaiDialog::EmptyOpenBooks() {
  CBaozora.ClearItems();
  CBaozora.SetText(u"");
  CBaozora.SetEnabled(false);
}

void TSyousaiDialog::MovePage(int step) {
  // Only the three local pages take part; the other schools' page stays.
  if (PCbase.ActivePage() == &TSweb) return;
  // The pages form a ring. Adding 3 before the remainder keeps the index from going negative: from
  // page 0 with step -1, (0 - 1 + 3) % 3 = 2, the last page. This holds for the steps 1 and -1
  // that the gestures pass.
  ui::TabSheet* pages[] = {&TSkihon, &TSkihon2, &TSkobetu};
  int at = 0;
  for (int i = 0; i < 3; ++i)
    if (PCbase.ActivePage() == pages[i]) at = i;
  PCbase.SetActivePage(pages[(at + step + 3) % 3]);
}

void TSyousaiDialog::FormGesture(int id, bool& handled) {
  // Assumed handled from the start, so the cases can simply return; the default branch withdraws
  // it for gestures not used here.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureRight: MovePage(1); return;
    case ui::kGestureLeft: MovePage(-1); return;
    case ui::kGestureSemiCircleRight: runtime::GrowAboutCentre(*this); return;
    case ui::kGestureSemiCircleLeft: runtime::ShrinkAboutCentre(*this, createdWidth_, createdHeight_); return;
    default: handled = false;
  }
}

// The scaling starts from the same base widths that BuildWebPage sets, so the grid and this call
// must keep using one table.
void TSyousaiDialog::ResizeKit1ExitResize(double fx, double fy) {
  runtime::RescaleGrid(SGdata, u"bx41skensaku", u"TSyousaiDialog", fx, fy, kBaseWidths);
}

// ---- modes and pages --------------------------------------------------------

void TSyousaiDialog::SetDetailWebMode(bool on) {
  // FormActivate reads this flag as well, to keep the discard button hidden in web mode.
  webMode_ = on;
  TSweb.SetTabVisible(on);
  TSkobetu.SetTabVisible(!on);
  // The page being hidden may be the one on display, so the window moves to the first page, which
  // both modes have.
  if (on && PCbase.ActivePage() == &TSkobetu) PCbase.SetActivePage(&TSkihon);
  if (!on && PCbase.ActivePage() == &TSweb) PCbase.SetActivePage(&TSkihon);
  Label2.SetCaption(on ? u"WEBを検索" : u"登録番号:");
  // These belong to a record of the own library. Leaving web mode makes the discard button visible
  // whatever the title is; FormActivate and ShowByRegistrationNumber then decide it by the title.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Lznum, &LzyosekiCaption, &CBzyoseki, &Bnii, &Paozora,
                                                             &Btenkyo1, &Btenkyo2, &Btenkyo3, &Bdelsyosi, &Bhenkou})
    c->SetVisible(!on);
}

void TSyousaiDialog::ClearOtherSchoolsGrid() {
  SGdata.BeginUpdate();
  // Starts at row 0, since the grid has no heading row, and empties the columns 0 to 5.
  for (int r = 0; r < kOtherSchoolsRows; ++r)
    for (int c = 0; c < 6; ++c) SGdata.SetCell(c, r, u"");
  SGdata.EndUpdate();
}

// Passes on the field texts as they stand now, so the record must have been filled in before the
// page is opened.
void TSyousaiDialog::SearchOtherSchools() {
  webPage_->SearchOtherSchools({EbookN.Text(), Ezenkoku.Text(), Eisbn.Text(), EsyosiID.Text()},
                               {Main().Lschlnum.Caption(), Main().Lusername.Caption(), Ltoday.Caption()});
}

void TSyousaiDialog::ShowSharingLists() { webPage_->ShowSharingLists(); }

void TSyousaiDialog::BniiClick() { OpenBookPageOfField(Eisbn.Text()); }

// Arriving at the other schools' page is what starts the search, so coming back to it from another
// page searches again.
void TSyousaiDialog::PCbaseChange() {
  if (PCbase.ActivePage() == &TSweb) SearchOtherSchools();
}

}  // namespace search::skensaku

// ---- records ---------------------------------------------------------------

namespace search::skensaku {

// The option is copied before each read, so a changed setting takes effect with the next record.
// Callers treat a result of 1 as a record that was read, and show nothing otherwise.
int TSyousaiDialog::ReadBib(int32_t r) {
  texts_.bib.normalise = Main().State().options.UseVariantDictionary != 0;
  return runtime::ReadBibRecord(r, texts_.bib, runtime::kStandardRead, &Main().Dictionaries().keys.Variants());
}

// Unlike ReadBib, this follows how the index was built and not the user's present option.
int TSyousaiDialog::ReadHolding(int32_t r) {
  texts_.holding.normalise = Main().State().IndexBuiltWithVariants != 0;
  return runtime::ReadHoldingRecord(r, texts_.holding, runtime::kStandardRead, &Main().Dictionaries().keys.Variants());
}

// Empties the controls and the loan state only. The record texts in texts_, the search key label
// and the open book list are left alone, so callers that need those emptied do it themselves.
void TSyousaiDialog::ClearRecordDetail() {
  for (ui::Edit* e : {&EbookN,   &EbookY,   &EsrN,      &EsrY,      &EwriterN,  &EwriterY,  &EpubN,    &EpubY,
                      &Ebunrui,  &Ehanb,    &Eteika,    &Epage,     &Esize,     &EsyosiID,  &Ezenkoku, &Eisbn,
                      &Egensyo,  &EkenmeiN, &EkenmeiY,  &Ebook2N,   &Ebook2Y,   &Ewriter2N, &Ewriter2Y, &Ebunrui2,
                      &Ekprice,  &Ezprice,  &Ewari,     &Eszei,     &Egenbo,    &Eukey,     &Etosyo,   &Epass})
    e->SetText(u"");
  for (ui::Memo* m : {&Mtyuuki, &Mnaiyou, &Msyuuroku, &Mtyosya}) m->Clear();
  for (ui::ComboBox* c : {&CBmise, &CBtana, &CBsyubetu, &CBhimoku, &CBkinka, &CBsiryou, &CBbetu, &CBkyouka,
                          &CBhukuref, &CBhukuhon})
    c->SetText(u"");
  for (ui::Label* l : {&Lznum, &Lsentory, &Lhenkigen, &Lkasiinfo}) l->SetCaption(u"");
  // The index is reset along with the text, so that no loan state of the previous item remains
  // selected.
  CBkasidasi.SetItemIndex(-1);
  CBkasidasi.SetText(u"");
  // The borrower display must never name the borrower of the item before.
  currentLoanState_ = {};
}

// If the text cannot be parsed, the parser's code is returned before any control is touched, so
// the fields stay as ClearRecordDetail left them.
int TSyousaiDialog::ShowBasicRecord() {
  BasicRecordFields f;
  const int rc = ParseBasicRecord(texts_.bib.memo, f);
  if (rc != 0) return rc;
  const std::pair<ui::Edit*, const std::u16string*> edits[] = {
      {&EbookN, &f.EbookN},     {&Ebook2N, &f.Ebook2N},     {&EbookY, &f.EbookY},     {&Ebook2Y, &f.Ebook2Y},
      {&EwriterN, &f.EwriterN}, {&Ewriter2N, &f.Ewriter2N}, {&EwriterY, &f.EwriterY}, {&Ewriter2Y, &f.Ewriter2Y},
      {&EsrN, &f.EsrN},         {&EsrY, &f.EsrY},           {&EpubN, &f.EpubN},       {&EpubY, &f.EpubY},
      {&Eteika, &f.Eteika},     {&Epage, &f.Epage},         {&Esize, &f.Esize},       {&Ehanb, &f.Ehanb},
      {&Eisbn, &f.Eisbn},       {&Ebunrui, &f.Ebunrui},     {&Ezenkoku, &f.Ezenkoku}, {&EsyosiID, &f.EsyosiID},
      {&EkenmeiN, &f.EkenmeiN}, {&EkenmeiY, &f.EkenmeiY}};
  for (auto [edit, value] : edits) edit->SetText(*value);
  const std::pair<ui::Memo*, const std::u16string*> memos[] = {
      {&Mtyuuki, &f.Mtyuuki}, {&Mnaiyou, &f.Mnaiyou}, {&Msyuuroku, &f.Msyuuroku}, {&Mtyosya, &f.Mtyosya}};
  for (auto [memo, value] : memos) memo->SetText(*value);
  return 0;
}

int TSyousaiDialog::ShowLocalRecord() {
  LocalRecordFields f;
  const int rc = ParseLocalRecord(texts_.holding.current, 0, f);
  // Maps each item tag of the holding text to its control. Tags are case-sensitive: 'b' is the
  // classification edit Ebunrui2, while 'B' is the combo box CBbetu. Items whose tag is not listed
  // are skipped, and if a tag occurs twice the later value stays.
  const std::pair<char16_t, ui::Control*> targets[] = {
      {u'M', &CBmise},   {u'c', &Ekprice},   {u'E', &Eszei},    {u'd', &Ezprice},   {u'w', &Ewari},
      {u'B', &CBbetu},   {u'F', &CBtana},    {u'G', &Egenbo},   {u'y', &CBsyubetu}, {u'Y', &CBhimoku},
      {u'u', &Eukey},    {u'Z', &CBkyouka},  {u'o', &CBkinka},  {u'q', &CBsiryou},  {u'f', &Etosyo},
      {u'b', &Ebunrui2}, {u'R', &CBhukuref}, {u'r', &CBhukuhon}, {u'x', &CBweb}};
  for (const RecordItem& item : f.items)
    for (auto [tag, control] : targets)
      if (tag == item.tag) control->SetCaption(item.value);
  // Scratch values: only an item of their own replaces them.
  for (const RecordItem& item : f.items) {
    if (item.tag == u'u') local_.AcceptanceDateText = f.AcceptanceDateText;
    if (item.tag == u'Q') local_.LsyosiID = f.LsyosiID;
    if (item.tag == u'T') local_.LtitleN = f.LtitleN;
  }
  if (!Eisbn.Text().empty()) Bnii.SetEnabled(true);
  return rc;
}

// Returns a negative code when the read fails, otherwise the loan flag. The kept state is reset
// first, so after a failure the password field cannot bring up the borrower of an earlier record.
int TSyousaiDialog::ReadLoanState(int32_t r) {
  currentLoanState_ = {};
  runtime::BookLoanState s;
  const int rc = runtime::ReadBookLoanState(r, s);
  if (rc < 0) return rc;
  currentLoanState_ = s;
  const LoanDisplay d = LoanDisplayOf(s);
  CBkasidasi.SetItemIndex(d.itemIndex);
  // The due date is written only for an item on loan; otherwise the label keeps the blank set by
  // ClearRecordDetail.
  if (s.loanFlag > 0) Lhenkigen.SetCaption(d.dueText);
  return s.loanFlag;
}

// The old record is removed completely before the new one is read, because a failed read writes
// nothing and would leave old values standing. The loan state is read only if the holding was.
// ShowModal comes last: it returns when the window is closed, and FormActivate already looks at
// the filled fields.
void TSyousaiDialog::ShowRecordDetail(int32_t r, std::u16string_view keyword) {
  ClearRecordDetail();
  EmptyOpenBooks();
  texts_.Clear();
  if (ReadBib(r) == 1) ShowBasicRecord();
  local_.LsyosiID.clear();
  if (ReadHolding(r) == 1) {
    ShowLocalRecord();
    ReadLoanState(r);
  }
  Lznum.SetCaption(text::IntToText(r));
  Lkeyword.SetCaption(keyword);
  Lzyoseki.SetCaption(RecordKindText(0));
  ShowModal();
}

void TSyousaiDialog::ShowByRegistrationNumber() {
  // Read as 64 bits, so a long barcode is not cut off before the remainder below is taken. A value
  // below 1 leaves the cleared window and the typed text as they are.
  const int64_t n = ReadTypedNumber(Etourokubangou.Text());
  ClearRecordDetail();
  texts_.Clear();
  if (n >= 1) {
    // Keeps the last six digits, so digits in front of the record number are dropped: 12345678
    // becomes 345678.
    const auto r = static_cast<int32_t>(n % 1000000);
    if (runtime::GetRecordState(r) == 1) {
      if (ReadBib(r) == 1) {
        ShowBasicRecord();
        if (ReadHolding(r) == 1) ShowLocalRecord();
      }
      // Read even when the bibliographic text could not be, since the record itself exists.
      ReadLoanState(r);
      Lznum.SetCaption(text::IntToText(r));
      Lkeyword.SetCaption(text::IntToText(r));
    } else {
      // No such record: the field is emptied, ready for another number, and the window stays
      // blank.
      Etourokubangou.SetText(u"");
    }
  }
  // The discard button belongs to a record without a title, as at activation.
  Bdelsyosi.SetVisible(!webMode_ && EbookN.Text().empty());
}

void TSyousaiDialog::LbangouresetClick() {
  // This also empties Lznum, from which the discard and edit buttons take their record number.
  ClearRecordDetail();
  Lkeyword.SetCaption(u"");
  Etourokubangou.SetText(u"");
  Etourokubangou.SetFocus();
}

void TSyousaiDialog::BBbangoucloseClick() {
  Pbangou.SetVisible(false);
  Close();
}

void TSyousaiDialog::BsmallClick() {
  // The button's tag holds the panel's state: 0 while it is open, 1 while it is folded away.
  // Caption and hint always describe what the next click does.
  if (Bsmall.Tag() == 0) {
    Bsmall.SetTag(1);
    Pbangou.SetVisible(false);
    Bsmall.SetCaption(u"□");
    Bsmall.SetHint(u"パネルを通常表示します。");
  } else {
    Bsmall.SetTag(0);
    Pbangou.SetVisible(true);
    Bsmall.SetCaption(u"×");
    Bsmall.SetHint(u"パネルを最小化します。");
  }
}

// ---- outputs ---------------------------------------------------------------

void TSyousaiDialog::PrepareOutputTexts() {
  // The prepared texts replace the ones that were read, so a second output of the same record
  // starts from texts already prepared once.
  texts_.bib.memo = PrepareOutputText(texts_.bib.memo, 2048);
  texts_.holding.memo = PrepareOutputText(texts_.holding.memo, 512);
}

// Mode 0 is the file the user saves, mode 1 the data file for printing. Returns 0 on success, and
// only then writes the log, whose detail joins mode and path, for example "0/" followed by the
// chosen path.
int TSyousaiDialog::WriteDetailFile(int mode, std::u16string_view path) {
  const std::u16string detail = text::IntToText(mode) + u"/" + std::u16string(path);
  PrepareOutputTexts();
  const DetailHead head{Lkeyword.Caption(), Lznum.Caption(), Lsentory.Caption(), Ltoday.Caption(), CBpre.Checked()};
  const int rc = WriteOutputFile(path, DetailFileLines(mode, head, texts_.bib.memo, texts_.holding.memo));
  if (rc == 0) Main().Skeleton().Services().log.WriteLog({0, u"005", u"067", u"検索詳細出力", detail});
  return rc;
}

void TSyousaiDialog::BfileClick() {
  // The save dialog belongs to the main form and is shared, so extension, filter and name are set
  // anew each time.
  ui::SaveDialog& dialog = Main().SDfile;
  dialog.SetDefaultExt(u"csv");
  dialog.SetFilter(std::u16string(kSaveFilter));
  dialog.SetFileName(u"書誌検索結果詳細" + Lznum.Caption());
  if (!dialog.Execute()) return;
  const std::u16string name = dialog.FileName();
  int rc = 0;
  {
    // The block ends the busy cursor before the message appears. The folder is restored because a
    // Windows save dialog can change the current directory.
    ui::BusyCursor busy(App());
    rc = WriteDetailFile(0, name);
    BackToProgramFolder();
  }
  App().ShowMessage(rc == 0 ? name + std::u16string(kSavedSuffix)
                            : fs::WithWriteFailure(name + std::u16string(kNotSavedSuffix), name));
}

void TSyousaiDialog::BprintClick() {
  // A result other than 0 ends the print here, before the shared data file is overwritten.
  if (runtime::AwaitPrintTurn(App(), kTemplateBase) != 0) return;
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    rc = WriteDetailFile(1, kPrintDataPath);
    BackToProgramFolder();
  }
  // Called after a failed write too: rc goes along, so FinishPrint learns of the failure.
  runtime::FinishPrint(App(), rc, kDetailPrintMessage, Main().Lsyspath.Caption(), kTemplateBase,
                       Main().Skeleton().Values().SpreadsheetKind);
  if (rc == 0) BackToProgramFolder();
}

void TSyousaiDialog::LdownmacroClick() {
  // SpreadsheetKind 1 selects the ods template, any other value the xls one; BprintClick passes
  // the same setting to FinishPrint.
  const bool ods = Main().Skeleton().Values().SpreadsheetKind == 1;
  shell::Open(runtime::WebServerBase() + (ods ? u"/Down/bx4fpsyosiken.ods" : u"/Down/bx4fpsyosiken.xls"),
              ods ? u"Open" : u"open");
}

// ---- hand-over to the discard and registration programs -------------------

void TSyousaiDialog::BdelsyosiClick() {
  if (text::ToIntC(Lznum.Caption()) < 1) {
    App().ShowMessage(u"登録番号を確認して下さい！");
    return;
  }
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41skensaku", u"discard");
  // The request keeps only a pointer to this record, so the record has to live until LaunchProgram
  // has returned.
  const runtime::LogRecord record{0, u"201", u"005", u"Bibriumメニューコール", std::u16string(kWaitDeleteLog)};
  runtime::LaunchRequest request;
  request.startDirectory = Main().Skeleton().StartDirectory();
  request.log = &Main().Skeleton().Services().log;
  request.record = &record;
  // A program that cannot be started is not reported.
  if (row) (void)runtime::LaunchProgram(*row, request);
  // The window is emptied and closed whether or not a program was started, so a record about to be
  // changed elsewhere does not stay on display.
  ClearRecordDetail();
  Close();
}

void TSyousaiDialog::BhenkouClick() {
  const int32_t r = text::ToIntC(Lznum.Caption());
  if (r < 1) {
    App().ShowMessage(u"登録番号を確認して下さい！");
    return;
  }
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41skensaku", u"edit-record");
  const runtime::LogRecord record{0, u"202", u"005", u"Bibriumメニューコール", u"bx41ztouroku.exe"};
  runtime::LaunchRequest request;
  request.startDirectory = Main().Skeleton().StartDirectory();
  request.log = &Main().Skeleton().Services().log;
  request.record = &record;
  // The record number goes along as an argument, so the other program can open this record; the
  // discard call passes none.
  if (row) (void)runtime::LaunchProgram(*row, request, text::IntToText(r));
  ClearRecordDetail();
  Close();
}

// ---- lookups and the loan panel ---------------------------------------------

void TSyousaiDialog::OpenAuthorityLookup(std::u16string_view name) {
  // An empty address means there is nothing to look up, and no page is opened.
  const std::u16string address = AuthorityAddress(name);
  if (!address.empty()) shell::Open(address, u"open");
}

void TSyousaiDialog::Btenkyo1Click() { OpenAuthorityLookup(EwriterN.Text()); }
void TSyousaiDialog::Btenkyo2Click() { OpenAuthorityLookup(Ewriter2N.Text()); }
// The subject field goes through SubjectLookupName first, whereas the author fields are used as
// they stand.
void TSyousaiDialog::Btenkyo3Click() { OpenAuthorityLookup(SubjectLookupName(EkenmeiN.Text())); }

void TSyousaiDialog::LoadOpenBookList() {
  // A missing or unreadable file leaves the list empty. That is not reported here; a later search
  // then finds nothing and says so.
  LBaozora.clear();
  text::StringList lines;
  if (fs::FileExists(kOpenBookListPath) && fs::LoadStringList(kOpenBookListPath, lines) >= 0) LBaozora = lines.Lines();
}

void TSyousaiDialog::BaozoraSClick() {
  ui::BusyCursor busy(App());
  FindOpenBooks(EbookN.Text());
}

void TSyousaiDialog::FindOpenBooks(std::u16string_view title) {
  CBaozora.ClearItems();
  // A record without a title ends quietly, with the old results already removed.
  if (title.empty()) return;
  std::vector<std::u16string> found = FindOpenBookLines(LBaozora, title);
  if (found.empty()) {
    CBaozora.SetEnabled(false);
    App().ShowMessage(kNoOpenBookMessage);
    return;
  }
  CBaozora.SetItems(std::move(found));
  // Set after the items, so the prompt stands in the box until the user picks a book.
  CBaozora.SetText(kChooseOpenBook);
  CBaozora.SetEnabled(true);
}

void TSyousaiDialog::CBaozoraClick() {
  const std::u16string address = OpenBookAddress(CBaozora.Item(CBaozora.ItemIndex()));
  if (!address.empty()) shell::Open(address, u"Open");
}

void TSyousaiDialog::EpassKeyPress(char16_t& key) {
  if (key != 13) return;
  key = 0;
  const std::u16string typed = Epass.Text();
  // The password never stays in the field, right or wrong.
  Epass.SetText(u"");
  // An empty master password never matches; otherwise pressing Enter in the empty field would
  // reveal the borrower when no password could be loaded.
  if (!masterPassword_.empty() && typed == masterPassword_) {
    ShowBorrowerInfo(text::IntToText(currentLoanState_.borrowerId));
    return;
  }
  App().ShowMessage(kMasterPasswordMessage);
}

void TSyousaiDialog::ShowBorrowerInfo(std::u16string_view userId) {
  std::u16string label;
  // If no label can be made for the user, the previous text of the info line stays.
  if (BorrowerLabel(userId, label) == 0) Lkasiinfo.SetCaption(label);
}

}  // namespace search::skensaku

// ---- the search window's ways into the detail --------------------------------

namespace search::skensaku {

// The number is remembered even when the detail window is not found. The cast relies on the form
// name being the one that TSyousaiDialog's constructor registers.
void TMainForm::ShowRecordDetail(int32_t number) {
  selectedNumber_ = number;
  if (auto* detail = static_cast<TSyousaiDialog*>(App().FindForm(u"TSyousaiDialog")))
    detail->ShowRecordDetail(number, Ekeyword.Text());
}

void TMainForm::N2Click() {
  // The detail window must already exist here, because the result is dereferenced at once.
  auto& detail = static_cast<TSyousaiDialog&>(*App().FindForm(u"TSyousaiDialog"));
  detail.ClearRecordDetail();
  detail.Texts().Clear();
  // The mode's key is the number typed in it: the last search's key goes.
  detail.Lkeyword.SetCaption(u"");
  // Has to come before ShowModal, since FormActivate reads the tag to open the number panel.
  detail.SetTag(1);
  detail.ShowModal();
}

}  // namespace search::skensaku
