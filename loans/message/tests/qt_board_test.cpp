// The message board in the Qt view inside the test process, offscreen: a
// person clicks a school of the grid, types the message where the keyboard
// focus is and clicks 送信; a click on a received line shows it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "loans/message/main_form.h"
#include "loans/message/tests/host_files.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/files/setting_scramble.h"
#include "testkit/local_server.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace loans::message {
namespace {

namespace sfs = std::filesystem;

// Runs the board's form inside the test process and works it with Qt mouse and key events on
// widgets found by object name. Results are read both from the form's controls and from the Qt
// widgets, since the two must agree. A test lays out its messages, calls Start and then waits with
// WaitForQt, because effects arrive while events are being handled. Arguments, clock and
// environment belong to the whole process, so the fixture and the tests set them before the form
// is made.
std::string Cp932Bytes(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}
using loans::message::testing::HostRead;
using loans::message::testing::HostWrite;

// The constructor prepares drives, server lists and clock but starts no form. The school number
// differs from test to test, and messages must lie in place before the start, so Start is a
// separate step.
class QtBoard : public ::testing::Test {
 protected:
  // The folder is made inside the comma expression because the server needs it to exist, and the
  // member ftp is built only after the server.
  QtBoard() : server((sfs::create_directories(drive.Root() / "ftp"), drive.Root() / "ftp"), "bx41", "pw") {
    ftp = drive.Root() / "ftp";
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Bytes({u"1,2"}));
    const std::u16string secret = runtime::ScrambleSetting(u"pw", 1);
    HostWrite(ftp / "north/env/user.txt", Cp932Bytes({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
    HostWrite(ftp / "north/env/TiikiSVlist.txt",
              Cp932Bytes({u"1," + server.HostPort() + u",north,bx41," + secret + u",21"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                     Cp932Bytes({u"1,1", u"5,1,北地区", u"11," + server.HostPort(), u"12,bx41", u"13," + secret,
                            u"15,north"}));
    setenv("BX41_OPENER", "true", 1);
    // Installed before any form exists, so that stamps and waits go by this clock from the start.
    proc::SetClock(clock);
  }
  // The answerer and the application go while the fake clock is still in place, so code that runs
  // as they close does not meet the real one. The explicit order also replaces the reverse order
  // of the members.
  ~QtBoard() override {
    answerer.reset();
    app.reset();
    proc::SetClock(nullptr);
  }
  // Starts the board as the given school. An ASSERT that fails in here leaves only this function
  // and not the test, which is why Widget copes with a null top.
  void Start(const std::u16string& school) {
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Cp932Bytes({u"1," + school, u"2,学校"}));
    // Static, so the array outlives this call and the arguments stay valid for as long as the
    // program may look at them.
    static const char* const kArgs[] = {"bx41message", "13", "f"};
    proc::SetArguments(3, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    // The cast is unchecked: it relies on CreateForms having made a TMainForm the main form.
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    top = testkit::QtWindow("TMainForm");
    ASSERT_NE(top, nullptr);
    answerer = std::make_unique<testkit::QtBoxAnswerer>(shown);
  }
  template <typename W>
  W* Widget(const char* name) const {
    // Gives null without a window or without a widget of that name and type; the tests check for
    // it before they click.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // visualRect answers in coordinates of the viewport, so the click goes there and not to the view
  // itself. The centre of the row hits the text, away from the check box.
  static void ClickRow(QAbstractItemView* v, int row) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 0)).center());
  }

  testkit::TempDrive drive;
  testkit::LocalFtpServer server;
  sfs::path ftp;
  // The board's notices hold the window by the clock's sleep: what the
  // window shows then is what a person sees for their two seconds.
  class HoldingClock : public proc::FakeClock {
   public:
    using FakeClock::FakeClock;
    // The callback runs before the fake time moves on, so it sees the window as it is during the
    // hold. No real time passes.
    void SleepMs(int64_t ms) override {
      if (duringHold) duringHold(ms);
      FakeClock::SleepMs(ms);
    }
    std::function<void(int64_t)> duringHold;
  };
  // 2024-11-08 16:42:09, which gives the stamp 241108164209 in the names of sent messages.
  std::shared_ptr<HoldingClock> clock = std::make_shared<HoldingClock>(text::DateTime{2024, 11, 8, 16, 42, 9, 0});
  std::unique_ptr<ui::Application> app;
  // Both pointers are borrowed from the application and are no longer valid once app is reset.
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  // The texts of the message boxes the answerer met. Declared before it, so that the list outlives
  // the object that fills it.
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

// Row 1 is school 123. The test sends its keys to whichever widget has the focus after that click,
// without clicking the message field first, and expects that to be Mmsg.
TEST_F(QtBoard, APersonChoosesASchoolTypesWhereTheFocusIsAndSends) {
  ASSERT_TRUE(server.Running()) << server.Error();
  Start(u"45");
  auto* grid = Widget<QAbstractItemView>("SGuser");
  ASSERT_NE(grid, nullptr);
  ClickRow(grid, 1);
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Psousin.Visible(); }));
  EXPECT_EQ(form->Lsenduser.Caption(), u"123:西中学校");
  ASSERT_TRUE(testkit::WaitForQt([] { return QApplication::focusWidget() != nullptr; }));
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus->objectName(), "Mmsg");
  QTest::keyClicks(focus, "henkyaku");
  // The control's text ends each line with CR LF, so the typed word comes back with a line end
  // that nobody typed.
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Mmsg.Text() == u"henkyaku\r\n"; }));
  // Sets the clock again right before the send, so that time which waits have added since the
  // start does not get into the stamp. The file checked below is 045 + 241108164209 + M.txt.
  clock->Set({2024, 11, 8, 16, 42, 9, 0});
  auto* send = Widget<QPushButton>("Bsend");
  ASSERT_NE(send, nullptr);
  ASSERT_TRUE(send->isEnabled());
  QTest::mouseClick(send, Qt::LeftButton);
  ASSERT_TRUE(testkit::WaitForQt([&] { return !shown.empty(); }));
  EXPECT_EQ(shown[0], text::ToUtf8(kSentMessage));
  EXPECT_EQ(HostRead(ftp / "north/Message/123/045241108164209M.txt"),
            "\xFF\xFE" + text::ToUtf16Le(u"henkyaku\r\n"));
}

TEST_F(QtBoard, AClickOnAReceivedLineShowsTheMessageAndMarksItRead) {
  ASSERT_TRUE(server.Running()) << server.Error();
  // Placed on the server before Start, since the board fetches its messages as it comes up.
  HostWrite(ftp / "north/Message/123/045241108164209M.txt", "\xFF\xFE" + text::ToUtf16Le(u"届きました\r\n"));
  Start(u"123");
  auto* list = Widget<QAbstractItemView>("CLBitiran");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->model()->rowCount() == 1; }));
  ClickRow(list, 0);
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Mmsg.Text() == u"届きました\r\n"; }));
  EXPECT_EQ(form->Lrcvuser.Caption(), u"045:東小学校");
  // The message has been read, so the file in the receive box now ends in .tx_ in place of .txt.
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.tx_"));
  auto* reply = Widget<QPushButton>("Bhensin");
  ASSERT_NE(reply, nullptr);
  // The click must wait until the reply button has come into view, which happens only as events
  // are handled.
  ASSERT_TRUE(testkit::WaitForQt([&] { return reply->isVisible(); }));
  QTest::mouseClick(reply, Qt::LeftButton);
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Mmsg.Text() == u" > 届きました\r\n"; }));
  EXPECT_EQ(form->Lsenduser.Caption(), u"045:東小学校");
}

// A person clicks the box of the first of two unread lines: that message
// opens, becomes read and moves down the sorted list; the tick goes with it.
TEST_F(QtBoard, ARealClickOnAnUnreadLinesBoxTicksThatMessage) {
  ASSERT_TRUE(server.Running()) << server.Error();
  // Both lie in the receive box already and differ by one second, 09 and 10, so the first is at
  // row 0.
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.txt", "\xFF\xFE" + text::ToUtf16Le(u"first"));
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164210M.txt", "\xFF\xFE" + text::ToUtf16Le(u"second"));
  Start(u"123");
  auto* list = Widget<QAbstractItemView>("CLBitiran");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->model()->rowCount() == 2; }));
  // Asks the style where it draws the check box, since that place depends on the style and the
  // font. The HasCheckIndicator feature is needed: without it the style sets no room aside for a
  // box.
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualRect(list->model()->index(0, 0));
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  ASSERT_TRUE(box.isValid());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Mmsg.Text() == u"first\r\n"; }));
  // Reading has moved the message from row 0 to row 1. The tick has to be found there and not at
  // the row that was clicked.
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->CLBitiran.Checked(1); }));
  EXPECT_EQ(form->CLBitiran.Item(1), u"既読/(東小学校から)045241108164209M.tx_");
  EXPECT_FALSE(form->CLBitiran.Checked(0)) << text::ToUtf8(form->CLBitiran.Item(0));
  // The form's control and the Qt model keep the state separately, so both are asked.
  EXPECT_EQ(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\Message\\RECVbox\\045241108164210M.tx_")) << "the other stays unread";
  // The picture is for a person to look at; no check depends on it.
  const std::filesystem::path shot = std::filesystem::temp_directory_path() / "bx41_board_tick.png";
  top->grab().save(QString::fromStdString(shot.string()));
}

// A person clicks a message's name: it opens and is read, and no box is
// ticked after (the read lists the boxes again); two read that way, and
// 選択メッセージを削除 deletes neither.
TEST_F(QtBoard, AMessageReadByItsNameIsNotTickedAndTheDeleteLeavesIt) {
  ASSERT_TRUE(server.Running()) << server.Error();
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.txt", "\xFF\xFE" + text::ToUtf16Le(u"first"));
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164210M.txt", "\xFF\xFE" + text::ToUtf16Le(u"second"));
  // Has to be set before Start for the delete to be available, and is removed again below so that
  // later tests in this process do not inherit it.
  setenv(kSharingPageVariable, "http://127.0.0.1:9/board/", 1);
  Start(u"123");
  auto* list = Widget<QAbstractItemView>("CLBitiran");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->model()->rowCount() == 2; }));
  // Looks at the control and at the Qt model of the received list, and at the boxes of CLBrcvBox
  // as well. One tick in any of these is enough to fail.
  const auto noTick = [&] {
    for (int i = 0; i < list->model()->rowCount(); ++i)
      if (form->CLBitiran.Checked(i) || list->model()->index(i, 0).data(Qt::CheckStateRole).toInt() != Qt::Unchecked)
        return false;
    for (int i = 0; i < form->CLBrcvBox.Count(); ++i)
      if (form->CLBrcvBox.Checked(i)) return false;
    return true;
  };
  // In the first pass row 0 is "first", which moves to row 1 once read and leaves "second" at row
  // 0. In the next pass that one is read and sorts below "first". The message just read is
  // therefore at row 1 both times.
  for (const char16_t* text : {u"first\r\n", u"second\r\n"}) {
    ClickRow(list, 0);  // the unread line sorts first; the click is on its name
    ASSERT_TRUE(testkit::WaitForQt([&] { return form->Mmsg.Text() == text; }));
    // The condition is never true, so events are pumped for the whole time given. A tick that came
    // late would be there for the check that follows.
    testkit::PumpQtEvents([] { return false; }, 5);
    EXPECT_TRUE(noTick()) << text::ToUtf8(form->CLBitiran.Item(0)) << " / " << text::ToUtf8(form->CLBitiran.Item(1));
    // The chosen line is the message shown, now read.
    EXPECT_EQ(form->CLBitiran.ItemIndex(), 1);
    EXPECT_EQ(list->currentIndex().row(), 1);
  }
  EXPECT_EQ(form->CLBitiran.Item(1), u"既読/(東小学校から)045241108164210M.tx_");
  auto* del = Widget<QPushButton>("Bdelmsg");
  ASSERT_NE(del, nullptr);
  ASSERT_TRUE(del->isEnabled());
  QTest::mouseClick(del, Qt::LeftButton);
  // The button going grey is the sign that the click has been handled; only then do the counts
  // below mean anything.
  ASSERT_TRUE(testkit::WaitForQt([&] { return !del->isEnabled(); }));
  unsetenv(kSharingPageVariable);
  EXPECT_EQ(form->CLBitiran.Count(), 2);
  EXPECT_EQ(list->model()->rowCount(), 2);
  const std::filesystem::path shot = std::filesystem::temp_directory_path() / "bx41_board_read.png";
  app->View().Screenshot(*form, shot.u16string());
}

// The report's notice counts the received lines, and the list on the screen
// holds them while the notice holds the window; the notice lasts its two
// seconds.
TEST_F(QtBoard, WhileTheNoticeHoldsTheWindowTheScreenShowsTheListItCounts) {
  ASSERT_TRUE(server.Running()) << server.Error();
  for (const char* name : {"045241108164209M.txt", "045241108164210M.txt", "045241108164211M.txt"})
    HostWrite(ftp / "north/Message/123" / name, "\xFF\xFE" + text::ToUtf16Le(u"届きました\r\n"));
  // One look at the window during a hold: its length, the notice, the rows of the list and whether
  // both are really painted.
  struct Hold {
    int64_t ms = 0;
    std::u16string notice;
    int listed = 0;
    bool listOnScreen = false, noticeOnScreen = false;
  };
  std::vector<Hold> holds;
  // Set before Start, because the hold that counts the messages takes place while the board comes
  // up.
  clock->duringHold = [&](int64_t ms) {
    QWidget* window = testkit::QtWindow("TMainForm");
    // A sleep before the window is visible has nothing on screen to judge and is not recorded.
    if (!window || !window->isVisible()) return;
    // The form pointer is filled in only after CreateForms returns, so a hold before that finds it
    // null and records an empty notice.
    Hold h{ms, form ? form->Losirase.Caption() : std::u16string(), 0, false, false};
    // The screen as the window last put it there, against each widget
    // drawn afresh from what it holds now.
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    // True when the widget's part of the grabbed screen equals, pixel for pixel, a fresh drawing
    // of it. A widget whose content changed without a repaint gives false, as does a hidden one.
    const auto shows = [&](const char* name) {
      auto* w = window->findChild<QWidget*>(name);
      if (!w || !w->isVisible()) return false;
      // Brought to the format of the screen image, since images in different formats would not
      // compare equal even with the same picture.
      const QImage now = w->grab().toImage().convertToFormat(screen.format());
      // The widget may sit inside panels, so its corner is mapped to the window before the piece
      // is cut out.
      const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
      return screen.copy(at) == now;
    };
    if (auto* list = window->findChild<QAbstractItemView*>("CLBitiran")) h.listed = list->model()->rowCount();
    h.listOnScreen = shows("CLBitiran");
    h.noticeOnScreen = shows("Posirase");
    holds.push_back(h);
  };
  Start(u"123");
  ASSERT_TRUE(testkit::WaitForQt([&] { return !holds.empty(); }));
  // Start may hold the window more than once; the last hold recorded is the one for the report.
  const Hold& report = holds.back();
  EXPECT_EQ(report.notice, u"受信箱に 3 件のメッセージがあります。");
  // The two seconds in milliseconds, as they were passed to the clock's sleep.
  EXPECT_EQ(report.ms, 2000);
  EXPECT_EQ(report.listed, 3);
  EXPECT_TRUE(report.noticeOnScreen) << "the notice is not on the screen while it holds the window";
  EXPECT_TRUE(report.listOnScreen) << "the list on the screen is not what the notice counts";
}

}  // namespace
}  // namespace loans::message
