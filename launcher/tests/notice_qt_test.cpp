// The notices viewer under the Qt view, offscreen and in this process: a
// person's clicks on "既読にする", on a past notice and "選択を削除", and the
// composer opened by a double click, typed into and saved, reach the form
// and the disk as they do headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "launcher/notice/main_form.h"
#include "platform/fs/files.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace launcher::notice {
namespace {

// Joins the lines as CP932, each ended by CR LF, the last one too; an empty list gives an empty
// string.
std::string Bytes(std::initializer_list<std::u16string_view> lines) {
  std::string out;
  for (std::u16string_view l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The constructor puts the notices on the temporary drive, then creates and shows the forms in
// this process. The tests act on the real Qt widgets, found by object name under `top`, and check
// both the widgets and the files on the drive.
class QtNoticeViewer : public ::testing::Test {
 protected:
  // `unreadable`: a third unread notice, far longer than a notice can be.
  explicit QtNoticeViewer(bool unreadable = false) {
    if (unreadable) {
      // Notice() has not run yet and an ofstream makes no folders, so the folder is made here. The
      // file is created empty and then stretched to one byte over the limit, without writing that
      // much text.
      const std::filesystem::path big = drive.Host(u"D:\\BX41\\Notice\\ntc_20191101c.tx");
      std::filesystem::create_directories(big.parent_path());
      std::ofstream(big.string()).close();
      std::filesystem::resize_file(big, fs::kNoticeFileLimit + 1);
    }
    // The later notice is written first, yet the tests expect 2019/09/01(a) to be shown first, so
    // writing order must not decide the order on screen.
    Notice(u"ntc_20191001b.tx", {u"◇二つ目", u"◆本文B"});
    Notice(u"ntc_20190901a.tx", {u"◇一つ目", u"◆本文A"});
    Notice(u"ntc_20190401c.txt", {u"◇過去", u"◆古い本文"});
    // The composer saves into this folder and the save fails where it is missing, so it must exist
    // before the memo test.
    std::filesystem::create_directories(drive.Host(u"C:\\Notice41"));
    static const char* const kArgs[] = {"bx41notice", "66"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    // Looked up only after Show(). If the window is not found, `top` stays null, Widget() returns
    // null, and the ASSERT_TRUE at the head of each test stops it.
    top = testkit::QtWindow("TMainForm");
  }
  // The answerer goes first, then the application, while the drive is still there. `form` and
  // `top` must not be used after this.
  ~QtNoticeViewer() override {
    answerer.reset();
    app.reset();
  }

  void Notice(std::u16string_view name, std::initializer_list<std::u16string_view> lines) {
    drive.WriteBytes(u"D:\\BX41\\Notice\\" + std::u16string(name), Bytes(lines));
  }
  bool Stored(std::u16string_view name) const { return drive.Exists(u"D:\\BX41\\Notice\\" + std::u16string(name)); }
  template <typename W>
  W* Widget(const char* name) const {
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // Runs Qt events until `done` holds; false means it never did, so callers assert it before
  // checking what follows from that state.
  bool Settle(const std::function<bool()>& done) {
    return testkit::WaitForQt(done);
  }
  // Every message box is answered with its "OK" button; its text is kept.
  void AnswerBoxes() { answerer = std::make_unique<testkit::QtBoxAnswerer>(shown); }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  // Declared before `answerer`, which is given this vector to fill, so that it outlives it.
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

TEST_F(QtNoticeViewer, ClickingMarkReadRenamesTheNoticeAndShowsTheNext) {
  auto* mark = Widget<QLabel>("Lkidoku");
  auto* count = Widget<QLabel>("Lmidokunum");
  auto* date = Widget<QLabel>("Ldate");
  auto* past = Widget<QListView>("LBnotice");
  ASSERT_TRUE(mark && count && date && past);
  // Two, not three: the .txt notice counts as already read and is the one row of the past list.
  EXPECT_EQ(count->text(), Q("未読のお知らせが 2 件あります。"));
  EXPECT_EQ(date->text(), Q("2019/09/01(a)"));
  EXPECT_EQ(past->model()->rowCount(), 1);

  QTest::mouseClick(mark, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return count->text() == Q("未読のお知らせが 1 件あります。"); }));
  EXPECT_EQ(date->text(), Q("2019/10/01(b)"));
  EXPECT_EQ(past->model()->rowCount(), 2);
  // Row 0 is still ntc_20190401c.txt; the newly read notice follows it with its ending changed
  // from .tx to .txt.
  EXPECT_EQ(past->model()->index(1, 0).data().toString(), Q("ntc_20190901a.txt  ◇一つ目"));
  EXPECT_TRUE(Stored(u"ntc_20190901a.txt"));
  EXPECT_FALSE(Stored(u"ntc_20190901a.tx"));
}

TEST_F(QtNoticeViewer, AClickedPastNoticeIsShownAndDeletedByItsLink) {
  auto* past = Widget<QListView>("LBnotice");
  auto* title = Widget<QLabel>("Ltitle");
  auto* remove = Widget<QLabel>("LdelSel");
  ASSERT_TRUE(past && title && remove);
  const QRect first = past->visualRect(past->model()->index(0, 0));
  // An item view takes mouse clicks on its viewport, and visualRect() gives viewport coordinates,
  // so the click goes there and not to the list itself.
  QTest::mouseClick(past->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_TRUE(Settle([&] { return title->text() == Q("◇過去"); }));
  EXPECT_TRUE(remove->isEnabled());

  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return past->model()->rowCount() == 0; }));
  EXPECT_FALSE(Stored(u"ntc_20190401c.txt"));
  EXPECT_EQ(title->text(), QString());
}

TEST_F(QtNoticeViewer, TheComposerOpensOnADoubleClickAndSavesTheTypedMemo) {
  auto* hidden = Widget<QLabel>("Lmake");
  auto* panel = Widget<QWidget>("Pmake");
  ASSERT_TRUE(hidden && panel);
  EXPECT_FALSE(panel->isVisible());
  QTest::mouseDClick(hidden, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return panel->isVisible(); }));

  auto* memo = Widget<QPlainTextEdit>("Mnotice");
  auto* third = Widget<QRadioButton>("RBnotice3");
  auto* make = Widget<QPushButton>("BmakeNitice");
  ASSERT_TRUE(memo && third && make);
  QTest::mouseClick(third, Qt::LeftButton);
  memo->setFocus();
  // With everything selected, the typed name replaces whatever the memo held.
  memo->selectAll();
  QTest::keyClicks(memo, "ntc_20200101x.tx");
  // Must be in place before the click, since a modal box would hold up the lines after it until
  // answered.
  AnswerBoxes();
  QTest::mouseClick(make, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return !shown.empty(); }));
  EXPECT_NE(shown.front().find("notice_3.txt に保存しました。"), std::string::npos) << shown.front();
  EXPECT_NE(drive.ReadBytes(u"C:\\Notice41\\notice_3.txt").find("ntc_20200101x.tx"), std::string::npos);
}

// TEST_F builds its fixture without arguments, so this subclass passes the `true`.
class QtNoticeViewerWithUnreadable : public QtNoticeViewer {
 protected:
  QtNoticeViewerWithUnreadable() : QtNoticeViewer(true) {}
};

// A person goes through the unread notices with 次のお知らせを表示: the one
// that cannot be read is named in a box, and it cannot be marked read under
// the title still shown. BX41_GALLERY=DIR also pictures the box.
TEST_F(QtNoticeViewerWithUnreadable, TheNextButtonNamesANoticeThatCannotBeShown) {
  auto* next = Widget<QPushButton>("Bnext");
  auto* mark = Widget<QLabel>("Lkidoku");
  auto* date = Widget<QLabel>("Ldate");
  ASSERT_TRUE(next && mark && date);
  EXPECT_EQ(Widget<QLabel>("Lmidokunum")->text(), Q("未読のお知らせが 3 件あります。"));
  // The first click moves from 2019/09/01(a) to the readable 2019/10/01(b); the unreadable
  // 20191101c comes only with the second.
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return date->text() == Q("2019/10/01(b)"); }));
  EXPECT_TRUE(mark->isEnabled());

  std::string picture;
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    std::filesystem::create_directories(g);
    picture = (std::filesystem::path(g) / "bx41notice-TMainForm-not-shown.png").string();
  }
  QTimer shooter;
  shooter.setInterval(10);
  // Fires every 10 ms, also inside a modal box's own event loop. The two properties are kept on
  // the box itself, so its text is recorded once and Return is sent once, however many ticks pass.
  // The picture is taken before the key that closes the box.
  QObject::connect(&shooter, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (!box->property("seen").toBool()) {
      box->setProperty("seen", true);
      shown.push_back(box->text().toStdString());
      if (!picture.empty()) {
        EXPECT_TRUE(box->window()->grab().save(QString::fromStdString(picture)));
      }
    }
    // Return where the keyboard is, once it is in the box (a loaded
    // machine gives it the focus a moment after it shows).
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == box && !box->property("answered").toBool()) {
      box->setProperty("answered", true);
      QTest::keyClick(focus, Qt::Key_Return);
    }
  });
  shooter.start();
  // The click is queued so that Settle() is already running when the box opens; a direct click
  // could block here until the box closes.
  QTimer::singleShot(0, next, [next] { QTest::mouseClick(next, Qt::LeftButton); });
  // Waits for the box to close as well, so that the form has the input again before its controls
  // are checked.
  ASSERT_TRUE(Settle([&] { return !shown.empty() && !QApplication::activeModalWidget(); }));
  // Comparing the whole vector also proves that exactly one box came up.
  EXPECT_EQ(shown, std::vector<std::string>{"ntc_20191101c.tx を表示できませんでした。"});
  EXPECT_FALSE(mark->isEnabled()) << "it would go to the past list under the title of 二つ目";
  EXPECT_FALSE(next->isVisible());
}

}  // namespace
}  // namespace launcher::notice
