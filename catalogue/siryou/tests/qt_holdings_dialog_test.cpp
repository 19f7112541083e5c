// The holdings-list dialog under the Qt view, offscreen and in this process:
// a person types a number range where the focus is, clicks a row, takes it
// into the output list and adds an item from the search panel, each key and
// click sent to the widget that has the focus or to the one a person points
// at. BX41_GALLERY=DIR also writes pictures of the dialog and its panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <memory>

#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/new_arrivals.h"
#include "catalogue/siryou/new_arrivals_dialog.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"
#include "runtime/records/arrival_lists.h"
#include "testkit/bytes.h"
#include "testkit/form_program.h"
#include "testkit/office_stand_in.h"
#include "testkit/qt_view.h"

namespace catalogue::siryou {
namespace {

class QtHoldingsDialogTest : public ::testing::Test {
 protected:
  // `office`: the terminal prints through the office suite (key 9 = 1).
  // `system`: the system settings' lines, when not the drive's.
  explicit QtHoldingsDialogTest(bool office = false, std::vector<std::u16string> system = {}) {
    if (office) p.WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,0", u"9,1"});
    if (!system.empty()) p.WriteLines(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", system);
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
  // A picture of the dialog (or of `of`) as it is now, when pictures are
  // asked for.
  bool Shoot(const char* name, ui::Form* of = nullptr) {
    if (!gallery.empty()) {
      if (!of) of = dialog;
      std::filesystem::create_directories(gallery);
      const std::string file = (std::filesystem::path(gallery) /
                                ("bx41siryou-" + text::ToUtf8(of->ClassName()) + "-" + name + ".png")).string();
      EXPECT_EQ(p.app->View().Screenshot(*of, text::FromUtf8(file)), 0);
    }
    return true;
  }
  // Clicks the right arrow of the grid's horizontal scroll bar until column
  // `c` lies whole in the view (at most 80 clicks), as a person scrolls
  // there: the arrow keys move a row-select grid's row only.
  static bool ScrollRightTo(QTableView* grid, int c) {
    QScrollBar* bar = grid->horizontalScrollBar();
    for (int i = 0; i < 80; ++i) {
      QCoreApplication::processEvents();
      const int x = grid->columnViewportPosition(c);
      if (x >= 0 && x + grid->columnWidth(c) <= grid->viewport()->width()) return true;
      QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
    }
    return false;
  }
  static QTableView* MainGrid() {
    QWidget* w = testkit::QtWindow("TMainForm");
    return w ? w->findChild<QTableView*>("SGdata") : nullptr;
  }
  // A person's click on a cell, scrolled into view first.
  static void ClickCell(QTableView* grid, int row, int col) {
    const QModelIndex cell = grid->model()->index(row, col);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  }
  // From the main form's menu to the holdings dialog, 2001 to 2004 extracted.
  std::vector<Step> ToTheDialogWith2001To2004() {
    return {
      [&] { return QTimer::singleShot(0, [this] { form->N21->UserClick(); }), true; },
      [&] { return Window() && FocusName() == "Estartnum"; },
      [&] { return Type("2001"), true; },
      [&] { return FocusName() == "Eendnum"; },
      [&] { return Type("2004"), true; },
      [&] { return dialog->Lselnum.Caption() == u"4"; },
    };
  }
  // The texts of column `c` (its heading row included) wider than the
  // column leaves them, 2 pixels in as the view draws a cell.
  static std::vector<std::string> CutTexts(QTableView* grid, int c) {
    std::vector<std::string> cut;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      const QModelIndex cell = grid->model()->index(r, c);
      const QString text = cell.data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      const QVariant font = cell.data(Qt::FontRole);
      const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid->font());
      if (const int wide = metrics.horizontalAdvance(text); wide + 4 > grid->columnWidth(c))
        cut.push_back(text.toStdString() + " (" + std::to_string(wide) + " px in " +
                      std::to_string(grid->columnWidth(c)) + ")");
    }
    return cut;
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

// The columns widened for a date, a shop with its code, an ISBN (with its
// hyphens, as a person types it) and a JAN, reached by the scroll bar after
// a click in each grid (the main form's list and the holdings list): their
// texts show whole.
TEST_F(QtHoldingsDialogTest, TheFarRightColumnsShowTheirTextsWholeWhereAPersonScrolls) {
  data.Bib(2002, u"00,002002,$T1北の空,$A1大森,$P北書房,$p2019,$b913,$z19cm,$i9784091234567,$j1920093015008,$$");
  steps = {
      [&] { return MainGrid() != nullptr; },
      [&] { return PostClick(testkit::QtWindow("TMainForm")->findChild<QPushButton*>("Bselect")), true; },
      [&] { return !form->SGdata.Cell(1, 1).empty(); },
      [&] { return ClickCell(MainGrid(), 1, 2), true; },
      [&] {
        QTableView* grid = MainGrid();
        for (int c : {15, 16, 20}) {
          SCOPED_TRACE(c);
          EXPECT_TRUE(ScrollRightTo(grid, c));
          EXPECT_EQ(CutTexts(grid, c), std::vector<std::string>{});
        }
        return Shoot("right", form);
      },
  };
  const std::vector<Step> toDialog = ToTheDialogWith2001To2004();
  steps.insert(steps.end(), toDialog.begin(), toDialog.end());
  steps.insert(steps.end(), {
      [&] { return ClickCell(In<QTableView>("SGdata"), 1, 2), true; },
      [&] {
        QTableView* grid = In<QTableView>("SGdata");
        for (int c : {27, 28, 34}) {
          SCOPED_TRACE(c);
          EXPECT_TRUE(ScrollRightTo(grid, c));
          EXPECT_EQ(CutTexts(grid, c), std::vector<std::string>{});
          if (c == 28) Shoot("list-isbn");
        }
        return Shoot("list-shop");
      },
      [&] { return dialog->N2->UserClick(), true; },
      [&] { return !dialog->Visible(); },
  });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  EXPECT_EQ(dialog->SGdata.Cell(27, 2), u"9784091234567");
  EXPECT_EQ(dialog->SGdata.Cell(28, 2), u"1920093015008");
  EXPECT_EQ(dialog->SGdata.Cell(34, 1), u"5:駅前書店");
}

// A librarian in the catalogue's list reaches the far-right columns by the
// keyboard: Right scrolls one column a stroke, End to the far right and
// Home back to the far left, the selected row staying; Ctrl+End and
// Ctrl+Home select the last and the first row. Each key goes where the
// keyboard focus is.
TEST_F(QtHoldingsDialogTest, RowSelectGridsScrollSidewaysByTheKeysWhereTheFocusIs) {
  data.Bib(2002, u"00,002002,$T1北の空,$A1大森,$P北書房,$p2019,$b913,$z19cm,$i9784091234567,$j1920093015008,$$");
  const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    QCoreApplication::processEvents();
  };
  const auto whole = [](QTableView* grid, int c) {
    const int x = grid->columnViewportPosition(c);
    return x >= 0 && x + grid->columnWidth(c) <= grid->viewport()->width();
  };
  const auto firstShown = [](QTableView* grid) { return grid->columnAt(0); };
  const auto sideways = [&](QTableView* grid, ui::StringGrid& model, int row) {
    ASSERT_EQ(QApplication::focusWidget(), grid);
    const int last = grid->model()->columnCount() - 1;
    ASSERT_FALSE(whole(grid, last));
    key(Qt::Key_Right);
    EXPECT_EQ(firstShown(grid), 1);
    EXPECT_EQ(model.LeftCol(), 1);
    key(Qt::Key_Left);
    EXPECT_EQ(firstShown(grid), 0);
    // Right, one column a stroke, until the last column shows whole (at
    // the bar's end, flush with the right edge).
    QScrollBar* bar = grid->horizontalScrollBar();
    int strokes = 0;
    for (; strokes < last && !whole(grid, last); ++strokes) {
      const int before = bar->value();
      key(Qt::Key_Right);
      EXPECT_EQ(bar->value(), before + 1);
      EXPECT_EQ(model.LeftCol(), before + 1);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(whole(grid, last)) << "after " << strokes << " strokes of Right";
    key(Qt::Key_Home);
    EXPECT_EQ(firstShown(grid), 0);
    EXPECT_TRUE(whole(grid, 0));
    key(Qt::Key_End);
    EXPECT_TRUE(whole(grid, last));
    EXPECT_EQ(CutTexts(grid, last), std::vector<std::string>{});
    // The row a person chose stays chosen through all of it.
    EXPECT_EQ(model.Row(), row);
    EXPECT_EQ(grid->currentIndex().row(), row);
  };
  steps = {
      [&] { return MainGrid() != nullptr; },
      [&] { return PostClick(testkit::QtWindow("TMainForm")->findChild<QPushButton*>("Bselect")), true; },
      [&] { return !form->SGdata.Cell(1, 1).empty(); },
      [&] { return ClickCell(MainGrid(), 2, 1), true; },
      [&] { return QApplication::focusWidget() == MainGrid() && form->SGdata.Row() == 2; },
      [&] {
        sideways(MainGrid(), form->SGdata, 2);
        Shoot("keys-end", form);
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(form->SGdata.Row(), form->SGdata.RowCount() - 1);
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(form->SGdata.Row(), 1);
        EXPECT_EQ(MainGrid()->currentIndex().row(), 1);
        key(Qt::Key_Home);
        return Shoot("keys-home", form);
      },
  };
  const std::vector<Step> toDialog = ToTheDialogWith2001To2004();
  steps.insert(steps.end(), toDialog.begin(), toDialog.end());
  steps.insert(steps.end(), {
      [&] { return ClickCell(In<QTableView>("SGdata"), 2, 1), true; },
      [&] { return FocusName() == "SGdata" && dialog->SGdata.Row() == 2; },
      [&] {
        sideways(In<QTableView>("SGdata"), dialog->SGdata, 2);
        // The ISBN column comes into view on the way to the far right.
        return Shoot("keys-end");
      },
      [&] { return dialog->N2->UserClick(), true; },
      [&] { return !dialog->Visible(); },
  });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
}

// The drive refuses the new-arrivals file (read-only, full) when a person
// saves an edit in the Qt view: from the catalogue's menu bar to the
// holdings list and by its menu to the new-arrivals dialog, a click on the
// duplicates' removal and on 保存, all by the mouse. The box that comes up
// says the save failed and why, whole, and a key where the focus is closes
// it; the edit stays to be saved again, the file as it was, no lock left
// (exclusive control on).
struct NewArrivalsRefusal {
  const char* name;
  int err;
  Qt::Key close;
};

class QtNewArrivalsRefusal : public QtHoldingsDialogTest, public ::testing::WithParamInterface<NewArrivalsRefusal> {
 protected:
  static constexpr std::u16string_view kArrivals = u"D:\\BXDAT\\新着41.bxi";
  static constexpr std::u16string_view kLock = u"D:\\BXGYO\\HAITA41\\新着41_H.txt";
  QtNewArrivalsRefusal() : QtHoldingsDialogTest(false, {u"3,1,5,"}) {}
  ~QtNewArrivalsRefusal() override { fs::SetWriteFault(0, ""); }
  static std::string Arrivals(std::initializer_list<int32_t> numbers) {
    std::vector<runtime::NewArrivalEntry> entries(numbers.size());
    for (size_t i = 0; i < entries.size(); ++i) entries[i].registrationNumber = numbers.begin()[i];
    return runtime::EncodeNewArrivals(entries);
  }
  TNbookDialog& Nbook() { return static_cast<TNbookDialog&>(*p.app->FindForm(u"TNbookDialog")); }
  static QPushButton* NbookButton(const char* name) {
    QWidget* w = testkit::QtWindow("TNbookDialog");
    return w && w->isVisible() ? w->findChild<QPushButton*>(name) : nullptr;
  }
  // A click on the title `title` of the menu bar of the shown window `window`.
  static bool ClickMenuTitle(const char* window, std::u16string_view title) {
    QWidget* w = testkit::QtWindow(window);
    QMenuBar* bar = w && w->isVisible() ? w->findChild<QMenuBar*>() : nullptr;
    if (!bar) return false;
    for (QAction* a : bar->actions()) {
      if (a->text() != QString::fromStdU16String(std::u16string(title))) continue;
      const QPoint at = bar->actionGeometry(a).center();
      QTimer::singleShot(0, bar, [bar, at] { QTest::mouseClick(bar, Qt::LeftButton, {}, at); });
      return true;
    }
    return false;
  }
  // A click on the item `text` of the menu that has popped up.
  static bool ClickPoppedItem(std::u16string_view text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    for (QAction* a : menu->actions()) {
      if (a->text() != QString::fromStdU16String(std::u16string(text))) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return true;
    }
    return false;
  }
};

TEST_P(QtNewArrivalsRefusal, APersonsSaveIsToldWithTheDrivesReasonAndTheEditStays) {
  const NewArrivalsRefusal c = GetParam();
  const std::string arrivals = Arrivals({2001, 2002, 2001});
  p.drive.WriteBytes(kArrivals, arrivals);
  std::vector<std::string> shown;
  std::string cut = "no box";
  testkit::QtBoxKeyCloser closer(shown, c.close, [&](QMessageBox& box) {
    cut = testkit::QtBoxTextCut(box);
    testkit::QtPicture(box, std::string("bx41siryou-TNbookDialog-refused-") + c.name);
  });
  bool keptAfter = false, lockAfter = true;
  steps = {
      [&] { return ClickMenuTitle("TMainForm", u"蔵書資料"); },
      [&] { return Window() != nullptr; },
      [&] { return ClickMenuTitle("TSiryouDialog", u"抽出"); },
      [&] { return ClickPoppedItem(u"新着図書編集"); },
      [&] { return NbookButton("BdelDupri") && Nbook().Lnbooknum.Caption() == u"3"; },
      [&] { return PostClick(NbookButton("BdelDupri")), true; },
      [&] { return NbookButton("Bsavenbook")->isEnabled() && Nbook().Lnbooknum.Caption() == u"2"; },
      [&] {
        fs::SetWriteFault(c.err, "新着41.bxi");
        return PostClick(NbookButton("Bsavenbook")), true;
      },
      // Steps wait while a box is up: this one comes true once it is closed.
      [&] { return !shown.empty(); },
      [&] {
        fs::SetWriteFault(0, "");
        keptAfter = NbookButton("Bsavenbook")->isEnabled() && Nbook().Lnbooknum.Caption() == u"2";
        lockAfter = p.drive.Exists(kLock);
        return Shoot("refused", &Nbook());
      },
      [&] { return PostClick(NbookButton("BBclose")), true; },
      [&] { return !Nbook().Visible(); },
      [&] { return dialog->N2->UserClick(), true; },
      [&] { return !dialog->Visible(); },
  };
  // A step that never comes true ends the dialogs, so the wait ends and
  // says where it stopped instead of hanging in their loops.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (at < steps.size()) testkit::EndModals(*p.app, false);
  });
  guard.start(25000);
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  EXPECT_EQ(shown, std::vector<std::string>{text::ToUtf8(std::u16string(kNewArrivalNotSaved) + u"\n" + fs::RefusalText(c.err))});
  EXPECT_EQ(cut, "");
  EXPECT_TRUE(keptAfter) << "the edit is kept, to be saved again";
  EXPECT_FALSE(lockAfter) << "the lock is let go with the box";
  EXPECT_TRUE(testkit::BytesEqual(arrivals, p.drive.ReadBytes(kArrivals)));
  EXPECT_FALSE(p.drive.Exists(kLock));
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyAndFull, QtNewArrivalsRefusal,
                         ::testing::Values(NewArrivalsRefusal{"read-only", EROFS, Qt::Key_Return},
                                           NewArrivalsRefusal{"full", ENOSPC, Qt::Key_Escape}),
                         [](const auto& info) { return info.param.err == EROFS ? "ReadOnly" : "Full"; });

class QtOfficePrint : public QtHoldingsDialogTest {
 protected:
  QtOfficePrint() : QtHoldingsDialogTest(true) {}
  ~QtOfficePrint() override { proc::SetChildVariable("BX41_OPENER", std::nullopt); }
  std::filesystem::path Host(std::u16string_view win) const { return p.drive.Host(win); }
  int Starts() const { return office ? office->Starts() : 0; }
  static bool Hourglass() {
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }
  // The opener stands in for the office: it notes its start and runs until
  // the test lets it go (a file "go"). The catalogue's template is there.
  bool OfficeStandIn() {
    office.emplace(p.drive.Root());
    return fs::WriteFile(form->Lsyspath.Caption() + u"\\BX4fpmoku.ods", "PK") == 0;
  }
  // A person's 抽出実行, then 印刷 with OK in the notice box, until the
  // office stand-in has started with the hourglass shown.
  std::vector<Step> UntilTheOfficeStarts() {
    return {
        [this] { return MainButton("Bselect") && (PostClick(MainButton("Bselect")), true); },
        [this] { return !form->SGdata.Cell(1, 1).empty(); },
        [this] { return PostClick(MainButton("Bprint")), true; },
        [this] { return Starts() == 1 && Hourglass(); },
    };
  }
  // A button of the catalogue's main window, once it is shown.
  static QPushButton* MainButton(const char* name) {
    QWidget* w = testkit::QtWindow("TMainForm");
    return w ? w->findChild<QPushButton*>(name) : nullptr;
  }

  std::optional<testkit::OfficeStandIn> office;
};

// 印刷 with the office suite still starting: the hourglass from the
// person's OK until the office's window is there (its macro's mark), and a
// second click on 印刷 meanwhile starts nothing.
TEST_F(QtOfficePrint, ThePrintShowsTheHourglassUntilTheOfficeIsThereAndASecondClickWaits) {
  const std::filesystem::path root = p.drive.Root();
  ASSERT_TRUE(OfficeStandIn());
  std::filesystem::create_directories(Host(u"C:\\BX4FPTMP"));
  std::vector<std::string> shown;
  testkit::QtBoxAnswerer answerer(shown);
  steps = UntilTheOfficeStarts();
  steps.insert(steps.end(), {
      [&] {
        EXPECT_EQ(shown.size(), 1u) << "the note before the office starts";
        // The second click is handled here and now, inside the first print.
        QTest::mouseClick(MainButton("Bprint"), Qt::LeftButton);
        EXPECT_EQ(shown.size(), 1u) << "no second print";
        EXPECT_EQ(Starts(), 1);
        EXPECT_TRUE(Hourglass());
        return true;
      },
      [&] { return std::ofstream(Host(u"C:\\BX4FPTMP\\BX4fpmoku.opened")).good(); },
      [&] { return !Hourglass(); },
  });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  std::ofstream(root / "go").close();
  EXPECT_EQ(Starts(), 1);
  EXPECT_EQ(shown.size(), 1u) << "no failure told";
}

// An office whose macros are blocked never marks the print shown, and the
// office it started runs on: a while after it has the print's document,
// the hourglass ends and the person's next 印刷 (Enter on the button that
// has the keyboard) starts the next print, not after the whole wait.
TEST_F(QtOfficePrint, OnceTheOfficeHasTheDocumentTheNextPrintStartsThoughItsMacroNeverRuns) {
  ASSERT_TRUE(OfficeStandIn());
  std::vector<std::string> shown;
  testkit::QtBoxAnswerer answerer(shown);
  steps = UntilTheOfficeStarts();
  steps.insert(steps.end(), {
      // Still starting: the next click waits (the view hands it on from
      // the loop, so it is seen at the next step).
      [&] { return QTest::mouseClick(MainButton("Bprint"), Qt::LeftButton), true; },
      [&] {
        EXPECT_EQ(Starts(), 1);
        EXPECT_TRUE(Hourglass());
        return office->OpenTheDocument(), true;
      },
      [&] { return !Hourglass(); },
      // The person comes back to the catalogue's window.
      [&] { return testkit::QtWindow("TMainForm")->activateWindow(), true; },
      [&] { return QApplication::focusWidget() != nullptr; },
      [&] {
        EXPECT_EQ(office->Ended(), 0) << "the office runs on";
        EXPECT_FALSE(p.drive.Exists(u"C:\\BX4FPTMP\\BX4fpmoku.opened"));
        EXPECT_EQ(FocusName(), "Bprint");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return true;
      },
      [&] { return Starts() == 2; },
  });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); }))
      << "stopped at step " << at << ", starts " << Starts() << ", boxes " << shown.size();
  // The second print's wait ends the same way.
  EXPECT_TRUE(testkit::WaitForQt([&] { return !Hourglass(); }));
  EXPECT_EQ(office->Ended(), 0) << "both prints' office still up";
  // Each print's note, and for each the word that the office never read
  // its data (its macros blocked); no failure to open.
  EXPECT_EQ(shown.size(), 4u) << "the note of each print and that its data was not read";
  Shoot("second-print", form);
  office->LetGo();
}

// A log-out while the office suite still starts: the hourglass ends at once
// (the program's close waits for the print's handler), not after the whole
// wait for the office's window.
TEST_F(QtOfficePrint, ALogOutWhileTheOfficeStartsEndsTheWaitAtOnce) {
  const std::filesystem::path root = p.drive.Root();
  ASSERT_TRUE(OfficeStandIn());
  std::vector<std::string> shown;
  testkit::QtBoxAnswerer answerer(shown);
  steps = UntilTheOfficeStarts();
  steps.insert(steps.end(), {
      [&] { return p.app->RequestSystemClose(), true; },
      [&] { return !Hourglass(); },
  });
  // Within the bound of the wait (thirty seconds), a third of the office's.
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  std::ofstream(root / "go").close();
  EXPECT_EQ(Starts(), 1);
  EXPECT_TRUE(testkit::WaitForQt([&] { return p.app->Terminated(); })) << "the program's close after the print's";
}

}  // namespace
}  // namespace catalogue::siryou
