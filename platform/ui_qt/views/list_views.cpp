// List boxes (plain, check, folder and file lists) and combo boxes over one
// lazy list model. Items follow the model one by one; a whole new list is
// one reset. A list box's scroll is its top index, both ways, as a grid's
// is its top row.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>
#include <QStyle>
#include <QTimer>

#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

// The items as Qt sees them, read from the model's list when the view asks
// for a row it shows (nothing copied, no item object per row), so a whole
// new list is one reset however long it is.
class ItemsModel : public QAbstractListModel {
 public:
  ItemsModel(std::function<int()> count, std::function<QString(int)> text, ui::CheckListBox* checks = nullptr)
      : count_(std::move(count)), text_(std::move(text)), checks_(checks), rows_(count_()) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    return checks_ ? f | Qt::ItemIsUserCheckable : f;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rows_ || index.row() >= count_()) return QVariant();
    // An editable combo reads its items' texts in the edit role.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return text_(index.row());
    if (role == Qt::CheckStateRole && checks_) return checks_->Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  // A person ticks an item's box (a click on the mark, Space).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !checks_ || !index.isValid()) return false;
    bool now = value.toInt() == Qt::Checked;
    if (now != checks_->Checked(index.row())) checks_->UserSetItemChecked(index.row(), now);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }
  void Reset() {
    beginResetModel();
    rows_ = count_();
    endResetModel();
  }
  void Inserted(int at) {
    beginInsertRows({}, at, at);
    ++rows_;
    endInsertRows();
  }
  void Deleted(int at) {
    beginRemoveRows({}, at, at);
    --rows_;
    endRemoveRows();
  }
  // A moved row keeps its selection in the view; its text may be new.
  void Moved(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    endMoveRows();
    Refresh(to, to);
  }
  void Refresh(int from, int to) {
    if (rows_ > 0) emit dataChanged(index(std::max(0, from)), index(std::min(rows_ - 1, to)));
  }

 private:
  std::function<int()> count_;
  std::function<QString(int)> text_;
  ui::CheckListBox* checks_;
  int rows_;
};

// Qt makes the first row current when a list with no choice gets the focus;
// the platform chooses nothing then, so that is no person's choice.
class QuietFocusListView : public QListView {
 public:
  using QListView::QListView;
  bool focusing = false;
  std::function<void()> focused;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    focusing = true;
    QListView::focusInEvent(e);
    focusing = false;
    if (focused) focused();
  }
};

// A right button on a list chooses nothing, as on the platform: its press
// starts a gesture stroke or the pop-up menu (the application's filter has
// seen it by then), never a choice whose click opens what the row holds.
class RightButtonFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    const auto t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick &&
        t != QEvent::MouseMove)
      return false;
    auto* m = static_cast<QMouseEvent*>(e);
    return m->button() == Qt::RightButton || (t == QEvent::MouseMove && (m->buttons() & Qt::RightButton));
  }
};

class ListView : public ControlView {
 public:
  ListView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QuietFocusListView(parent)), list_(static_cast<QuietFocusListView*>(widget)),
        model_(static_cast<ui::ListBox&>(c)), checks_(c.GetKind() == ui::Control::Kind::kCheckListBox),
        items_([this] { return model_.Count(); }, [this](int i) { return TextOf(i); },
               checks_ ? &static_cast<ui::CheckListBox&>(c) : nullptr) {
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setModel(&items_);
    QItemSelectionModel* sel = list_->selectionModel();
    connect(sel, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now, const QModelIndex&) {
      if (syncing || list_->focusing || model_.MultiSelect() || !now.isValid() || now.row() == model_.ItemIndex())
        return;
      ++choices_;
      model_.UserSelect(now.row());
      SyncSelection();
      // The press that chose goes on selecting the row under the mouse once
      // this returns; a handler that re-sorted the list has moved its choice
      // elsewhere, so the selection follows the model after the press.
      QTimer::singleShot(0, list_, [this] { SyncSelection(); });
    });
    // A click on the chosen item is a click too (not for ticks, whose mark
    // takes the click).
    press_.choices = [this] { return choices_; };
    list_->viewport()->installEventFilter(&press_);
    list_->viewport()->installEventFilter(&rightButton_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& at) {
      if (syncing || checks_ || model_.MultiSelect() || !at.isValid() || !press_.ChoseNothing(choices_) ||
          at.row() != model_.ItemIndex())
        return;
      model_.UserSelect(at.row());
      SyncSelection();
    });
    // The current row goes back to the model's (none: the keys start at the top).
    list_->focused = [this] { SyncSelection(false); };
    connect(sel, &QItemSelectionModel::selectionChanged, this, [this] {
      if (syncing || !model_.MultiSelect()) return;
      std::vector<int> rows;
      for (const QModelIndex& i : list_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
      std::sort(rows.begin(), rows.end());
      model_.UserSetSelection(rows, list_->currentIndex().isValid() ? list_->currentIndex().row() : -1);
    });
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex&) { model_.UserDblClick(); });
    // The view's scroll is the list's top index, and the other way round,
    // as a grid's is its top row: the bar counts whole rows.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QScrollBar* bar = list_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int v) { TakeTop(v); });
    // A top index set before the rows were laid out takes effect once they are.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { ShowTop(); });
  }

  void ItemChanged(ui::Control&, ui::ItemChange change, int index, int other) override {
    syncing = true;
    switch (change) {
      case ui::ItemChange::kInserted: items_.Inserted(index); break;
      case ui::ItemChange::kDeleted: items_.Deleted(index); break;
      case ui::ItemChange::kText: items_.Refresh(index, index); break;
      case ui::ItemChange::kMoved: items_.Moved(index, other); break;
    }
    SyncSelection(false);
    syncing = false;
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    using V = ui::ControlAction::Verb;
    if (a.verb != V::kSelect && a.verb != V::kCheckItem) return ControlView::Perform(a);
    if (a.index < 0 || a.index >= items_.rowCount({})) return false;
    QModelIndex at = items_.index(a.index);
    list_->scrollTo(at);
    QRect r = list_->visualRect(at);
    Focus(list_);
    if (a.verb == V::kSelect) {
      SendClick(list_->viewport(), r.center());
      return true;
    }
    if (static_cast<ui::CheckListBox&>(model_).Checked(a.index) == a.checked) return true;
    // On the item's check mark.
    int box = list_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list_);
    int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    SendClick(list_->viewport(), QPoint(r.left() + margin + box / 2, r.center().y()));
    return true;
  }

 protected:
  QString TextOf(int i) const {
    // A folder list indents its way down, then the sub-folders below it.
    int path = control.GetKind() == ui::Control::Kind::kFolderList ? static_cast<ui::FolderList&>(control).PathItems() : 0;
    return path ? QString(2 * std::min(i, path), ' ') + Q(model_.Item(i)) : Q(model_.Item(i));
  }
  void Sync(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || items_.rowCount({}) != model_.Count())
      items_.Reset();
    list_->setSelectionMode(model_.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    SyncSelection();
    ShowTop();
  }
  // A person's scroll (the wheel, the bar, a move of the current row) is
  // the list's top index.
  void TakeTop(int v) {
    if (scrolling_ || v == model_.TopIndex()) return;
    scrolling_ = true;
    model_.SetTopIndex(v);
    scrolling_ = false;
  }
  // The program's top index scrolls the view; past the last page the
  // scroll stops there, and the top index with it, once rows are laid out.
  void ShowTop() {
    QScrollBar* bar = list_->verticalScrollBar();
    const int want = model_.TopIndex();
    if (scrolling_ || bar->value() == want) return;
    scrolling_ = true;
    bar->setValue(want);
    scrolling_ = false;
    if (bar->value() != want && bar->maximum() > 0 && want > bar->maximum()) TakeTop(bar->value());
  }
  // `all`: every item's selection and check; otherwise only the current
  // item (items keep their own state as others come and go).
  void SyncSelection(bool all = true) {
    bool was = syncing;
    syncing = true;
    QItemSelectionModel* sel = list_->selectionModel();
    QModelIndex current = model_.ItemIndex() >= 0 ? items_.index(model_.ItemIndex()) : QModelIndex();
    if (model_.MultiSelect()) {
      if (all) {
        QItemSelection selection;
        for (int i : model_.SelectedIndexes()) selection.select(items_.index(i), items_.index(i));
        sel->select(selection, QItemSelectionModel::ClearAndSelect);
      }
      if (sel->currentIndex() != current) sel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    } else if (sel->currentIndex() != current || (current.isValid() && !sel->isSelected(current))) {
      sel->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
    if (checks_ && all) items_.Refresh(0, model_.Count() - 1);
    syncing = was;
  }

 private:
  QuietFocusListView* list_;
  ui::ListBox& model_;
  bool checks_;
  ItemsModel items_;
  PressWatch press_;
  RightButtonFilter rightButton_;
  int choices_ = 0;
  bool scrolling_ = false;
};

// A person's choice from the list (mouse or keys) runs the model's choice;
// typing in an editable combo reaches the model as its text. The list is
// the same lazy model over the control's items.
class ComboView : public ControlView {
 public:
  ComboView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QComboBox(parent)), box_(static_cast<QComboBox*>(widget)),
        items_(c.GetKind() == ui::Control::Kind::kComboBox ? &static_cast<ui::ComboBox&>(c) : nullptr),
        model_([this] { return Count(); }, [this](int i) { return TextOf(i); }) {
    box_->setModel(&model_);
    // The list is the model's: Enter in the edit adds nothing to it.
    box_->setInsertPolicy(QComboBox::NoInsert);
    connect(box_, &QComboBox::activated, this, [this](int i) {
      control.UserSelect(i);
      Sync(ui::Aspect::kSelection);
    });
  }

  void ItemChanged(ui::Control&, ui::ItemChange change, int index, int other) override {
    bool was = syncing;
    syncing = true;
    {
      QSignalBlocker block(box_);
      switch (change) {
        case ui::ItemChange::kInserted: model_.Inserted(index); break;
        case ui::ItemChange::kDeleted: model_.Deleted(index); break;
        case ui::ItemChange::kText: model_.Refresh(index, index); break;
        case ui::ItemChange::kMoved: model_.Moved(index, other); break;
      }
    }
    FitPopup();
    Sync(ui::Aspect::kSelection);
    syncing = was;
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    using V = ui::ControlAction::Verb;
    if (a.verb == V::kSelect) {
      if (a.index < 0 || a.index >= box_->count()) return false;
      // Open the list, move to the item with the arrow keys, take it with Enter.
      Focus(box_);
      box_->showPopup();
      QAbstractItemView* view = box_->view();
      int at = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
      if (at < 0) {
        SendKey(view, Qt::Key_Home, Qt::NoModifier, QString());
        at = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
      }
      for (; at < a.index; ++at) SendKey(view, Qt::Key_Down, Qt::NoModifier, QString());
      for (; at > a.index; --at) SendKey(view, Qt::Key_Up, Qt::NoModifier, QString());
      SendKey(view, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      box_->hidePopup();
      return true;
    }
    if (a.verb == V::kSet && box_->lineEdit()) {
      Focus(box_);
      box_->lineEdit()->selectAll();
      if (a.text.empty()) SendKey(box_->lineEdit(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
      else SendCommit(box_->lineEdit(), Q(a.text));
      return true;
    }
    return ControlView::Perform(a);
  }

 protected:
  int Count() const {
    return items_ ? items_->Count() : static_cast<const ui::DriveCombo&>(control).Count();
  }
  QString TextOf(int i) const {
    if (items_) return Q(items_->Item(i));
    const auto& drives = static_cast<const ui::DriveCombo&>(control).Items();
    return i >= 0 && i < static_cast<int>(drives.size()) ? Q(drives[i]) : QString();
  }
  // The open list shows its lines whole, however narrow the box.
  void FitPopup() {
    const QFontMetrics fm(box_->font());
    int need = 0;
    for (int i = 0, n = std::min(Count(), 500); i < n; ++i) need = std::max(need, fm.horizontalAdvance(TextOf(i)));
    box_->view()->setMinimumWidth(need > 0 ? need + 2 * fm.averageCharWidth() + 20 : 0);
  }
  void Sync(ui::Aspect aspect) override {
    bool was = syncing;
    syncing = true;
    QSignalBlocker block(box_);
    if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || model_.rowCount({}) != Count()) {
      model_.Reset();
      FitPopup();
    }
    if (items_) {
      auto& m = static_cast<ui::ComboBox&>(control);
      bool editable = m.Style() == ui::ComboStyle::kDropDown;
      if (box_->isEditable() != editable) box_->setEditable(editable);
      if (box_->lineEdit() && box_->lineEdit() != watched_) {
        watched_ = box_->lineEdit();
        WatchKeys(watched_);
        ui::Control* cp = &control;
        connect(watched_, &QLineEdit::textEdited, this, [cp](const QString& t) { cp->UserSetText(U(t)); });
      }
      if (box_->currentIndex() != m.ItemIndex()) box_->setCurrentIndex(m.ItemIndex());
      QString caption = Q(m.Text());
      if (box_->isEditable() && box_->currentText() != caption) box_->setEditText(caption);
    } else {
      auto& m = static_cast<ui::DriveCombo&>(control);
      if (box_->currentIndex() != m.ItemIndex()) box_->setCurrentIndex(m.ItemIndex());
    }
    syncing = was;
  }

 private:
  QComboBox* box_;
  ui::ComboBox* items_;
  ItemsModel model_;
  QLineEdit* watched_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlView> MakeListView(ui::Control& c, QWidget* p) { return std::make_unique<ListView>(c, p); }
std::unique_ptr<ControlView> MakeComboView(ui::Control& c, QWidget* p) { return std::make_unique<ComboView>(c, p); }
std::unique_ptr<ControlView> MakeDriveComboView(ui::Control& c, QWidget* p) { return std::make_unique<ComboView>(c, p); }

}  // namespace ui_qt
