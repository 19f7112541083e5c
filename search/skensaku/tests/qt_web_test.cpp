// The web lookup and the page of other schools under the Qt view,
// offscreen and in this process: a person types an ISBN into the ISBN
// panel and presses Enter, resets it with the link; on the page, types the
// group's password, clicks a lending school's row and sends the request.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/form.h"
#include "search/skensaku/main_form.h"
#include "search/skensaku/other_schools_page.h"
#include "search/skensaku/tests/page_host.h"
#include "testkit/local_server.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

namespace sfs = std::filesystem;

QString QUtf8(const char* utf8) { return QString::fromUtf8(utf8); }

// Writes straight to a host path, for files on the shared drive. Binary mode keeps the CR LF pairs
// as written, and missing parent folders are created first.
void WriteHost(const sfs::path& file, const std::vector<std::u16string>& lines) {
  sfs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  for (const std::u16string& l : lines) out << text::ToCp932(l) << "\r\n";
}

// Every message box is answered with its OK button; its text is kept.
class BoxAnswerer {
 public:
  // A modal box runs its own event loop and holds up the call that opened it, so the test's next
  // line cannot answer it. The timer still fires inside that loop. The object must therefore exist
  // before the step that raises a box.
  BoxAnswerer() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // The cast gives null both when nothing modal is open and when the modal widget is not a
      // message box; such ticks do nothing.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->property("answered").toBool()) return;
      // The mark is set before the click, so a later tick that still finds the same box neither
      // records its text twice nor clicks it again.
      box->setProperty("answered", true);
      shown.push_back(box->text());
      // The loop clicks each button the box has, so this suits boxes with a single button.
      for (QAbstractButton* b : box->buttons()) QTest::mouseClick(b, Qt::LeftButton);
    });
    timer_.start();
  }
  std::vector<QString> shown;

 private:
  // Declared after the texts and so destroyed before them; no tick can reach a list that is
  // already gone.
  QTimer timer_;
};

// The constructor stops at the application. The tests create their own form, because some first
// have to write the sharing settings that it starts with.
class QtWeb : public ::testing::Test {
 protected:
  QtWeb() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV", u"D:\\BXRUIGO"})
      sfs::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n9,1\r\n");
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt", "14,1,\r\n");
    const char* args[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
  }
  static bool Settle(const std::function<bool()>& done) { return testkit::WaitForQt(done); }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
};

TEST_F(QtWeb, TypingAnIsbnAndEnterLooksItUp) {
  TMainForm& form = app->CreateForm<TMainForm>();
  form.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  form.ISBN1Click();
  auto* panel = top->findChild<QWidget*>("Pisbn");
  auto* edit = top->findChild<QLineEdit*>("Eisbn");
  auto* reset = top->findChild<QLabel*>("Lisbnreset");
  ASSERT_TRUE(panel && edit && reset);
  ASSERT_TRUE(Settle([&] { return panel->isVisible(); }));

  // In place before Enter is pressed: the box opens while the key is being handled, and the key
  // call returns once the box is answered.
  BoxAnswerer boxes;
  edit->setFocus();
  // The question mark makes the number malformed, so Enter ends in the format message and the
  // typed text stays in the field for correction.
  QTest::keyClicks(edit, "4101092?53");
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(Settle([&] { return !boxes.shown.empty(); }));
  EXPECT_EQ(boxes.shown[0], QUtf8("ISBNの形式が正しくありません！"));
  EXPECT_EQ(form.Eisbn.Text(), u"4101092?53");

  QTest::mouseClick(reset, Qt::LeftButton);
  // The widget and the form's control are checked separately, since the reset has to reach both.
  ASSERT_TRUE(Settle([&] { return edit->text().isEmpty(); }));
  EXPECT_EQ(form.Eisbn.Text(), u"");
}


// Records each paint of a label of the given name: what it said.
class LabelPaints : public QObject {
 public:
  explicit LabelPaints(const char* name) : name_(name) {}
  // The text is taken at the moment of painting, which proves what was on the screen and not just
  // what was set. Returning false lets the paint go on as usual.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::Paint && obj->objectName() == name_)
      if (auto* label = qobject_cast<QLabel*>(obj)) texts.push_back(label->text());
    return false;
  }
  std::vector<QString> texts;

 private:
  QString name_;
};

// A sharing server that takes the connection and says nothing: before the
// wait the panel is painted saying the server is being reached, after it
// the failure is told once with its reason and the panel is as before.
TEST_F(QtWeb, ASilentSharingServerIsWaitedForInThePaintedPanel) {
  // The port number goes into the settings below, so the form connects to this silent listener on
  // the local machine.
  testkit::SilentPort silent;
  const std::u16string port = text::FromUtf8(std::to_string(silent.Port()));
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                   u"1,1\r\n11,127.0.0.1:" + port + u"\r\n12,lib\r\n5,1,東部\r\n");
  TMainForm& form = app->CreateForm<TMainForm>();
  form.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  BoxAnswerer boxes;
  LabelPaints paints("LisbnNote");
  // A filter on the application sees the events of its widgets. It covers just this call, so the
  // waiting text must be painted before ISBN1Click returns, and it is removed before the recorder
  // goes out of scope.
  qApp->installEventFilter(&paints);
  form.ISBN1Click();
  qApp->removeEventFilter(&paints);
  EXPECT_NE(std::find(paints.texts.begin(), paints.texts.end(), QUtf8("共有サーバーに接続しています…")), paints.texts.end())
      << "the wait was never painted";
  ASSERT_TRUE(Settle([&] { return !boxes.shown.empty(); }));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], QUtf8("共有サーバーに接続できませんでした。\nサーバーが時間内に応答しませんでした。"));
  EXPECT_EQ(form.LisbnNote.Caption(), u"ＩＳＢＮ番号は、ハイフンを省略して入力してもよい");
  EXPECT_TRUE(form.Pisbn.Visible());
  // Pictures are taken when the variable is set and not empty. The wait is over by now, so its
  // caption is set again for the picture.
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    // The panel as it stood during the wait.
    form.LisbnNote.SetCaption(u"共有サーバーに接続しています…");
    sfs::create_directories(g);
    const std::string file = (sfs::path(g) / "bx41skensaku-Pisbn-reaching.png").string();
    EXPECT_EQ(app->View().Screenshot(form, text::FromUtf8(file)), 0);
  }
}

TEST_F(QtWeb, ThePasswordARowAndTheRequestButton) {
  // The fixed time 2024-03-05 09:15:00 makes the name of the message file predictable: its stamp
  // is 240305091500.
  auto clock = std::make_shared<proc::FakeClock>(text::DateTime{2024, 3, 5, 9, 15, 0, 0});
  proc::SetClock(clock);
  const sfs::path y = drive.AddDrive(u"Y:");
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", u"1,0\r\n2,Y\r\n5,1,東部\r\n6,kariuke\r\n");
  WriteHost(y / "env" / "user.txt", {u"7,第一小学校,1,東部", u"41,北小学校,1,東部"});
  // The rows start with 10109205, which is the ISBN 4101092053 without its first and last digits.
  // Their third field, 7 or 41, is a school number from the user file above.
  WriteHost(y / "data" / "05" / "92" / "00", {u"10109205,12,7,1,30", u"10109205,88,41,5,38"});
  auto sharing = std::make_unique<SharingState>();
  StartSharing(*sharing);
  TPageHost& host = app->CreateForm<TPageHost>(*sharing);
  host.Show();
  host.page.ShowSharingLists();
  // The search is made as school 7, which becomes the sender of the request at the end.
  host.page.SearchOtherSchools({u"銀河鉄道の夜・上", u"", u"4101092053", u""}, {u"7", u"第一小学校", u"2024/3/5"});
  QWidget* top = testkit::QtWindow("TPageHost");
  ASSERT_NE(top, nullptr);
  auto* mode = top->findChild<QPushButton*>("Bkanrimode");
  auto* pass = top->findChild<QLineEdit*>("Ewebuserpass");
  auto* request = top->findChild<QWidget*>("Pirai");
  auto* grid = top->findChild<QTableView*>("SGdata");
  auto* send = top->findChild<QPushButton*>("Birai");
  ASSERT_TRUE(mode && pass && request && grid && send);

  QTest::mouseClick(mode, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return pass->isVisible(); }));
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  QTest::keyClicks(pass, "kariuke");
  QTest::keyClick(pass, Qt::Key_Return);
  ASSERT_TRUE(Settle([&] { return request->isVisible(); }));

  // Rows count from 0, so this is the second one. The request ends up in the folder of school 41,
  // which lent its name to that row.
  const QRect row1 = grid->visualRect(grid->model()->index(1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row1.center());
  ASSERT_TRUE(Settle([&] { return send->isEnabled(); }));
  EXPECT_EQ(host.page.Mirai.Count(), 4);

  BoxAnswerer boxes;
  QTest::mouseClick(send, Qt::LeftButton);
  // Both conditions are awaited, because the panel closes after the box has been answered.
  ASSERT_TRUE(Settle([&] { return !boxes.shown.empty() && !request->isVisible(); }));
  EXPECT_EQ(boxes.shown[0], QUtf8("依頼メッセージを送信しました。"));
  // The folder 041 is the receiving school and 007 the sending one, both padded to three digits,
  // followed by the stamp of the fixed clock.
  EXPECT_TRUE(sfs::exists(y / "Message" / "041" / "007msg240305091500Q.txt"));
  // The clock is shared by the process, so the fixed one is taken out again for the tests that
  // follow.
  proc::SetClock(nullptr);
}

}  // namespace
}  // namespace search::skensaku
