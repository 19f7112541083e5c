// List boxes (plain, check, folder and file lists) and combo boxes. Items
// follow the model one by one; a whole new list is shown in one go.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <QStyle>

#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

// The items as Qt sees them, read from the model's list (nothing copied),
// so a whole new list is one reset however long it is.
class ItemsModel : public QAbstractListModel {
 public:
  ItemsModel(ui::ListBox& list, std::function<QString(int)> text)
      : list_(list), text_(std::move(text)), checks_(list.GetKind() == ui::Control::Kind::kCheckListBox),
        rows_(list.Count()) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    return checks_ ? f | Qt::ItemIsUserCheckable : f;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= list_.Count()) return QVariant();
    if (role == Qt::DisplayRole) return text_(index.row());
    if (role == Qt::CheckStateRole && checks_)
      return static_cast<ui::CheckListBox&>(list_).Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  // A person ticks an item's box (a click on the mark, Space).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !checks_) return false;
    auto& m = static_cast<ui::CheckListBox&>(list_);
    bool now = value.toInt() == Qt::Checked;
    if (now != m.Checked(index.row())) m.UserSetItemChecked(index.row(), now);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }
  void Reset() {
    beginResetModel();
    rows_ = list_.Count();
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
  void Refresh(int from, int to) {
    if (rows_ > 0) emit dataChanged(index(std::max(0, from)), index(std::min(rows_ - 1, to)));
  }

 private:
  ui::ListBox& list_;
  std::function<QString(int)> text_;
  bool checks_;
  int rows_;
};

class ListView : public ControlView {
 public:
  ListView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QListView(parent)), list_(static_cast<QListView*>(widget)),
        model_(static_cast<ui::ListBox&>(c)), checks_(c.GetKind() == ui::Control::Kind::kCheckListBox),
        items_(model_, [this](int i) { return TextOf(i); }) {
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setModel(&items_);
    QItemSelectionModel* sel = list_->selectionModel();
    connect(sel, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now, const QModelIndex&) {
      if (syncing || model_.MultiSelect() || !now.isValid() || now.row() == model_.ItemIndex()) return;
      model_.UserSelect(now.row());
      SyncSelection();
    });
    connect(sel, &QItemSelectionModel::selectionChanged, this, [this] {
      if (syncing || !model_.MultiSelect()) return;
      std::vector<int> rows;
      for (const QModelIndex& i : list_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
      std::sort(rows.begin(), rows.end());
      model_.UserSetSelection(rows, list_->currentIndex().isValid() ? list_->currentIndex().row() : -1);
    });
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex&) { model_.UserDblClick(); });
  }

  void ItemChanged(ui::Control&, ui::ItemChange change, int index, int other) override {
    syncing = true;
    switch (change) {
      case ui::ItemChange::kInserted: items_.Inserted(index); break;
      case ui::ItemChange::kDeleted: items_.Deleted(index); break;
      case ui::ItemChange::kText: items_.Refresh(index, index); break;
      case ui::ItemChange::kMoved:
        items_.Deleted(index);
        items_.Inserted(other);
        break;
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
  QListView* list_;
  ui::ListBox& model_;
  bool checks_;
  ItemsModel items_;
};

// A person's choice from the list (mouse or keys) runs the model's choice;
// typing in an editable combo reaches the model as its text.
class ComboView : public ControlView {
 public:
  ComboView(ui::Control& c, QWidget* parent) : ControlView(c, new QComboBox(parent)), box_(static_cast<QComboBox*>(widget)) {
    connect(box_, &QComboBox::activated, this, [this](int i) {
      control.UserSelect(i);
      Sync(ui::Aspect::kSelection);
    });
  }

  void ItemChanged(ui::Control&, ui::ItemChange change, int index, int other) override {
    if (!items_) return Changed(control, ui::Aspect::kItems);
    syncing = true;
    switch (change) {
      case ui::ItemChange::kInserted: box_->insertItem(index, Q(items_->Item(index))); break;
      case ui::ItemChange::kDeleted: box_->removeItem(index); break;
      case ui::ItemChange::kText: box_->setItemText(index, Q(items_->Item(index))); break;
      case ui::ItemChange::kMoved:
        box_->removeItem(index);
        box_->insertItem(other, Q(items_->Item(other)));
        break;
    }
    Sync(ui::Aspect::kSelection);
    syncing = false;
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
  void Sync(ui::Aspect aspect) override {
    bool was = syncing;
    syncing = true;
    QSignalBlocker block(box_);
    if (control.GetKind() == ui::Control::Kind::kComboBox) {
      auto& m = static_cast<ui::ComboBox&>(control);
      items_ = &m;
      bool editable = m.Style() == ui::ComboStyle::kDropDown;
      if (box_->isEditable() != editable) box_->setEditable(editable);
      if (box_->lineEdit() && box_->lineEdit() != watched_) {
        watched_ = box_->lineEdit();
        WatchKeys(watched_);
        ui::Control* cp = &control;
        connect(watched_, &QLineEdit::textEdited, this, [cp](const QString& t) { cp->UserSetText(U(t)); });
      }
      if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || box_->count() != m.Count()) {
        box_->clear();
        QStringList texts;
        for (const auto& i : m.Items().Lines()) texts << Q(i);
        box_->addItems(texts);
      }
      if (box_->currentIndex() != m.ItemIndex()) box_->setCurrentIndex(m.ItemIndex());
      QString caption = Q(m.Text());
      if (box_->isEditable() && box_->currentText() != caption) box_->setEditText(caption);
    } else {
      auto& m = static_cast<ui::DriveCombo&>(control);
      if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || box_->count() != m.Count()) {
        box_->clear();
        for (const auto& i : m.Items()) box_->addItem(Q(i));
      }
      if (box_->currentIndex() != m.ItemIndex()) box_->setCurrentIndex(m.ItemIndex());
    }
    syncing = was;
  }

 private:
  QComboBox* box_;
  ui::ItemsControl* items_ = nullptr;
  QLineEdit* watched_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlView> MakeListView(ui::Control& c, QWidget* p) { return std::make_unique<ListView>(c, p); }
std::unique_ptr<ControlView> MakeComboView(ui::Control& c, QWidget* p) { return std::make_unique<ComboView>(c, p); }
std::unique_ptr<ControlView> MakeDriveComboView(ui::Control& c, QWidget* p) { return std::make_unique<ComboView>(c, p); }

}  // namespace ui_qt
