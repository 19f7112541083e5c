// The new-arrivals dialog TNbookDialog: the list grid with its sort, marks
// and deletions, the add panel (by number or by index lookup) and the
// import panel of the earlier version's list. The list rules are in
// new_arrivals.h and index_lookup.h; the handlers read controls and draw.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/siryou/new_arrivals.h"
#include "platform/text/search.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/window_state.h"

namespace catalogue::siryou {

// Read in FormCreate and written in FormCloseQuery; both must name the same file for the placement
// to come back.
inline constexpr std::u16string_view kNewArrivalWindowFile = u"bxz_siryou_4.txt";
// The same text as item 3 of the sort box, the order each fresh load starts with.
inline constexpr std::u16string_view kInitialSortItem = u"受入年月日・新しい順";

// Keeps the list in three stages: as loaded, as sorted, and as edited in the grid. Each stage is
// rebuilt from the one before it, never the other way, until a save writes the grid to the file
// and loads it again.
class TNbookDialog : public ui::Form {
 public:
  explicit TNbookDialog(ui::Application& app);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;

  // The list.
  void LoadAndShow(int mode);
  void ShowSorted();
  void DrawGrid();
  void CBsortChange();
  void SGnbookClick();
  void BdelselClick();
  void BdelallClick();
  void BdelDupriClick();
  void BdelOverNumClick();
  void LdelcanClick();
  void BsavenbookClick();
  // Ten rows up, stopping at the top: from row 7 it goes to 0, not to -3.
  void BupClick() { SGnbook.SetTopRow(std::max(SGnbook.TopRow() - 10, 0)); }
  void BdownClick() { SGnbook.SetTopRow(SGnbook.TopRow() + 10); }
  // With nothing chosen the box gives a negative index; 3, newest acceptance first, stands in, so
  // the sort gets a valid mode.
  int Mode() const { return CBsort.ItemIndex() < 0 ? 3 : CBsort.ItemIndex(); }
  // The grid with its unsaved edits. It is a reference to the member, so later edits and loads
  // show through it.
  const NewArrivalGrid& Grid() const { return grid_; }
  // The list as loaded (LBnbook), which the web publication reads too.
  const LoadedNewArrivals& Loaded() const { return loaded_; }

  // The add panel.
  void EznumEnter();
  void EkensakukeyEnter();
  void TakeCandidates(bool all);
  void LkensakudataresetClick();

  // The import panel.
  void BconvertfileClick();
  void BconvertexeClick();
  void BconvertcanClick();

  ui::Label LnbooknumCaption{this, u"LnbooknumCaption"};
  ui::Label Lnbooknum{this, u"Lnbooknum"};
  ui::ComboBox CBsort{this, u"CBsort"};
  ui::Label Ltuika{this, u"Ltuika"};
  ui::Label Lconvert{this, u"Lconvert"};
  // Made in the constructor, one for each heading text. The pointers keep a label at its address
  // while the vector grows.
  std::vector<std::unique_ptr<ui::Label>> headings;
  ui::StringGrid SGnbook{this, u"SGnbook"};
  ui::Button Bup{this, u"Bup"};
  ui::Button Bdown{this, u"Bdown"};
  ui::Button Bdelsel{this, u"Bdelsel"};
  ui::Button Bdelall{this, u"Bdelall"};
  ui::Button BdelDupri{this, u"BdelDupri"};
  ui::ComboBox CBnbooknum{this, u"CBnbooknum"};
  ui::Button BdelOverNum{this, u"BdelOverNum"};
  ui::Button Bsavenbook{this, u"Bsavenbook"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::Label Lnote1{this, u"Lnote1"};
  ui::Label Lnote2{this, u"Lnote2"};
  ui::Label Ldelcan{this, u"Ldelcan"};
  ui::Panel Pnbookload{this, u"Pnbookload"};
  // The add panel.
  ui::Panel Pzkensaku{this, u"Pzkensaku"};
  // The panel's controls take its address, so the panel has to be declared before them: members
  // are built in this order and destroyed in reverse.
  ui::Label LzkensakuCaption{&Pzkensaku, u"LzkensakuCaption"};
  ui::Label LznumCaption{&Pzkensaku, u"LznumCaption"};
  ui::Edit Eznum{&Pzkensaku, u"Eznum"};
  ui::Button Bznumreset{&Pzkensaku, u"Bznumreset"};
  ui::Label LkensakukeyCaption{&Pzkensaku, u"LkensakukeyCaption"};
  ui::Edit Ekensakukey{&Pzkensaku, u"Ekensakukey"};
  ui::Button Bkensakureset{&Pzkensaku, u"Bkensakureset"};
  ui::Label LkensakuHint{&Pzkensaku, u"LkensakuHint"};
  ui::ListBox LBkensakudata{&Pzkensaku, u"LBkensakudata"};
  ui::Button Bznumtuika{&Pzkensaku, u"Bznumtuika"};
  ui::Button BselkensakuADD{&Pzkensaku, u"BselkensakuADD"};
  ui::Label Lresetall{&Pzkensaku, u"Lresetall"};
  ui::Label Lkensakudatareset{&Pzkensaku, u"Lkensakudatareset"};
  ui::Label LzkensakuNote{&Pzkensaku, u"LzkensakuNote"};
  ui::Label Lzkenclose{&Pzkensaku, u"Lzkenclose"};
  // The import panel.
  ui::Panel Pconvert{this, u"Pconvert"};
  ui::Label LconvertCaption{&Pconvert, u"LconvertCaption"};
  ui::Button Bconvertfile{&Pconvert, u"Bconvertfile"};
  ui::Edit Econvertfile{&Pconvert, u"Econvertfile"};
  ui::Button Bconvertexe{&Pconvert, u"Bconvertexe"};
  ui::Button Bconvertcan{&Pconvert, u"Bconvertcan"};
  ui::Label LconvertText{&Pconvert, u"LconvertText"};
  ui::Label Label13{&Pconvert, u"Label13"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

 private:
  // Called after each edit of rows or order. Marking a row is not such an edit.
  void Changed() { Bsavenbook.SetEnabled(true); }
  // The caption is more than display: FormActivate reads it to decide whether to load again.
  void ShowCount(int n) { Lnbooknum.SetCaption(text::IntToText(n)); }

  // The state of the file that a save is compared with. Edits leave it alone; only a load replaces
  // it.
  LoadedNewArrivals loaded_;
  // The source of the undo: replaced by a sort or a load, untouched by deletions and additions.
  text::StringList sorted_;
  // What a save writes. Empty until the first activation, so handlers test its size before using a
  // row.
  NewArrivalGrid grid_;
  runtime::WindowStateValues window_;
  // Set in FormCreate and used as the size the shrink gesture is given.
  int createdWidth_ = 0, createdHeight_ = 0;
  std::vector<int32_t> designColumns_;  // the base of the grid's rescaling
  // Set when a save was refused as stale, so the next activation loads even though a count is
  // shown.
  bool reloadOnActivate_ = false;
};

}  // namespace catalogue::siryou
