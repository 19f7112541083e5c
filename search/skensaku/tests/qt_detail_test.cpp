// The hit list and the detail dialog under the Qt view, offscreen and in
// this process: a person clicks a hit, changes pages, types the master
// password and a barcode, clicks a heading of the hit grid and one of its
// rows. The dialogs are modal, so a timer plays the person's steps while
// their loops run; each click is posted, never made inside the timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/records/book_loan_state.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/records/record_state.h"
#include "search/skensaku/main_form.h"
#include "settings/files/password_scramble.h"
#include "testkit/bytes.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

namespace sfs = std::filesystem;

// Drives the real forms in this process while their modal loops block the test's own code. The
// fixture fills a temporary drive with two records, a loan and a borrower, creates the forms and
// starts a timer. Each test sets a list of steps, posts the first click and then waits in Played,
// while every tick of the timer tries the current step and moves on when it returns true. Steps
// thus alternate between waiting for a state and posting the next click. Message boxes are
// recorded and closed between the steps.
QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

using testkit::Cp932Lines;

class QtDetail : public ::testing::Test {
 protected:
  // The drive, the settings and the command line are all in place before the forms are created, so
  // whatever the forms read at their start is already there.
  QtDetail() {
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV",
                                  u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41",
                                  u"D:\\BXGYO\\KASIKIROKU41", u"D:\\BXGYO\\KASIDASI\\S24",
                                  u"D:\\BXRUIGO"})  // a synonym tree: no build offered
      sfs::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n9,1\r\n");
    // The file holds the password scrambled, while the test types it in plain form.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\scrt.bxi", Cp932Lines({u"3,master," + settings::ScramblePassword(u"Lib2024")}));
    // The file is named by the borrower's number. Its fields 4 to 7 come back in the detail's
    // caption: 3, 2, 15 and the name give "3年2組15席・山田太郎".
    drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\S24\\1007240012", Cp932Lines({u"4,3", u"5,2", u"6,15", u"7,山田太郎"}));
    setenv("BX41_OPENER", "true", 1);
    runtime::WriteControlRecord({.recordCount = 9999, .lastRegistrationNumber = 9999, .highestBlockIndex = 9});
    // One block of 1000 entries, 40 bytes each for the states and 32 for the loans. Records 2345
    // and 2346 both lie in block 2, so one file of each kind serves them, and PlaceOf gives the
    // slot inside it.
    std::string states(1000 * 40, '\0'), loans(1000 * 32, '\0');
    for (int32_t r : {2345, 2346}) {
      runtime::RecordStateEntry e;
      e.registrationNumber = r;
      e.status = 1;
      e.Encode(std::span<char, 40>(states.data() + runtime::PlaceOf(r).slot * 40, 40));
    }
    // Only 2345 is lent. The entry of 2346 stays zero. The borrower's number must match the name
    // of the file written above, or the name could not be found.
    runtime::BookLoanState lent;
    lent.loanFlag = 1, lent.dueDate = 20240305, lent.borrowerId = 1007240012;
    lent.Encode(std::span<char, 32>(loans.data() + runtime::PlaceOf(2345).slot * 32, 32));
    drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(2), states);
    drive.WriteBytes(u"D:" + runtime::LoanStateFilePath(2), loans);
    EXPECT_EQ(runtime::WriteBibRecord(2345, u",$T1銀河鉄道の夜,$A1宮沢　賢治,$K童話,$p1989.7,$v2345"), 0);
    EXPECT_EQ(runtime::WriteHoldingRecord(2345, u",$u20240401,$v2345"), 0);
    EXPECT_EQ(runtime::WriteBibRecord(2346, u",$T1風の又三郎,$A1宮沢　賢治,$p2001.1,$v2346"), 0);
    const char* args[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    top = testkit::QtWindow("TMainForm");
    // The player may start before a test has set its steps, since Play does nothing while the list
    // is empty.
    player.setInterval(10);
    QObject::connect(&player, &QTimer::timeout, [this] { Play(); });
    player.start();
  }
  ~QtDetail() override {
    // Stops the player before the application goes, because a step looks up the forms through app.
    player.stop();
    app.reset();
  }

  // One step of the person: false while what it needs is not there yet.
  using Step = std::function<bool()>;
  // An open message box comes first, since it blocks the dialog that the steps work on. Its text
  // is kept in shown, and the click on its button is posted so that it runs after this call has
  // returned.
  void Play() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back(box->text().toStdString());
      QPushButton* ok = box->findChild<QPushButton*>();
      if (ok) QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
      return;
    }
    // At most one step is done in a tick. A step that returns false is called again at the next
    // tick, so it must not have acted yet when it does. The position moves only after the step has
    // returned, which is why a step must not open a modal loop itself.
    if (at < steps.size() && steps[at]()) ++at;
  }
  // Handles Qt events until the last step is done. If a step never comes true, at still holds its
  // index, which the tests print.
  bool Played() { return testkit::WaitForQt([&] { return at == steps.size(); }); }
  // A click that runs outside the player, so a modal loop it opens does not
  // hold the player up.
  static void PostClick(QWidget* w, QPoint p = {}) {
    // The point (0, 0) is a null QPoint and stands for the centre, which is worked out when the
    // click runs and not when it is posted. With w as the context, Qt drops the click if the
    // widget is destroyed first.
    QTimer::singleShot(0, w, [w, p] { QTest::mouseClick(w, Qt::LeftButton, {}, p.isNull() ? w->rect().center() : p); });
  }
  // A hidden window counts as missing, so a step waiting for a dialog does not go ahead on one
  // that exists but is closed.
  static QWidget* Shown(const char* name) {
    QWidget* w = testkit::QtWindow(name);
    return w && w->isVisible() ? w : nullptr;
  }
  template <typename W>
  static W* In(const char* window, const char* name) {
    // Only the window has to be visible. The child may still be hidden on another page, so steps
    // that type into it check that themselves.
    QWidget* w = Shown(window);
    return w ? w->findChild<W*>(name) : nullptr;
  }
  // A click at the centre of the named button as the window shows it: the
  // widget there takes it, so a button drawn under another is not clicked.
  bool ClickWhereSeen(const char* name) {
    QWidget* window = Shown("TSyousaiDialog");
    QWidget* button = window ? window->findChild<QPushButton*>(name) : nullptr;
    if (!button || !button->isVisible()) return false;
    const QPoint centre = button->mapTo(window, button->rect().center());
    // childAt finds the topmost visible child at that point. The point is then converted to the
    // coordinates of whichever widget was found, so a covering widget would get the click and the
    // next step would never come true.
    QWidget* there = window->childAt(centre);
    if (!there) return false;
    PostClick(there, there->mapFrom(window, centre));
    return true;
  }
  // Finds the form whether it is visible or not; the tests still read its fields after it has
  // closed.
  TSyousaiDialog& Detail() { return static_cast<TSyousaiDialog&>(*app->FindForm(u"TSyousaiDialog")); }
  TItiranDialog& HitList() { return static_cast<TItiranDialog&>(*app->FindForm(u"TItiranDialog")); }
  // The tab of a page of the detail's page control.
  static void ClickTab(int page) {
    QTabBar* bar = In<QTabBar>("TSyousaiDialog", "tabs");
    if (bar) PostClick(bar, bar->tabRect(page).center());
  }

  // Declared first and so destroyed last: the files outlive the application that uses them.
  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  QTimer player;
  std::vector<Step> steps;
  size_t at = 0;
  std::vector<std::string> shown;
};

TEST_F(QtDetail, AClickedHitOpensItsDetailWhosePagesAndPasswordAPersonUses) {
  ASSERT_NE(top, nullptr);
  form->LBitiran.SetItems(std::vector<std::u16string>{u" 50 ,002345,銀河鉄道の夜"});
  // The steps must be set before events are handled, because the click posted below opens a modal
  // dialog and from then on only the timer can act.
  steps = {
      [&] { return Shown("TSyousaiDialog") && Detail().EbookN.Text() == u"銀河鉄道の夜"; },
      [&] { return ClickTab(1), true; },
      [&] { return Detail().PCbase.ActivePageIndex() == 1; },
      [&] { return ClickTab(2), true; },
      [&] { return Detail().PCbase.ActivePageIndex() == 2; },
      [&] {
        QLineEdit* pass = In<QLineEdit>("TSyousaiDialog", "Epass");
        if (!pass || !pass->isVisible()) return false;
        // The click gives the field the focus and Return enters the password. Typing directly is
        // fine here, as no modal loop is opened by it.
        QTest::mouseClick(pass, Qt::LeftButton);
        QTest::keyClicks(pass, "Lib2024");
        QTest::keyClick(pass, Qt::Key_Return);
        return true;
      },
      [&] { return Detail().Lkasiinfo.Caption() == u"1007240012/3年2組15席・山田太郎"; },
      [&] { return PostClick(In<QPushButton>("TSyousaiDialog", "BBclose")), true; },
      [&] { return !Detail().Visible(); },
  };
  auto* list = top->findChild<QListView*>("LBitiran");
  ASSERT_NE(list, nullptr);
  // The row's rectangle is only of use once the list is on screen and its model holds the item.
  // The click goes to the viewport, which is the widget that takes the mouse in an item view.
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
  PostClick(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
  ASSERT_TRUE(Played()) << "stopped at step " << at;
  EXPECT_EQ(Detail().Epass.Text(), u"") << "the password never stays";
  EXPECT_EQ(Detail().CBkasidasi.Text(), u"貸出中");
  // No message box came up on the way, so the password was taken without complaint.
  EXPECT_TRUE(shown.empty());
}

TEST_F(QtDetail, AHeadingSortsTheHitGridAndAClickedRowOpensItsDetail) {
  ASSERT_NE(top, nullptr);
  form->LBitiran.SetItems(std::vector<std::u16string>{u" 50 ,002345,銀河鉄道の夜", u" 50 ,002346,風の又三郎"});
  // Filled while the dialog is open, by the step that waits for a non-empty title, and compared
  // only after everything has closed.
  std::u16string detailTitle;
  steps = {
      [&] { return Shown("TItiranDialog") && HitList().SGitiran.Cell(1, 1) == u"002346"; },
      [&] { return PostClick(In<QRadioButton>("TItiranDialog", "RBds")), true; },
      [&] { return HitList().RBds.Checked(); },
      [&] { return PostClick(In<QLabel>("TItiranDialog", "L6")), true; },
      [&] { return HitList().SGitiran.Cell(1, 0) == u"002346" && HitList().SGitiran.Cell(6, 0) == u"2001.01"; },
      [&] {
        auto* grid = In<QTableView>("TItiranDialog", "SGitiran");
        if (!grid) return false;
        // Cells are addressed as column, row in the form and as row, column in the Qt model, so
        // this is the second row. The descending sort on column 6 put 2001.01 above the 1989 book,
        // which leaves record 2345 here.
        PostClick(grid->viewport(), grid->visualRect(grid->model()->index(1, 2)).center());
        return true;
      },
      [&] { return Shown("TSyousaiDialog") && !(detailTitle = Detail().EbookN.Text()).empty(); },
      [&] { return PostClick(In<QPushButton>("TSyousaiDialog", "BBclose")), true; },
      [&] { return !Detail().Visible() && Shown("TItiranDialog"); },
      [&] { return PostClick(In<QPushButton>("TItiranDialog", "BBclose")), true; },
      [&] { return !HitList().Visible(); },
  };
  PostClick(top->findChild<QPushButton*>("Bitiran"));
  ASSERT_TRUE(Played()) << "stopped at step " << at;
  EXPECT_EQ(detailTitle, u"銀河鉄道の夜") << "row 1 after the descending sort";
  // Opened from the grid, the number keeps its six digits; typed into the number panel it is shown
  // without leading zeros.
  EXPECT_EQ(Detail().Lznum.Caption(), u"002345");
}

TEST_F(QtDetail, TheMenuOpensTheNumberPanelThatTakesATypedBarcode) {
  ASSERT_NE(top, nullptr);
  steps = {
      [&] { return Shown("TSyousaiDialog") && Detail().Pbangou.Visible(); },
      [&] {
        QLineEdit* number = In<QLineEdit>("TSyousaiDialog", "Etourokubangou");
        if (!number || !number->isVisible()) return false;
        QTest::mouseClick(number, Qt::LeftButton);
        // The barcode stands for record 2346, as the next step checks: 9000002346 less 9000000000.
        QTest::keyClicks(number, "9000002346");
        QTest::keyClick(number, Qt::Key_Return);
        return true;
      },
      [&] { return Detail().Lznum.Caption() == u"2346"; },
      // The panel's minimise button, clicked where a person sees it over
      // the record's pages: what lies at its centre is the button itself.
      [&] { return ClickWhereSeen("Bsmall"); },
      [&] { return !Detail().Pbangou.Visible() && Detail().Bsmall.Caption() == u"□"; },
      [&] { return ClickWhereSeen("Bsmall"); },
      [&] { return Detail().Pbangou.Visible() && Detail().Bsmall.Caption() == u"×"; },
      [&] { return PostClick(In<QPushButton>("TSyousaiDialog", "BBbangouclose")), true; },
      [&] { return !Detail().Visible(); },
  };
  QMenuBar* bar = top->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QAction* n2 = nullptr;
  // A menu bar entry is not a widget of its own, so it is found by its text and clicked at the
  // place where the bar draws it.
  for (QAction* a : bar->actions())
    if (a->text() == Q(u"登録番号で検索")) n2 = a;
  ASSERT_NE(n2, nullptr);
  PostClick(bar, bar->actionGeometry(n2).center());
  ASSERT_TRUE(Played()) << "stopped at step " << at;
  EXPECT_EQ(Detail().EbookN.Text(), u"風の又三郎");
  EXPECT_EQ(Detail().Tag(), 0);
}

}  // namespace
}  // namespace search::skensaku
