#include "settings/tanmatu/main_form.h"

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/command_line.h"
#include "platform/shell/desktop_shortcut.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"
#include "runtime/services/settings_readers.h"
#include "runtime/services/start_menu_registry.h"
#include "settings/files/reach.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "platform/text/search.h"

namespace settings::tanmatu {
namespace {

constexpr int kGridColumns = 8;
constexpr std::u16string_view kWeekdays[7] = {u" 月", u" 火", u" 水", u" 木", u" 金", u" 土", u" 日"};
constexpr std::u16string_view kReadOnlyRefusal =
    u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！";

constexpr ui::Color kSelectedSlot = 0xC0DCC0, kAssignedSlot = 0x00FFFF;
constexpr std::u16string_view kLaunchFailedEvent = u"122";

void SetEntry(ui::ComboBox& box, int32_t index) { box.SetItemIndex(index >= 0 && index < box.Count() ? index : -1); }

}  // namespace

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41tanmatu", Menus::kProgram) {
  SetBounds(200, 80, 820, 640);
  SetClientSize(804, 600);
  SetDesignClientSize(804, 600);
  BuildFrame();
  BuildBackupPage();
  BuildMenuPage();
  BuildCounterPage();
  BuildCataloguingPage();
  BuildOtherPage();
}

ui::Label& TMainForm::Text(ui::Container* parent, std::u16string_view text, int x, int& y, bool bold) {
  auto label = std::make_unique<ui::Label>(parent, u"");
  label->SetCaption(text);
  label->SetBounds(x, y, 560, 18);
  if (bold) label->SetFontBold(true);
  y += 20;
  ui::Label& made = *label;
  texts_.push_back(std::move(label));
  return made;
}

void TMainForm::BuildFrame() {
  Lheader.SetCaption(u"現在使用しているこの端末　　　　　　　　　　　　　　　　の環境設定を行います。");
  Lheader.SetBounds(8, 6, 600, 18);
  PCtanmatu.SetBounds(8, 28, 788, 500);
  const std::pair<ui::TabSheet*, std::u16string_view> pages[] = {
      {&TStanmatu, u"端末番号とバックアップ"}, {&TSmenu, u"メニューの構成"}, {&TSpriv, u"カウンターの端末設定"},
      {&TSothers, u"書誌登録の端末設定"}, {&TSothers2, u"その他の端末設定"}};
  for (auto& [sheet, caption] : pages) sheet->SetCaption(caption);
  PCtanmatu.OnChange = [this] { PCtanmatuChange(); };
  PCtanmatu.OnGesture = [this](int id, bool& handled) { FormGesture(id, handled); };
  Bsave.SetCaption(u"設定を保存");
  Bsave.SetHint(u"設定を保存して、このメニューを終了します。");
  Bsave.SetBounds(520, 536, 130, 30);
  Bsave.OnClick = [this] { BsaveClick(); };
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(660, 536, 130, 30);
  BBclose.OnClick = [this] { Close(); };
  Lhaita.SetCaption(u"排他有効");
  Lhaita.SetHint(u"排他処理の状態を表示します。");
  Lhaita.SetBounds(30, 540, 70, 18);
  Lhaitawait.SetCaption(u"＊");
  Lhaitawait.SetBounds(104, 540, 14, 18);
  Lhaitawait.SetVisible(false);
  Lidhttp.SetBounds(8, 540, 14, 18);
  SBhelp.SetBounds(0, 580, 804, 20);

  Pkousinrireki.SetBounds(150, 100, 500, 320);
  Pkousinrireki.SetVisible(false);
  int y = 8;
  Text(&Pkousinrireki, u"このメニューの更新履歴", 8, y, true);
  Text(&Pkousinrireki, u"各BLDでの主な変更点を説明します。", 8, y);
  Mrireki.SetBounds(8, y, 484, 240);
  Mrireki.SetReadOnly(true);
  Mrireki.SetText(u"BLD036：端末設定の保存で、書き込めなかったファイルを表示するようにしました。");
  LclosePrireki.SetCaption(u"このパネルを閉じる");
  LclosePrireki.SetBounds(380, 296, 110, 18);
  LclosePrireki.OnClick = [this] { Pkousinrireki.SetVisible(false); };

  BuildMenus();

  ResizeKit1.OnExitResize = [this](double fx, double fy) { GridResized(fx, fy); };
}

void TMainForm::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  menu.Add(u"N11", u"このメニューを終了する").OnClick = [this] { Close(); };
  MainMenu1.Add(u"N2", u"バックアップについて").OnClick = [this] {
    if (ui::Form* dialog = App().FindForm(u"TBKDialog")) dialog->ShowModal();
  };
  ui::MenuItem& help = MainMenu1.Add(u"N3", u"ヘルプ");
  ui::MenuItem& manual = help.Add(u"WEB1", std::u16string(runtime::kManualCommand));
  manual.OnClick = [this] { OpenManual(); };
  ui::MenuItem& download = help.Add(u"N4", u"このメニューの最新版をダウンロード");
  download.OnClick = [this] { DownloadCommand(); };
  ui::MenuItem& window = help.Add(u"N5", u"起動時のウィンドウ表示");
  ui::MenuItem& reset = window.Add(u"N6", u"オリジナルに戻す");
  ui::MenuItem& remember = window.Add(u"N7", u"終了時の状態を保つ");
  reset.SetRadioItem(true);
  remember.SetRadioItem(true);
  reset.SetChecked(true);
  reset.OnClick = [this] { RestoreOriginalWindow(); };
  remember.OnClick = [this] { RememberWindowState(); };
  help.Add(u"N8", u"-");
  help.Add(u"N9", u"このメニューの更新履歴").OnClick = [this] { Pkousinrireki.SetVisible(!Pkousinrireki.Visible()); };
  ui::MenuItem& version = help.Add(u"N10", u"バージョン情報");
  version.OnClick = [this] { ShowBuildVersion(); };
  // The skeleton's commands live on these items.
  Nmanual = &manual;
  Ndownload = &download;
  Nversion = &version;
  Nwindow = &window;
  Nreset = &reset;
  Nremember = &remember;
}

void TMainForm::BuildBackupPage() {
  int y = 8;
  Text(&TStanmatu, u"◆この端末の番号(t1)", 8, y, true);
  CBtanmatu.SetStyle(ui::ComboStyle::kDropDownList);
  std::vector<std::u16string> numbers{u"0：（メイン端末）"};
  for (int n = 1; n <= 9; ++n) numbers.push_back(text::IntToText(n) + u"：");
  CBtanmatu.SetItems(numbers);
  CBtanmatu.SetHint(u"この端末の端末番号を設定します。　Bibriumをセットアップした端末がメイン端末です。");
  CBtanmatu.SetBounds(24, y, 180, 22);
  CBtanmatu.OnChange = [this] { Mark(kTerminalKind); };
  y += 26;
  Text(&TStanmatu, u"インストール端末を「メイン端末」に、他の端末には、異なる番号を割り当てて下さい。", 24, y);
  y += 8;
  Text(&TStanmatu, u"◆終了時のバックアップセット(t7,t8)", 8, y, true);
  Text(&TStanmatu, u"Bibriumを終了する時に適用するバックアップセットを指定します。（セット０は、バックアップしない）", 24, y);
  int x = 24;
  Text(&TStanmatu, u"セット番号", x, y);
  CBbkset.SetStyle(ui::ComboStyle::kDropDownList);
  CBbkset.SetItems({std::u16string(kNoBackup), u"セット１", u"セット２", u"セット３", u"セット４", u"セット５"});
  CBbkset.SetHint(u"この端末のバックアップセット番号を選択して下さい。");
  CBbkset.SetBounds(24, y, 180, 22);
  CBbkset.OnChange = [this] { Mark(kTerminalKind); };
  CBbkset.OnClick = [this] { CBbksetClick(); };
  y += 30;

  Pbkup.SetBounds(16, y, 740, 200);
  Pbkup.SetEnabled(false);
  int py = 8;
  Text(&Pbkup, u"バックアップドライブ", 8, py);
  CBbkdrive.SetStyle(ui::ComboStyle::kDropDownList);
  CBbkdrive.SetBounds(8, py, 160, 22);
  CBbkdrive.OnChange = [this] { Mark(kTerminalKind); };
  CBbkdrive.OnClick = [this] { BsetSKJL.SetEnabled(true); };
  Bchdrv.SetCaption(u"再検査");
  Bchdrv.SetHint(u"後からセットした外部記憶装置を再検査します。");
  Bchdrv.SetBounds(200, y + py, 80, 22);
  Bchdrv.OnClick = [this] { BchdrvClick(); };
  int sy = 8;
  Text(&Pbkup, u"スケジュールのプリセット", 300, sy);
  CBbksuke.SetStyle(ui::ComboStyle::kDropDownList);
  std::vector<std::u16string> presets;
  for (std::u16string_view p : PresetNames()) presets.emplace_back(p);
  CBbksuke.SetItems(presets);
  CBbksuke.SetBounds(300, sy, 200, 22);
  CBbksuke.OnChange = [this] { Mark(kTerminalKind); };
  CBbksuke.OnClick = [this] { CBbksukeClick(); };
  py += 32;
  int ly = py;
  Text(&Pbkup, u"曜日：", 8, ly);
  Text(&Pbkup, u"ドライブ：", 8, ly);
  SGbkSKJL.SetColCount(kGridColumns);
  SGbkSKJL.SetRowCount(2);
  SGbkSKJL.SetFixedCols(0);
  SGbkSKJL.SetFixedRows(1);
  SGbkSKJL.SetDefaultRowHeight(20);
  SGbkSKJL.SetBounds(80, py, 290, 45);
  for (int c = 0; c < kGridColumns; ++c) SGbkSKJL.SetColWidth(c, c < 7 ? 38 : 10);
  for (int c = 0; c < kGridColumns; ++c) designColumns_.push_back(SGbkSKJL.ColWidth(c));
  SGbkSKJL.OnClick = [this] { SGbkSKJLClick(); };
  py += 56;
  BresetSKJL.SetCaption(u"リセット");
  BresetSKJL.SetBounds(8, py, 100, 26);
  BresetSKJL.OnClick = [this] { BresetSKJLClick(); };
  BsetSKJL.SetCaption(u"このセットを作成･更新する");
  BsetSKJL.SetHint(u"以上の設定で、バックアップセットを作成・更新します。");
  BsetSKJL.SetBounds(120, py, 220, 26);
  BsetSKJL.SetEnabled(false);
  BsetSKJL.OnClick = [this] { BsetSKJLClick(); };
  py += 32;
  Text(&Pbkup, u"＜設定を保存＞をクリックするまでは、変更は保存されません。", 8, py);
}

void TMainForm::BuildMenuPage() {
  int y = 4;
  Text(&TSmenu, u"◆メニューのトップページ(t2)", 8, y, true);
  Text(&TSmenu, u"この端末で表示するスタートメニューのトップページを指定します。", 24, y).SetBounds(24, 24, 360, 18);
  CBtopmenu.SetStyle(ui::ComboStyle::kDropDownList);
  CBtopmenu.SetItems({u"0:簡単起動メニュー", u"1:カテゴリーメニュー"});
  CBtopmenu.SetHint(u"スタートメニューで、トップ画面に表示されるメニューの形式を指定します。");
  CBtopmenu.SetBounds(24, y, 200, 22);
  CBtopmenu.OnChange = [this] { Mark(kTerminalKind); };
  CBtopmenu.OnClick = [this] {
    if (CBtopmenu.ItemIndex() < 0) return;
    terminal_.StartMenuKind = StartMenuKindOf(CBtopmenu.ItemIndex());
    Mark(kTerminalKind);
  };
  int ry = 4;
  Text(&TSmenu, u"◆カテゴリーメニューのトップページ(t3)", 400, ry, true).SetBounds(400, 4, 370, 18);
  Text(&TSmenu, u"カテゴリーメニューで最初に表示するページを指定します", 416, ry).SetBounds(416, 24, 360, 18);
  CBcategory.SetStyle(ui::ComboStyle::kDropDownList);
  CBcategory.SetItems({u"0:蔵書管理", u"1:業務管理", u"2:事務管理", u"3:システム管理", u"4:補助機能",
                       u"5:簡単運用メニュー", u""});
  CBcategory.SetBounds(416, ry, 200, 22);
  CBcategory.OnChange = [this] { Mark(kTerminalKind); };
  CBcategory.OnClick = [this] {
    const int i = CBcategory.ItemIndex();
    if (i < 0 || i > 5) return;  // the empty last entry
    terminal_.CategoryFirstPage = i;
    Mark(kTerminalKind);
  };
  y = 72;
  Text(&TSmenu, u"◆簡単起動メニューの構成（基本構成）", 8, y, true);
  Text(&TSmenu, u"「簡単運用メニュー」の各メニューボタンに割り当てるメニューを指定します。", 24, y);
  int gy = y + 2;
  Text(&TSmenu, u"行数：", 24, gy).SetBounds(24, y + 2, 40, 18);
  CBgyou.SetStyle(ui::ComboStyle::kDropDownList);
  CBgyou.SetItems({std::u16string(kRowEntries[0]), std::u16string(kRowEntries[1]), std::u16string(kRowEntries[2])});
  CBgyou.SetBounds(64, y, 60, 22);
  CBgyou.SetItemIndex(0);
  CBgyou.OnClick = [this] { CBgyouClick(); };
  gy = y + 2;
  Text(&TSmenu, u"列数：", 140, gy).SetBounds(140, y + 2, 40, 18);
  CBretu.SetStyle(ui::ComboStyle::kDropDownList);
  std::vector<std::u16string> columns;
  for (std::u16string_view c : kColumnEntries) columns.emplace_back(c);
  CBretu.SetItems(columns);
  CBretu.SetBounds(180, y, 60, 22);
  CBretu.SetItemIndex(0);
  CBretu.OnClick = [this] { CBretuClick(); };
  BsaveWari.SetCaption(u"割り付けの変更を保存");
  BsaveWari.SetHint(u"変更したメニューの割り付けを更新します。");
  BsaveWari.SetBounds(260, y - 2, 160, 24);
  BsaveWari.SetEnabled(false);
  BsaveWari.OnClick = [this] { BsaveWariClick(); };
  Blayoutagain.SetCaption(u"再表示");
  Blayoutagain.SetBounds(430, y - 2, 70, 24);
  Blayoutagain.OnClick = [this] { LayoutMenuButtons(); };
  for (int s = 1; s <= kSlotCount; ++s) {
    auto label = std::make_unique<ui::Label>(&TSmenu, u"Lmenu" + text::IntToText(s));
    label->SetCaption(u"メニュー" + text::IntToText(s));
    label->SetHint(u"ここを先にクリックして、続けて右側のリストボックスのメニュー名をクリックして下さい。");
    // A slot keeps its 120 pixels whatever menu it shows: a long name is cut
    // at its edge instead of running into the next column's.
    label->SetAutoSize(false);
    label->SetBounds(13, 133, 120, 17);
    label->OnClick = [this, s] { SlotClick(s); };
    slots_.push_back(std::move(label));
  }
  LBmenulist.SetHint(u"左の１２カ所のメニューバーをクリックした後で、このリストボックスのメニュー項目を選択して下さい。");
  LBmenulist.SetBounds(676, 72, 104, 186);
  LBmenulist.OnClick = [this] { LBmenulistClick(); };
  int ny = 244;
  Text(&TSmenu, u"上のメニューボタンバーをクリック後、右のメニュー一覧から、割り当てるメニューを選択して下さい。", 8, ny);
  Text(&TSmenu, u"注意：この画面では「座標の移動」と「倍率」の設定はできません。", 8, ny);

  Pninsyou.SetBounds(8, 288, 764, 176);
  int py = 6;
  Text(&Pninsyou, u"◆メニューの認証（t5）", 8, py, true);
  Text(&Pninsyou, u"この端末で、メニュー起動時にの認証を利用するかどうかを設定します。", 24, py);
  CBninsyou.SetStyle(ui::ComboStyle::kDropDownList);
  CBninsyou.SetItems({u"認証無効", u"認証有効"});
  CBninsyou.SetHint(u"メニューの認証システムを利用するかどうかを指定します。認証の詳細は、｛認証設定｝で行います。");
  CBninsyou.SetBounds(24, py, 140, 22);
  CBninsyou.OnChange = [this] { Mark(kTerminalKind); };
  CBninsyou.OnClick = [this] {
    if (CBninsyou.ItemIndex() < 0) return;
    terminal_.TerminalMenuAuthentication = CBninsyou.ItemIndex();
    Mark(kTerminalKind);
  };
  py += 28;
  Text(&Pninsyou, u"※実際の認証には、以下の設定も必要です。", 24, py);
  Lsysninsyou.SetCaption(u"システム設定・認証無効");
  Lsysninsyou.SetBounds(40, py, 300, 18);
  py += 20;
  Luserninsyou.SetCaption(u"認証ユーザーファイル・未確認");
  Luserninsyou.SetBounds(40, py, 300, 18);
  py += 20;
  Lmenuninsyou.SetCaption(u"個別メニューの認証ファイル・未確認");
  Lmenuninsyou.SetBounds(40, py, 300, 18);
  Bnimsyou.SetCaption(u"認証ユーザーと 個別メニューの認証設定");
  Bnimsyou.SetHint(u"このメニューを終了して、｛認証設定｝メニューを開きます。");
  Bnimsyou.SetBounds(400, 60, 300, 30);
  Bnimsyou.OnClick = [this] { BnimsyouClick(); };

  Pacount.SetBounds(220, 200, 380, 150);
  Pacount.SetVisible(false);
  int ay = 10;
  Text(&Pacount, u"このメニューの利用には認証が必要です。", 12, ay, true).SetBounds(12, 10, 350, 18);
  ay = 44;
  Text(&Pacount, u"ユーザー名：", 12, ay).SetBounds(12, 46, 90, 18);
  Euser.SetBounds(104, 44, 180, 22);
  Euser.SetImeMode(ui::ImeMode::kOff);
  Euser.OnKeyPress = [this](char16_t& key) {
    if (key != u'\r') return;
    key = 0;
    LoginKey(false);
  };
  Text(&Pacount, u"エンター", 290, ay).SetBounds(290, 46, 60, 18);
  ay = 76;
  Text(&Pacount, u"パスワード：", 12, ay).SetBounds(12, 78, 90, 18);
  Epass.SetBounds(104, 76, 180, 22);
  Epass.SetPasswordChar(u'*');
  Epass.SetImeMode(ui::ImeMode::kOff);
  Epass.OnKeyPress = [this](char16_t& key) {
    if (key != u'\r') return;
    key = 0;
    LoginKey(true);
  };
  Text(&Pacount, u"エンター", 290, ay).SetBounds(290, 78, 60, 18);
  Lninclose.SetCaption(u"　中止　");
  Lninclose.SetLinkLook(true);
  Lninclose.SetBounds(290, 118, 70, 18);
  Lninclose.OnClick = [this] { LnincloseClick(); };
}

void TMainForm::BuildCounterPage() {
  int y = 8;
  Text(&TSpriv, u"◆処理タイマーの設定(c1)", 8, y, true);
  Text(&TSpriv, u"カウンターメニューで、利用者を呼び出した状態を維持するタイマーを設定します。", 24, y);
  CBtimer.SetStyle(ui::ComboStyle::kDropDownList);
  CBtimer.SetItems({u"使用しない", u"５秒", u"１０秒", u"１５秒", u"２０秒", u"３０秒", u"１分", u"３分", u"５分"});
  CBtimer.SetHint(u"カウンターメニューで、利用者などを画面に表示した状態から、自動的に処理を終わるまでのタイマー時間を設定します。");
  CBtimer.SetBounds(24, y, 140, 22);
  CBtimer.OnClick = [this] { Mark(kCounterKind); };
  y += 28;
  Text(&TSpriv, u"◆プライバシー保護(c2)", 8, y, true);
  Text(&TSpriv, u"この端末で貸出などを行う場合の、プライバシー保護の設定を行います。", 24, y);
  Ppriv.SetBounds(24, y, 600, 30);
  Ppriv.SetHint(u"「印刷」にチェックを付けた時は、プリンターをオンラインにして運用して下さい。（オフラインのままで運用すると、プリンタスプールデータが残ります。");
  const std::pair<ui::CheckBox*, std::u16string_view> privacy[] = {
      {&CBbookH, u"書名を表示しない"}, {&CBbookP, u"書名を印刷しない"},
      {&CBuserH, u"利用者名を表示しない"}, {&CBuserP, u"利用者名を印刷しない"}};
  int x = 4;
  for (auto& [box, caption] : privacy) {
    box->SetCaption(caption);
    box->SetBounds(x, 4, 142, 20);
    box->OnClick = [this] { Mark(kCounterKind); };
    x += 146;
  }
  y += 36;
  Text(&TSpriv, u"◆カウンターでの貸出状況(c3)", 8, y, true);
  Text(&TSpriv, u"カウンター画面で利用者の現在の貸出状況をチェックする為のボタンを表示するかしないかを指定します。", 24, y);
  CBkozinkasi.SetCaption(u"チェックボタンを表示する");
  CBkozinkasi.SetHint(u"生徒にカウンター業務をさせる場合は、プライバシー保護の観点から、表示しないで運用することを推奨します。");
  CBkozinkasi.SetBounds(24, y, 240, 20);
  CBkozinkasi.OnClick = [this] { Mark(kCounterKind); };
  y += 28;
  Text(&TSpriv, u"◆カウンターでのチェック(c4)", 8, y, true);
  for (std::u16string_view note : {u"カウンター画面で資料バーコードをスキャンした時に、チェックする項目を指定します。",
                                   u"貸出　＝　貸出でスキャンした時にチェック", u"返却　＝　返却でスキャンした時にチェック",
                                   u"貸出・返却＝両方でスキャンした時にチェック"})
    Text(&TSpriv, note, 24, y);
  Pcheck.SetBounds(24, y, 740, 52);
  Pcheck.SetHint(u"カウンターでの処理で、資料の状態をチェックする事ができます。");
  const std::pair<ui::CheckBox*, std::u16string_view> checks[] = {
      {&CBkintai, u"禁帯図書（貸出・返却）"}, {&CBkyouka, u"教科図書（貸出・返却）"},
      {&CBheika, u"閉架図書（貸出・返却）"}, {&CBzyoseki, u"除籍図書（貸出・返却）"},
      {&CBkari, u"仮登録図書（返却）"}, {&CBmitouroku, u"未登録図書（返却）"}};
  int i = 0;
  for (auto& [box, caption] : checks) {
    box->SetCaption(caption);
    box->SetBounds(4 + (i % 3) * 240, 4 + (i / 3) * 24, 230, 20);
    box->OnClick = [this] { Mark(kCounterKind); };
    ++i;
  }
  y += 60;
  Text(&TSpriv, u"◆デスクトップに起動アイコンを作成", 8, y, true);
  BmkSC.SetCaption(u"作成");
  BmkSC.SetHint(u"この端末のデスクトップに、｛カウンター｝起動ショートカットアイコンを作成します。");
  BmkSC.OnClick = [this] { BmkSCClick(); };
  BmkSC.SetBounds(24, y, 80, 24);
  y += 30;
  Text(&TSpriv, u"※カウンターメニュー動作に関するその他の設定は、カウンターメニューで行います。", 8, y);
}

void TMainForm::BuildCataloguingPage() {
  struct Row {
    std::u16string_view heading, explanation;
    ui::CheckBox* box;
    std::u16string_view caption, hint;
  };
  constexpr std::u16string_view kCheckHint = u"特に必要がない場合は、「チェックを外す（検査しない）」設定で、運用して下さい。";
  const Row rows[] = {
      {u"◆個別館データのロード(z1)", u"あらかじめ登録した個別館情報を自動的にロードすることで、書誌入力の労力を軽減します。",
       &CBautokobetuload, u"個別館書誌を常にロード", u"ロードする個別館データは、｛書誌登録｝で保存しておきます。"},
      {u"◆NDL-OPACの検索(z2)", u"書誌登録の際、ＮＤＬ－ＯＰＡＣを検索して、基本書誌の入力労力を軽減します。（z9の設定に従ってデータを取得します。）",
       &CBndlkensaku, u"NDL-OPACを検索する", u"｛書誌登録｝からのＯＰＡＣ検索は、ＩＳＢＮ（またはＪＡＮ）コードのみ可能です。"},
      {u"◆学校番号の検査(z3)", u"｛書誌登録｝メニューで、登録番号を入力した時、バーコードの形式を検査し、他校の資料を区別します。",
       &CBschool, u"学校番号を検査する", kCheckHint},
      {u"◆新着データの追加(z4)", u"｛書誌登録｝メニューで、登録した資料を、新着データとして記録し、インフォメーション画面で表示します。",
       &CBsintyaku, u"新着データを追加する", kCheckHint},
      {u"◆個別館未入力の警告(z5)", u"｛書誌登録｝メニューで、書誌登録時に，個別館データの必須が入力されているかどうかを検査します。",
       &CBkobetukanch, u"個別館データ未入力を検査する", kCheckHint},
      {u"◆個別館未入力自動補完(z6)", u"「支出費目」「受入区分」「資料種別」が未入力の場合、自動的に標準データで補完入力します。",
       &CBkobetuhokan, u"基本的な個別館データの", kCheckHint},
      {u"◆フリガナの自動入力(z7)", u"｛書誌登録｝メニューで、書名や著者などの漢字入力時に、自動的にふりがなを入力します。",
       &CBhurigana, u"ふりがなの自動入力", kCheckHint},
  };
  // Eleven settings fit the page only with each control on its heading's
  // line and the explanation below: two lines a setting.
  constexpr int kControlX = 260;
  int y = 4;
  auto Heading = [&](std::u16string_view heading, std::u16string_view explanation) {
    int at = y;
    Text(&TSothers, heading, 8, at, true);
    Text(&TSothers, explanation, 24, at);
  };
  for (const Row& r : rows) {
    Heading(r.heading, r.explanation);
    r.box->SetCaption(r.caption);
    r.box->SetHint(std::u16string(r.hint));
    r.box->SetBounds(kControlX, y, r.box == &CBkobetuhokan ? 170 : 240, 18);
    r.box->OnClick = [this] { Mark(kCataloguingKind); };
    if (r.box == &CBkobetuhokan) {
      int at = y;
      Text(&TSothers, u"未入力を補完する", kControlX + 172, at);  // beside its caption
    }
    y += 40;
  }
  Heading(u"◆分類番号の置換(z8)", u"絵本・コミックなどの記号入力を、分類番号に変換するかどうかを設定します。");
  constexpr std::u16string_view kClassHint =
      u"絵本（E）、コミック（C）の場合、e(E)やc(C)を入力すると、自動敵に　E726.1 や　C726.1 に変換した値がセットされます。";
  CBbunE.SetCaption(u"Ｅ→726.6");
  CBbunC.SetCaption(u"Ｃ→726.1");
  CBbunE.SetBounds(kControlX, y, 120, 18);
  CBbunC.SetBounds(kControlX + 126, y, 120, 18);
  for (ui::CheckBox* b : {&CBbunE, &CBbunC}) {
    b->SetHint(std::u16string(kClassHint));
    b->OnClick = [this] { Mark(kCataloguingKind); };
  }
  y += 40;
  Heading(u"◆WEB取得のデータ範囲(z9)", u"WEBからどの範囲の書誌情報を取得するかを指定します。");
  CBwebdatahani.SetStyle(ui::ComboStyle::kDropDownList);
  CBwebdatahani.SetItems({u"0,基本データのみ取得", u"1,内容データを取得", u"2,その他のデータを取得", u"3,可能な全データを取得"});
  CBwebdatahani.SetItemIndex(3);
  CBwebdatahani.SetEnabled(false);
  CBwebdatahani.SetHint(u"WEBを検索するデータの範囲を指定します。詳細なデータを取得するほど、アクセスに時間がかかります。");
  CBwebdatahani.SetBounds(kControlX, y - 2, 220, 22);
  CBwebdatahani.OnClick = [this] { Mark(kCataloguingKind); };
  y += 40;
  Heading(u"◆図書記号の自動取得(z10)", u"著者ヨミやタイトルヨミから、図書記号を自動取得する方法を指定します。");
  CBtosyoauto.SetStyle(ui::ComboStyle::kDropDownList);
  CBtosyoauto.SetItems({u"0,自動取得しない", u"1,著者ヨミを１桁", u"2,著者ヨミを２桁", u"3,著者ヨミ１桁+書名ヨミ１桁",
                        u"4,著者ヨミ２桁+書名ヨミ２桁"});
  CBtosyoauto.SetBounds(kControlX, y - 2, 220, 22);
  CBtosyoauto.OnClick = [this] { Mark(kCataloguingKind); };
  y += 40;
  Heading(u"◆上書き修正モードの確認(z11)", u"｛書誌登録｝メニューで、既登録の資料の場合、上書きの確認を表示します。");
  CBchuwagaki.SetCaption(u"確認する");
  CBchuwagaki.SetHint(u"チャックをつけると、指定した登録番号が「上書き修正」の場合、確認メッセージを表示します。");
  CBchuwagaki.SetBounds(kControlX, y, 120, 18);
  CBchuwagaki.OnClick = [this] { Mark(kCataloguingKind); };
}

void TMainForm::BuildOtherPage() {
  // A long explanation wraps across the page in `lines` lines of 18 pixels;
  // what follows goes below it.
  auto WrapTo = [this](int& y, int lines) {
    auto& last = static_cast<ui::Label&>(*texts_.back());
    last.SetBounds(last.Left(), last.Top(), 740, 18 * lines);
    y += 18 * (lines - 1);
  };
  int y = 8;
  Text(&TSothers2, u"◆Windowsタッチ機能(t4)", 8, y, true);
  Text(&TSothers2, u"チェックを付けると、各メニュー画面でWindowsタッチ操作を行うパネルを表示します。タッチ（ジェスチャー）が有効になるのは、Windowsがタッチに対応していることと、モニターTVがタッチパネルであることです。", 24, y)
      .SetWordWrap(true);
  WrapTo(y, 2);
  CBtoutch.SetCaption(u"タッチ機能を使用する");
  CBtoutch.SetHint(u"Windowsタッチ機能使用する場合は、チェックを付けて下さい。");
  CBtoutch.SetBounds(24, y, 200, 20);
  CBtoutch.OnClick = [this] {
    if (loading_) return;
    terminal_.TouchMode = CBtoutch.Checked() ? 1 : 0;
    Mark(kTerminalKind);
  };
  y += 30;
  Text(&TSothers2, u"◆印刷で利用するのマクロ実行のソフト(t9)", 8, y, true);
  Text(&TSothers2, u"Bibriumでの印刷は、Excelのマクロ機能を利用して印刷しますが、「Excel」の代わりに「LibreOffice」を使用する事ができます。ただしLibreOfficeを使用する場合は、いくつかの制限事項がありますのでご注意下さい。（LibreOfficeとOpenOfficeは、ほとんど同じです。）", 24, y)
      .SetWordWrap(true);
  WrapTo(y, 3);
  Text(&TSothers2, u"LibreOfficeは、完全な動作を保証するものではありませんので、できる限りExcelをご使用下さい。", 24, y)
      .SetFontColor(ui::kRed);
  CBcalc.SetStyle(ui::ComboStyle::kDropDownList);
  CBcalc.SetItems({u"0,Excel", u"1,LibreOffice"});
  CBcalc.SetHint(u"書式印刷で利用する表計算ソフトの種類を指定します。");
  CBcalc.SetBounds(24, y, 160, 22);
  CBcalc.OnChange = [this] { Mark(kTerminalKind); };
  CBcalc.OnClick = [this] {
    terminal_.SpreadsheetKind = CBcalc.ItemIndex();
    Mark(kTerminalKind);
  };
  Lcalcseigen.SetCaption(u"制限事項を表示");
  Lcalcseigen.SetLinkLook(true);
  Lcalcseigen.SetBounds(200, y, 100, 18);
  Lcalcseigen.OnClick = [this] { LcalcseigenClick(); };
  y += 30;
  Text(&TSothers2, u"◆多機能時計(t6)", 8, y, true);
  Text(&TSothers2, u"チェックを付けると、Bibrium起動と同時に多機能時計を表示します。多機能時計を利用すると、タイマーやアラーム機能などが利用できます。", 24, y)
      .SetWordWrap(true);
  WrapTo(y, 2);
  CBtokei.SetCaption(u"メニュー起動時に表示する");
  CBtokei.SetBounds(24, y, 220, 20);
  CBtokei.OnClick = [this] {
    if (loading_) return;
    terminal_.ClockAtStart = CBtokei.Checked() ? 1 : 0;
    Mark(kTerminalKind);
  };

  Pcalcseigen.SetBounds(180, 120, 460, 300);
  Pcalcseigen.SetVisible(false);
  int py = 8;
  Text(&Pcalcseigen, u"LibreOfficeを使用する上での制限事項", 8, py, true);
  // Each text wraps inside the panel in the lines it takes there, the next
  // one below it.
  const auto Point = [this, &py](std::u16string_view text, int lines, bool warning) {
    const int top = py;
    ui::Label& label = Text(&Pcalcseigen, text, 8, py);
    label.SetWordWrap(true);
    label.SetBounds(8, top, Pcalcseigen.Width() - 16, 18 * lines);
    if (warning) label.SetFontColor(ui::kRed);
    py = top + 18 * lines + 2;
  };
  Point(u"◆LibreOfficeの印刷では、「印刷プレビュー」が機能しません。そのため、印刷プレビューを指定しても、プレビューなしで印刷されます。",
        2, false);
  Point(u"◆印刷後、LibreOfficeは、自動的には終了しません。メニューバーから終了して下さい。終了時に、「変更の保存確認」がありますが、",
        2, false);
  Point(u"変更を保存してはいけません！", 1, true);
  Point(u"変更すると、印刷したデータが残り、次回の印刷時に、正しく印刷できない場合があります。", 2, true);
  Point(u"◆LibreOfficeのマクロは情報が不十分な為、正しいコードを書くことが困難です。印刷動作でエラーが出ることがあるかも知れませんがご了承下さい。エラーが出ましたら、QRVにご連絡下さい。",
        3, false);
  LclosePC.SetCaption(u"閉じる");
  LclosePC.SetBounds(400, 276, 50, 18);
  LclosePC.OnClick = [this] { Pcalcseigen.SetVisible(false); };
  Pcalcseigen.OnMouseDown = [this](ui::MouseButton b, int x, int y) {
    drag_.MouseDown(b == ui::MouseButton::kLeft, Pcalcseigen.Left() + x, Pcalcseigen.Top() + y);
  };
  Pcalcseigen.OnMouseMove = [this](int x, int y) {
    int left = Pcalcseigen.Left(), top = Pcalcseigen.Top();
    drag_.MouseMove(left + x, top + y, left, top);
    if (left != Pcalcseigen.Left() || top != Pcalcseigen.Top()) Pcalcseigen.SetBounds(left, top, Pcalcseigen.Width(), Pcalcseigen.Height());
  };
  Pcalcseigen.OnMouseUp = [this](ui::MouseButton b, int, int) { drag_.MouseUp(b == ui::MouseButton::kLeft); };
}

void TMainForm::Mark(Kind k) {
  if (loading_) return;
  flags_.Mark(k);
  pageQuestionDeclined_ = false;
}

void TMainForm::OwnStartUp() {
  runtime::ProgramServices& program = Skeleton().Services();
  runtime::SettingsValues& v = program.values;
  designWidth_ = Width();
  designHeight_ = Height();
  const std::vector<std::u16string>& args = Skeleton().Arguments();
  callMode_ = args.size() > 1 ? text::ToIntC(args[1]) : 0;
  networkPath_ = Skeleton().StartDirectory().starts_with(u"\\");

  TerminalInit init = TerminalInit::kNone;
  LoadTerminalSettings(program, callMode_, terminal_, &init);
  if (init == TerminalInit::kMainTerminal) ShowMessage(kTerminalInitMessage);
  if (init == TerminalInit::kSubTerminal) ShowMessage(kTerminalSubInitMessage);
  ShowTerminal();
  BchdrvClick();
  if (callMode_ == 101) ShowMessage(u"メイン端末が書き込み禁止の可能性があります。");

  int rc = ReadOwnSystemSettings(program, marks_);
  // The captions follow the files found; a failed load below resets only the state.
  if (marks_.systemMenuAuthentication) Lsysninsyou.SetCaption(u"システム設定・認証有効");
  if (marks_.userFileConfirmed) Luserninsyou.SetCaption(u"認証ユーザーファイル・確認済");
  if (marks_.menuLevelFileConfirmed) Lmenuninsyou.SetCaption(u"個別メニューの認証ファイル・確認済");
  if (rc < 0) {
    program.log.WriteLog({6, u"102", u"605", u"システム設定ファイル不在エラー", text::IntToText(rc)});
    ShowMessage(WithReason(u"システム設定ファイル初期化失敗！", kSystemSettingsPath));
    EndProgram();
    return;
  }
  rc = LoadCounterSettings(counter_);
  if (rc < 0) {
    program.log.WriteLog({6, u"103", u"605", u"端末貸出設定ファイル不在エラー", text::IntToText(rc)});
    ShowMessage(WithReason(u"端末貸出設定ファイル初期化失敗！", kCounterSettingsPath));
    EndProgram();
    return;
  }
  ShowCounter();
  rc = LoadCataloguingSettings(cataloguing_);
  if (rc < 0) {
    program.log.WriteLog({6, u"104", u"605", u"端末蔵書設定ファイル不在エラー", text::IntToText(rc)});
    ShowMessage(WithReason(u"端末蔵書設定ファイル初期化失敗！", kCataloguingSettingsPath));
    EndProgram();
    return;
  }
  ShowCataloguing();
  Pninsyou.SetVisible(true);
  std::vector<std::u16string> menus;
  rc = LoadMenuList(menus);
  if (rc < 0) program.log.WriteLog({6, u"107", u"605", u"メニューリストファイル不在エラー", text::IntToText(rc)});
  LBmenulist.SetItems(menus);
  if (LoadMenuAssignment(menus, assignment_) < 0)
    program.log.WriteLog({7, std::u16string(kWriteFailedEvent), u"006", u"設定ファイル更新・失敗",
                          std::u16string(kAssignmentPath)});
  CBgyou.SetItemIndex(RowEntryOf(assignment_.RowCount()));
  CBretu.SetItemIndex(ColumnEntryOf(assignment_.ColumnCount()));
  if (v.TouchMode == 1) {
    ui::TabSheet* sheets[] = {&TStanmatu, &TSmenu, &TSpriv, &TSothers, &TSothers2};
    int n = 1;
    for (ui::TabSheet* sheet : sheets) {
      auto image = std::make_unique<ui::Image>(sheet, u"Image" + text::IntToText(n++));
      image->SetBounds(600, 8, 160, 100);
      image->SetHint(u"Windows Touch&Gesture のスペースです。Gesture= ← →　動作＝タブページの切り替え");
      gestureSpaces_.push_back(std::move(image));
    }
  }
  for (int c = 0; c < 7; ++c) SGbkSKJL.SetCell(c, 0, std::u16string(kWeekdays[c]));
  if (LoadUserFile(users_) < 0) marks_.userFileConfirmed = false;
  if (LoadMenuLevel(requiredLevel_) < 0) marks_.menuLevelFileConfirmed = false;
  savedLogin_ = terminal_.TerminalMenuAuthentication;
  flags_ = {};
  loading_ = false;
}

void TMainForm::ShowTerminal() {
  SetEntry(CBtanmatu, terminal_.TerminalNumber);
  CBtoutch.SetChecked(terminal_.TouchMode >= 1);
  CBtokei.SetChecked(terminal_.ClockAtStart == 1);
  SetEntry(CBcalc, terminal_.SpreadsheetKind);
  CBtopmenu.SetItemIndex(StartMenuEntryOf(terminal_.StartMenuKind));
  SetEntry(CBcategory, terminal_.CategoryFirstPage);
  SetEntry(CBninsyou, terminal_.TerminalMenuAuthentication);
  BackupSet days;
  LoadExitBackupSet(terminal_, days);
  if (terminal_.ExitBackupOn != 0) {
    SetEntry(CBbkset, terminal_.ExitBackupSet);
    Pbkup.SetEnabled(true);
  } else {
    CBbkset.SetItemIndex(0);
    CBbkdrive.SetText(u"");
    CBbksuke.SetText(u"");
    Pbkup.SetEnabled(false);
  }
  for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, days[d]);
}

void TMainForm::ShowCounter() {
  SetEntry(CBtimer, counter_.CounterTimer);
  ui::CheckBox* privacy[] = {&CBbookH, &CBbookP, &CBuserH, &CBuserP};
  for (int i = 0; i < 4; ++i) privacy[i]->SetChecked(counter_.CounterPrivacy[i]);
  CBkozinkasi.SetChecked(counter_.CounterLoanStatus);
  ui::CheckBox* checks[] = {&CBkintai, &CBkyouka, &CBheika, &CBzyoseki, &CBkari, &CBmitouroku};
  for (int i = 0; i < 6; ++i) checks[i]->SetChecked(counter_.CounterChecks[i]);
}

void TMainForm::ShowCataloguing() {
  const CataloguingSettings& c = cataloguing_;
  CBautokobetuload.SetChecked(c.LoadOwnLibraryData);
  CBndlkensaku.SetChecked(c.NdlOpacSearch);
  CBschool.SetChecked(c.SchoolNumberCheck);
  CBsintyaku.SetChecked(c.AddToNewArrivals);
  CBkobetukanch.SetChecked(c.OwnDataMissingWarning);
  CBkobetuhokan.SetChecked(c.OwnDataAutoFill);
  CBhurigana.SetChecked(c.AutoFurigana);
  CBbunE.SetChecked(c.ClassReplacementE);
  CBbunC.SetChecked(c.ClassReplacementC);
  SetEntry(CBtosyoauto, c.BookSymbolAuto);
  CBchuwagaki.SetChecked(c.OverwriteConfirm);
  CBwebdatahani.SetItemIndex(3);
}

BackupSet TMainForm::ReadDays() const {
  BackupSet days;
  for (int d = 0; d < 7; ++d) days[d] = SGbkSKJL.Cell(d, 1);
  return days;
}

TerminalEdits TMainForm::ReadControls() const {
  TerminalEdits e;
  e.terminal = terminal_;
  e.assignment = assignment_;
  if (CBtanmatu.ItemIndex() >= 0) e.terminal.TerminalNumber = CBtanmatu.ItemIndex();
  e.counter.CounterTimer = CBtimer.ItemIndex() < 0 ? 0 : CBtimer.ItemIndex();
  e.counter.CounterPrivacy = {CBbookH.Checked(), CBbookP.Checked(), CBuserH.Checked(), CBuserP.Checked()};
  e.counter.CounterLoanStatus = CBkozinkasi.Checked();
  e.counter.CounterChecks = {CBkintai.Checked(), CBkyouka.Checked(), CBheika.Checked(),
                             CBzyoseki.Checked(), CBkari.Checked(),  CBmitouroku.Checked()};
  CataloguingSettings& c = e.cataloguing;
  c.LoadOwnLibraryData = CBautokobetuload.Checked();
  c.NdlOpacSearch = CBndlkensaku.Checked();
  c.SchoolNumberCheck = CBschool.Checked();
  c.AddToNewArrivals = CBsintyaku.Checked();
  c.OwnDataMissingWarning = CBkobetukanch.Checked();
  c.OwnDataAutoFill = CBkobetuhokan.Checked();
  c.AutoFurigana = CBhurigana.Checked();
  c.ClassReplacementE = CBbunE.Checked();
  c.ClassReplacementC = CBbunC.Checked();
  c.WebDataRange = 3;
  c.BookSymbolAuto = CBtosyoauto.ItemIndex() < 0 ? 0 : CBtosyoauto.ItemIndex();
  c.OverwriteConfirm = CBchuwagaki.Checked();
  return e;
}

bool TMainForm::SaveAll() { return SaveKinds(flags_); }

bool TMainForm::SaveKinds(const ChangeFlags& which) {
  ChangeFlags run = which;
  const TerminalEdits edits = ReadControls();
  SaveReport report = SaveChangedKinds(Skeleton().Services(), edits, run);
  for (int k = 0; k < kKindCount; ++k)
    if (report.attempted[k]) flags_.set[k] = run.set[k];
  if (report.attempted[kTerminalKind] && report.result[kTerminalKind] >= 0)
    savedLogin_ = edits.terminal.TerminalMenuAuthentication;
  if (report.attempted[kMenuAssignmentKind] && report.result[kMenuAssignmentKind] >= 0) BsaveWari.SetEnabled(false);
  for (const std::u16string& message : report.FailureMessages()) ShowMessage(message);
  return report.AllWritten();
}

void TMainForm::BsaveClick() {
  if (!SaveAll()) return;
  ShowMessage(kSavedMessage);
  Skeleton().Services().log.WriteLog({0, u"109", u"006", u"設定ファイル更新・成功", u"各種端末設定ファイル"});
  Close();
}

void TMainForm::PCtanmatuChange() {
  Pcalcseigen.SetVisible(false);
  if (PCtanmatu.ActivePage() == &TSmenu)
    ShowMessage(u"現在のメニューレイアウトを正しく表示する為に＜再表示＞ボタンをクリックして下さい。");
  if (!flags_.Any() || pageQuestionDeclined_) return;
  if (AskYesNo(kSaveQuestion, kSaveCaption)) {
    if (SaveAll()) ShowMessage(kSavedMessage);
  } else {
    pageQuestionDeclined_ = true;
  }
}

void TMainForm::OwnCloseQuery(bool& canClose) {
  if (!flags_.Any() || !AskYesNo(kSaveQuestion, kSaveCaption)) return;
  if (SaveAll()) ShowMessage(kSavedMessage);
  else canClose = false;  // a failed save keeps the window and its edits
}

void TMainForm::FormActivate() {
  const runtime::SettingsValues& v = Skeleton().Values();
  if (!v.WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  switch (v.ExclusiveMode) {
    case 1: Lhaita.SetCaption(u"排他無効"); Lhaita.SetVisible(true); break;
    case 2: Lhaita.SetCaption(u"自動排他"); Lhaita.SetVisible(true); break;
    case 3: Lhaita.SetCaption(u"排他有効"); Lhaita.SetVisible(true); break;
    default: Lhaita.SetVisible(false); break;
  }
  LayoutMenuButtons();
  // The change flags stay: a return from another program must not lose the edits.
  runtime::MenuMainForm::FormActivate();
}

void TMainForm::FormGesture(int id, bool& handled) {
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureRight:
    case ui::kGestureLeft: {
      int next = CyclePage(PCtanmatu.ActivePageIndex(), PCtanmatu.PageCount(), id == ui::kGestureRight ? 1 : -1);
      PCtanmatu.SetActivePageIndex(next);
      PCtanmatuChange();
      return;
    }
    case ui::kGestureSemiCircleRight:
    case ui::kGestureSemiCircleLeft: {
      tanmatu::Bounds b = ScaleAboutCentre({Left(), Top(), Width(), Height()}, id == ui::kGestureSemiCircleRight ? 1.2 : 0.8,
                                  designWidth_, designHeight_);
      SetBounds(b.left, b.top, b.width, b.height);
      return;
    }
    default: handled = false; return;
  }
}

void TMainForm::OpenManual() {
  if (Skeleton().Values().ManualIsLocal) {
    shell::Open(u"\\BX41\\マニュアル\\BibriumV41・端末設定.pdf", u"open");
  } else {
    shell::Open(runtime::WebServerBase() + u"/Manual41/bx41tanmatu.pdf", u"Open");
  }
}

void TMainForm::DownloadCommand() {
  if (Skeleton().Values().ReadOnlyTerminal == 1) {
    ShowMessage(kReadOnlyRefusal);
    return;
  }
  DownloadLatestVersion();
}

void TMainForm::CBbksetClick() {
  Pbkup.SetEnabled(true);
  CBbkdrive.SetText(u"");
  CBbksuke.SetText(u"");
  if (CBbkset.ItemIndex() < 0) CBbkset.SetItemIndex(0);
  const int set = CBbkset.ItemIndex();
  terminal_.ExitBackupSet = set;
  Mark(kTerminalKind);
  BackupSet days;
  if (set >= kFirstBackupSet && set <= kLastBackupSet) {
    terminal_.ExitBackupOn = 1;
    int rc = LoadBackupSet(set, days);
    for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, days[d]);
    if (rc == -1) ShowMessage(u"セットを作成してください。");
  } else {
    for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, u"");
    BsetSKJL.SetEnabled(false);
    Pbkup.SetEnabled(false);
    terminal_.ExitBackupOn = 0;
  }
}

void TMainForm::SGbkSKJLClick() {
  const int col = SGbkSKJL.Col();
  if (CBbkdrive.Text().empty()) {
    ShowMessage(kNoDriveMessage);
    return;
  }
  if (col < 0 || col > 6) return;
  SGbkSKJL.SetCell(col, 1, CBbkdrive.Text());
  BsetSKJL.SetEnabled(true);
}

void TMainForm::CBbksukeClick() {
  BackupSet days = ReadDays();
  if (!ApplyPreset(days, CBbksuke.ItemIndex(), CBbkdrive.Text())) {
    ShowMessage(kNoDriveMessage);
    return;
  }
  BsetSKJL.SetEnabled(true);
  for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, days[d]);
}

void TMainForm::BresetSKJLClick() {
  for (int d = 0; d < 7; ++d) SGbkSKJL.SetCell(d, 1, u"");
  BsetSKJL.SetEnabled(true);
}

void TMainForm::BsetSKJLClick() {
  const int set = CBbkset.ItemIndex();
  if (set < kFirstBackupSet || set > kLastBackupSet) return;
  if (SaveBackupSet(set, ReadDays()) < 0) {
    ShowMessage(std::u16string(kWriteFailedMessage) + u"\n" + BackupSetPath(set));
    return;
  }
  BsetSKJL.SetEnabled(false);
  Mark(kTerminalKind);
  ShowMessage(u"バックアップセットを作成しました。");
}

void TMainForm::BchdrvClick() {
  CBbkdrive.SetItems(BackupDriveList());
  CBbkdrive.SetItemIndex(-1);
}

void TMainForm::LcalcseigenClick() { Pcalcseigen.SetVisible(!Pcalcseigen.Visible()); }

void TMainForm::LayoutMenuButtons() {
  const ButtonGrid grid = ButtonGridOf(CBgyou.ItemIndex(), CBretu.ItemIndex());
  for (int s = 5; s <= kSlotCount; ++s) Slot(s).SetVisible(false);
  for (int s = 1; s <= grid.Slots(); ++s) {
    ui::Label& label = Slot(s);
    const SlotPlace at = PlaceOfSlot(grid, s);
    label.SetBounds(at.left, at.top, 120, 17);
    label.SetCaption(assignment_.rows[s][2]);
    label.SetVisible(true);
  }
}

void TMainForm::SlotClick(int slot) {
  Slot(slot).SetColor(kSelectedSlot);
  selectedSlot_ = slot;
}

void TMainForm::LBmenulistClick() {
  const int i = LBmenulist.ItemIndex();
  if (i < 0 || i >= LBmenulist.Count()) return;
  std::u16string name;
  const int32_t menu = AssignableMenu(LBmenulist.Items()[i], name);
  if (selectedSlot_ == 0) {
    ShowMessage(kNoSlotMessage);
    return;
  }
  if (menu == 0) return;
  const int s = selectedSlot_;
  Slot(s).SetCaption(name);
  Slot(s).SetColor(kAssignedSlot);
  assignment_.rows[s] = {text::IntToText(s), text::IntToText(menu), name, u""};
  selectedSlot_ = 0;
  Mark(kMenuAssignmentKind);
  BsaveWari.SetEnabled(true);
}

void TMainForm::CBgyouClick() {
  const int i = CBgyou.ItemIndex();
  if (i < 0) return;
  assignment_.rows[0][1] = text::IntToText(4 - i);
  LayoutMenuButtons();
  Mark(kMenuAssignmentKind);
  BsaveWari.SetEnabled(true);
}

void TMainForm::CBretuClick() {
  const int i = CBretu.ItemIndex();
  if (i < 0) return;
  assignment_.rows[0][2] = text::IntToText(5 - i);
  LayoutMenuButtons();
  Mark(kMenuAssignmentKind);
  BsaveWari.SetEnabled(true);
}

void TMainForm::BsaveWariClick() {
  ChangeFlags which;
  which.Mark(kMenuAssignmentKind);
  if (SaveKinds(which)) ShowMessage(kAssignmentSavedMessage);
}

void TMainForm::BnimsyouClick() {
  runtime::ProgramServices& program = Skeleton().Services();
  // The hand-over ends this program: every kind of edit gets the close's
  // question, and Cancel stays in the program with them.
  const ui::Answer answer = flags_.Any() ? App().MessageBox(kSaveQuestion, kSaveCaption, ui::Buttons::kYesNoCancel,
                                                            ui::Icon::kQuestion)
                                         : ui::Answer::kNo;
  if (answer == ui::Answer::kCancel) return;
  if (answer == ui::Answer::kYes) {
    if (!SaveAll()) return;  // reported; no hand-over with the edits unsaved
    ShowMessage(kSavedMessage);
    program.log.WriteLog({0, u"110", u"006", u"設定ファイル更新・成功", u"端末設定ファイル"});
  }
  fs::SetCurrentDirectory(Skeleton().StartDirectory());
  // Decided by what is saved, not by an unsaved choice in CBninsyou.
  if (marks_.systemMenuAuthentication && marks_.userFileConfirmed && marks_.menuLevelFileConfirmed &&
      savedLogin_ > 0) {
    Pacount.SetVisible(true);
    Euser.SetFocus();
    return;
  }
  const int32_t terminal = program.values.TerminalNumber;
  program.log.WriteLog({0, u"111", u"002", u"メニュー終了", u"ー"});
  runtime::UpdateStartMenuRegistry(program, terminal, 16, 0);
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41tanmatu", u"access-settings");
  if (!row) return;
  const runtime::LogRecord record{0, u"112", u"004", u"Bibriumメニューコール", u"bx41ninsyou.exe"};
  runtime::LaunchRequest request;
  request.startDirectory = Skeleton().StartDirectory();
  request.log = &program.log;
  request.record = &record;
  const int rc = runtime::LaunchProgram(*row, request);
  // Still here: the start failed. The program goes on, so it is listed again.
  runtime::UpdateStartMenuRegistry(program, terminal, 16, 1);
  program.log.WriteLog({7, std::u16string(kLaunchFailedEvent), u"004", u"Bibriumメニューコール失敗",
                        u"bx41ninsyou.exe:" + text::IntToText(rc)});
  ShowMessage(u"bx41ninsyou.exe を起動できませんでした！");
}

void TMainForm::LoginKey(bool inPassword) {
  ui::Edit& other = inPassword ? Euser : Epass;
  if (other.Text().empty()) {
    other.SetFocus();
    return;
  }
  const int rc = CheckMenuLogin(users_, Euser.Text(), Epass.Text(), requiredLevel_);
  runtime::OperationLog& log = Skeleton().Services().log;
  if (rc == 1) {
    log.WriteLog({2, inPassword ? u"116" : u"114", u"224", u"メニュー認証", u"成功"});
    Pacount.SetVisible(false);
    // The password does not stay in the window.
    Euser.SetText(u"");
    Epass.SetText(u"");
    OpenMenuAccessSettings();
    return;
  }
  log.WriteLog({8, inPassword ? u"117" : u"115", u"809", u"メニュー認証", u"失敗：err=" + text::IntToText(rc)});
  if (rc == -1) Euser.SetFocus();
  if (rc == -2) Epass.SetFocus();
}

void TMainForm::LnincloseClick() {
  Euser.SetText(u"");
  Epass.SetText(u"");
  Pacount.SetVisible(false);
}

void TMainForm::OpenMenuAccessSettings() {
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41tanmatu", u"after-login");
  if (!row) return;
  const runtime::LogRecord record{0, u"004", u"004", u"Bibriumメニューコール", u"bx41ninsyou.exe"};
  // Minimised while it runs, then shown again; the registry entry stays.
  (void)Skeleton().Launch(*this, *row, {}, &record);
}

void TMainForm::BmkSCClick() {
  const CounterShortcut target = CounterShortcutOf(Skeleton().StartDirectory(), networkPath_);
  if (shell::DesktopFolder().empty()) {
    ShowMessage(u"Windowsのバージョンが不明の為、ショートカットを作成することができません！");
    return;
  }
  if (!shell::ProgramFileOf(target.target)) {
    ShowMessage(u"所定の実行プログラムが見つからない為、ショートカットを作成することができません！");
    return;
  }
  runtime::OperationLog& log = Skeleton().Services().log;
  log.WriteLog({2, u"118", u"231", u"起動ショートカット作成", u"開始"});
  constexpr std::u16string_view kName = u"BX41カウンター";
  const int rc = shell::CreateDesktopShortcut(
      {std::u16string(kName), target.target, u"30", target.workingFolder, std::u16string(kName)});
  if (rc == 0) {
    ShowMessage(u"デスクトップにショートカットを作成しました。");
    log.WriteLog({2, u"119", u"232", u"起動ショートカット作成終了", text::FromUtf8(shell::ShortcutFile(kName).string())});
  } else {
    ShowMessage(u"ショートカットを作成できませんでした！");
    log.WriteLog({8, u"120", u"811", u"起動ショートカット作成失敗", text::IntToText(rc)});
  }
}

void TMainForm::GridResized(double fx, double fy) {
  runtime::RescaleGrid(SGbkSKJL, u"bx41tanmatu", u"TMainForm", fx, fy, designColumns_);
}

TBKDialog::TBKDialog(ui::Application& app) : ui::Form(app, u"TBKDialog") {
  SetCaption(u"バックアップについて");
  SetBounds(0, 0, 620, 520);
  SetPosition(ui::FormPosition::kDesktopCenter);
  auto add = [this](std::unique_ptr<ui::Control> c) { texts_.push_back(std::move(c)); };
  auto panel = std::make_unique<ui::Panel>(this, u"Pbk");
  panel->SetBounds(8, 8, 596, 440);
  panel->SetColor(ui::Color{0xFFFFF0u});
  ui::Panel* p = panel.get();
  add(std::move(panel));
  int y = 8;
  auto line = [&](std::u16string_view text, bool bold = false, bool red = false, int height = 18) {
    auto l = std::make_unique<ui::Label>(p, u"");
    l->SetCaption(text);
    l->SetBounds(8, y, 580, height);
    l->SetWordWrap(true);
    if (bold) l->SetFontBold(true);
    if (red) l->SetFontColor(ui::kRed);
    y += height + 4;
    add(std::move(l));
  };
  line(u"バックアップについて", true);
  line(u"◇バックアップの重要性：", true);
  line(u"蔵書データベースは図書館の大切な財産です。万一に備えて、必ず定期的にバックアップを取って下さい。", false, false, 36);
  line(u"◇バックアップの危険性：", true);
  line(u"データが壊れた状態でバックアップすると、正常なバックアップが壊れたデータで上書きされてしまいます。", false, false, 36);
  line(u"運用に異状があった時は、バックアップしてはいけない！", true, true);
  line(u"◇世代バックアップ：", true);
  line(u"バックアップは、３世代（３か所）に分けて保存することをお勧めします。", false, false, 36);
  line(u"◇バックアップスケジュール", true);
  line(u"複数の端末がある場合は、端末ごとに異なる曜日にバックアップします（２台なら奇数日と偶数日、それ以上なら別々の曜日）。端末が１台の場合は、複数のバックアップディスクや高速な外部記憶装置を使い分けて下さい。",
       false, false, 54);
  line(u"バックアップ前に、運用に問題が無かったことをしっかり確認した上で、ボタンを押しましょう。", true, true, 36);
  auto close = std::make_unique<ui::Button>(this, u"Bclose");
  close->SetCaption(u"閉じる");
  close->SetBounds(260, 450, 100, 28);
  close->SetModalResult(ui::kMrOk);
  add(std::move(close));
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TBKDialog>(app); }

}  // namespace settings::tanmatu
