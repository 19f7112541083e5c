// The lending statistics check panel of the V4 converter's window: the
// largest kept value of each of the ten kinds, a limit box per kind, and
// per part a recount link and a reset button. Only the controls and their
// texts, bounds and hints; the form wires the handlers.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "convert/v4/statistics.h"
#include "platform/ui/controls.h"

namespace convert::v4 {

class StatisticsPanel {
 public:
  explicit StatisticsPanel(ui::Container* form);
  // Hidden, over the step panels at `top`.
  void LayOut(int top);

  // The value label and limit box of each kind, in row order.
  ui::Label& Value(StatisticsKind k) { return *values_[static_cast<size_t>(k)]; }
  ui::ComboBox& Limit(StatisticsKind k) { return *limits_[static_cast<size_t>(k)]; }
  // The kinds of a part (1..4).
  static std::vector<StatisticsKind> KindsOf(int32_t part);

  ui::Panel Pkasikekka;
  ui::Label Lkasikekkahead{&Pkasikekka, u"Lkasikekkahead"};
  ui::Label Lkasikekkanote{&Pkasikekka, u"Lkasikekkanote"};
  ui::Label LclosePktoukei{&Pkasikekka, u"LclosePktoukei"};
  ui::Label Lkasibook{&Pkasikekka, u"Lkasibook"};
  ui::Button BresetKT1{&Pkasikekka, u"BresetKT1"};
  ui::Label Lkasidaynum{&Pkasikekka, u"Lkasidaynum"};
  ui::Button BresetKT2{&Pkasikekka, u"BresetKT2"};
  ui::Label LkasikozinN{&Pkasikekka, u"LkasikozinN"};
  ui::Button BresetKT3{&Pkasikekka, u"BresetKT3"};
  ui::Label LkasikozinZ{&Pkasikekka, u"LkasikozinZ"};
  ui::Button BresetKT4{&Pkasikekka, u"BresetKT4"};
  ui::Label Lttk_max{&Pkasikekka, u"Lttk_max"};
  ui::ComboBox CBoverttk{&Pkasikekka, u"CBoverttk"};
  ui::Label Lktk_max{&Pkasikekka, u"Lktk_max"};
  ui::ComboBox CBoverktkE{&Pkasikekka, u"CBoverktkE"};
  ui::Label Lktk_max2{&Pkasikekka, u"Lktk_max2"};
  ui::ComboBox CBoverktkT{&Pkasikekka, u"CBoverktkT"};
  ui::Label Lktk_max3{&Pkasikekka, u"Lktk_max3"};
  ui::ComboBox CBoverktkS{&Pkasikekka, u"CBoverktkS"};
  ui::Label LkozinNE_max{&Pkasikekka, u"LkozinNE_max"};
  ui::ComboBox CBkozinNE{&Pkasikekka, u"CBkozinNE"};
  ui::Label LkozinNT_max{&Pkasikekka, u"LkozinNT_max"};
  ui::ComboBox CBkozinNT{&Pkasikekka, u"CBkozinNT"};
  ui::Label LkozinNS_max{&Pkasikekka, u"LkozinNS_max"};
  ui::ComboBox CBkozinNS{&Pkasikekka, u"CBkozinNS"};
  ui::Label LkozinZE_max{&Pkasikekka, u"LkozinZE_max"};
  ui::ComboBox CBkozinZE{&Pkasikekka, u"CBkozinZE"};
  ui::Label LkozinZT_max{&Pkasikekka, u"LkozinZT_max"};
  ui::ComboBox CBkozinZT{&Pkasikekka, u"CBkozinZT"};
  ui::Label LkozinZS_max{&Pkasikekka, u"LkozinZS_max"};
  ui::ComboBox CBkozinZS{&Pkasikekka, u"CBkozinZS"};
  // The rows' captions, usual ranges and descriptions, and the notes.
  std::vector<std::unique_ptr<ui::Label>> texts;

 private:
  std::array<ui::Label*, kStatisticsKinds> values_;
  std::array<ui::ComboBox*, kStatisticsKinds> limits_;
};

// The leading decimal number of a limit box's text, 0 for none (as for
// "設定なし").
int32_t LimitOf(std::u16string_view text);

}  // namespace convert::v4
