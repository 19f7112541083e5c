// The Qt view inside the test process, offscreen: widgets follow the model
// while a handler still runs, the file controls' widgets follow the disk,
// right clicks pop up the model's menus and right-button strokes become
// gestures by the model's rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/tests/sample_forms.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace {

class TLiveForm : public ui::Form {
 public:
  explicit TLiveForm(ui::Application& app) : ui::Form(app, u"TLiveForm") {
    SetBounds(0, 0, 640, 480);
    Lwait.SetBounds(8, 8, 40, 24);
    Lwait.SetFontSize(14);
    Ename.SetBounds(8, 40, 200, 24);
    CBflag.SetBounds(8, 72, 200, 24);
    CBflag.SetCaption(u"記憶する");
    Pbox.SetBounds(8, 104, 200, 60);
    Bgo.SetBounds(300, 8, 80, 30);
    Bgo.SetCaption(u"実行");
    Bgo.OnClick = [this] { if (probe) probe(); };
    LBitems.SetBounds(300, 60, 200, 200);
    LBitems.SetItems(std::vector<std::u16string>{u"一", u"二"});
    LBitems.SetPopupMenu(&PopupMenu1);
    N1.OnClick = [this] { seen.push_back("N1"); };
    DCBdrive.SetBounds(8, 280, 120, 24);
    DLBfolder.SetBounds(8, 310, 200, 150);
    FLBfile.SetBounds(220, 310, 200, 150);
    DCBdrive.SetFolderList(&DLBfolder);
    DLBfolder.SetFileList(&FLBfile);
  }
  void FormGesture(int id, bool& handled) override {
    seen.push_back("form " + std::to_string(id));
    handled = true;
  }

  ui::PopupMenu PopupMenu1{this, u"PopupMenu1"};
  ui::MenuItem& N1{PopupMenu1.Add(u"N1", u"更新")};
  ui::Label Lwait{this, u"Lwait"};
  ui::Edit Ename{this, u"Ename"};
  ui::CheckBox CBflag{this, u"CBflag"};
  ui::Panel Pbox{this, u"Pbox"};
  ui::Button Bgo{this, u"Bgo"};
  ui::ListBox LBitems{this, u"LBitems"};
  ui::DriveCombo DCBdrive{this, u"DCBdrive"};
  ui::FolderList DLBfolder{this, u"DLBfolder"};
  ui::FileList FLBfile{this, u"FLBfile"};
  std::function<void()> probe;
  std::vector<std::string> seen;
};

class QtInProcessTest : public ::testing::Test {
 protected:
  QtInProcessTest() : app((setenv("QT_QPA_PLATFORM", "offscreen", 1), ui_qt::MakeQtBackend(argc, argv))) {
    drive.WriteBytes(u"D:\\BX41\\Bin\\a.txt", "a");
    drive.WriteBytes(u"D:\\BX41\\Bin\\Sub\\b.txt", "b");
    form = &app.CreateForm<TLiveForm>();
    form->Show();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TLiveForm") top = w;
  }
  // Runs the loop until `done` or a bounded number of rounds.
  void Settle(const std::function<bool()>& done = [] { return false; }) {
    for (int i = 0; i < 20 && !done(); ++i) QCoreApplication::processEvents();
  }
  // A right-button stroke through the points, local to `w`.
  void Stroke(QWidget* w, std::vector<QPoint> points) {
    auto send = [w](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::RightButton, Qt::RightButton);
    for (size_t i = 1; i < points.size(); ++i) send(QEvent::MouseMove, points[i], Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, points.back(), Qt::RightButton, Qt::NoButton);
  }

  testkit::TempDrive drive;
  static inline int argc = 1;
  static inline char name[] = "qt_inprocess_test";
  static inline char* argv[] = {name, nullptr};
  ui::Application app;
  TLiveForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtInProcessTest, WidgetsShowModelChangesWhileTheHandlerStillRuns) {
  ASSERT_NE(top, nullptr);
  bool ran = false;
  form->probe = [&] {
    form->Lwait.SetCaption(u"＊");
    form->Lwait.Repaint();
    form->Ename.SetText(u"山田太郎");
    form->CBflag.SetChecked(true);
    form->Pbox.SetVisible(false);
    form->SetCaption(u"処理中");
    // Still inside the handler: nothing has returned to the loop.
    EXPECT_GT(app.HandlerDepth(), 0);
    auto* wait = top->findChild<QLabel*>("Lwait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text(), QString::fromUtf8("＊"));
    QImage drawn = wait->grab().toImage();
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 100;
    EXPECT_GT(dark, 5);  // the mark is drawn, not only set
    EXPECT_EQ(top->findChild<QLineEdit*>("Ename")->text(), QString::fromUtf8("山田太郎"));
    EXPECT_TRUE(top->findChild<QCheckBox*>("CBflag")->isChecked());
    EXPECT_FALSE(top->findChild<QWidget*>("Pbox")->isVisible());
    EXPECT_EQ(top->windowTitle(), QString::fromUtf8("処理中"));
    ran = true;
  };
  // A person's click on the real button reaches the handler through the loop.
  top->findChild<QPushButton*>("Bgo")->click();
  Settle([&] { return ran; });
  EXPECT_TRUE(ran);
}

TEST_F(QtInProcessTest, TheFileControlsWidgetsFollowThePersonsChoices) {
  auto* folders = top->findChild<QListView*>("DLBfolder");
  auto* files = top->findChild<QListView*>("FLBfile");
  auto* drives = top->findChild<QComboBox*>("DCBdrive");
  ASSERT_TRUE(folders && files && drives);
  auto text = [](QListView* l, int row) { return l->model()->index(row, 0).data().toString(); };
  EXPECT_EQ(drives->count(), 2);
  EXPECT_EQ(drives->currentText(), "d:");
  ASSERT_EQ(folders->model()->rowCount(), 4);
  EXPECT_EQ(text(folders, 0), "D:\\");
  EXPECT_EQ(text(folders, 2), "    Bin");  // the way down is indented
  EXPECT_EQ(text(folders, 3), "      Sub");
  ASSERT_EQ(files->model()->rowCount(), 1);
  EXPECT_EQ(text(files, 0), "a.txt");
  // A person's double click on the sub-folder.
  QPoint sub = folders->visualRect(folders->model()->index(3, 0)).center();
  QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, sub);
  QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, sub);
  EXPECT_EQ(form->DLBfolder.Directory(), u"D:\\BX41\\Bin\\Sub");
  ASSERT_EQ(files->model()->rowCount(), 1);
  EXPECT_EQ(text(files, 0), "b.txt");
  // The first drive chosen from the open list.
  drives->showPopup();
  QTest::keyClick(drives->view(), Qt::Key_Home);
  QTest::keyClick(drives->view(), Qt::Key_Return);
  EXPECT_EQ(form->DLBfolder.Directory(), u"C:\\");
  EXPECT_EQ(text(folders, 0), "C:\\");
}

TEST_F(QtInProcessTest, ARightClickPopsUpTheModelsMenuAndItsItemsClick) {
  auto* list = top->findChild<QListView*>("LBitems");
  ASSERT_NE(list, nullptr);
  Stroke(list->viewport(), {{20, 20}, {22, 21}});
  Settle([] { return QApplication::activePopupWidget() != nullptr; });
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "PopupMenu1");
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("更新"));
  menu->actions()[0]->trigger();
  menu->close();
  Settle([&] { return !form->seen.empty(); });
  EXPECT_EQ(form->seen, std::vector<std::string>{"N1"});
  // From code, too.
  form->PopupMenu1.Popup(100, 100);
  Settle([] { return QApplication::activePopupWidget() != nullptr; });
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(QApplication::activePopupWidget()->objectName(), "PopupMenu1");
  QApplication::activePopupWidget()->close();
}

TEST_F(QtInProcessTest, RightButtonStrokesBecomeGesturesOfTheFormByTheModelsRule) {
  auto* list = top->findChild<QListView*>("LBitems");
  auto* edit = top->findChild<QLineEdit*>("Ename");
  std::vector<QPoint> right, up;
  for (int i = 0; i <= 30; ++i) right.push_back({20 + 5 * i, 100});
  for (int i = 0; i <= 30; ++i) up.push_back({100, 180 - 5 * i});
  Stroke(list->viewport(), right);  // the list has no gesture handler: the form's runs
  Stroke(edit, up);
  Settle([&] { return form->seen.size() >= 2; });
  EXPECT_EQ(form->seen, (std::vector<std::string>{"form 2", "form 3"}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // a stroke pops nothing up
}

}  // namespace

namespace {

class TBarForm : public ui::Form {
 public:
  explicit TBarForm(ui::Application& app) : ui::Form(app, u"TBarForm") {
    SetBounds(0, 0, 800, 560);
    N1.SetCaption(u"ヘルプ");
    Lmark.SetCaption(u"◆");
    Lmark.SetBounds(8, 462, 16, 16);
    SBhelp.SetBounds(0, 506, 784, 20);  // laid out below the client area
    SBhelp.SetSimpleText(u"ウェブ通信可能");
  }
  ui::MainMenu MainMenu1{this, u"MainMenu1"};
  ui::MenuItem& N1{MainMenu1.Add(u"N1", u"ヘルプ")};
  ui::Label Lmark{this, u"Lmark"};
  ui::StatusBar SBhelp{this, u"SBhelp"};
};

// In the picture of the window the status bar fills the bottom rows of the
// client area across its width, and the mark above it is drawn whole.
TEST(QtStatusBarTest, TheStatusBarIsAtTheBottomOfTheClientAreaInTheScreenshot) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "qt_status_test";
  static char* argv[] = {name, nullptr};
  ui::Application app(ui_qt::MakeQtBackend(argc, argv));
  auto& form = app.CreateForm<TBarForm>();
  form.Show();
  QWidget* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TBarForm") top = w;
  ASSERT_NE(top, nullptr);
  auto* bar = top->findChild<QLabel*>("SBhelp");
  auto* mark = top->findChild<QLabel*>("Lmark");
  ASSERT_TRUE(bar && mark);
  QWidget* client = bar->parentWidget();
  EXPECT_EQ(bar->geometry().bottom() + 1, client->height());
  EXPECT_EQ(bar->width(), client->width());
  EXPECT_EQ(client->geometry().bottom() + 1, top->height());
  EXPECT_LE(mark->geometry().bottom(), bar->geometry().top());

  std::string file = (std::filesystem::temp_directory_path() / ("bar_" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_EQ(app.View().Screenshot(form, text::FromUtf8(file)), 0);
  QImage shot(QString::fromStdString(file));
  std::filesystem::remove(file);
  ASSERT_FALSE(shot.isNull());
  // The bar's text is drawn in its rows (dark ink), the mark's ink lies in
  // its own rectangle, fully above the bar.
  int offset = shot.height() - top->height();  // the drawn title bar
  auto inkIn = [&](QRect r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(shot.pixel(x, y + offset)) < 100) ++ink;
    return ink;
  };
  QRect barRect(bar->mapTo(top, QPoint(0, 0)), bar->size());
  QRect markRect(mark->mapTo(top, QPoint(0, 0)), mark->size());
  EXPECT_GT(inkIn(barRect), 20);
  EXPECT_GT(inkIn(markRect), 5);
  EXPECT_EQ(barRect.bottom() + offset, shot.height() - 1);
}

// Two panels holding a button below the room left for a caption: one
// with its caption in the middle, one with it as its title.
class TTitledForm : public ui::Form {
 public:
  explicit TTitledForm(ui::Application& app) : ui::Form(app, u"TTitledForm") {
    SetBounds(0, 0, 640, 300);
    for (ui::Panel* p : {&Pmiddle, &Ptitle}) {
      p->SetCaption(u"相互貸借設定（ローカルに保存）");
      p->SetBounds(p == &Pmiddle ? 8 : 320, 8, 300, 200);
    }
    Ptitle.SetCaptionPlacement(ui::Panel::CaptionPlace::kTopLeft);
    for (ui::Button* b : {&Bmiddle, &Btitle}) {
      b->SetCaption(u"保存");
      b->SetBounds(8, 26, 120, 24);
    }
  }
  ui::Panel Pmiddle{this, u"Pmiddle"};
  ui::Button Bmiddle{&Pmiddle, u"Bmiddle"};
  ui::Panel Ptitle{this, u"Ptitle"};
  ui::Button Btitle{&Ptitle, u"Btitle"};
};

// A panel that holds controls leaves a middle caption to them; a title is
// drawn above its controls, and a click at a control under it still
// reaches the control.
TEST(QtPanelCaption, ATitleIsDrawnAboveThePanelsControlsAMiddleCaptionIsNot) {
  std::unique_ptr<ui::Application> app = testkit::MakeQtApplication();
  auto& form = app->CreateForm<TTitledForm>();
  form.Show();
  QWidget* top = testkit::QtWindow("TTitledForm");
  ASSERT_NE(top, nullptr);
  struct Case {
    const char* panel;
    const char* button;
    bool drawn;
  };
  for (const Case& c : {Case{"Pmiddle", "Bmiddle", false}, Case{"Ptitle", "Btitle", true}}) {
    SCOPED_TRACE(c.panel);
    QWidget* panel = top->findChild<QWidget*>(c.panel);
    QWidget* button = top->findChild<QWidget*>(c.button);
    ASSERT_TRUE(panel && button);
    const QImage drawn = panel->grab().toImage();
    auto inkIn = [&](QRect r) {
      int ink = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ink += qGray(drawn.pixel(x, y)) < 100;
      return ink;
    };
    // The room above the button, and the panel below it (where a middle
    // caption would stand, beside the button's row).
    const QRect room(4, 2, 280, button->y() - 3);
    const QRect below(4, button->geometry().bottom() + 2, 280, panel->height() - button->geometry().bottom() - 6);
    EXPECT_EQ(inkIn(room) > 20, c.drawn) << inkIn(room) << " dark pixels above the controls";
    EXPECT_EQ(inkIn(below), 0) << "the caption drawn among the controls";
    EXPECT_EQ(panel->childAt(button->geometry().center()), button);
  }
}

// The person brings the minimised window back (the window system restores
// it, focused or not): the form is active once, as on Windows, whether or
// not the application ever counted as left.
TEST(QtReturn, ARestoreFromTheIconIsOneActivation) {
  std::unique_ptr<ui::Application> app = testkit::MakeQtApplication();
  ui_sample::CreateForms(*app);
  auto& main = static_cast<ui_sample::TMainForm&>(*app->MainForm());
  main.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    main.Minimize();
    // Until the window system has taken the state over as well.
    testkit::PumpQtEvents([] { return false; });
    ASSERT_TRUE(top->isMinimized());
    const int before = main.activations;
    // The window system's restore, which the program did not ask for.
    top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    if (focused) top->activateWindow();
    EXPECT_TRUE(testkit::WaitForQt([&] { return main.activations > before; }));
    testkit::PumpQtEvents([] { return false; });
    EXPECT_EQ(main.activations, before + 1);
    EXPECT_EQ(main.State(), ui::WindowState::kNormal);
  }
}

}  // namespace
