// The event rules of the form model, on the sample forms, headless.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/tests/sample_forms.h"

namespace {

using ui_sample::TMainForm;
using ui_sample::TSubDialog;

// The fixture gives each test its own application with both sample forms created but not yet
// shown. Handlers append short strings to main->events, so a test checks which handlers ran, and
// in what order, by comparing that list.
class ModelTest : public ::testing::Test {
 protected:
  // The forms must exist before they are looked up. The casts hold because CreateForms makes
  // TMainForm first, which makes it the main form, and TSubDialog is found by its class name. The
  // title set here is the caption later tests expect on plain messages.
  ModelTest() {
    app.SetTitle(u"ui_sample");
    ui_sample::CreateForms(app);
    main = static_cast<TMainForm*>(app.MainForm());
    dialog = static_cast<TSubDialog*>(app.FindForm(u"TSubDialog"));
    headless = ui::Headless(app);
  }
  // Showing the form logs its activation on top of the earlier "create", so the list is emptied to
  // leave only what the test itself causes. Counters such as activations are not reset and already
  // stand at 1.
  void Shown() {
    main->Show();
    main->events.clear();
  }

  ui::Application app;
  // These three are plain pointers filled in by the constructor body; nothing in the fixture
  // deletes what they point to.
  TMainForm* main;
  TSubDialog* dialog;
  ui::HeadlessBackend* headless;
};

TEST_F(ModelTest, FormsAreCreatedInOrderAndTheFirstIsMain) {
  ASSERT_EQ(app.Forms().size(), 2u);
  EXPECT_EQ(app.MainForm()->ClassName(), u"TMainForm");
  EXPECT_EQ(main->events, std::vector<std::u16string>{u"create"});
  EXPECT_FALSE(main->Visible());
}

TEST_F(ModelTest, CheckBoxRunsItsHandlerOnEveryChangeAlsoFromCode) {
  Shown();
  main->CBflag.SetChecked(true);
  main->CBflag.SetChecked(true);  // no change, no handler
  // The handler logs the state it reads from the box, so "CBflag=0" also shows that the click
  // changes the state before the handler runs.
  main->CBflag.UserClick();
  main->CBflag.UserSetChecked(false);  // already unchecked by the click
  EXPECT_EQ(main->events, (std::vector<std::u16string>{u"CBflag=1", u"CBflag=0"}));
}

TEST_F(ModelTest, RadioButtonRunsWhenItBecomesCheckedAndUnchecksItsSiblings) {
  Shown();
  main->RBa.SetChecked(true);
  // Checking RBb unchecks RBa on the way, and that logs nothing, which is why the list has one
  // entry for each button that became checked.
  main->RBb.SetChecked(true);
  EXPECT_FALSE(main->RBa.Checked());
  main->RBa.SetChecked(false);  // becoming unchecked runs nothing
  EXPECT_EQ(main->events, (std::vector<std::u16string>{u"RBa", u"RBb"}));
}

TEST_F(ModelTest, ComboBoxSetFromCodeRunsNoHandlerButAPersonsChoiceDoes) {
  Shown();
  main->CBkind.SetItemIndex(2);
  EXPECT_EQ(main->CBkind.Text(), u"排他制御メニューのみ許可");
  EXPECT_TRUE(main->events.empty());
  EXPECT_TRUE(main->CBkind.UserSelect(1));
  EXPECT_EQ(main->events, std::vector<std::u16string>{u"CBkind=1"});
  // The list has three items, so 0 to 2 are valid. Index -1 means no choice and empties the text,
  // while a person's choice of 7 is turned down with false.
  main->CBkind.SetItemIndex(-1);
  EXPECT_EQ(main->CBkind.Text(), u"");
  EXPECT_FALSE(main->CBkind.UserSelect(7));  // no such item
}

TEST_F(ModelTest, EditFiresOnlyForAPersonsTypingWithinItsMaximumLength) {
  Shown();
  main->Ename.SetText(u"コード");
  EXPECT_TRUE(main->events.empty());
  // Thirteen characters are typed into a field limited to ten by the form, so the last three are
  // cut off. The whole text counts as one change, not one per character.
  main->Ename.UserSetText(u"あいうえおかきくけこさしす");
  EXPECT_EQ(main->Ename.Text(), u"あいうえおかきくけこ");
  EXPECT_EQ(main->changes, 1);
}

TEST_F(ModelTest, SortedListKeepsItsOrderAndAPersonsChoiceClicks) {
  Shown();
  // The form adds さとう before あおき; index 0 holds あおき because the list sorts its items as they come
  // in.
  EXPECT_EQ(main->LBnames.Item(0), u"あおき");
  main->LBnames.SetItemIndex(1);
  EXPECT_TRUE(main->events.empty());
  main->LBnames.UserSelect(0);
  EXPECT_EQ(main->events, std::vector<std::u16string>{u"LBnames=あおき"});
}

TEST_F(ModelTest, DisabledPanelDisablesItsChildren) {
  Shown();
  // Only the panel's own flags change here. The button inside refuses the click because its parent
  // is disabled or, further down, hidden, and refused clicks log nothing, so a single "Binner"
  // remains.
  main->Pbox.SetEnabled(false);
  EXPECT_FALSE(main->Binner.UserClick());
  main->Pbox.SetEnabled(true);
  main->Pbox.SetVisible(false);
  EXPECT_FALSE(main->Binner.UserClick());
  main->Pbox.SetVisible(true);
  EXPECT_TRUE(main->Binner.UserClick());
  EXPECT_EQ(main->events, std::vector<std::u16string>{u"Binner"});
}

TEST_F(ModelTest, ActivationAtFirstShowingAndAfterAModalFormButNotAfterAMessageBox) {
  main->Show();
  EXPECT_EQ(main->activations, 1);
  app.MessageBox(u"確認", u"確認", ui::Buttons::kOk);
  EXPECT_EQ(main->activations, 1);
  // The callback must be registered before the click, since the click does not return until the
  // dialog has closed. Pressing Bok inside it ends the modal run, and the return to the main form
  // raises its count from 1 to 2.
  headless->OnModal(u"TSubDialog", [](ui::Form& f) { static_cast<TSubDialog&>(f).Bok.UserClick(); });
  main->Bopen.UserClick();
  EXPECT_EQ(dialog->activations, 1);
  EXPECT_EQ(main->activations, 2);
  app.UserReturns();  // back from another program
  EXPECT_EQ(main->activations, 3);
  // This only marks an activation as due. The first FireDueActivation uses the mark up and the
  // second finds none, so the count goes from 3 to 4 and not to 5.
  app.ActivationDue();  // a waited child ended
  app.FireDueActivation();
  app.FireDueActivation();
  EXPECT_EQ(main->activations, 4);
}

TEST_F(ModelTest, ModalFormReturnsTheResultSetInTheTestsCallback) {
  Shown();
  // Here result is what ShowModal must return, and text is what the dialog's edit field must still
  // hold after closing.
  struct Case {
    const char* name;
    std::function<void(TSubDialog&)> act;
    int result;
    std::u16string text;
  };
  // Cases share one dialog, yet 山田 from the first does not reach the second, because the Bopen
  // handler empties the field before each showing. A callback that sets no result ends as cancel,
  // and a value of one's own such as 42 comes back unchanged.
  const Case cases[] = {
      {"ok button", [](TSubDialog& d) { d.Ename.UserSetText(u"山田"); d.Bok.UserClick(); }, ui::kMrOk, u"山田"},
      {"escape presses cancel", [](TSubDialog& d) { d.Ename.UserKey(ui::kKeyEscape, 27); }, ui::kMrCancel, u""},
      {"enter presses the default", [](TSubDialog& d) { d.Ename.UserKey(ui::kKeyEnter, u'\r'); }, ui::kMrOk, u""},
      {"close box", [](TSubDialog& d) { d.Close(); }, ui::kMrCancel, u""},
      {"nothing done", [](TSubDialog&) {}, ui::kMrCancel, u""},
      {"own result", [](TSubDialog& d) { d.SetModalResult(42); }, 42, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing c by reference is enough because the callback runs during the UserClick below,
    // within the same turn of the loop.
    headless->OnModal(u"TSubDialog", [&c](ui::Form& f) { c.act(static_cast<TSubDialog&>(f)); });
    main->Bopen.UserClick();
    EXPECT_EQ(main->dialogResult, c.result);
    EXPECT_EQ(dialog->Ename.Text(), c.text);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(app.ActiveForm(), main);
  }
}

TEST_F(ModelTest, MessageBoxesAreAnsweredFromTheQueueOrTakeTheirDefaultAndAreRecorded) {
  Shown();
  // The queued Yes serves the first box only. The second finds the queue empty and takes default
  // button 1, counted from zero in Yes, No, Cancel, hence No. Retry is not among those buttons, so
  // the third gives No as well.
  headless->QueueAnswer(ui::Answer::kYes);
  main->Bask.UserClick();
  main->Bask.UserClick();                      // unanswered: default button 1
  headless->QueueAnswer(ui::Answer::kRetry);   // not offered: default again
  main->Bask.UserClick();
  EXPECT_EQ(main->events, (std::vector<std::u16string>{u"ask=Yes", u"ask=No", u"ask=No"}));
  // ASSERT ends the test on a wrong count, so the indexing below cannot read past the end of the
  // list.
  ASSERT_EQ(app.Messages().size(), 3u);
  const ui::MessageRecord& m = app.Messages()[0];
  EXPECT_EQ(m.caption, u"保存の確認");
  EXPECT_EQ(m.text, u"保存しますか？\n変更があります。");
  EXPECT_EQ(m.buttons, ui::Buttons::kYesNoCancel);
  EXPECT_EQ(m.icon, ui::Icon::kQuestion);
  EXPECT_EQ(m.answer, ui::Answer::kYes);
}

TEST_F(ModelTest, PlainMessageAndMessageDialogTakeTheirCaptions) {
  app.ShowMessage(u"終了します。");
  app.MessageDlg(u"削除しますか？", ui::DialogKind::kConfirmation, ui::Buttons::kYesNo);
  ASSERT_EQ(app.Messages().size(), 2u);
  // ShowMessage uses the application title and no icon, whereas MessageDlg derives both caption
  // and icon from the dialog kind. With no answer queued and no default named, the first button,
  // Yes, is taken.
  EXPECT_EQ(app.Messages()[0].caption, u"ui_sample");
  EXPECT_EQ(app.Messages()[0].icon, ui::Icon::kNone);
  EXPECT_EQ(app.Messages()[1].caption, u"確認");
  EXPECT_EQ(app.Messages()[1].icon, ui::Icon::kQuestion);
  EXPECT_EQ(app.Messages()[1].answer, ui::Answer::kYes);
}

TEST_F(ModelTest, AnEscapedExceptionIsShownAndTheProgramGoesOn) {
  Shown();
  // These replace the form's own handlers, which is why "Binner" is missing from the events at the
  // end. The text of a std::exception is read as UTF-8; a thrown int has no text, so its message
  // is empty.
  main->Binner.OnClick = [] { throw std::runtime_error("ファイルが壊れています"); };
  main->Bshow.OnClick = [] { throw 7; };
  EXPECT_TRUE(main->Binner.UserClick());
  EXPECT_TRUE(main->Bshow.UserClick());
  EXPECT_TRUE(main->Bask.UserClick());  // the loop goes on
  ASSERT_EQ(app.Messages().size(), 3u);
  EXPECT_EQ(app.Messages()[0].text, u"ファイルが壊れています");
  EXPECT_EQ(app.Messages()[0].caption, u"ui_sample");
  EXPECT_EQ(app.Messages()[0].icon, ui::Icon::kStop);
  EXPECT_EQ(app.Messages()[1].text, u"");
  EXPECT_EQ(main->events, std::vector<std::u16string>{u"ask=No"});
}

TEST_F(ModelTest, AHandlerStillRunningIsNotEnteredAgain) {
  Shown();
  int runs = 0;
  // It starts as true so that the false expected below can only come from the refused inner click.
  bool inner = true;
  main->Binner.OnClick = [&] {
    ++runs;
    // Pending events processed inside the handler bring the same click.
    inner = main->Binner.UserClick();
    main->CBflag.UserClick();  // another handler may run
  };
  main->Binner.UserClick();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(inner);
  EXPECT_EQ(main->events, std::vector<std::u16string>{u"CBflag=1"});
  EXPECT_TRUE(main->Binner.UserClick());  // once finished it runs again
  EXPECT_EQ(runs, 2);
}

// A handler that waits long may open itself to its own event meanwhile;
// its guard is back once the opened part returns.
TEST_F(ModelTest, AHandlerOpenedForReentryIsEnteredAgainOnlyWhileOpen) {
  Shown();
  int runs = 0;
  bool whileOpen = false, afterwards = true;
  main->Binner.OnClick = [&] {
    if (++runs > 1) return;
    // The guard is lifted by the address of the handler, so the same OnClick member must be
    // passed. The inner click is run 2 and returns at once; the click after the opened part is
    // refused again, leaving runs at 2.
    app.RunReentrant(&main->Binner.OnClick, [&] { whileOpen = main->Binner.UserClick(); });
    afterwards = main->Binner.UserClick();
  };
  main->Binner.UserClick();
  EXPECT_TRUE(whileOpen);
  EXPECT_FALSE(afterwards);
  EXPECT_EQ(runs, 2);
  // No handler may still count as running once the outermost click has returned, even after the
  // guard was lifted and put back.
  EXPECT_TRUE(app.Idle());
}

TEST_F(ModelTest, BusyCursorRestoresOnEveryExit) {
  EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kDefault);
  main->Binner.OnClick = [this] {
    ui::BusyCursor busy(app);
    EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kHourGlass);
    {
      // The inner object must put back the cursor it found, the hourglass, and not the default
      // one, or the outer wait would lose its cursor too early.
      ui::BusyCursor nested(app);
    }
    EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kHourGlass);
    // Stack unwinding destroys busy, which is what restores the cursor when a handler leaves by an
    // exception.
    throw std::runtime_error("x");
  };
  main->Show();
  main->Binner.UserClick();
  EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kDefault);
}

TEST_F(ModelTest, TimersFireOnlyWhenTimeIsAdvanced) {
  Shown();
  headless->AdvanceMs(2000);
  EXPECT_EQ(main->ticks, 0);  // disabled
  main->Timer1.SetEnabled(true);
  // The interval is 500 ms, so 499 falls one short. Adding 1001 makes 1500 since enabling, which
  // gives three ticks; the 2000 ms that passed while the timer was disabled do not count.
  headless->AdvanceMs(499);
  EXPECT_EQ(main->ticks, 0);
  headless->AdvanceMs(1001);
  EXPECT_EQ(main->ticks, 3);
  main->Timer1.SetEnabled(false);
  headless->AdvanceMs(5000);
  EXPECT_EQ(main->ticks, 3);
}

TEST_F(ModelTest, MainFormCloseAsksAndEndsTheProgram) {
  Shown();
  main->refuseClose = true;
  main->Close();
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(main->Visible());
  main->refuseClose = false;
  // The menu handler logs "N2" before it calls Close, and Close asks the form again, which gives
  // the order expected below.
  main->N2.UserClick();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(main->events, (std::vector<std::u16string>{u"closequery", u"N2", u"closequery"}));
}

TEST_F(ModelTest, GestureReachesTheForm) {
  Shown();
  // The grid passes the gesture on to its form. The left gesture is only logged, while the check
  // gesture also makes the form close itself, and closing the main form ends the program.
  main->SGdata.UserGesture(ui::kGestureLeft);
  main->UserGesture(ui::kGestureCheck);
  EXPECT_EQ(main->events, (std::vector<std::u16string>{u"gesture 1", u"gesture 24", u"closequery"}));
  EXPECT_TRUE(app.Terminated());
}

TEST_F(ModelTest, GridSelectionAsAPersonAsksTheSelectCellHandler) {
  Shown();
  main->SGdata.SetRow(2);  // code: no handler
  EXPECT_TRUE(main->events.empty());
  EXPECT_TRUE(main->SGdata.UserSelectRow(1));
  // True means the click reached a selectable row, not that the selection moved: the handler
  // refuses row 3, so the row stays 1. A fixed row returns false without asking the handler.
  EXPECT_TRUE(main->SGdata.UserSelectRow(3));  // refused by the handler
  EXPECT_EQ(main->SGdata.Row(), 1);
  EXPECT_FALSE(main->SGdata.UserSelectRow(0));  // a fixed row
  EXPECT_FALSE(main->SGdata.UserEditCell(1, 1, u"x"));  // not editable
  main->SGdata.SetEditing(true);
  // Editing a cell selects it first, so "select 2,2" comes before the text event.
  EXPECT_TRUE(main->SGdata.UserEditCell(2, 2, u"夏目"));
  EXPECT_EQ(main->SGdata.Cell(2, 2), u"夏目");
  EXPECT_EQ(main->events,
            (std::vector<std::u16string>{u"select 1,1", u"select 1,3", u"select 2,2", u"cell 2,2=夏目"}));
}

TEST_F(ModelTest, GridCellsOutsideTheCountsAreIgnored) {
  // Arguments run column first, then row. Column 5 does not exist in a grid of three, so the write
  // is dropped and the read gives an empty string.
  main->SGdata.SetCell(5, 1, u"x");
  EXPECT_EQ(main->SGdata.Cell(5, 1), u"");
  main->SGdata.SetCell(1, 1, u"坊っちゃん");
  main->SGdata.SetRowCount(2000);
  EXPECT_EQ(main->SGdata.Cell(1, 1), u"坊っちゃん");
  main->SGdata.SetCell(2, 1999, u"漱石");
  main->SGdata.SetRowCount(2);
  EXPECT_EQ(main->SGdata.Cell(2, 1999), u"");
  EXPECT_EQ(main->SGdata.RowCount(), 2);
  // Rows and columns given up and made again come back empty; a row never
  // written has a cell for every column.
  main->SGdata.SetRowCount(2000);
  EXPECT_EQ(main->SGdata.Cell(2, 1999), u"");
  EXPECT_EQ(main->SGdata.RowCells(1500), std::vector<std::u16string>(size_t(main->SGdata.ColCount())));
  // Two values are given for three columns; the row is filled up to the full column count and
  // never left shorter.
  main->SGdata.SetRowCells(1500, {u"a", u"b"});
  EXPECT_EQ(main->SGdata.RowCells(1500).size(), size_t(main->SGdata.ColCount()));
  EXPECT_EQ(main->SGdata.Cell(1, 1500), u"b");
  main->SGdata.SetColCount(1);
  main->SGdata.SetColCount(3);
  EXPECT_EQ(main->SGdata.Cell(1, 1500), u"");
  EXPECT_EQ(main->SGdata.Cell(0, 1500), u"a");
}

TEST_F(ModelTest, KeyPressEnterGoesToTheControlBeforeTheDefaultButton) {
  Shown();
  // The handler logs "Enter" and clears the key, so nothing is typed. The following letter gives
  // "Ename=a", the whole text, which confirms that Enter added no character.
  main->Ename.UserKey(ui::kKeyEnter, u'\r');
  main->Ename.UserKey(0, u'a');
  EXPECT_EQ(main->events, (std::vector<std::u16string>{u"Enter", u"Ename=a"}));
}

TEST_F(ModelTest, AutomaticHintsShowTheLongHint) {
  Shown();
  main->Ename.UserMouseEnter();
  // The hint is written as short text, a bar, then long text; the status bar shows the part after
  // the bar.
  EXPECT_EQ(main->SBhelp.SimpleText(), u"利用者の名前を入力します。");
}

TEST_F(ModelTest, MenuRadioItemsUncheckTheirGroup) {
  ui::MenuItem& a = main->N1.Add(u"N8", u"オリジナルに戻す");
  // The reference a is used again after this second Add, so adding an item must not move the
  // earlier ones in memory.
  ui::MenuItem& b = main->N1.Add(u"N9", u"終了時の状態を保存");
  a.SetRadioItem(true);
  b.SetRadioItem(true);
  a.SetChecked(true);
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  EXPECT_EQ(main->FindMenuItem(u"N9"), &b);
  a.SetEnabled(false);
  EXPECT_FALSE(a.UserClick());
}

TEST_F(ModelTest, ResizeScalesControlsFromTheDesignAndRaisesTheEvent) {
  Shown();
  int w = main->ClientWidth(), h = main->ClientHeight();
  // UserResize takes outer sizes, so the frame width, and the height outside the client area, are
  // added to the scaled client size.
  main->UserResize(static_cast<int>(w * 1.25) + ui::kFrameWidth, h * 2 + main->Height() - h);
  EXPECT_EQ(main->Ename.Width(), 250);   // 200 * 1.25
  EXPECT_EQ(main->Ename.Height(), 48);   // 24 * 2
  EXPECT_EQ(main->Ename.Left(), 20);     // 16 * 1.25
  EXPECT_EQ(main->events.back(), u"resize 125,200");
  // Going back to the first size must give the exact design bounds. Scaling from the current
  // bounds instead would let rounding errors add up.
  main->UserResize(w + ui::kFrameWidth, main->Height() - h);
  EXPECT_EQ(main->Ename.Bounds(), (ui::Rect{16, 64, 200, 24}));
}

TEST(ScaleRoundTest, HalvesRoundUp) {
  struct Case {
    int base;
    double factor;
    int want;
  };
  // 43 * 1.5 is 64.5 and must give 65, where rounding to the nearest even number would give 64.
  // The others are no ties: 53.75 gives 54 and 14.4 gives 14.
  const Case cases[] = {{43, 1.0, 43}, {43, 1.25, 54}, {43, 1.5, 65}, {18, 0.8, 14}};
  for (const Case& c : cases) EXPECT_EQ(ui::ScaleRound(c.base, c.factor), c.want) << c.base << "*" << c.factor;
}

TEST_F(ModelTest, FormIsCentredOnTheWorkAreaAtItsFirstShowing) {
  // The work area has to be set before Show, because the position is worked out at the first
  // showing: 480 from the left and 210 from the top.
  headless->SetWorkArea({0, 0, 1600, 900});
  main->Show();
  EXPECT_EQ(main->Left(), (1600 - 640) / 2);
  EXPECT_EQ(main->Top(), (900 - 480) / 2);
}

TEST_F(ModelTest, SaveDialogAddsTheDefaultExtensionAndCancelReturnsFalse) {
  ui::SaveDialog save(main, u"SaveDialog1");
  save.SetDefaultExt(u"csv");
  headless->QueueFileName(u"D:\\out\\list");
  // An empty queued name stands for the person cancelling, so the second Execute returns false.
  headless->QueueFileName(u"");
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), u"D:\\out\\list.csv");
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.WithDefaultExt(u"D:\\a.b\\list.txt"), u"D:\\a.b\\list.txt");
  // The dot in the folder name a.b is not taken for an extension; only the part after the last
  // backslash counts.
  EXPECT_EQ(save.WithDefaultExt(u"D:\\a.b\\list"), u"D:\\a.b\\list.csv");
}

TEST(ApplicationTest, TerminateAtCreationStopsTheStartUp) {
  ui::Application app;
  struct Dialog : ui::Form {
    explicit Dialog(ui::Application& a) : ui::Form(a, u"TDialog") {}
    void FormCreate() override { created = true; }
    bool created = false;
  };
  struct Main : ui::Form {
    explicit Main(ui::Application& a) : ui::Form(a, u"TMainForm") {}
    void FormCreate() override { App().Terminate(); }
    void FormActivate() override { activated = true; }
    bool activated = false;
  };
  Main& m = app.CreateForm<Main>();
  // The form object is still built and returned after Terminate, so the reference is usable, but
  // its FormCreate is skipped.
  Dialog& d = app.CreateForm<Dialog>();
  app.Run();
  EXPECT_FALSE(d.created);
  EXPECT_FALSE(m.activated);
  EXPECT_FALSE(m.Visible());
}

}  // namespace

namespace {

// Pages and focus on a form of their own.
class TPagesForm : public ui::Form {
 public:
  explicit TPagesForm(ui::Application& app) : ui::Form(app, u"TPagesForm") {
    SetBounds(0, 0, 500, 400);
    Lnote.SetCaption(u"注");
    PCmain.SetBounds(8, 8, 400, 300);
    Efirst.SetBounds(8, 8, 100, 22);
    Esecond.SetBounds(8, 40, 100, 22);
    // Only these two events are recorded, so a focus move from Efirst to Esecond leaves exactly
    // one entry for each side.
    Efirst.OnExit = [this] { events.push_back("exit Efirst"); };
    Esecond.OnEnter = [this] { events.push_back("enter Esecond"); };
  }
  // Members are built in the order declared, so each parent must stand before its children. The
  // same order makes TStwo page 1 and Efirst the first control in the tab order.
  ui::Label Lnote{this, u"Lnote"};
  ui::PageControl PCmain{this, u"PCmain"};
  ui::TabSheet TSone{&PCmain, u"TSone"}, TStwo{&PCmain, u"TStwo"};
  ui::Edit Efirst{&TSone, u"Efirst"}, Esecond{&TSone, u"Esecond"};
  ui::Button Bpage2{&TStwo, u"Bpage2"};
  std::vector<std::string> events;
};

// Records what the view is told.
struct Told : ui::ControlObserver {
  std::vector<ui::Aspect> aspects;
  void Changed(ui::Control&, ui::Aspect a) override { aspects.push_back(a); }
};

TEST(PagesAndFocus, PagesTakeTheClientAreaAndOnlyTheChosenOneShows) {
  ui::Application app;
  auto& f = app.CreateForm<TPagesForm>();
  // The tab strip takes the top and a border the other three sides, so the width loses two borders
  // and the height one strip and one border.
  const ui::Rect client{ui::PageControl::kPageBorder, ui::PageControl::kTabHeight, 400 - 2 * ui::PageControl::kPageBorder,
                        300 - ui::PageControl::kTabHeight - ui::PageControl::kPageBorder};
  EXPECT_EQ(f.TSone.Bounds(), client);
  EXPECT_EQ(f.TStwo.Bounds(), client);
  EXPECT_TRUE(f.Efirst.Showing());
  EXPECT_FALSE(f.Bpage2.Showing());
  EXPECT_FALSE(f.Bpage2.UserClick()) << "a person cannot reach a page not chosen";
  ASSERT_TRUE(f.PCmain.UserSelect(1));
  EXPECT_FALSE(f.Efirst.Showing());
  EXPECT_TRUE(f.Bpage2.Showing());
  f.PCmain.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(f.TStwo.Width(), 300 - 2 * ui::PageControl::kPageBorder);
  EXPECT_EQ(f.TStwo.Height(), 200 - ui::PageControl::kTabHeight - ui::PageControl::kPageBorder);
}

TEST(PagesAndFocus, AFocusMoveFromCodeTellsTheViewAndTheFirstControlStartsWithIt) {
  ui::Application app;
  auto& f = app.CreateForm<TPagesForm>();
  Told first, second;
  f.Efirst.SetObserver(&first);
  f.Esecond.SetObserver(&second);
  f.Show();
  EXPECT_EQ(f.ActiveControl(), &f.Efirst) << "the first control in tab order";
  EXPECT_EQ(first.aspects, std::vector<ui::Aspect>{ui::Aspect::kFocus});
  f.SetActiveControl(&f.Esecond);
  EXPECT_EQ(f.events, (std::vector<std::string>{"exit Efirst", "enter Esecond"}));
  EXPECT_EQ(second.aspects, std::vector<ui::Aspect>{ui::Aspect::kFocus});
  // Focusing the control that has the focus still brings the keyboard back.
  f.Esecond.SetFocus();
  EXPECT_EQ(second.aspects.size(), 2u);
  // The observers are locals declared after app and are destroyed before it, so they are detached
  // here to leave no control pointing at a dead object.
  f.Efirst.SetObserver(nullptr);
  f.Esecond.SetObserver(nullptr);
}

}  // namespace
