// The main form of bx41ninsyou: the user grid and the menu-level grid with
// their pickers and buttons, the help panel, and the save questions at
// close. The rules live in access_edit.h; handlers read controls and call it.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/menu_form.h"
#include "settings/files/user_files.h"
#include "settings/ninsyou/access_edit.h"

namespace settings::ninsyou {

inline constexpr std::u16string_view kNoMenuListMessage =
    u"メニューリストを取得できませんでした！\nメニューの認証設定を行うことはできません。";
inline constexpr std::u16string_view kSaveCaption = u"保存の確認";
inline constexpr std::u16string_view kSaveUsersQuestion = u"ユーザー設定の変更を保存しますか？";
inline constexpr std::u16string_view kSaveLevelsQuestion = u"認証設定の変更を保存しますか？";

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void OwnStartUp() override;
  void OwnCloseQuery(bool& canClose) override;
  void FormActivate() override;
  void FormGesture(int id, bool& handled) override;

  // Handlers.
  void SGuserKeyDown(int& key);
  void SGuserClick();
  void SGuserSetEditText(int col, int row, const std::u16string& text);
  void SGninsyouClick();
  void LuserClick(int level);
  void LumcanClick();
  void LninClick(int level);
  void BdelUClick();
  void BhenkouUClick();
  void BBsaveUClick();
  void BhenkouClick();
  void BhenkouallClick();
  void BBsaveNClick();
  void LhelpClick();
  void BhelpCloseClick();
  void BwebmanClick();
  void BwindowClick();
  void ResizeKit1ExitResize(double fx, double fy);
  void GestureSpace(ui::StringGrid& grid, int id, bool& handled);

  bool UsersChanged() const { return usersChanged_; }
  bool LevelsChanged() const { return levelsChanged_; }

  ui::StringGrid SGuser{this, u"SGuser"};
  ui::StringGrid SGninsyou{this, u"SGninsyou"};
  std::array<ui::Label, 4> Luser{{{this, u"Luser0"}, {this, u"Luser1"}, {this, u"Luser2"}, {this, u"Luser3"}}};
  ui::Label Lumcan{this, u"Lumcan"};
  std::array<ui::Label, 4> Lnin{{{this, u"Lnin0"}, {this, u"Lnin1"}, {this, u"Lnin2"}, {this, u"Lnin3"}}};
  ui::Button BdelU{this, u"BdelU"};
  ui::Button BhenkouU{this, u"BhenkouU"};
  ui::Button BBsaveU{this, u"BBsaveU"};
  ui::Button Bhenkou{this, u"Bhenkou"};
  ui::Button Bhenkouall{this, u"Bhenkouall"};
  ui::Button BBsaveN{this, u"BBsaveN"};
  ui::Button BBclose{this, u"BBclose"};
  ui::Label Lhaita{this, u"Lhaita"};
  ui::Label Lhelp{this, u"Lhelp"};
  ui::Panel Phelp{this, u"Phelp"};
  ui::Button BhelpClose{&Phelp, u"BhelpClose"};
  ui::Button Bwindow{&Phelp, u"Bwindow"};
  ui::Panel Pwindowstate{this, u"Pwindowstate"};
  // The gesture spaces of touch terminals: the form's, the user grid's, the
  // menu grid's.
  ui::Image Image1{this, u"Image1"};
  ui::Image Image2{this, u"Image2"};
  ui::Image Image3{this, u"Image3"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

 private:
  void AddHeading(int left, int top, std::u16string_view text);
  void LoadUsers();
  // A save and its message; true when the file was written.
  bool SaveUsersNow();
  bool SaveLevelsNow();
  void UsersEdited();
  void LevelsEdited();
  void ShowPickers();
  void ShowHelp(bool shown);
  static Cells ReadCells(const ui::StringGrid& grid);
  static void WriteCells(ui::StringGrid& grid, const Cells& cells);

  std::vector<std::unique_ptr<ui::Label>> headings_;
  UserFile users_;
  // The stored passwords by row: an edit left empty keeps them.
  std::vector<std::u16string> passwords_;
  bool usersChanged_ = false, levelsChanged_ = false;
  int designWidth_ = 0, designHeight_ = 0;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::ninsyou
