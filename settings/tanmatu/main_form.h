// The main form of bx41tanmatu and the dialogs it creates at start. The
// handlers read controls and hand plain values to terminal_edit.h.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/menu_form.h"
#include "runtime/frame/resize_tables.h"
#include "settings/tanmatu/menu_page.h"
#include "settings/tanmatu/terminal_edit.h"

namespace settings::tanmatu {

// The controls are public members so that handlers in both source files, and callers outside, can
// reach them by name. Their order matters: a child takes its parent's address in its initialiser,
// so the parent is declared first and, as members are destroyed in reverse, goes last.
class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  // Runs after construction and fills the controls from the files. Until it finishes, edits aren't
  // flagged.
  void OwnStartUp() override;
  void OwnCloseQuery(bool& canClose) override;
  void FormActivate() override;
  // Sets `handled` to false for gestures it has no use for, and to true otherwise.
  void FormGesture(int id, bool& handled) override;

  // Handlers of the frame.
  void BsaveClick();
  void PCtanmatuChange();
  void OpenManual();
  void DownloadCommand();
  // Handlers of the first page.
  void CBbksetClick();
  // Puts the chosen drive into the clicked day. Nothing is written until BsetSKJLClick.
  void SGbkSKJLClick();
  void CBbksukeClick();
  void BresetSKJLClick();
  void BsetSKJLClick();
  void BchdrvClick();
  void LcalcseigenClick();
  // Handlers of the menu page.
  void LayoutMenuButtons();
  // Slots are chosen first and filled second: this remembers the slot, and LBmenulistClick then
  // gives it a menu.
  void SlotClick(int slot);
  void LBmenulistClick();
  void CBgyouClick();
  void CBretuClick();
  void BsaveWariClick();
  void BnimsyouClick();
  // Called from either of the two log-in boxes; `inPassword` tells which one the key came from.
  void LoginKey(bool inPassword);
  void LnincloseClick();
  void OpenMenuAccessSettings();
  // The counter page's shortcut.
  void BmkSCClick();

  // Slots count from 1, so slot 1 is slots_[0]. There is no range check, and 0, which
  // selectedSlot_ uses for no slot, must not be passed.
  ui::Label& Slot(int slot) { return *slots_[slot - 1]; }
  // The assignment as edited so far, which may be ahead of the file.
  const MenuAssignment& Assignment() const { return assignment_; }

  const ChangeFlags& Flags() const { return flags_; }

  ui::Label Lheader{this, u"Lheader"};
  ui::PageControl PCtanmatu{this, u"PCtanmatu"};
  ui::TabSheet TStanmatu{&PCtanmatu, u"TStanmatu"};
  ui::TabSheet TSmenu{&PCtanmatu, u"TSmenu"};
  ui::TabSheet TSpriv{&PCtanmatu, u"TSpriv"};
  ui::TabSheet TSothers{&PCtanmatu, u"TSothers"};
  ui::TabSheet TSothers2{&PCtanmatu, u"TSothers2"};
  ui::Button Bsave{this, u"Bsave"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::Label Lhaita{this, u"Lhaita"};
  ui::Label Lhaitawait{this, u"Lhaitawait"};
  ui::Panel Pkousinrireki{this, u"Pkousinrireki"};
  ui::Label LclosePrireki{&Pkousinrireki, u"LclosePrireki"};
  ui::Memo Mrireki{&Pkousinrireki, u"Mrireki"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

  // 端末番号とバックアップ
  ui::ComboBox CBtanmatu{&TStanmatu, u"CBtanmatu"};
  ui::ComboBox CBbkset{&TStanmatu, u"CBbkset"};
  // Holds the drive, preset, grid and set buttons, so disabling this one panel locks them together
  // when no backup set is chosen.
  ui::Panel Pbkup{&TStanmatu, u"Pbkup"};
  ui::ComboBox CBbkdrive{&Pbkup, u"CBbkdrive"};
  ui::ComboBox CBbksuke{&Pbkup, u"CBbksuke"};
  ui::StringGrid SGbkSKJL{&Pbkup, u"SGbkSKJL"};
  ui::Button BresetSKJL{&Pbkup, u"BresetSKJL"};
  ui::Button BsetSKJL{&Pbkup, u"BsetSKJL"};
  ui::Button Bchdrv{&TStanmatu, u"Bchdrv"};

  // メニューの構成
  ui::ComboBox CBtopmenu{&TSmenu, u"CBtopmenu"};
  ui::ComboBox CBcategory{&TSmenu, u"CBcategory"};
  ui::ComboBox CBgyou{&TSmenu, u"CBgyou"};
  ui::ComboBox CBretu{&TSmenu, u"CBretu"};
  ui::Button BsaveWari{&TSmenu, u"BsaveWari"};
  ui::Button Blayoutagain{&TSmenu, u"Blayoutagain"};
  ui::ListBox LBmenulist{&TSmenu, u"LBmenulist"};
  ui::Panel Pninsyou{&TSmenu, u"Pninsyou"};
  ui::ComboBox CBninsyou{&Pninsyou, u"CBninsyou"};
  ui::Label Lsysninsyou{&Pninsyou, u"Lsysninsyou"};
  ui::Label Luserninsyou{&Pninsyou, u"Luserninsyou"};
  ui::Label Lmenuninsyou{&Pninsyou, u"Lmenuninsyou"};
  ui::Button Bnimsyou{&Pninsyou, u"Bnimsyou"};
  // A child of the form and not of the menu page, so showing it doesn't depend on the page's
  // layout.
  ui::Panel Pacount{this, u"Pacount"};
  ui::Edit Euser{&Pacount, u"Euser"};
  ui::Edit Epass{&Pacount, u"Epass"};
  ui::Label Lninclose{&Pacount, u"Lninclose"};

  // カウンターの端末設定
  ui::ComboBox CBtimer{&TSpriv, u"CBtimer"};
  ui::Panel Ppriv{&TSpriv, u"Ppriv"};
  ui::CheckBox CBbookH{&Ppriv, u"CBbookH"}, CBbookP{&Ppriv, u"CBbookP"};
  ui::CheckBox CBuserH{&Ppriv, u"CBuserH"}, CBuserP{&Ppriv, u"CBuserP"};
  ui::CheckBox CBkozinkasi{&TSpriv, u"CBkozinkasi"};
  ui::Panel Pcheck{&TSpriv, u"Pcheck"};
  ui::CheckBox CBkintai{&Pcheck, u"CBkintai"}, CBkyouka{&Pcheck, u"CBkyouka"}, CBheika{&Pcheck, u"CBheika"};
  ui::CheckBox CBzyoseki{&Pcheck, u"CBzyoseki"}, CBkari{&Pcheck, u"CBkari"}, CBmitouroku{&Pcheck, u"CBmitouroku"};
  ui::Button BmkSC{&TSpriv, u"BmkSC"};

  // 書誌登録の端末設定
  ui::CheckBox CBautokobetuload{&TSothers, u"CBautokobetuload"}, CBndlkensaku{&TSothers, u"CBndlkensaku"};
  ui::CheckBox CBschool{&TSothers, u"CBschool"}, CBsintyaku{&TSothers, u"CBsintyaku"};
  ui::CheckBox CBkobetukanch{&TSothers, u"CBkobetukanch"}, CBkobetuhokan{&TSothers, u"CBkobetuhokan"};
  ui::CheckBox CBhurigana{&TSothers, u"CBhurigana"}, CBbunE{&TSothers, u"CBbunE"}, CBbunC{&TSothers, u"CBbunC"};
  ui::ComboBox CBwebdatahani{&TSothers, u"CBwebdatahani"};
  ui::ComboBox CBtosyoauto{&TSothers, u"CBtosyoauto"};
  ui::CheckBox CBchuwagaki{&TSothers, u"CBchuwagaki"};

  // その他の端末設定
  ui::CheckBox CBtoutch{&TSothers2, u"CBtoutch"};
  ui::ComboBox CBcalc{&TSothers2, u"CBcalc"};
  ui::Label Lcalcseigen{&TSothers2, u"Lcalcseigen"};
  ui::CheckBox CBtokei{&TSothers2, u"CBtokei"};
  ui::Panel Pcalcseigen{this, u"Pcalcseigen"};
  ui::Label LclosePC{&Pcalcseigen, u"LclosePC"};

 private:
  void BuildFrame();
  void BuildMenus();
  void BuildBackupPage();
  void BuildMenuPage();
  void BuildCounterPage();
  void BuildCataloguingPage();
  void BuildOtherPage();
  // A fixed text on a page; `y` advances by one line.
  ui::Label& Text(ui::Container* parent, std::u16string_view text, int x, int& y, bool bold = false);
  // Flags a kind as edited, unless the form is still loading.
  void Mark(Kind k);
  void ShowTerminal();
  void ShowCounter();
  void ShowCataloguing();
  BackupSet ReadDays() const;
  // A snapshot for saving; it changes no member.
  TerminalEdits ReadControls() const;
  // The one save routine with its messages; true when every flagged kind was written.
  bool SaveAll();
  // The same for the kinds in `which` only; the others keep their flags.
  bool SaveKinds(const ChangeFlags& which);
  void ShowLoginStates();
  void GridResized(double fx, double fy);

  // The working copy. The backup handlers change it directly, and ReadControls copies it and adds
  // the chosen terminal number.
  TerminalSettings terminal_;
  // Holds what was loaded and feeds ShowCounter. A save reads the controls and not this member;
  // the same goes for cataloguing_.
  CounterSettings counter_;
  CataloguingSettings cataloguing_;
  // One flag for each kind of settings. It drives the save questions and decides what SaveAll
  // writes.
  ChangeFlags flags_;
  LoginMarks marks_;
  // Row 0 holds the grid's row and column counts in fields 1 and 2. Row s holds slot s: its
  // number, the menu number, the shown name and an empty field.
  MenuAssignment assignment_;
  std::vector<UserLine> users_;  // plain passwords, never shown
  int32_t requiredLevel_ = 0;
  int32_t savedLogin_ = 0;       // the login switch as last written
  // The slot waiting for a menu, or 0 for none. It goes back to 0 once a menu is assigned.
  int selectedSlot_ = 0;
  std::vector<std::unique_ptr<ui::Label>> slots_;
  // True from construction to the end of a successful OwnStartUp; Mark does nothing meanwhile.
  bool loading_ = true;
  // Set by a No at a page change and cleared by the next edit. Closing the window doesn't look at
  // it and asks anyway.
  bool pageQuestionDeclined_ = false;
  // The number from the first program argument, or 0 without one. 101 brings up the notice about a
  // write-protected main terminal.
  int32_t callMode_ = 0;
  bool networkPath_ = false;
  int designWidth_ = 0, designHeight_ = 0;
  std::vector<int32_t> designColumns_;
  runtime::PanelDrag drag_;
  // Declared after the pages and panels, so these labels are destroyed before the parents they
  // point to. Keep it, slots_ and gestureSpaces_ below the controls.
  std::vector<std::unique_ptr<ui::Control>> texts_;
  std::vector<std::unique_ptr<ui::Image>> gestureSpaces_;
};

class TBKDialog : public ui::Form {
 public:
  explicit TBKDialog(ui::Application& app);
  // Children before the panel that holds them.
  ~TBKDialog() override {
    while (!texts_.empty()) texts_.pop_back();
  }

 private:
  // The panel goes in first and its labels after it. The destructor empties the vector from the
  // back because the order in which a vector destroys its elements isn't fixed by the standard.
  std::vector<std::unique_ptr<ui::Control>> texts_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace settings::tanmatu
