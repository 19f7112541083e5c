// The system settings form in the Qt view inside the test process,
// offscreen: a person's clicks, key presses and typing on the real widgets
// reach the settings, and message boxes are answered by clicking their
// buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "settings/system/main_form.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace settings::system {
namespace {

using testkit::Cp932Lines;

// Lays out a temporary drive and creates the real forms on it within this process. Tests act on
// the Qt widgets through top and check the result through form, so both sides of the view are
// covered.
class QtSystemFormTest : public ::testing::Test {
 protected:
  QtSystemFormTest() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"}) {
      std::filesystem::create_directories(drive.Host(folder));
    }
    // The files must be written before CreateForms and Show below, so that the form finds them
    // when it loads.
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines({u"1,2"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Cp932Lines({u"1,12", u"2,南小学校"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt",
                     Cp932Lines({u"1,1,", u"2,0,", u"3,0,5,", u"4,0,10,1,1,2,3,5,6,0,",
                                 u"5,0,10,1,1,1,1,2,3,5,2,7,4,0,0,", u"6,3,", u"7,0,", u"8,6,", u"9,0,",
                                 u"10,0,"}));
    setenv("BX41_OPENER", "true", 1);
    // Static, so the array outlives the constructor for as long as the arguments may be read.
    static const char* const kArgs[] = {"bx41system", "15"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    // The cast is unchecked and relies on CreateForms making TMainForm the main form.
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    // May be null if the window was not found; the tests assert it before using any widget.
    top = testkit::QtWindow("TMainForm");
  }
  ~QtSystemFormTest() override {
    // The answerer and the timer go first: one writes into shown, the other calls into the test,
    // and both work through Qt's event loop, which goes with the application. The drive is
    // declared first among the members and so is removed last.
    answerer.reset();
    later.reset();
    app.reset();
  }

  template <typename W>
  W* Widget(const char* name) const {
    // Null when the window is missing or has no child of this name and type.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // Runs the loop until `done`, for at most ten seconds.
  bool Settle(const std::function<bool()>& done) {
    return testkit::WaitForQt(done);
  }
  // The next message box is answered by clicking the button with `text`;
  // what it said is kept in `shown`.
  void AnswerNextBox(const QString& button) {
    // Set this up before the action that raises the box, since a modal box can hold that call
    // until it is answered. A new answerer replaces the old one, but shown keeps collecting.
    answerer = std::make_unique<testkit::QtBoxAnswerer>(shown, button, true);
  }
  // Runs `step` from the loop every 10 ms until it says it is done (a
  // modal dialog's own loop runs it too).
  void WhenReady(const std::function<bool()>& step) {
    later = std::make_unique<QTimer>();
    later->setInterval(10);
    QObject::connect(later.get(), &QTimer::timeout, [this, step] {
      // Stops the timer but does not delete it, because this runs inside the timer's own signal.
      if (step()) later->stop();
    });
    later->start();
  }
  // Clicks 8 pixels from the left edge at half height, on the button's indicator. A radio button
  // can be wider than its text, and a click at the centre could then land where it does not react.
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
  std::string SystemBytes() const { return drive.ReadBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt"); }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
  std::unique_ptr<QTimer> later;
};

TEST_F(QtSystemFormTest, ClicksKeysAndTypingReachTheSettingsAndTheSave) {
  ASSERT_NE(top, nullptr);
  // The number 12 from the school file is padded to three digits, giving 012.
  EXPECT_EQ(Widget<QLabel>("Lschool")->text(), QString::fromUtf8("012：南小学校"));

  auto* local = Widget<QRadioButton>("RBmanLocal");
  ASSERT_NE(local, nullptr);
  Click(local);
  EXPECT_TRUE(Settle([&] { return form->RBmanLocal.Checked(); }));
  EXPECT_TRUE(form->SettingsChanged());

  auto* mode = Widget<QComboBox>("CBhaita");
  ASSERT_NE(mode, nullptr);
  mode->setFocus();
  // The file's "3,0,5," starts the list at index 0, so one Down key gives index 1.
  QTest::keyClick(mode, Qt::Key_Down);
  EXPECT_TRUE(Settle([&] { return form->CBhaita.ItemIndex() == 1; }));

  auto* wait = Widget<QComboBox>("CBmatizikan");
  ASSERT_TRUE(wait && wait->lineEdit());
  // Selects the existing 5 first, so that typing replaces it; otherwise the digits would be added
  // to it.
  QTest::keyClick(wait->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(wait->lineEdit(), "45");
  EXPECT_TRUE(Settle([&] { return form->CBmatizikan.Text() == u"45"; }));

  Click(Widget<QRadioButton>("RBbkcustom"));
  EXPECT_TRUE(Settle([&] { return form->Pbkcustom.Visible(); }));
  EXPECT_TRUE(Widget<QWidget>("Pbkcustom")->isVisible());
  EXPECT_EQ(Widget<QLabel>("Lbarexp1")->text(), QString("**********"));

  AnswerNextBox("OK");
  QTest::mouseClick(Widget<QPushButton>("Bsave"), Qt::LeftButton);
  // Waits for the box and for the change flag to clear, as the box alone would not prove the save
  // had finished. It is an assertion because shown[0] is read next.
  ASSERT_TRUE(Settle([&] { return !shown.empty() && !form->SettingsChanged(); }));
  EXPECT_EQ(shown[0], "更新しました。");
  const std::string saved = SystemBytes();
  // The Down key and the typed 45 give "3,1,45,", the custom choice gives the key 4 line, and
  // RBmanLocal gives "10,1,".
  for (const char* line : {"3,1,45,\r\n", "4,4,10,0,0,0,0,0,0,0,\r\n", "10,1,\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
}

TEST_F(QtSystemFormTest, ClosingTheWindowWithAnEditAsksAndCancelKeepsTheFile) {
  ASSERT_NE(top, nullptr);
  const std::string before = SystemBytes();
  Click(Widget<QRadioButton>("RByesninsyou"));
  // This click is the real edit. Saving with RByesninsyou chosen writes "1,1," in the program
  // test, which is what the file here already holds.
  Click(Widget<QRadioButton>("RBnoninsyou"));
  ASSERT_TRUE(Settle([&] { return form->SettingsChanged() && form->RBnoninsyou.Checked(); }));
  AnswerNextBox(QString::fromUtf8("キャンセル"));
  top->close();
  // Cancel declines the save but not the close: the application still ends, and the file must be
  // unchanged.
  ASSERT_TRUE(Settle([&] { return app->Terminated(); }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "設定が変更されています。\n変更を保存します、よろしいか？");
  EXPECT_EQ(SystemBytes(), before);
}

TEST_F(QtSystemFormTest, TheMenuBarsDialogTheLockReleaseAndTheCommunicationPair) {
  ASSERT_NE(top, nullptr);
  auto* bar = top->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QAction* explain = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == QString::fromUtf8("登録番号について")) explain = a;
  ASSERT_NE(explain, nullptr);
  // panelShown starts as true so that the later check can pass only if the dialog was found and
  // its panel seen hidden.
  bool dialogSeen = false, panelShown = true;
  // Started before the menu click, because the dialog's modal loop may keep that click from
  // returning; the timer inspects and closes the dialog from within that loop.
  WhenReady([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "TTourokuDialog" || !w->isVisible()) continue;
      dialogSeen = true;
      panelShown = w->findChild<QWidget*>("Phaita")->isVisible();
      QTest::mouseClick(w->findChild<QPushButton*>("BBclose"), Qt::LeftButton);
      return true;
    }
    return false;
  });
  // A menu action is not a widget, so the click goes to the bar at the place where the action is
  // drawn.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(explain).center());
  ASSERT_TRUE(Settle([&] { return dialogSeen && !app->FindForm(u"TTourokuDialog")->Visible(); }));
  EXPECT_FALSE(panelShown) << "the exclusive-control panel belongs to the other item";

  // Puts a lock in the folder, so that finding it empty afterwards proves the release deleted
  // something.
  drive.WriteBytes(u"D:\\BXGYO\\HAITA41\\bxsysenv_H.txt", "5\r\n");
  AnswerNextBox(QString::fromUtf8("はい"));
  QTest::mouseClick(Widget<QPushButton>("Bhaita"), Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return std::filesystem::is_empty(drive.Host(u"D:\\BXGYO\\HAITA41")); }));
  EXPECT_EQ(shown.at(0), "全ての排他制御ファイルを削除します?");

  Click(Widget<QRadioButton>("RBqrvwebno"));
  // RBqrvwebno disables the test button and the automatic check pair; RBqrvwebok must bring the
  // button back.
  ASSERT_TRUE(Settle([&] { return !Widget<QPushButton>("Btest")->isEnabled(); }));
  EXPECT_FALSE(Widget<QRadioButton>("RBautomenuY")->isEnabled());
  Click(Widget<QRadioButton>("RBqrvwebok"));
  ASSERT_TRUE(Settle([&] { return Widget<QPushButton>("Btest")->isEnabled(); }));
}

}  // namespace
}  // namespace settings::system
