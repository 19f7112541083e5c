// The converter's window under the Qt view, offscreen and in this process:
// a person's clicks on the backup panel's link and the step buttons, typing
// into the new-arrival box, and the message boxes answered by their buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "convert/main_form.h"
#include "convert/v4/nothing_found_steps.h"
#include "platform/text/unicode.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

// Starts only recorded.
class RecordedStarts : public ProgramStarts {
 public:
  // Keeps a reference to the caller's vector, so the vector must outlive this object. The form
  // takes ownership of it through ConverterParts, while the test goes on reading the vector.
  explicit RecordedStarts(std::vector<std::u16string>& starts) : starts_(starts) {}
  int Launch(const runtime::CommandLineRow& row, const runtime::LaunchRequest&) override {
    // The program name is copied, so the recorded text does not depend on the row after the call.
    // The launch request is ignored, and 0 is returned without a process being started.
    starts_.push_back(std::u16string(row.program));
    return 0;
  }
  int Open(std::u16string_view, std::u16string_view) override { return 0; }

 private:
  std::vector<std::u16string>& starts_;
};

class QtConverterForm : public ::testing::Test {
 protected:
  // The folders and the text file are put on the drive before the form is created and shown, so
  // the form finds them from its first step on.
  QtConverterForm() {
    for (const char16_t* f : {u"D:\\BXDAT", u"D:\\BXGYO\\BXI", u"D:\\BXIDX"})
      std::filesystem::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\kasi_dir_idou.txt", "2020/1/1\r\n");
    app = testkit::MakeQtApplication();
    ConverterParts parts;
    parts.source = Source::kV4;
    parts.v4 = std::make_unique<v4::NothingFoundSteps>();
    parts.starts = std::make_unique<RecordedStarts>(starts);
    form = &app->CreateForm<TMainForm>(std::move(parts));
    form->Show();
    top = testkit::QtWindow("TMainForm");
    if (top) {
      top->activateWindow();
      // An EXPECT, because gtest's ASSERT macros return from a void function and cannot be used in
      // a constructor. A window that was not found leaves top null, which each test asserts
      // against first.
      EXPECT_TRUE(QTest::qWaitForWindowActive(top));
    }
  }
  // Member order alone would destroy shown and starts before app, as they are declared after it.
  // Resetting here ends the answerer, which fills shown, and the form, which records into starts,
  // while both vectors still exist.
  ~QtConverterForm() override {
    answerer.reset();
    app.reset();
  }
  template <typename W>
  W* Widget(const char* name) const {
    // Searches the child widgets by type and object name together. The result is null when the
    // window is missing or when no child matches both, for instance when the name belongs to
    // another widget class.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  bool Settle(const std::function<bool()>& done) { return testkit::WaitForQt(done); }
  // Must be called before the click that raises the box, since a modal box would otherwise wait
  // for an answer. The texts pile up in shown over the whole test, so the second box is shown[1].
  void AnswerNextBox() { answerer = std::make_unique<testkit::QtBoxAnswerer>(shown, "OK", true); }
  // Presses 8 pixels from the left edge at half the height, not at the centre, which is where
  // mouseClick goes when it gets no position.
  static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
  // A person's click into an edit; the window is active again after a
  // message box first, and the focus is where the click gives it.
  void ClickInto(QWidget* w) {
    top->activateWindow();
    (void)QTest::qWaitForWindowActive(top);
    Click(w);
    // A fallback for a click that leaves the application with no focus widget. A focus that landed
    // on some other widget is kept, and the wait that follows in the test would then fail.
    if (!QApplication::focusWidget()) w->setFocus(Qt::MouseFocusReason);
  }

  // Declared first and so destroyed last, after everything that works on its folders.
  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  // Owned by app and valid until app is reset; top points to the Qt window of the same form.
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  std::vector<std::u16string> starts;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

TEST_F(QtConverterForm, APersonPreparesTypesTheCountAndStartsTheFirstHalf) {
  ASSERT_NE(top, nullptr);
  auto* skip = Widget<QLabel>("LbkupNO");
  ASSERT_NE(skip, nullptr);
  Click(skip);
  // The hidden backup panel is checked twice, in the form's own control here and in the Qt widget
  // below, so a state that did not reach the screen is noticed.
  ASSERT_TRUE(Settle([&] { return !form->Pbkup.Visible(); }));
  EXPECT_FALSE(Widget<QWidget>("Pbkup")->isVisible());

  AnswerNextBox();
  Click(Widget<QPushButton>("Bstartkensa"));
  // Waits for both the enabled button and the answered box; shown[0] may be read only once a text
  // is there.
  ASSERT_TRUE(Settle([&] { return form->Bconvert.EffectivelyEnabled() && !shown.empty(); }));
  // Compares the first 30 bytes, which are ten Japanese characters of three UTF-8 bytes each, so
  // the cut falls between characters and the rest of the message is left open.
  EXPECT_EQ(shown[0].substr(0, 30), std::string("データコンバートの準備ができました。").substr(0, 30));
  EXPECT_TRUE(Widget<QPushButton>("Bconvert")->isEnabled());

  // Letters in the count: refused before any step.
  auto* count = Widget<QComboBox>("CBsintyaku");
  ASSERT_TRUE(count && count->lineEdit());
  ClickInto(count->lineEdit());
  // The combo box keeps the focus for its edit.
  ASSERT_TRUE(Settle([&] {
    QWidget* f = QApplication::focusWidget();
    return f == count || f == count->lineEdit();
  }));
  // Ctrl+A selects the text already in the box, so the typed letters replace it and are not added
  // to it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "abc");
  // The convert click is held back until the typed text has reached the form's control.
  ASSERT_TRUE(Settle([&] { return form->CBsintyaku.Text() == u"abc"; })) << text::ToUtf8(form->CBsintyaku.Text());
  AnswerNextBox();
  Click(Widget<QPushButton>("Bconvert"));
  ASSERT_TRUE(Settle([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown[1], "V4.1に移行する新着データ数を半角数字で指定して下さい。");
  // Nothing was launched, so the refusal came before the first program start.
  EXPECT_TRUE(starts.empty());

  ClickInto(count->lineEdit());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "5");
  ASSERT_TRUE(Settle([&] { return form->CBsintyaku.Text() == u"5"; }));
  // No new answerer is armed, as this run is expected to pass without a box. The first half is
  // over when BkeizokuOK becomes enabled.
  Click(Widget<QPushButton>("Bconvert"));
  ASSERT_TRUE(Settle([&] { return form->BkeizokuOK.Enabled(); }));
  // The 5 is accepted as a count, yet the label reports no new arrivals, because the steps given
  // to this form find none.
  EXPECT_EQ(Widget<QLabel>("LsintyakuOK")->text(), QString::fromUtf8("新着データなし"));
  EXPECT_EQ(Widget<QLabel>("LkihonOK")->text(), QString::fromUtf8("完了"));
  // Comparing the whole vector also proves that there was exactly one launch; a second or repeated
  // start would fail here.
  EXPECT_EQ(starts, std::vector<std::u16string>{u"bx41ztksyuukei.exe"});
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\kihon_cvt_ok.txt"));
}

// On the per-library panel a person types an entry, adds it, picks it and
// deletes it; a built-in affiliation stays undeletable.
TEST_F(QtConverterForm, APersonAddsAndDeletesPerLibraryEntries) {
  ASSERT_NE(top, nullptr);
  Click(Widget<QLabel>("LbkupNO"));
  ASSERT_TRUE(Settle([&] { return !form->Pbkup.Visible(); }));
  auto* edit = Widget<QLineEdit>("Etana");
  ASSERT_NE(edit, nullptr);
  ClickInto(edit);
  // The keys are sent to whatever widget has the focus, so the test first makes sure that it is
  // the edit.
  ASSERT_TRUE(Settle([&] { return QApplication::focusWidget() == edit; }));
  QTest::keyClicks(QApplication::focusWidget(), "7,X");
  ASSERT_TRUE(Settle([&] { return form->Etana.Text() == u"7,X"; }));
  Click(Widget<QPushButton>("Baddtana"));
  ASSERT_TRUE(Settle([&] { return form->LBtana.Count() == 1; }));
  EXPECT_EQ(form->LBtana.Item(0), u"7,X");
  // The entry must be in the list box and also in the run state's code table, not just on the
  // screen.
  EXPECT_EQ(form->State().lists.Shown(CodeTable::kTana), std::vector<std::u16string>{u"7,X"});
  // The edit is cleared and keeps the focus for the next entry.
  EXPECT_TRUE(Settle([&] { return QApplication::focusWidget() == edit && edit->text().isEmpty(); }));

  auto* list = Widget<QListView>("LBtana");
  ASSERT_NE(list, nullptr);
  // Item clicks have to go to the viewport, whose coordinates visualRect uses. Click() would press
  // at half the height of the list, which is below a single first row.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  ASSERT_TRUE(Settle([&] { return form->Bdeltana.Enabled(); }));
  Click(Widget<QPushButton>("Bdeltana"));
  ASSERT_TRUE(Settle([&] { return form->LBtana.Count() == 0; }));
  // With the entry gone there is no selection left, so the delete button is disabled again.
  EXPECT_FALSE(form->Bdeltana.Enabled());
  EXPECT_TRUE(form->State().lists.Shown(CodeTable::kTana).empty());

  auto* syozoku = Widget<QListView>("LBsyozoku");
  ASSERT_NE(syozoku, nullptr);
  QTest::mouseClick(syozoku->viewport(), Qt::LeftButton, {},
                    syozoku->visualRect(syozoku->model()->index(0, 0)).center());
  // Waits until the row is really selected; without this the disabled button below could just mean
  // that the click had not arrived yet.
  ASSERT_TRUE(Settle([&] { return form->LBsyozoku.ItemIndex() == 0; }));
  EXPECT_FALSE(form->Bdelsyozoku.Enabled());
  EXPECT_FALSE(Widget<QPushButton>("Bdelsyozoku")->isEnabled());
}


// On the statistics check panel a person types a limit into its box,
// recounts the daily part with it, and closes the panel.
TEST_F(QtConverterForm, APersonRecountsTheDailyStatisticsWithATypedLimit) {
  ASSERT_NE(top, nullptr);
  Click(Widget<QLabel>("LbkupNO"));
  ASSERT_TRUE(Settle([&] { return !form->Pbkup.Visible(); }));
  AnswerNextBox();
  Click(Widget<QPushButton>("Bstartkensa"));
  // The panel is opened after the preparation has finished and its message box is answered, which
  // puts the first text into shown.
  ASSERT_TRUE(Settle([&] { return form->Bconvert.EffectivelyEnabled() && !shown.empty(); }));
  auto* panel = Widget<QWidget>("Pkasikekka");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());
  Click(Widget<QLabel>("Lkasikekka"));
  ASSERT_TRUE(Settle([&] { return panel->isVisible(); }));

  auto* limit = Widget<QComboBox>("CBoverktkE");
  ASSERT_TRUE(limit && limit->lineEdit());
  EXPECT_EQ(limit->count(), 5);
  ClickInto(limit->lineEdit());
  ASSERT_TRUE(Settle([&] {
    QWidget* f = QApplication::focusWidget();
    return f == limit || f == limit->lineEdit();
  }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "25");
  // The panel's controls belong to form->kasikekka, so the typed limit is looked up there and not
  // on the form itself.
  ASSERT_TRUE(Settle([&] { return form->kasikekka.CBoverktkE.Text() == u"25"; }));
  AnswerNextBox();
  Click(Widget<QLabel>("Lkasidaynum"));
  ASSERT_TRUE(Settle([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown[1], "再集計しました。");
  const std::vector<std::u16string> log = form->CBlogs.Items().Lines();
  // The typed 25 stands first in the log line; 50 and 100 are what the two untouched boxes supply.
  EXPECT_NE(std::find(log.begin(), log.end(), u"◆閾値を設定して再集計/kasidaynum/25/50/100"), log.end());
  // The drive holds no lending statistics, so the recount succeeds with a highest value of 0.
  EXPECT_EQ(Widget<QLabel>("Lktk_max")->text(), QString("0"));

  Click(Widget<QLabel>("LclosePktoukei"));
  ASSERT_TRUE(Settle([&] { return !panel->isVisible(); }));
  EXPECT_FALSE(form->kasikekka.Pkasikekka.Visible());
}

}  // namespace
}  // namespace convert
