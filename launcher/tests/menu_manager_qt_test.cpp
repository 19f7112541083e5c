// The menu manager under the Qt view, offscreen and in this process: a
// person's mouse clicks and keys on the status grid, the labels and the
// update button, and how the grid's widget draws the marked rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "launcher/menu/main_form.h"
#include "platform/fs/durability.h"
#include "platform/proc/command_line.h"
#include "platform/proc/spawn.h"
#include "platform/proc/tests/proc_fixture.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace launcher::menu {
namespace {

class QtMenuForm : public ::testing::Test {
 protected:
  QtMenuForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BX41\\Menu"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,1", u"7,1"}));
    drive.WriteBytes(kMenuListFile, testkit::Cp932Lines({u"R4.1004,2019/08/20",
                                          u"+,23,書誌検索,bx41skensaku.exe,031,説明A,2019/08/15,031",
                                          u"+,16,端末設定,bx41tanmatu.exe,040,説明B,2019/08/08,040",
                                          u"+,24,蔵書目録,bx41siryou.exe,010,説明C,2019/08/01,010"}));
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41skensaku", "....BBLD1030,2019/07/01$....");
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41tanmatu", "....BBLD1040,2019/08/08$....");
    if (const char* old = std::getenv("BX41_WEB_HOST")) oldHost = old;
    setenv("BX41_WEB_HOST", WebHost().c_str(), 1);
    drive.WriteBytes(kDownloadListFile, "23,a,b," + WebHost() + "/UpdateMenu/bx41skensaku.exe\r\n");
    proc::SetChildVariable("BX41_OPENER", "true");
    shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) { opened.emplace_back(target); });
    const char* args[] = {"bx41menu", "39", "w"};
    proc::SetArguments(3, args);
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
    grid = top ? top->findChild<QTableView*>("SGmenu") : nullptr;
  }
  ~QtMenuForm() override {
    shell::SetOpenObserver(nullptr);
    proc::SetChildVariable("BX41_OPENER", std::nullopt);
    if (oldHost.empty()) unsetenv("BX41_WEB_HOST");
    else setenv("BX41_WEB_HOST", oldHost.c_str(), 1);
  }
  void Settle(const std::function<bool()>& done) {
    testkit::PumpQtEvents(done, 100);
  }
  template <typename W>
  W* Widget(const char* name) {
    return top ? top->findChild<W*>(name) : nullptr;
  }
  void ClickRow(int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  QVariant Data(int row, int col, int role) const { return grid->model()->data(grid->model()->index(row, col), role); }
  const std::u16string& Chosen(int row) const { return form->GridCells()[size_t(row)][kChosen]; }
  // The maker's web server: a port held here on which nothing answers.
  std::string WebHost() const { return "http://127.0.0.1:" + std::to_string(web.Port()); }

  testkit::TempDrive drive;
  testkit::RefusingPort web;
  std::string oldHost;
  std::vector<std::u16string> opened;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  QTableView* grid = nullptr;
};

TEST_F(QtMenuForm, AClickOnANeededRowChoosesItAndDrawsItGreenAndBold) {
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Data(1, 6, Qt::DisplayRole).toString(), QString::fromUtf8("必要"));
  EXPECT_EQ(Data(1, 2, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_TRUE(Data(1, 2, Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(Data(1, 2, Qt::BackgroundRole).value<QBrush>().color(), QColor(237, 254, 253));
  EXPECT_FALSE(Data(2, 2, Qt::FontRole).value<QFont>().bold());

  auto* update = Widget<QPushButton>("Bupdate");
  ASSERT_NE(update, nullptr);
  EXPECT_FALSE(update->isEnabled());
  ClickRow(1);
  Settle([&] { return Chosen(1) == kRun; });
  EXPECT_EQ(Chosen(1), kRun);
  EXPECT_EQ(Data(1, 7, Qt::DisplayRole).toString(), QString::fromUtf8("実行"));
  EXPECT_EQ(Data(1, 2, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));
  Settle([&] { return update->isEnabled(); });
  EXPECT_TRUE(update->isEnabled());
  EXPECT_EQ(Widget<QLabel>("Lznum")->text(), QString("1"));

  // The update button: the message is answered, the row's address opened.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) QTest::keyClick(box, Qt::Key_Return);
  });
  answer.start(20);
  QTest::mouseClick(update, Qt::LeftButton);
  Settle([&] { return !opened.empty(); });
  answer.stop();
  EXPECT_EQ(opened, (std::vector<std::u16string>{text::FromUtf8(WebHost() + "/UpdateMenu/bx41skensaku.exe")}));
  Settle([&] { return Data(1, 6, Qt::DisplayRole).toString() == QString::fromUtf8("終了"); });
  EXPECT_EQ(Data(1, 6, Qt::DisplayRole).toString(), QString::fromUtf8("終了"));
}

TEST_F(QtMenuForm, TheSelectAllLabelAndTheScrollLabelsAnswerClicks) {
  auto* all = Widget<QLabel>("Lselall");
  auto* up = Widget<QLabel>("Lup");
  auto* down = Widget<QLabel>("Ldown");
  ASSERT_TRUE(all && up && down);
  QTest::mouseClick(all, Qt::LeftButton);
  Settle([&] { return Chosen(3) == kRun; });
  EXPECT_EQ(Chosen(1), kRun);
  EXPECT_EQ(Chosen(3), kRun);
  EXPECT_EQ(Chosen(2), u"");
  EXPECT_EQ(all->text(), QString::fromUtf8("全て解除する"));
  QTest::mouseClick(all, Qt::LeftButton);
  Settle([&] { return Chosen(1).empty(); });
  EXPECT_EQ(all->text(), QString::fromUtf8("全てアップデートする"));

  QTest::mouseClick(down, Qt::LeftButton);
  Settle([&] { return form->SGmenu.TopRow() == 10; });
  EXPECT_EQ(form->SGmenu.TopRow(), 10);
  QTest::mouseClick(up, Qt::LeftButton);
  Settle([&] { return form->SGmenu.TopRow() == 1; });
  EXPECT_EQ(form->SGmenu.TopRow(), 1);
}

TEST_F(QtMenuForm, ArrowKeysMoveTheChosenRowAsAClickDoes) {
  ASSERT_NE(grid, nullptr);
  ClickRow(1);
  Settle([&] { return Chosen(1) == kRun; });
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  Settle([&] { return form->SGmenu.Row() == 2 && Chosen(2) == kRun; });
  EXPECT_EQ(form->SGmenu.Row(), 2);
  EXPECT_EQ(Chosen(2), kRun);
}

// The widths a person reads: the headings of the columns in view whole, an
// eleven-character menu name whole even in the bold of a needed row, and the
// update panel's two sentences each on a line of its own, the panel clear of
// the buttons beside it. BX41_GALLERY=DIR also pictures the window.
TEST_F(QtMenuForm, TheHeadingsTheLongestNameAndTheUpdatePanelShowWhole) {
  ASSERT_NE(grid, nullptr);
  auto* panel = Widget<QWidget>("Pupdate");
  auto* help = Widget<QLabel>("Lupdatehelp");
  ASSERT_TRUE(panel && help);
  Settle([&] { return panel->isVisible(); });
  ASSERT_TRUE(panel->isVisible()) << "two menus need an update";
  // A click on a needed row, as a person starts an update.
  ClickRow(1);
  Settle([&] { return Chosen(1) == kRun; });
  for (int c = 0; c <= 8; ++c) {
    const QModelIndex heading = grid->model()->index(0, c);
    const QVariant font = heading.data(Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid->font());
    EXPECT_LE(metrics.horizontalAdvance(heading.data().toString()) + 4, grid->columnWidth(c)) << c;
  }
  QFont bold = Data(1, 2, Qt::FontRole).value<QFont>();
  ASSERT_TRUE(bold.bold());
  EXPECT_LE(QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("目的からメニューを開く")) + 4, grid->columnWidth(2));

  const QStringList sentences = help->text().split('\n');
  ASSERT_EQ(sentences.size(), 2);
  for (const QString& line : sentences)
    EXPECT_LE(QFontMetrics(help->font()).horizontalAdvance(line), help->width()) << line.toStdString();
  EXPECT_LE(help->geometry().right(), panel->width());
  for (const char* name : {"Bchagain", "BBclose"}) {
    auto* button = Widget<QPushButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->geometry().intersects(panel->geometry())) << name;
    EXPECT_LE(button->geometry().right(), top->width()) << name;
  }
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    std::filesystem::create_directories(g);
    const std::string file = (std::filesystem::path(g) / "bx41menu-TMainForm-update.png").string();
    EXPECT_EQ(app->View().Screenshot(*form, text::FromUtf8(file)), 0);
  }
}

// The drive refuses the menu list (read-only, full) when a person rebuilds
// it by a double click on "現在のメニューリストの内容：": the box says the
// list was not saved and why, whole, and a key where the focus is closes it.
// The list on the drive and its date stay as they were, the grid shows the
// menus, no lock is left.
struct MenuListRefusal {
  const char* name;
  int err;
  Qt::Key close;
};

class QtMenuListRefusal : public QtMenuForm, public ::testing::WithParamInterface<MenuListRefusal> {
 protected:
  ~QtMenuListRefusal() override { fs::SetWriteFault(0, ""); }
};

TEST_P(QtMenuListRefusal, ARebuildIsToldWithTheDrivesReasonAndTheListStays) {
  const MenuListRefusal c = GetParam();
  auto* label = Widget<QLabel>("Label2");
  ASSERT_NE(label, nullptr);
  const std::string list = drive.ReadBytes(kMenuListFile);
  const std::u16string date = form->Llistdate.Caption();
  std::vector<std::string> shown;
  std::string cut = "no box";
  testkit::QtBoxKeyCloser closer(shown, c.close, [&](QMessageBox& box) {
    cut = testkit::QtBoxTextCut(box);
    testkit::QtPicture(box, std::string("bx41menu-TMainForm-refused-") + c.name);
  });
  // A step that never comes true ends the box, so the wait ends.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] { testkit::EndModals(*app, false); });
  guard.start(25000);
  fs::SetWriteFault(c.err, "bx41menulist.csv");
  QTimer::singleShot(0, label, [label] { QTest::mouseDClick(label, Qt::LeftButton, {}, label->rect().center()); });
  ASSERT_TRUE(testkit::WaitForQt([&] { return !shown.empty() && !QApplication::activeModalWidget(); }))
      << "awaited the box and its close";
  fs::SetWriteFault(0, "");
  EXPECT_EQ(shown, std::vector<std::string>{text::ToUtf8(u"メニューリストを保存できませんでした！\n" + fs::RefusalText(c.err))});
  EXPECT_EQ(cut, "");
  EXPECT_TRUE(testkit::BytesEqual(list, drive.ReadBytes(kMenuListFile)));
  EXPECT_EQ(form->Llistdate.Caption(), date) << "the list's date is the one on the drive";
  EXPECT_EQ(Widget<QLabel>("Llistdate")->text().toStdU16String(), date);
  EXPECT_EQ(Data(1, 2, Qt::DisplayRole).toString(), QString::fromUtf8("書誌検索"));
  EXPECT_TRUE(std::filesystem::is_empty(drive.Host(u"D:\\BXGYO\\HAITA41"))) << "no lock left";
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyAndFull, QtMenuListRefusal,
                         ::testing::Values(MenuListRefusal{"read-only", EROFS, Qt::Key_Return},
                                           MenuListRefusal{"full", ENOSPC, Qt::Key_Escape}),
                         [](const auto& info) { return info.param.err == EROFS ? "ReadOnly" : "Full"; });

// Records each paint of the wait label: when, and what it said.
class WaitPaints : public QObject {
 public:
  explicit WaitPaints(std::function<bool()> waiting) : waiting_(std::move(waiting)) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::Paint && obj->objectName() == "Lwait")
      if (auto* label = qobject_cast<QLabel*>(obj)) paints.push_back({waiting_(), label->text().toStdString()});
    return false;
  }
  // Each paint: whether the fetch still waited then, and the text.
  std::vector<std::pair<bool, std::string>> paints;

 private:
  std::function<bool()> waiting_;
};

// The maker's web server sends the menu list's first line and then stays
// silent: the window is painted with what it waits for while the fetch
// still waits (not only after the fetch's limit), then shows the failed
// fetch. The limit is shortened, yet long enough for a paint on a machine
// whose cores are all busy.
TEST(QtMenuFormWaiting, ASilentWebServerIsWaitedForInAPaintedWindow) {
  testkit::TempDrive drive;
  for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                     u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BX41\\Menu"})
    std::filesystem::create_directories(drive.Host(folder));
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,1", u"7,0", u"9,1"}));
  drive.WriteBytes(kMenuListFile, testkit::Cp932Lines({u"R4.1004,2019/08/20",
                                                       u"+,23,書誌検索,bx41skensaku.exe,031,説明A,2019/08/15,031"}));
  testkit::LocalHttpServer web(drive.Root() / "web");
  ASSERT_TRUE(web.Running()) << web.Error();
  testkit::LocalHttpServer::Response mute;
  mute.body = "R4.1005,2019/09/01\r\n" + std::string(2000, 'm');
  mute.stallAfter = 20;
  mute.stallMs = 600000;
  web.SetResponse(text::ToUtf8(kMenuListPath), mute);
  const std::u16string base = web.Url(u"");
  proc::testing::ScopedEnv host("BX41_WEB_HOST", text::ToUtf8(base).c_str());
  proc::testing::ScopedEnv limit("BX41_WEB_TIME_LIMIT_MS", "8000");
  const char* args[] = {"bx41menu", "39"};
  proc::SetArguments(2, args);
  std::unique_ptr<ui::Application> app = testkit::MakeQtApplication();
  TMainForm& form = app->CreateForm<TMainForm>();
  WaitPaints paints([&] { return !form.Lgetwebnon.Visible(); });
  qApp->installEventFilter(&paints);
  form.Show();
  testkit::PumpQtEvents([&] { return form.Lgetwebnon.Visible(); }, 100);
  qApp->removeEventFilter(&paints);
  ASSERT_FALSE(paints.paints.empty()) << "the wait was never painted";
  // No download list on this drive: both lists are fetched in the one wait.
  const std::string waiting = text::ToUtf8(kWaitBothLists);
  const auto first = std::find_if(paints.paints.begin(), paints.paints.end(), [&](const auto& p) {
    return p.first && p.second.find(waiting) != std::string::npos;
  });
  ASSERT_NE(first, paints.paints.end()) << "the wait's text was never painted while the fetch waited";
  EXPECT_NE(first->second.find(text::ToUtf8(base)), std::string::npos) << first->second;
  EXPECT_TRUE(form.Lgetwebnon.Visible());
  EXPECT_FALSE(form.Lwait.Visible());
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    std::filesystem::create_directories(g);
    const std::string file = (std::filesystem::path(g) / "bx41menu-TMainForm-after-wait.png").string();
    EXPECT_EQ(app->View().Screenshot(form, text::FromUtf8(file)), 0);
  }
}

}  // namespace
}  // namespace launcher::menu
