// The access settings form under the Qt view, offscreen and in this
// process: a person's mouse clicks on the pickers, the buttons and the help
// label, and what the user grid's widget draws and offers to edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "settings/files/password_scramble.h"
#include "settings/ninsyou/main_form.h"
#include "testkit/bytes.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace settings::ninsyou {
namespace {

// Runs TMainForm under the real Qt widgets in this process and sends mouse clicks to them. The
// fixture writes the settings files and the arguments first, then creates the Qt application and
// the form, and finds the top window once the form is shown. Tests look widgets up by the names
// the form gives its controls, click, and let Settle pump events until the expected state is
// reached. Results are checked on both sides: the widgets' state and the form's or the saved
// file's.
class QtAccessForm : public ::testing::Test {
 protected:
  QtAccessForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,1", u"7,1"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\scrt.bxi", testkit::Cp932Lines({u"3,master," + ScramblePassword(u"root1"),
                                                        u"2,taro," + ScramblePassword(u"abc")}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi", testkit::Cp932Lines({u"10,貸出,1", u"20,返却,0"}));
    const char* args[] = {"bx41ninsyou", "59"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
  }
  // Settle returns nothing, so the tests check the awaited state again where a wait that did not
  // succeed has to show as a failure.
  void Settle(const std::function<bool()>& done) {
    testkit::PumpQtEvents(done);
  }
  // Gives null when the window is missing or no child has both this name and this type, so callers
  // assert on the result before using it.
  template <typename W>
  W* Widget(const char* name) {
    return top ? top->findChild<W*>(name) : nullptr;
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtAccessForm, PasswordsAreDrawnMaskedAndTheirEditorStartsEmpty) {
  auto* grid = Widget<QTableView>("SGuser");
  ASSERT_NE(grid, nullptr);
  QAbstractItemModel* model = grid->model();
  EXPECT_EQ(model->data(model->index(0, 0)).toString(), QString("master"));
  EXPECT_EQ(model->data(model->index(0, 1)).toString(), QString("*****"));
  EXPECT_EQ(model->data(model->index(1, 1)).toString(), QString("***"));
  // The edit role is what fills the editor, so a stored password never appears in clear there. The
  // name column, checked next, does hand its text to the editor.
  EXPECT_EQ(model->data(model->index(1, 1), Qt::EditRole).toString(), QString());
  EXPECT_EQ(model->data(model->index(1, 0), Qt::EditRole).toString(), QString("taro"));
  // Row 0 is the master's, the row that gets the light fill in the user grid.
  EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(237, 254, 253));
}

TEST_F(QtAccessForm, ClicksArmPickersChangeAllAndSave) {
  auto* picker = Widget<QLabel>("Lnin2");
  auto* all = Widget<QPushButton>("Bhenkouall");
  auto* save = Widget<QPushButton>("BBsaveN");
  ASSERT_TRUE(picker && all && save);
  EXPECT_FALSE(save->isEnabled());
  QTest::mouseClick(picker, Qt::LeftButton);
  // Lnin2 stands for level 2, and the grid's Tag holds the level plus one, so 3 means armed at
  // level 2 and 0 means nothing is armed.
  Settle([&] { return form->SGninsyou.Tag() == 3; });
  EXPECT_EQ(form->SGninsyou.Tag(), 3);
  EXPECT_EQ(picker->palette().color(QPalette::WindowText), QColor(Qt::red));
  QTest::mouseClick(picker, Qt::LeftButton);  // again: disarmed, blue
  Settle([&] { return form->SGninsyou.Tag() == 0; });
  EXPECT_EQ(picker->palette().color(QPalette::WindowText), QColor(Qt::blue));

  // The picker is disarmed by now, and changing all does not need it: the successor of menu 10's
  // level 1 is given to both rows.
  QTest::mouseClick(all, Qt::LeftButton);
  Settle([&] { return save->isEnabled(); });
  auto* grid = Widget<QTableView>("SGninsyou");
  ASSERT_NE(grid, nullptr);
  // Read through the widget's model, so this also shows that the change reached the view and not
  // just the form's cells.
  EXPECT_EQ(grid->model()->data(grid->model()->index(1, 3)).toString(), QString::fromUtf8("職員"));
  QTest::mouseClick(save, Qt::LeftButton);
  // The button turns itself off after a successful save, which makes it the sign to wait for
  // before reading the file.
  Settle([&] { return !save->isEnabled(); });
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi"), testkit::Cp932Lines({u"10,貸出,2", u"20,返却,2"}));
  EXPECT_FALSE(form->LevelsChanged());
}

TEST_F(QtAccessForm, TheHelpLabelShowsAndHidesThePanel) {
  auto* help = Widget<QLabel>("Lhelp");
  auto* panel = Widget<QWidget>("Phelp");
  ASSERT_TRUE(help && panel);
  EXPECT_FALSE(panel->isVisible());
  QTest::mouseClick(help, Qt::LeftButton);
  Settle([&] { return panel->isVisible(); });
  EXPECT_TRUE(panel->isVisible());
  auto* close = Widget<QPushButton>("BhelpClose");
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  Settle([&] { return !panel->isVisible(); });
  EXPECT_FALSE(panel->isVisible());
}

// The command buttons show inside their panels, whole, and a click at the
// centre of each, where a person sees it, reaches that button: the help
// panel's three and its window-state button, then the window-state
// panel's two; closing the help panel puts them all away.
TEST_F(QtAccessForm, TheHelpPanelsButtonsLieInsideItWhereAClickReachesThem) {
  auto* help = Widget<QLabel>("Lhelp");
  auto* panel = Widget<QWidget>("Phelp");
  auto* state = Widget<QWidget>("Pwindowstate");
  ASSERT_TRUE(help && panel && state);
  // All rectangles are brought into the top window's coordinates, because a button's own position
  // is relative to its parent and childAt below expects the window's.
  const auto onScreen = [&](QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); };
  // An assertion that fails in here ends this one button's check, and the loop goes on with the
  // next name.
  const auto reached = [&](const char* name, QWidget* in) {
    SCOPED_TRACE(name);
    auto* b = Widget<QPushButton>(name);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible());
    EXPECT_TRUE(onScreen(in).contains(onScreen(b))) << "outside its panel";
    // Eight pixels are allowed for the space around the caption, so a text that just touches the
    // edges counts as cut.
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()) << "its caption is cut";
    // childAt gives the topmost visible widget at that point. If another control covers the
    // button, that one comes back and the check names it.
    QWidget* there = top->childAt(onScreen(b).center());
    EXPECT_TRUE(there == b || b->isAncestorOf(there)) << (there ? there->objectName().toStdString() : "nothing")
                                                      << " is at its centre";
  };
  QTest::mouseClick(help, Qt::LeftButton);
  Settle([&] { return panel->isVisible(); });
  for (const char* name : {"Bwebman", "Bdownload", "Bversion", "Bwindow"}) reached(name, panel);
  auto* window = Widget<QPushButton>("Bwindow");
  ASSERT_NE(window, nullptr);
  QWidget* there = top->childAt(onScreen(window).center());
  ASSERT_NE(there, nullptr);
  // The click goes to whatever lies at the centre, with the point mapped into that widget, as a
  // real mouse would do. Clicking the button object directly would succeed even if it were
  // covered.
  QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFrom(top, onScreen(window).center()));
  Settle([&] { return state->isVisible(); });
  ASSERT_TRUE(state->isVisible());
  for (const char* name : {"Bremember", "Breset"}) reached(name, state);
  QTest::mouseClick(Widget<QPushButton>("BhelpClose"), Qt::LeftButton);
  Settle([&] { return !panel->isVisible(); });
  // Pwindowstate belongs to the form and not to Phelp, so hiding the help panel does not hide it
  // by itself; Bremember and Breset show that closing the help puts it away too.
  for (const char* name : {"Bwebman", "Bdownload", "Bversion", "Bremember", "Breset"})
    EXPECT_FALSE(Widget<QPushButton>(name)->isVisible()) << name;
}

}  // namespace
}  // namespace settings::ninsyou
