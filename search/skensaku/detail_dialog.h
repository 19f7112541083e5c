// The detail dialog TSyousaiDialog ("書誌検索・書誌詳細"): one item's record
// fields on three pages and the other schools' page of the web lookup, the
// loan panel, the number panel, the detail outputs and the hand-over to the
// discard and registration programs. The record texts the search program
// read last live here, so every path that shows a record reads through it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/string_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/records/book_loan_state.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/frame/resize_tables.h"
#include "runtime/frame/window_state.h"
#include "search/skensaku/other_schools_page.h"
#include "search/skensaku/record_detail.h"

namespace search::skensaku {

class TMainForm;

// Mbsyosi / CurrentBibText and Mlsyosi / CurrentHoldingText.
struct RecordTexts {
  runtime::RecordMemo bib, holding;
  void Clear() {
    bib.memo.clear(), bib.current.clear();
    holding.memo.clear(), holding.current.clear();
  }
};

inline constexpr int kOtherSchoolsRows = 1000, kOtherSchoolsColumns = 10;

class TSyousaiDialog : public ui::Form {
 public:
  explicit TSyousaiDialog(ui::Application& app);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;
  void ResizeKit1ExitResize(double fx, double fy);

  // 1 while opened for a typed registration number, else 0.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Record reading and showing.
  RecordTexts& Texts() { return texts_; }
  // ReadBibRecord / ReadHoldingRecord with the search's variant options.
  int ReadBib(int32_t r);
  int ReadHolding(int32_t r);
  void ClearRecordDetail();
  // Fills the fields from Mbsyosi (0, -1 when it holds no item).
  int ShowBasicRecord();
  // Fills the holdings fields from CurrentHoldingText (mode 0).
  int ShowLocalRecord();
  // The loan state of r into CBkasidasi and Lhenkigen: LoanFlag, or -1
  // missing, -2 cannot open, -3 short read.
  int ReadLoanState(int32_t r);
  // Fills the dialog with record r and shows it modally.
  void ShowRecordDetail(int32_t r, std::u16string_view keyword);
  void ShowByRegistrationNumber();
  void EmptyOpenBooks();

  // Handlers.
  void PCbaseChange();
  void LbangouresetClick();
  void BBbangoucloseClick();
  void BsmallClick();
  void BfileClick();
  void BprintClick();
  void LdownmacroClick();
  void BdelsyosiClick();
  void BhenkouClick();
  void Btenkyo1Click();
  void Btenkyo2Click();
  void Btenkyo3Click();
  void BaozoraSClick();
  void CBaozoraClick();
  void EpassKeyPress(char16_t& key);

  // Outputs: 0 written, -1 not.
  void PrepareOutputTexts();
  int WriteDetailFile(int mode, std::u16string_view path);

  // The web lookup's mode (other schools' page shown, local-record controls
  // hidden) and the other schools' grid.
  void SetDetailWebMode(bool on);
  bool DetailWebMode() const { return webMode_; }
  void ClearOtherSchoolsGrid();
  // The page's region choice, labels and school directory once the
  // sharing lists are loaded (the search window's first ISBN mode).
  void ShowSharingLists();
  // "WebCatにアクセス": the book service's page of the ISBN field.
  void BniiClick();
  OtherSchoolsPage& WebPage() { return *webPage_; }

  // Work values of the dialog.
  const std::u16string& MasterPassword() const { return masterPassword_; }
  const runtime::BookLoanState& CurrentLoanState() const { return currentLoanState_; }
  const LocalRecordFields& LocalValues() const { return local_; }
  const std::vector<std::u16string>& OpenBookList() const { return LBaozora; }

  // The heading and the top.
  ui::Label Lheading{this, u"Lheading"};
  ui::Label Label2{this, u"Label2"};
  ui::Label Lznum{this, u"Lznum"};
  ui::Label LkeywordCaption{this, u"LkeywordCaption"};
  ui::Label Lkeyword{this, u"Lkeyword"};
  ui::Panel Pzyoseki{this, u"Pzyoseki"};
  ui::Label Lzyoseki{&Pzyoseki, u"Lzyoseki"};
  ui::Label LsentoryCaption{this, u"LsentoryCaption"};
  ui::Label Lsentory{this, u"Lsentory"};
  ui::Label Ltoday{this, u"Ltoday"};

  ui::PageControl PCbase{this, u"PCbase"};
  ui::TabSheet TSkihon{&PCbase, u"TSkihon"};
  ui::TabSheet TSkihon2{&PCbase, u"TSkihon2"};
  ui::TabSheet TSkobetu{&PCbase, u"TSkobetu"};
  ui::TabSheet TSweb{&PCbase, u"TSweb"};

  // Page 1.
  ui::Edit EbookN{&TSkihon, u"EbookN"};
  ui::Edit EbookY{&TSkihon, u"EbookY"};
  ui::Edit EwriterN{&TSkihon, u"EwriterN"};
  ui::Edit EwriterY{&TSkihon, u"EwriterY"};
  ui::Edit EsrN{&TSkihon, u"EsrN"};
  ui::Edit EsrY{&TSkihon, u"EsrY"};
  ui::Edit EpubN{&TSkihon, u"EpubN"};
  ui::Edit EpubY{&TSkihon, u"EpubY"};
  ui::Edit Eteika{&TSkihon, u"Eteika"};
  ui::Edit Epage{&TSkihon, u"Epage"};
  ui::Edit Esize{&TSkihon, u"Esize"};
  ui::Edit Ehanb{&TSkihon, u"Ehanb"};
  ui::Edit Eisbn{&TSkihon, u"Eisbn"};
  ui::Edit Ebunrui{&TSkihon, u"Ebunrui"};
  ui::Edit Ezenkoku{&TSkihon, u"Ezenkoku"};
  ui::Edit EsyosiID{&TSkihon, u"EsyosiID"};
  ui::Button Bdelsyosi{&TSkihon, u"Bdelsyosi"};
  ui::Button Bhenkou{&TSkihon, u"Bhenkou"};
  ui::Label LzyosekiCaption{&TSkihon, u"LzyosekiCaption"};
  ui::ComboBox CBzyoseki{&TSkihon, u"CBzyoseki"};
  ui::Button Bnii{&TSkihon, u"Bnii"};
  ui::Button Btenkyo1{&TSkihon, u"Btenkyo1"};
  ui::Panel Paozora{&TSkihon, u"Paozora"};
  ui::Label LaozoraCaption{&Paozora, u"LaozoraCaption"};
  ui::ComboBox CBaozora{&Paozora, u"CBaozora"};
  ui::Button BaozoraS{&Paozora, u"BaozoraS"};

  // Page 2.
  ui::Edit Ebook2N{&TSkihon2, u"Ebook2N"};
  ui::Edit Ebook2Y{&TSkihon2, u"Ebook2Y"};
  ui::Edit Ewriter2N{&TSkihon2, u"Ewriter2N"};
  ui::Edit Ewriter2Y{&TSkihon2, u"Ewriter2Y"};
  ui::Edit Egensyo{&TSkihon2, u"Egensyo"};
  ui::Edit EkenmeiN{&TSkihon2, u"EkenmeiN"};
  ui::Edit EkenmeiY{&TSkihon2, u"EkenmeiY"};
  ui::Memo Mtyuuki{&TSkihon2, u"Mtyuuki"};
  ui::Memo Mnaiyou{&TSkihon2, u"Mnaiyou"};
  ui::Memo Msyuuroku{&TSkihon2, u"Msyuuroku"};
  ui::Memo Mtyosya{&TSkihon2, u"Mtyosya"};
  ui::Button Btenkyo2{&TSkihon2, u"Btenkyo2"};
  ui::Button Btenkyo3{&TSkihon2, u"Btenkyo3"};

  // Page 3 and its loan panel.
  ui::ComboBox CBmise{&TSkobetu, u"CBmise"};
  ui::Edit Ekprice{&TSkobetu, u"Ekprice"};
  ui::Edit Eszei{&TSkobetu, u"Eszei"};
  ui::Edit Ezprice{&TSkobetu, u"Ezprice"};
  ui::Edit Ewari{&TSkobetu, u"Ewari"};
  ui::ComboBox CBbetu{&TSkobetu, u"CBbetu"};
  ui::ComboBox CBtana{&TSkobetu, u"CBtana"};
  ui::Edit Egenbo{&TSkobetu, u"Egenbo"};
  ui::ComboBox CBsyubetu{&TSkobetu, u"CBsyubetu"};
  ui::ComboBox CBhimoku{&TSkobetu, u"CBhimoku"};
  ui::Edit Eukey{&TSkobetu, u"Eukey"};
  ui::ComboBox CBkyouka{&TSkobetu, u"CBkyouka"};
  ui::ComboBox CBkinka{&TSkobetu, u"CBkinka"};
  ui::ComboBox CBsiryou{&TSkobetu, u"CBsiryou"};
  ui::Edit Etosyo{&TSkobetu, u"Etosyo"};
  ui::Edit Ebunrui2{&TSkobetu, u"Ebunrui2"};
  ui::ComboBox CBhukuref{&TSkobetu, u"CBhukuref"};
  ui::ComboBox CBhukuhon{&TSkobetu, u"CBhukuhon"};
  ui::Panel Pweb{&TSkobetu, u"Pweb"};
  ui::ComboBox CBweb{&Pweb, u"CBweb"};
  ui::Panel Pkasidasi{&TSkobetu, u"Pkasidasi"};
  ui::ComboBox CBkasidasi{&Pkasidasi, u"CBkasidasi"};
  ui::Label Lhenkigen{&Pkasidasi, u"Lhenkigen"};
  ui::Edit Epass{&Pkasidasi, u"Epass"};
  ui::Label Lkasiinfo{&Pkasidasi, u"Lkasiinfo"};

  // Page 4: the other schools' holdings (SGdata columns 6 to 9 hold the
  // school directory and lie beyond the visible width).
  ui::Label LtiikiCaption{&TSweb, u"LtiikiCaption"};
  ui::ComboBox CBtiiki{&TSweb, u"CBtiiki"};
  ui::Label LsyozouCaption{&TSweb, u"LsyozouCaption"};
  ui::StringGrid SGdata{&TSweb, u"SGdata"};

  // The bottom row.
  ui::Button Bfile{this, u"Bfile"};
  ui::Button Bprint{this, u"Bprint"};
  ui::CheckBox CBpre{this, u"CBpre"};
  ui::Label Ldownmacro{this, u"Ldownmacro"};
  ui::Button BBclose{this, u"BBclose"};

  // The number panel.
  // The number panel's minimise button: on the form, in the free end of the
  // tab row right above the panel, where the panel (on the form, over the
  // pages) does not cover it.
  ui::Button Bsmall{this, u"Bsmall"};
  ui::Panel Pbangou{this, u"Pbangou"};
  ui::Label Lbangouexp{&Pbangou, u"Lbangouexp"};
  ui::Label LbangouCaption{&Pbangou, u"LbangouCaption"};
  ui::Edit Etourokubangou{&Pbangou, u"Etourokubangou"};
  ui::Button Bbangouenter{&Pbangou, u"Bbangouenter"};
  ui::Label Lbangoureset{&Pbangou, u"Lbangoureset"};
  ui::Button BBbangouclose{&Pbangou, u"BBbangouclose"};

  ui::Image Image1{this, u"Image1"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

  // Hidden work lists.
  std::vector<std::u16string> LBaozora;

 private:
  TMainForm& Main() const;
  void BuildTop();
  void BuildBasicPages();
  void BuildLocalPage();
  void BuildWebPage();
  void BuildBottom();
  void BuildNumberPanel();
  // On entering the other schools' page.
  void SearchOtherSchools();
  void OpenAuthorityLookup(std::u16string_view name);
  void LoadOpenBookList();
  void FindOpenBooks(std::u16string_view title);
  void ShowBorrowerInfo(std::u16string_view userId);
  void MovePage(int step);
  // Sets the directory back to the program folder (Lsyspath).
  void BackToProgramFolder();

  // The caption labels of the fields.
  ui::Label& AddCaption(ui::Container* parent, std::u16string name);
  std::vector<std::unique_ptr<ui::Label>> captions_;

  std::unique_ptr<OtherSchoolsPage> webPage_;
  RecordTexts texts_;
  LocalRecordFields local_;
  runtime::BookLoanState currentLoanState_;
  std::u16string masterPassword_;
  runtime::WindowStateValues window_;
  runtime::PanelDrag drag_;
  int createdWidth_ = 0, createdHeight_ = 0;
  bool webMode_ = false;
  int tag_ = 0;
};

}  // namespace search::skensaku
