// The main form of bx41menuindex, the menu finder: the settings pre-flight
// at start, the purpose search and its nine menu buttons, the start of the
// chosen menu by its number, the menu login panel, the close that hands
// back to the calling launcher, and the commands of its menus. The search
// and the menu files are in menu_search.h and menu_files.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/menuindex/menu_files.h"
#include "launcher/menuindex/menu_search.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "runtime/frame/menu_form.h"
#include "runtime/services/operation_log.h"
#include "settings/files/user_files.h"

namespace launcher::menuindex {

inline constexpr std::u16string_view kSchoolMissingMessage = u"学校設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr std::u16string_view kSystemMissingMessage =
    u"システム設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr std::u16string_view kTerminalMissingMessage =
    u"端末設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr std::u16string_view kReadOnlyMenuMessage =
    u"Bibriumデータドライブが書き込み禁止の為\nこのメニューを実行することはできません！";
inline constexpr std::u16string_view kReadOnlyCommandMessage =
    u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！";
inline constexpr std::u16string_view kNoIndexMessage = u"キーワードリストが見つかりません。\nリストをダウンロードして下さい。";
inline constexpr std::u16string_view kIndexUnusableLabel = u"キーワードリスト不在";
inline constexpr std::u16string_view kIndexNotUpdatedMessage = u"更新できませんでした！";
inline constexpr std::u16string_view kSelfUpdateMessage =
    u"実行中のメニューを更新する事はできません。\nこのメッセージボックスを閉じると、実行中のメニューを終了し、\n"
    u"ダウンロードダイアログが開きますので、\nBX41\\Bin フォルダーに保存して下さい。";
// The login cannot be checked when the user file cannot be read: a menu
// that asks for a login is refused rather than opened without one.
inline constexpr std::u16string_view kUsersUnreadableMessage =
    u"ユーザー設定ファイルを読み込めません！\n認証が必要なメニューを開くことはできません。";
inline constexpr std::u16string_view kLocalManual = u"\\BX41\\マニュアル\\BibriumV41・目的からメニューを開く.pdf";
inline constexpr std::array<int32_t, 5> kReadOnlyMenus = {23, 43, 44, 45, 50};

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void OwnStartUp() override;
  void OwnCloseQuery(bool& canClose) override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;

  // The search (Part of the form a person types into).
  void EmokutekiKeyPress(char16_t& key);
  int SearchMenus(MatchMode mode);
  MatchMode CheckedMode() const;
  void BsetagainClick();
  void Bmenu1Click(int button);
  void Bmenu1MouseEnter(int button);
  void Bmenu1MouseLeave();

  // Menus and login.
  int LoadMenuIndex(int reload);
  int StartMenuById(int32_t menu);
  void EuserKeyPress(char16_t& key);
  void EpassKeyPress(char16_t& key);
  void CheckLogin();
  void LnincloseClick();

  // Commands.
  void StartLauncherItem(std::u16string_view when, std::u16string_view event, std::u16string_view program);
  void LmenuindexClick();
  void SelfUpdate(bool fromPopup);
  void ManualClick();
  void MakerSiteClick();

  int32_t CallMode() const { return callMode_; }
  int32_t RequiredLevel() const { return requiredLevel_; }
  bool LoginNeeded() const { return loginNeeded_; }
  const MenuGrid& Menus() const { return grid_; }
  const text::StringList& Index() const { return LBindex; }

  // Labels of the settings readers and the finder.
  ui::Label Lschnum{this, u"Lschnum"};
  ui::Label Lschname{this, u"Lschname"};
  ui::Label Luser{this, u"Luser"};
  ui::Label Ltanmatu{this, u"Ltanmatu"};
  ui::Label Lninsyou{this, u"Lninsyou"};
  ui::Label Lreadonly{this, u"Lreadonly"};
  ui::Label Lindexbld{this, u"Lindexbld"};
  ui::Label Lmenuindex{this, u"Lmenuindex"};
  ui::Label Lqrv{this, u"Lqrv"};
  ui::Button Bclose{this, u"Bclose"};

  // The search panel.
  ui::Panel Phelp{this, u"Phelp"};
  ui::Label Lmokuteki{&Phelp, u"Lmokuteki"};
  ui::Edit Emokuteki{&Phelp, u"Emokuteki"};
  ui::RadioButton RBitti100{&Phelp, u"RBitti100"};
  ui::RadioButton RBitti75{&Phelp, u"RBitti75"};
  ui::RadioButton RBor{&Phelp, u"RBor"};
  ui::Button Bsetagain{&Phelp, u"Bsetagain"};
  ui::Label Lsepkey{&Phelp, u"Lsepkey"};
  ui::Label Lexeexp03{&Phelp, u"Lexeexp03"};
  ui::Panel Pfree{&Phelp, u"Pfree"};
  std::array<ui::Button, kButtonCount> Bmenu{{{&Pfree, u"Bmenu1"}, {&Pfree, u"Bmenu2"}, {&Pfree, u"Bmenu3"},
                                              {&Pfree, u"Bmenu4"}, {&Pfree, u"Bmenu5"}, {&Pfree, u"Bmenu6"},
                                              {&Pfree, u"Bmenu7"}, {&Pfree, u"Bmenu8"}, {&Pfree, u"Bmenu9"}}};

  // The login panel.
  ui::Panel Pninsyou{this, u"Pninsyou"};
  ui::Label Lninmsg{&Pninsyou, u"Lninmsg"};
  ui::Label Lninuser{&Pninsyou, u"Lninuser"};
  ui::Label Lninpass{&Pninsyou, u"Lninpass"};
  ui::Edit Euser{&Pninsyou, u"Euser"};
  ui::Edit Epass{&Pninsyou, u"Epass"};
  ui::Label Lninclose{&Pninsyou, u"Lninclose"};

  ui::PopupMenu PopupMenu1{this, u"PopupMenu1"};
  ui::MenuItem* Nkantan = nullptr;
  ui::MenuItem* Ncategory = nullptr;
  ui::MenuItem* Nhelpcenter = nullptr;
  ui::MenuItem* Nmenudata = nullptr;
  ui::MenuItem* Nlatest = nullptr;
  ui::MenuItem* Nwebmanual = nullptr;
  ui::MenuItem* Nhomepage = nullptr;
  ui::MenuItem* Nnobackup = nullptr;
  ui::MenuItem* Nbackup = nullptr;
  ui::MenuItem* Nexit = nullptr;
  ui::MenuItem* Nupdate = nullptr;  // the pop-up menu's self-update

  text::StringList LBindex;

 private:
  // One settings file of the pre-flight: read, and when missing start its
  // program and read again. False when it stays missing (the end).
  struct PreFlight;
  bool EnsureSettings(const PreFlight& step);
  void ApplyIndexState(IndexState state);
  void HideMenuButtons();
  void ShowLoginIfNeeded();
  void WriteLog(int32_t severity, std::u16string_view event, std::u16string_view code,
                std::u16string_view message, std::u16string_view detail);
  std::u16string DriveRoot() const;
  bool UsersReadable() const { return usersResult_ >= 0; }
  void OpenLogin(int32_t menu, int32_t level);
  void HideLogin();

  MenuGrid grid_ = EmptyMenuGrid();
  MenuLevels levels_;
  std::vector<settings::UserLine> users_;
  int usersResult_ = 0;
  int32_t callMode_ = 0;
  int32_t requiredLevel_ = 0;
  int32_t levelToMeet_ = 0;
  // The one menu the shown login panel is for (0: the finder's own login)
  // and its level, taken when the panel opens: the login is checked against
  // the level of the menu that will start, never of a later click.
  struct LoginWait {
    int32_t menu = 0;
    int32_t level = 0;
  };
  LoginWait loginFor_;
  bool loginNeeded_ = false;
  bool indexUsable_ = false;
  bool handedBack_ = false;
  std::u16string keywordText_, keywordDisplay_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace launcher::menuindex
