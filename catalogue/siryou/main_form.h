// The main form of bx41siryou and the dialogs it creates at start: the
// selection area, the list grid with its sort menu, marks, paging and the
// registration call, the floating mode panel Pmode and the outputs. The
// handlers read controls and hand plain values to the engine units
// (catalogue_fields.h, catalogue_mode.h, catalogue_extraction.h,
// catalogue_list.h, catalogue_output.h).
#pragma once
#include <string>
#include <vector>

#include "catalogue/siryou/catalogue_code_lists.h"
#include "catalogue/siryou/catalogue_extraction.h"
#include "catalogue/siryou/catalogue_list.h"
#include "catalogue/siryou/catalogue_mode.h"
#include "catalogue/siryou/catalogue_output.h"
#include "catalogue/siryou/holdings_dialog.h"
#include "catalogue/siryou/new_arrivals_dialog.h"
#include "catalogue/siryou/web_dialogs.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/records/control_record.h"
#include "runtime/frame/menu_form.h"
#include "runtime/frame/resize_tables.h"

namespace catalogue::siryou {

// Shared by the main form and the holdings dialog.
inline constexpr std::u16string_view kProgram = u"bx41siryou";
inline constexpr ui::Color kEvenRowFill = 0xEDFEFD;  // BGR FDFEED, a pale cyan
inline constexpr std::u16string_view kExtractPage = u"目録や資料で期待通り抽出できない場合";

// What the program keeps besides its controls, read at start.
struct CatalogueState {
  std::u16string TodayText;
  int PriceMode = 0;
  runtime::ControlState control;
  text::StringList LBsyosiDnum;
  CatalogueCodeLists lists;
  std::vector<std::u16string> LBseldata, LBload;
  int StartWidth = 0, StartHeight = 0;
  int ScreenRight = 0, ScreenBottom = 0;
};

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  CatalogueState& State() { return state_; }
  const CatalogueMode& Mode() const { return mode_; }

  // Start-up and close.
  void StartStep(StartHook hook) override;
  void OwnStartUp() override;
  void FormActivate() override;
  void OwnCloseQuery(bool& canClose) override;
  void CreateCatalogueFolders();
  void LoadCodeLists();

  // The selection area and the extraction.
  int ExtractCatalogue();
  SelectionArea ReadSelectionArea() const;
  void BselectClick();
  void CBhimokuChange();
  void CBnumClick();
  void CBdateClick();
  void BtodayClick(const ui::Button& sender);

  // The mode panel.
  void ShowMode();
  void DescribeMode();
  void N2Click() { Pmode.SetVisible(!Pmode.Visible()); }
  void LpmodecloseClick();
  void BmodesaveClick();
  void BmkZTClick();

  // The list.
  void SortMenuClick(const SortMenuItem& item);
  void FillGrid(const std::vector<GridRow>& rows);
  void ClearGrid();
  ui::CellStyle SGdataDrawCell(int col, int row) const;
  void SetSelectionMarks(int mode);
  bool Marked(int row) const { return row >= 0 && size_t(row) < marks_.size() && marks_[size_t(row)]; }
  void SGdataClick();
  void BtourokuClick();
  void BdownClick();
  void BupClick();
  void BbefourClick();
  void BnextClick();
  void BresetClick();
  void FormGesture(int id, bool& handled) override;

  // Outputs.
  std::vector<GridRow> GridRows() const;
  OutputHead Head() const;
  void BfileClick();
  void BprintClick();
  void N24Click();
  void LmacroClick();
  void OpenHelpPage(std::u16string_view page);
  // The holdings-list dialog, modally; its "このメニューを終了する" ends the program.
  void ShowHoldingsList();
  void WEB1Click();

  // The selection area.
  ui::Label LhimokuCaption{this, u"LhimokuCaption"};
  ui::ComboBox CBhimoku{this, u"CBhimoku"};
  ui::Button Bselect{this, u"Bselect"};
  ui::Label LhitnumCaption{this, u"LhitnumCaption"};
  ui::Label Lhitnum{this, u"Lhitnum"};
  ui::Label LlastznCaption{this, u"LlastznCaption"};
  ui::Label Llastzn{this, u"Llastzn"};
  ui::CheckBox CBnum{this, u"CBnum"};
  ui::Panel Pnum{this, u"Pnum"};
  ui::Label LstnumCaption{&Pnum, u"LstnumCaption"};
  ui::Edit Estnum{&Pnum, u"Estnum"};
  ui::Label LednumCaption{&Pnum, u"LednumCaption"};
  ui::Edit Eednum{&Pnum, u"Eednum"};
  ui::CheckBox CBdate{this, u"CBdate"};
  ui::Panel Pdate{this, u"Pdate"};
  ui::Label LstdateCaption{&Pdate, u"LstdateCaption"};
  ui::Edit Estdate{&Pdate, u"Estdate"};
  ui::Button Bsttoday{&Pdate, u"Bsttoday"};
  ui::Label LeddateCaption{&Pdate, u"LeddateCaption"};
  ui::Edit Eeddate{&Pdate, u"Eeddate"};
  ui::Button Bedtoday{&Pdate, u"Bedtoday"};
  ui::Label Lmokumode{this, u"Lmokumode"};
  ui::Label Lsortmode{this, u"Lsortmode"};
  ui::Label Lschoolnum{this, u"Lschoolnum"};
  ui::Label Lschoolname{this, u"Lschoolname"};
  // The list.
  ui::StringGrid SGdata{this, u"SGdata"};
  ui::ProgressBar PBdata{this, u"PBdata"};
  ui::Button Bbefour{this, u"Bbefour"};
  ui::Button Bup{this, u"Bup"};
  ui::Button Bdown{this, u"Bdown"};
  ui::Button Bnext{this, u"Bnext"};
  ui::Button Btouroku{this, u"Btouroku"};
  // Breset "リセット" is the base form's button of that name.
  ui::Button Bfile{this, u"Bfile"};
  ui::Button Bprint{this, u"Bprint"};
  ui::CheckBox CBpreview{this, u"CBpreview"};
  ui::Label Lmacro{this, u"Lmacro"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::SaveDialog SDfile{this, u"SDfile"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};
  // The mode panel.
  ui::Panel Pmode{this, u"Pmode"};
  ui::Label LpmodeCaption{&Pmode, u"LpmodeCaption"};
  ui::Label Lpmodeclose{&Pmode, u"Lpmodeclose"};
  ui::GroupBox GBsiryou{&Pmode, u"GBsiryou"};
  ui::CheckBox CBasiryou{&GBsiryou, u"CBasiryou"};
  ui::CheckBox CBtsiryou{&GBsiryou, u"CBtsiryou"};
  ui::CheckBox CBvsiryou{&GBsiryou, u"CBvsiryou"};
  ui::CheckBox CBzsiryou{&GBsiryou, u"CBzsiryou"};
  ui::ComboBox CBsiryou{&GBsiryou, u"CBsiryou"};
  ui::GroupBox GBukesyu{&Pmode, u"GBukesyu"};
  ui::CheckBox CBaukesyu{&GBukesyu, u"CBaukesyu"};
  ui::CheckBox CBkounyuu{&GBukesyu, u"CBkounyuu"};
  ui::ComboBox CBukesyubetu{&GBukesyu, u"CBukesyubetu"};
  ui::GroupBox GBlayout{&Pmode, u"GBlayout"};
  ui::RadioButton RBokani{&GBlayout, u"RBokani"};
  ui::RadioButton RBosyousai{&GBlayout, u"RBosyousai"};
  ui::GroupBox GBprice{&Pmode, u"GBprice"};
  ui::RadioButton RBtprice{&GBprice, u"RBtprice"};
  ui::RadioButton RBkprice{&GBprice, u"RBkprice"};
  ui::RadioButton RBzprice{&GBprice, u"RBzprice"};
  ui::RadioButton RBspace{&GBprice, u"RBspace"};
  ui::GroupBox GBhimoku{&Pmode, u"GBhimoku"};
  ui::RadioButton RBcode{&GBhimoku, u"RBcode"};
  ui::RadioButton RBname{&GBhimoku, u"RBname"};
  ui::RadioButton RBboth{&GBhimoku, u"RBboth"};
  ui::GroupBox GBzyoseki{&Pmode, u"GBzyoseki"};
  ui::RadioButton RBzyosekiok{&GBzyoseki, u"RBzyosekiok"};
  ui::RadioButton RBzyosekino{&GBzyoseki, u"RBzyosekino"};
  // Toggles 71 and 72: each click switches them on or off.
  ui::CheckBox RBhumeisiryou{&Pmode, u"RBhumeisiryou"};
  ui::CheckBox RBhumeiukesyu{&Pmode, u"RBhumeiukesyu"};
  ui::CheckBox CBload{&Pmode, u"CBload"};
  ui::GroupBox GBhumei{&Pmode, u"GBhumei"};
  ui::CheckBox CBhumei{&GBhumei, u"CBhumei"};
  ui::Button Bmodesave{&Pmode, u"Bmodesave"};
  ui::Button BmkZT{&Pmode, u"BmkZT"};

  // Web publication (web_commands.cpp): the menu "WEBへの公開", the data
  // files and the page editor's opening commands.
  void BuildWebMenu();
  void N31Click(int limit);
  void IndexMenuClick(int limit);
  void EindexPubKeyPress(char16_t& key);
  void WEB5Click() { OpenWebPage(1); }
  void WEB8Click() { OpenWebPage(2); }
  void OpenWebPage(int tag);
  void N35Click();
  void N36Click();
  void N39Click();
  int SaveWebPageData(std::u16string_view fileName);
  // Runs SDfile for a file of the web publication: it opens on the folder
  // the last such file went to (the program folder at first), so that the
  // pages and data files of one publication land together; the other saves
  // of the program keep their own start.
  bool ExecuteWebSave();
  text::StringList LBnbook;  // the lines of the data file being built
  ui::Panel Pindex{this, u"Pindex"};
  ui::Label Lmaxindexnum{&Pindex, u"Lmaxindexnum"};
  ui::Edit EindexPub{&Pindex, u"EindexPub"};
  ui::Label LindexPubCaption{&Pindex, u"LindexPubCaption"};
  ui::Label Lindexexp{&Pindex, u"Lindexexp"};
  ui::ProgressBar PBindex{&Pindex, u"PBindex"};
  ui::Label Ldtcount{&Pindex, u"Ldtcount"};
  ui::MenuItem *WEBV42 = nullptr;
  bool Walking() const { return walk_.running; }

  ui::MenuItem *N5 = nullptr, *N21 = nullptr, *N27 = nullptr, *N2 = nullptr, *N24 = nullptr, *N28 = nullptr,
               *N40 = nullptr;
  std::vector<ui::MenuItem*> sortItems;

 private:
  void BuildSelectionArea();
  void BuildList();
  void BuildModePanel();
  void BuildMenus();
  void ShowHitCount(int n) { Lhitnum.SetCaption(text::IntToText(n)); }
  void NumberEnter(ui::Edit& edit, bool last);
  void DateEnter(ui::Edit& edit, bool last);
  void ModeChanged();

  CatalogueState state_;
  CatalogueMode mode_;
  // A print of each layout while it waits for the office (BprintClick).
  bool printingSimple_ = false, printingDetailed_ = false;
  bool showingMode_ = false;
  std::vector<bool> marks_;
  int filledRows_ = 0;
  runtime::PanelDrag modeDrag_;
  WebWalkState walk_;  // the web data walk of the panel Pindex
  std::u16string webFolder_;  // where the last web publication file was saved
};

// The help pages, opened on one page by the menu.
class THelpDialog : public ui::Form {
 public:
  explicit THelpDialog(ui::Application& app);
  void ShowPage(std::u16string_view caption);

  ui::PageControl PChelp{this, u"PChelp"};
  ui::TabSheet TSextract{&PChelp, u"TSextract"};
  ui::Memo Mextract{&TSextract, u"Mextract"};
  ui::TabSheet TSweb{&PChelp, u"TSweb"};
  ui::Memo Mweb{&TSweb, u"Mweb"};
  ui::BitButton BBclose{this, u"BBclose"};
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace catalogue::siryou
