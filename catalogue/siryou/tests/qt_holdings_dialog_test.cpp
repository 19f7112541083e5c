// The holdings-list dialog under the Qt view, offscreen and in this process:
// a person types a number range where the focus is, clicks a row, takes it
// into the output list and adds an item from the search panel, each key and
// click sent to the widget that has the focus or to the one a person points
// at. BX41_GALLERY=DIR also writes pictures of the dialog and its panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/text/unicode.h"
#include "testkit/form_program.h"
#include "testkit/qt_view.h"

namespace catalogue::siryou {
namespace {

class QtHoldingsDialogTest : public ::testing::Test {
 protected:
  QtHoldingsDialogTest() {
    p.WriteLines(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,北町小学校"});
    data.Control(4, 2004, 2);
    data.States({{2001}, {2002}, {2003}, {2004}});
    data.Holding(2001, testing::kHolding2001);
    data.Bib(2001, testing::kBib2001);
    data.Holding(2002, u"00,002002,$u2021/1/9,$q3:雑誌,$$");
    data.Bib(2002, u"00,002002,$T1北の空,$A1大森,$P北書房,$p2019,$b913,$z19cm,$$");
    data.Holding(2003, u"00,002003,$bE,$u2021/4/5,$B12:郷土,$q3:雑誌,$$");
    data.Bib(2003, u"00,002003,$T1海辺の図鑑,$A1川口,$Pみなと社,$p2019.3,$b480,$$");
    data.Holding(2004, u"00,002004,$q1:図書,$$");
    data.Bib(2004, u"00,002004,$T1森の歌,$A1森,$$");
    p.app = testkit::MakeQtApplication();
    CreateForms(*p.app);
    form = static_cast<TMainForm*>(p.app->MainForm());
    dialog = static_cast<TSiryouDialog*>(p.app->FindForm(u"TSiryouDialog"));
    form->Show();
    if (const char* g = std::getenv("BX41_GALLERY"); g && *g) gallery = g;
    player.setInterval(10);
    QObject::connect(&player, &QTimer::timeout, [this] { Play(); });
    player.start();
  }
  ~QtHoldingsDialogTest() override {
    player.stop();
    p.app.reset();
  }
  using Step = std::function<bool()>;
  void Play() {
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
    if (at < steps.size() && steps[at]()) ++at;
  }
  static std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "none";
  }
  static QWidget* Window() {
    QWidget* w = testkit::QtWindow("TSiryouDialog");
    return w && w->isVisible() ? w : nullptr;
  }
  template <typename W>
  static W* In(const char* name) {
    QWidget* w = Window();
    return w ? w->findChild<W*>(name) : nullptr;
  }
  static void PostClick(QWidget* w) {
    if (w) QTimer::singleShot(0, w, [w] { QTest::mouseClick(w, Qt::LeftButton); });
  }
  // A click on a check box's own mark.
  static void PostTick(QWidget* w) {
    if (w) QTimer::singleShot(0, w, [w] { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); });
  }
  static void Type(const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  // A picture of the dialog as it is now, when pictures are asked for.
  bool Shoot(const char* name) {
    if (!gallery.empty()) {
      std::filesystem::create_directories(gallery);
      const std::string file = (std::filesystem::path(gallery) / (std::string("bx41siryou-TSiryouDialog-") + name +
                                                                  ".png")).string();
      EXPECT_EQ(p.app->View().Screenshot(*dialog, text::FromUtf8(file)), 0);
    }
    return true;
  }

  testkit::FormProgram p{"bx41siryou", "24", text::DateTime{2021, 4, 15, 10, 0, 0, 0, 4}};
  testing::CatalogueFixture data{p.drive.Host(u"D:\\")};
  TMainForm* form = nullptr;
  TSiryouDialog* dialog = nullptr;
  std::string gallery;
  QTimer player;
  std::vector<Step> steps;
  size_t at = 0;
};

TEST_F(QtHoldingsDialogTest, APersonRunsARangeMarksARowTakesItAndAddsOneFromTheSearch) {
  steps = {
      [&] { return Window() && FocusName() == "Estartnum"; },
      [&] { return Type("2001"), true; },
      [&] { return FocusName() == "Eendnum"; },
      [&] { return Type("2004"), true; },
      [&] { return dialog->Lselnum.Caption() == u"4"; },
      [&] {
        // A click on the second row.
        auto* grid = In<QTableView>("SGdata");
        if (!grid) return false;
        const QModelIndex cell = grid->model()->index(2, 2);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        return true;
      },
      [&] { return dialog->Lsentakusuu.Caption() == u"1" && dialog->Marked(2); },
      [&] { return PostClick(In<QPushButton>("BselSEL")), true; },
      [&] { return dialog->Loutnum.Caption() == u"1"; },
      [&] { return Shoot("list"); },
      // The panels, each opened from its menu, pictured and closed.
      [&] { return dialog->N9->UserClick(), true; },
      [&] { return In<QWidget>("Ptmode") && In<QWidget>("Ptmode")->isVisible() && Shoot("Ptmode"); },
      // A box ticked and unticked again by the mouse reaches the model.
      [&] { return PostTick(In<QCheckBox>("CBhumei")), true; },
      [&] { return dialog->CBhumei.Checked(); },
      [&] { return PostTick(In<QCheckBox>("CBhumei")), true; },
      [&] { return !dialog->CBhumei.Checked(); },
      [&] { return dialog->N9->UserClick(), true; },
      [&] { return dialog->syuturyokumodo1->UserClick(), true; },
      [&] { return In<QWidget>("Pomode") && In<QWidget>("Pomode")->isVisible() && Shoot("Pomode"); },
      // A click on an item of the list chooses it for the output.
      [&] {
        auto* items = In<QListView>("LBkoumoku");
        if (!items) return false;
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          items->visualRect(items->model()->index(2, 0)).center());
        return true;
      },
      [&] { return dialog->LBoutkm.Count() == 3 && dialog->LBoutkm.Item(2) == u"03,シリーズ"; },
      [&] { return dialog->syuturyokumodo1->UserClick(), true; },
      [&] { return dialog->N8->UserClick(), true; },
      [&] { return FocusName() == "Eznum"; },
      [&] { return Type("2003"), true; },
      [&] { return dialog->CLBkensakudata.Count() == 1 && Shoot("Pzkensaku"); },
      [&] { return PostClick(In<QPushButton>("Bznumtuika")), true; },
      [&] { return dialog->CLBkensakudata.Count() == 0; },
      [&] { return dialog->Lselnum.Caption() == u"5"; },
      [&] { return dialog->N2->UserClick(), true; },
      [&] { return !dialog->Visible(); },
  };
  QTimer::singleShot(0, [this] { form->N21->UserClick(); });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  EXPECT_EQ(dialog->LBsiryou.Item(1), u"002002,北の空,");
  // The candidate added to the grid's run: 2003 twice now.
  int twice = 0;
  for (int r = 1; r <= 5; ++r) twice += dialog->SGdata.Cell(1, r) == u"002003";
  EXPECT_EQ(twice, 2);
}

}  // namespace
}  // namespace catalogue::siryou
