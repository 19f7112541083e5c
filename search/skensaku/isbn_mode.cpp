// The search window's ISBN mode: the panel Pisbn, entering and leaving the
// mode (the detail dialog follows into its web mode), and the lookup of a
// typed ISBN, whose result the detail dialog shows.
#include "search/skensaku/main_form.h"

#include "search/skensaku/web_detail.h"
#include "settings/files/sharing_problem.h"

namespace search::skensaku {

namespace {

TSyousaiDialog* DetailOf(ui::Application& app) {
  return static_cast<TSyousaiDialog*>(app.FindForm(u"TSyousaiDialog"));
}

}  // namespace

void TMainForm::BuildIsbnPanel() {
  Pisbn.SetVisible(false);
  Pisbn.SetBevelOuter(ui::Bevel::kRaised);
  Pisbn.SetBounds(200, 200, 500, 150);
  Pisbn.SetHint(u"このパネルはマウスドラッグで移動できます。");
  DragWith(Pisbn);  // the same handlers as the settings and classification panels

  LisbnTitle.SetCaption(u"資料のISBN番号を指定して共有データを検索します。");
  LisbnTitle.SetBounds(12, 10, 470, 18);
  LisbnCaption.SetCaption(u"ISBN番号：");
  LisbnCaption.SetBounds(12, 44, 80, 18);
  Eisbn.SetBounds(92, 40, 220, 24);
  Eisbn.SetHint(u"ハイフンを付けないと、まれに正しい資料が検索できない場合があります。");
  Eisbn.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    StartIsbnLookup();
  };
  Bisbnenter.SetCaption(u"エンター･検索");
  Bisbnenter.SetBounds(322, 38, 120, 26);
  Bisbnenter.OnClick = [this] { BisbnenterClick(); };
  LisbnNote.SetCaption(u"ＩＳＢＮ番号は、ハイフンを省略して入力してもよい");
  LisbnNote.SetBounds(92, 70, 360, 18);
  Lisbnreset.SetCaption(u"再指定");
  Lisbnreset.SetLinkLook(true);
  Lisbnreset.SetBounds(12, 110, 60, 18);
  Lisbnreset.OnClick = [this] { LisbnresetClick(); };
  BitBtn1.SetCaption(u"このモードを終了");
  BitBtn1.SetBounds(322, 106, 160, 28);
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
}

void TMainForm::ISBN1Click() {
  if (Pisbn.Visible()) {
    LeaveIsbnMode();
    return;
  }
  // Only the page of other schools needs the group's lists: an unreachable
  // sharing server delays this first entry, never the program's start.
  if (!sharing_->started) {
    bool schoolListMissing = false;
    {
      // The panel says what it waits for before the wait (each session to
      // the server is bounded by a few seconds).
      ui::BusyCursor busy(App());
      const std::u16string note = LisbnNote.Caption();
      LisbnNote.SetCaption(settings::kReachingSharingServer);
      Pisbn.SetVisible(true);
      // The whole window: a panel's own repaint may miss a caption just set.
      Notify(ui::Aspect::kRepaint);
      // On a thread of its own, so the window stays drawn while the server
      // is silent; the lists touch no control.
      SharingState& sharing = *sharing_;
      App().WaitServiced({[&] { schoolListMissing = StartSharing(sharing); }});
      LisbnNote.SetCaption(note);
    }
    if (const std::u16string failure = SharingFailureText(*sharing_); !failure.empty()) App().ShowMessage(failure);
    if (schoolListMissing) App().ShowMessage(kNoSchoolListMessage);
    if (TSyousaiDialog* detail = DetailOf(App())) detail->ShowSharingLists();
  }
  Pbunrui.SetVisible(false);
  LBkeylist.ClearItems();
  Ekeyword.SetText(u"");
  LBitiran.ClearItems();
  hits_.Clear();
  Lhitnum.SetCaption(u"0");
  Lsetumei2.SetVisible(false);
  Pisbn.SetVisible(true);
  SetDetailWebMode(true);
  Eisbn.SetText(u"");
  Eisbn.SetFocus();
}

void TMainForm::LeaveIsbnMode() {
  Lsetumei2.SetVisible(true);
  Lsetumei3.SetVisible(false);
  Pisbn.SetVisible(false);
  LBitiran.ClearItems();
  hits_.Clear();
  Lhitnum.SetCaption(u"0");
  SetDetailWebMode(false);
  LBkeylist.ClearItems();
  Ekeyword.SetText(u"");
  FocusKeyword();
}

void TMainForm::BitBtn1Click() {
  LeaveIsbnMode();
  Psecond.SetVisible(false);
}

void TMainForm::LisbnresetClick() {
  LBitiran.ClearItems();
  hits_.Clear();
  Lhitnum.SetCaption(u"0");
  Psecond.SetVisible(false);
  LBkeylist.ClearItems();
  Eisbn.SetText(u"");
  Eisbn.SetFocus();
}

void TMainForm::StartIsbnLookup() {
  LBmemo.clear();
  LBkeylist.ClearItems();
  LookupIsbnOnWeb();
}

int TMainForm::LookupIsbnOnWeb() {
  const std::u16string typed = Eisbn.Text();
  std::u16string isbn;
  lookup_ = BookLookupResult{};
  if (!LookupIsbnOf(typed, isbn)) {
    App().ShowMessage(kIsbnFormatMessage);
    return -1;
  }
  TSyousaiDialog* detail = DetailOf(App());
  {
    ui::BusyCursor busy(App());
    if (detail) detail->ClearRecordDetail();
    // On a thread of its own: the window stays drawn while the book sites
    // are slow.
    App().WaitServiced({[&] { skensaku::LookupIsbnOnWeb(typed, lookup_); }});
  }
  // A failed lookup shows nothing and says nothing.
  if (lookup_.title.empty() || !detail) return 0;
  ShowBookLookupResult(*detail, lookup_, typed);
  detail->ShowModal();
  return 0;
}

void TMainForm::SetDetailWebMode(bool on) {
  if (TSyousaiDialog* detail = DetailOf(App())) detail->SetDetailWebMode(on);
}

}  // namespace search::skensaku
