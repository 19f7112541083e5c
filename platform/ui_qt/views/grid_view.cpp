// The string grid: a table model over the grid's cells (nothing copied).
// Rows and columns come and go one by one, one column's width or one
// row's height changes alone; cells are edited where the grid allows it.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(ui::StringGrid& grid) : grid_(grid), rows_(grid.RowCount()), cols_(grid.ColCount()) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cols_; }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (grid_.Editing() && !Fixed(index)) f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    int c = index.column(), r = index.row();
    switch (role) {
      case Qt::DisplayRole: return Q(grid_.ShownText(c, r));
      // A masked cell's editor starts empty: its text is never shown.
      case Qt::EditRole: return grid_.StyleOf(c, r).masked ? QString() : Q(grid_.Cell(c, r));
      case Qt::BackgroundRole: {
        ui::CellStyle s = grid_.StyleOf(c, r);
        if (s.fill != ui::kDefaultColor) return QBrush(ColorOf(s.fill));
        return Fixed(index) ? QVariant(QBrush(QColor(0xF0, 0xF0, 0xF0))) : QVariant();
      }
      case Qt::ForegroundRole: {
        ui::CellStyle s = grid_.StyleOf(c, r);
        return s.text != ui::kDefaultColor ? QVariant(QBrush(ColorOf(s.text))) : QVariant();
      }
      case Qt::FontRole: {
        ui::CellStyle s = grid_.StyleOf(c, r);
        if (!s.bold) return QVariant();
        QFont f = FontOf(grid_.GetFont());
        f.setBold(true);
        return f;
      }
      default: return QVariant();
    }
  }
  // The editor's text when a person leaves it with Enter (Esc never
  // comes here): the model's edit, with its events.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    grid_.UserEditCell(index.column(), index.row(), U(value.toString()));
    return true;
  }
  bool Fixed(const QModelIndex& i) const { return i.column() < grid_.FixedCols() || i.row() < grid_.FixedRows(); }

  void Reset() {
    beginResetModel();
    rows_ = grid_.RowCount();
    cols_ = grid_.ColCount();
    endResetModel();
  }
  void Resized() {
    int rows = grid_.RowCount(), cols = grid_.ColCount();
    if (rows > rows_) {
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows, rows_ - 1);
      rows_ = rows;
      endRemoveRows();
    }
    if (cols > cols_) {
      beginInsertColumns({}, cols_, cols - 1);
      cols_ = cols;
      endInsertColumns();
    } else if (cols < cols_) {
      beginRemoveColumns({}, cols, cols_ - 1);
      cols_ = cols;
      endRemoveColumns();
    }
  }
  void Cell(int col, int row) {
    if (row < 0 || row >= rows_ || cols_ == 0) return;
    int c0 = col < 0 ? 0 : col, c1 = col < 0 ? cols_ - 1 : col;
    emit dataChanged(index(row, c0), index(row, c1));
  }

 private:
  ui::StringGrid& grid_;
  int rows_, cols_;
};

// A cell editor left with Enter hands its text over at once, through the
// model's edit, and the Enter then goes on to the grid's own key events
// (key preview, OnKeyDown, OnKeyPress), as the window library's grid does.
class CellEditorDelegate : public QStyledItemDelegate {
 public:
  CellEditorDelegate(QObject* parent, std::function<void(int shift)> enter)
      : QStyledItemDelegate(parent), enter_(std::move(enter)) {}

  // The style draws the cell's panel (fill, selection, focus); the text is
  // one line clipped at the cell's edge, as the window library's grid draws
  // it. The style's own text path lays out, measures and elides every cell,
  // most of the cost of showing a full grid.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A cell the program colours keeps its colours while current: the
    // selection is a frame around it, not the highlight over it.
    const bool framed = (opt.state & QStyle::State_Selected) && index.data(Qt::ForegroundRole).isValid();
    if (framed) {
      opt.state &= ~QStyle::State_Selected;
      // The table has already filled a selected row with the highlight
      // (its row panel), under which red text is hard to read: the cell's
      // own ground goes back first.
      if (opt.backgroundBrush.style() == Qt::NoBrush) painter->fillRect(opt.rect, opt.palette.brush(QPalette::Base));
    }
    const QString text = opt.text;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty()) {
      if (framed) FrameCell(painter, opt, index);
      return;
    }
    // 2 pixels in from the cell's left edge, clipped at its right edge.
    const QRect r = opt.rect.adjusted(2, 0, 0, 0);
    if (r.width() <= 0) {
      if (framed) FrameCell(painter, opt, index);
      return;
    }
    QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                 : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                      : QPalette::Inactive;
    painter->save();
    painter->setClipRect(r, Qt::IntersectClip);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    const QFontMetrics fm(opt.font);
    painter->drawText(QPoint(r.left(), r.top() + (r.height() - fm.height()) / 2 + fm.ascent()), text);
    painter->restore();
    if (framed) FrameCell(painter, opt, index);
  }
  // A frame around the selected cells: along the row, closed at its ends.
  static void FrameCell(QPainter* painter, const QStyleOptionViewItem& opt, const QModelIndex& index) {
    const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
    const bool rows = view && view->selectionBehavior() == QAbstractItemView::SelectRows;
    const QRect r = opt.rect;
    const QColor c = opt.palette.color(QPalette::Active, QPalette::Highlight);
    painter->fillRect(r.left(), r.top(), r.width(), 2, c);
    painter->fillRect(r.left(), r.bottom() - 1, r.width(), 2, c);
    if (!rows || index.column() == 0) painter->fillRect(r.left(), r.top(), 2, r.height(), c);
    if (!rows || index.column() == index.model()->columnCount() - 1) painter->fillRect(r.right() - 1, r.top(), 2, r.height(), c);
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* editor = qobject_cast<QWidget*>(obj);
    if (editor && e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        int shift = ShiftOf(k->modifiers());
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        enter_(shift);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(obj, e);
  }

 private:
  std::function<void(int shift)> enter_;
};

class GridView : public ControlView {
 public:
  GridView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QTableView(parent)), table_(static_cast<QTableView*>(widget)),
        grid_(static_cast<ui::StringGrid&>(c)), model_(grid_) {
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // Columns and rows as narrow as the model makes them: the headers' own
    // minimum (the font's widest glyph and margins, 40 pixels here) would
    // widen a 38-pixel column and push the last ones out of the design size.
    table_->horizontalHeader()->setMinimumSectionSize(0);
    table_->verticalHeader()->setMinimumSectionSize(0);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Sideways by whole columns: the bar's value is the first column shown.
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // The top row decides the scroll (ShowCurrentRow), not Qt's own.
    table_->setAutoScroll(false);
    // Rows take the model's height as they are made, not one by one after.
    table_->verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight());
    table_->setModel(&model_);
    MakeFixedRows();
    table_->viewport()->installEventFilter(this);
    // The view's scroll is the grid's top row, and the other way round.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
      if (syncing || scrolling_) return;
      SetTopRow(v + grid_.FixedRows());
    });
    // A top row set before the rows were laid out takes effect once they are.
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { SyncScroll(); });
    // The same for the left column, sideways.
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
      if (syncing || scrolling_) return;
      SetLeftCol(std::max(v, grid_.FixedCols()));
      // Where a person scrolled stays, also past the model's far right.
      sidewaysFor_ = grid_.LeftCol();
    });
    connect(table_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
      sidewaysFor_ = -1;
      SyncScroll();
    });
    table_->setItemDelegate(new CellEditorDelegate(table_, [this](int shift) { EnterAfterEdit(shift); }));
    // Which cells take an editor is the model's option, asked per cell.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // A person's move (keys or mouse) asks the model; a refused move goes back.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
              if (syncing || !now.isValid() || (now.row() == grid_.Row() && now.column() == grid_.Col())) return;
              ++choices_;
              if (keys_ > 0) grid_.UserKeySelectCell(now.column(), now.row());
              else grid_.UserSelectCell(now.column(), now.row());
              QTimer::singleShot(0, this, [this] { SyncSelection(); });
            });
    // A click on the current cell is a click too.
    press_.choices = [this] { return choices_; };
    table_->viewport()->installEventFilter(&press_);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& at) {
      if (syncing || !at.isValid() || !press_.ChoseNothing(choices_) || at.row() != grid_.Row() ||
          at.column() != grid_.Col())
        return;
      grid_.UserSelectCell(at.column(), at.row());
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { grid_.UserDblClick(); });
  }

  // Keys the table moves its current cell by are the keyboard's moves.
  bool eventFilter(QObject* obj, QEvent* e) override {
    // The fixed rows cover the top of the viewport whatever its size.
    if (obj == table_->viewport()) {
      if (e->type() == QEvent::Resize) PlaceFixedRows();
      return false;
    }
    if (e->type() != QEvent::KeyPress) return ControlView::eventFilter(obj, e);
    ++keys_;
    bool taken = ControlView::eventFilter(obj, e);
    --keys_;
    return taken;
  }

  // Left, Right, Home and End are the model's (a row-select grid scrolls
  // sideways on them); the table's own moves would go to another column.
  bool TakesKey(int virtualKey, int) override {
    return virtualKey == ui::kKeyLeft || virtualKey == ui::kKeyRight || virtualKey == ui::kKeyHome ||
           virtualKey == ui::kKeyEnd;
  }

  void CellChanged(ui::Control&, int col, int row) override { model_.Cell(col, row); }
  void GridResized(ui::Control&, int oldCols, int oldRows) override {
    syncing = true;
    model_.Resized();
    // Only the new columns and rows take their sizes.
    for (int c = std::max(0, oldCols); c < grid_.ColCount(); ++c) table_->setColumnWidth(c, grid_.ColWidth(c));
    for (int r = std::max(0, oldRows); r < grid_.RowCount(); ++r)
      if (grid_.RowHeight(r) != grid_.DefaultRowHeight()) table_->setRowHeight(r, grid_.RowHeight(r));
    SyncFixedSizes();
    SyncSelection();
    syncing = false;
  }
  void SizeChanged(ui::Control&, bool isColumn, int index) override {
    if (index < 0) return SyncSizes();
    if (isColumn) {
      table_->setColumnWidth(index, grid_.ColWidth(index));
      fixed_->setColumnWidth(index, grid_.ColWidth(index));
    } else {
      table_->setRowHeight(index, grid_.RowHeight(index));
      fixed_->setRowHeight(index, grid_.RowHeight(index));
    }
    PlaceFixedRows();
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    using V = ui::ControlAction::Verb;
    if (a.verb != V::kCell && a.verb != V::kRow) return ControlView::Perform(a);
    int col = a.verb == V::kRow ? (grid_.Col() < grid_.FixedCols() ? grid_.FixedCols() : grid_.Col()) : a.col;
    QModelIndex at = model_.index(a.row, col);
    if (!at.isValid() || model_.Fixed(at)) return false;
    Focus(table_);
    table_->scrollTo(at);
    ShowRow(a.row);
    SendClick(table_->viewport(), table_->visualRect(at).center());
    if (a.verb == V::kRow) return grid_.Row() == a.row;
    if (grid_.Row() != a.row || grid_.Col() != a.col) return false;
    // The script types into the cell's editor, as into the model's.
    bool editing = grid_.Editing();
    grid_.SetEditing(true);
    table_->edit(at);
    // The cell's editor is the line edit the view opened over it.
    QWidget* editor = nullptr;
    for (QLineEdit* e : table_->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    if (editor) {
      SendCommitAll(editor, Q(a.text));
      // The script's cell edit is the edit alone, as headless.
      scriptedEdit_ = true;
      SendKey(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      scriptedEdit_ = false;
    }
    // The editor hands its text over from the loop; the option goes back after.
    QTimer::singleShot(0, this, [this, editing] { grid_.SetEditing(editing); });
    return true;
  }

 protected:
  void EnterAfterEdit(int shift) {
    if (scriptedEdit_) return;
    ui::Form& form = control.OwnerForm();
    int key = ui::kKeyEnter;
    if (!form.UserKeyDown(&control, key, shift) || key == 0) return;
    char16_t typed = u'\r';
    if (!form.UserKeyPress(&control, typed) || typed == 0) return;
    if (typed == u'\r') form.PressDialogButton(&control, typed);
  }
  static void SendCommitAll(QWidget* editor, const QString& text) {
    SendKey(editor, Qt::Key_A, Qt::ControlModifier, QString());
    if (text.isEmpty()) SendKey(editor, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    else SendCommit(editor, text);
  }
  void SyncSizes() {
    for (int i = 0; i < grid_.ColCount(); ++i)
      if (table_->columnWidth(i) != grid_.ColWidth(i)) table_->setColumnWidth(i, grid_.ColWidth(i));
    table_->verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight());
    for (int r = 0; r < grid_.RowCount(); ++r)
      if (grid_.RowHeight(r) != grid_.DefaultRowHeight()) table_->setRowHeight(r, grid_.RowHeight(r));
    SyncFixedSizes();
  }
  // The fixed rows as the window library draws them: a second view of the
  // same cells laid over the top of the table, which never scrolls down
  // and follows the table sideways. The table's scroll then starts the
  // rows below it at the top row.
  void MakeFixedRows() {
    fixed_ = new QTableView(table_);
    fixed_->setObjectName(QStringLiteral("bx41fixedrows"));
    fixed_->setModel(&model_);
    fixed_->setItemDelegate(new CellEditorDelegate(fixed_, [](int) {}));
    fixed_->horizontalHeader()->hide();
    fixed_->verticalHeader()->hide();
    fixed_->horizontalHeader()->setMinimumSectionSize(0);
    fixed_->verticalHeader()->setMinimumSectionSize(0);
    fixed_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setSelectionMode(QAbstractItemView::NoSelection);
    fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setFrameShape(QFrame::NoFrame);
    fixed_->setHorizontalScrollMode(table_->horizontalScrollMode());
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, fixed_->horizontalScrollBar(),
            &QScrollBar::setValue);
    fixed_->hide();
  }
  void SyncFixedSizes() {
    if (!fixed_) return;
    for (int i = 0; i < grid_.ColCount(); ++i)
      if (fixed_->columnWidth(i) != grid_.ColWidth(i)) fixed_->setColumnWidth(i, grid_.ColWidth(i));
    for (int r = 0; r < std::min(grid_.FixedRows(), grid_.RowCount()); ++r)
      if (fixed_->rowHeight(r) != grid_.RowHeight(r)) fixed_->setRowHeight(r, grid_.RowHeight(r));
    PlaceFixedRows();
  }
  void PlaceFixedRows() {
    const int rows = std::min(grid_.FixedRows(), grid_.RowCount());
    if (rows <= 0 || rows >= grid_.RowCount()) {
      fixed_->hide();
      return;
    }
    int height = 0;
    for (int r = 0; r < rows; ++r) height += table_->rowHeight(r);
    const QRect port = table_->viewport()->geometry();
    fixed_->setGeometry(port.x(), port.y(), port.width(), std::min(height, port.height()));
    fixed_->horizontalScrollBar()->setValue(table_->horizontalScrollBar()->value());
    fixed_->show();
    fixed_->raise();
  }
  void ShowCurrentRow() { ShowRow(grid_.Row()); }
  void ShowRow(int row) {
    const int fixedRows = grid_.FixedRows();
    if (row < fixedRows || !table_->isVisible()) return;
    if (row < grid_.TopRow()) return SetTopRow(row);
    int room = table_->viewport()->height();
    for (int r = 0; r < fixedRows; ++r) room -= table_->rowHeight(r);
    // The rows from the top row on that fit whole; the current row the last.
    int top = row;
    for (int used = table_->rowHeight(row); top > grid_.TopRow() && used + table_->rowHeight(top - 1) <= room; --top)
      used += table_->rowHeight(top - 1);
    if (top > grid_.TopRow()) SetTopRow(top);
  }
  // A current column that moved comes into sight sideways, whole where it fits.
  void ShowCol(int col) {
    if (col < grid_.FixedCols() || col >= grid_.ColCount() || !table_->isVisible()) return;
    if (col < grid_.LeftCol()) return SetLeftCol(col);
    const int room = table_->viewport()->width();
    int left = col;
    for (int used = table_->columnWidth(col); left > grid_.LeftCol() && used + table_->columnWidth(left - 1) <= room;
         --left)
      used += table_->columnWidth(left - 1);
    if (left > grid_.LeftCol()) SetLeftCol(left);
  }
  void SetLeftCol(int left) {
    left = std::min(left, grid_.ColCount() - 1);
    if (left < 0 || left == grid_.LeftCol()) return;
    scrolling_ = true;
    grid_.SetLeftCol(left);
    scrolling_ = false;
  }
  void SetTopRow(int top) {
    top = std::min(top, grid_.RowCount() - 1);
    if (top < 0 || top == grid_.TopRow()) return;
    scrolling_ = true;
    grid_.SetTopRow(top);
    scrolling_ = false;
  }
  // The first column shown is the left column; the fixed columns scroll
  // away with the others, so only a grid at its far left shows them. The
  // model's far right (the last column whole at its width) is the bar's
  // end, whatever the view's frame and bar take of that width.
  void SyncSideways() {
    QScrollBar* bar = table_->horizontalScrollBar();
    const int left = grid_.LeftCol(), fixed = grid_.FixedCols();
    if (left == sidewaysFor_) return;
    sidewaysFor_ = left;
    const int want = left <= fixed ? 0 : left >= grid_.LastLeftCol() ? bar->maximum() : left;
    if (bar->value() == want) return;
    bool was = scrolling_;
    scrolling_ = true;
    bar->setValue(want);
    scrolling_ = was;
  }
  void SyncScroll() {
    SyncSideways();
    const int want = std::max(0, grid_.TopRow() - grid_.FixedRows());
    QScrollBar* bar = table_->verticalScrollBar();
    if (bar->value() == want) return;
    bool was = scrolling_;
    scrolling_ = true;
    bar->setValue(want);
    scrolling_ = was;
    // The scroll stops at the last page, and the top row with it (once the
    // rows are laid out).
    if (bar->value() != want && table_->isVisible())
      QTimer::singleShot(0, this, [this] {
        QScrollBar* b = table_->verticalScrollBar();
        if (b->maximum() > 0 && grid_.TopRow() - grid_.FixedRows() > b->maximum())
          SetTopRow(b->maximum() + grid_.FixedRows());
      });
  }
  void SyncSelection() {
    bool was = syncing;
    syncing = true;
    table_->setSelectionBehavior(grid_.RowSelect() ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (grid_.Row() < grid_.RowCount() && grid_.Col() < grid_.ColCount()) {
      QModelIndex i = model_.index(grid_.Row(), grid_.Col());
      if (table_->currentIndex() != i)
        table_->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | (grid_.RowSelect() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
      // A current row moved up under the fixed rows scrolls into sight.
      // A current row that moved comes into sight, as in the window
      // library's grid: the top row follows it.
      if (grid_.Row() != shownRow_) {
        shownRow_ = grid_.Row();
        if (!scrolling_) ShowCurrentRow();
      }
      // A row-select grid's column is not shown by itself: its keys scroll.
      if (grid_.Col() != shownCol_) {
        shownCol_ = grid_.Col();
        if (!scrolling_ && !grid_.RowSelect()) ShowCol(grid_.Col());
      }
    }
    if (!scrolling_) SyncScroll();
    syncing = was;
  }
  void Sync(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kCells) {
      model_.Reset();
      SyncSizes();
      table_->setTabKeyNavigation(grid_.GoTabs());
    }
    SyncSelection();
  }

 private:
  QTableView* table_;
  ui::StringGrid& grid_;
  GridModel model_;
  PressWatch press_;
  QTableView* fixed_ = nullptr;
  int choices_ = 0, keys_ = 0, shownRow_ = -1, shownCol_ = -1, sidewaysFor_ = -1;
  bool scriptedEdit_ = false, scrolling_ = false;
};

}  // namespace

std::unique_ptr<ControlView> MakeGridView(ui::Control& c, QWidget* p) { return std::make_unique<GridView>(c, p); }

}  // namespace ui_qt
