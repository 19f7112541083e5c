/*
 * Builds and runs the dialog that keeps a school's lending-partner schools, regions and web
 * settings, with one set of lists stored locally and another on the sharing server. The
 * constructor places the controls and then attaches the handlers; FormActivate fills them from the
 * files and the server at each opening. Controls and handlers ending in L mostly belong to the
 * local lists, and their twins without it to the server lists. What the settings handlers change
 * stays in the controls and in borrowPassword_ until BsaveWEBenvLClick gathers it for saving. The
 * edited flags decide whether closing asks first, and a passed connection test brings up the
 * button that makes the server's folders.
 */
#include "settings/school/webkanri_dialog.h"

#include <cctype>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "platform/fs/durability.h"
#include "settings/school/main_form.h"
#include "settings/school/sharing_admin.h"
#include "settings/school/sharing_folders.h"
#include "settings/files/sharing_problem.h"

namespace settings::school {

namespace {

// While the dialog waits on the sharing server: the hourglass, and the
// progress label says what it waits for, painted before the wait.
class ReachingServer {
 public:
  // `paint` draws the whole dialog, so the label's new caption is drawn.
  ReachingServer(ui::Label& label, ui::Application& app, const std::function<void()>& paint)
      : label_(label), busy_(app) {
    // The hourglass is already up here, since busy_ is built before the body runs. paint() has to
    // come last, because it draws the caption and visibility set just above it.
    label_.SetCaption(kReachingSharingServer);
    label_.SetVisible(true);
    paint();
  }
  // Runs on every way out of the scope, an exception included. The caption is emptied as well as
  // hidden because BmakeDirSVClick shows the same label before it has a path to put in it, and an
  // old text would appear there.
  ~ReachingServer() {
    label_.SetVisible(false);
    label_.SetCaption(u"");
  }
  // A copy would hide the label and drop the hourglass at its own end, while the first object was
  // still waiting.
  ReachingServer(const ReachingServer&) = delete;
  ReachingServer& operator=(const ReachingServer&) = delete;

 private:
  // Held by reference, so the label must outlive this object; the callers pass a member of the
  // dialog.
  ui::Label& label_;
  ui::BusyCursor busy_;
};

// Stands in the drive label while no drive is stored; LayOut sets it first and FormActivate puts
// it back when the setting is empty.
constexpr std::u16string_view kDriveDesignText = u"共有データドライブ名を指定して下さい。";

using ui::Place;

// The link look changes only how the label appears; what a click does is attached later in Wire.
void Link(ui::Label& l, std::u16string_view caption, int left, int top, int width) {
  Place(l, caption, left, top, width, 18);
  l.SetLinkLook(true);
}

// Red marks of a missing list, hidden until a list is found missing.
void Missing(ui::Label& l, std::u16string_view caption, int left, int top, int width) {
  Place(l, caption, left, top, width, 18);
  l.SetFontColor(ui::kRed);
  l.SetVisible(false);
}

// The controls of one school editor, so that the local and the server list share one layout. The
// callers fill it by position, and two labels in swapped places would still compile, so keep this
// order and theirs in step.
struct SchoolEditorParts {
  ui::Label &caption, &number, &name;
  ui::Edit &numberEdit, &nameEdit;
  ui::Label &addLink, &importLink;
  ui::Button &add, &edit, &del, &cancel, &save;
  ui::Label& missing;
};

// The list sits on the left, its editors on the right, from `top` down.
void LayOutSchoolEditor(const SchoolEditorParts& p, ui::ListBox& list, int top, int listHeight) {
  // Everything hangs from `top`. For the server list, top 488 and height 120 put the list at 508
  // to 628 and the save button at 616 to 642, just inside the 645-high panel.
  p.caption.SetBounds(8, top, 150, 18);
  Missing(p.missing, kNoSchoolFile, 160, top, 220);
  list.SetBounds(8, top + 20, 250, listHeight);
  list.SetSorted(true);
  list.SetShowHint(true);
  Place(p.number, u"学校番号：", 266, top + 24, 72, 18);
  p.numberEdit.SetBounds(340, top + 20, 60, 22);
  p.numberEdit.SetMaxLength(3);
  p.numberEdit.SetImeMode(ui::ImeMode::kOff);
  Place(p.name, u"学校名：", 266, top + 50, 72, 18);
  p.nameEdit.SetBounds(340, top + 46, 176, 22);
  p.nameEdit.SetImeMode(ui::ImeMode::kHiragana);
  Link(p.addLink, u"利用校を追加", 266, top + 76, 100);
  p.importLink.SetBounds(372, top + 76, 150, 18);
  p.importLink.SetLinkLook(true);
  // Only the five-character cancel caption is longer than two, so it alone gets the wide button.
  // The left edges come out at 266, 326, 386 and 446, and the last button ends at 518.
  int left = 266;
  for (auto [b, caption] : {std::pair<ui::Button*, std::u16string_view>{&p.add, u"追加"},
                            {&p.edit, u"更新"}, {&p.del, u"削除"}, {&p.cancel, u"キャンセル"}}) {
    Place(*b, caption, left, top + 98, caption.size() > 2 ? 72 : 56, 24);
    b->SetEnabled(false);
    left += caption.size() > 2 ? 76 : 60;
  }
  p.save.SetBounds(266, top + 128, 250, 26);
}

// The same idea for a region editor, again filled by position. The controls' coordinates count
// from the panel's own corner, not from the dialog's.
struct RegionEditorParts {
  ui::Panel& panel;
  ui::Label& caption;
  ui::ComboBox& combo;
  ui::Button& open;
  ui::Label &up, &addLink, &code, &name;
  ui::Edit &codeEdit, &nameEdit;
  ui::Button &add, &edit, &del, &cancel, &save;
  ui::Label &importLink, &missing;
};

// The rows are placed so that the panel's height opens and closes the editor. At height 38 only
// the first line shows, as it ends at 31, while the next row starts at 44 and is cut off. Moving a
// row across that limit breaks the closed view.
void LayOutRegionEditor(const RegionEditorParts& p, std::u16string_view caption, std::u16string_view saveCaption,
                        std::u16string_view importCaption) {
  p.panel.SetBevelOuter(ui::Bevel::kLowered);
  Place(p.caption, caption, 4, 11, 60, 18);
  // The closed panel's line holds the missing-file note whole left of ▲.
  p.combo.SetBounds(66, 8, 170, 22);
  p.combo.SetStyle(ui::ComboStyle::kDropDownList);
  p.combo.SetDropDownCount(16);
  Place(p.open, u"地域を編集", 240, 7, 84, 24);
  Missing(p.missing, kNoRegionFile, 328, 11, 160);
  Place(p.up, u"▲", 492, 9, 16, 18);
  Link(p.addLink, u"地域を追加", 8, 44, 100);
  Link(p.importLink, importCaption, 120, 44, 180);
  Place(p.code, u"地域コード：", 8, 72, 80, 18);
  p.codeEdit.SetBounds(90, 68, 60, 22);
  p.codeEdit.SetImeMode(ui::ImeMode::kOff);
  Place(p.name, u"地域名：", 160, 72, 60, 18);
  p.nameEdit.SetBounds(220, 68, 150, 22);
  p.nameEdit.SetImeMode(ui::ImeMode::kHiragana);
  // Four buttons in steps of 60 end at 244, which leaves the save button its place at 260.
  int left = 8;
  for (auto [b, text] : {std::pair<ui::Button*, std::u16string_view>{&p.add, u"追加"},
                         {&p.edit, u"編集"}, {&p.del, u"削除"}, {&p.cancel, u"中止"}}) {
    Place(*b, text, left, 98, 56, 24);
    left += 60;
  }
  Place(p.save, saveCaption, 260, 98, 130, 24);
}

}  // namespace

// LayOut comes before Wire so that the defaults it sets, such as checked radio buttons and the
// port text, find no handler attached and cannot count as a person's edits.
TWebkanriDialog::TWebkanriDialog(ui::Application& app) : ui::Form(app, u"TWebkanriDialog") {
  SetCaption(u"BibriumV4.1  相互貸借ユーザーとWeb運用管理");
  // This is the outer size. The two panels need 1075 of the width, as the right one starts at 545
  // and is 530 wide.
  SetBounds(100, 40, 1097, 740);
  LayOut();
  Wire();
}

// Gives each control its fixed place and its state before any file is read. The shared layout
// helpers set common values first, and the lines after them override what differs, so those must
// stay below the calls.
void TWebkanriDialog::LayOut() {
  // The left panel: the local copies.
  Puser.SetCaption(u"相互貸借設定（ローカルに保存）");
  Puser.SetCaptionPlacement(ui::Panel::CaptionPlace::kTopLeft);
  Puser.SetBounds(8, 8, 530, 645);
  Place(LuserL, u"相互貸借校リスト：", 8, 26, 150, 18);
  LBuserL.SetHint(u"相互貸借を行うグループの利用校です。");
  // Top 26 and height 300 let the list end at 346, ten above the region editor at 356.
  LayOutSchoolEditor({LuserL, LusernumL, LusernameL, EusernumL, EusernameL, LaddUserL, LinportUserL, BaddUserL,
                      BeditUserL, BdelUserL, BcanUserL, BsaveUserL, LuserNoFileL},
                     LBuserL, 26, 300);
  LinportUserL.SetCaption(u"サーバーからインポート");
  LinportUserL.SetVisible(false);
  BsaveUserL.SetCaption(u"ローカルに相互貸借校リストを保存");
  PeditTiikiL.SetBounds(8, 356, 514, 38);
  LayOutRegionEditor({PeditTiikiL, LtiikiL, CBtiikiL, BtiikiL, LupL, LaddTiikiL, LcodeTiikiL, LnameTiikiL,
                      EcodeTiikiL, EnameTiikiL, BaddTiikiL, BeditTiikiL, BdelTiikiL, BcanTiikiL, BsaveTiikiL,
                      LinportTiikiL, LtiikiNoFileL},
                     u"地域：", u"ローカルに保存", u"共有サーバーからインポート");
  // LayOutRegionEditor does not touch whether the buttons are enabled, so each caller turns off
  // its own.
  for (ui::Button* b : {&BaddTiikiL, &BeditTiikiL, &BdelTiikiL, &BcanTiikiL, &BsaveTiikiL}) b->SetEnabled(false);
  LinportTiikiL.SetVisible(false);
  Link(LsetMyTiiki, u"選択した地域を自館の地域に設定", 8, 504, 260);
  LsetMyTiiki.SetEnabled(false);
  Link(LhyouziPinport, u"旧形式データインポートパネルを表示", 8, 532, 260);
  Place(LwebExp,
        u"学校リストと地域リストは、「ローカル」と「サーバー」の両方に配置されます。"
        u"これらのファイルは、サーバーの方を基準にして常に同じ内容にして下さい。",
        8, 562, 514, 36);
  // With automatic sizing off, the label keeps its 514 by 36 box and the long text wraps inside
  // it.
  LwebExp.SetAutoSize(false);
  LwebExp.SetWordWrap(true);
  LwebExp.SetVisible(false);
  Link(LwebExp2, u"詳細説明", 8, 604, 80);
  LwebExp2.SetVisible(false);

  // The right panel: the settings and the server copies.
  Pweb.SetCaption(u"WEB運用設定（ローカルに保存）");
  Pweb.SetCaptionPlacement(ui::Panel::CaptionPlace::kTopLeft);
  Pweb.SetBounds(545, 8, 530, 645);
  Place(Lkind, u"サーバーの種類(1)：", 8, 26, 120, 18);
  Place(RBkyouyuu, u"共有サーバー", 130, 24, 110, 20);
  RBkyouyuu.SetChecked(true);
  Place(RBftp, u"FTPサーバー", 250, 24, 120, 20);
  DCBdatadrive.SetBounds(16, 52, 120, 22);
  Place(Ldatadrive, kDriveDesignText, 144, 55, 260, 18);
  // A hidden label that serves as storage: its caption is the bare drive letter, which saving, the
  // shared folder test and the folder making read back. The visible label beside it holds the
  // sentence for the person.
  LdataDRV.SetVisible(false);
  Place(BtestKyouyuu, u"通信テスト", 410, 50, 100, 25);

  Pftp.SetBounds(8, 84, 514, 150);
  Pftp.SetVisible(false);
  struct Row {
    ui::Label* label;
    std::u16string_view caption;
    ui::Edit* edit;
  };
  const Row rows[] = {{&LftpSVadrs, u"FTPサーバー：", &EftpSVadrs}, {&LftpUSid, u"ユーザーID：", &EftpUSid},
                      {&LftpUSpass, u"パスワード：", &EftpUSpass},  {&LftpPort, u"ポート：", &EftpPort},
                      {&LftpSDadrs, u"サブドメイン：", &EftpSDadrs}};
  // The edits land at 6, 34, 62, 90 and 118, each caption three lower to line up with its text.
  // The last edit ends at 140 inside the 150-high panel, and the link for no subdomain, at 121,
  // sits beside that fifth row.
  int top = 6;
  for (const Row& r : rows) {
    Place(*r.label, r.caption, 8, top + 3, 110, 18);
    r.edit->SetBounds(120, top, 240, 22);
    r.edit->SetImeMode(ui::ImeMode::kOff);
    top += 28;
  }
  EftpUSpass.SetPasswordChar(u'*');
  EftpPort.SetText(u"21");
  Link(Lnosubdomain, u"サブドメインなし", 370, 121, 120);
  Place(BtestFtp, u"通信テスト", 400, 6, 100, 25);

  // Stays out of sight here; the two connection tests show it once they pass.
  Place(BmakeDirSV, u"サーバーに登録場所を作成する", 16, 240, 240, 25);
  BmakeDirSV.SetVisible(false);
  Lmakedir.SetBounds(264, 244, 250, 18);
  Lmakedir.SetVisible(false);

  Place(GBwebUnyou, u"Web運用(3)：", 8, 270, 514, 44);
  Place(GBkyouyuu, u"共有設定(4)：", 8, 316, 514, 44);
  int left = 8;
  // Each turn places one button in each of the two group boxes. Both can use the same left and top
  // because each box counts from its own corner; the lefts are 8, 132, 256 and 380.
  for (auto [real, level, operation, share] :
       {std::tuple{&RBreal, &RBkasidasi, u"リアルタイム送信", u"貸出可能"},
        std::tuple{&RBauto, &RBkoukai, u"自動一括送信", u"表示のみ"},
        std::tuple{&RBmanual, &RBeturan, u"手動一括送信", u"閲覧可能"},
        std::tuple{&RBstop, &RBhikoukai, u"送信停止", u"公開しない"}}) {
    Place(*real, operation, left, 18, 120, 20);
    Place(*level, share, left, 18, 120, 20);
    left += 124;
  }
  RBreal.SetChecked(true);
  RBkasidasi.SetChecked(true);
  Place(LmyTiiki, u"自館の地域：", 8, 368, 90, 18);
  Place(LwebMyTiiki, kRegionUnset, 100, 368, 300, 18);
  Place(LwebPassCaption, u"借受依頼パスワード(6)：", 8, 394, 150, 18);
  EwebPass.SetBounds(160, 390, 140, 22);
  EwebPass.SetPasswordChar(u'*');
  EwebPass.SetImeMode(ui::ImeMode::kOff);
  Lwebpass.SetVisible(false);
  Place(LwebPassNote, u"現在のパスワードは表示されません。", 306, 394, 214, 18);
  Place(BsaveWEBenvL, u"ローカルにWEB運用設定を保存", 8, 418, 240, 26);

  // The school list lies below the region editor, which opens over it.
  Place(Luser, u"Web運用学校リスト：", 8, 452, 150, 18);
  LayOutSchoolEditor({Luser, Lusernum, Lusername, Eusernum, Eusername, LaddUser, LinportUser, BaddUser, BeditUser,
                      BdelUser, BcanUser, BsaveUser, LuserNotFile},
                     LBuser, 488, 120);
  // The layout call put the caption and the missing note at 488. Moving them up to 452 frees the
  // strip from 470 to 508 for the closed region editor, right above the list's top.
  Luser.SetTop(452);
  LuserNotFile.SetTop(452);
  LinportUser.SetCaption(u"ローカルからインポート");
  BsaveUser.SetCaption(u"サーバーに学校リストを保存");
  PeditTiiki.SetBounds(8, 470, 514, 38);
  LayOutRegionEditor({PeditTiiki, Ltiiki, CBtiiki, Btiiki, Lup, LaddTiiki, LcodeTiiki, LnameTiiki, EcodeTiiki,
                      EnameTiiki, BaddTiiki, BeditTiiki, BdelTiiki, BcanTiiki, BsaveTiiki, LinportTiiki,
                      LtiikiNotFile},
                     u"Web地域：", u"サーバーに保存", u"ローカルからインポート");
  PeditTiiki.SetHint(u"WEB地域(5)");
  for (ui::Button* b : {&BaddTiiki, &BeditTiiki, &BdelTiiki, &BsaveTiiki}) b->SetEnabled(false);

  // The earlier format, over the left panel.
  PconvertFile.SetBounds(8, 8, 530, 645);
  PconvertFile.SetVisible(false);
  Place(Lconvert, u"◆旧形式データをインポート", 8, 8, 300, 18);
  Place(LoldFiles, u"可能性があるファイルの一覧：", 8, 32, 250, 18);
  LBoldFileList.SetBounds(8, 52, 250, 200);
  LBkaridata.SetBounds(266, 52, 256, 200);
  Place(Poldtiiki, u"地域ファイルを指定：", 8, 262, 514, 60);
  Place(BselTiikiFile, u"選択", 8, 24, 60, 24);
  LselTiikiFile.SetBounds(76, 28, 300, 18);
  Place(BconvertTiiki, u"変換を実行", 400, 24, 100, 24);
  BconvertTiiki.SetEnabled(false);
  Place(Polduser, u"利用者ファイルを指定：", 8, 330, 514, 60);
  Place(BselUserFile, u"選択", 8, 24, 60, 24);
  LselUserFile.SetBounds(76, 28, 300, 18);
  Place(BconvertUser, u"変換を実行", 400, 24, 100, 24);
  BconvertUser.SetEnabled(false);
  Place(LoldExample, u"旧形式の例　利用者ファイル：0,001,学校名,1,地域名,　地域ファイル：1,地域名,", 8, 400, 514, 18);
  Link(LclosePconvert, u"このパネルを閉じる", 8, 430, 150);

  // The explanation, over the right panel.
  Psetumei.SetBounds(545, 8, 530, 645);
  Psetumei.SetVisible(false);
  Place(LsetumeiTitle, u"「学校リスト」と「地域リスト」について", 16, 16, 400, 20);
  LsetumeiTitle.SetFontBold(true);
  Place(LsetumeiText,
        u"学校リストと地域リストは、相互貸借で貸借先の学校を選ぶときに使われます。"
        u"Web運用では、他校の蔵書とともに学校名と地域を表示するためにも使われます。\n"
        u"同じグループのすべての学校は、同じ学校リストと地域リストを使う必要があります。\n"
        u"グループを管理する学校がサーバーのリストを作成・更新し、"
        u"他の学校はサーバーからインポートして、ローカルのリストを同じ内容にして下さい。",
        16, 48, 498, 200);
  LsetumeiText.SetAutoSize(false);
  LsetumeiText.SetWordWrap(true);
  Link(LclosePsetumei, u"このパネルを閉じる", 16, 600, 150);

  Place(BBclose, u"閉じる", 975, 660, 100, 30);
}

// Attaches the handlers, each a lambda holding `this`, so the dialog must stay at one address for
// as long as its controls can call them.
void TWebkanriDialog::Wire() {
  DCBdatadrive.OnChange = [this] { DCBdatadriveChange(); };
  RBkyouyuu.OnClick = [this] { RBkyouyuuClick(); };
  RBftp.OnClick = [this] { RBftpClick(); };
  // These choices need no handler of their own: the save reads the buttons' state directly, so a
  // click only has to report that something changed.
  for (ui::RadioButton* r : {&RBreal, &RBauto, &RBmanual, &RBstop, &RBkasidasi, &RBkoukai, &RBeturan, &RBhikoukai})
    r->OnClick = [this] { SettingsChanged(); };
  for (ui::Edit* e : {&EftpSVadrs, &EftpUSid, &EftpUSpass, &EftpPort, &EftpSDadrs})
    e->OnChange = [this] { SettingsChanged(); };
  Lnosubdomain.OnClick = [this] { LnosubdomainClick(); };
  EwebPass.OnKeyPress = [this](char16_t& key) { EwebPassKeyPress(key); };
  BsaveWEBenvL.OnClick = [this] { BsaveWEBenvLClick(); };
  BtestKyouyuu.OnClick = [this] { BtestKyouyuuClick(); };
  BtestFtp.OnClick = [this] { BtestFtpClick(); };
  BmakeDirSV.OnClick = [this] { BmakeDirSVClick(); };

  LBuser.OnClick = [this] { LBuserClick(); };
  LaddUser.OnClick = [this] { LaddUserClick(); };
  BaddUser.OnClick = [this] { BaddUserClick(); };
  BeditUser.OnClick = [this] { BeditUserClick(); };
  BdelUser.OnClick = [this] { BdelUserClick(); };
  BcanUser.OnClick = [this] { BcanUserClick(); };
  BsaveUser.OnClick = [this] { BsaveUserClick(); };
  LinportUser.OnClick = [this] { LinportUserClick(); };
  LBuserL.OnClick = [this] { LBuserLClick(); };
  LaddUserL.OnClick = [this] { LaddUserLClick(); };
  BaddUserL.OnClick = [this] { BaddUserLClick(); };
  BeditUserL.OnClick = [this] { BeditUserLClick(); };
  BdelUserL.OnClick = [this] { BdelUserLClick(); };
  BcanUserL.OnClick = [this] { BcanUserLClick(); };
  BsaveUserL.OnClick = [this] { BsaveUserLClick(); };
  LinportUserL.OnClick = [this] { LinportUserLClick(); };
  // Enter in the first edit goes on to the name.
  Eusernum.OnKeyPress = [this](char16_t& key) {
    // Zeroing the key uses up the Enter, and the comma keeps both actions under the one condition.
    if (key == u'\r') key = 0, Eusername.SetFocus();
  };
  EusernumL.OnKeyPress = [this](char16_t& key) {
    if (key == u'\r') key = 0, EusernameL.SetFocus();
  };
  EcodeTiiki.OnKeyPress = [this](char16_t& key) {
    if (key == u'\r') key = 0, EnameTiiki.SetFocus();
  };
  EcodeTiikiL.OnKeyPress = [this](char16_t& key) {
    if (key == u'\r') key = 0, EnameTiikiL.SetFocus();
  };

  Btiiki.OnClick = [this] { BtiikiClick(); };
  Lup.OnClick = [this] { LupClick(); };
  CBtiiki.OnClick = [this] { CBtiikiClick(); };
  LaddTiiki.OnClick = [this] { LaddTiikiClick(); };
  BaddTiiki.OnClick = [this] { BaddTiikiClick(); };
  BeditTiiki.OnClick = [this] { BeditTiikiClick(); };
  BdelTiiki.OnClick = [this] { BdelTiikiClick(); };
  BcanTiiki.OnClick = [this] { BcanTiikiClick(); };
  BsaveTiiki.OnClick = [this] { BsaveTiikiClick(); };
  LinportTiiki.OnClick = [this] { LinportTiikiClick(); };
  BtiikiL.OnClick = [this] { BtiikiLClick(); };
  LupL.OnClick = [this] { LupLClick(); };
  CBtiikiL.OnClick = [this] { CBtiikiLClick(); };
  LaddTiikiL.OnClick = [this] { LaddTiikiLClick(); };
  BaddTiikiL.OnClick = [this] { BaddTiikiLClick(); };
  BeditTiikiL.OnClick = [this] { BeditTiikiLClick(); };
  BdelTiikiL.OnClick = [this] { BdelTiikiLClick(); };
  BcanTiikiL.OnClick = [this] { BcanTiikiLClick(); };
  BsaveTiikiL.OnClick = [this] { BsaveTiikiLClick(); };
  LinportTiikiL.OnClick = [this] { LinportTiikiLClick(); };
  LsetMyTiiki.OnClick = [this] { LsetMyTiikiClick(); };

  LhyouziPinport.OnClick = [this] { LhyouziPinportClick(); };
  LclosePconvert.OnClick = [this] { LclosePconvertClick(); };
  BselUserFile.OnClick = [this] { BselUserFileClick(); };
  BselTiikiFile.OnClick = [this] { BselTiikiFileClick(); };
  LBoldFileList.OnClick = [this] { LBoldFileListClick(); };
  BconvertUser.OnClick = [this] { BconvertUserClick(); };
  BconvertTiiki.OnClick = [this] { BconvertTiikiClick(); };
  LwebExp2.OnClick = [this] { LwebExp2Click(); };
  LclosePsetumei.OnClick = [this] { LclosePsetumeiClick(); };
  BBclose.OnClick = [this] { Close(); };
}

// Gives 0 when there is no main form or it is of another type, as the cast then yields null.
int TWebkanriDialog::SchoolNumber() const {
  auto* main = dynamic_cast<TMainForm*>(App().MainForm());
  return main ? main->LoadedSchoolNumber() : 0;
}

// Refills the dialog in a fixed order: clear the edits and buttons, load the local lists, show the
// stored settings, then ask the server, and reset the edited flags at the very end.
void TWebkanriDialog::FormActivate() {
  // Every opening starts from the files: edits not saved are gone.
  for (ui::Edit* e : {&EusernumL, &EusernameL, &EcodeTiikiL, &EnameTiikiL, &Eusernum, &Eusername, &EcodeTiiki,
                      &EnameTiiki, &EwebPass})
    e->SetText(u"");
  for (ui::Button* b : {&BaddUserL, &BeditUserL, &BdelUserL, &BcanUserL, &BaddTiikiL, &BeditTiikiL, &BdelTiikiL,
                        &BcanTiikiL, &BsaveTiikiL, &BaddUser, &BeditUser, &BdelUser, &BcanUser, &BaddTiiki,
                        &BeditTiiki, &BdelTiiki, &BsaveTiiki})
    b->SetEnabled(false);
  LsetMyTiiki.SetEnabled(false);
  // Height 38 closes both region editors down to their first line.
  PeditTiikiL.SetHeight(38);
  PeditTiiki.SetHeight(38);
  // The server's lists are emptied before the server is asked, so entries from the last opening do
  // not stand there during the wait.
  CBtiiki.SetItems(NewGroupList(GroupListKind::kRegions));
  LBuser.ClearItems();

  text::StringList regions = NewGroupList(GroupListKind::kRegions);
  const bool regionsThere = LoadLocalRegions(regions) == 0;
  CBtiikiL.SetItems(regions);
  if (!regionsThere) LtiikiNoFileL.SetVisible(true);
  // The server side imports from the local list, so its link is offered only when that list could
  // be read. The school list below follows the same rule.
  LinportTiiki.SetVisible(regionsThere);
  text::StringList schools = NewGroupList(GroupListKind::kPartnerSchools);
  const bool schoolsThere = LoadLocalSchools(schools) == 0;
  LBuserL.SetItems(schools);
  if (!schoolsThere) LuserNoFileL.SetVisible(true);
  LinportUser.SetVisible(schoolsThere);

  LdataDRV.SetCaption(u"");
  LwebExp.SetVisible(true);
  LwebExp2.SetVisible(true);

  // The mode follows key 1 at every opening.
  (void)LoadWebShareSettings(read_);
  const WebSharingSettings& s = read_.settings;
  (s.ftp ? RBftp : RBkyouyuu).SetChecked(true);
  Pftp.SetVisible(s.ftp);
  LdataDRV.SetCaption(s.dataDrive);
  // A stored drive D reads as "D: ドライブにアクセス"; an empty one brings back the request to choose a
  // drive.
  Ldatadrive.SetCaption(s.dataDrive.empty() ? std::u16string(kDriveDesignText) : s.dataDrive + u": ドライブにアクセス");
  // Any value without a case of its own shows as real-time sending, the same fallback
  // BsaveWEBenvLClick uses when no other button is checked.
  switch (s.webOperation) {
    case WebOperation::kAutoBatch: RBauto.SetChecked(true); break;
    case WebOperation::kManualBatch: RBmanual.SetChecked(true); break;
    case WebOperation::kStopped: RBstop.SetChecked(true); break;
    default: RBreal.SetChecked(true); break;
  }
  switch (s.sharingLevel) {
    case SharingLevel::kDisplayOnly: RBkoukai.SetChecked(true); break;
    case SharingLevel::kReadingRoom: RBeturan.SetChecked(true); break;
    case SharingLevel::kHidden: RBhikoukai.SetChecked(true); break;
    default: RBkasidasi.SetChecked(true); break;
  }
  LwebMyTiiki.SetCaption(s.ownRegion);
  // The stored password is kept here and not in its edit, so saving without typing a new one
  // writes the same password back.
  borrowPassword_ = s.borrowRequestPassword;
  EftpSVadrs.SetText(s.ftpServer);
  EftpUSid.SetText(s.ftpUser);
  // Never shown: an empty edit means the stored password.
  EftpUSpass.SetText(u"");
  EftpPort.SetText(s.ftpPort);
  EftpSDadrs.SetText(s.subFolder);

  // Cleared first, so that lists from an earlier opening are not taken for this one's answer.
  serverSchools_ = serverRegions_ = {};
  {
    // The inner block ends the progress line and hourglass as soon as the lists are loaded, before
    // the flags below are reset.
    ReachingServer reaching(Lmakedir, App(), [this] { Notify(ui::Aspect::kRepaint); });
    LoadServerLists();
  }
  // Must stay last: filling the controls above may run their change handlers, and those must not
  // leave the dialog marked as edited.
  settingsEdited_ = serverUserEdited_ = serverTiikiEdited_ = localUserEdited_ = localTiikiEdited_ = false;
  pendingUserFile_ = pendingTiikiFile_ = false;
}

// With nothing edited, canClose keeps the value the caller gave it. Otherwise only a Yes lets the
// dialog close.
void TWebkanriDialog::FormCloseQuery(bool& canClose) {
  if (!settingsEdited_ && !ListEdited()) return;
  canClose = App().MessageBox(kDropEditsQuestion, Caption(), ui::Buttons::kYesNo, ui::Icon::kQuestion, 1) ==
             ui::Answer::kYes;
}

void TWebkanriDialog::DCBdatadriveChange() {
  // Our drive box reports no initial drive, so every change is a person's.
  const char16_t d = DCBdatadrive.Drive();
  if (d == 0) return;
  // Stored in upper case, so a drive given as d becomes D. The cast is there because toupper is
  // defined only for values an unsigned char can hold, and EOF.
  const std::u16string letter(1, char16_t(std::toupper(static_cast<unsigned char>(d))));
  LdataDRV.SetCaption(letter);
  Ldatadrive.SetCaption(letter + u": ドライブにアクセス");
  SettingsChanged();
}

// Hides the FTP fields without clearing them, so their values are still saved and come back when
// FTP is chosen again.
void TWebkanriDialog::RBkyouyuuClick() {
  Pftp.SetVisible(false);
  SettingsChanged();
}

void TWebkanriDialog::RBftpClick() {
  Pftp.SetVisible(true);
  SettingsChanged();
}

// Reports the change itself, so the click counts as an edit even when the field was already empty.
void TWebkanriDialog::LnosubdomainClick() {
  EftpSDadrs.SetText(u"");
  SettingsChanged();
}

// Enter is what takes the typed password over into borrowPassword_, the value that gets saved;
// other keys pass through untouched. Enter on an empty edit sets an empty password.
void TWebkanriDialog::EwebPassKeyPress(char16_t& key) {
  if (key != u'\r') return;
  key = 0;
  borrowPassword_ = EwebPass.Text();
  SettingsChanged();
}

// Builds a fresh settings record from the controls and not from read_, so a new setting has to be
// added both here and in FormActivate or it will not survive a save.
void TWebkanriDialog::BsaveWEBenvLClick() {
  WebSharingSettings s;
  s.ftp = RBftp.Checked();
  s.dataDrive = LdataDRV.Caption();
  s.webOperation = RBauto.Checked()     ? WebOperation::kAutoBatch
                   : RBmanual.Checked() ? WebOperation::kManualBatch
                   : RBstop.Checked()   ? WebOperation::kStopped
                                        : WebOperation::kRealTime;
  s.sharingLevel = RBkoukai.Checked()     ? SharingLevel::kDisplayOnly
                   : RBeturan.Checked()   ? SharingLevel::kReadingRoom
                   : RBhikoukai.Checked() ? SharingLevel::kHidden
                                          : SharingLevel::kLendable;
  s.ownRegion = LwebMyTiiki.Caption();
  s.borrowRequestPassword = borrowPassword_;
  s.ftpServer = EftpSVadrs.Text();
  s.ftpUser = EftpUSid.Text();
  // Passed on as typed; left empty it stands for the stored password, which the dialog does not
  // show.
  s.newFtpPassword = EftpUSpass.Text();
  s.ftpPort = EftpPort.Text();
  s.subFolder = EftpSDadrs.Text();
  const int rc = SaveWebSharingSettings(s);
  // A refused write is told with the drive's reason.
  App().ShowMessage(rc == kWebSharingWriteFailed ? fs::WithWriteFailure(SaveMessageOf(rc), kWebSharingSettingsPath)
                                                 : std::u16string(SaveMessageOf(rc)));
  // After a failed save the flag stays set, so closing still asks about the unsaved edits.
  if (rc == 0) settingsEdited_ = false;
}

// Tests the drive now chosen in the dialog, whether or not it has been saved. A failure ends here,
// leaving the folder button and the server regions as they were.
void TWebkanriDialog::BtestKyouyuuClick() {
  if (!SharedFolderAnswers(LdataDRV.Caption())) {
    App().ShowMessage(kSharedTestFailed);
    return;
  }
  App().ShowMessage(kSharedTestPassed);
  BmakeDirSV.SetVisible(true);
  batchCounter_ = 0;
  (void)ReloadServerRegions();
}

void TWebkanriDialog::BtestFtpClick() {
  // Declared outside the block so the message can be shown after the progress line and hourglass
  // are gone. The worker writes to it by reference, so the wait must not return before the test
  // has ended.
  FtpTestResult r;
  {
    ReachingServer reaching(Lmakedir, App(), [this] { Notify(ui::Aspect::kRepaint); });
    // The edits are read here, before the worker starts, so the worker itself touches no control.
    // The typed and the stored password both go along, since an empty edit means the stored one.
    const FtpTestInput input{EftpSVadrs.Text(), EftpUSid.Text(), EftpUSpass.Text(), read_.server.ftpPassword,
                             EftpSDadrs.Text()};
    // On a thread of its own: the dialog stays drawn, saying what it
    // waits for, while a silent server holds the test.
    App().WaitServiced({[&] { r = RunFtpTest(input); }});
  }
  App().ShowMessage(r.message);
  if (!r.passed) return;
  BmakeDirSV.SetVisible(true);
  // A passed test starts the folder making over from the first batch.
  batchCounter_ = 0;
}

// Makes the folders for the chosen kind of server, one run per click. The button is hidden first
// so that it cannot start a second run during this one, and the outcome decides whether it
// returns.
void TWebkanriDialog::BmakeDirSVClick() {
  BmakeDirSV.SetVisible(false);
  const bool ftp = RBftp.Checked();
  int result = 0;
  {
    ui::BusyCursor busy(App());
    Lmakedir.SetVisible(true);
    // Called with the path of a folder. Repaint draws it at once, without waiting for this handler
    // to finish.
    const ShowFolder show = [this](std::u16string_view path) {
      Lmakedir.SetCaption(path);
      Lmakedir.Repaint();
    };
    result = ftp ? CreateFtpDataFolders(read_.server, batchCounter_, show)
                 : CreateSharedFolders(LdataDRV.Caption(), show);
    Lmakedir.SetVisible(false);
  }
  // Turns the result into messages, the button's state and, for FTP, the counter from which the
  // next click goes on. A shared folder run has no batches, so its counter is left alone.
  const AfterRun after = ftp ? AfterFtpBatch(batchCounter_, result) : AfterSharedRun(result);
  if (ftp) batchCounter_ = after.counter;
  for (const std::u16string& m : after.messages) App().ShowMessage(m);
  // Set after the last message is closed, so the button is not offered while the outcome is still
  // being told.
  BmakeDirSV.SetVisible(after.buttonShown);
}

}  // namespace settings::school
