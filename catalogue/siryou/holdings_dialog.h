// The holdings-list dialog TSiryouDialog: the number-range panel and the
// list grid of extracted items on the left, the output list on the right,
// the floating panels of the extraction mode, the output items and the
// search by number or keyword. The runs, modes and outputs are the engine
// units holdings_list.h, holdings_modes.h and holdings_output.h; the
// handlers read controls and show what those return. The layout is
// holdings_dialog_layout.cpp, the list's and the mode's handlers
// holdings_dialog.cpp, the outputs' and the search's
// holdings_dialog_outputs.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/siryou/holdings_filter.h"
#include "catalogue/siryou/holdings_list.h"
#include "catalogue/siryou/holdings_modes.h"
#include "catalogue/siryou/holdings_output.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/resize_tables.h"
#include "runtime/frame/window_state.h"

namespace catalogue::siryou {

class TMainForm;

inline constexpr std::u16string_view kHoldingsWindowFile = u"bxz_siryou_2.txt";
// Cells in each grid row. The layout's heading table has 52 entries, so columns 52 to 59 exist in
// the grid without a heading. Changing this number also changes the length of the width table,
// which is declared with it.
inline constexpr int kHoldingColumns = 60;
// The count includes the heading row, so data can stand in rows 1 to 1019. That leaves room for
// the 1000 items named in the hints of the paging buttons. BuildList gives marks_ the same size.
inline constexpr int kHoldingGridRows = 1020;  // row 0 the headings
inline constexpr std::u16string_view kModeSaved = u"資料抽出設定を保存しました。";
inline constexpr std::u16string_view kModeNotSaved = u"資料抽出設定を保存できませんでした！";
inline constexpr std::u16string_view kItemsSaved = u"資料出力設定を保存しました。";
inline constexpr std::u16string_view kItemsNotSaved = u"資料出力設定を保存できませんでした！";
inline constexpr std::u16string_view kNoCandidates = u"資料番号を指定するか、資料を検索して下さい。";
inline constexpr std::u16string_view kCheckNumber = u"登録番号を確認して下さい！";

// The rows left after the marked ones are removed, renumbered from 1: each
// row is its 60 cells. Marks are all cleared.
void RemoveMarkedRows(std::vector<std::vector<std::u16string>>& rows, std::vector<bool>& marks);

// Members are constructed in declaration order, and a control receives the address of its parent
// in its initializer. A panel or group box must therefore be declared before the controls that
// name it, as Ptmode, then GBsiryou, then CBasiryou. The constructor body runs after all members
// exist, so the Build methods may refer to any control, but the menu pointers are null until
// BuildMenus has run.
class TSiryouDialog : public ui::Form {
 public:
  explicit TSiryouDialog(ui::Application& app);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;
  void Pgesture1Gesture(int id, bool& handled);

  // The list.
  void ResetHoldingList(int kind);
  // Called when Enter is pressed in a number box: true from Estartnum, false from Eendnum.
  void NumberEnter(bool fromStart);
  void BsetagainClick();
  void BselectClick();
  int CheckNumberRange();
  void ExtractHoldingRange(int kind, int32_t first, int32_t last);
  void PrepareHoldingConditions();
  void SortAndShow(int32_t start);
  void ShowPage(const ProvisionalPage& page, bool rangeDisplay);
  void CBsortChange();
  void BupClick();
  void BdownClick();
  // The start position to show is carried in the Tag of a label: Lselnum's for the page before,
  // Lhani's for the page after. Code that changes the shown page must keep both tags up to date,
  // since these buttons work out nothing themselves.
  void BbefourClick() { SortShown(Lselnum.Tag()); }
  void BnextClick() { SortShown(Lhani.Tag()); }
  // The grid asks for this through OnCellStyle while drawing, so a change in what the style
  // depends on shows only after a repaint.
  ui::CellStyle SGdataDrawCell(int col, int row) const;
  void SGdataClick();
  void CBsyuuseiClick();
  void SetSelectionMarks(int mode);
  void CountMarks();
  // The row is a grid row, with 0 for the headings. Negative rows and rows past the end of marks_
  // give false instead of an invalid access: with 1020 marks, row 1019 is read and row 1020 is
  // simply unmarked.
  bool Marked(int row) const { return row >= 0 && size_t(row) < marks_.size() && marks_[size_t(row)]; }
  void BtourokuClick();
  void N21Click(int count);
  void BdelKariClick();
  void BdelAllKariClick();
  // Returns a reference to the live list and not a copy. A caller that keeps it sees later
  // additions and removals, and iterators or references to single lines may be invalidated by
  // them.
  const std::vector<std::u16string>& Provisional() const { return kari_; }

  // The extraction mode panel.
  void ShowMode();
  // The handlers of the mode panel change mode_ first and then call this, so the controls are
  // redrawn from mode_ and not from the click. A choice that alters other choices is thus shown as
  // a whole.
  void ModeChanged() { ShowMode(); }
  void BselmodesaveClick();
  void Label33Click();
  void CBkmotherClick();
  void CBkmnaiyouClick();
  void BhaniaddClick();
  void BkmdelClick();
  const HoldingMode& Mode() const { return mode_; }

  // The output items and the output list.
  void LBkoumokuClick();
  void LBoutkmClick();
  void BoutdelClick();
  // The step is -1 from the up button and 1 from the down button. The order in LBoutkm is what
  // matters, as ChosenItems reads the items from there.
  void MoveChosen(int step);
  void BoutdelallClick();
  void BsortOClick();
  void BsortOcanClick();
  void SortDirectionClick(bool descending);
  bool SetupOutputColumns(bool confirm);
  void ShowColumns();
  int BuildOutputList();
  void ShowOutputList();
  void BoutmodeOKClick();
  void BoutmodesaveClick();
  // True comes from the button for all shown data, false from the one for the selected data.
  void TakeRows(bool all);
  void LdelselOClick();
  void LdelallOClick();
  void BfileClick();
  void BprintClick();
  void LfpdownloadClick();
  const OutputColumns& Columns() const { return columns_; }

  // The search panel.
  void N8Click();
  void AddCandidateOf(std::u16string_view typed);
  void EkensakukeyExit();
  void LkensakudataresetClick();
  // Serves both add buttons of the search panel: true from Bznumtuika, false from BselkensakuADD.
  void BznumtuikaClick(bool all);

  // Menus. "このメニューを終了する" asks the main form to end the program.
  bool EndRequested() const { return endRequested_; }
  // Reads a flag that the N11 menu handler sets before it calls Close, so the answer is final once
  // the showing is over.
  void N3Click();
  void WEB1Click();

  // The number panel.
  ui::Panel PselZnum{this, u"PselZnum"};
  ui::Label LselZnumCaption{&PselZnum, u"LselZnumCaption"};
  ui::Edit Estartnum{&PselZnum, u"Estartnum"};
  ui::Label Lkara{&PselZnum, u"Lkara"};
  ui::Edit Eendnum{&PselZnum, u"Eendnum"};
  ui::Button Bselect{&PselZnum, u"Bselect"};
  ui::Button Bsetagain{this, u"Bsetagain"};
  ui::Label LsortCaption{this, u"LsortCaption"};
  ui::ComboBox CBsort{this, u"CBsort"};
  ui::Label LselnumCaption{this, u"LselnumCaption"};
  ui::Label Lselnum{this, u"Lselnum"};
  ui::Label LhaniCaption{this, u"LhaniCaption"};
  ui::Label Lhani{this, u"Lhani"};
  // The list.
  ui::StringGrid SGdata{this, u"SGdata"};
  ui::Button Bbefour{this, u"Bbefour"};
  ui::Button Bup{this, u"Bup"};
  ui::Button Bdown{this, u"Bdown"};
  ui::Button Bnext{this, u"Bnext"};
  ui::Panel PTupdown{this, u"PTupdown"};
  ui::Label LselallT{this, u"LselallT"};
  ui::Label LselcanT{this, u"LselcanT"};
  ui::Label LsentakusuuCaption{this, u"LsentakusuuCaption"};
  ui::Label Lsentakusuu{this, u"Lsentakusuu"};
  ui::CheckBox CBsyuusei{this, u"CBsyuusei"};
  ui::Button Btouroku{this, u"Btouroku"};
  ui::Button BdelKari{this, u"BdelKari"};
  ui::Button BdelAllKari{this, u"BdelAllKari"};
  ui::Label LselCaption{this, u"LselCaption"};
  ui::Button BselALL{this, u"BselALL"};
  ui::Button BselSEL{this, u"BselSEL"};
  ui::ProgressBar PBdata{this, u"PBdata"};
  // The output list.
  ui::Label LsiryouCaption{this, u"LsiryouCaption"};
  ui::Label LoutnumCaption{this, u"LoutnumCaption"};
  ui::Label Loutnum{this, u"Loutnum"};
  ui::Label LsortO2{this, u"LsortO2"};
  ui::ListBox LBsiryou{this, u"LBsiryou"};
  ui::Label LselallO{this, u"LselallO"};
  ui::Label LselcanO{this, u"LselcanO"};
  ui::Label LdelselO{this, u"LdelselO"};
  ui::Label LdelallO{this, u"LdelallO"};
  ui::Button Bfile{this, u"Bfile"};
  ui::Button Bprint{this, u"Bprint"};
  ui::CheckBox CBpreview{this, u"CBpreview"};
  ui::Label Lfpdownload{this, u"Lfpdownload"};
  ui::Image Image1{this, u"Image1"};
  ui::Panel Pgesture1{this, u"Pgesture1"};
  ui::Label Lidhttp{this, u"Lidhttp"};
  ui::StatusBar SBhelp{this, u"SBhelp"};
  // Hidden labels of the run: the tags hold its material selection, price
  // mode and ExcludeWithdrawn.
  ui::Label Lbbsiryou{this, u"Lbbsiryou"};
  ui::Label Lbbkakaku{this, u"Lbbkakaku"};
  ui::Label Lbbzyoseki{this, u"Lbbzyoseki"};
  ui::Label Lsyspath{this, u"Lsyspath"};
  ui::Label Llastzn{this, u"Llastzn"};

  // The extraction mode panel.
  ui::Panel Ptmode{this, u"Ptmode"};
  ui::Label LtmodeCaption{&Ptmode, u"LtmodeCaption"};
  ui::Label Label33{&Ptmode, u"Label33"};
  ui::GroupBox GBsiryou{&Ptmode, u"GBsiryou"};
  ui::CheckBox CBasiryou{&GBsiryou, u"CBasiryou"};
  ui::CheckBox CBtsiryou{&GBsiryou, u"CBtsiryou"};
  ui::CheckBox CBvsiryou{&GBsiryou, u"CBvsiryou"};
  ui::CheckBox CBzsiryou{&GBsiryou, u"CBzsiryou"};
  ui::GroupBox GBprice{&Ptmode, u"GBprice"};
  ui::RadioButton RBtprice{&GBprice, u"RBtprice"};
  ui::RadioButton RBkprice{&GBprice, u"RBkprice"};
  ui::RadioButton RBzprice{&GBprice, u"RBzprice"};
  ui::RadioButton RBspace{&GBprice, u"RBspace"};
  ui::GroupBox GBzyoseki{&Ptmode, u"GBzyoseki"};
  ui::RadioButton RBzyosekiok{&GBzyoseki, u"RBzyosekiok"};
  ui::RadioButton RBzyosekino{&GBzyoseki, u"RBzyosekino"};
  ui::GroupBox GBcode{&Ptmode, u"GBcode"};
  ui::RadioButton RBcode{&GBcode, u"RBcode"};
  ui::RadioButton RBname{&GBcode, u"RBname"};
  ui::RadioButton RBboth{&GBcode, u"RBboth"};
  ui::CheckBox CBload{&Ptmode, u"CBload"};
  ui::CheckBox CBhumei{&Ptmode, u"CBhumei"};
  ui::Button Bselmodesave{&Ptmode, u"Bselmodesave"};
  ui::GroupBox GBkm{&Ptmode, u"GBkm"};
  ui::ComboBox CBkmother{&GBkm, u"CBkmother"};
  ui::ComboBox CBkmnaiyou{&GBkm, u"CBkmnaiyou"};
  ui::Panel Pkmhani{&GBkm, u"Pkmhani"};
  ui::Edit Ekmstart{&Pkmhani, u"Ekmstart"};
  ui::Label Lkmkara{&Pkmhani, u"Lkmkara"};
  ui::Edit Ekmend{&Pkmhani, u"Ekmend"};
  ui::Button Bhaniadd{&Pkmhani, u"Bhaniadd"};
  ui::ListBox LBkmlist{&GBkm, u"LBkmlist"};
  ui::Button Bkmdel{&GBkm, u"Bkmdel"};
  ui::Label Lkmnote{&Ptmode, u"Lkmnote"};

  // The output mode panel.
  ui::Panel Pomode{this, u"Pomode"};
  ui::Label LomodeCaption{&Pomode, u"LomodeCaption"};
  ui::Label LcloseoutP{&Pomode, u"LcloseoutP"};
  ui::Label LkoumokuCaption{&Pomode, u"LkoumokuCaption"};
  ui::ListBox LBkoumoku{&Pomode, u"LBkoumoku"};
  ui::Label LoutkmCaption{&Pomode, u"LoutkmCaption"};
  ui::ListBox LBoutkm{&Pomode, u"LBoutkm"};
  ui::Button BBkmup{&Pomode, u"BBkmup"};
  ui::Button BBkmdown{&Pomode, u"BBkmdown"};
  ui::Button Boutdel{&Pomode, u"Boutdel"};
  ui::Button Boutdelall{&Pomode, u"Boutdelall"};
  ui::GroupBox GBsortO{&Pomode, u"GBsortO"};
  ui::Button BsortO{&GBsortO, u"BsortO"};
  ui::Button BsortOcan{&GBsortO, u"BsortOcan"};
  ui::RadioButton RBsortOa{&GBsortO, u"RBsortOa"};
  ui::RadioButton RBsortOd{&GBsortO, u"RBsortOd"};
  ui::Label LsortO{&GBsortO, u"LsortO"};
  ui::Button BoutmodeOK{&Pomode, u"BoutmodeOK"};
  ui::Button Boutmodesave{&Pomode, u"Boutmodesave"};

  // The search panel.
  ui::Panel Pzkensaku{this, u"Pzkensaku"};
  ui::Label LzkensakuCaption{&Pzkensaku, u"LzkensakuCaption"};
  ui::Label Lzkenclose{&Pzkensaku, u"Lzkenclose"};
  ui::Label LznumCaption{&Pzkensaku, u"LznumCaption"};
  ui::Edit Eznum{&Pzkensaku, u"Eznum"};
  ui::Button Bznumreset{&Pzkensaku, u"Bznumreset"};
  ui::Label LkensakukeyCaption{&Pzkensaku, u"LkensakukeyCaption"};
  ui::Edit Ekensakukey{&Pzkensaku, u"Ekensakukey"};
  ui::Button Bkensakureset{&Pzkensaku, u"Bkensakureset"};
  ui::CheckListBox CLBkensakudata{&Pzkensaku, u"CLBkensakudata"};
  ui::Label Lkensakudatareset{&Pzkensaku, u"Lkensakudatareset"};
  ui::Label Lresetall{&Pzkensaku, u"Lresetall"};
  ui::Button Bznumtuika{&Pzkensaku, u"Bznumtuika"};
  ui::Button BselkensakuADD{&Pzkensaku, u"BselkensakuADD"};

  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};
  ui::OpenDialog ODfile{this, u"ODfile"};
  ui::MainMenu MainMenu1{this, u"MainMenu1"};
  // These point at items obtained from MainMenu1 in BuildMenus and are null before that. ShowMode
  // is first called earlier, from BuildModePanel, so it must not use them without a test.
  ui::MenuItem *N2 = nullptr, *N11 = nullptr, *N25 = nullptr, *N9 = nullptr, *N8 = nullptr, *N21 = nullptr,
               *N20 = nullptr, *syuturyokumodo1 = nullptr, *N12 = nullptr, *N3 = nullptr, *WEB1 = nullptr;

 private:
  TMainForm& Main() const;
  void BuildList();
  void BuildOutputList_();
  void BuildModePanel();
  void BuildOutputPanel();
  void BuildSearchPanel();
  void BuildMenus();
  HoldingRun PanelRun() const;
  void StoreRun(const HoldingRun& run);
  HoldingRun StoredRun() const;
  void SortShown(int32_t start);
  void ClearGridRows();
  void FillRows(const std::vector<std::u16string>& lines);
  // LBoutkm itself is the store of the chosen items and their order; there is no second list to
  // keep in step. The result is returned by value, so later edits in the panel do not change a
  // list already taken.
  std::vector<std::u16string> ChosenItems() const { return LBoutkm.Items().Lines(); }
  void ShowOutputCount();
  std::vector<std::u16string> Output() const;

  // The settings the mode panel shows. The click handlers write here and ShowMode puts the values
  // back into the controls, so a change made only to a control would not last.
  HoldingMode mode_;
  // While this is true the handlers of the mode panel ignore clicks. Setting a check box or radio
  // button from code can raise its OnClick, which would otherwise write a half-shown panel back
  // into mode_ and call ShowMode again from within itself.
  bool showingMode_ = false;
  HoldingConditions conditions_;
  std::vector<std::u16string> kari_;           // LBkari
  // The entries are positions in kari_, not texts. Removing or reordering lines of kari_ makes
  // them stale, so the order has to be made again before the next page is shown.
  std::vector<uint32_t> getbld_;               // LBgetbld: LBkari's lines in sorted order
  // Counted from 1, like the row numbers in the list.
  int32_t shownFrom_ = 1;                      // the shown page's first position
  std::vector<std::u16string> kariO_;          // LBkariO
  OutputColumns columns_;
  // Indexed by grid row, so entry 0 belongs to the headings and no offset is needed between a
  // clicked row and its mark. BuildList fills it with false for all 1020 rows.
  std::vector<bool> marks_;
  int filledRows_ = 0;
  runtime::WindowStateValues window_;
  int createdWidth_ = 0, createdHeight_ = 0;
  // Keeps the drag of the search panel between the mouse-down, mouse-move and mouse-up handlers,
  // all three of which must reach the same object.
  runtime::PanelDrag searchDrag_;
  bool endRequested_ = false;
};

}  // namespace catalogue::siryou
