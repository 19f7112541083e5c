/*
 * Builds two forms whose controls are put into known states, so that reading them back gives
 * predictable lines. The constructors do nearly all the work, and their captions, bounds and
 * indexes appear again as literal text in the expectations of state_test.cpp, so the two must
 * change together. Two click handlers add behaviour: one rewrites a label from a counter, the
 * other looks up the dialog by name and shows it modally. The dialog must therefore have been
 * created before that button is clicked.
 */
#include "platform/ui/tests/state_forms.h"

namespace ui_sample {

TStateDialog::TStateDialog(ui::Application& app) : ui::Form(app, u"TStateDialog") {
  SetCaption(u"確認");
  SetBounds(100, 100, 300, 160);
  Lnote.SetCaption(u"よろしいですか？");
  Lnote.SetBounds(16, 16, 200, 20);
  Bok.SetCaption(u"ＯＫ");
  Bok.SetBounds(100, 60, 80, 30);
  Bok.SetModalResult(ui::kMrOk);
}

TStateForm::TStateForm(ui::Application& app)
    : ui::Form(app, u"TStateForm"),
      N1(MainMenu1.Add(u"N1", u"ファイル")),
      N11(N1.Add(u"N11", u"記憶する")),
      N2(MainMenu1.Add(u"N2", u"保守")),
      N21(N2.Add(u"N21", u"初期化")) {
  SetCaption(u"BibriumV4.1  状態\t表示");
  SetBounds(10, 20, 760, 560);
  N11.SetChecked(true);
  N2.SetEnabled(false);  // its item is out of reach too

  Lschool.SetBounds(8, 8, 200, 20);
  Lschool.SetCaption(u"001：学校名未入力");
  // This is the one label with colours of its own, and only its state line carries colour keys.
  Lschool.SetFontColor(0xFF0000);
  Lschool.SetColor(0xFFFFC0);
  Lplain.SetBounds(8, 32, 200, 20);
  Lplain.SetCaption(u"改行\n\"引用\"\\");
  Ename.SetBounds(8, 56, 120, 24);
  Ename.SetText(u"山田");
  Epass.SetBounds(136, 56, 120, 24);
  Epass.SetPasswordChar(u'*');
  Epass.SetText(u"pa𠀋s");  // a character outside the BMP is one mask
  Mnote.SetBounds(8, 84, 200, 60);
  Mnote.Add(u"一行目");
  Mnote.Add(u"");
  Mnote.Add(u"三行目");
  Bgo.SetBounds(216, 84, 80, 28);
  Bgo.SetCaption(u"実行");
  Bgo.OnClick = [this] {
    ++clicks;
    // The count is written as a single character, so it reads as a digit up to 9; two clicks give
    // "押下2".
    Lplain.SetCaption(u"押下" + std::u16string(1, static_cast<char16_t>(u'0' + clicks)));
  };
  Bsave.SetBounds(300, 84, 80, 28);
  Bsave.SetCaption(u"保存");
  Bsave.SetEnabled(false);
  BBopen.SetBounds(384, 84, 80, 28);
  BBopen.SetCaption(u"開く");
  // The lookup waits until the click because the dialog is created after this form.
  BBopen.OnClick = [this] { App().FindForm(u"TStateDialog")->ShowModal(); };
  CBflag.SetBounds(216, 116, 120, 24);
  CBflag.SetCaption(u"記憶する");
  CBflag.SetChecked(true);
  Pradio.SetBounds(8, 148, 200, 56);
  Pradio.SetCaption(u"");
  RBa.SetBounds(4, 4, 90, 20);
  RBa.SetCaption(u"無効");
  RBb.SetBounds(100, 4, 90, 20);
  RBb.SetCaption(u"有効");
  // Both buttons are children of Pradio and form one group: a click on RBa clears this one.
  RBb.SetChecked(true);
  RGkind.SetBounds(216, 148, 160, 70);
  RGkind.SetCaption(u"種別");
  RGkind.SetItems({u"図書", u"雑誌"});
  RGkind.SetItemIndex(1);
  CBkind.SetBounds(384, 148, 120, 24);
  CBkind.SetStyle(ui::ComboStyle::kDropDownList);
  CBkind.SetItems(std::vector<std::u16string>{u"すべて", u"禁止", u"許可"});
  CBkind.SetItemIndex(2);
  LBnames.SetBounds(8, 224, 120, 80);
  LBnames.SetItems(std::vector<std::u16string>{u"さとう", u"すずき", u"たなか"});
  LBnames.SetMultiSelect(true);
  LBnames.SetSelected(0, true);
  // With items 0 and 2 selected, the item index reads as 2, the one selected last.
  LBnames.SetSelected(2, true);
  CLBdays.SetBounds(136, 224, 80, 80);
  CLBdays.SetItems(std::vector<std::u16string>{u"月", u"火", u"水"});
  CLBdays.SetChecked(0, true);
  CLBdays.SetChecked(2, true);
  // The current row is independent of the ticks: row 1 is current but not ticked.
  CLBdays.SetItemIndex(1);
  SGdata.SetBounds(224, 224, 300, 100);
  SGdata.SetColCount(3);
  SGdata.SetRowCount(3);
  SGdata.SetRowCells(0, {u"", u"書名", u"著者"});
  SGdata.SetRowCells(1, {u"1", u"こころ", u"夏目"});
  SGdata.SetRowCells(2, {u"2", u"坊っちゃん", u""});
  SGdata.SetRow(2);
  SGdata.OnCellStyle = [](int col, int row) {
    ui::CellStyle s;
    if (col == 2 && row == 1) s.fill = 0xFFC0C0;
    return s;
  };
  Phidden.SetBounds(8, 312, 120, 40);
  Phidden.SetCaption(u"隠れた枠");
  // Binner is a child of this panel and reads as not visible, though its own flag is not touched.
  Phidden.SetVisible(false);
  Binner.SetBounds(4, 4, 80, 24);
  Binner.SetCaption(u"内側");
  GBopt.SetBounds(136, 312, 120, 40);
  GBopt.SetCaption(u"設定");
  GBopt.SetEnabled(false);
  PCmain.SetBounds(264, 330, 260, 100);
  TSgeneral.SetCaption(u"一般");
  TSdetail.SetCaption(u"詳細");
  PCmain.SetActivePageIndex(1);
  // Page 0 ends up active, so TSdetail and the label on it read as not visible.
  PCmain.SetActivePageIndex(0);
  Ldetail.SetBounds(4, 4, 100, 20);
  Ldetail.SetCaption(u"詳細の欄");
  PBwork.SetBounds(8, 360, 120, 16);
  PBwork.SetPosition(40);
  SBhelp.SetBounds(0, 500, 400, 20);
  SBhelp.SetSimpleText(u"準備完了");
  SBparts.SetBounds(400, 500, 344, 20);
  // Out of simple mode the bar reports its panels as a list, in which the empty second one still
  // counts.
  SBparts.SetSimplePanel(false);
  SBparts.AddPanel(u"端末1", 80);
  SBparts.AddPanel(u"", 80);
  MCday.SetBounds(530, 8, 220, 160);
  MCday.SetDate({2026, 4, 1});
  DPday.SetBounds(530, 176, 120, 24);
  DPday.SetDate({2025, 12, 31});
  Iphoto.SetBounds(530, 210, 100, 100);
}

void CreateStateForms(ui::Application& app) {
  app.CreateForm<TStateForm>();
  app.CreateForm<TStateDialog>();
}

}  // namespace ui_sample
