// The main form of bx41skensaku and the dialogs it creates at start: the
// search window's shell (start-up, activation, close), the settings panel
// Pkensakumode and the option boxes with their mirror menu items. The
// handlers read controls and hand plain values to search_options.h.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "runtime/frame/menu_form.h"
#include "runtime/frame/resize_tables.h"
#include "search/skensaku/detail_dialog.h"
#include "search/skensaku/hit_list_dialog.h"
#include "search/skensaku/dictionary_edits.h"
#include "search/skensaku/hit_order.h"
#include "search/skensaku/index_search.h"
#include "search/skensaku/isbn_lookup.h"
#include "search/skensaku/option_controls.h"
#include "search/skensaku/search_keys.h"
#include "search/skensaku/search_options.h"
#include "search/skensaku/search_state.h"
#include "search/skensaku/sharing_lists.h"

namespace search::skensaku {

// Holds the search window as one object: its controls, the state the handlers share and the
// handlers themselves. Control events call the handler methods, which work on the shared members
// below: options and flags in state_, the word lists in dictionaries_ and the results in hits_.
// Words recorded by hand go into both dictionaries_ and edits_, and edits_ is written out when the
// program closes or hands over to the index builder. The private Build methods create and wire the
// controls, so a handler that uses menu pointers or table-made boxes relies on them having run
// first.
class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  // Hands out the form's own state, not a copy, so a change made through this reference is seen by
  // the handlers at once. The reference is good only as long as the form exists.
  SearchState& State() { return state_; }
  const SearchState& State() const { return state_; }

  // Start-up steps inside the skeleton's prefix, then the program's own.
  void StartStep(StartHook hook) override;
  void OwnStartUp() override;
  // A window can be activated many times in a run, so one-time work reached from here needs a flag
  // of its own, as OfferSynonymTree has in synonymOffered_.
  void FormActivate() override;
  void N5Click() { Close(); }

  // Start-up.
  void CreateDataFolders();
  void LoadSearchOptions();
  // Part of every search start and of the panel's close.
  void CollectSearchOptions();
  int SaveSearchOptions();
  void ShowSearchModeCaption();

  // Handlers of the option controls.
  void RBindexClick() { ChooseMode(true); }
  void RBzenbunClick() { ChooseMode(false); }
  void CBkidoumodeClick();
  void N30Click();
  void N32Click();
  void CBmaxhitnumClick();
  void MaxHitMenuClick(int item);
  void CBittidoClick();
  void MatchRateMenuClick(int item);
  void Label17Click();  // also N60
  void PskmodecloseClick();
  void BsavemodeClick();
  void N21Click();
  void PresetClick(const Preset& preset);

  // The keyword search.
  void LoadSearchDictionaries();
  void SearchMain();
  int TakeSearchKeys(std::u16string_view phrase, bool edited);
  PublicationFilter CurrentPublicationFilter() const;
  int RunIndexSearch(std::u16string_view phrase, bool edited);
  void OrderHits();
  void ShowRecordDetail(int32_t number);
  // The hit list and the detail (hit_list_dialog.cpp, detail_dialog.cpp).
  void BitiranClick();
  void LBitiranClick();
  void N2Click();
  void AddToHistory(std::u16string_view text);
  // Only copies the chosen history entry into the keyword box. No search starts here, so the user
  // can still change the text.
  void CBrirekiClick() { Ekeyword.SetText(CBrireki.Text()); }
  void BagainClick();
  void LBkeylistClick();
  void BkeydelClick();
  void BsaikensakuClick();
  void RunSecondSearch();
  void RestoreHitList();
  void BsecondcanClick();
  void BpubncanClick();
  void BpubycanClick();
  void BupClick();
  void BdownClick();
  // The full-text and classification searches (main_form_search.cpp).
  int FullTextSearch(std::u16string_view phrase, bool edited);
  int ClassNumberSearch();
  // Reached both from the Enter key in Ebunrui and from the Bbunruienter button, so a check needed
  // before the search belongs in here and not in one of the two handlers.
  void RunClassSearch();
  void N40Click();
  void BBbangoucloseClick();
  void LbangouresetClick();

  // Key editing, the dictionaries at the close, the synonym tree, the menu
  // commands and gestures (main_form_menus.cpp).
  void BkeyeditClick();
  void BkeyeditkiokuClick();
  void OwnCloseQuery(bool& canClose) override;
  // Called from OwnCloseQuery and, before the hand-over, from N10Click. The first call resets the
  // changed flags, so a second call in the same close asks nothing unless another word was
  // recorded in between.
  void AskToSaveDictionaries();
  void OfferSynonymTree();
  void N8Click();
  void N10Click();
  void BcallZisyoClick();
  void BimemodeClick();
  void N6Click();
  void PzisyoexpClick();
  void N26Click();
  void N27Click();
  // Toggles the change notes: a second click on the menu item hides them again, while the link
  // inside the panel can only hide them.
  void N58Click() { Pkousinrireki.SetVisible(!Pkousinrireki.Visible()); }
  void LclosePrirekiClick() { Pkousinrireki.SetVisible(false); }
  void FormGesture(int id, bool& handled) override;
  const DictionaryEdits& Edits() const { return edits_; }

  const HitLists& Hits() const { return hits_; }
  SearchDictionaries& Dictionaries() { return dictionaries_; }
  int32_t SelectedNumber() const { return selectedNumber_; }

  // The ISBN mode and the lookup on the web (isbn_mode.cpp).
  void ISBN1Click();
  void BitBtn1Click();
  void LisbnresetClick();
  void BisbnenterClick() { StartIsbnLookup(); }
  void StartIsbnLookup();
  int LookupIsbnOnWeb();
  const BookLookupResult& LastLookup() const { return lookup_; }
  // The group's sharing values and lists, loaded at the first ISBN mode.
  SharingState& Sharing() { return *sharing_; }

  // The box of a key and mode (see option_controls.h), and its mirror.
  ui::CheckBox& Box(int key, int mode);
  // Returns a pointer because a box may have no mirror item. Callers must test it for null, as
  // OfferSynonymTree does, whereas Box returns a reference and leaves no room for a missing box.
  ui::MenuItem* Mirror(int key, int mode);
  BoxStates Boxes() const;

  // Search window.
  ui::Edit Ekeyword{this, u"Ekeyword"};
  ui::Label Label17{this, u"Label17"};
  ui::RadioButton RBindex{this, u"RBindex"};
  ui::RadioButton RBzenbun{this, u"RBzenbun"};
  ui::Label Lmaxhit{this, u"Lmaxhit"};
  ui::Label Littido{this, u"Littido"};
  ui::Label Lkenmode{this, u"Lkenmode"};
  ui::Label Lsetumei1{this, u"Lsetumei1"};
  ui::Label Lsetumei2{this, u"Lsetumei2"};
  ui::Label Llastzn{this, u"Llastzn"};
  ui::Label Lhaita{this, u"Lhaita"};
  ui::Label Lschlnum{this, u"Lschlnum"};
  ui::Label Lusername{this, u"Lusername"};
  ui::Label Lweb{this, u"Lweb"};
  ui::ComboBox CBsort{this, u"CBsort"};
  ui::ComboBox CBrireki{this, u"CBrireki"};
  ui::Button Bkeywordenter{this, u"Bkeywordenter"};
  ui::Button Bkensaku2{this, u"Bkensaku2"};
  ui::Button Bagain{this, u"Bagain"};
  ui::Label Lhitnum{this, u"Lhitnum"};
  ui::ListBox LBitiran{this, u"LBitiran"};
  ui::Button Bitiran{this, u"Bitiran"};
  ui::SaveDialog SDfile{this, u"SDfile"};
  ui::Button Bup{this, u"Bup"};
  ui::Button Bdown{this, u"Bdown"};
  ui::ListBox LBkeylist{this, u"LBkeylist"};
  ui::Edit Ekeyedit{this, u"Ekeyedit"};
  ui::Button Bkeydel{this, u"Bkeydel"};
  ui::Button Bkeyedit{this, u"Bkeyedit"};
  // The Tag of this button carries state: 1 makes BkeyeditkiokuClick add the word to the kana
  // words, 2 to the drop words, and 0 means there is nothing to record.
  ui::Button Bkeyeditkioku{this, u"Bkeyeditkioku"};
  ui::Button Bsaikensaku{this, u"Bsaikensaku"};
  ui::ProgressBar PBzenbun{this, u"PBzenbun"};
  // Tag 0 stands for input method on and 1 for off. Caption, Tag and the keyword box's mode have
  // to change together.
  ui::Button Bimemode{this, u"Bimemode"};
  ui::Label Lsetumei3{this, u"Lsetumei3"};
  // A panel must stay declared above the controls that take its address as their parent. Moved
  // below them, it would not yet be constructed when their constructors receive it.
  ui::Panel Pbunrui{this, u"Pbunrui"};
  ui::Label LbunruiCaption{&Pbunrui, u"LbunruiCaption"};
  ui::Edit Ebunrui{&Pbunrui, u"Ebunrui"};
  ui::Button Bbunruienter{&Pbunrui, u"Bbunruienter"};
  ui::Label Lbangoureset{&Pbunrui, u"Lbangoureset"};
  ui::Button BBbangouclose{&Pbunrui, u"BBbangouclose"};
  ui::ProgressBar PBbunrui{&Pbunrui, u"PBbunrui"};
  ui::Panel Pkousinrireki{this, u"Pkousinrireki"};
  ui::Label LkousinCaption{&Pkousinrireki, u"LkousinCaption"};
  ui::Label LkousinNote{&Pkousinrireki, u"LkousinNote"};
  ui::Memo Mrireki{&Pkousinrireki, u"Mrireki"};
  ui::Label LclosePrireki{&Pkousinrireki, u"LclosePrireki"};
  ui::Panel Psecond{this, u"Psecond"};
  ui::Edit Ekeyword2{&Psecond, u"Ekeyword2"};
  ui::Button Bkeywordenter2{&Psecond, u"Bkeywordenter2"};
  ui::Button Bsecondcan{&Psecond, u"Bsecondcan"};
  ui::Panel Ppub{this, u"Ppub"};
  ui::Label LpubNCaption{&Ppub, u"LpubNCaption"};
  ui::Edit EpubN{&Ppub, u"EpubN"};
  ui::Button Bpubncan{&Ppub, u"Bpubncan"};
  ui::Label LpubYCaption{&Ppub, u"LpubYCaption"};
  ui::Edit EpubY{&Ppub, u"EpubY"};
  ui::RadioButton RBizen{&Ppub, u"RBizen"};
  ui::RadioButton RBitti{&Ppub, u"RBitti"};
  ui::RadioButton RBikou{&Ppub, u"RBikou"};
  ui::Button Bpubycan{&Ppub, u"Bpubycan"};

  // The ISBN mode's panel.
  ui::Panel Pisbn{this, u"Pisbn"};
  ui::Label LisbnTitle{&Pisbn, u"LisbnTitle"};
  ui::Label LisbnCaption{&Pisbn, u"LisbnCaption"};
  ui::Edit Eisbn{&Pisbn, u"Eisbn"};
  ui::Label LisbnNote{&Pisbn, u"LisbnNote"};
  ui::Label Lisbnreset{&Pisbn, u"Lisbnreset"};
  ui::Button Bisbnenter{&Pisbn, u"Bisbnenter"};
  ui::Button BitBtn1{&Pisbn, u"BitBtn1"};

  // The settings panel.
  ui::Panel Pkensakumode{this, u"Pkensakumode"};
  ui::Label LmaxhitCaption{&Pkensakumode, u"LmaxhitCaption"};
  ui::ComboBox CBmaxhitnum{&Pkensakumode, u"CBmaxhitnum"};
  ui::Label LittidoCaption{&Pkensakumode, u"LittidoCaption"};
  ui::ComboBox CBittido{&Pkensakumode, u"CBittido"};
  ui::Label LkidoumodeCaption{&Pkensakumode, u"LkidoumodeCaption"};
  ui::ComboBox CBkidoumode{&Pkensakumode, u"CBkidoumode"};
  ui::Label LmodeCaption{&Pkensakumode, u"LmodeCaption"};
  ui::RadioButton RBauto2{&Pkensakumode, u"RBauto2"};
  ui::RadioButton RBzenbun2{&Pkensakumode, u"RBzenbun2"};
  // Panels nest here: this one is a child of Pkensakumode and the parent of the controls after it,
  // so the declaration order has to follow all three levels.
  ui::Panel PindexMode{&Pkensakumode, u"PindexMode"};
  ui::Label LindexMode{&PindexMode, u"LindexMode"};
  // This box and the next are plain members, unlike the ones owned through boxes_, so a loop over
  // boxes_ does not reach them.
  ui::CheckBox CBtankanzi_index{&PindexMode, u"CBtankanzi_index"};
  ui::CheckBox CBizitai_index{&PindexMode, u"CBizitai_index"};
  ui::Label Lzisyo_index{&PindexMode, u"Lzisyo_index"};
  ui::Panel PzenbunMode{&Pkensakumode, u"PzenbunMode"};
  ui::Label LzenbunMode{&PzenbunMode, u"LzenbunMode"};
  ui::Panel PisbnExtend{&Pkensakumode, u"PisbnExtend"};
  ui::Label LisbnExtend{&PisbnExtend, u"LisbnExtend"};
  ui::Button Bsavemode{&Pkensakumode, u"Bsavemode"};
  ui::Button BcallZisyo{&Pkensakumode, u"BcallZisyo"};
  ui::Label Label27{&Pkensakumode, u"Label27"};
  ui::Label Pzisyoexp{&Pkensakumode, u"Pzisyoexp"};

  // Menu items of this Part (the mirrors are made from the box table).
  ui::MenuItem* N5 = nullptr;
  ui::MenuItem* N30 = nullptr;
  ui::MenuItem* N32 = nullptr;
  ui::MenuItem* N60 = nullptr;
  ui::MenuItem* N21 = nullptr;
  ui::MenuItem* ISBN1 = nullptr;
  ui::MenuItem* N2 = nullptr;
  ui::MenuItem* N10 = nullptr;
  ui::MenuItem* N46 = nullptr;
  ui::MenuItem* N40 = nullptr;
  ui::MenuItem* N8 = nullptr;
  ui::MenuItem* N27 = nullptr;
  ui::MenuItem* N58 = nullptr;
  std::vector<ui::MenuItem*> maxHitItems;    // N22, N17, N18, N10001, N19
  std::vector<ui::MenuItem*> matchRateItems;  // N13, N14, N45, N15, N331, N23, N16

 private:
  void BuildSearchWindow();
  void BuildSettingsPanel();
  void BuildMenus();
  void BuildSearchControls();
  void BuildOwnPanels();
  // Installs the mouse handlers on the given panel. The handlers keep a reference to it, so the
  // panel must live as long as they can be called.
  void DragWith(ui::Panel& panel);
  // True means that the refusal message has already been shown and the caller must return without
  // doing its work. It has to be asked before the first step that changes something.
  bool RefusedOnReadOnly();
  void OpenManual(std::u16string_view localFile, std::u16string_view webFile);
  void BuildIsbnPanel();
  void LeaveIsbnMode();
  void SetDetailWebMode(bool on);
  void ShowListedOutcome(int listed, bool openSecond);
  void BoxChanged(size_t row);
  void WarningBoxChanged(size_t row);
  void MirrorClick(size_t row);
  void ChooseMode(bool index);
  void FocusKeyword();
  void ShowSaveResult(int rc);
  size_t RowOf(int key, int mode) const;

  SearchState state_;
  SearchDictionaries dictionaries_;
  HitLists hits_;
  std::vector<std::u16string> LBmemo;
  int32_t selectedNumber_ = 0;
  // Owns the boxes made at run time. Its order must stay that of the option table, since a row
  // number is what ties a box to its option.
  std::vector<std::unique_ptr<ui::CheckBox>> boxes_;  // parallel to OptionBoxes()
  // Plain pointers without ownership; an entry can be null, which is why Mirror may return null.
  std::vector<ui::MenuItem*> mirrors_;
  std::vector<std::unique_ptr<ui::Label>> presetLabels_;  // parallel to Presets()
  // One drag state serves every panel given to DragWith, which is enough because the mouse drags
  // one panel at a time.
  runtime::PanelDrag drag_;
  // Keeps the words added during this run apart from the full lists in dictionaries_, so that the
  // save can be given just the additions.
  DictionaryEdits edits_;
  // Goes from false to true once and is not reset by OfferSynonymTree, so answering No also holds
  // for the rest of the run.
  bool synonymOffered_ = false;
  BookLookupResult lookup_;
  // Created together with the form, so Sharing() can dereference it even before any sharing values
  // have been loaded.
  std::unique_ptr<SharingState> sharing_ = std::make_unique<SharingState>();
  bool choosingMode_ = false;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace search::skensaku
