// The lending dialog: the school's own items lent to partner schools, kept
// in kasidasi.txt through the numbered list library (eleven fields), with
// the own catalogue's look-up and the lent voucher and list prints.
#pragma once
#include <string>

#include "loans/sougo/borrowed_list.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/window_state.h"

namespace loans::sougo {

// Read in FormCreate and written in FormCloseQuery.
inline constexpr std::u16string_view kLentWindowFile = u"bxz_sougo_2.txt";

// Declared only, which keeps main_form.h out of this header; the .cpp includes it for Main().
class TMainForm;

// Holds the list as last loaded or saved and one entry in the edits, which is either new or the
// selected row.
class TKasiDialog : public ui::Form {
 public:
  explicit TKasiDialog(ui::Application& app);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;

  int LoadLentList(bool showDeleted);
  int SaveLentList(const ListChange& change);
  // Counts from list_, so LoadLentList has to run first; the number is not reserved and another
  // terminal may take it before the save.
  int64_t NextLendNumber() const { return NextAcceptNumber(list_); }
  void ClearLendEntry();
  // Clears the entry when done, unlike PrintLentList.
  void PrintLentVoucher();
  void PrintLentList();
  // The mode lives in the button's tag: SelectRow sets 1 and ClearLendEntry sets 0.
  bool UpdateMode() const { return Btouroku.Tag() == 1; }
  const BorrowedList& List() const { return list_; }

  void EbookbarEnter();
  void BtourokuClick();
  void SelectRow(int row);
  void BBdelClick();
  void BdeltorikesiClick();

  ui::Label Lkasinumcap{this, u"Lkasinumcap"};
  ui::Label Lkasinum{this, u"Lkasinum"};
  ui::Button Bnextnum{this, u"Bnextnum"};
  ui::Label Lbookbar{this, u"Lbookbar"};
  ui::Edit Ebookbar{this, u"Ebookbar"};
  ui::Label Ltitle{this, u"Ltitle"};
  ui::Edit Etitle{this, u"Etitle"};
  ui::Label Lbunrui{this, u"Lbunrui"};
  ui::Edit Ebunrui{this, u"Ebunrui"};
  ui::Label Luser{this, u"Luser"};
  ui::ComboBox CBuser{this, u"CBuser"};
  ui::Label Lkasidasikou{this, u"Lkasidasikou"};
  ui::Edit Ekasidasikou{this, u"Ekasidasikou"};
  ui::Label Lkasidate{this, u"Lkasidate"};
  ui::Edit Ekasidate{this, u"Ekasidate"};
  ui::Button Bkasi{this, u"Bkasi"};
  ui::Label Lkasikigen{this, u"Lkasikigen"};
  ui::Edit Ekasikigen{this, u"Ekasikigen"};
  ui::Label Lzyoutai{this, u"Lzyoutai"};
  ui::Edit Ezyoutai{this, u"Ezyoutai"};
  ui::Button Bhen{this, u"Bhen"};
  ui::Label Lbikou{this, u"Lbikou"};
  ui::Edit Ebikou{this, u"Ebikou"};
  ui::CheckBox CBprint{this, u"CBprint"};
  ui::CheckBox CBpre{this, u"CBpre"};
  ui::Button Btouroku{this, u"Btouroku"};
  ui::Button Bcan{this, u"Bcan"};
  ui::Label Lmacro{this, u"Lmacro"};
  ui::Label Lhaitaexp{this, u"Lhaitaexp"};
  ui::Label Ltoday{this, u"Ltoday"};

  ui::Label Lkasicountcap{this, u"Lkasicountcap"};
  ui::Label Lkasicount{this, u"Lkasicount"};
  ui::Label Ldelcountcap{this, u"Ldelcountcap"};
  ui::Label Ldelcount{this, u"Ldelcount"};
  ui::CheckBox CBdelhyouzi{this, u"CBdelhyouzi"};
  ui::BitButton BBprint{this, u"BBprint"};
  ui::BitButton BBprint2{this, u"BBprint2"};
  ui::CheckBox CBpre2{this, u"CBpre2"};
  ui::StringGrid SGdata{this, u"SGdata"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::BitButton BBdel{this, u"BBdel"};
  ui::Button Bdeltorikesi{this, u"Bdeltorikesi"};
  ui::Button Bdelcan{this, u"Bdelcan"};
  ui::Image Image1{this, u"Image1"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

  // Declared before the calendar and its button, which take it as parent: members are built in
  // this order and destroyed in reverse. Showing or hiding the calendar goes through the panel
  // alone.
  ui::Panel Pcal{this, u"Pcal"};
  ui::MonthCalendar CALdate{&Pcal, u"CALdate"};
  ui::Button Bcalclose{&Pcal, u"Bcalclose"};

 private:
  TMainForm& Main();
  void ShowGrid();
  void ShowCalendarFor(ui::Edit& field);
  std::u16string TodayText() const;

  // Saving passes this by name as well, so the grid and the next number both follow from it.
  BorrowedList list_;
  // The number as the grid shows it, set along with update mode and empty while adding.
  std::u16string selectedNumber_;
  // Not owned: points to Ekasidate or Ekasikigen, and is null until the calendar is first opened.
  ui::Edit* calendarFor_ = nullptr;
  // The floor for the shrink gesture, taken in FormCreate.
  int createdWidth_ = 0, createdHeight_ = 0;
  // Filled in FormCreate, applied in FormActivate and passed on again when the window closes.
  runtime::WindowStateValues window_;
};

}  // namespace loans::sougo
