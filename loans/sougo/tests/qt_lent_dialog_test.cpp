// The lending dialog under the Qt view, offscreen and in this process: a
// person scans an own item's barcode, chooses the lend, registers it and
// closes the dialog, each key and click sent where the focus is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "loans/sougo/main_form.h"
#include "loans/sougo/tests/list_fixture.h"
#include "platform/fs/files.h"
#include "platform/proc/command_line.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"
#include "testkit/qt_view.h"
#include "testkit/synthetic_catalogue.h"
#include "testkit/temp_drive.h"

namespace loans::sougo {
namespace {

// Plays a person's part from a timer: every tick runs at most one step of a list, and the list
// moves on when a step returns true. This keeps the script going while the lending dialog runs an
// event loop of its own, where straight-line test code would be stuck. The test fills the steps,
// posts the menu click that opens the dialog and waits until the steps are used up, then reads the
// file that was written.
class QtLentDialogTest : public ::testing::Test {
 protected:
  QtLentDialogTest() : clock(std::make_shared<proc::FakeClock>(test::Day(2024, 2, 1))) {
    proc::SetClock(clock);
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BXGYO\\相互41"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", testkit::Cp932Lines({u"1,27", u"2,桜台小学校"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"7,1,", u"9,1,"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\sougouser.txt", testkit::Cp932Lines({u"052,緑町中学校,3,西地区"}));
    testkit::CreateCatalogueFolders();
    // The file holds 1000 slots of 40 bytes, zero where unused. Number 1234 goes to file 1, slot
    // 233: 1234 - 1 = 1233, which is 1 times 1000 plus 233.
    std::string states(1000 * runtime::RecordStateEntry::kSize, '\0');
    runtime::RecordStateEntry e;
    e.registrationNumber = 1234;
    e.status = 1;
    e.Encode(std::span<char, 40>(states.data() + 233 * 40, 40));
    EXPECT_EQ(fs::WriteFile(runtime::RecordStateFilePath(1), states), 0);
    // The title and the 451.6 come back in the dialog's title field and in the line checked at the
    // end.
    EXPECT_EQ(runtime::WriteHoldingRecord(1234, u",$T雪の結晶,$b451.6,$$"), 0);
    setenv("BX41_OPENER", "true", 1);
    static const char* const kArgs[] = {"bx41sougo", "35"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    player.setInterval(10);
    QObject::connect(&player, &QTimer::timeout, [this] { Play(); });
    player.start();
  }
  ~QtLentDialogTest() override {
    // The timer stops first, so that Play cannot run a step against forms that are already gone.
    player.stop();
    app.reset();
    proc::SetClock(nullptr);
  }
  using Step = std::function<bool()>;
  void Play() {
    // While a message box is in front the script stands still; no step would reach the dialog
    // behind it.
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
    // A step that returns false is tried again at the next tick. The position moves only after the
    // step has returned, so a step that started a nested event loop would hold up the script.
    if (at < steps.size() && steps[at]()) ++at;
  }
  static std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "none";
  }
  static QWidget* Dialog() {
    QWidget* w = testkit::QtWindow("TKasiDialog");
    // A dialog that exists but is hidden counts as none, which lets the first step wait for it to
    // appear.
    return w && w->isVisible() ? w : nullptr;
  }
  template <typename W>
  static W* In(const char* name) {
    QWidget* w = Dialog();
    return w ? w->findChild<W*>(name) : nullptr;
  }
  static void PostClick(QWidget* w) {
    // The click is posted, so the step returns before any handler runs. With w as context the call
    // is dropped if w is destroyed first. A null w is passed over, and the trouble then shows as
    // the next step never coming true.
    if (w) QTimer::singleShot(0, w, [w] { QTest::mouseClick(w, Qt::LeftButton); });
  }
  TKasiDialog& Lent() { return static_cast<TKasiDialog&>(*app->FindForm(u"TKasiDialog")); }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QTimer player;
  std::vector<Step> steps;
  // Index of the step now waiting, counted from 0.
  size_t at = 0;
};

TEST_F(QtLentDialogTest, AScannedItemIsRegisteredAsLentToThePartnerSchool) {
  // Waiting steps and acting steps alternate: a condition is polled until it holds, and only then
  // does the next key or click go out.
  steps = {
      [&] { return Dialog() && FocusName() == "Ebookbar"; },
      [&] {
        // The last digits, 001234, are the registration number prepared in the constructor.
        QTest::keyClicks(QApplication::focusWidget(), "100001001234");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return true;
      },
      [&] { return Lent().Etitle.Text() == u"雪の結晶" && FocusName() == "Ekasidasikou"; },
      [&] {
        QTest::keyClicks(QApplication::focusWidget(), "052:");
        return true;
      },
      [&] { return PostClick(In<QPushButton>("Bkasi")), true; },
      [&] { return Lent().Ezyoutai.Text() == u"貸出中"; },
      [&] { return PostClick(In<QCheckBox>("CBprint")), true; },
      [&] { return !Lent().CBprint.Checked(); },
      [&] { return PostClick(In<QPushButton>("Btouroku")), true; },
      [&] { return Lent().Lkasinum.Caption() == u"2"; },
      [&] { return PostClick(In<QPushButton>("BBclose")), true; },
      [&] { return !Lent().Visible(); },
  };
  // Posted so that it runs inside the wait below, even if the click does not return until the
  // dialog closes.
  QTimer::singleShot(0, [this] { form->N4->UserClick(); });
  // The number printed is zero-based: 5 means the script was still waiting for the state 貸出中.
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  // The whole file is compared, so exactly one line may be there. Its number is 1, while the label
  // has gone on to 2.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\相互41\\kasidasi.txt"),
            testkit::Cp932Lines({u"1,100001001234,雪の結晶,451.6,052:,20240201,,貸出中,,,"}));
}

}  // namespace
}  // namespace loans::sougo
