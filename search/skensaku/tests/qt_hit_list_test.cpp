// The hit list of the search window under the Qt view, offscreen and in this
// process: a person searches by the keys, puts the narrowing panel away with
// Escape, and moves the list by ▲▼ and the mouse wheel; the view's scroll
// and the list's top index are one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <string>

#include "platform/proc/command_line.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "search/skensaku/detail_dialog.h"
#include "search/skensaku/hit_list_dialog.h"
#include "search/skensaku/main_form.h"
#include "testkit/bytes.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace search::skensaku::hit_list {
namespace {

constexpr int kHits = 113;

class QtHitList : public ::testing::Test {
 protected:
  QtHitList() {
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV",
                                  u"D:\\BXRUIGO", u"D:\\BXIDX", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41",
                                  u"D:\\BXDAT\\ZLDATA41"})
      std::filesystem::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", testkit::Cp932Lines({u"3,0,5", u"7,1", u"9,1"}));
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu_skensaku.txt", testkit::Cp932Lines({u"6,0,0"}));
    runtime::WriteControlRecord({.recordCount = kHits, .lastRegistrationNumber = kHits, .highestBlockIndex = 0});
    std::string bucket, states(kHits * 40, '\0');
    for (int n = 1; n <= kHits; ++n) {
      bucket += std::to_string(n) + ",abc,1\r\n";
      runtime::RecordStateEntry e;
      e.registrationNumber = n;
      e.status = 1;
      e.Encode(std::span<char, 40>(states.data() + (n - 1) * 40, 40));
      EXPECT_EQ(runtime::WriteHoldingRecord(n, runtime::RecordTextBuilder(n).Add(u"T", u"1恐竜の本").Text()), 0);
    }
    drive.WriteBytes(u"D:" + runtime::BucketPath(u"ab"), bucket);
    drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(0), states);
    const char* argv[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, argv);
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    app->CreateForm<TItiranDialog>();
    app->CreateForm<TSyousaiDialog>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top));
  }
  template <typename W = QWidget>
  W* Widget(const char* name) {
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // A key at the widget that has the keyboard.
  static void Key(Qt::Key key, const QString& text = {}) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    if (text.isEmpty()) QTest::keyClick(w, key);
    else QTest::keyClicks(w, text);
    QCoreApplication::processEvents();
  }
  // The first row the list shows.
  int ShownTop() {
    auto* list = Widget<QListView>("LBitiran");
    return list->indexAt(QPoint(4, 4)).row();
  }
  void Click(const char* button) {
    QTest::mouseClick(Widget(button), Qt::LeftButton);
    testkit::PumpQtEvents([] { return false; }, 5);
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtHitList, TheArrowsAndTheWheelMoveTheListAndItsTopIndex) {
  QTest::mouseClick(Widget("Ekeyword"), Qt::LeftButton);
  Key(Qt::Key_unknown, "abc");
  Key(Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->LBitiran.Count() == kHits; }));
  // More than ten hits open the narrowing panel at its phrase; Escape
  // there is its 中止, and the window stays.
  ASSERT_TRUE(testkit::WaitForQt([&] { return Widget("Psecond")->isVisible(); }));
  ASSERT_EQ(QApplication::focusWidget(), Widget("Ekeyword2"));
  Key(Qt::Key_Escape);
  EXPECT_TRUE(testkit::WaitForQt([&] { return !Widget("Psecond")->isVisible(); }));
  EXPECT_TRUE(top->isVisible());
  EXPECT_EQ(form->LBitiran.Count(), kHits);

  ASSERT_EQ(ShownTop(), 0);
  Click("Bdown");
  EXPECT_EQ(ShownTop(), 30);
  EXPECT_EQ(form->LBitiran.TopIndex(), 30);
  Click("Bdown");
  EXPECT_EQ(ShownTop(), 60);

  // Three notches of the wheel down over the list: the top index follows.
  auto* list = Widget<QListView>("LBitiran");
  const QPointF at = list->viewport()->rect().center();
  for (int i = 0; i < 3; ++i) {
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
  }
  testkit::PumpQtEvents([] { return false; }, 5);
  const int wheeled = ShownTop();
  EXPECT_GT(wheeled, 60);
  EXPECT_EQ(form->LBitiran.TopIndex(), wheeled);
  Click("Bup");
  EXPECT_EQ(ShownTop(), wheeled - 30);
  EXPECT_EQ(form->LBitiran.TopIndex(), wheeled - 30);

  // A stroke down with the right button held is the down gesture, a stroke
  // up the up gesture: 30 rows each way.
  const int before = ShownTop();
  const auto stroke = [&](int from, int step) {
    QWidget* port = list->viewport();
    const auto send = [port](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent e(type, QPointF(p), QPointF(port->mapToGlobal(p)), b, held, Qt::NoModifier);
      QApplication::sendEvent(port, &e);
    };
    send(QEvent::MouseButtonPress, {100, from}, Qt::RightButton, Qt::RightButton);
    for (int i = 1; i <= 30; ++i) send(QEvent::MouseMove, {100, from + step * i}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {100, from + step * 30}, Qt::RightButton, Qt::NoButton);
  };
  stroke(40, 5);
  EXPECT_TRUE(testkit::WaitForQt([&] { return form->LBitiran.TopIndex() == before + 30; }));
  EXPECT_EQ(ShownTop(), before + 30);
  stroke(200, -5);
  EXPECT_TRUE(testkit::WaitForQt([&] { return form->LBitiran.TopIndex() == before; }));
  EXPECT_EQ(ShownTop(), before);
  // The right button chose no row: no detail opened.
  EXPECT_EQ(form->LBitiran.ItemIndex(), -1);
  EXPECT_FALSE(app->FindForm(u"TSyousaiDialog") && app->FindForm(u"TSyousaiDialog")->Visible());

  // ▼ past the end: the list stops at its last page, and so does the top index.
  for (int i = 0; i < 4; ++i) Click("Bdown");
  const int last = list->verticalScrollBar()->maximum();
  EXPECT_GT(last, 60);
  EXPECT_EQ(ShownTop(), last);
  EXPECT_EQ(form->LBitiran.TopIndex(), last);
  Click("Bup");
  EXPECT_EQ(ShownTop(), last - 30);
  const std::filesystem::path shot = std::filesystem::temp_directory_path() / "bx41_hit_list.png";
  app->View().Screenshot(*form, shot.u16string());
}

}  // namespace
}  // namespace search::skensaku::hit_list
