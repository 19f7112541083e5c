// Long lists under the Qt view (offscreen): a whole new list of ten thousand
// rows is one reset of a lazy model with no widget per row, the view scrolls
// to its last row, and a person's clicks, keys and ticks still reach the
// form model as on a short list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "testkit/qt_view.h"

namespace {

constexpr int kRows = 10000;

// Pads the number to five digits, so sorting by text gives the same order as sorting by number:
// RowText("題 ", 42) is "題 00042". Without the zeros "題 10" would sort ahead of "題 9", and the
// sorted case below could not expect 09999 last.
std::u16string RowText(const char* prefix, int i) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", i);
  return text::FromUtf8(std::string(prefix) + digits);
}

// Always kRows rows, numbered 0 to 9999. Backwards, the first is 09999 and the last 00000, which
// gives a sorted list real work to do.
std::vector<std::u16string> Rows(const char* prefix, bool backwards = false) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back(RowText(prefix, backwards ? kRows - 1 - i : i));
  return rows;
}

// Each handler writes its control's name and the index it reads back at that moment into one
// shared log. The tests compare whole logs, so an event too many, one missing or one out of order
// fails them, as does an index not yet updated when the handler runs.
class TLongListForm : public ui::Form {
 public:
  explicit TLongListForm(ui::Application& app) : ui::Form(app, u"TLongListForm") {
    SetBounds(0, 0, 820, 560);
    LBhits.SetBounds(8, 8, 300, 200);
    LBmarks.SetBounds(320, 8, 200, 200);
    LBmarks.SetMultiSelect(true);
    LBmarks.SetSorted(true);
    CLBtags.SetBounds(530, 8, 200, 200);
    SGrows.SetBounds(8, 220, 400, 200);
    SGrows.SetColCount(3);
    SGrows.SetRowCount(1);
    CBkind.SetBounds(420, 220, 200, 24);
    CBkind.SetStyle(ui::ComboStyle::kDropDownList);
    CBword.SetBounds(420, 260, 200, 24);
    LBhits.OnClick = [this] { Log("click LBhits " + std::to_string(LBhits.ItemIndex())); };
    LBmarks.OnClick = [this] { Log("click LBmarks " + std::to_string(LBmarks.ItemIndex())); };
    // Only ticks are logged for this list; a plain click on one of its rows leaves no entry.
    CLBtags.OnClickCheck = [this] { Log("check CLBtags " + std::to_string(CLBtags.ItemIndex())); };
    CBkind.OnChange = [this] { Log("change CBkind " + std::to_string(CBkind.ItemIndex())); };
    LBhits.OnDblClick = [this] { Log("dblclick LBhits " + std::to_string(LBhits.ItemIndex())); };
    // Column first, then row: "click SGrows 1,2" is the cell in column 1 of row 2, the reverse of
    // the order the Qt model's index(row, column) takes.
    SGrows.OnClick = [this] { Log("click SGrows " + std::to_string(SGrows.Col()) + "," + std::to_string(SGrows.Row())); };
  }
  void Log(std::string e) { seen.push_back(std::move(e)); }

  ui::ListBox LBhits{this, u"LBhits"};
  ui::ListBox LBmarks{this, u"LBmarks"};
  ui::CheckListBox CLBtags{this, u"CLBtags"};
  ui::StringGrid SGrows{this, u"SGrows"};
  ui::ComboBox CBkind{this, u"CBkind"};
  ui::ComboBox CBword{this, u"CBword"};
  std::vector<std::string> seen;
};

// The Qt widgets are looked up by their controls' names under the form's window, so the form has
// to be shown before top is set. The tests then act on either side, the form's controls or the Qt
// views, and check the other.
class QtListTest : public ::testing::Test {
 protected:
  QtListTest() : app(testkit::MakeQtApplication()) {
    form = &app->CreateForm<TLongListForm>();
    form->Show();
    top = testkit::QtWindow("TLongListForm");
  }
  // A missing widget is reported here but the test runs on, so callers assert on the result before
  // they use it.
  template <typename W>
  W* Find(const char* name) {
    W* w = top ? top->findChild<W*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Read from the model, not the screen, so the row need not be scrolled into view.
  static QString Text(QAbstractItemView* v, int row, int col = 0) {
    return v->model()->index(row, col).data().toString();
  }
  // The row drawn at the bottom of the view, once it is laid out.
  static int BottomRow(QAbstractItemView* v) {
    // Probes a point 4 pixels in from the left and bottom edges of the viewport. With no row under
    // that point the result is -1.
    return v->indexAt(QPoint(4, v->viewport()->height() - 4)).row();
  }
  // The whole cell must lie inside the viewport; one cut off at an edge does not count as shown.
  static bool Shows(QAbstractItemView* v, int row, int col = 0) {
    QRect r = v->visualRect(v->model()->index(row, col));
    return r.isValid() && v->viewport()->rect().contains(r);
  }
  // The scroll range is known only once the rows are laid out, hence the wait for a maximum above
  // zero. A list short enough to fit never gets one and fails here. The assertion leaves only this
  // helper, so the calling test still goes on.
  static void ScrollToEnd(QAbstractItemView* v) {
    ASSERT_TRUE(testkit::WaitForQt([v] { return v->verticalScrollBar()->maximum() > 0; }));
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
  }
  // The row must already be in view: the click goes to the place where its first column is drawn,
  // so scroll before calling this for a far row.
  static void ClickRow(QAbstractItemView* v, int row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(v->model()->index(row, 0)).center());
  }

  std::unique_ptr<ui::Application> app;
  TLongListForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtListTest, TenThousandRowsInOneChangeAreOneResetAndNoWidgetPerRow) {
  // One way of filling the list, with the texts expected in its first and last rows afterwards.
  struct Case {
    const char* name;
    bool sorted;
    std::function<void(ui::ListBox&)> fill;
    QString first, last;
  };
  const Case cases[] = {
      {"a whole list", false, [](ui::ListBox& l) { l.SetItems(Rows("書名 ")); }, "書名 00000", "書名 09999"},
      {"adds inside an update", false,
       [](ui::ListBox& l) {
         // Clearing and ten thousand adds inside one update must reach the view as a single reset
         // when the update ends.
         l.BeginUpdate();
         l.ClearItems();
         for (auto& row : Rows("題 ")) l.AddItem(row);
         l.EndUpdate();
       },
       "題 00000", "題 09999"},
      {"a sorted list sorts the whole list once", true, [](ui::ListBox& l) { l.SetItems(Rows("巻 ", true)); },
       "巻 00000", "巻 09999"},
  };
  auto* list = Find<QListView>("LBhits");
  ASSERT_NE(list, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->LBhits.SetSorted(c.sorted);
    // Every case starts from a one-row list, so the rows left by the case before cannot pass for
    // this one's.
    form->LBhits.SetItems(std::vector<std::u16string>{u"前"});
    QCoreApplication::processEvents();
    // The view has child widgets of its own, such as its viewport, so the count before the fill is
    // the baseline, not zero.
    const qsizetype widgets = list->findChildren<QWidget*>().size();
    // The spies are set up after the one-row list is in place, so its signals are not counted with
    // those of the fill.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list->model(), &QAbstractItemModel::rowsInserted);
    c.fill(form->LBhits);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_EQ(list->model()->rowCount(), kRows);
    EXPECT_EQ(Text(list, 0), c.first);
    EXPECT_EQ(Text(list, kRows - 1), c.last);

    ScrollToEnd(list);
    EXPECT_EQ(BottomRow(list), kRows - 1);
    EXPECT_TRUE(Shows(list, kRows - 1));
    list->grab();  // drawn: the rows shown are painted, still no widget of their own
    EXPECT_EQ(list->findChildren<QWidget*>().size(), widgets);
    EXPECT_EQ(list->indexWidget(list->model()->index(kRows - 1, 0)), nullptr);
  }
}

// Starts at the last row and moves by click, Up, Home and End, so the chosen index goes 9999,
// 9998, 0, 9999. Each step must log one click, the keys just like the mouse.
TEST_F(QtListTest, ClicksAndKeysOnALongListChooseAndFireAsBefore) {
  auto* list = Find<QListView>("LBhits");
  ASSERT_NE(list, nullptr);
  form->LBhits.SetItems(Rows("書名 "));
  ScrollToEnd(list);
  EXPECT_TRUE(form->seen.empty());  // the focus the shown form gave it chose nothing
  ClickRow(list, kRows - 1);
  EXPECT_EQ(form->LBhits.ItemIndex(), kRows - 1);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(form->LBhits.ItemIndex(), kRows - 2);
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(form->LBhits.ItemIndex(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Shows(list, 0));
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(form->LBhits.ItemIndex(), kRows - 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Shows(list, kRows - 1));
  EXPECT_EQ(form->seen, (std::vector<std::string>{"click LBhits 9999", "click LBhits 9998", "click LBhits 0",
                                                  "click LBhits 9999"}));
  EXPECT_EQ(list->currentIndex().row(), kRows - 1);

  // Code's new text for the chosen item: the row shows it, the choice stays.
  EXPECT_EQ(form->LBhits.SetItem(kRows - 1, u"最後"), kRows - 1);
  EXPECT_EQ(Text(list, kRows - 1), "最後");
  EXPECT_EQ(list->currentIndex().row(), kRows - 1);
}

// A person clicking the chosen row again means it again (a hit opened a
// second time), as a script's choice of it does; a double click is one click
// and the double click.
TEST_F(QtListTest, AClickOnTheChosenRowOrCellFiresItsClickAgain) {
  auto* list = Find<QListView>("LBhits");
  auto* table = Find<QTableView>("SGrows");
  ASSERT_TRUE(list && table);
  form->LBhits.SetItems(std::vector<std::u16string>{u"一", u"二", u"三"});
  ClickRow(list, 1);
  ClickRow(list, 1);
  ClickRow(list, 2);  // a double click's first click
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  EXPECT_EQ(form->seen, (std::vector<std::string>{"click LBhits 1", "click LBhits 1", "click LBhits 2",
                                                  "dblclick LBhits 2"}));
  form->seen.clear();
  form->SGrows.SetRowCount(3);
  // The grid had one row until now; the new rows must be laid out before the place of cell (2, 1)
  // is read.
  QCoreApplication::processEvents();
  const QPoint cell = table->visualRect(table->model()->index(2, 1)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(form->seen, (std::vector<std::string>{"click SGrows 1,2", "click SGrows 1,2"}));
}

TEST_F(QtListTest, AMultiSelectionAndTicksKeepWorkingOnLongLists) {
  auto* marks = Find<QListView>("LBmarks");
  auto* tags = Find<QListView>("CLBtags");
  ASSERT_TRUE(marks && tags);
  form->LBmarks.SetItems(Rows("行 "));
  ScrollToEnd(marks);
  ClickRow(marks, kRows - 1);
  // Control adds row 9997 to the selection and makes it the current item. The selected indexes
  // come back in ascending order, not in the order of the clicks.
  ClickRow(marks, kRows - 3, Qt::ControlModifier);
  EXPECT_EQ(form->LBmarks.SelectedIndexes(), (std::vector<int>{kRows - 3, kRows - 1}));
  EXPECT_EQ(form->LBmarks.ItemIndex(), kRows - 3);
  ASSERT_GE(form->seen.size(), 2u);
  EXPECT_EQ(form->seen.back(), "click LBmarks 9997");

  // A selected item renamed in the sorted list moves to the top, selected
  // in the view as in the model.
  form->seen.clear();
  // "行 0" is a prefix of "行 00000" and so sorts before it: the item goes from 9999 to 0, the index
  // returned. The rows between move down by one, which takes the other selected item from 9997 to
  // 9998, kRows - 2.
  EXPECT_EQ(form->LBmarks.SetItem(kRows - 1, u"行 0"), 0);
  EXPECT_EQ(form->LBmarks.SelectedIndexes(), (std::vector<int>{0, kRows - 2}));
  EXPECT_EQ(Text(marks, 0), "行 0");
  QItemSelectionModel* sel = marks->selectionModel();
  EXPECT_TRUE(sel->isSelected(marks->model()->index(0, 0)));
  EXPECT_TRUE(sel->isSelected(marks->model()->index(kRows - 2, 0)));
  EXPECT_EQ(sel->selectedIndexes().size(), 2);
  // The current row follows its item to the new place instead of staying at 9997.
  EXPECT_EQ(sel->currentIndex().row(), kRows - 2);
  EXPECT_TRUE(form->seen.empty());  // code's change fires nothing

  // The last item's check mark, then Space on it again.
  form->CLBtags.SetItems(Rows("札 "));
  ScrollToEnd(tags);
  QRect r = tags->visualRect(tags->model()->index(kRows - 1, 0));
  // The click has to land on the check box itself, so its middle is worked out from the style's
  // measures. With a margin of 3 and a box 16 wide it is 11 pixels from the row's left edge.
  int box = tags->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tags);
  int margin = tags->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tags) + 1;
  QTest::mouseClick(tags->viewport(), Qt::LeftButton, {}, QPoint(r.left() + margin + box / 2, r.center().y()));
  EXPECT_TRUE(form->CLBtags.Checked(kRows - 1));
  EXPECT_EQ(tags->model()->index(kRows - 1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Space acts on the current row, which the click before has just set, and takes the tick off
  // again.
  QTest::keyClick(tags, Qt::Key_Space);
  EXPECT_FALSE(form->CLBtags.Checked(kRows - 1));
  EXPECT_EQ(form->seen, (std::vector<std::string>{"check CLBtags 9999", "check CLBtags 9999"}));
}

TEST_F(QtListTest, TheGridsBatchedFillIsOneResetOfItsTableModel) {
  auto* table = Find<QTableView>("SGrows");
  ASSERT_NE(table, nullptr);
  QCoreApplication::processEvents();
  const qsizetype widgets = table->findChildren<QWidget*>().size();
  QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserts(table->model(), &QAbstractItemModel::rowsInserted);
  // Cell writes inside the update must not be announced one by one either; the reset alone covers
  // them.
  QSignalSpy changes(table->model(), &QAbstractItemModel::dataChanged);
  ui::StringGrid& g = form->SGrows;
  g.BeginUpdate();
  // One row more than the data, because the fill leaves row 0 alone: item i goes to row i + 1, so
  // the last, 9999, is in row 10000.
  g.SetRowCount(kRows + 1);
  for (int i = 0; i < kRows; ++i) g.SetRowCells(i + 1, {text::FromUtf8(std::to_string(i)), RowText("書名 ", i), u"著者"});
  g.EndUpdate();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(inserts.count(), 0);
  EXPECT_EQ(changes.count(), 0);
  ASSERT_EQ(table->model()->rowCount(), kRows + 1);
  ScrollToEnd(table);
  EXPECT_EQ(BottomRow(table), kRows);
  EXPECT_TRUE(Shows(table, kRows, 1));
  EXPECT_EQ(Text(table, kRows, 1), "書名 09999");
  table->grab();
  EXPECT_EQ(table->findChildren<QWidget*>().size(), widgets);
}

TEST_F(QtListTest, CombosTakeALongListAtOnceAndTheirListIsTheModels) {
  auto* kind = Find<QComboBox>("CBkind");
  auto* word = Find<QComboBox>("CBword");
  ASSERT_TRUE(kind && word);
  // The spies watch the model the combo has now, so the fill must reset that same model; putting
  // another in its place would leave the count at zero.
  QSignalSpy resets(kind->model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserts(kind->model(), &QAbstractItemModel::rowsInserted);
  form->CBkind.SetItems(Rows("種 "));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(inserts.count(), 0);
  ASSERT_EQ(kind->count(), kRows);
  EXPECT_EQ(kind->itemText(kRows - 1), "種 09999");
  kind->setFocus();
  // The keys go to the closed box: End chooses 9999 and Up 9998, and each fires its own change.
  QTest::keyClick(kind, Qt::Key_End);
  QTest::keyClick(kind, Qt::Key_Up);
  EXPECT_EQ(form->CBkind.ItemIndex(), kRows - 2);
  EXPECT_EQ(form->CBkind.Text(), u"種 09998");
  EXPECT_EQ(form->seen, (std::vector<std::string>{"change CBkind 9999", "change CBkind 9998"}));
  // Code renames the chosen item: the closed box shows the new text.
  EXPECT_EQ(form->CBkind.SetItem(kRows - 2, u"別"), kRows - 2);
  EXPECT_EQ(kind->currentText(), "別");

  // Enter in an editable combo's edit adds nothing to its list: the list is
  // the model's.
  form->CBword.SetItems(std::vector<std::u16string>{u"甲", u"乙"});
  ASSERT_NE(word->lineEdit(), nullptr);
  word->setFocus();
  QTest::keyClicks(word->lineEdit(), "abc");
  QTest::keyClick(word->lineEdit(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->CBword.Text(), u"abc");
  // Qt's editable combo by default inserts the typed text on Enter, which would make three rows.
  // Both the form's count and the widget's must stay at two, while the typed text remains in the
  // edit.
  EXPECT_EQ(form->CBword.Count(), 2);
  EXPECT_EQ(word->count(), 2);
  EXPECT_EQ(word->lineEdit()->text(), "abc");
}

}  // namespace
