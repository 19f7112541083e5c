// The main form's pages as the design lays them out: their controls, texts
// and the handlers they are wired to.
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

// Seven columns of 38 pixels and a last one of 10 make 276, which fits the grid's width of 290.
// The count also sets how many widths designColumns_ receives below.
constexpr int kGridColumns = 8;

}  // namespace

// The cursor y runs down the page. Text takes it by reference and moves it past the label it adds,
// while the other controls leave it alone, so each of those is followed by its own step. Where
// several items share a line, a separate cursor or a copy goes to Text instead.
void TMainForm::BuildBackupPage() {
  int y = 8;
  Text(&TStanmatu, u"◆この端末の番号(t1)", 8, y, true);
  CBtanmatu.SetStyle(ui::ComboStyle::kDropDownList);
  std::vector<std::u16string> numbers{u"0：（メイン端末）"};
  // The entry's index equals the terminal number it stands for: 0 is the main terminal and 1 to 9
  // follow in order. An entry put in between would break that match.
  for (int n = 1; n <= 9; ++n) numbers.push_back(text::IntToText(n) + u"：");
  CBtanmatu.SetItems(numbers);
  CBtanmatu.SetHint(u"この端末の端末番号を設定します。　Bibriumをセットアップした端末がメイン端末です。");
  CBtanmatu.SetBounds(24, y, 180, 22);
  // The handler passes on no value, it only marks the terminal settings. The chosen number stays
  // in the combo box until something reads it there.
  CBtanmatu.OnChange = [this] { Mark(kTerminalKind); };
  y += 26;
  Text(&TStanmatu, u"インストール端末を「メイン端末」に、他の端末には、異なる番号を割り当てて下さい。", 24, y);
  y += 8;
  Text(&TStanmatu, u"◆終了時のバックアップセット(t7,t8)", 8, y, true);
  Text(&TStanmatu, u"Bibriumを終了する時に適用するバックアップセットを指定します。（セット０は、バックアップしない）", 24, y);
  int x = 24;
  Text(&TStanmatu, u"セット番号", x, y);
  CBbkset.SetStyle(ui::ComboStyle::kDropDownList);
  // The index is the set number: 0 is kNoBackup, the set that makes no backup, and 1 to 5 are the
  // real sets.
  CBbkset.SetItems({std::u16string(kNoBackup), u"セット１", u"セット２", u"セット３", u"セット４", u"セット５"});
  CBbkset.SetHint(u"この端末のバックアップセット番号を選択して下さい。");
  CBbkset.SetBounds(24, y, 180, 22);
  CBbkset.OnChange = [this] { Mark(kTerminalKind); };
  CBbkset.OnClick = [this] { CBbksetClick(); };
  y += 30;

  Pbkup.SetBounds(16, y, 740, 200);
  // The whole panel starts disabled and nothing in this method enables it, so that is left to
  // other code of the form.
  Pbkup.SetEnabled(false);
  int py = 8;
  Text(&Pbkup, u"バックアップドライブ", 8, py);
  CBbkdrive.SetStyle(ui::ComboStyle::kDropDownList);
  CBbkdrive.SetBounds(8, py, 160, 22);
  CBbkdrive.OnChange = [this] { Mark(kTerminalKind); };
  // BsetSKJL starts disabled further down. A click in the drive list is what enables it here, so a
  // set cannot be created from a freshly built page before that.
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
  // The two row captions are stacked with a copy of the cursor, because py must stay at their top:
  // the grid is placed beside them on the same line.
  int ly = py;
  Text(&Pbkup, u"曜日：", 8, ly);
  Text(&Pbkup, u"ドライブ：", 8, ly);
  SGbkSKJL.SetColCount(kGridColumns);
  // Row 0 is the fixed heading row and row 1 the only one below it. Two rows of 20 pixels take 40
  // of the grid's 45, the rest being left for its lines and border.
  SGbkSKJL.SetRowCount(2);
  SGbkSKJL.SetFixedCols(0);
  SGbkSKJL.SetFixedRows(1);
  SGbkSKJL.SetDefaultRowHeight(20);
  SGbkSKJL.SetBounds(80, py, 290, 45);
  for (int c = 0; c < kGridColumns; ++c) SGbkSKJL.SetColWidth(c, c < 7 ? 38 : 10);
  // The widths are read back from the grid after being set, one for each column. They are
  // appended, so a second call of this method would leave sixteen entries instead of eight.
  for (int c = 0; c < kGridColumns; ++c) designColumns_.push_back(SGbkSKJL.ColWidth(c));
  SGbkSKJL.OnClick = [this] { SGbkSKJLClick(); };
  py += 56;
  BresetSKJL.SetCaption(u"リセット");
  BresetSKJL.SetBounds(8, py, 100, 26);
  BresetSKJL.OnClick = [this] { BresetSKJLClick(); };
  BsetSKJL.SetCaption(u"このセットを作成･更新する");
  BsetSKJL.SetHint(u"以上の設定で、バックアップセットを作成・更新します。");
  BsetSKJL.SetBounds(120, py, 220, 26);
  // Disabled until the drive list is clicked; see the handler of CBbkdrive above.
  BsetSKJL.SetEnabled(false);
  BsetSKJL.OnClick = [this] { BsetSKJLClick(); };
  py += 32;
  Text(&Pbkup, u"＜設定を保存＞をクリックするまでは、変更は保存されません。", 8, py);
}

// The page has two columns at the top, the slot preview with its menu list in the middle and the
// authentication panel below. Their cursors are separate, and several labels get fixed bounds
// after Text has placed them. Text has moved the cursor by then, so the control that follows still
// lands below.
void TMainForm::BuildMenuPage() {
  int y = 4;
  Text(&TSmenu, u"◆メニューのトップページ(t2)", 8, y, true);
  // The explicit width ends the label at 24 + 360 = 384, short of the right-hand column that
  // starts at 400.
  Text(&TSmenu, u"この端末で表示するスタートメニューのトップページを指定します。", 24, y).SetBounds(24, 24, 360, 18);
  CBtopmenu.SetStyle(ui::ComboStyle::kDropDownList);
  CBtopmenu.SetItems({u"0:簡単起動メニュー", u"1:カテゴリーメニュー"});
  CBtopmenu.SetHint(u"スタートメニューで、トップ画面に表示されるメニューの形式を指定します。");
  CBtopmenu.SetBounds(24, y, 200, 22);
  CBtopmenu.OnChange = [this] { Mark(kTerminalKind); };
  CBtopmenu.OnClick = [this] {
    // Without this check an empty selection, -1, would be stored as kind 0, the category menu,
    // because StartMenuKindOf gives 0 for whatever is not entry 0.
    if (CBtopmenu.ItemIndex() < 0) return;
    // The list order and the stored codes run opposite ways: entry 0 is stored as 1 and entry 1 as
    // 0. The index must therefore go through StartMenuKindOf and not be stored directly.
    terminal_.StartMenuKind = StartMenuKindOf(CBtopmenu.ItemIndex());
    Mark(kTerminalKind);
  };
  // A second cursor for the right-hand column, so that its labels do not push down the left one.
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
    // Here the index is the stored value itself, 0 to 5, so the order of the entries is part of
    // the setting's meaning.
    terminal_.CategoryFirstPage = i;
    Mark(kTerminalKind);
  };
  // Both columns end above this line. The cursor is set afresh rather than carried on, so moving
  // something at the top does not move the preview.
  y = 72;
  Text(&TSmenu, u"◆簡単起動メニューの構成（基本構成）", 8, y, true);
  Text(&TSmenu, u"「簡単運用メニュー」の各メニューボタンに割り当てるメニューを指定します。", 24, y);
  // Text would move y, but the two lists and both buttons must stay on one line. The captions
  // therefore use gy, reset from y before the second one, and their bounds are then fixed two
  // pixels below the lists' top.
  int gy = y + 2;
  Text(&TSmenu, u"行数：", 24, gy).SetBounds(24, y + 2, 40, 18);
  CBgyou.SetStyle(ui::ComboStyle::kDropDownList);
  CBgyou.SetItems({std::u16string(kRowEntries[0]), std::u16string(kRowEntries[1]), std::u16string(kRowEntries[2])});
  CBgyou.SetBounds(64, y, 60, 22);
  // Entry 0 is four rows, and entry 0 of the column list is five columns, together the full 20
  // slots. The entry is chosen before OnClick is assigned, so this first choice does not go
  // through the handler.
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
  // Starts disabled, and nothing in this method enables it.
  BsaveWari.SetEnabled(false);
  BsaveWari.OnClick = [this] { BsaveWariClick(); };
  Blayoutagain.SetCaption(u"再表示");
  Blayoutagain.SetBounds(430, y - 2, 70, 24);
  Blayoutagain.OnClick = [this] { LayoutMenuButtons(); };
  // All kSlotCount labels are created once, enough for the largest grid of 4 × 5. Slots count from
  // 1 but slots_ from 0, so slot s is at index s - 1.
  for (int s = 1; s <= kSlotCount; ++s) {
    auto label = std::make_unique<ui::Label>(&TSmenu, u"Lmenu" + text::IntToText(s));
    label->SetCaption(u"メニュー" + text::IntToText(s));
    label->SetHint(u"ここを先にクリックして、続けて右側のリストボックスのメニュー名をクリックして下さい。");
    // A slot keeps its 120 pixels whatever menu it shows: a long name is cut
    // at its edge instead of running into the next column's.
    label->SetAutoSize(false);
    // Every label starts on the place PlaceOfSlot gives slot 1, so they lie on top of each other
    // until a layout spreads them.
    label->SetBounds(13, 133, 120, 17);
    // The slot number is captured by value because the loop variable is gone by the time the label
    // is clicked.
    label->OnClick = [this, s] { SlotClick(s); };
    slots_.push_back(std::move(label));
  }
  LBmenulist.SetHint(u"左の１２カ所のメニューバーをクリックした後で、このリストボックスのメニュー項目を選択して下さい。");
  // The list must clear the last column in every grid. The widest case is four columns: the last
  // label starts at 13 + 3 × 179 = 550 and ends at 670, six pixels before the list.
  LBmenulist.SetBounds(676, 72, 180, 186);
  LBmenulist.OnClick = [this] { LBmenulistClick(); };
  // Four rows reach furthest down: the last label starts at 133 + 3 × 30 = 223 and ends at 240, so
  // these notes begin just below it.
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
    // The index is stored as it is, 0 for off and 1 for on. The check above keeps the -1 of an
    // empty selection out of the setting.
    terminal_.TerminalMenuAuthentication = CBninsyou.ItemIndex();
    Mark(kTerminalKind);
  };
  py += 28;
  Text(&Pninsyou, u"※実際の認証には、以下の設定も必要です。", 24, py);
  // This caption and the two below are only starting texts, saying disabled or not yet checked.
  // They tell nothing about the real state until other code replaces them.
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
  // The login panel is hidden when the page is built and has to be shown by other code.
  Pacount.SetVisible(false);
  int ay = 10;
  // In this panel the bounds after each Text decide the place, and ay only feeds the call. It
  // drifts as Text moves it, so the second label of a line would sit too low without its own
  // bounds.
  Text(&Pacount, u"このメニューの利用には認証が必要です。", 12, ay, true).SetBounds(12, 10, 350, 18);
  ay = 44;
  Text(&Pacount, u"ユーザー名：", 12, ay).SetBounds(12, 46, 90, 18);
  Euser.SetBounds(104, 44, 180, 22);
  Euser.SetImeMode(ui::ImeMode::kOff);
  Euser.OnKeyPress = [this](char16_t& key) {
    if (key != u'\r') return;
    // The key is passed by reference, and clearing it swallows the Enter so the edit box does not
    // handle it as a character. Other keys go through unchanged.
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
    // Both edit boxes share LoginKey; the argument is true for Enter in the password box and false
    // for the user name.
    LoginKey(true);
  };
  Text(&Pacount, u"エンター", 290, ay).SetBounds(290, 78, 60, 18);
  Lninclose.SetCaption(u"　中止　");
  Lninclose.SetLinkLook(true);
  Lninclose.SetBounds(290, 118, 70, 18);
  Lninclose.OnClick = [this] { LnincloseClick(); };
}

// The handlers of the settings on this page only mark the counter settings and store nothing, so
// the values remain in the controls.
void TMainForm::BuildCounterPage() {
  int y = 8;
  Text(&TSpriv, u"◆処理タイマーの設定(c1)", 8, y, true);
  Text(&TSpriv, u"カウンターメニューで、利用者を呼び出した状態を維持するタイマーを設定します。", 24, y);
  CBtimer.SetStyle(ui::ComboStyle::kDropDownList);
  // The index is not a number of seconds and the steps are uneven: 4 is 20 seconds, 5 is 30 and 6
  // is one minute. Code that turns an index into a time depends on this order.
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
    // Boxes of 142 pixels with gaps of 4. The fourth starts at 4 + 3 × 146 = 442 and ends at 584,
    // inside the panel's 600.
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
    // Three boxes to a row. For i = 4, the fifth, this gives left 4 + 1 × 240 = 244 and top 4 + 1
    // × 24 = 28. Six boxes fill two rows ending at 48, within the panel's 52; a seventh would need
    // a taller panel.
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

// Seven settings that differ only in texts and check box come from a table, and the remaining four
// are built by hand because they use two boxes or a list. Each of the eleven takes 40 pixels, and
// y stays on the heading's line until that step is added.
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
    // Text moves the copy and not y, so the control placed afterwards lands on the heading's line,
    // to the right of it.
    int at = y;
    Text(&TSothers, heading, 8, at, true);
    Text(&TSothers, explanation, 24, at);
  };
  for (const Row& r : rows) {
    Heading(r.heading, r.explanation);
    r.box->SetCaption(r.caption);
    r.box->SetHint(std::u16string(r.hint));
    // CBkobetuhokan is kept narrower, 260 to 430, because a separate label at 432 continues its
    // caption.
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
  // The second box starts at 386, six pixels after the first one's end at 380.
  CBbunC.SetBounds(kControlX + 126, y, 120, 18);
  for (ui::CheckBox* b : {&CBbunE, &CBbunC}) {
    b->SetHint(std::u16string(kClassHint));
    b->OnClick = [this] { Mark(kCataloguingKind); };
  }
  y += 40;
  Heading(u"◆WEB取得のデータ範囲(z9)", u"WEBからどの範囲の書誌情報を取得するかを指定します。");
  CBwebdatahani.SetStyle(ui::ComboStyle::kDropDownList);
  CBwebdatahani.SetItems({u"0,基本データのみ取得", u"1,内容データを取得", u"2,その他のデータを取得", u"3,可能な全データを取得"});
  // The list shows entry 3, all obtainable data, and is disabled at once, so the user sees the
  // range but cannot change it while it stays so.
  CBwebdatahani.SetItemIndex(3);
  CBwebdatahani.SetEnabled(false);
  CBwebdatahani.SetHint(u"WEBを検索するデータの範囲を指定します。詳細なデータを取得するほど、アクセスに時間がかかります。");
  // Lists are 22 pixels high and check boxes 18. Starting two pixels higher keeps both centred on
  // the heading's line.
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
    // This takes the label that Text added last, so WrapTo must directly follow the Text call it
    // belongs to. Text has already moved y by one line, hence only lines - 1 more: three lines add
    // 36 pixels.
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
    // While loading_ is set, a tick made by code rather than by the user neither changes TouchMode
    // nor marks the settings. The clock's box below does the same.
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
    // The digit in front of each entry is its index and the value stored: 0 for Excel, 1 for
    // LibreOffice.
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
    // Text moves py by its own amount, so the top is kept and py is worked out again from the
    // lines the wrapped text takes. The five points need 38 + 38 + 20 + 38 + 56 = 190 pixels below
    // the title, which ends them above the closing link at 276.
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
    // The mouse position is relative to the panel. Adding the panel's own place gives coordinates
    // that do not shift when the panel moves: a press at 10, 5 on the panel at 180, 120 is passed
    // as 190, 125.
    drag_.MouseDown(b == ui::MouseButton::kLeft, Pcalcseigen.Left() + x, Pcalcseigen.Top() + y);
  };
  Pcalcseigen.OnMouseMove = [this](int x, int y) {
    int left = Pcalcseigen.Left(), top = Pcalcseigen.Top();
    drag_.MouseMove(left + x, top + y, left, top);
    // MouseMove adjusts left and top while a drag is on. The panel is only moved when one of them
    // really differs, and it keeps its size.
    if (left != Pcalcseigen.Left() || top != Pcalcseigen.Top()) Pcalcseigen.SetBounds(left, top, Pcalcseigen.Width(), Pcalcseigen.Height());
  };
  Pcalcseigen.OnMouseUp = [this](ui::MouseButton b, int, int) { drag_.MouseUp(b == ui::MouseButton::kLeft); };
}

}  // namespace settings::tanmatu
