// One view class per control kind: each makes its widget, follows the
// aspects the model tells it, passes a person's actions on to the model's
// User... calls and does a script's actions through its widget. Adding a
// kind is one class and one line of the table in control_view.cpp. A widget
// the model hides or turns off while it holds the keyboard gives it to its
// window first (Qt would pass it on along the tab order).
#pragma once
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/control.h"

class QKeyEvent;

namespace ui_qt {

QString Q(std::u16string_view s);
std::u16string U(const QString& s);
QColor ColorOf(ui::Color c);
QFont FontOf(const ui::Font& f);
// The model's key code of a Qt key (0 for keys it has none for) and the
// held keys as the model adds them to a shortcut.
int VirtualKeyOf(int qtKey);
int ShiftOf(Qt::KeyboardModifiers m);
// The Qt key of a model key code (the script's keys).
int QtKeyOf(int virtualKey);

// Each control's widget carries its model control, so events on inner
// widgets (a list's viewport) find the control they belong to.
inline constexpr const char* kControlProperty = "bx41control";
ui::Control* ControlOf(QWidget* w);
// A password edit's mask character, which the application's style draws.
inline constexpr const char* kPasswordCharProperty = "bx41passwordChar";

// A person's input sent to a widget as the window system would: a click
// (press and release) at a point, a double click, a key stroke, text
// committed by an input method.
void SendClick(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier);
void SendDoubleClick(QWidget* w, QPoint at);
void SendKey(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text);
void SendCommit(QWidget* w, const QString& text);

class ControlView : public QObject, public ui::ControlObserver {
 public:
  ControlView(ui::Control& c, QWidget* widget);
  ~ControlView() override;

  void Changed(ui::Control&, ui::Aspect aspect) override;
  // Where the widgets of child controls go.
  virtual QWidget* ChildParent() { return widget; }
  // A script's action through the widget; empty: the model does it.
  virtual std::optional<bool> Perform(const ui::ControlAction& action);

  ui::Control& control;
  QWidget* widget;
  // True while a view hands a key on to its own widgets.
  static bool Resending() { return resending_ > 0; }

 protected:
  // The kind's own part of the widget, for the aspect told.
  virtual void Sync(ui::Aspect aspect) { (void)aspect; }
  // Labels, panels and images report a left click as the model's click.
  virtual bool ClicksOnRelease() const { return false; }
  // Key events of an inner widget (a combo's edit) belong to this control.
  void WatchKeys(QWidget* inner);
  // Focuses the widget as a person's click or tab would.
  void Focus(QWidget* w, Qt::FocusReason reason = Qt::MouseFocusReason);
  // A key the model's control moves by itself (KeyDefault) rather than the
  // widget, once the form's key-down handlers have passed it on.
  virtual bool TakesKey(int virtualKey, int shift) { (void)virtualKey, (void)shift; return false; }
  // Types a key into the focused part of the control.
  void TypeKey(int virtualKey, char16_t ch, int shift);
  bool eventFilter(QObject* obj, QEvent* e) override;
  bool syncing = false;

 private:
  bool KeyPressed(QObject* obj, QKeyEvent* k);
  std::vector<QWidget*> keyWidgets_;
  bool passing_ = false;
  static inline int resending_ = 0;
};

// Watches the presses on an item view's viewport: a click on the item that
// is already chosen moves nothing, so Qt tells no change, yet the platform
// fires the click for it as for any other.
class PressWatch : public QObject {
 public:
  // The view's count of choices it passed on, read at each press.
  std::function<int()> choices;
  int atPress = 0;
  bool doubleClick = false;
  // A click whose press chose nothing (and is no double click's second).
  bool ChoseNothing(int choicesNow) const { return !doubleClick && choicesNow == atPress; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) {
      atPress = choices ? choices() : 0;
      doubleClick = false;
    } else if (e->type() == QEvent::MouseButtonDblClick) {
      doubleClick = true;
    }
    return false;
  }
};

using ViewMaker = std::unique_ptr<ControlView> (*)(ui::Control& c, QWidget* parent);
// The view of a control kind.
ViewMaker MakerFor(ui::Control::Kind kind);

// The families' makers (one file each), gathered by MakerFor.
std::unique_ptr<ControlView> MakeLabelView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeEditView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeMemoView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeButtonView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeCheckBoxView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeRadioButtonView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeRadioGroupView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeComboView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeDriveComboView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeListView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeGridView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakePanelView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeGroupBoxView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakePageControlView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeProgressView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeStatusBarView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeCalendarView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeDatePickerView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeImageView(ui::Control& c, QWidget* parent);
std::unique_ptr<ControlView> MakeWebView(ui::Control& c, QWidget* parent);

}  // namespace ui_qt
