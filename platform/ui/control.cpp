/*
 * Holds the state that controls share and turns a person's actions into handler calls. The setters
 * here return early when nothing changes; otherwise they store the value and tell the observer, if
 * one is attached, which aspect changed. The User calls first ask whether a person could act, then
 * run the handler through the application, which may refuse it. Parent and child point at each
 * other, so the constructor, SetParent and both destructors have to keep the two sides in step.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace ui {

// The parent must not be null, because the form is taken from it before the body runs. The new
// control goes last among the parent's children.
Control::Control(Container* parent, std::u16string name, Kind kind)
    : name_(std::move(name)), kind_(kind), parent_(parent), form_(&parent->ContainerForm()) {
  parent_->children_.push_back(this);
  form_->Register(this);
}

Control::~Control() {
  // The parent is null when the container was destroyed first; there is then no child list to
  // leave.
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  form_->Unregister(this);
}

Container::~Container() {
  for (Control* c : children_) c->parent_ = nullptr;
}

bool Control::SetParent(Container* parent) {
  if (!parent || &parent->ContainerForm() != form_ || observer_) return false;
  if (parent == parent_) return true;
  // Climbs from the new parent up to the form, whose null AsControl ends the loop. Moving panel A
  // into a panel that lies inside A meets A on the way and is refused before either child list is
  // touched.
  for (Container* up = parent; up;) {
    Control* c = up->AsControl();
    if (c == this) return false;  // not into itself
    up = c ? c->Parent() : nullptr;
  }
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = parent;
  parent_->children_.push_back(this);
  return true;
}

Application& Control::App() const { return form_->App(); }

void Control::SetBounds(int left, int top, int width, int height) {
  Rect r{left, top, width, height};
  if (r == bounds_) return;
  bounds_ = r;
  Notify(Aspect::kBounds);
  // The pages are laid out only after bounds_ is stored, because their size is computed from the
  // new Width and Height.
  if (kind_ == Kind::kPageControl) static_cast<PageControl*>(this)->LayOutPages();
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // The flag is already false here, so Showing() answers false while the form takes the focus
  // away.
  if (!v) form_->Defocus(*this);
  Notify(Aspect::kAll);
}

bool Control::Showing() const {
  if (!visible_) return false;
  Control* up = parent_->AsControl();
  return up ? up->Showing() : true;
}

void Control::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  if (!v) form_->Defocus(*this);
  Notify(Aspect::kAll);
}

bool Control::EffectivelyEnabled() const {
  if (!enabled_) return false;
  Control* up = parent_->AsControl();
  return up ? up->EffectivelyEnabled() : true;
}

void Control::SetFont(const Font& f) {
  if (f == font_) return;
  font_ = f;
  Notify(Aspect::kAll);
}

void Control::SetCaption(std::u16string_view caption) {
  if (caption == caption_) return;
  caption_ = std::u16string(caption);
  Notify(Aspect::kText);
}

void Control::Repaint() { Notify(Aspect::kRepaint); }

void Control::Notify(Aspect aspect) {
  if (observer_) observer_->Changed(*this, aspect);
}

void Control::NotifyCell(int col, int row) {
  if (observer_) observer_->CellChanged(*this, col, row);
}

void Control::NotifyItem(ItemChange change, int index, int other) {
  if (observer_) observer_->ItemChanged(*this, change, index, other);
}

bool Control::Fire(const Handler& h) {
  // An unset handler counts as run, so the caller goes on: a button without OnClick still sets its
  // modal result.
  if (!h) return true;
  return App().Invoke(&h, h);
}

bool Control::UserClick() {
  if (!CanAct()) return false;
  if (AcceptsFocus()) form_->SetActiveControl(this);
  return Fire(OnClick);
}

bool Control::UserDblClick() {
  if (!CanAct()) return false;
  return Fire(OnDblClick);
}

bool Control::UserMouseEnter() {
  if (!CanAct()) return false;
  if (StatusBar* bar = form_->HintBar(); bar && !hint_.empty()) bar->ShowHintText(LongHint(hint_));
  return Fire(OnMouseEnter);
}

bool Control::UserMouseLeave() {
  // Only Showing is asked, not CanAct, so a control that was disabled under the pointer still gets
  // its leave event.
  if (!Showing()) return false;
  return Fire(OnMouseLeave);
}

bool Control::UserMouseMove(int x, int y) {
  if (!CanAct() || !OnMouseMove) return CanAct();
  return App().Invoke(&OnMouseMove, [&] { OnMouseMove(x, y); });
}

bool Control::UserMouseDown(MouseButton b, int x, int y) {
  if (!CanAct() || !OnMouseDown) return CanAct();
  return App().Invoke(&OnMouseDown, [&] { OnMouseDown(b, x, y); });
}

bool Control::UserMouseUp(MouseButton b, int x, int y) {
  if (!CanAct() || !OnMouseUp) return CanAct();
  return App().Invoke(&OnMouseUp, [&] { OnMouseUp(b, x, y); });
}

bool Control::UserKey(int virtualKey, char16_t ch, int shift) {
  if (!CanAct()) return false;
  if (AcceptsFocus()) form_->SetActiveControl(this);
  return form_->UserKey(this, virtualKey, ch, shift);
}

bool Control::UserGesture(int id) {
  if (!CanAct()) return false;
  bool handled = false;
  // The handler sets handled by reference. Left false, the gesture goes on to the form; a refused
  // handler ends the call without asking the form.
  if (OnGesture && !App().Invoke(&OnGesture, [&] { OnGesture(id, handled); })) return false;
  if (!handled) form_->UserGesture(id);
  return true;
}

bool Control::UserContextMenu(int x, int y) {
  if (!CanAct()) return false;
  // A menu with AutoPopup off is passed over and the search goes on with the parent. The popup
  // component is the control that was clicked, even when the menu belongs to a panel around it.
  for (Control* c = this; c; c = c->parent_->AsControl()) {
    if (ui::PopupMenu* menu = c->popup_; menu && menu->AutoPopup()) {
      menu->SetPopupComponent(this);
      menu->Popup(x, y);
      return true;
    }
  }
  return form_->UserContextMenu(x, y);
}

// Splits at the first bar: "Open|Opens a file" gives "Opens a file" here and "Open" in ShortHint.
// A hint without a bar comes back whole from both.
std::u16string LongHint(std::u16string_view hint) {
  size_t bar = hint.find(u'|');
  return std::u16string(bar == std::u16string_view::npos ? hint : hint.substr(bar + 1));
}

std::u16string ShortHint(std::u16string_view hint) {
  size_t bar = hint.find(u'|');
  return std::u16string(bar == std::u16string_view::npos ? hint : hint.substr(0, bar));
}

}  // namespace ui
