// The main form of bx41sougo and the dialogs it creates at start. The form
// lays out the entry panel, the borrowed-items grid and the hidden panels;
// what its handlers decide is in command_line.h, borrowed_list.h,
// entry_panel.h and print_data.h, over the DeskState it owns. The layout
// is main_form_layout.cpp, the handlers main_form.cpp.
#pragma once
#include <string>
#include <string_view>

#include "loans/circulation/borrower.h"
#include "loans/circulation/circulation_files.h"
#include "loans/sougo/desk_state.h"
#include "loans/sougo/entry_panel.h"
#include "loans/sougo/kasi_dialog.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/menu_form.h"
#include "runtime/frame/resize_tables.h"

namespace loans::sougo {

// Today as yyyymmdd, by the program's clock.
int32_t Today();

inline constexpr std::u16string_view kPartnerSchoolFile = u"\\BXGYO\\BXI\\sougouser.txt";
inline constexpr std::u16string_view kGroupMissingMessage =
    u"相互貸借を行うには、「グループ校データ」が必要です。｛学校設定｝を起動し、「相互貸借の設定」を行って下さい。";
inline constexpr std::u16string_view kGroupConversionMessage =
    u"これまでグループ校データがロードできていたのに、Bld26以降ロードできなくなった場合は、グループ校データの変換が必要な場合があります。その場合は、｛学校設定｝を起動し「相互貸借の設定」を開くと、「変換の為のパネル」が表示されます。＞グループ校データの変換を行うか、再登録して下さい。";
inline constexpr std::u16string_view kGroupEditMessage =
    u"｛学校設定｝を起動します。起動後、「相互貸借の設定」を行って下さい。";
inline constexpr std::u16string_view kOnLoanRefusedMessage = u"この資料は貸出中です！";

// A button the program gives the keyboard focus to (an edit has its own SetFocus).
class FocusButton : public ui::Button {
 public:
  using ui::Button::Button;
  void SetFocus() {
    OwnerForm().SetActiveControl(this);
    Notify(ui::Aspect::kFocus);
  }
};

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void FormCreate() override;
  void OwnStartUp() override;
  void FormActivate() override;
  void FormGesture(int id, bool& handled) override;
  void StartStep(StartHook hook) override;

  DeskState& State() { return state_; }
  const CirculationPaths& Paths() const { return paths_; }
  // Register button mode: false new entry ("登録"), true update ("更新").
  bool UpdateMode() const { return Btouroku.Tag() == 1; }

  // The list (borrowed_list.h over the grid).
  int LoadBorrowedList();
  int SelectBorrowedRow(int row);
  int MarkBorrowedDeleted(int row, bool del, bool ask);
  void ShowNextAcceptNumber();
  // The entry panel.
  void ClearEntryPanel();
  EntryFields PanelFields() const;
  int CheckEntryComplete() const { return sougo::CheckEntryComplete(PanelFields()); }
  void LoadPartnerSchools();
  // Printing: kind 0 the voucher, 1 the list.
  void PrintBorrowed(bool list);
  // The print's end once its data is written (`written`: the writer's
  // result): the program folder current, then runtime::FinishPrint.
  void OpenTemplate(std::u16string_view message, int written = 0);

  // Handlers.
  void BgroupClick();
  void EbookbarEnter();
  void BautonumClick();
  void EjanbarEnter();
  void CBuserClick();
  void EkariukekouEnter();
  void BtourokuClick();
  void BcanClick();
  void BtodayClick();
  void ShowCalendarFor(ui::Edit& field, bool toggle);
  void CALdateClick();
  void LmacroClick();
  void OpenManual();
  // The lending panel.
  void EuseridKeyPress();
  void BkasiOKClick();
  void BhenOKClick();
  void BkasiCANClick();
  // The paths of today's month, built again when the month has changed.
  const CirculationPaths& CurrentPaths();

  // Entry panel.
  ui::Panel Panel1{this, u"Panel1"};
  ui::Label Lpanel1{&Panel1, u"Lpanel1"};
  ui::Label Lschool{&Panel1, u"Lschool"};
  ui::Label Lukenumcap{&Panel1, u"Lukenumcap"};
  ui::Label Lkariukenum{&Panel1, u"Lkariukenum"};
  ui::Label Lukedate{&Panel1, u"Lukedate"};
  ui::Edit Eukedate{&Panel1, u"Eukedate"};
  ui::Button Btoday{&Panel1, u"Btoday"};
  ui::Label Lbookbar{&Panel1, u"Lbookbar"};
  ui::Edit Ebookbar{&Panel1, u"Ebookbar"};
  FocusButton Bautonum{&Panel1, u"Bautonum"};
  ui::Label Ljanbar{&Panel1, u"Ljanbar"};
  ui::Edit Ejanbar{&Panel1, u"Ejanbar"};
  ui::Label Ltitle{&Panel1, u"Ltitle"};
  ui::Edit Etitle{&Panel1, u"Etitle"};
  ui::Label Lbunrui{&Panel1, u"Lbunrui"};
  ui::Edit Ebunrui{&Panel1, u"Ebunrui"};
  ui::Label Luser{&Panel1, u"Luser"};
  ui::ComboBox CBuser{&Panel1, u"CBuser"};
  ui::Button Bgroup{&Panel1, u"Bgroup"};
  ui::Label Lkariukekou{&Panel1, u"Lkariukekou"};
  ui::Edit Ekariukekou{&Panel1, u"Ekariukekou"};
  ui::Label Lkarikigen{&Panel1, u"Lkarikigen"};
  ui::Edit Ekarikigen{&Panel1, u"Ekarikigen"};
  ui::Label Lhenkigen{&Panel1, u"Lhenkigen"};
  ui::Edit Ehenkigen{&Panel1, u"Ehenkigen"};
  ui::Label Lmacro{&Panel1, u"Lmacro"};
  ui::CheckBox CBprint{&Panel1, u"CBprint"};
  ui::CheckBox CBkasipanel{&Panel1, u"CBkasipanel"};
  ui::CheckBox CBpre{&Panel1, u"CBpre"};
  FocusButton Btouroku{&Panel1, u"Btouroku"};
  ui::Button Bcan{&Panel1, u"Bcan"};
  ui::Button Bnextnum{&Panel1, u"Bnextnum"};

  // Counts, legends and the grid.
  ui::Label Lukenumlabel{this, u"Lukenumlabel"};
  ui::Label Lukenum{this, u"Lukenum"};
  ui::Label Ldelnumlabel{this, u"Ldelnumlabel"};
  ui::Label Ldelnum{this, u"Ldelnum"};
  ui::Label Lred{this, u"Lred"};
  ui::Label Lgray{this, u"Lgray"};
  ui::CheckBox CBdelhyouzi{this, u"CBdelhyouzi"};
  ui::BitButton BBprint{this, u"BBprint"};
  ui::StringGrid SGdata{this, u"SGdata"};
  ui::Button Bup{this, u"Bup"};
  ui::Button Bdown{this, u"Bdown"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::BitButton BBdel{this, u"BBdel"};
  ui::Button Bdeltorikesi{this, u"Bdeltorikesi"};
  ui::Button Bdelcan{this, u"Bdelcan"};
  ui::Image Image1{this, u"Image1"};

  // The lending panel.
  ui::Panel Pkasi{this, u"Pkasi"};
  ui::Label Lpkasi{&Pkasi, u"Lpkasi"};
  ui::Label Lukeirecap{&Pkasi, u"Lukeirecap"};
  ui::Label Lukeirenum{&Pkasi, u"Lukeirenum"};
  ui::Label Luseridcap{&Pkasi, u"Luseridcap"};
  ui::Edit Euserid{&Pkasi, u"Euserid"};
  ui::Label Luserinfocap{&Pkasi, u"Luserinfocap"};
  ui::Label Luserinfo{&Pkasi, u"Luserinfo"};
  FocusButton BkasiOK{&Pkasi, u"BkasiOK"};
  ui::CheckBox CBprint2{&Pkasi, u"CBprint2"};
  FocusButton BhenOK{&Pkasi, u"BhenOK"};
  ui::CheckBox CBdelsumi{&Pkasi, u"CBdelsumi"};
  ui::Button BkasiCAN{&Pkasi, u"BkasiCAN"};

  // The calendar and the update history.
  ui::Panel Pcal{this, u"Pcal"};
  ui::MonthCalendar CALdate{&Pcal, u"CALdate"};
  ui::Button Bcalclose{&Pcal, u"Bcalclose"};
  ui::Panel Pkousinrireki{this, u"Pkousinrireki"};
  ui::Memo Mkousin{&Pkousinrireki, u"Mkousin"};
  ui::Label Lkousinclose{&Pkousinrireki, u"Lkousinclose"};

  // Hidden work labels of the school settings.
  ui::Label Lschlnum{this, u"Lschlnum"};
  ui::Label Lschlname{this, u"Lschlname"};

  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

  ui::MenuItem* N1 = nullptr;   // メニュー
  ui::MenuItem* N2 = nullptr;   // ･学校設定（グループ校の編集）
  ui::MenuItem* N3 = nullptr;   // このメニューを終了する
  ui::MenuItem* N4 = nullptr;   // 他館への貸出
  ui::MenuItem* N5 = nullptr;   // 借受資料一覧の出力
  ui::MenuItem* N8 = nullptr;   // 印刷実行
  ui::MenuItem* N13 = nullptr;  // プレビューを表示
  ui::MenuItem* N9 = nullptr;   // 印刷マクロダウンロード
  ui::MenuItem* N20 = nullptr;  // このメニューの更新情報

 private:
  void LayOut();
  void LayOutPanels();
  void BuildMenus();
  void Wire();
  void ShowGrid();
  void ShowCounts();
  void SetTodayInPanel();
  void OnEnter(ui::Edit& field, void (TMainForm::*handler)());
  void UserAndItemSteps();
  int ReadHeldUser();
  void AfterLendOrReturn();

  DeskState state_;
  CirculationPaths paths_;
  int32_t pathsMonth_ = 0;
  std::u16string selectedNumber_;  // the accept number of the entry in update mode
  ui::Edit* calendarFor_ = nullptr;
  // The lending panel: the entry selected (or found from the command line)
  // is on loan; the user id last entered and the borrower read for it.
  bool selectedOnLoan_ = false;
  // Receive mode selects the command line's item once, so a later
  // activation leaves the staff's own selection alone.
  bool commandItemSelected_ = false;
  std::u16string heldUser_;
  BorrowerData borrower_;
  runtime::PanelDrag pkasiDrag_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace loans::sougo
