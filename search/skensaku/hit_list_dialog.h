// The hit list dialog TItiranDialog ("書誌検索・検索一覧"): the listed hits as a
// grid of their record fields, sorted by a clicked heading, written to a CSV
// file or the spreadsheet's print data; a clicked row opens its detail.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/resize_kit.h"
#include "runtime/frame/window_state.h"
#include "search/skensaku/record_detail.h"

namespace search::skensaku {

class TMainForm;
class TSyousaiDialog;

// The grid's design widths and the base widths of its end-of-resize rule
// (columns 12 to 14 keep their design widths as base).
// The number, title and year columns give the registration number's and
// the class number's headings room beside the next one (the sum of the
// columns in view is the design's).
inline constexpr std::array<int, kHitColumns> kHitGridWidths = {46, 66, 217, 173, 114, 66, 57, 77,
                                                                32, 32, 89, 86, 32, 32, 32};
inline constexpr std::array<int32_t, kHitColumns> kHitGridBase = {53, 55, 227, 173, 114, 57, 62, 72,
                                                                  32, 32, 32, 32, 32, 32, 32};
inline constexpr uint32_t kEvenRowColour = 0xEDFEFD;  // red 237, green 254, blue 253

class TItiranDialog : public ui::Form {
 public:
  explicit TItiranDialog(ui::Application& app);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void FormGesture(int id, bool& handled) override;
  void ResizeKit1ExitResize(double fx, double fy);

  // Fills the grid from the search window's LBitiran, from row `start`: 0.
  int FillHitList(int start);
  void SortHitGrid(int column);
  // The grid's rows as cells.
  std::vector<HitRow> Rows() const;
  ui::CellStyle SGitiranDrawCell(int col, int row) const;
  void SGitiranClick();
  // 0 written, -1 not.
  int WriteHitListFile(int mode, std::u16string_view path);
  void BfileClick();
  void BprintClick();
  void BupClick();
  void BdownClick();

  ui::Label Ltitle{this, u"Ltitle"};
  ui::Label LkeywordCaption{this, u"LkeywordCaption"};
  ui::Label Lkeyword{this, u"Lkeyword"};
  ui::Label LhitnumCaption{this, u"LhitnumCaption"};
  ui::Label Lhitnum{this, u"Lhitnum"};
  ui::Label Lken{this, u"Lken"};
  ui::Label L0{this, u"L0"};
  ui::Label L1{this, u"L1"};
  ui::Label L2{this, u"L2"};
  ui::Label L3{this, u"L3"};
  ui::Label L4{this, u"L4"};
  ui::Label L5{this, u"L5"};
  ui::Label L6{this, u"L6"};
  ui::Label L7{this, u"L7"};
  ui::StringGrid SGitiran{this, u"SGitiran"};
  ui::Panel Psort{this, u"Psort"};
  ui::Label LsortCaption{&Psort, u"LsortCaption"};
  ui::RadioButton RBas{&Psort, u"RBas"};
  ui::RadioButton RBds{&Psort, u"RBds"};
  ui::Button Bfile{this, u"Bfile"};
  ui::Button Bprint{this, u"Bprint"};
  ui::CheckBox CBpre{this, u"CBpre"};
  ui::Button Bup{this, u"Bup"};
  ui::Button Bdown{this, u"Bdown"};
  ui::Button BBclose{this, u"BBclose"};
  ui::Image Image1{this, u"Image1"};
  ui::Image Image2{this, u"Image2"};
  ui::StatusBar StatusBar1{this, u"StatusBar1"};
  ui::ResizeKit ResizeKit1{this, u"ResizeKit1"};

 private:
  TMainForm& Main() const;
  TSyousaiDialog& Detail() const;
  void BackToProgramFolder();

  runtime::WindowStateValues window_;
  int createdWidth_ = 0, createdHeight_ = 0;
};

}  // namespace search::skensaku
