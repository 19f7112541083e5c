// The page "他館所蔵状況" of the detail dialog: around the dialog's region
// choice CBtiiki and its grid SGdata (whose hidden columns 6 to 9 keep the
// school directory), the labels of the page, the management mode's
// password panel and the request panel. The dialog owns it and hands it
// the book on view; the handlers call other_schools.h and borrow_request.h.
#pragma once
#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "search/skensaku/borrow_request.h"
#include "search/skensaku/sharing_lists.h"

namespace search::skensaku {

// The dialog's fields the page searches by, and this school.
struct BookOnView {
  std::u16string title, nbn, isbn, bookId;
};
struct OwnSchool {
  std::u16string number;  // as written in the school settings (Lschlnum)
  std::u16string name;    // Lusername
  std::u16string today;   // TodayText
};

class OtherSchoolsPage {
 public:
  // Lays the page's controls out on `page` around the dialog's region
  // choice and grid, and takes their events.
  // `sharing` gives the program's sharing state when the page needs it.
  using SharingSource = std::function<SharingState&()>;
  OtherSchoolsPage(ui::Container& page, ui::ComboBox& regions, ui::StringGrid& grid, SharingSource sharing);

  // After the sharing start-up: the region choice (all regions first, the
  // own region chosen), Lwebmode, Ltiiki and the school directory.
  void ShowSharingLists();
  // Algorithms 2 to 5, for the book on view.
  void SearchOtherSchools(const BookOnView& book, const OwnSchool& own);
  void ClearOtherSchoolsGrid();

  // Handlers.
  void CBtiikiChange();
  void BkanrimodeClick();
  void EwebuserpassEnter();
  void LwebPcanClick() { Ppass.SetVisible(false); }
  void LclosePiraiClick() { Pirai.SetVisible(false); }
  void SGdataClick();
  void BiraiClick();
  void BcanClick();

  ui::ComboBox& CBtiiki;
  ui::Label Ltiiki, Lwebmode;
  ui::Label LwebTitle, LwebZenkoku, LwebIsbn, LwebSyosiID;
  ui::Label Lcol0, Lcol1, Lcol2, Lcol3, Lcol4;
  ui::StringGrid& SGdata;
  ui::Label Lnote1, Lnote2, Lnote3, Lnote4;
  ui::Button Bkanrimode;
  ui::Panel Ppass;
  ui::Label LpassTitle, LpassCaption;
  ui::Edit Ewebuserpass;
  ui::Label LwebPenter, LwebPcan;
  ui::Panel Pirai;
  ui::Label LiraiQuestion, LiraiKan, LiraiTitle, LiraiZn, LiraiZenkoku, LiraiIsbn, LiraiText;
  ui::Memo Mirai;
  ui::Button Birai, Bcan;
  ui::Label LclosePirai;

  const BorrowTarget& Target() const { return target_; }

 private:
  void Build();
  void ShowRows(const std::vector<HoldingRow>& rows);
  void ClearRequest();

  ui::Container& page_;
  SharingState& Sharing() const { return sharing_(); }
  SharingSource sharing_;
  BookOnView book_;
  OwnSchool own_;
  BorrowTarget target_;
  bool passShownNext_ = true;  // Bkanrimode: show Ppass, then hide Pirai
};

}  // namespace search::skensaku
