// A person's input at real widgets (QTest key and mouse events, offscreen)
// reaches the form model through its entry points: the model's values and
// the order of its events match the headless view given the same keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui_qt/run_program.h"

namespace {

// Turns the model's UTF-16 into UTF-8, so logs and states compare directly with the plain string
// literals in the tests.
std::string S(std::u16string_view t) { return text::ToUtf8(t); }

// One control of each kind a person types into or picks from; every
// handler writes what it saw.
class TInputForm : public ui::Form {
 public:
  // Built once in each application of the fixture, so both sides have the same starting values and
  // log through the same handlers.
  explicit TInputForm(ui::Application& app) : ui::Form(app, u"TInputForm") {
    SetBounds(0, 0, 700, 520);
    // With the preview on, the form's key methods run before the focused control's handlers: Ctrl
    // in the edit logs "form down 17", then "down Ename 17".
    SetKeyPreview(true);
    Nsave.SetShortCut('S' | ui::kCtrlKey);
    Nsave.OnClick = [this] { Log("menu Nsave"); };
    Ename.SetBounds(8, 8, 200, 24);
    Mtext.SetBounds(8, 40, 200, 80);
    CLBitems.SetBounds(220, 8, 150, 80);
    CLBitems.SetItems(std::vector<std::u16string>{u"一", u"二", u"三"});
    LBitems.SetBounds(380, 8, 150, 80);
    LBitems.SetItems(std::vector<std::u16string>{u"あ", u"い", u"う"});
    // The list box starts on row 0, so one Down gives LB=1. The check list gets no index and
    // starts at -1.
    LBitems.SetItemIndex(0);
    SGcells.SetBounds(8, 130, 400, 130);
    // Columns run 0 to 2 and rows 0 to 3. The tests start at cell 1,1, so one Down and one Right
    // end at 2,2.
    SGcells.SetColCount(3);
    SGcells.SetRowCount(4);
    SGcells.SetEditing(true);
    CBkind.SetBounds(420, 130, 150, 24);
    CBkind.SetStyle(ui::ComboStyle::kDropDownList);
    CBkind.SetItems(std::vector<std::u16string>{u"甲", u"乙", u"丙"});
    PCpages.SetBounds(8, 280, 400, 150);
    TSone.SetCaption(u"一般");
    TStwo.SetCaption(u"詳細");
    CBflag.SetBounds(420, 170, 150, 24);
    CBflag.SetCaption(u"記憶");

    // The name is copied into each handler, because `n` ends with its pass of the loop while the
    // handlers live on with the controls.
    for (ui::Control* c : AllControls()) {
      std::string n = S(c->Name());
      c->OnKeyDown = [this, n](int& key) { Log("down " + n + " " + std::to_string(key)); };
      c->OnKeyPress = [this, n](char16_t& ch) { Log("press " + n + " " + S(std::u16string(1, ch))); };
      c->OnKeyUp = [this, n](int& key) { Log("up " + n + " " + std::to_string(key)); };
      c->OnClick = [this, n] { Log("click " + n); };
    }
    Ename.OnChange = [this] { Log("change Ename " + S(Ename.Text())); };
    Mtext.OnChange = [this] { Log("change Mtext"); };
    // Logs the current item rather than an argument, so the entry also shows whether the ticked
    // row had become current by then.
    CLBitems.OnClickCheck = [this] { Log("check CLBitems " + std::to_string(CLBitems.ItemIndex())); };
    CBkind.OnChange = [this] { Log("change CBkind " + std::to_string(CBkind.ItemIndex())); };
    // The flag parameter is left unnamed, so the handler can only record the move and leaves the
    // answer as the caller set it.
    SGcells.OnSelectCell = [this](int c, int r, bool&) { Log("select " + std::to_string(c) + "," + std::to_string(r)); };
    SGcells.OnSetEditText = [this](int c, int r, const std::u16string& t) {
      Log("edit " + std::to_string(c) + "," + std::to_string(r) + "=" + S(t));
    };
    PCpages.OnChanging = [this](bool&) { Log("changing PCpages"); };
    PCpages.OnChange = [this] { Log("change PCpages " + std::to_string(PCpages.ActivePageIndex())); };
  }
  // Logs first and clears the key afterwards, so the log keeps the real code. For F5 (116) the
  // form's entry appears but "down Ename 116" does not; the key's release still reaches both.
  void FormKeyDown(int& key) override {
    Log("form down " + std::to_string(key));
    if (key == ui::kKeyF1 + 4) key = 0;  // F5 is the form's alone
  }
  void FormKeyPress(char16_t& ch) override { Log("form press " + S(std::u16string(1, ch))); }
  void FormKeyUp(int& key) override { Log("form up " + std::to_string(key)); }
  void Log(std::string e) { seen.push_back(std::move(e)); }

  // Packs the values the cases check into one line, so a single comparison covers them and a
  // failure shows them together. CLB=010/1 means that item 1 is ticked and is also the current
  // one.
  std::string State() const {
    std::string checks;
    for (int i = 0; i < CLBitems.Count(); ++i) checks += CLBitems.Checked(i) ? '1' : '0';
    std::u16string memo = Mtext.Text();
    // Carriage return and line feed each become a bar, so one line break shows as two: "ab",
    // Enter, "c" reads "ab||c||", with a break after the last line too.
    for (auto& c : memo)
      if (c == u'\r' || c == u'\n') c = u'|';
    // The grid part is column, row, then that cell's text: SG=2,2:xy.
    return "Ename=" + S(Ename.Text()) + " Mtext=" + S(memo) + " CLB=" + checks + "/" +
           std::to_string(CLBitems.ItemIndex()) + " LB=" + std::to_string(LBitems.ItemIndex()) +
           " SG=" + std::to_string(SGcells.Col()) + "," + std::to_string(SGcells.Row()) + ":" +
           S(SGcells.Cell(SGcells.Col(), SGcells.Row())) + " CB=" + std::to_string(CBkind.ItemIndex()) +
           " PC=" + std::to_string(PCpages.ActivePageIndex()) + " CBflag=" + (CBflag.Checked() ? "1" : "0");
  }

  ui::MainMenu MainMenu1{this, u"MainMenu1"};
  // Members are built in the order they are declared, so the menu must stand before its items,
  // Nfile before Nsave, and PCpages before the sheets that take its address.
  ui::MenuItem& Nfile{MainMenu1.Add(u"Nfile", u"ファイル")};
  ui::MenuItem& Nsave{Nfile.Add(u"Nsave", u"保存")};
  ui::Edit Ename{this, u"Ename"};
  ui::Memo Mtext{this, u"Mtext"};
  ui::CheckListBox CLBitems{this, u"CLBitems"};
  ui::ListBox LBitems{this, u"LBitems"};
  ui::StringGrid SGcells{this, u"SGcells"};
  ui::ComboBox CBkind{this, u"CBkind"};
  ui::PageControl PCpages{this, u"PCpages"};
  ui::TabSheet TSone{&PCpages, u"TSone"};
  ui::TabSheet TStwo{&PCpages, u"TStwo"};
  ui::CheckBox CBflag{this, u"CBflag"};
  std::vector<std::string> seen;
};

// Holds the same form twice, one behind real Qt widgets and one headless, and compares what input
// does to each. The members are public because the cases' lambdas reach them through a QtInputTest
// reference, which a derived test class could not do with protected ones.
class QtInputTest : public ::testing::Test {
 public:
  // The comma expression sets the platform variable before the backend is made; Qt reads it when
  // its application object starts, so setting it in the constructor's body would be too late.
  QtInputTest() : qt((setenv("QT_QPA_PLATFORM", "offscreen", 1), ui_qt::MakeQtBackend(argc, argv))) {
    qform = &qt.CreateForm<TInputForm>();
    hform = &headless.CreateForm<TInputForm>();
    qform->Show();
    hform->Show();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TInputForm") top = w;
    // Key focus needs an active window, so the tests must not begin before activation has come
    // through.
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top));
    // Showing and activating may log events of their own; both logs start empty so that only the
    // input counts.
    qform->seen.clear();
    hform->seen.clear();
  }
  // Finds a widget by its object name, which is the control's name in the model. A miss is
  // recorded as a failure and still returns null.
  template <typename T = QWidget>
  T* W(const char* name) {
    T* w = top->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Focus as a person's click or tab gives it, without the click's events.
  void FocusOn(QWidget* w) {
    // The tab reason matters for an edit: Qt selects the whole text of a line edit entered by tab,
    // so the next text typed replaces it.
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
  void Settle() {
    // Handling an event can post further ones, so a single round may not be enough. The count is
    // fixed and waits for no condition.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  struct Case {
    const char* name;
    std::function<void(QtInputTest&)> person;   // at the real widgets
    std::function<void(TInputForm&)> model;     // the same through the headless view
    std::string state;                          // the model's values after it
  };
  // The cases share both forms and nothing resets their values, so order matters: each expected
  // state includes what earlier cases left. Only the logs are cleared between them.
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      qform->seen.clear();
      hform->seen.clear();
      c.person(*this);
      // Queued work must finish before the comparison, or late changes would be missing here and
      // turn up in the next case's log.
      Settle();
      c.model(*hform);
      EXPECT_EQ(qform->State(), c.state);
      EXPECT_EQ(hform->State(), c.state);
      // The states are checked against the written text, the events against the headless log, so a
      // case need not spell out its event order.
      EXPECT_EQ(qform->seen, hform->seen);
    }
  }

  // Qt keeps using argc and argv while its application object lives, so they are static and
  // outlast every fixture.
  static inline int argc = 1;
  static inline char name[] = "qt_input_test";
  static inline char* argv[] = {name, nullptr};
  ui::Application qt;
  ui::Application headless;
  TInputForm* qform = nullptr;
  TInputForm* hform = nullptr;
  QWidget* top = nullptr;
};

// Each pair is a key code and the character it types, 0 for none. UserKey stands for the whole
// stroke, release included.
void Keys(TInputForm& f, ui::Control& c, std::vector<std::pair<int, char16_t>> keys, int shift = 0) {
  for (auto [vk, ch] : keys) c.UserKey(vk, ch, shift);
  (void)f;
}

TEST_F(QtInputTest, EditsAndMemosTakeEveryKeyAndTheCommittedText) {
  Run({
      {"typing in an edit",
       [](QtInputTest& t) {
         t.FocusOn(t.W("Ename"));
         QTest::keyClicks(t.W("Ename"), "ab");
       },
       [](TInputForm& f) {
         f.Ename.SetFocus();
         // The key code is the capital letter whatever was typed; the lower case is in the
         // character.
         Keys(f, f.Ename, {{'A', u'a'}, {'B', u'b'}});
       },
       "Ename=ab Mtext= CLB=000/-1 LB=0 SG=1,1: CB=-1 PC=0 CBflag=0"},
      {"Backspace and Left in an edit",
       [](QtInputTest& t) {
         // From "ab" with the caret at the end, Left puts it between the letters and Backspace
         // removes the "a", leaving "b".
         QTest::keyClick(t.W("Ename"), Qt::Key_Left);
         QTest::keyClick(t.W("Ename"), Qt::Key_Backspace);
       },
       [](TInputForm& f) { Keys(f, f.Ename, {{ui::kKeyLeft, 0}, {ui::kKeyBack, 8}}); },
       "Ename=b Mtext= CLB=000/-1 LB=0 SG=1,1: CB=-1 PC=0 CBflag=0"},
      {"a memo takes lines and Enter",
       [](QtInputTest& t) {
         t.FocusOn(t.W("Mtext"));
         QTest::keyClicks(t.W("Mtext"), "ab");
         QTest::keyClick(t.W("Mtext"), Qt::Key_Return);
         QTest::keyClicks(t.W("Mtext"), "c");
       },
       [](TInputForm& f) {
         f.SetActiveControl(&f.Mtext);
         Keys(f, f.Mtext, {{'A', u'a'}, {'B', u'b'}, {ui::kKeyEnter, u'\r'}, {'C', u'c'}});
       },
       "Ename=b Mtext=ab||c|| CLB=000/-1 LB=0 SG=1,1: CB=-1 PC=0 CBflag=0"},
  });
  // Japanese text an input method commits: each character a key press, the
  // text once.
  qform->seen.clear();
  // The edit held "b" from the cases above; focus by tab selected it, so the committed text
  // replaces it instead of joining it.
  FocusOn(W("Ename"));
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("山田"));
  QApplication::sendEvent(W("Ename"), &commit);
  EXPECT_EQ(S(qform->Ename.Text()), "山田");
  // No key codes take part in a commit, so there are presses without downs or ups, and one change
  // for both characters.
  EXPECT_EQ(qform->seen, (std::vector<std::string>{"form press 山", "press Ename 山", "form press 田", "press Ename 田",
                                                    "change Ename 山田"}));
}

TEST_F(QtInputTest, ListsMoveByKeysAndTickByClickAndSpace) {
  Run({
      {"Down in a list box",
       [](QtInputTest& t) {
         t.FocusOn(t.W("LBitems"));
         QTest::keyClick(t.W("LBitems"), Qt::Key_Down);
       },
       [](TInputForm& f) {
         f.SetActiveControl(&f.LBitems);
         Keys(f, f.LBitems, {{ui::kKeyDown, 0}});
       },
       "Ename= Mtext= CLB=000/-1 LB=1 SG=1,1: CB=-1 PC=0 CBflag=0"},
      {"End then Up",
       [](QtInputTest& t) {
         // End goes to row 2 and Up back to 1, the row the case started from, so it is the logs
         // that show the keys arrived.
         QTest::keyClick(t.W("LBitems"), Qt::Key_End);
         QTest::keyClick(t.W("LBitems"), Qt::Key_Up);
       },
       [](TInputForm& f) { Keys(f, f.LBitems, {{ui::kKeyEnd, 0}, {ui::kKeyUp, 0}}); },
       "Ename= Mtext= CLB=000/-1 LB=1 SG=1,1: CB=-1 PC=0 CBflag=0"},
      {"a click on an item's check mark",
       [](QtInputTest& t) {
         auto* l = t.W<QListView>("CLBitems");
         QRect r = l->visualRect(l->model()->index(1, 0));
         int box = l->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, l);
         int margin = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
         // Aims at the middle of the check box: past the item's margin, half the indicator's width
         // further, at mid-height. A click on the text would select the row without ticking it.
         QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.left() + margin + box / 2, r.center().y()));
       },
       [](TInputForm& f) { f.CLBitems.UserToggleCheck(1); },
       "Ename= Mtext= CLB=010/1 LB=1 SG=1,1: CB=-1 PC=0 CBflag=0"},
      {"Space ticks the current item",
       [](QtInputTest& t) {
         t.FocusOn(t.W("CLBitems"));
         // The click before left row 1 current, so Up moves to row 0 and Space ticks that; the
         // tick on row 1 stays, giving 110/0.
         QTest::keyClick(t.W("CLBitems"), Qt::Key_Up);
         QTest::keyClick(t.W("CLBitems"), Qt::Key_Space);
       },
       [](TInputForm& f) {
         f.SetActiveControl(&f.CLBitems);
         Keys(f, f.CLBitems, {{ui::kKeyUp, 0}, {ui::kKeySpace, u' '}});
       },
       "Ename= Mtext= CLB=110/0 LB=1 SG=1,1: CB=-1 PC=0 CBflag=0"},
      {"Space on a check box",
       [](QtInputTest& t) {
         t.FocusOn(t.W("CBflag"));
         QTest::keyClick(t.W("CBflag"), Qt::Key_Space);
       },
       [](TInputForm& f) {
         f.SetActiveControl(&f.CBflag);
         f.CBflag.UserKey(ui::kKeySpace, u' ');
       },
       "Ename= Mtext= CLB=110/0 LB=1 SG=1,1: CB=-1 PC=0 CBflag=1"},
  });
}

TEST_F(QtInputTest, GridsMoveByArrowsAndEditCellsWhereAllowed) {
  auto* grid = W<QTableView>("SGcells");
  Run({
      {"Down and Right",
       [grid](QtInputTest& t) {
         t.FocusOn(grid);
         QTest::keyClick(grid, Qt::Key_Down);
         QTest::keyClick(grid, Qt::Key_Right);
       },
       [](TInputForm& f) {
         f.SetActiveControl(&f.SGcells);
         Keys(f, f.SGcells, {{ui::kKeyDown, 0}, {ui::kKeyRight, 0}});
       },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=2,2: CB=-1 PC=0 CBflag=0"},
      {"a cell edited and left with Enter",
       [grid](QtInputTest& t) {
         QTest::keyClick(grid, Qt::Key_F2);
         // F2 opens an editor that takes the focus, so the typing must go to that widget and not
         // to the grid.
         QWidget* editor = QApplication::focusWidget();
         // A failed assertion leaves only this lambda; Run still goes on to its comparisons.
         ASSERT_NE(editor, grid);
         QTest::keyClicks(editor, "xy");
         QTest::keyClick(editor, Qt::Key_Return);
         t.Settle();
       },
       [](TInputForm& f) {
         // The key comes up in the cell's editor; the Enter that closes it
         // goes on to the grid's key events.
         int f2 = ui::kKeyF1 + 1;
         // The key is passed by reference and may be changed, hence the named variables. Only the
         // down is played, as the release goes to the editor.
         f.UserKeyDown(&f.SGcells, f2);
         f.SGcells.UserEditCell(2, 2, u"xy");
         int enter = ui::kKeyEnter;
         f.UserKeyDown(&f.SGcells, enter);
         char16_t cr = u'\r';
         f.UserKeyPress(&f.SGcells, cr);
       },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=2,2:xy CB=-1 PC=0 CBflag=0"},
      {"a cell edited and left with Escape keeps its text",
       [grid](QtInputTest& t) {
         t.FocusOn(grid);
         QTest::keyClick(grid, Qt::Key_F2);
         QWidget* editor = QApplication::focusWidget();
         ASSERT_NE(editor, grid);
         QTest::keyClicks(editor, "zz");
         QTest::keyClick(editor, Qt::Key_Escape);
         t.Settle();
       },
       [](TInputForm& f) {
         int f2 = ui::kKeyF1 + 1;
         // Neither an edit nor the Escape is played: the dropped "zz" must leave no entry in the
         // grid's log, and the cell keeps "xy".
         f.UserKeyDown(&f.SGcells, f2);
       },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=2,2:xy CB=-1 PC=0 CBflag=0"},
  });
  // A grid that does not allow editing opens no editor.
  qform->SGcells.SetEditing(false);
  FocusOn(grid);
  QTest::keyClick(grid, Qt::Key_F2);
  // An editor would have taken the focus, so focus still on the grid shows that none opened.
  EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(QtInputTest, CombosPagesMenusAndTheKeyPreview) {
  Run({
      {"a combo item chosen from the open list",
       [](QtInputTest& t) {
         auto* box = t.W<QComboBox>("CBkind");
         t.FocusOn(box);
         box->showPopup();
         // The box starts with nothing chosen (-1), so Home fixes the starting row at 0 before
         // Down moves to 1 and Return takes it.
         QTest::keyClick(box->view(), Qt::Key_Home);
         QTest::keyClick(box->view(), Qt::Key_Down);
         QTest::keyClick(box->view(), Qt::Key_Return);
       },
       [](TInputForm& f) { f.CBkind.UserSelect(1); },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=1,1: CB=1 PC=0 CBflag=0"},
      {"a page tab clicked",
       [](QtInputTest& t) {
         auto* bar = t.W<QTabBar>("tabs");
         QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
       },
       [](TInputForm& f) { f.PCpages.UserSelect(1); },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=1,1: CB=1 PC=1 CBflag=0"},
      {"a menu item by its shortcut, before any key event",
       [](QtInputTest& t) {
         t.FocusOn(t.W("Ename"));
         QTest::keyClick(t.W("Ename"), Qt::Key_S, Qt::ControlModifier);
       },
       [](TInputForm& f) {
         f.Ename.SetFocus();
         int ctrl = ui::kKeyControl;
         // QTest sends the modifier as a key of its own around the S, so the model plays Ctrl down
         // first and Ctrl up last.
         f.UserKeyDown(&f.Ename, ctrl, ui::kCtrlKey);
         f.Ename.UserKey('S', 0, ui::kCtrlKey);
         f.UserKeyUp(&f.Ename, ctrl);
       },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=1,1: CB=1 PC=1 CBflag=0"},
      {"a key only the form's preview sees",
       [](QtInputTest& t) { QTest::keyClick(t.W("Ename"), Qt::Key_F5); },
       [](TInputForm& f) { f.Ename.UserKey(ui::kKeyF1 + 4, 0); },
       "Ename= Mtext= CLB=000/-1 LB=0 SG=1,1: CB=1 PC=1 CBflag=0"},
  });
}

TEST_F(QtInputTest, ComboChoiceRunsChangeThenClickAndTheShortcutTheMenu) {
  auto* box = W<QComboBox>("CBkind");
  FocusOn(box);
  box->showPopup();
  QTest::keyClick(box->view(), Qt::Key_Home);
  QTest::keyClick(box->view(), Qt::Key_Return);
  Settle();
  // Spelled out here, since the shared cases only compare the two views: the change comes before
  // the click.
  EXPECT_EQ(qform->seen, (std::vector<std::string>{"change CBkind 0", "click CBkind"}));
  qform->seen.clear();
  FocusOn(W("Ename"));
  QTest::keyClick(W("Ename"), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(W("Ename"), Qt::Key_F5);
  // 17 is Ctrl, 83 is S and 116 is F5. The shortcut runs the menu in place of S's down events, yet
  // the release of S still reaches form and edit.
  EXPECT_EQ(qform->seen, (std::vector<std::string>{"form down 17", "down Ename 17", "menu Nsave", "form up 83",
                                                    "up Ename 83", "form up 17", "up Ename 17", "form down 116",
                                                    "form up 116", "up Ename 116"}));
}

TEST_F(QtInputTest, MinimizeAndRestoreAreShown) {
  qform->Minimize();
  Settle();
  // The window state is a set of flags, so the minimised bit is tested alone; others may be set
  // beside it.
  EXPECT_TRUE(top->windowState() & Qt::WindowMinimized);
  qform->Restore();
  Settle();
  EXPECT_FALSE(top->windowState() & Qt::WindowMinimized);
}

}  // namespace
