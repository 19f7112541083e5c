// List boxes (plain, check, folder and file lists) and combo boxes. Items
// follow the model one by one; a whole new list is shown in one go.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>

#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

class ListView : public ControlView {
 public:
  ListView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QListWidget(parent)), list_(static_cast<QListWidget*>(widget)),
        model_(static_cast<ui::ListBox&>(c)), checks_(c.GetKind() == ui::Control::Kind::kCheckListBox) {
    list_->setUniformItemSizes(true);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
      if (syncing || model_.MultiSelect() || row < 0 || row == model_.ItemIndex()) return;
      model_.UserSelect(row);
      SyncSelection();
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
      if (syncing || !model_.MultiSelect()) return;
      std::vector<int> rows;
      for (QListWidgetItem* it : list_->selectedItems()) rows.push_back(list_->row(it));
      std::sort(rows.begin(), rows.end());
      model_.UserSetSelection(rows, list_->currentRow());
    });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
      if (syncing || !checks_) return;
      auto& m = static_cast<ui::CheckListBox&>(model_);
      int row = list_->row(it);
      bool now = it->checkState() == Qt::Checked;
      if (now != m.Checked(row)) m.UserSetItemChecked(row, now);
      SyncSelection();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { model_.UserDblClick(); });
  }

  void ItemChanged(ui::Control&, ui::ItemChange change, int index, int other) override {
    syncing = true;
    switch (change) {
      case ui::ItemChange::kInserted: list_->insertItem(index, MakeItem(index)); break;
      case ui::ItemChange::kDeleted: delete list_->takeItem(index); break;
      case ui::ItemChange::kText: if (auto* it = list_->item(index)) it->setText(TextOf(index)); break;
      case ui::ItemChange::kMoved: {
        delete list_->takeItem(index);
        list_->insertItem(other, MakeItem(other));
        break;
      }
    }
    SyncSelection(false);
    syncing = false;
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    using V = ui::ControlAction::Verb;
    if (a.verb != V::kSelect && a.verb != V::kCheckItem) return ControlView::Perform(a);
    QListWidgetItem* it = list_->item(a.index);
    if (!it) return false;
    list_->scrollToItem(it);
    QRect r = list_->visualItemRect(it);
    Focus(list_);
    if (a.verb == V::kSelect) {
      SendClick(list_->viewport(), r.center());
      return true;
    }
    if ((it->checkState() == Qt::Checked) == a.checked) return true;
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
    return QString(2 * std::min(i, path), ' ') + Q(model_.Item(i));
  }
  QListWidgetItem* MakeItem(int i) const {
    auto* it = new QListWidgetItem(TextOf(i));
    if (checks_) {
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(static_cast<ui::CheckListBox&>(model_).Checked(i) ? Qt::Checked : Qt::Unchecked);
    }
    return it;
  }
  void Sync(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || list_->count() != model_.Count()) {
      list_->setUpdatesEnabled(false);
      list_->clear();
      if (checks_) {
        for (int i = 0; i < model_.Count(); ++i) list_->addItem(MakeItem(i));
      } else {
        QStringList texts;
        texts.reserve(model_.Count());
        for (int i = 0; i < model_.Count(); ++i) texts << TextOf(i);
        list_->addItems(texts);
      }
      list_->setUpdatesEnabled(true);
    }
    list_->setSelectionMode(model_.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    SyncSelection();
  }
  // `all`: every item's selection and check; otherwise only the current
  // item (items keep their own state as others come and go).
  void SyncSelection(bool all = true) {
    bool was = syncing;
    syncing = true;
    if (model_.MultiSelect() && all) {
      for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* it = list_->item(i);
        if (it->isSelected() != model_.Selected(i)) it->setSelected(model_.Selected(i));
      }
      if (list_->currentRow() != model_.ItemIndex())
        list_->setCurrentRow(model_.ItemIndex(), QItemSelectionModel::NoUpdate);
    } else if (model_.MultiSelect()) {
      if (list_->currentRow() != model_.ItemIndex())
        list_->setCurrentRow(model_.ItemIndex(), QItemSelectionModel::NoUpdate);
    } else if (list_->currentRow() != model_.ItemIndex() ||
               (model_.ItemIndex() >= 0 && !list_->item(model_.ItemIndex())->isSelected())) {
      list_->setCurrentRow(model_.ItemIndex(), QItemSelectionModel::ClearAndSelect);
    }
    if (checks_ && all) {
      auto& m = static_cast<ui::CheckListBox&>(model_);
      for (int i = 0; i < list_->count(); ++i) {
        Qt::CheckState want = m.Checked(i) ? Qt::Checked : Qt::Unchecked;
        if (list_->item(i)->checkState() != want) list_->item(i)->setCheckState(want);
      }
    }
    syncing = was;
  }

 private:
  QListWidget* list_;
  ui::ListBox& model_;
  bool checks_;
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
