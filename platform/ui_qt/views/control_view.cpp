#include "platform/ui_qt/views/control_view.h"

#include <QApplication>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <map>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui_qt/background_show.h"

namespace ui_qt {

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

QColor ColorOf(ui::Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QFont FontOf(const ui::Font& f) {
  // The CJK font backs a font of another name; named twice, it would make
  // Qt ask fontconfig for every script's fallbacks as each font loads.
  static const QString kCjk = QStringLiteral("Noto Sans CJK JP");
  QFont font(Q(f.name));
  if (font.family() != kCjk) font.setFamilies({Q(f.name), kCjk});
  // Design sizes are points at 96 dots per inch: 9 points are 12 pixels,
  // whatever the screen's own resolution.
  font.setPixelSize(qRound((f.size > 0 ? f.size : 9) * 96.0 / 72.0));
  font.setBold(f.bold);
  font.setUnderline(f.underline);
  return font;
}

namespace {
const std::map<int, int>& KeyTable() {
  static const std::map<int, int> table = {
      {Qt::Key_Backspace, ui::kKeyBack}, {Qt::Key_Tab, ui::kKeyTab},        {Qt::Key_Return, ui::kKeyEnter},
      {Qt::Key_Enter, ui::kKeyEnter},    {Qt::Key_Shift, ui::kKeyShift},    {Qt::Key_Control, ui::kKeyControl},
      {Qt::Key_Alt, ui::kKeyMenu},       {Qt::Key_Escape, ui::kKeyEscape},  {Qt::Key_Space, ui::kKeySpace},
      {Qt::Key_PageUp, ui::kKeyPageUp},  {Qt::Key_PageDown, ui::kKeyPageDown}, {Qt::Key_End, ui::kKeyEnd},
      {Qt::Key_Home, ui::kKeyHome},      {Qt::Key_Left, ui::kKeyLeft},      {Qt::Key_Up, ui::kKeyUp},
      {Qt::Key_Right, ui::kKeyRight},    {Qt::Key_Down, ui::kKeyDown},      {Qt::Key_Insert, ui::kKeyInsert},
      {Qt::Key_Delete, ui::kKeyDelete},
  };
  return table;
}
}  // namespace

int VirtualKeyOf(int qtKey) {
  if (auto it = KeyTable().find(qtKey); it != KeyTable().end()) return it->second;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return ui::kKeyF1 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  return 0;
}

int QtKeyOf(int vk) {
  if (vk == ui::kKeyEnter) return Qt::Key_Return;
  for (const auto& [qt, v] : KeyTable())
    if (v == vk) return qt;
  if (vk >= ui::kKeyF1 && vk < ui::kKeyF1 + 12) return Qt::Key_F1 + (vk - ui::kKeyF1);
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  return Qt::Key_unknown;
}

int ShiftOf(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? ui::kShiftKey : 0) | (m & Qt::ControlModifier ? ui::kCtrlKey : 0) |
         (m & Qt::AltModifier ? ui::kAltKey : 0);
}

ui::Control* ControlOf(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<ui::Control*>(v.value<void*>());
    if (w->isWindow()) break;
  }
  return nullptr;
}

void SendClick(QWidget* w, QPoint at, Qt::KeyboardModifiers mods) {
  QPointF global = w->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, mods);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, mods);
  QApplication::sendEvent(w, &release);
}

void SendDoubleClick(QWidget* w, QPoint at) {
  SendClick(w, at);
  QPointF global = w->mapToGlobal(QPointF(at));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void SendKey(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(w, &release);
}

void SendCommit(QWidget* w, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(w, &e);
}

// ControlView

ControlView::ControlView(ui::Control& c, QWidget* w) : control(c), widget(w) {
  c.SetObserver(this);
  widget->setObjectName(Q(c.Name()));
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&c)));
  widget->setAttribute(Qt::WA_Hover);
  widget->installEventFilter(this);
  keyWidgets_.push_back(widget);
}

ControlView::~ControlView() { control.SetObserver(nullptr); }

void ControlView::WatchKeys(QWidget* inner) {
  inner->installEventFilter(this);
  keyWidgets_.push_back(inner);
}

void ControlView::Changed(ui::Control&, ui::Aspect aspect) {
  if (aspect == ui::Aspect::kFocus) {
    // As the keyboard moves there: an edit's text is selected whole.
    if (widget->isVisible() && widget->isEnabled()) Focus(widget, Qt::TabFocusReason);
    return;
  }
  syncing = true;
  ui::Control& c = control;
  if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kBounds) {
    widget->setGeometry(c.Left(), c.Top(), c.Width(), c.Height());
  }
  if (aspect == ui::Aspect::kAll) {
    // Qt hands the keyboard of a widget it hides or disables to the next
    // one in tab order, where Enter would press a button nobody reached;
    // the form keeps it, as the model has it (Form::Defocus).
    if (QWidget* fw = QApplication::focusWidget();
        fw && (!c.Visible() || !c.Enabled()) && (fw == widget || widget->isAncestorOf(fw)))
      widget->window()->setFocus(Qt::OtherFocusReason);
    widget->setVisible(c.Visible());
    widget->setEnabled(c.Enabled());
    widget->setFont(FontOf(c.GetFont()));
    widget->setToolTip(c.ShowHint() ? Q(ui::ShortHint(c.Hint())) : QString());
    // The model's colours are an enabled control's; a disabled one keeps
    // the style's greyed look.
    QPalette pal = widget->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      pal.setColor(g, QPalette::WindowText, ColorOf(c.GetFont().color));
      pal.setColor(g, QPalette::Text, ColorOf(c.GetFont().color));
      pal.setColor(g, QPalette::ButtonText, ColorOf(c.GetFont().color));
      if (c.GetColor() != ui::kDefaultColor) {
        pal.setColor(g, QPalette::Window, ColorOf(c.GetColor()));
        pal.setColor(g, QPalette::Base, ColorOf(c.GetColor()));
      }
    }
    widget->setPalette(pal);
  }
  if (aspect != ui::Aspect::kBounds && aspect != ui::Aspect::kRepaint) Sync(aspect);
  syncing = false;
  // A handler that blocks still shows its change (a lock wait's mark).
  if (aspect == ui::Aspect::kRepaint && widget->isVisible()) widget->repaint();
}

void ControlView::Focus(QWidget* w, Qt::FocusReason reason) {
  // A window back on its own while another program is in front waits
  // for the person to come to it.
  if (QWidget* win = w->window(); !win->isActiveWindow() && !ShownWithoutFocus(*win)) win->activateWindow();
  w->setFocus(reason);
}

void ControlView::TypeKey(int vk, char16_t ch, int shift) {
  QWidget* to = QApplication::focusWidget();
  if (!to || ControlOf(to) != &control) to = widget->focusProxy() ? widget->focusProxy() : widget;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  if (shift & ui::kShiftKey) mods |= Qt::ShiftModifier;
  if (shift & ui::kCtrlKey) mods |= Qt::ControlModifier;
  if (shift & ui::kAltKey) mods |= Qt::AltModifier;
  QString text = ch ? QString(QChar(ch)) : QString();
  int key = vk ? QtKeyOf(vk) : Qt::Key_unknown;
  if (vk == 0 && ch > 0x7F) return SendCommit(to, text);  // a character no key makes
  SendKey(to, key, mods, text);
}

std::optional<bool> ControlView::Perform(const ui::ControlAction& a) {
  using V = ui::ControlAction::Verb;
  switch (a.verb) {
    case V::kClick: {
      // Check and radio marks take clicks on the mark and its text only.
      auto k = control.GetKind();
      bool mark = k == ui::Control::Kind::kCheckBox || k == ui::Control::Kind::kRadioButton;
      SendClick(widget, mark ? QPoint(std::min(6, widget->width() / 2), widget->height() / 2) : widget->rect().center());
      return true;
    }
    case V::kDblClick: SendDoubleClick(widget, widget->rect().center()); return true;
    case V::kKey:
      if (control.AcceptsFocus()) Focus(widget);
      TypeKey(a.virtualKey, a.ch, a.shift);
      return true;
    default: return std::nullopt;
  }
}

bool ControlView::KeyPressed(QObject* obj, QKeyEvent* k) {
  // Only where the key arrives first: a key a child widget passed up
  // belongs to that child's control, not to its container.
  QWidget* fw = QApplication::focusWidget();
  if (fw ? fw != obj : obj != widget) return false;
  ui::Form& form = control.OwnerForm();
  int vk = VirtualKeyOf(k->key()), shift = ShiftOf(k->modifiers());
  QString text = k->text();
  char16_t ch = 0;
  if (text.size() == 1 && (text[0].unicode() >= 0x20 || text[0] == u'\r' || text[0] == u'\x1b' || text[0] == u'\b'))
    ch = text[0].unicode();
  if ((shift & (ui::kCtrlKey | ui::kAltKey)) && ch < 0x20) ch = 0;
  if (vk == ui::kKeyEnter) ch = u'\r';
  if (vk == 0 && ch == 0) return false;
  int key = vk;
  if (vk != 0) {
    if (!form.UserKeyDown(&control, key, shift)) return true;
    if (key == 0) return true;  // a shortcut or a handler took it
    if (ch == 0 && TakesKey(key, shift)) {
      control.KeyDefault(key, shift);
      return true;
    }
  }
  if (ch == 0) return false;
  char16_t typed = ch;
  if (!form.UserKeyPress(&control, typed) || typed == 0) return true;
  if ((typed == u'\r' || typed == 27) && form.PressDialogButton(&control, typed)) return true;
  if (typed == u'\r' && control.GetKind() == ui::Control::Kind::kMemo && !control.WantsReturn()) return true;
  if (typed != ch) {
    // A handler changed the character: the widget gets the new one.
    passing_ = true;
    ++resending_;
    QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(typed)));
    QApplication::sendEvent(obj, &changed);
    --resending_;
    passing_ = false;
    return true;
  }
  return false;
}

bool ControlView::eventFilter(QObject* obj, QEvent* e) {
  bool own = obj == widget;
  bool keyWidget = std::find(keyWidgets_.begin(), keyWidgets_.end(), obj) != keyWidgets_.end();
  switch (e->type()) {
    case QEvent::KeyPress: {
      // While a view hands a key to its own widgets, the containers above
      // do not see it again.
      if (resending_ > 0) return !passing_ && keyWidget && (e->accept(), true);
      if (!keyWidget) return false;
      // Taken here: accepted, or the key goes on up to the parents.
      if (KeyPressed(obj, static_cast<QKeyEvent*>(e))) return e->accept(), true;
      // The control's widgets have the key; it goes no further up (the
      // form and the containers around would take it for theirs).
      passing_ = true;
      ++resending_;
      e->accept();
      QApplication::sendEvent(obj, e);
      --resending_;
      passing_ = false;
      e->accept();
      return true;
    }
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      QWidget* fw = QApplication::focusWidget();
      if (resending_ > 0) return !passing_ && keyWidget && (e->accept(), true);
      if (!keyWidget || k->isAutoRepeat() || (fw ? fw != obj : !own)) return false;
      int key = VirtualKeyOf(k->key());
      if (!key) return false;
      // The widget first (a check box clicks as Space comes up), then the
      // model's key-up, as the headless view orders them.
      passing_ = true;
      ++resending_;
      QApplication::sendEvent(obj, e);
      --resending_;
      passing_ = false;
      control.OwnerForm().UserKeyUp(&control, key, ShiftOf(k->modifiers()));
      e->accept();
      return true;
    }
    case QEvent::InputMethod: {
      // Text an input method commits: each character is typed.
      if (!keyWidget) return false;
      auto* im = static_cast<QInputMethodEvent*>(e);
      for (QChar c : im->commitString()) {
        char16_t ch = c.unicode();
        control.OwnerForm().UserKeyPress(&control, ch);
      }
      return false;
    }
    default: break;
  }
  if (!own) return false;
  switch (e->type()) {
    case QEvent::Enter: control.UserMouseEnter(); break;
    case QEvent::Leave: control.UserMouseLeave(); break;
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      auto b = m->button() == Qt::RightButton    ? ui::MouseButton::kRight
               : m->button() == Qt::MiddleButton ? ui::MouseButton::kMiddle
                                                 : ui::MouseButton::kLeft;
      control.UserMouseDown(b, static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      control.UserMouseMove(static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      auto b = m->button() == Qt::RightButton ? ui::MouseButton::kRight : ui::MouseButton::kLeft;
      control.UserMouseUp(b, static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      if (ClicksOnRelease() && m->button() == Qt::LeftButton) control.UserClick();
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (ClicksOnRelease() || control.GetKind() == ui::Control::Kind::kEdit) control.UserDblClick();
      break;
    default: break;
  }
  return false;
}

ViewMaker MakerFor(ui::Control::Kind kind) {
  using K = ui::Control::Kind;
  static const std::map<K, ViewMaker> table = {
      {K::kLabel, MakeLabelView},         {K::kEdit, MakeEditView},
      {K::kMemo, MakeMemoView},           {K::kButton, MakeButtonView},
      {K::kBitButton, MakeButtonView},    {K::kCheckBox, MakeCheckBoxView},
      {K::kRadioButton, MakeRadioButtonView}, {K::kRadioGroup, MakeRadioGroupView},
      {K::kComboBox, MakeComboView},      {K::kDriveCombo, MakeDriveComboView},
      {K::kListBox, MakeListView},        {K::kCheckListBox, MakeListView},
      {K::kFolderList, MakeListView},     {K::kFileList, MakeListView},
      {K::kStringGrid, MakeGridView},     {K::kPanel, MakePanelView},
      {K::kTabSheet, MakePanelView},      {K::kGroupBox, MakeGroupBoxView},
      {K::kPageControl, MakePageControlView}, {K::kProgressBar, MakeProgressView},
      {K::kStatusBar, MakeStatusBarView}, {K::kMonthCalendar, MakeCalendarView},
      {K::kDatePicker, MakeDatePickerView}, {K::kImage, MakeImageView},
      {K::kWebView, MakeWebView},
  };
  auto it = table.find(kind);
  return it != table.end() ? it->second : MakeLabelView;
}

}  // namespace ui_qt
