// Push buttons, check boxes, radio buttons and radio groups.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/ui/controls.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

// A check or radio mark takes clicks on itself and its text only.
QPoint OnMark(QWidget* b) { return QPoint(std::min(6, b->width() / 2), b->height() / 2); }

class ButtonView : public ControlView {
 public:
  ButtonView(ui::Control& c, QWidget* parent) : ControlView(c, new QPushButton(parent)) {
    ui::Control* cp = &c;
    // Later, from the loop: the handler may rebuild this very widget.
    connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
            [cp] { QTimer::singleShot(0, [cp] { cp->UserClick(); }); });
  }

 protected:
  void Sync(ui::Aspect) override { static_cast<QPushButton*>(widget)->setText(Q(control.Caption())); }
};

// Check boxes and radio buttons: a click or Space on the widget is the
// model's click; the model's state is what the widget shows.
class CheckView : public ControlView {
 public:
  CheckView(ui::Control& c, QAbstractButton* b) : ControlView(c, b), button_(b) {
    connect(b, &QAbstractButton::clicked, this, [this] {
      control.UserClick();
      Sync(ui::Aspect::kSelection);
    });
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    if (a.verb != ui::ControlAction::Verb::kCheck) return ControlView::Perform(a);
    if (Checked() == a.checked) return true;
    if (!a.checked && control.GetKind() == ui::Control::Kind::kRadioButton) return false;
    SendClick(button_, OnMark(button_));
    return true;
  }

 protected:
  bool Checked() const {
    return control.GetKind() == ui::Control::Kind::kCheckBox ? static_cast<ui::CheckBox&>(control).Checked()
                                                             : static_cast<ui::RadioButton&>(control).Checked();
  }
  void Sync(ui::Aspect) override {
    syncing = true;
    button_->setText(Q(control.Caption()));
    button_->setChecked(Checked());
    syncing = false;
  }

 private:
  QAbstractButton* button_;
};

// The items are radio buttons made when the items change; a choice only
// moves the check.
class RadioGroupView : public ControlView {
 public:
  RadioGroupView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QGroupBox(parent)), model_(static_cast<ui::RadioGroup&>(c)) {}

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    if (a.verb != ui::ControlAction::Verb::kSelect) return ControlView::Perform(a);
    if (a.index < 0 || a.index >= static_cast<int>(buttons_.size())) return false;
    SendClick(buttons_[a.index], OnMark(buttons_[a.index]));
    return true;
  }

 protected:
  void Sync(ui::Aspect aspect) override {
    auto* g = static_cast<QGroupBox*>(widget);
    g->setTitle(Q(control.Caption()));
    if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems ||
        static_cast<int>(buttons_.size()) != model_.Items().Count()) {
      for (QRadioButton* old : buttons_) delete old;
      buttons_.clear();
      for (int i = 0; i < model_.Items().Count(); ++i) {
        auto* b = new QRadioButton(Q(model_.Items()[i]), g);
        b->setAutoExclusive(false);
        b->setGeometry(8, 20 + i * 22, std::max(0, control.Width() - 16), 20);
        connect(b, &QRadioButton::clicked, this, [this, i] {
          model_.UserSelect(i);
          Sync(ui::Aspect::kSelection);
        });
        b->show();
        buttons_.push_back(b);
      }
    }
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) buttons_[i]->setChecked(i == model_.ItemIndex());
  }

 private:
  ui::RadioGroup& model_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace

std::unique_ptr<ControlView> MakeButtonView(ui::Control& c, QWidget* p) { return std::make_unique<ButtonView>(c, p); }
std::unique_ptr<ControlView> MakeCheckBoxView(ui::Control& c, QWidget* p) {
  return std::make_unique<CheckView>(c, new QCheckBox(p));
}
std::unique_ptr<ControlView> MakeRadioButtonView(ui::Control& c, QWidget* p) {
  auto* b = new QRadioButton(p);
  b->setAutoExclusive(false);  // the model groups them by parent
  return std::make_unique<CheckView>(c, b);
}
std::unique_ptr<ControlView> MakeRadioGroupView(ui::Control& c, QWidget* p) {
  return std::make_unique<RadioGroupView>(c, p);
}

}  // namespace ui_qt
