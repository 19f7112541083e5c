/*
 * Builds the two forms that the model and process tests drive: a main form with many kinds of
 * control and a modal dialog with OK and Cancel. The constructors set layout and attach handlers,
 * which mostly write short lines through Log that tests compare word for word. The main form finds
 * the dialog by class name when its button is clicked, so both must have been created by then.
 * StateText and DetailText put the controls' state into a message box, where a scripted run can
 * read it from the transcript.
 */
#include "platform/ui/tests/sample_forms.h"

#include <cstdlib>
#include <string>

namespace ui_sample {
namespace {

std::u16string Num(int n) {
  // to_string yields only ASCII digits and a minus sign, so widening char by char is correct.
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TSubDialog::TSubDialog(ui::Application& app) : ui::Form(app, u"TSubDialog") {
  SetCaption(u"確認ダイアログ");
  SetBounds(0, 0, 360, 200);
  SetPosition(ui::FormPosition::kScreenCenter);
  Lprompt.SetCaption(u"名前を入力して下さい。");
  Lprompt.SetBounds(16, 16, 300, 20);
  Ename.SetBounds(16, 44, 300, 24);
  Bok.SetCaption(u"ＯＫ");
  Bok.SetBounds(60, 100, 100, 30);
  // A click on a button with a modal result ends ShowModal with that value. The default and cancel
  // flags below let Enter and Escape press the buttons.
  Bok.SetModalResult(ui::kMrOk);
  Bok.SetDefault(true);
  Bcancel.SetCaption(u"キャンセル");
  Bcancel.SetBounds(180, 100, 100, 30);
  Bcancel.SetModalResult(ui::kMrCancel);
  Bcancel.SetCancel(true);
}

void TSubDialog::FormActivate() { ++activations; }

TMainForm::TMainForm(ui::Application& app)
    : ui::Form(app, u"TMainForm"),
      N1(MainMenu1.Add(u"N1", u"メニュー")),
      N2(N1.Add(u"N2", u"このメニューを終了する")) {
  SetCaption(u"BibriumV4.1  サンプル");
  SetBounds(0, 0, 640, 480);
  SetPosition(ui::FormPosition::kScreenCenter);
  Ltitle.SetCaption(u"蔵書目録　サンプル画面");
  Ltitle.SetBounds(16, 8, 400, 24);
  Ltitle.SetFont({u"Noto Sans CJK JP", 14, 0x008000, true});
  Lcount.SetBounds(16, 40, 300, 20);
  Ename.SetBounds(16, 64, 200, 24);
  Ename.SetHint(u"名前|利用者の名前を入力します。");
  Ename.SetMaxLength(10);
  CBflag.SetCaption(u"記憶する");
  CBflag.SetBounds(240, 64, 120, 24);
  RBa.SetCaption(u"認証無効");
  RBa.SetBounds(16, 96, 100, 24);
  RBb.SetCaption(u"認証有効");
  RBb.SetBounds(120, 96, 100, 24);
  CBkind.SetBounds(240, 96, 160, 24);
  CBkind.SetStyle(ui::ComboStyle::kDropDownList);
  CBkind.SetItems(std::vector<std::u16string>{u"すべて許可", u"すべて禁止", u"排他制御メニューのみ許可"});
  LBnames.SetBounds(420, 64, 200, 100);
  LBnames.SetSorted(true);
  Pbox.SetBounds(16, 128, 200, 50);
  Pbox.SetCaption(u"");
  Binner.SetCaption(u"内側");
  Binner.SetBounds(8, 8, 80, 30);
  Bopen.SetCaption(u"開く");
  Bopen.SetBounds(240, 136, 80, 30);
  Bask.SetCaption(u"質問");
  Bask.SetBounds(330, 136, 80, 30);
  Bshow.SetCaption(u"表示");
  Bshow.SetBounds(420, 180, 80, 30);
  SGdata.SetBounds(16, 220, 600, 160);
  SGdata.SetColCount(3);
  SGdata.SetRowCount(4);
  SGdata.SetCell(0, 0, u"番号");
  SGdata.SetCell(1, 0, u"書名");
  SGdata.SetCell(2, 0, u"著者");
  SGdata.SetRowSelect(true);
  SGdata.SetColWidth(1, 300);
  Mnote.SetBounds(16, 184, 190, 32);
  CLBopts.SetBounds(240, 172, 170, 44);
  CLBopts.SetItems(std::vector<std::u16string>{u"貸出", u"返却", u"予約"});
  Bdetail.SetCaption(u"詳細");
  Bdetail.SetBounds(510, 180, 80, 30);
  SBhelp.SetBounds(0, 400, 624, 22);
  SBhelp.SetAutoHint(true);
  Timer1.SetInterval(500);
  Timer1.SetEnabled(false);

  // Logged first, because Close goes on to ask FormCloseQuery, which writes its own line.
  N2.OnClick = [this] { Log(u"N2"); Close(); };
  Ename.OnChange = [this] { ++changes; Log(u"Ename=" + Ename.Text()); };
  Ename.OnKeyPress = [this](char16_t& key) {
    if (key == u'\r') {
      Log(u"Enter");
      // The key is passed by reference; zero marks it as used up, so it goes no further.
      key = 0;
    }
  };
  CBflag.OnClick = [this] { Log(CBflag.Checked() ? u"CBflag=1" : u"CBflag=0"); };
  RBa.OnClick = [this] { Log(u"RBa"); };
  RBb.OnClick = [this] { Log(u"RBb"); };
  CBkind.OnClick = [this] { Log(u"CBkind=" + Num(CBkind.ItemIndex())); };
  LBnames.OnClick = [this] { Log(u"LBnames=" + LBnames.Item(LBnames.ItemIndex())); };
  LBnames.OnDblClick = [this] { Log(u"LBnames dbl"); };
  Binner.OnClick = [this] { Log(u"Binner"); };
  Bopen.OnClick = [this] {
    auto* dialog = static_cast<TSubDialog*>(App().FindForm(u"TSubDialog"));
    // The dialog object is reused, so the text of the last showing is removed before each new one.
    // Set from code, it raises no change event.
    dialog->Ename.SetText(u"");
    dialogResult = dialog->ShowModal();
    Log(u"dialog=" + Num(dialogResult) + u":" + dialog->Ename.Text());
  };
  Bask.OnClick = [this] {
    ui::Answer a = App().MessageBox(u"保存しますか？\n変更があります。", u"保存の確認", ui::Buttons::kYesNoCancel,
                                    ui::Icon::kQuestion, 1);
    answerText = ui::AnswerName(a);
    Log(u"ask=" + answerText);
  };
  Bshow.OnClick = [this] { App().MessageBox(StateText(), u"状態", ui::Buttons::kOk, ui::Icon::kInformation); };
  SGdata.OnSelectCell = [this](int col, int row, bool& can) {
    // Logging comes before the decision, so a refused row shows up in the events too.
    Log(u"select " + Num(col) + u"," + Num(row));
    can = row != 3;  // the last row is refused
  };
  SGdata.OnSetEditText = [this](int col, int row, const std::u16string& t) {
    Log(u"cell " + Num(col) + u"," + Num(row) + u"=" + t);
  };
  SGdata.OnCellStyle = [this](int, int row) {
    ui::CellStyle s;
    // Row 0 holds the headings and is left out; a star in the first column colours every cell of
    // its row.
    if (row > 0 && SGdata.Cell(0, row) == u"*") s.fill = 0xFFFF00;
    return s;
  };
  Bdetail.OnClick = [this] { App().MessageBox(DetailText(), u"詳細", ui::Buttons::kOk, ui::Icon::kInformation); };
  Mnote.OnChange = [this] { Log(u"Mnote"); };
  CLBopts.OnClickCheck = [this] { Log(u"CLBopts check " + Num(CLBopts.ItemIndex())); };
  Timer1.OnTimer = [this] { ++ticks; };
  ResizeKit1.OnExitResize = [this](double fx, double fy) {
    // Factors are logged as whole percentages, with 0.5 added to round: 1.25 becomes 125.5 and is
    // cut to 125.
    Log(u"resize " + Num(static_cast<int>(fx * 100 + 0.5)) + u"," + Num(static_cast<int>(fy * 100 + 0.5)));
  };
}

void TMainForm::FormCreate() {
  Log(u"create");
  LBnames.AddItem(u"さとう");
  LBnames.AddItem(u"あおき");
  // Only the presence of these variables counts, so even an empty value switches them on.
  if (std::getenv("UI_SAMPLE_HIDE_PANEL")) Pbox.Hide();
  if (std::getenv("UI_SAMPLE_TERMINATE")) {
    App().ShowMessage(u"このメニューを単独で起動することはできません！");
    App().Terminate();
  }
}

void TMainForm::FormActivate() {
  ++activations;
  Log(u"activate");
}

void TMainForm::FormCloseQuery(bool& canClose) {
  Log(u"closequery");
  canClose = !refuseClose;
}

void TMainForm::FormGesture(int id, bool& handled) {
  Log(u"gesture " + Num(id));
  if (id == ui::kGestureCheck) {
    handled = true;
    Close();
  }
}

std::u16string TMainForm::StateText() const {
  std::u16string s = u"名前=" + Ename.Text() + u" 記憶=" + (CBflag.Checked() ? u"1" : u"0") +
                     u" 種別=" + Num(CBkind.ItemIndex()) + u" 行=" + Num(SGdata.Row()) +
                     u" 起動=" + Num(activations) + u" 時計=" + Num(ticks) + u" 結果=" + Num(dialogResult);
  return s;
}

std::u16string TMainForm::DetailText() const {
  std::u16string note = Mnote.Text();
  // Each line-break character becomes its own slash, so a CR LF pair gives two.
  for (auto& c : note)
    if (c == u'\r' || c == u'\n') c = u'/';
  // This local string hides the timer count of the same name. It gets one digit per item, so with
  // only the second of three checked it reads 010.
  std::u16string ticks;
  for (int i = 0; i < CLBopts.Count(); ++i) ticks += CLBopts.Checked(i) ? u'1' : u'0';
  return u"メモ=" + note + u" 選択=" + ticks + u" 行=" + Num(SGdata.Row()) + u" セル=" + SGdata.Cell(1, SGdata.Row()) +
         u" 種別=" + Num(CBkind.ItemIndex());
}

void CreateForms(ui::Application& app) {
  // The order matters: the form created first becomes the main form.
  app.CreateForm<TMainForm>();
  app.CreateForm<TSubDialog>();
}

}  // namespace ui_sample
