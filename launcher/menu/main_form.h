// The main form of bx41menu: the status grid of installed and newest builds,
// the choice and download of updates, the menu commands, the version
// archive's panels and the hand-back to the start menu at close. The rules
// live in menu_lists.h, menu_grid.h and version_archive.h.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/menu/menu_grid.h"
#include "launcher/menu/menu_lists.h"
#include "launcher/menu/version_archive.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/menu_form.h"

namespace launcher::menu {

inline constexpr std::u16string_view kDownloadEachMessage =
    u"このメッセージボックスは、同期の為に１つのファイルを\nダウンロードする度に表示されます。\n"
    u"＜OK＞をクリックした後、ダウンロードダイアログから\nダウンロードを実行して下さい。";
inline constexpr std::u16string_view kDownloadFailedMessage = u"ダウンロードできませんでした！";
inline constexpr std::u16string_view kMenuListDownloaded =
    u"最新のメニューリストをダウンロードしました。\n更新を有効にするため、このメニューを再起動して下さい。";
inline constexpr std::u16string_view kUrlListDownloaded =
    u"最新のメニューダウンロード先リストをダウンロードしました。\n更新を有効にするため、このメニューを再起動して下さい。";
// What the activation waits for on the maker's web server (Lwait).
inline constexpr std::u16string_view kWaitBuildList = u"最新ビルド情報を確認しています…";
inline constexpr std::u16string_view kWaitMenuList = u"メニューリストの最新版を確認しています…";
inline constexpr std::u16string_view kWaitDownloadList = u"ダウンロード先一覧を確認しています…";
inline constexpr std::u16string_view kWaitBothLists = u"メニューリストの最新版とダウンロード先一覧を確認しています…";
inline constexpr std::u16string_view kListRebuilt = u"メニューリストを更新しました。";
inline constexpr std::u16string_view kPackAllPath = u"/UpdateMenu/bx41packall.EXE";
inline constexpr std::u16string_view kInstallPath = u"/UpdateMenu/bx41install.EXE";
inline constexpr std::u16string_view kLocalManual = u"\\BX41\\マニュアル\\BibriumV41・メニュー管理.pdf";
inline constexpr std::u16string_view kWebManualPath = u"/Manual41/bx41menu.pdf";
inline constexpr std::u16string_view kSaveExistsQuestion =
    u"既に指定のリリース番号フォルダーが存在します。保存を継続しますか？";
inline constexpr std::u16string_view kSaveExistsCaption = u"保存継続の確認";
inline constexpr std::u16string_view kNoKeptRelease = u"利用できる過去のバージョンはありません。";
inline constexpr std::u16string_view kNoArchive = u"過去のバージョンはありません！";
inline constexpr std::u16string_view kNoChosenRelease = u"指定した過去のバージョンはありません！";
inline constexpr std::u16string_view kRestoreQuestion = u"過去のバージョンへの置き換えを開始します。\n実行してよろしいか？";
inline constexpr std::u16string_view kRestoreCaption = u"置き換え開始の確認";
inline constexpr std::u16string_view kProgramNotRestored = u"復帰できませんでした。";
inline constexpr std::u16string_view kStopCopyQuestion = u"コピー中です。中止しますか？";
inline constexpr std::u16string_view kStopCopyCaption = u"コピー中止の確認";

// "コピー中：3 / 30 ファイル、1048576 / 9437184 バイト".
std::u16string CopyProgressText(const CopyProgress& p);

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void OwnStartUp() override;
  void OwnCloseQuery(bool& canClose) override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;

  // Handlers of the grid and the update panel.
  void SGmenuClick();
  void LselallClick();
  void BupdateClick();
  // Menu commands.
  void N6Click();
  void URL1Click();
  void N9Click();
  void N7Click();
  void WEB1Click();
  void N14Click();
  void LclosePrirekiClick();
  void BchagainClick();
  void LupClick();
  void LdownClick();
  void Label2DblClick();
  void Image1Gesture(int id, bool& handled);
  // The version archive.
  void N16Click();
  void BsaveCueVerClick();
  void BcanVerClick();
  void N17Click();
  void LBoldverClick();
  void BcanLoadClick();
  void BloadOldVerClick();
  void BhukkiKobetuClick();
  void LBovMnameClick();
  void BkobetuOVokClick();
  void BkobetuOVcanClick();
  void BkobetuOVendClick();

  int CallMode() const { return callMode_; }
  const Cells& GridCells() const { return cells_; }

  ui::StringGrid SGmenu{this, u"SGmenu"};
  ui::Edit Erelver{this, u"Erelver"};
  ui::Label Llistdate{this, u"Llistdate"};
  ui::Label LinstRel{this, u"LinstRel"};
  ui::Label Lgetweb{this, u"Lgetweb"};
  ui::Label Lgetwebnon{this, u"Lgetwebnon"};
  ui::Label Lkousinexp{this, u"Lkousinexp"};
  ui::Label Lkousinnum{this, u"Lkousinnum"};
  ui::Label Lkousinexpnon{this, u"Lkousinexpnon"};
  ui::Label LdownurlNO{this, u"LdownurlNO"};
  ui::Label Label2{this, u"Label2"};
  ui::Panel Pupdate{this, u"Pupdate"};
  ui::Label Lupdatehelp{&Pupdate, u"Lupdatehelp"};
  ui::Label Ldownpath{&Pupdate, u"Ldownpath"};
  ui::Label Lselall{&Pupdate, u"Lselall"};
  ui::Button Bupdate{&Pupdate, u"Bupdate"};
  ui::Panel Pzcount{&Pupdate, u"Pzcount"};
  ui::Label Lznum{&Pzcount, u"Lznum"};
  ui::Label Lup{this, u"Lup"};
  ui::Label Ldown{this, u"Ldown"};
  ui::Button Bchagain{this, u"Bchagain"};
  ui::Button BBclose{this, u"BBclose"};
  ui::Panel Pkousinrireki{this, u"Pkousinrireki"};
  ui::Memo Mkousinrireki{&Pkousinrireki, u"Mkousinrireki"};
  ui::Label LclosePrireki{&Pkousinrireki, u"LclosePrireki"};
  // The version archive's panels.
  ui::Panel PoldversionSV{this, u"PoldversionSV"};
  ui::Label LcurRel{&PoldversionSV, u"LcurRel"};
  ui::Button BsaveCueVer{&PoldversionSV, u"BsaveCueVer"};
  ui::Button BcanVer{&PoldversionSV, u"BcanVer"};
  ui::Label LsaveProgress{&PoldversionSV, u"LsaveProgress"};
  ui::Panel PoldVersionLD{this, u"PoldVersionLD"};
  ui::ListBox LBoldver{&PoldVersionLD, u"LBoldver"};
  ui::Label LoldRel{&PoldVersionLD, u"LoldRel"};
  ui::Label LoldverDir{&PoldVersionLD, u"LoldverDir"};
  ui::Button BloadOldVer{&PoldVersionLD, u"BloadOldVer"};
  ui::Button BcanLoad{&PoldVersionLD, u"BcanLoad"};
  ui::Button BhukkiKobetu{&PoldVersionLD, u"BhukkiKobetu"};
  ui::Label LloadProgress{&PoldVersionLD, u"LloadProgress"};
  ui::Panel PkobetuOV{this, u"PkobetuOV"};
  ui::ListBox LBovMname{&PkobetuOV, u"LBovMname"};
  ui::Label LkobetuName{&PkobetuOV, u"LkobetuName"};
  ui::Label LkobetuExe{&PkobetuOV, u"LkobetuExe"};
  ui::Label LkobetuBld{&PkobetuOV, u"LkobetuBld"};
  ui::Label LkobetuDate{&PkobetuOV, u"LkobetuDate"};
  ui::Button BkobetuOVok{&PkobetuOV, u"BkobetuOVok"};
  ui::Button BkobetuOVcan{&PkobetuOV, u"BkobetuOVcan"};
  ui::Button BkobetuOVend{&PkobetuOV, u"BkobetuOVend"};
  // Covers the window until the first activation has finished.
  ui::Panel Pkaisi{this, u"Pkaisi"};
  // What the window waits for on the maker's web server, shown and painted
  // before each fetch, hidden when it is done; made after Pkaisi, so it
  // lies above it.
  ui::Label Lwait{this, u"Lwait"};
  ui::Image Image1{this, u"Image1"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

  // Hidden work controls: the web copy of the menu list and the addresses.
  text::StringList LBmlist;
  UrlTable SGexeUrl;
  std::vector<std::u16string> LBovMexe;

  ui::MenuItem* N2 = nullptr;
  ui::MenuItem* N6 = nullptr;
  ui::MenuItem* N7 = nullptr;
  ui::MenuItem* N9 = nullptr;
  ui::MenuItem* N14 = nullptr;
  ui::MenuItem* N16 = nullptr;
  ui::MenuItem* N17 = nullptr;
  ui::MenuItem* URL1 = nullptr;
  ui::MenuItem* WEB1 = nullptr;

 private:
  // A release copy in steps: the label shows how far it is, the window
  // answers between steps, and a close asked for stops it between files.
  CopyStep CopySteps(ui::Label& progress);
  bool copying_ = false;
  bool stopCopy_ = false;
  bool closeAfterCopy_ = false;
  std::u16string lastProgress_;
  void BuildMenus();
  void AddLabel(ui::Container* parent, int left, int top, std::u16string_view text);
  // BuildMenuGrid: the local list, then the web copy's marks after a fetch.
  void BuildMenuGrid(int fetched);
  void ShowUpdateCount(int needed);
  void ShowMarkedCount();
  void ShowCells();
  bool OfferSelfUpdate();
  void ShowWaiting(std::u16string_view what);
  void DoneWaiting();
  // The fetches of one step, together, with the window drawn meanwhile.
  void WaitFor(std::u16string_view what, std::vector<std::function<void()>> fetches);
  void HandBack();
  void OpenPackage(std::u16string_view first, std::u16string_view code, std::u16string_view message,
                   std::u16string_view path);
  int Open(std::u16string_view target, std::u16string_view verb);
  void Record(int severity, std::u16string_view event, std::u16string_view code, std::u16string_view message,
              std::u16string_view detail);

  std::vector<std::unique_ptr<ui::Label>> labels_;
  Cells cells_ = EmptyCells();
  MenuListHeader header_;
  text::StringList list_;
  int callMode_ = 0;
  int designWidth_ = 0, designHeight_ = 0;
  std::u16string driveText_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace launcher::menu
