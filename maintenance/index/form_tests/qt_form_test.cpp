// The index builder's form under the Qt view, offscreen and in this process:
// a person's typing and Enter in the number edits, clicks on the option
// boxes, and the single-kanji panel opened by its label and fed by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "maintenance/index/main_form.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace maintenance::index {
namespace {

// A fixture that stands up the real form on a temporary drive and hands the tests both sides of
// it: form for the program's own controls and top for the Qt window that shows them. The
// application makes the form and gives back a reference, so form is a plain pointer here. Members
// are destroyed in reverse order, so app goes before drive and the files outlast the program that
// uses them.
class QtIndexForm : public ::testing::Test {
 protected:
  // The files and the menu number 28 are in place before the application and the form are made, so
  // start-up code finds them whenever it looks.
  QtIndexForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n");
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "1,3\r\n");
    // One kanji in the dictionary is what makes the expected count in the panel test 2: this one
    // and the one typed there.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\tankanji_zisyo.txt", text::ToCp932(u"木\r\n"));
    const char* args[] = {"bx41mkindex", "28"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
  }
  // Gives no verdict when done is not reached, so each test still checks the state it waited for.
  void Settle(const std::function<bool()>& done) {
    testkit::PumpQtEvents(done);
  }
  template <typename W>
  W* Widget(const char* name) {
    // Null when the window was not found, when no child has the name, or when the child is of
    // another class than W. Tests assert the result before using it.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // Opens a menu of the bar and clicks one of its items, with the mouse.
  void ClickMenu(const char* menu, const char* item) {
    // A failed ASSERT in this helper returns from the helper alone and the calling test runs on,
    // so a caller has to check the effect of the click itself.
    QMenuBar* bar = top->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* head = nullptr;
    for (QAction* a : bar->actions())
      if (a->text() == QString::fromUtf8(menu)) head = a;
    ASSERT_NE(head, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(head).center());
    QMenu* popup = head->menu();
    // The item is clicked by its geometry inside the popup, so the popup has to be on screen
    // first.
    ASSERT_TRUE(testkit::WaitForQt([&] { return popup->isVisible(); }));
    QAction* target = nullptr;
    for (QAction* a : popup->actions())
      if (a->text() == QString::fromUtf8(item)) target = a;
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(target).center());
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtIndexForm, TypingAnEndNumberAndEnterEnablesTheStart) {
  auto* end = Widget<QLineEdit>("Eednum");
  auto* start = Widget<QPushButton>("Bstart");
  ASSERT_TRUE(end && start);
  EXPECT_FALSE(start->isEnabled());
  end->setFocus();
  // Selecting first lets the typed digits replace what the edit holds. Without it the second entry
  // would be added to the 0 instead of standing as 8.
  end->selectAll();
  QTest::keyClicks(end, "0");
  QTest::keyClick(end, Qt::Key_Return);
  Settle([&] { return form->Eednum.Text() == u"0"; });
  // Zero is a number but no valid end, so Enter on it must leave the start disabled.
  EXPECT_FALSE(start->isEnabled());
  end->selectAll();
  QTest::keyClicks(end, "8");
  QTest::keyClick(end, Qt::Key_Return);
  Settle([&] { return start->isEnabled(); });
  EXPECT_TRUE(start->isEnabled());
  EXPECT_EQ(form->Eednum.Text(), u"8");
}

TEST_F(QtIndexForm, ClicksOnTheOptionBoxesUncheckEachOther) {
  auto* tankanzi = Widget<QCheckBox>("CBtankanzi");
  auto* minimum = Widget<QCheckBox>("CBminimum");
  ASSERT_TRUE(tankanzi && minimum);
  // A click toggles, so the wait that follows relies on this box having started unchecked.
  QTest::mouseClick(tankanzi, Qt::LeftButton);
  Settle([&] { return form->CBtankanzi.Checked(); });
  QTest::mouseClick(minimum, Qt::LeftButton);
  // Waits on the form's control and then checks the Qt boxes, so the change must have reached both
  // sides.
  Settle([&] { return !form->CBtankanzi.Checked(); });
  EXPECT_TRUE(minimum->isChecked());
  EXPECT_FALSE(tankanzi->isChecked());
}

TEST_F(QtIndexForm, TheKanjiPanelTakesAKanjiByEnter) {
  auto* open = Widget<QLabel>("Ledittankanji");
  auto* panel = Widget<QWidget>("Ptankanji");
  ASSERT_TRUE(open && panel);
  QTest::mouseClick(open, Qt::LeftButton);
  Settle([&] { return panel->isVisible(); });
  ASSERT_TRUE(panel->isVisible());
  auto* edit = Widget<QLineEdit>("Etankanji");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // A kanji comes from the input method as a key event with its text.
  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString::fromUtf8("川"), Qt::NoModifier);
  QTest::keyClick(edit, Qt::Key_Return);
  Settle([&] { return form->LBchtankanzi.Count() == 2; });
  EXPECT_EQ(form->LBchtankanzi.Count(), 2);
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(QtIndexForm, TheMenuShowsTheItemPanelAndAPersonDragsIt) {
  ASSERT_NE(top, nullptr);
  ClickMenu("メニュー", "インデックス設定");
  auto* panel = Widget<QWidget>("Pselect");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(testkit::WaitForQt([&] { return panel->isVisible(); }));
  // Taken once the panel is visible, as the base for the distances below: each move adds 30-10=20
  // across and 25-10=15 down, so two moves give 40 and 30.
  const int left = form->Pselect.Left(), top0 = form->Pselect.Top();
  // Press on the panel, move twice by (20,15) with the button held: the
  // panel moves along, so the cursor is at (30,25) on it both times.
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(panel, QPoint(30, 25));
  // The second move is given in the panel's own coordinates, so the panel must have followed the
  // first before it is sent.
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Pselect.Left() == left + 20; }));
  QTest::mouseMove(panel, QPoint(30, 25));
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Pselect.Left() == left + 40; }));
  EXPECT_EQ(form->Pselect.Top(), top0 + 30);
  EXPECT_EQ(panel->pos(), QPoint(left + 40, top0 + 30));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 25));
  QTest::mouseMove(panel, QPoint(60, 60));
  // The condition cannot come true, so the events are pumped to the given bound and a move wrongly
  // taken as a drag would have time to show.
  testkit::PumpQtEvents([] { return false; }, 5);
  EXPECT_EQ(form->Pselect.Left(), left + 40) << "the release ended the drag";
}

TEST_F(QtIndexForm, NumbersTypedIntoTheDeletionPanelFillItsList) {
  form->Pkobetu.SetVisible(true);
  auto* start = Widget<QLineEdit>("EstDnum");
  auto* end = Widget<QLineEdit>("EedDnum");
  auto* range = Widget<QLabel>("Lhani");
  auto* list = Widget<QListView>("LBdelznumlist");
  auto* run = Widget<QPushButton>("Bkobetuok");
  ASSERT_TRUE(start && end && range && list && run);
  ASSERT_TRUE(testkit::WaitForQt([&] { return start->isVisible(); }));
  EXPECT_FALSE(run->isEnabled());
  start->setFocus();
  QTest::keyClicks(start, "7");
  QTest::keyClick(start, Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->model()->rowCount() == 1; }));
  // The list shows numbers padded to six digits, so 7 becomes 000007.
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QString("000007"));
  EXPECT_TRUE(start->text().isEmpty());
  EXPECT_TRUE(run->isEnabled());
  end->setFocus();
  QTest::keyClicks(end, "9");
  // The click on the range label adds 7 to 9 although Enter has emptied the start edit. The single
  // 7 stays in the list, so 1+3 rows are expected and 000007 stands twice.
  QTest::mouseClick(range, Qt::LeftButton);
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->model()->rowCount() == 4; }));
  QStringList texts;
  for (int i = 0; i < list->model()->rowCount(); ++i) texts << list->model()->index(i, 0).data().toString();
  EXPECT_EQ(texts, (QStringList{"000007", "000007", "000008", "000009"}));
}

}  // namespace
}  // namespace maintenance::index
