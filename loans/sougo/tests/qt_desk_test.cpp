// The loan desk's main form under the Qt view, offscreen and in this
// process: a person's clicks and keys, sent where the keyboard focus is,
// register an item, walk the focus chain, open the calendar and select a
// row of the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <memory>

#include "loans/sougo/main_form.h"
#include "loans/sougo/tests/list_fixture.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace loans::sougo {
namespace {

// Runs the real main form with offscreen Qt widgets, then checks the outcome on the form's own
// objects and in the bytes of the files on a temporary drive. The constructor lays out clock,
// settings files and command line before it creates the application and the forms, so a test
// starts with the window already shown. The tests send each key to whichever widget has the focus,
// so they wait with WaitForQt for the expected focus before typing on. The first three members the
// destructor clears must go in its order.
class QtDeskTest : public ::testing::Test {
 protected:
  // The fixed day shows up in the results: the calendar stands on the 10th and the registered line
  // carries 20240110.
  QtDeskTest() : clock(std::make_shared<proc::FakeClock>(test::Day(2024, 1, 10))) {
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BXGYO\\相互41"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", testkit::Cp932Lines({u"1,27", u"2,桜台小学校"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"7,1,", u"9,1,"}));
    // The three-digit codes match the digits after the leading 1 of a barcode: 1014000888 finds
    // 014, the first row, hence item index 0 in CBuser. In the same way 1027000555 matches the 27
    // in school41.txt.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\sougouser.txt",
                     testkit::Cp932Lines({u"014,川辺小学校,2,南地区", u"052,緑町中学校,3,西地区"}));
    drive.WriteBytes(u"D:\\BXGYO\\相互41\\kariuke.txt", testkit::Cp932Lines(test::kExampleList));
    setenv("BX41_OPENER", "true", 1);
    // Being static, the array outlives the constructor, so the arguments stay valid even where
    // only the pointer is held.
    static const char* const kArgs[] = {"bx41sougo", "35"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    // The cast is unchecked; it relies on CreateForms making a TMainForm the application's main
    // form.
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    // This may be null, and a constructor cannot use a fatal ASSERT, so each test checks top
    // first.
    top = testkit::QtWindow("TMainForm");
    if (top) {
      top->activateWindow();
      (void)QTest::qWaitForWindowActive(top);
    }
  }
  ~QtDeskTest() override {
    // The answerer has to go before the application. Leaving it to member destruction would be too
    // late, as app is reset here in the body.
    answerer.reset();
    app.reset();
    proc::SetClock(nullptr);
  }
  template <typename W>
  W* Widget(const char* name) const {
    // findChild searches the whole tree below the window by type and object name. A wrong name or
    // type gives null, so a new caller should check the result.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  static std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "none";
  }
  // A person clicks into the field and types there, ending with Enter.
  void ClickAndType(const char* field, const QString& text, bool enter = true) {
    auto* edit = Widget<QLineEdit>(field);
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    ASSERT_NE(edit, nullptr) << field;
    QTest::mouseClick(edit, Qt::LeftButton);
    // The keys below go to the focus widget, not to edit, so typing before the focus has arrived
    // would fill another field.
    ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == field; })) << FocusName();
    QTest::keyClicks(QApplication::focusWidget(), text);
    if (enter) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  // Text a keyboard's input method delivers, to where the focus is.
  static void TypeWide(const QString& text) {
    // Key code 0 with a text stands for characters that have no key of their own. The whole string
    // travels in one press, where keyClicks would send it character by character.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  }
  // These are raw CP932 bytes, so expected text must go through testkit::Cp932 before a
  // comparison.
  std::string List() const { return drive.ReadBytes(u"D:\\BXGYO\\相互41\\kariuke.txt"); }

  // Declared first and so destroyed last: the drive is still there while the application shuts
  // down.
  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

TEST_F(QtDeskTest, ABarcodeTypedAndEnteredFindsTheSchoolAndARegistrationFollows) {
  ASSERT_NE(top, nullptr);
  form->CBprint.SetChecked(false);
  ClickAndType("Ebookbar", "1014000888");
  ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Ejanbar"; })) << FocusName();
  EXPECT_EQ(form->Ekariukekou.Text(), u"川辺小学校");
  EXPECT_EQ(form->CBuser.ItemIndex(), 0);
  // An empty JAN goes on to the title; Enter walks the chain.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Etitle"; })) << FocusName();
  TypeWide(QString::fromUtf8("星の本"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Ebunrui"; })) << FocusName();
  QTest::keyClicks(QApplication::focusWidget(), "440");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Btouroku"; })) << FocusName();

  // The calendar writes the day clicked into the field it was opened for.
  QTest::mouseClick(Widget<QLineEdit>("Ekarikigen"), Qt::LeftButton);
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Pcal.Visible(); }));
  auto* calendar = Widget<QCalendarWidget>("CALdate");
  ASSERT_NE(calendar, nullptr);
  // QCalendarWidget shows its days in a table view of its own, which is found by type, without a
  // name.
  auto* days = calendar->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  // The 10th (today) is where the calendar stands; its right-hand neighbour is the 11th.
  const QModelIndex today = days->currentIndex();
  ASSERT_TRUE(today.isValid());
  // The next column is the next day only within one week's row. The 10th of January 2024 is a
  // Wednesday, so the 11th is in the same row; a fixed day at the end of a row would break this.
  const QModelIndex next = days->model()->index(today.row(), today.column() + 1);
  // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
  // table itself.
  QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(next).center());
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Ekarikigen.Text() == u"20240111"; }))
      << text::ToUtf8(form->Ekarikigen.Text());
  ClickAndType("Ehenkigen", "20240125", false);
  // The calendar stays open until the registration: a click at the entry's
  // buttons reaches them, not the calendar over them.
  ASSERT_TRUE(form->Pcal.Visible());
  for (const char* name : {"Btouroku", "Bcan"}) {
    QPushButton* b = Widget<QPushButton>(name);
    ASSERT_NE(b, nullptr) << name;
    // childAt returns the topmost visible child at a point. If the calendar lay over the button's
    // centre, its widget would come back instead of b.
    EXPECT_EQ(b->window()->childAt(b->mapTo(b->window(), b->rect().center())), b) << name;
  }

  QTest::mouseClick(Widget<QPushButton>("Btouroku"), Qt::LeftButton);
  // The new entry took number 121, and the label moves on to the next one.
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Lkariukenum.Caption() == u"122"; }));
  EXPECT_NE(List().find(testkit::Cp932(u"121,20240110,1014000888,,星の本,440,川辺小学校,20240111,20240125\r\n")),
            std::string::npos);
  EXPECT_FALSE(form->Pcal.Visible());
}

TEST_F(QtDeskTest, TheOwnSchoolsBarcodeAsksForAProvisionalOne) {
  ASSERT_NE(top, nullptr);
  // The answerer must be in place before the barcode is entered: a modal box opened by Enter could
  // otherwise hold up the test inside ClickAndType.
  answerer = std::make_unique<testkit::QtBoxAnswerer>(shown, "OK");
  ClickAndType("Ebookbar", "1027000555");
  ASSERT_TRUE(testkit::WaitForQt([&] { return shown.size() == 1; }));
  EXPECT_NE(shown[0].find("自館の資料バーコードと区別がつきません"), std::string::npos);
  ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Bautonum"; })) << FocusName();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // The provisional number ends in 121, the number the next registration would get with this
  // example list.
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Ebookbar.Text() == u"6000000121"; }));
  EXPECT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Ejanbar"; })) << FocusName();
}

TEST_F(QtDeskTest, AClickOnARowSelectsTheEntryForUpdate) {
  ASSERT_NE(top, nullptr);
  auto* grid = Widget<QTableView>("SGdata");
  ASSERT_NE(grid, nullptr);
  const QModelIndex cell = grid->model()->index(3, 4);
  // Without the scroll the row could lie outside the viewport, and the click would miss it.
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->Btouroku.Caption() == u"更新"; }));
  EXPECT_EQ(form->Lkariukenum.Caption(), u"45");
  EXPECT_EQ(form->Eukedate.Text(), u"20240108");
  EXPECT_EQ(form->Etitle.Text(), u"動物のくらし");
  EXPECT_TRUE(form->BBprint.Enabled());
}

TEST_F(QtDeskTest, AUserIdScannedIntoTheLendingPanelLendsTheSelectedEntry) {
  ASSERT_NE(top, nullptr);
  auto* grid = Widget<QTableView>("SGdata");
  ASSERT_NE(grid, nullptr);
  const QModelIndex cell = grid->model()->index(3, 4);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  // The test never clicks this field: selecting the row is what brings the focus here, ready for a
  // scanner.
  ASSERT_TRUE(testkit::WaitForQt([&] { return FocusName() == "Euserid"; })) << FocusName();
  EXPECT_TRUE(form->Pkasi.Visible());
  EXPECT_EQ(form->Lukeirenum.Caption(), u"45");
  QTest::keyClicks(QApplication::focusWidget(), "1027190077");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->BkasiOK.Enabled(); }));
  EXPECT_FALSE(form->BhenOK.Enabled());
  // Without the voucher, so no message box waits.
  QTest::mouseClick(Widget<QCheckBox>("CBprint2"), Qt::LeftButton);
  // The click toggles, so this also shows that the box was ticked before.
  ASSERT_TRUE(testkit::WaitForQt([&] { return !form->CBprint2.Checked(); }));
  QTest::mouseClick(Widget<QPushButton>("BkasiOK"), Qt::LeftButton);
  ASSERT_TRUE(testkit::WaitForQt([&] { return !form->Pkasi.Visible(); }));
  const std::string onLoan = drive.ReadBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\1014000321.txt");
  // The first 26 bytes are the barcode (10), 45 (2), 1 and 0 (1 each), four line ends (8) and the
  // 1027 that begins the user id (4).
  EXPECT_EQ(onLoan.substr(0, 26), "1014000321\r\n45\r\n1\r\n0\r\n1027");
  EXPECT_EQ(form->SGdata.Cell(9, 3), u"貸出中");
  // The label showed 45 while the entry was selected. It returns to 121, so a lend uses up no
  // registration number.
  EXPECT_EQ(form->Lkariukenum.Caption(), u"121");
}

}  // namespace
}  // namespace loans::sougo
