/*
 * Builds the settings window of the program and its explanation dialog, and carries the settings
 * between the file, the controls and the running program's values. At start the school settings
 * are read first, then the system settings, which ShowSettings spreads over the controls. From
 * then on the controls themselves hold the edited state: ReadControls gathers a whole
 * SystemSettings back from them for drawing a barcode and for saving. Two flags steer this:
 * loading_ keeps handlers quiet while the file is being shown, and settingsChanged_ decides
 * whether closing asks to save. Some handlers also write the running values at once, ahead of any
 * save.
 */
#include "settings/system/main_form.h"

#include <initializer_list>

#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "settings/files/reach.h"
#include "settings/files/school_settings.h"
#include "settings/files/system_settings.h"

namespace settings::system {
namespace {

constexpr ui::Color kItemGreen = ui::kGreen;

using ui::Place;

// Gives the numbered headings one look; the fixed 300 by 18 box means a longer caption needs its
// own placing.
void ItemLabel(ui::Label& l, std::u16string_view caption, int left, int top) {
  Place(l, caption, left, top, 300, 18);
  l.SetFontColor(kItemGreen);
  l.SetFontBold(true);
}

// Sets the text and the show flag together, since a hint is wanted on the control only when both
// are given.
void Hinted(ui::Control& c, std::u16string hint) {
  c.SetHint(std::move(hint));
  c.SetShowHint(true);
}

// A static text of a form or panel, owned by `owner`.
ui::Label& Text(std::vector<std::unique_ptr<ui::Label>>& owner, ui::Container* parent,
                std::u16string_view caption, int left, int top, int width = 440, int height = 18) {
  // The name is numbered from the owner's size before the push, so the first text is Ltext1. Both
  // custom barcode panels share captions_: the book panel takes Ltext1 to Ltext7 and the user
  // panel goes on from Ltext8, which keeps the names distinct within the form.
  owner.push_back(std::make_unique<ui::Label>(parent, u"Ltext" + text::IntToText(int32_t(owner.size()) + 1)));
  Place(*owner.back(), caption, left, top, width, height);
  return *owner.back();
}

}  // namespace

// ---- TTourokuDialog ----

TTourokuDialog::TTourokuDialog(ui::Application& app) : ui::Form(app, u"TTourokuDialog") {
  SetCaption(u"システム設定・このメニューの説明");
  SetBounds(0, 0, 700, 600);
  SetPosition(ui::FormPosition::kScreenCenter);
  // Both panels start at the top left and are 510 high, which leaves the strip below them free for
  // the close button at 520.
  Ptouroku.SetBounds(0, 0, 684, 510);
  Ptouroku.SetBevelOuter(ui::Bevel::kNone);
  int y = 10;
  for (std::u16string_view line : {
           u"登録番号について：",
           u"※ BibriumV4とV4.1のバーコード形式は同じです。",
           u"V4.1　10桁　標準　蔵書バーコード館番号付き（  0 + sss+zzzzzz）",
           u"V4.1　10桁　標準　利用者バーコード館番号付き（A+sss+yy+uuuu）",
           u"V4.1　７桁　蔵書バーコード（  0 + zzzzzz）",
           u"V4.1　７桁　利用者バーコード（A+yy+uuuu）",
           u"V3.2　10桁　蔵書バーコード館番号付き（  ssss+0+zzzzz）",
           u"注：先頭の ｓ は 0 に読み換えします。",
           u"V3.2  ６桁　蔵書バーコード（ 0 + zzzzz ）",
           u"V3.2  ６桁　利用者バーコード（ 9 + yy + uuu ）",
           u"s=館番号　　z=蔵書番号",
           u"A=利用者識別　y=入学年度　　u=利用者番号",
           u"＜蔵書登録番号について＞",
           u"将来、他校との相互貸借を行う可能性がある場合は、館番号（学校番号）付きの形式を使用して下さい。",
           u"＜利用者登録番号について＞",
           u"児童・生徒が自分の利用者カードで他校でも借りる場合は、学校番号付きの形式を使用して下さい。",
           u"以前の６桁のバーコードは、そのまま使用できます。",
       }) {
    // One row every 26 pixels: the 17 lines start at 10 and the last stands at 426, inside the 510
    // high panel. A new line also moves all those after it.
    Text(texts_, &Ptouroku, line, 16, y, 660);
    y += 26;
  }
  Phaita.SetBounds(0, 0, 700, 510);
  // Hidden at first, so the number explanation beneath shows until FormActivate decides otherwise.
  Phaita.SetVisible(false);
  y = 10;
  for (std::u16string_view line : {
           u"排他制御について：",
           u"◇単端末運用",
           u"全てのメニューで排他制御を行いません。最もレスポンス効率の良い運用が行えます。",
           u"端末が１台だけの場合に設定します。",
           u"◇排他制御しない・多端末運用",
           u"システム関係の基本的なファイルのみ排他制御します。レスポンス効率の良い運用が行えます。",
           u"複数の端末で運用し、同種の作業を同時に行うことが少ない場合に設定します。",
           u"◇自動排他制御・多端末運用",
           u"システム関係の基本的なファイルに加えて、複数のメニューで共有するファイルも排他制御します。この設定での運用は、少しレスポンス効率が落ちます。",
           u"複数の端末で、いくつかのメニューを同時に使用する場合に設定します。",
           u"◇排他制御する・多端末運用",
           u"ほとんどのファイルを排他制御します。特に「書誌登録関係」や「カウンター関係」のメニュー動作での排他制御が強化されます。レスポンス効率は大幅に悪くなります。",
           u"複数の端末で「書誌登録」や「貸出返却」を頻繁に同時に行う場合に設定します。",
           u"タイムオーバーが繰り返し起こる場合は、待ち時間を長くして下さい。",
       }) {
    // These sentences can be longer than 660 pixels, so each label keeps a fixed 32 pixel height
    // and wraps. With a step of 34 the 14 texts end at 452 + 32 = 484, still inside the panel.
    ui::Label& l = Text(texts_, &Phaita, line, 16, y, 660, 32);
    l.SetAutoSize(false);
    l.SetWordWrap(true);
    y += 34;
  }
  Place(BBclose, u"閉じる", 580, 520, 100, 30);
  BBclose.SetModalResult(ui::kMrClose);
  BBclose.SetCancel(true);
}

// The same dialog object serves both menu commands, so the choice is applied at each activation
// and not in the constructor. Hiding Phaita uncovers the number explanation; nothing has to be
// done to Ptouroku.
void TTourokuDialog::FormActivate() { Phaita.SetVisible(ShowExclusiveControl); }

// ---- TMainForm ----

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41system", Menus::kProgram) {
  // The order matters. The layout checks default radio buttons before Wire attaches the handlers,
  // so those defaults do not count as edits, and Wire dereferences menu item pointers that are
  // null until BuildMenus has set them.
  LayOut();
  LayOutBarcodes();
  BuildMenus();
  Wire();
}

void TMainForm::LayOut() {
  SetBounds(0, 0, 970, 585);
  SetPosition(ui::FormPosition::kScreenCenter);
  Place(Ltitle, u"システム設定", 12, 6, 200, 24);
  Ltitle.SetFontSize(14);
  Ltitle.SetFontBold(true);
  Place(Lschool, u"", 300, 10, 400, 18);

  ItemLabel(Litem1, u"１．メニュー起動時の認証", 12, 38);
  Panel1.SetBounds(24, 56, 440, 26);
  Panel1.SetBevelOuter(ui::Bevel::kNone);
  Place(RBnoninsyou, u"認証無効", 4, 3, 120, 20);
  RBnoninsyou.SetChecked(true);
  Hinted(RBnoninsyou, u"全てのメニュー認証を無効にします。\nシステムの安全性が低下しますので、運用に注意が必要です。");
  Place(RByesninsyou, u"認証有効", 140, 3, 120, 20);

  ItemLabel(Litem2, u"２．メニューの重複起動", 12, 88);
  CBzyuuhuku.SetBounds(28, 106, 250, 22);
  CBzyuuhuku.SetStyle(ui::ComboStyle::kDropDownList);
  // The position in this list is the stored value: ShowSettings selects by DuplicateStartPolicy
  // and ReadControls takes ItemIndex back. Reordering or inserting entries would change the
  // meaning of settings already saved.
  CBzyuuhuku.SetItems({u"すべて許可", u"すべて禁止", u"排他制御メニューのみ許可", u"排他制御メニューのみ禁止"});

  ItemLabel(Litem3, u"３．排他制御・多端末運用", 12, 136);
  CBhaita.SetBounds(28, 154, 250, 22);
  CBhaita.SetStyle(ui::ComboStyle::kDropDownList);
  // As with the list above, the index is what is stored, here as ExclusiveMode, so the order of
  // the entries is part of the file's meaning.
  CBhaita.SetItems({u"単端末運用", u"排他制御しない・多端末運用", u"自動排他制御・多端末運用", u"排他制御する・多端末運用"});
  Hinted(CBhaita, u"単端末運用の場合は、排他制御しません。多端末運用でも、複数の端末で同種の作業を頻繁にする場合に制御を有効にして下さい。");
  Place(Lmatizikan, u"待ち時間：", 290, 157, 70, 18);
  CBmatizikan.SetBounds(360, 154, 70, 22);
  // Here the text is kept and not the index: choosing "20" stores 20 in LockWaitText, although it
  // is entry 10 of the list. Entries may therefore be added without disturbing saved settings.
  CBmatizikan.SetItems({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"20", u"30"});
  Hinted(CBmatizikan, u"待ち時間を秒数で指定しますが、ご使用のコンピュータにより、多少の時間のずれが生じます。");
  Place(Bhaita, u"排他ロックを全て解除", 28, 182, 200, 25);
  Hinted(Bhaita, u"排他制御に問題が起こり、他の端末のアクセスがないのにロック状態が解除できない場合に実行します。");
  Place(Lhaitanote,
        u"排他制御は、他端末運用しており、複数の端末から「書誌登録」や「貸出返却」などの同種の業務を頻繁に行う場合に設定します。",
        28, 210, 440, 32);
  Lhaitanote.SetWordWrap(true);
  Lhaitanote.SetAutoSize(false);

  ItemLabel(Litem6, u"６．書誌データWeb検索", 500, 276);
  CBsyozou.SetBounds(516, 294, 250, 22);
  CBsyozou.SetStyle(ui::ComboStyle::kDropDownList);
  CBsyozou.SetItems({u"０,NDLサーチ（軽データ）", u"１,WebCat（内容データ）", u"２,NDL-OPAC(詳細データ）",
                     u"３,可能な全てのデータ"});
  CBsyozou.SetItemIndex(3);
  // The choice is fixed to the last entry and cannot be changed by the user; ReadControls writes 3
  // to WebDataSource to match.
  CBsyozou.SetEnabled(false);
  Place(Lsyozounote, u"Web で検索できなかった資料は、キーボード入力になります。", 516, 318, 420, 18);

  ItemLabel(Litem7, u"７．QRV-WEBとの通信", 500, 340);
  Panel4.SetBounds(512, 358, 240, 26);
  Panel4.SetBevelOuter(ui::Bevel::kNone);
  Place(RBqrvwebok, u"通信する", 4, 3, 100, 20);
  RBqrvwebok.SetChecked(true);
  Place(RBqrvwebno, u"通信しない", 120, 3, 110, 20);
  Place(Btest, u"通信テスト", 760, 358, 100, 25);
  Hinted(Btest, u"QRV-WEBとの通信テストを実行します。");
  Place(Lwebtest, u"", 870, 362, 80, 18);
  Place(Lqrvnote, u"できる限り、通信を許可して運用して下さい。", 516, 386, 420, 18);

  ItemLabel(Litem9, u"９．メニュー更新の自動確認", 500, 408);
  Panel5.SetBounds(512, 426, 240, 26);
  Panel5.SetBevelOuter(ui::Bevel::kNone);
  Place(RBautomenuY, u"確認する", 4, 3, 100, 20);
  RBautomenuY.SetChecked(true);
  Place(RBautomenuN, u"確認しない", 120, 3, 110, 20);
  // The pair starts disabled. ShowSettings enables it when CommunicationMarkShown is set, and
  // later SetCommunication switches it along with the communication choice.
  RBautomenuY.SetEnabled(false);
  RBautomenuN.SetEnabled(false);

  ItemLabel(Litem10, u"10．ヘルプでのマニュアル参照先", 500, 456);
  Panel6.SetBounds(512, 474, 240, 26);
  Panel6.SetBevelOuter(ui::Bevel::kNone);
  Place(RBmanWeb, u"WEB", 4, 3, 100, 20);
  RBmanWeb.SetChecked(true);
  Hinted(RBmanWeb, u"ヘルプで「このメニューのマニュアルを参照」をクリックした時、WEBのマニュアルを表示します。（より新しいマニュアルの可能性があります。）");
  Place(RBmanLocal, u"ローカル", 120, 3, 110, 20);
  Hinted(RBmanLocal, u"ヘルプで「このメニューのマニュアルを参照」をクリックした時、ローカルのマニュアルを表示します。（インターネットに接続しません。）");

  Place(Bsave, u"設定更新", 28, 470, 120, 30);
  Hinted(Bsave, u"変更した設定情報を保存します。");
  Place(Binitial, u"初期化", 160, 470, 100, 30);
  Hinted(Binitial, u"設定ファイルを削除し、クリアな状態で再設定します。　設定の乱れが生じた時にクリックして下さい。");
  Place(BBclose, u"閉じる", 364, 470, 100, 30);

  // Never meant to be seen: it only receives the text that a successful communication test brings
  // back.
  Mdata.SetVisible(false);
  Mdata.SetBounds(0, 0, 10, 10);
  Lidhttp.SetBounds(940, 10, 14, 14);
  SBhelp.SetBounds(0, 506, 954, 20);
  SBhelp.SetAutoHint(true);

  Pkousinrireki.SetBounds(200, 40, 560, 420);
  // Lies over the settings when shown, so it stays hidden until the menu command toggles it.
  Pkousinrireki.SetVisible(false);
  Place(Lrirekititle, u"このメニューの更新履歴", 12, 8, 300, 20);
  Lrirekititle.SetFontBold(true);
  Place(Lrirekinote, u"各BLDでの主な変更点を説明します。", 12, 30, 400, 18);
  Mrireki.SetBounds(12, 52, 536, 330);
  Mrireki.SetReadOnly(true);
  Mrireki.SetScrollBars(ui::ScrollBars::kVertical);
  Mrireki.SetLines(ChangeNotes());
  Place(LclosePrireki, u"このパネルを閉じる", 430, 392, 120, 18);
  LclosePrireki.SetLinkLook(true);
}

// Lays out the book and user barcode sections. The labels for start and length in the custom
// panels are more than display: ReadControls reads the layout back from their captions, so each
// must hold exactly the field's text, without units or decoration.
void TMainForm::LayOutBarcodes() {
  ItemLabel(Litem4, u"４．蔵書登録番号の設定", 12, 248);
  Panel2.SetBounds(24, 266, 450, 196);
  Hinted(Panel2, u"既にバーコードを使用しており、標準以外の形式の場合は、カスタム設定して下さい。");
  Place(RBbkstd10, u"標準１０桁", 4, 6, 86, 20);
  RBbkstd10.SetChecked(true);
  Hinted(RBbkstd10, u"館番号付きの標準バーコードです。");
  Place(RBbkstd7, u"標準７桁", 90, 6, 76, 20);
  Hinted(RBbkstd7, u"館番号無しの標準バーコードです。");
  Place(RBbkv310, u"V3互換１０桁", 166, 6, 100, 20);
  Hinted(RBbkv310, u"BibriumV3.2以前の学校番号付きバーコードです。");
  Place(RBbkv36, u"V3互換６桁", 266, 6, 90, 20);
  Hinted(RBbkv36, u"BibriumV3.2以前の学校番号無しバーコードです。");
  Place(RBbkcustom, u"カスタム設定", 356, 6, 92, 20);
  Place(Lbktotal, u"合計桁数：", 8, 36, 70, 18);
  Place(Lbktotalunit, u"合計　　　　　　桁", 80, 36, 120, 18);
  Ebktotal.SetBounds(110, 33, 40, 22);
  Ebktotal.SetReadOnly(true);
  Place(Lbkexample, u"蔵書番号例：", 8, 64, 90, 18);
  Place(Lbarexp1, u"", 100, 64, 120, 18);
  Place(Lbarz, u"", 100, 84, 120, 18);
  Place(Lbknote1, u"A=識別番号　　s=学校番号　　z=蔵書番号", 8, 112, 240, 18);
  Place(Lbknote2, u"*=未使用", 8, 132, 240, 18);
  Place(Lbknote3, u"標準では先頭に識別番号１桁(0)が付加されます。", 8, 152, 240, 32);
  Lbknote3.SetWordWrap(true);
  Pbkcustom.SetBounds(250, 32, 194, 156);
  // Shown by ShowLayout only for the custom kind. Its labels are filled for the other kinds too,
  // because the pattern is drawn from them.
  Pbkcustom.SetVisible(false);
  Text(captions_, &Pbkcustom, u"蔵書番号バーコードカスタム設定", 4, 4, 186);
  Text(captions_, &Pbkcustom, u"合計桁数", 4, 28, 70);
  Text(captions_, &Pbkcustom, u"開始", 90, 48, 40);
  Text(captions_, &Pbkcustom, u"桁数", 140, 48, 40);
  Text(captions_, &Pbkcustom, u"識別番号", 4, 68, 70);
  Text(captions_, &Pbkcustom, u"学校番号", 4, 88, 70);
  Text(captions_, &Pbkcustom, u"蔵書番号", 4, 108, 70);
  Place(Lbkzenketa, u"", 90, 28, 40, 18);
  Place(Lbksyust, u"", 90, 68, 40, 18);
  Place(Lbksyulen, u"", 140, 68, 40, 18);
  Place(Lbkkanst, u"", 90, 88, 40, 18);
  Place(Lbkkanlen, u"", 140, 88, 40, 18);
  Place(Lbkbanst, u"", 90, 108, 40, 18);
  Place(Lbkbanlen, u"", 140, 108, 40, 18);

  ItemLabel(Litem5, u"５．利用者登録番号の設定", 500, 38);
  Panel3.SetBounds(512, 56, 440, 214);
  Place(RBusstd10, u"標準１０桁", 6, 6, 96, 20);
  RBusstd10.SetChecked(true);
  Place(RBusstd7, u"標準７桁", 110, 6, 90, 20);
  Place(RBusv36, u"V3互換６桁", 210, 6, 100, 20);
  Place(RBuscustom, u"カスタム設定", 320, 6, 100, 20);
  Place(Lustotal, u"合計桁数：", 8, 36, 70, 18);
  Place(Lustotalunit, u"合計　　　　　　桁", 80, 36, 120, 18);
  Eustotal.SetBounds(110, 33, 40, 22);
  Eustotal.SetReadOnly(true);
  Place(Lusexample, u"利用者番号例：", 8, 64, 100, 18);
  Place(Lbarexp2, u"", 110, 64, 120, 18);
  Place(Lbaru, u"", 110, 84, 120, 18);
  Place(Lusnote1, u"A=識別番号　　y=入学年度　　u=利用者番号", 8, 106, 230, 34);
  Lusnote1.SetWordWrap(true);
  Lusnote1.SetAutoSize(false);
  Place(Lusnote2, u"s=学校番号", 8, 140, 230, 17);
  Place(Lusnote3, u"*=未使用", 8, 157, 230, 17);
  Place(Lusnote4, u"標準では先頭に識別番号１桁が付加されます。", 8, 174, 240, 17);
  Place(Lusnote5, u"※識別番号は、利用者種別", 8, 191, 150, 17);
  Place(Lusnote6, u"1=生徒，2=職員，3=一般", 162, 191, 130, 17);
  Puscustom.SetBounds(250, 30, 186, 158);
  Puscustom.SetVisible(false);
  Text(captions_, &Puscustom, u"利用者バーコードカスタム設定", 4, 4, 178);
  Text(captions_, &Puscustom, u"合計桁数", 4, 24, 70);
  Text(captions_, &Puscustom, u"開始", 90, 42, 40);
  Text(captions_, &Puscustom, u"桁数", 136, 42, 40);
  Text(captions_, &Puscustom, u"識別番号", 4, 59, 70);
  Text(captions_, &Puscustom, u"識別", 4, 76, 70);
  Text(captions_, &Puscustom, u"学校番号", 4, 93, 70);
  Text(captions_, &Puscustom, u"入学年度", 4, 110, 70);
  Text(captions_, &Puscustom, u"利用者番号", 4, 127, 80);
  Place(Luszenketa, u"", 90, 24, 40, 18);
  // Each row pairs a start label with a length label. From y = 59 in steps of 17 the rows fall at
  // 59, 76, 93, 110 and 127, the same heights as the five captions placed above; move both
  // together.
  ui::Label* rows[][2] = {{&Lussyust, &Lussyulen}, {&Lussikist, &Lussikilen}, {&Luskanst, &Luskanlen},
                          {&Lusnenst, &Lusnenlen}, {&Lusbanst, &Lusbanlen}};
  int y = 59;
  for (auto& row : rows) {
    Place(*row[0], u"", 90, y, 40, 17);
    Place(*row[1], u"", 136, y, 40, 17);
    y += 17;
  }
  // Invisible carriers for user fields 12 to 15. ShowLayout fills them and ReadControls collects
  // them, so these values survive a change of kind and a save without being shown.
  for (ui::Label* hidden : {&Lussyubetu, &Lusseito, &Lussyoku, &Lusippan}) {
    Place(*hidden, u"", 0, 0, 10, 10);
    hidden->SetVisible(false);
  }
}

// Keeps the addresses of the items it adds, so an item must stay at its place in memory while
// later ones are added. Several items are reachable by two names, the form's own pointer and the
// skeleton's, and a change through one is seen through the other.
void TMainForm::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  N2 = &menu.Add(u"N2", u"このメニューを終了する");
  N3 = &MainMenu1.Add(u"N3", u"排他制御について");
  N4 = &MainMenu1.Add(u"N4", u"登録番号について");
  ui::MenuItem& help = MainMenu1.Add(u"N5", u"ヘルプ");
  WEB1 = &help.Add(u"WEB1", std::u16string(runtime::kManualCommand));
  N6 = &help.Add(u"N6", u"このメニューの最新版をダウンロード");
  ui::MenuItem& window = help.Add(u"N7", u"起動時のウィンドウ表示");
  N8 = &window.Add(u"N8", u"オリジナルに戻す");
  N9 = &window.Add(u"N9", u"終了時の状態を保存");
  N8->SetRadioItem(true);
  N9->SetRadioItem(true);
  N8->SetChecked(true);
  help.Add(u"N10", u"-");
  kono1 = &help.Add(u"kono1", u"このメニューの更新情報");
  N11 = &help.Add(u"N11", u"バージョン情報");
  // The skeleton's commands live on these items.
  Nmanual = WEB1;
  Ndownload = N6;
  Nversion = N11;
  Nwindow = &window;
  Nreset = N8;
  Nremember = N9;
}

// Connects the controls to their handlers. Plain settings share one handler that only marks an
// edit; their values are fetched by ReadControls when needed. Choices that also act on the running
// program have a handler of their own.
void TMainForm::Wire() {
  auto edit = [this] { Edited(); };
  RBnoninsyou.OnClick = edit;
  RByesninsyou.OnClick = edit;
  CBzyuuhuku.OnClick = edit;
  CBhaita.OnChange = edit;
  CBmatizikan.OnChange = edit;
  // A click updates the running wait time, while the change handler above marks the form as
  // edited; the two serve different purposes and both are needed.
  CBmatizikan.OnClick = [this] { CBmatizikanClick(); };
  CBsyozou.OnClick = edit;
  RBautomenuY.OnClick = [this] {
    // Edited tests loading_ itself, but the running value is written before it is called, so the
    // test is needed here as well. ShowSettings first checks this button and then perhaps its
    // partner; without the return, showing a file would write to the running values.
    if (loading_) return;
    Skeleton().Services().values.AutoUpdateOff = false;
    Edited();
  };
  RBautomenuN.OnClick = [this] {
    if (loading_) return;
    Skeleton().Services().values.AutoUpdateOff = true;
    Edited();
  };
  RBmanWeb.OnClick = [this] {
    if (loading_) return;
    Skeleton().Services().values.ManualIsLocal = false;
    Edited();
  };
  RBmanLocal.OnClick = [this] {
    if (loading_) return;
    Skeleton().Services().values.ManualIsLocal = true;
    Edited();
  };
  RBqrvwebok.OnClick = [this] { RBqrvwebokClick(); };
  RBqrvwebno.OnClick = [this] { RBqrvwebnoClick(); };
  for (const BarcodeKindRow& row : kBarcodeKinds) {
    // The table names the radio button, and the cast is unchecked: every name in kBarcodeKinds
    // must belong to a radio button of this form. The handler keeps a reference to the row, so the
    // table must outlive the form.
    auto* radio = static_cast<ui::RadioButton*>(FindControl(row.radio));
    radio->OnClick = [this, &row] { ChooseKind(row.barcode, row.kind); };
  }
  Bsave.OnClick = [this] { BsaveClick(); };
  Bhaita.OnClick = [this] { BhaitaClick(); };
  Btest.OnClick = [this] { BtestClick(); };
  Binitial.OnClick = [this] { BinitialClick(); };
  BBclose.OnClick = [this] { Close(); };
  LclosePrireki.OnClick = [this] { LclosePrirekiClick(); };
  N2->OnClick = [this] { N2Click(); };
  N3->OnClick = [this] { N3Click(); };
  N4->OnClick = [this] { N4Click(); };
  WEB1->OnClick = [this] { WEB1Click(); };
  N6->OnClick = [this] { DownloadLatestVersion(); };
  N8->OnClick = [this] { RestoreOriginalWindow(); };
  N9->OnClick = [this] { RememberWindowState(); };
  kono1->OnClick = [this] { kono1Click(); };
  N11->OnClick = [this] { ShowBuildVersion(); };
}

void TMainForm::Edited() {
  // Ignores changes made by ShowSettings itself; otherwise merely opening the program would lead
  // to the save question at close.
  if (!loading_) settingsChanged_ = true;
}

// ---- start-up ----

void TMainForm::OwnStartUp() {
  runtime::ProgramServices& program = Skeleton().Services();
  SchoolHeader school;
  const int schoolRead = LoadSchoolSettingsForSystem(program, school);
  // Reported separately from the result code, so a default can be announced and the read still be
  // treated as failed just below.
  if (school.defaultWritten) App().ShowMessage(kSchoolDefaultBySystemMessage);
  if (schoolRead < 0) {
    App().ShowMessage(WithReason(kSchoolMissingMessage, kSchoolSettingsPath));
    // The return must follow, or the start-up would go on to read and show settings in a program
    // that is ending.
    EndProgram();
    return;
  }
  Lschool.SetCaption(school.text);

  SystemSettings s;
  bool defaultWritten = false;
  const int systemRead = LoadSystemSettings(program, s, &defaultWritten);
  if (defaultWritten) App().ShowMessage(kSystemDefaultMessage);
  if (systemRead < 0) {
    LogSystemSettingsMissing(program);
    App().ShowMessage(WithReason(kSystemMissingMessage, kSystemSettingsPath));
    EndProgram();
    return;
  }
  ShowSettings(s);
  // Drawn only after ShowSettings, because the drawing reads the controls. Radio buttons checked
  // during loading do not draw anything, as ChooseKind returns early then.
  ShowBarcodePattern(Barcode::kBook);
  ShowBarcodePattern(Barcode::kUser);
}

void TMainForm::ShowSettings(const SystemSettings& s) {
  loading_ = true;
  // Kept as the base for ReadControls, which takes from it whatever the controls cannot supply.
  loaded_ = s;
  // The default is checked first and then overridden, so any value other than 1 appears as
  // disabled authentication, and ReadControls would hand it back as 0. The radio pairs below
  // follow the same pattern.
  RBnoninsyou.SetChecked(true);
  if (s.MenuAuthentication == 1) RByesninsyou.SetChecked(true);
  CBzyuuhuku.SetItemIndex(s.DuplicateStartPolicy);
  CBhaita.SetItemIndex(s.ExclusiveMode);
  CBmatizikan.SetText(s.LockWaitText);
  for (Barcode b : {Barcode::kBook, Barcode::kUser}) {
    const int32_t kind = b == Barcode::kBook ? s.BookBarcodeKind : s.UserBarcodeKind;
    static_cast<ui::RadioButton*>(FindControl(KindRow(b, kind).radio))->SetChecked(true);
    ShowLayout(b, s);
    // The file's total, also for a layout too short for the drawing to write it.
    if (b == Barcode::kBook) {
      Ebktotal.SetText(s.BookBarcodeFields[0]);
    } else {
      Eustotal.SetText(s.UserBarcodeFields[0]);
    }
  }
  CBsyozou.SetItemIndex(3);
  RBqrvwebok.SetChecked(true);
  if (s.WebCommunicationDisabled) RBqrvwebno.SetChecked(true);
  Btest.SetEnabled(!s.WebCommunicationDisabled);
  RBautomenuY.SetChecked(true);
  if (s.AutoUpdateOff) RBautomenuN.SetChecked(true);
  if (s.CommunicationMarkShown) {
    Lidhttp.SetCaption(u"◆");
    RBautomenuY.SetEnabled(true);
    RBautomenuN.SetEnabled(true);
  }
  RBmanWeb.SetChecked(true);
  if (s.ManualIsLocal) {
    RBmanLocal.SetChecked(true);
    MarkManualLocal();
  }
  // Every control must be set before this point. The edit flag is cleared as well, since what is
  // shown now equals what was loaded.
  loading_ = false;
  settingsChanged_ = false;
}

// ---- barcodes ----

void TMainForm::ShowLayout(Barcode barcode, const SystemSettings& s) {
  if (barcode == Barcode::kBook) {
    // Order is the field order: 0 is the total, then start and length in pairs, 1 and 2, 3 and 4,
    // 5 and 6. ReadControls lists the labels in the same order; changing one list alone would
    // shift the digits of the layout.
    ui::Label* labels[] = {&Lbkzenketa, &Lbksyust, &Lbksyulen, &Lbkkanst, &Lbkkanlen, &Lbkbanst, &Lbkbanlen};
    for (size_t i = 0; i < std::size(labels); ++i) labels[i]->SetCaption(s.BookBarcodeFields[i]);
    Pbkcustom.SetVisible(KindRow(barcode, s.BookBarcodeKind).kind == kBookCustomKind);
    return;
  }
  ui::Label* labels[] = {&Luszenketa, &Lussyust,  &Lussyulen, &Lussikist, &Lussikilen, &Luskanst,
                         &Luskanlen,  &Lusnenst,  &Lusnenlen, &Lusbanst,  &Lusbanlen};
  for (size_t i = 0; i < std::size(labels); ++i) labels[i]->SetCaption(s.UserBarcodeFields[i]);
  ui::Label* kinds[] = {&Lussyubetu, &Lusseito, &Lussyoku, &Lusippan};
  // Continues at field 12, so i = 0 to 3 fill fields 12 to 15. Field 11 has no label and is passed
  // over.
  for (size_t i = 0; i < std::size(kinds); ++i) kinds[i]->SetCaption(s.UserBarcodeFields[12 + i]);
  Puscustom.SetVisible(KindRow(barcode, s.UserBarcodeKind).kind == kUserCustomKind);
}

void TMainForm::ShowBarcodePattern(Barcode barcode) {
  // Works on the controls and not on loaded_, so the picture follows a choice that is not saved
  // yet.
  const BarcodeDrawing d = DrawBarcode(ReadControls(), barcode);
  // Without a drawing the earlier pattern, example and total stay in place. This is why
  // ShowSettings writes the total itself.
  if (!d.drawn) return;
  const bool book = barcode == Barcode::kBook;
  (book ? Lbarexp1 : Lbarexp2).SetCaption(d.pattern);
  (book ? Lbarz : Lbaru).SetCaption(d.example);
  (book ? Ebktotal : Eustotal).SetText(text::IntToText(d.total));
}

void TMainForm::ChooseKind(Barcode barcode, int32_t kind) {
  if (loading_) return;
  // The path runs through the controls: the current state is read, ChooseBarcodeKind applies the
  // kind to it, ShowLayout writes the layout into the labels, and ShowBarcodePattern reads them
  // again. Drawing before ShowLayout would use the previous kind's layout.
  SystemSettings s = ReadControls();
  ChooseBarcodeKind(s, barcode, kind);
  ShowLayout(barcode, s);
  Edited();
  ShowBarcodePattern(barcode);
}

SystemSettings TMainForm::ReadControls() const {
  SystemSettings s = loaded_;
  s.MenuAuthentication = RByesninsyou.Checked() ? 1 : 0;
  s.DuplicateStartPolicy = CBzyuuhuku.ItemIndex();
  s.ExclusiveMode = CBhaita.ItemIndex();
  s.LockWaitText = CBmatizikan.Text();
  for (const BarcodeKindRow& row : kBarcodeKinds) {
    // Unchecked rows are skipped, so a barcode with no button checked keeps the kind from loaded_.
    if (!static_cast<const ui::RadioButton*>(FindControl(row.radio))->Checked()) continue;
    (row.barcode == Barcode::kBook ? s.BookBarcodeKind : s.UserBarcodeKind) = row.kind;
  }
  const ui::Label* book[] = {&Lbkzenketa, &Lbksyust, &Lbksyulen, &Lbkkanst, &Lbkkanlen, &Lbkbanst, &Lbkbanlen};
  for (size_t i = 0; i < std::size(book); ++i) s.BookBarcodeFields[i] = book[i]->Caption();
  // The index in this array is the field number, and the null at 11 holds the place of the field
  // without a label. Removing it would move the last four labels to fields 11 to 14; as it stands,
  // field 11 keeps its loaded text.
  const ui::Label* user[] = {&Luszenketa, &Lussyust, &Lussyulen, &Lussikist,  &Lussikilen, &Luskanst,
                             &Luskanlen,  &Lusnenst, &Lusnenlen, &Lusbanst,   &Lusbanlen,  nullptr,
                             &Lussyubetu, &Lusseito, &Lussyoku,  &Lusippan};
  for (size_t i = 0; i < std::size(user); ++i)
    if (user[i]) s.UserBarcodeFields[i] = user[i]->Caption();
  s.WebDataSource = 3;
  s.WebCommunicationDisabled = RBqrvwebno.Checked();
  s.AutoUpdateOff = RBautomenuN.Checked();
  s.ManualIsLocal = RBmanLocal.Checked();
  return s;
}

// ---- handlers ----

void TMainForm::CBmatizikanClick() {
  // Takes effect in the running program at once; the file gets the text itself through
  // ReadControls when saving.
  Skeleton().Services().values.LockWaitSeconds = BoundedLockWait(CBmatizikan.Text());
}

// Switches everything that depends on communication. The automatic check buttons are only
// disabled, not unchecked, so their choice is still saved and returns when communication is
// allowed again. The old test result is erased because it belongs to the previous state.
void TMainForm::SetCommunication(bool disabled) {
  if (loading_) return;
  Skeleton().Services().values.WebCommunicationDisabled = disabled;
  Edited();
  Btest.SetEnabled(!disabled);
  RBautomenuY.SetEnabled(!disabled);
  RBautomenuN.SetEnabled(!disabled);
  Lwebtest.SetCaption(u"");
}

// Serves the button and the close question, which differ only in failureEvent. The message is
// shown for success and failure alike, but the edit flag falls only at rc 0, so after a failure
// closing asks again.
bool TMainForm::Save(std::u16string_view failureEvent) {
  const SaveOutcome outcome = SaveSystemEdits(Skeleton().Services(), ReadControls(), failureEvent);
  if (outcome.rc == 0) settingsChanged_ = false;
  App().ShowMessage(outcome.message);
  return outcome.rc == 0;
}

void TMainForm::BsaveClick() { Save(kSaveFromButton); }

void TMainForm::OwnCloseQuery(bool& canClose) {
  if (!settingsChanged_) return;
  // Any answer but OK leaves canClose as it came: cancelling gives up the edits and does not keep
  // the window open.
  if (App().MessageBox(kCloseQuestion, kCloseCaption, ui::Buttons::kOkCancel) != ui::Answer::kOk) return;
  // A save that failed keeps the window and the edits.
  if (!Save(kSaveFromClose)) canClose = false;
}

void TMainForm::BhaitaClick() {
  // Only an explicit yes goes on, as the release concerns all locks and not just those of this
  // program.
  if (App().MessageBox(kReleaseQuestion, kReleaseCaption, ui::Buttons::kYesNo, ui::Icon::kQuestion) !=
      ui::Answer::kYes) {
    return;
  }
  ReleaseAllLocks(Skeleton().Services());
}

void TMainForm::BtestClick() {
  CommunicationTest t;
  {
    // The inner block ends the busy cursor before a result or message appears; the result is
    // declared outside so that it outlives the block.
    ui::BusyCursor busy(App());
    t = RunCommunicationTest(Skeleton().Services());
  }
  if (t.ok) {
    Mdata.SetText(t.text);
    Lwebtest.SetCaption(kTestOk);
    return;
  }
  App().ShowMessage(kTestFailedMessage);
  Lwebtest.SetCaption(kTestFailed);
}

void TMainForm::BinitialClick() {
  // Touches neither the controls nor loaded_ nor the edit flag, so the form goes on showing the
  // settings it had, and pending edits still raise the question at close.
  DeleteSystemSettingsFile(Skeleton().Services());
  App().ShowMessage(kDeletedMessage);
}

void TMainForm::WEB1Click() {
  // Read at each click, so a choice just made with the radio buttons counts even before it is
  // saved.
  const bool local = Skeleton().Values().ManualIsLocal;
  shell::Open(ManualTarget(local), local ? u"open" : u"Open");
}

void TMainForm::kono1Click() { Pkousinrireki.SetVisible(!Pkousinrireki.Visible()); }

void TMainForm::LclosePrirekiClick() { Pkousinrireki.SetVisible(false); }

void TMainForm::ShowExplanation(bool exclusiveControl) {
  // Found by name and cast unchecked, so the name must stay the one given in the dialog's
  // constructor. If no such form exists the command does nothing.
  auto* dialog = static_cast<TTourokuDialog*>(App().FindForm(u"TTourokuDialog"));
  if (!dialog) return;
  // Must precede ShowModal, because FormActivate reads the flag when the dialog comes up.
  dialog->ShowExclusiveControl = exclusiveControl;
  dialog->ShowModal();
}

// The dialog has to be in this list: ShowExplanation only looks for an existing one and never
// creates it.
void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TTourokuDialog>(app); }

}  // namespace settings::system
