// Per-item state of lists follows its items; views are told what changed,
// one item or one size at a time, and once for a bulk change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace {

class TListForm : public ui::Form {
 public:
  explicit TListForm(ui::Application& app) : ui::Form(app, u"TListForm") {}
  ui::CheckListBox CLBitems{this, u"CLBitems"};
  ui::ListBox LBitems{this, u"LBitems"};
  ui::StringGrid SGcells{this, u"SGcells"};
};

std::string Checks(const ui::CheckListBox& l) {
  std::string s;
  for (int i = 0; i < l.Count(); ++i) s += l.Checked(i) ? 'T' : 'F';
  return s;
}

std::string Texts(const ui::ItemsControl& l) {
  std::string s;
  for (int i = 0; i < l.Count(); ++i) s += static_cast<char>(l.Item(i)[0]);
  return s;
}

std::string Selection(const ui::ListBox& l) {
  std::string s;
  for (int i : l.SelectedIndexes()) s += std::to_string(i);
  return s;
}

// What a view was told, in order.
struct Recorder : ui::ControlObserver {
  void Changed(ui::Control&, ui::Aspect a) override { seen.push_back("all/" + std::to_string(static_cast<int>(a))); }
  void ItemChanged(ui::Control&, ui::ItemChange c, int index, int other) override {
    seen.push_back("item " + std::to_string(static_cast<int>(c)) + " " + std::to_string(index) +
                   (other >= 0 ? ">" + std::to_string(other) : ""));
  }
  void GridResized(ui::Control&, int cols, int rows) override {
    seen.push_back("resized from " + std::to_string(cols) + "x" + std::to_string(rows));
  }
  void SizeChanged(ui::Control&, bool isColumn, int index) override {
    seen.push_back(std::string(isColumn ? "col " : "row ") + std::to_string(index));
  }
  std::vector<std::string> seen;
};

class ItemsTest : public ::testing::Test {
 protected:
  ItemsTest() : form(app.CreateForm<TListForm>()) {
    form.CLBitems.SetItems(std::vector<std::u16string>{u"a", u"c", u"e"});
    form.CLBitems.SetChecked(1, true);  // F T F
  }
  ui::Application app;
  TListForm& form;
};

TEST_F(ItemsTest, ChecksMoveWithTheirItems) {
  struct Case {
    const char* name;
    std::function<void(ui::CheckListBox&)> change;
    std::string texts, checks;
  };
  const Case cases[] = {
      {"delete the first", [](ui::CheckListBox& l) { l.DeleteItem(0); }, "ce", "TF"},
      {"delete the checked", [](ui::CheckListBox& l) { l.DeleteItem(1); }, "ae", "FF"},
      {"insert at 1", [](ui::CheckListBox& l) { l.InsertItem(1, u"b"); }, "abce", "FFTF"},
      {"insert at the end", [](ui::CheckListBox& l) { l.InsertItem(3, u"z"); }, "acez", "FTFF"},
      {"add to the end", [](ui::CheckListBox& l) { l.AddItem(u"z"); }, "acez", "FTFF"},
      {"sorted add before the checked",
       [](ui::CheckListBox& l) {
         l.SetSorted(true);
         l.AddItem(u"b");
         l.AddItem(u"0");
       },
       "0abce", "FFFTF"},
      {"exchange", [](ui::CheckListBox& l) { l.Exchange(0, 1); }, "cae", "TFF"},
      {"move down", [](ui::CheckListBox& l) { l.Move(1, 2); }, "aec", "FFT"},
      {"move up", [](ui::CheckListBox& l) { l.Move(2, 0); }, "eac", "FFT"},
      {"a sorted list refuses a move", [](ui::CheckListBox& l) {
         l.SetSorted(true);
         l.Move(0, 2);
       }, "ace", "FTF"},
      {"new items clear the checks", [](ui::CheckListBox& l) { l.SetItems(std::vector<std::u16string>{u"x", u"y"}); },
       "xy", "FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::CheckListBox& l = form.CLBitems;
    l.SetSorted(false);
    l.SetItems(std::vector<std::u16string>{u"a", u"c", u"e"});
    l.SetChecked(1, true);
    c.change(l);
    EXPECT_EQ(Texts(l), c.texts);
    EXPECT_EQ(Checks(l), c.checks);
  }
}

// SetItem replaces one text: the item keeps its check and the choice, a
// sorted list moves it to where its new text sorts, the view hears once.
TEST_F(ItemsTest, SetItemKeepsTheItemsStateAndASortedListsOrder) {
  struct Case {
    const char* name;
    bool sorted;
    std::vector<std::u16string> items;
    int chosen, index;
    std::u16string text;
    int result;
    std::string texts, checks;  // the item at 1 starts checked
    int chosenAfter;
    std::string told;
  };
  const std::vector<std::u16string> ace{u"a", u"c", u"e"};
  const Case cases[] = {
      {"unsorted: in place", false, ace, 1, 1, u"z", 1, "aze", "FTF", 1, "item 2 1"},
      {"sorted: down to its place", true, ace, 1, 1, u"z", 2, "aez", "FFT", 2, "item 3 1>2"},
      {"sorted: up to its place", true, ace, 1, 1, u"0", 0, "0ae", "TFF", 0, "item 3 1>0"},
      {"sorted: the choice of another item follows it", true, ace, 2, 0, u"f", 2, "cef", "TFF", 1, "item 3 0>2"},
      {"sorted: a text that still sorts there stays", true, ace, 1, 1, u"d", 1, "ade", "FTF", 1, "item 2 1"},
      {"sorted: an equal text does not pass its equals", true, {u"a", u"b", u"b", u"c"}, 1, 1, u"b", 1, "abbc",
       "FTFF", 1, "item 2 1"},
      {"sorted: last to first", true, ace, 1, 2, u"0", 0, "0ac", "FFT", 2, "item 3 2>0"},
      {"out of range", true, ace, 1, 3, u"z", -1, "ace", "FTF", 1, ""},
      {"before the first", false, ace, 1, -1, u"z", -1, "ace", "FTF", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::CheckListBox& l = form.CLBitems;
    l.SetSorted(false);
    l.SetItems(c.items);
    l.SetSorted(c.sorted);
    l.SetChecked(1, true);
    l.SetItemIndex(c.chosen);
    Recorder r;
    l.SetObserver(&r);
    EXPECT_EQ(l.SetItem(c.index, c.text), c.result);
    l.SetObserver(nullptr);
    EXPECT_EQ(Texts(l), c.texts);
    EXPECT_EQ(Checks(l), c.checks);
    EXPECT_EQ(l.ItemIndex(), c.chosenAfter);
    EXPECT_EQ(r.seen, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    if (c.result >= 0) {
      EXPECT_EQ(l.Item(c.result), c.text);
    }
  }
}

// A multi-selection moves with the item too, and a fixed combo shows its
// chosen item's new text.
TEST_F(ItemsTest, SetItemCarriesTheSelectionAndAComboShowsTheNewText) {
  ui::ListBox& l = form.LBitems;
  l.SetItems(std::vector<std::u16string>{u"a", u"c", u"e", u"g"});
  l.SetSorted(true);
  l.SetMultiSelect(true);
  l.SetSelected(0, true);
  l.SetSelected(2, true);
  EXPECT_EQ(l.SetItem(0, u"f"), 2);  // c e f g
  EXPECT_EQ(Selection(l), "12");
  EXPECT_EQ(l.ItemIndex(), 1);  // "e", chosen last, moved up one

  struct TComboForm : ui::Form {
    explicit TComboForm(ui::Application& app) : ui::Form(app, u"TComboForm") {}
    ui::ComboBox CBfixed{this, u"CBfixed"};
    ui::ComboBox CBtyped{this, u"CBtyped"};
  };
  auto& f = app.CreateForm<TComboForm>();
  f.CBfixed.SetStyle(ui::ComboStyle::kDropDownList);
  for (ui::ComboBox* box : {&f.CBfixed, &f.CBtyped}) {
    box->SetItems(std::vector<std::u16string>{u"甲", u"乙"});
    box->SetItemIndex(1);
    EXPECT_EQ(box->SetItem(1, u"丙"), 1);
    EXPECT_EQ(box->ItemIndex(), 1);
  }
  EXPECT_EQ(f.CBfixed.Text(), u"丙");
  EXPECT_EQ(f.CBtyped.Text(), u"乙");  // an edit's text is the person's
}

TEST_F(ItemsTest, MultiSelectionSurvivesAddsAndDeletesOfOtherItems) {
  struct Case {
    const char* name;
    std::function<void(ui::ListBox&)> change;
    std::string selection;
    int index;
  };
  const Case cases[] = {
      {"add", [](ui::ListBox& l) { l.AddItem(u"z"); }, "13", 3},
      {"insert before", [](ui::ListBox& l) { l.InsertItem(0, u"0"); }, "24", 4},
      {"delete before", [](ui::ListBox& l) { l.DeleteItem(0); }, "02", 2},
      {"delete a selected one", [](ui::ListBox& l) { l.DeleteItem(1); }, "2", 2},
      {"sorted add", [](ui::ListBox& l) {
         l.SetSorted(true);
         l.AddItem(u"b");
       }, "24", 4},
      {"exchange", [](ui::ListBox& l) { l.Exchange(0, 1); }, "03", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ListBox& l = form.LBitems;
    l.SetSorted(false);
    l.SetItems(std::vector<std::u16string>{u"a", u"c", u"e", u"g"});
    l.SetMultiSelect(true);
    l.SetSelected(1, true);
    l.SetSelected(3, true);
    c.change(l);
    EXPECT_EQ(Selection(l), c.selection);
    EXPECT_EQ(l.ItemIndex(), c.index);
  }
}

TEST_F(ItemsTest, ViewsAreToldOfEachItemAndOnceForABulkChange) {
  Recorder r;
  form.LBitems.SetObserver(&r);
  form.LBitems.AddItem(u"a");
  form.LBitems.InsertItem(0, u"b");
  form.LBitems.Move(0, 1);
  form.LBitems.DeleteItem(1);
  form.LBitems.BeginUpdate();
  form.LBitems.BeginUpdate();
  for (int i = 0; i < 100; ++i) form.LBitems.AddItem(u"x");
  form.LBitems.EndUpdate();
  EXPECT_EQ(r.seen.size(), 4u);  // still inside the outer update
  form.LBitems.EndUpdate();
  form.LBitems.EndUpdate();  // one too many changes nothing
  EXPECT_EQ(r.seen, (std::vector<std::string>{"item 0 0", "item 0 0", "item 3 0>1", "item 1 1", "all/3"}));
  EXPECT_EQ(form.LBitems.Count(), 101);
  form.LBitems.SetObserver(nullptr);
}

TEST_F(ItemsTest, GridTellsOneSizeOrTheNewCountsAlone) {
  Recorder r;
  ui::StringGrid& g = form.SGcells;
  g.SetObserver(&r);
  g.SetColWidth(2, 120);
  g.SetColWidth(2, 120);  // unchanged: nothing
  g.SetRowHeight(3, 40);
  g.SetRowCount(10);
  g.BeginUpdate();
  for (int row = 1; row < 10; ++row) g.SetCell(1, row, u"x");
  g.SetRowCount(20);
  g.EndUpdate();
  EXPECT_EQ(r.seen, (std::vector<std::string>{"col 2", "row 3", "resized from 5x5", "all/0"}));
  EXPECT_EQ(g.RowHeight(3), 40);
  EXPECT_EQ(g.Cell(1, 9), u"x");
  g.SetObserver(nullptr);
}

// A grid whose fixed rows or columns change shows and selects the first
// cell past them: one without fixed rows starts at its row 0, not row 1.
TEST_F(ItemsTest, ChangedFixedCountsPutTheTopAndTheCurrentCellPastThem) {
  const struct {
    int fixedCols, fixedRows, top, left;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 2, 2, 0}, {9, 9, 4, 4}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fixedCols) + "x" + std::to_string(c.fixedRows));
    ui::StringGrid& g = form.SGcells;
    g.SetTopRow(3);
    g.SetRow(3);
    g.SetFixedCols(c.fixedCols);
    g.SetFixedRows(c.fixedRows);
    EXPECT_EQ(g.TopRow(), c.top);
    EXPECT_EQ(g.Row(), c.top);
    EXPECT_EQ(g.LeftCol(), c.left);
    EXPECT_EQ(g.Col(), c.left);
  }
}

}  // namespace

namespace {

// A hit list's grid: 15 columns wider together than the grid, 1010 rows,
// whole-row selection. The keys of a person in it, one stroke after the
// other from row 5 at the far left, and where each leaves the grid.
TEST(GridKeysTest, ARowSelectGridScrollsSidewaysOnLeftRightHomeEndAndKeepsItsRow) {
  ui::Application app;
  auto& form = app.CreateForm<TListForm>();
  ui::StringGrid& g = form.SGcells;
  g.SetColCount(15);
  g.SetRowCount(1010);
  g.SetFixedCols(0);
  g.SetFixedRows(0);
  g.SetDefaultRowHeight(20);
  const int widths[] = {53, 53, 227, 173, 114, 57, 62, 77, 32, 32, 89, 86, 32, 32, 32};
  for (int c = 0; c < 15; ++c) g.SetColWidth(c, widths[c]);
  // Columns 0 to 7 show; 800 pixels inside the frame and the scroll bar
  // hold columns 4 to 14 no more (645 pixels from column 4 on, 818 from 3).
  g.SetBounds(0, 0, 821, 300);
  ASSERT_EQ(g.LastLeftCol(), 4);
  g.SetRowSelect(true);
  g.SetRow(5);
  int clicks = 0;
  g.OnClick = [&] { ++clicks; };
  const struct {
    const char* name;
    int key, shift;
    int row, left, col, clicks;
  } strokes[] = {
      {"Right", ui::kKeyRight, 0, 5, 1, 0, 0},
      {"Right", ui::kKeyRight, 0, 5, 2, 0, 0},
      {"End", ui::kKeyEnd, 0, 5, 4, 0, 0},
      {"Right at the far right", ui::kKeyRight, 0, 5, 4, 0, 0},
      {"Left", ui::kKeyLeft, 0, 5, 3, 0, 0},
      {"Home", ui::kKeyHome, 0, 5, 0, 0, 0},
      {"Left at the far left", ui::kKeyLeft, 0, 5, 0, 0, 0},
      {"Ctrl+Left", ui::kKeyLeft, ui::kCtrlKey, 5, 0, 0, 0},
      {"Ctrl+End", ui::kKeyEnd, ui::kCtrlKey, 1009, 0, 0, 1},
      {"End at the last row", ui::kKeyEnd, 0, 1009, 4, 0, 1},
      {"Ctrl+Home", ui::kKeyHome, ui::kCtrlKey, 0, 4, 0, 2},
      {"Down", ui::kKeyDown, 0, 1, 4, 0, 3},
  };
  for (const auto& s : strokes) {
    SCOPED_TRACE(s.name);
    form.SetActiveControl(&g);
    g.UserKey(s.key, 0, s.shift);
    EXPECT_EQ(g.Row(), s.row);
    EXPECT_EQ(g.LeftCol(), s.left);
    EXPECT_EQ(g.Col(), s.col);
    EXPECT_EQ(clicks, s.clicks);
  }
  // A handler that takes the key (key 0) leaves the columns where they are.
  g.OnKeyDown = [](int& key) { key = 0; };
  g.UserKey(ui::kKeyHome, 0);
  EXPECT_EQ(g.LeftCol(), 4);
}

// Without whole-row selection the same keys move the current cell, and
// Ctrl+Home, Ctrl+End go to the first and the last cell past the fixed ones.
TEST(GridKeysTest, ACellGridMovesItsCurrentCellOnTheSameKeys) {
  ui::Application app;
  auto& form = app.CreateForm<TListForm>();
  ui::StringGrid& g = form.SGcells;
  g.SetColCount(6);
  g.SetRowCount(20);
  const struct {
    const char* name;
    int key, shift;
    int col, row;
  } strokes[] = {
      {"Right", ui::kKeyRight, 0, 2, 1},   {"End", ui::kKeyEnd, 0, 5, 1},
      {"Home", ui::kKeyHome, 0, 1, 1},     {"Ctrl+End", ui::kKeyEnd, ui::kCtrlKey, 5, 19},
      {"Left", ui::kKeyLeft, 0, 4, 19},    {"Ctrl+Home", ui::kKeyHome, ui::kCtrlKey, 1, 1},
  };
  for (const auto& s : strokes) {
    SCOPED_TRACE(s.name);
    form.SetActiveControl(&g);
    g.UserKey(s.key, 0, s.shift);
    EXPECT_EQ(g.Col(), s.col);
    EXPECT_EQ(g.Row(), s.row);
  }
}

}  // namespace
