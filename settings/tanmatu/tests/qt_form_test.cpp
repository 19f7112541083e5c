// The terminal settings form under the Qt view, offscreen and in this
// process: a person's clicks on the page tabs, the slot labels and the menu
// list, typing and Enter in the login panel, and dragging the limits panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "settings/files/password_scramble.h"
#include "settings/tanmatu/main_form.h"
#include "testkit/bytes.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace settings::tanmatu {
namespace {

// Builds the whole program state in the constructor: files first, then the arguments, then the Qt
// application and its forms, because the forms read the files and arguments as they start. Tests
// act through the Qt widgets found under top and check both the widgets and the form's own state.
class QtTerminalForm : public ::testing::Test {
 protected:
  QtTerminalForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"C:\\BX41WARITUKE"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"1,1", u"3,0,5", u"7,1", u"9,1"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", testkit::Cp932Lines({u"1,1", u"16,0,111111111,3"}));
    drive.WriteBytes(kTerminalSettingsPath,
                     testkit::Cp932Lines({u"1,0", u"2,0", u"3,0", u"4,0", u"5,1", u"6,0", u"7,0", u"8,0", u"9,0"}));
    // Three menus are offered and no assignment file is written, so the program starts from the
    // default: 14 on slot 1 and 59 on slot 2.
    drive.WriteBytes(u"D:\\BX41\\Menu\\bx41menulist.csv",
                     testkit::Cp932Lines({u"mark,no,name", u"+,39,メニュー管理,a", u"+,14,学校設定,b", u"+,59,認証設定,c"}));
    // The stored password is scrambled, so it is made with the same function. This user has level
    // 2, exactly what menu 59 asks for on the next line.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\scrt.bxi", testkit::Cp932Lines({u"2,kyoin," + ScramblePassword(u"Pass9")}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi", testkit::Cp932Lines({u"59,認証設定,2"}));
    const char* args[] = {"bx41tanmatu", "16"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    top = testkit::QtWindow("TMainForm");
    // A constructor cannot use the fatal assertions of GoogleTest, so a missing window is only
    // passed over here and each test starts by asserting top.
    if (top) {
      // Keyboard focus needs an active window. The result of the wait is dropped, so a window that
      // stays inactive shows up in the focus checks instead.
      top->activateWindow();
      (void)QTest::qWaitForWindowActive(top);
    }
  }
  // The answerer goes first, while the application whose boxes it clicks is still there.
  ~QtTerminalForm() override {
    answerer.reset();
    app.reset();
  }

  template <typename W>
  W* Widget(const char* name) const {
    // Gives null when there is no window or no child of that name is a W.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // Clicks and keys take effect through the event loop, so tests wait for a condition instead of
  // checking straight after the input.
  bool Settle(const std::function<bool()>& done) {
    return testkit::WaitForQt(done);
  }
  // Every message box from now on is answered by clicking `button`; what
  // each said is kept in `shown`.
  void AnswerBoxes(const QString& button) { answerer = std::make_unique<testkit::QtBoxAnswerer>(shown, button); }
  // A fatal assertion here leaves only this function, not the test that called it. Waiting for the
  // form's page index makes sure the form has followed the tab bar before the test goes on.
  void ClickTab(int index) {
    auto* bar = Widget<QWidget>("PCtanmatu")->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_TRUE(Settle([&] { return form->PCtanmatu.ActivePageIndex() == index; }));
  }
  // Searches every file of the log folder, so a test need not know the file's name.
  bool Logged(const std::u16string& fragment) {
    for (const auto& e : std::filesystem::directory_iterator(drive.Host(u"D:\\BXGYO\\BXLGS41")))
      if (drive.ReadCp932(u"D:\\BXGYO\\BXLGS41\\" + e.path().filename().u16string()).find(fragment) !=
          std::u16string::npos)
        return true;
    return false;
  }
  // Sends press, one move and release straight to the widget, so all three are handled before it
  // returns. The move names no button of its own but carries the held one in its button state, as
  // Qt does for a real drag.
  static void Drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), w->mapToGlobal(QPointF(from)), button, button, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, button, {});
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), w->mapToGlobal(QPointF(to)), button, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

TEST_F(QtTerminalForm, ASlotAndThenAMenuAreClickedAndTheAssignmentSaved) {
  ASSERT_NE(top, nullptr);
  // Must come before the tab click: opening the menu page shows a message box, which has to be
  // answered for the test to go on.
  AnswerBoxes("OK");
  ClickTab(1);
  ASSERT_TRUE(Settle([&] { return shown.size() == 1; }));
  EXPECT_EQ(shown[0], "現在のメニューレイアウトを正しく表示する為に＜再表示＞ボタンをクリックして下さい。");
  auto* slot = Widget<QLabel>("Lmenu6");
  auto* list = Widget<QListView>("LBmenulist");
  ASSERT_TRUE(slot && list);
  // The default assignment leaves out the first menu of the list, so slot 2 holds the third one.
  EXPECT_EQ(Widget<QLabel>("Lmenu2")->text(), QString::fromUtf8("認証設定"));
  QTest::mouseClick(slot, Qt::LeftButton);
  // The slot must be chosen before the menu: the click on the list fills whichever slot is
  // selected. The colour shows the selection, and it changes again once the menu is assigned.
  ASSERT_TRUE(Settle([&] { return form->Slot(6).GetColor() == 0xC0DCC0; }));
  // The heading is not an entry, so index 2 is the third "+" line, menu 59.
  const QModelIndex entry = list->model()->index(2, 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
  ASSERT_TRUE(Settle([&] { return slot->text() == QString::fromUtf8("認証設定"); }));
  EXPECT_EQ(form->Slot(6).GetColor(), 0x00FFFFu);
  auto* save = Widget<QPushButton>("BsaveWari");
  ASSERT_TRUE(Settle([&] { return save->isEnabled(); }));
  QTest::mouseClick(save, Qt::LeftButton);
  // Waits for both signs of a finished save, the button disabled again and the second box
  // answered, before the file is read.
  ASSERT_TRUE(Settle([&] { return !save->isEnabled() && shown.size() == 2; }));
  EXPECT_EQ(shown[1], "メニュー割り付けを更新しました。");
  // Only filled slots are written, under their slot number: slots 3 to 5 leave no lines and 6
  // follows 2. The same menu may stand on two slots.
  EXPECT_EQ(drive.ReadCp932(kAssignmentPath), u"0,4,5\r\n1,14,学校設定\r\n2,59,認証設定\r\n6,59,認証設定\r\n");
}

TEST_F(QtTerminalForm, KeysChooseTheSetAndTheDriveAndAClickedDayTakesIt) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes("OK");
  auto* set = Widget<QComboBox>("CBbkset");
  auto* drives = Widget<QComboBox>("CBbkdrive");
  auto* days = Widget<QTableView>("SGbkSKJL");
  ASSERT_TRUE(set && drives && days);
  set->setFocus();
  // Each step to another set brings a box of its own, hence two boxes for two keys. Only the one
  // for set 2 is compared.
  QTest::keyClick(set, Qt::Key_Down);
  QTest::keyClick(set, Qt::Key_Down);
  ASSERT_TRUE(Settle([&] { return form->CBbkset.ItemIndex() == 2 && shown.size() == 2; }));
  EXPECT_EQ(shown[1], "セットを作成してください。");
  drives->setFocus();
  // The list holds the no-backup entry, C and D, so three steps end on D, from a blank box as well
  // as from the first entry.
  for (int i = 0; i < 3; ++i) QTest::keyClick(drives, Qt::Key_Down);
  ASSERT_TRUE(Settle([&] { return form->CBbkdrive.Text() == u"D"; }));
  // The Qt model takes row, then column, while Cell below takes column, then row. Column 3 is
  // Thursday, as the week starts with Monday at 0.
  const QModelIndex thursday = days->model()->index(1, 3);
  QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(thursday).center());
  ASSERT_TRUE(Settle([&] { return form->SGbkSKJL.Cell(3, 1) == u"D"; }));
  auto* make = Widget<QPushButton>("BsetSKJL");
  ASSERT_TRUE(Settle([&] { return make->isEnabled(); }));
  QTest::mouseClick(make, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return shown.size() == 3; }));
  EXPECT_EQ(shown[2], "バックアップセットを作成しました。");
  // All seven days are written, the empty ones as a number and a comma, so the file has the same
  // shape whatever was clicked.
  EXPECT_EQ(drive.ReadCp932(BackupSetPath(2)), u"0,\r\n1,\r\n2,\r\n3,D\r\n4,\r\n5,\r\n6,\r\n");
  // The set has its own file, written by the button; the terminal settings are flagged besides and
  // still wait for their save.
  EXPECT_TRUE(form->Flags().set[kTerminalKind]);
}

TEST_F(QtTerminalForm, TheLoginIsTypedMaskedAndEnterMovesOnOrChecks) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes("OK");
  ClickTab(1);
  // Here authentication is switched on and both login files exist, so the button opens the login
  // panel instead of handing over at once.
  QTest::mouseClick(Widget<QPushButton>("Bnimsyou"), Qt::LeftButton);
  auto* user = Widget<QLineEdit>("Euser");
  auto* pass = Widget<QLineEdit>("Epass");
  ASSERT_TRUE(user && pass);
  ASSERT_TRUE(Settle([&] { return Widget<QWidget>("Pacount")->isVisible(); }));
  EXPECT_TRUE(Settle([&] { return user->hasFocus(); })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  QTest::keyClicks(user, "kyoin");
  // Enter with the password still empty must only move the focus. The check of the log confirms
  // that no login was tried.
  QTest::keyClick(user, Qt::Key_Return);
  ASSERT_TRUE(Settle([&] { return pass->hasFocus(); })) << "an empty password takes the focus first";
  EXPECT_FALSE(Logged(u"メニュー認証"));
  QTest::keyClicks(pass, "pass9");  // the letter case counts
  QTest::keyClick(pass, Qt::Key_Return);
  // The name is right and one letter's case is wrong, which gives the general refusal -3. The log
  // is the sign that the check has run; only then does it mean something that the panel is still
  // open.
  ASSERT_TRUE(Settle([&] { return Logged(u",117,809,メニュー認証,失敗：err=-3"); }));
  EXPECT_TRUE(Widget<QWidget>("Pacount")->isVisible());
  // Closing must empty both fields, so that neither name nor password is left for the next
  // opening.
  QTest::mouseClick(Widget<QLabel>("Lninclose"), Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return !Widget<QWidget>("Pacount")->isVisible(); }));
  EXPECT_TRUE(form->Euser.Text().empty());
  EXPECT_TRUE(form->Epass.Text().empty());
}

TEST_F(QtTerminalForm, TheLimitsPanelOpensByItsLinkAndMovesWithTheLeftButtonOnly) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes("OK");
  ClickTab(4);
  auto* touch = Widget<QCheckBox>("CBtoutch");
  ASSERT_NE(touch, nullptr);
  // Clicks near the left edge, where the box itself is drawn, because the middle of a wide check
  // box may lie beyond its text.
  QTest::mouseClick(touch, Qt::LeftButton, {}, QPoint(8, touch->height() / 2));
  ASSERT_TRUE(Settle([&] { return form->Flags().set[kTerminalKind]; }));
  QTest::mouseClick(Widget<QLabel>("Lcalcseigen"), Qt::LeftButton);
  auto* panel = Widget<QWidget>("Pcalcseigen");
  ASSERT_TRUE(Settle([&] { return panel->isVisible(); }));
  const QPoint start = panel->pos();
  Drag(panel, Qt::RightButton, QPoint(20, 20), QPoint(50, 40));
  // Nothing is expected to happen, so there is no condition to wait for. A few rounds of events
  // give a wrong move the chance to show.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(panel->pos(), start);
  Drag(panel, Qt::LeftButton, QPoint(20, 20), QPoint(50, 40));
  // The panel follows the distance from press to move: 50 - 20 = 30 across and 40 - 20 = 20 down.
  ASSERT_TRUE(Settle([&] { return panel->pos() == start + QPoint(30, 20); })) << panel->pos().x() << "," << panel->pos().y();
}

// The limits panel's texts as the view draws them: each inside the panel,
// as high as its wrapped lines at the label's width, none over another.
TEST_F(QtTerminalForm, TheLimitsPanelShowsItsLinesWholeOneBelowTheOther) {
  ASSERT_NE(top, nullptr);
  ClickTab(4);
  QTest::mouseClick(Widget<QLabel>("Lcalcseigen"), Qt::LeftButton);
  auto* panel = Widget<QWidget>("Pcalcseigen");
  ASSERT_TRUE(Settle([&] { return panel->isVisible(); }));
  std::vector<QLabel*> labels;
  // Hidden and empty labels are left out, since they draw no text that could be cut or overlap.
  for (QLabel* l : panel->findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) labels.push_back(l);
  // Without this floor the loop below would pass on an empty list.
  ASSERT_GE(labels.size(), 7u);
  // Sorted from top to bottom, so that each label needs comparing only with the one before it.
  std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
  for (size_t i = 0; i < labels.size(); ++i) {
    QLabel* l = labels[i];
    SCOPED_TRACE(l->text().toStdString());
    EXPECT_TRUE(QRect(QPoint(0, 0), panel->size()).contains(l->geometry()));
    // The height of 10000 leaves room for any wrapping, so the result is the full size the text
    // needs at the label's real width. Wrapping is asked for only where the label itself wraps.
    const QRect need = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 10000),
                                                     int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0),
                                                     l->text());
    EXPECT_LE(need.width(), l->width());
    // Two pixels of tolerance are allowed in height, none in width.
    EXPECT_LE(need.height(), l->height() + 2) << "cut at the bottom";
    if (i > 0) {
      // The bottom of a QRect is its last row of pixels: a label at y 10 with height 20 ends at
      // 29, so the next may start at 29 or below.
      EXPECT_GE(l->y(), labels[i - 1]->geometry().bottom()) << "over the one above";
    }
  }
  // For a person to look at: BX41_GALLERY=DIR pictures the panel open.
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    // The folder is created first, as saving the picture does not create it. With the variable
    // unset or empty the test writes no picture.
    std::filesystem::create_directories(g);
    EXPECT_TRUE(top->grab().save(QString::fromStdString(
        (std::filesystem::path(g) / "bx41tanmatu-TMainForm-Pcalcseigen.png").string())));
  }
}

}  // namespace
}  // namespace settings::tanmatu
