// The string grid: a table model over the grid's cells (nothing copied).
// Rows and columns come and go one by one, one column's width or one
// row's height changes alone; cells are edited where the grid allows it.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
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
    const QString text = opt.text;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty()) return;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect r = opt.rect.adjusted(margin, 0, -margin, 0);
    if (r.width() <= 0) return;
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
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows take the model's height as they are made, not one by one after.
    table_->verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight());
    table_->setModel(&model_);
    table_->setItemDelegate(new CellEditorDelegate(table_, [this](int shift) { EnterAfterEdit(shift); }));
    // Which cells take an editor is the model's option, asked per cell.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // A person's move (keys or mouse) asks the model; a refused move goes back.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
              if (syncing || !now.isValid() || (now.row() == grid_.Row() && now.column() == grid_.Col())) return;
              ++choices_;
              grid_.UserSelectCell(now.column(), now.row());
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

  void CellChanged(ui::Control&, int col, int row) override { model_.Cell(col, row); }
  void GridResized(ui::Control&, int oldCols, int oldRows) override {
    syncing = true;
    model_.Resized();
    // Only the new columns and rows take their sizes.
    for (int c = std::max(0, oldCols); c < grid_.ColCount(); ++c) table_->setColumnWidth(c, grid_.ColWidth(c));
    for (int r = std::max(0, oldRows); r < grid_.RowCount(); ++r)
      if (grid_.RowHeight(r) != grid_.DefaultRowHeight()) table_->setRowHeight(r, grid_.RowHeight(r));
    SyncSelection();
    syncing = false;
  }
  void SizeChanged(ui::Control&, bool isColumn, int index) override {
    if (index < 0) return SyncSizes();
    if (isColumn) table_->setColumnWidth(index, grid_.ColWidth(index));
    else table_->setRowHeight(index, grid_.RowHeight(index));
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    using V = ui::ControlAction::Verb;
    if (a.verb != V::kCell && a.verb != V::kRow) return ControlView::Perform(a);
    int col = a.verb == V::kRow ? (grid_.Col() < grid_.FixedCols() ? grid_.FixedCols() : grid_.Col()) : a.col;
    QModelIndex at = model_.index(a.row, col);
    if (!at.isValid() || model_.Fixed(at)) return false;
    Focus(table_);
    table_->scrollTo(at);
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
    }
    syncing = was;
  }
  void Sync(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kCells) {
      model_.Reset();
      SyncSizes();
    }
    SyncSelection();
  }

 private:
  QTableView* table_;
  ui::StringGrid& grid_;
  GridModel model_;
  PressWatch press_;
  int choices_ = 0;
  bool scriptedEdit_ = false;
};

}  // namespace

std::unique_ptr<ControlView> MakeGridView(ui::Control& c, QWidget* p) { return std::make_unique<GridView>(c, p); }

}  // namespace ui_qt
