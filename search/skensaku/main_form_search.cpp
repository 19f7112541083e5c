// The search window's full-text search and the classification panel: the
// handlers read the controls and hand plain values to full_text_search.h.
#include "platform/text/c_number.h"
#include "search/skensaku/full_text_search.h"
#include "search/skensaku/main_form.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

}  // namespace

int TMainForm::FullTextSearch(std::u16string_view phrase, bool edited) {
  const int k = TakeSearchKeys(phrase, edited);
  if (k == 0) return -1;
  ui::BusyCursor busy(App());
  CatalogueScan scan;
  scan.highestBlock = state_.HighestBlockIndex;
  scan.holdings = Box(kKeyHoldings, kFullTextMode).Checked();
  scan.filter = CurrentPublicationFilter();
  scan.maxHits = state_.MaxHits;
  scan.variants = state_.options.UseVariantDictionary ? &dictionaries_.keys : nullptr;
  LBitiran.ClearItems();
  hits_.Clear();
  PBzenbun.SetMin(0);
  PBzenbun.SetMax(state_.HighestBlockIndex + 1);
  PBzenbun.SetPosition(0);
  PBzenbun.SetVisible(true);
  // The scan holds the window; only the bar is drawn again after each block.
  scan.blockDone = [this] {
    PBzenbun.SetPosition(PBzenbun.Position() + 1);
    PBzenbun.Repaint();
  };
  const int found = FullTextScan(scan, LBkeylist.Items(), k, hits_);
  PBzenbun.SetVisible(false);
  return found;
}

int TMainForm::ClassNumberSearch() {
  ui::BusyCursor busy(App());
  // The key always comes from Ebunrui, also after a keyword search's key
  // list was edited.
  LBkeylist.ClearItems();
  const std::u16string key = NormaliseClassSearchKey(Ebunrui.Text());
  if (key.empty()) return -1;
  LBkeylist.AddItem(key);
  CatalogueScan scan;
  scan.highestBlock = state_.HighestBlockIndex;
  scan.holdings = Box(kKeyHoldings, kFullTextMode).Checked();
  scan.filter = CurrentPublicationFilter();
  scan.maxHits = state_.MaxHits;
  hits_.Clear();
  LBitiran.ClearItems();
  PBbunrui.SetMin(0);
  PBbunrui.SetMax(state_.LBzflaglist.Count());
  PBbunrui.SetPosition(0);
  PBbunrui.SetVisible(true);
  scan.blockDone = [this] {
    PBbunrui.SetPosition(PBbunrui.Position() + 1);
    PBbunrui.Repaint();
  };
  std::vector<std::u16string> rows;
  const int listed = ClassScan(scan, key, hits_, rows);
  PBbunrui.SetPosition(PBbunrui.Max());
  PBbunrui.SetVisible(false);
  LBitiran.SetItems(std::move(rows));
  return listed;
}

void TMainForm::RunClassSearch() {
  Psecond.SetVisible(false);
  CBsort.SetEnabled(true);
  selectedNumber_ = 0;
  LBmemo.clear();
  LBkeylist.ClearItems();
  // The key list is the classification key now; nothing is left to search again.
  Bsaikensaku.SetVisible(false);
  const int result = ClassNumberSearch();
  Lhitnum.SetCaption(result <= 0 ? u"0" : text::IntToText(result));
  CBsort.SetItemIndex(kOrderByRate);
  if (result <= 0) {
    App().ShowMessage(u"一致するデータは見つかりません！");
  } else if (result == 1) {
    const int32_t number = RowRegistrationNumber(LBitiran.Item(0), kOrderByRate);
    if (number >= 0) ShowRecordDetail(number);
  } else if (result > 10) {
    Psecond.SetVisible(true);
    Ekeyword2.SetText(u"");
    Ekeyword2.SetFocus();
  }
  if (result >= 2) LBmemo = LBitiran.Items().Lines();
}

void TMainForm::N40Click() {
  if (Pbunrui.Visible()) {
    BBbangoucloseClick();
    return;
  }
  if (ui::Control* isbn = FindControl(u"Pisbn")) isbn->SetVisible(false);
  Lsetumei3.SetVisible(true);
  Lsetumei2.SetVisible(false);
  Pbunrui.SetVisible(true);
  Ebunrui.SetText(u"");
  Ebunrui.SetFocus();
}

void TMainForm::BBbangoucloseClick() {
  Lsetumei2.SetVisible(true);
  Lsetumei3.SetVisible(false);
  Pbunrui.SetVisible(false);
  // Then the search starts afresh, as "再入力" does.
  BagainClick();
}

void TMainForm::LbangouresetClick() {
  LBitiran.ClearItems();
  Lhitnum.SetCaption(u"0");
  Psecond.SetVisible(false);
  LBkeylist.ClearItems();
  Ebunrui.SetText(u"");
  Ebunrui.SetFocus();
}

}  // namespace search::skensaku
