/*
 * Keeps a window's state (bounds, visibility, focus, modal result, lists of controls, menus and
 * timers) and turns calls from code, views and scripts into handler runs. Changes are stored first
 * and then reported through Notify or the application's view, so whoever is told reads the new
 * state. Handlers run through Application::Invoke, whose false result means the handler did not
 * run, and callers stop there or treat it as a refusal. A modal showing spans several calls:
 * ShowModal hands control to the view, SetModalResult signals it, and CheckModalEnd decides
 * whether the showing is over. The lists hold plain pointers that members add and remove
 * themselves.
 */
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/resize_kit.h"
#include "platform/ui/transcript.h"

namespace ui {
namespace {

// Both kinds may be cast to Button, so the static_casts below rely on this test coming first.
bool IsButton(const Control& c) {
  return c.GetKind() == Control::Kind::kButton || c.GetKind() == Control::Kind::kBitButton;
}

}  // namespace

Form::Form(Application& app, std::u16string className) : app_(app), className_(std::move(className)) {}

Form::~Form() = default;

void Form::SetCaption(std::u16string c) {
  caption_ = std::move(c);
  Notify(Aspect::kText);
}

void Form::SetBounds(int left, int top, int width, int height) {
  Rect r{left, top, width, height};
  if (r == bounds_) return;
  bool resized = r.width != bounds_.width || r.height != bounds_.height;
  bounds_ = r;
  Notify(Aspect::kBounds);
  // The bars are laid out before FormResize, so the handler sees them in place. A mere move skips
  // both steps, and before the first showing a new size runs no handler.
  if (resized) AlignStatusBars();
  if (resized && shownOnce_) FireForm(&bounds_, [this] { FormResize(); });
}

void Form::AlignStatusBars() {
  for (Control* c : Children()) {
    if (c->GetKind() != Control::Kind::kStatusBar) continue;
    // A bar without a height gets 19. With the starting 640 x 480 frame and a menu bar, the client
    // area is 624 x 421 and such a bar lies at top 402.
    int h = c->Height() > 0 ? c->Height() : 19;
    c->SetBounds(0, std::max(0, ClientHeight() - h), ClientWidth(), h);
  }
}

int Form::ClientWidth() const { return std::max(0, bounds_.width - kFrameWidth); }

int Form::ClientHeight() const {
  return std::max(0, bounds_.height - kFrameHeight - (mainMenu_ ? kMenuBarHeight : 0));
}

// The inverse of ClientWidth and ClientHeight: 624 x 441 without a menu gives a 640 x 480 frame.
// The menu bar counts only if the main menu is already registered; one added later takes its 20
// from the client height.
void Form::SetClientSize(int width, int height) {
  SetBounds(bounds_.left, bounds_.top, width + kFrameWidth,
            height + kFrameHeight + (mainMenu_ ? kMenuBarHeight : 0));
}

void Form::CenterOnDesktop() {
  Rect area = app_.WorkArea();
  // Half of the spare room goes to each side: a 640 wide form in an area 1920 wide from 0 gets
  // left 640. A form larger than the area starts before its edge.
  SetBounds(area.left + (area.width - bounds_.width) / 2, area.top + (area.height - bounds_.height) / 2,
            bounds_.width, bounds_.height);
}

void Form::Minimize() {
  if (state_ == WindowState::kMinimized) return;
  state_ = WindowState::kMinimized;
  Notify(Aspect::kAll);
}

void Form::Restore() {
  state_ = WindowState::kNormal;
  Notify(Aspect::kAll);
}

void Form::Maximize() {
  state_ = WindowState::kMaximized;
  Notify(Aspect::kAll);
}

void Form::TakeDesignSize() {
  // Zero in both means not set yet; a size given through SetDesignClientSize stays as it is.
  if (designWidth_ == 0 && designHeight_ == 0) {
    designWidth_ = ClientWidth();
    designHeight_ = ClientHeight();
  }
}

void Form::Show() {
  if (visible_) return;
  if (!shownOnce_) {
    // Done once, before the form is visible. The status bars are aligned before the resize kit
    // takes the design, so it meets them in their final place.
    TakeDesignSize();
    if (position_ != FormPosition::kDesigned) CenterOnDesktop();
    AlignStatusBars();
    if (resizeKit_) resizeKit_->TakeDesign();
    shownOnce_ = true;
  }
  // Set ahead of the view call and FormShow, so a nested Show returns at once. FormShow may hide
  // the form again, which is why the focus step checks visible_.
  visible_ = true;
  app_.View().FormShown(*this);
  FireForm(&visible_, [this] { FormShow(); });
  // The keyboard starts at the first control in tab order unless the
  // program chose one.
  if (!activeControl_ && visible_)
    if (Control* first = FirstFocusable(*this)) SetActiveControl(first);
  app_.Activate(*this);
}

Control* Form::FirstFocusable(Container& in) {
  for (Control* c : in.Children()) {
    // A hidden or disabled container rules out everything inside it. The search goes depth first,
    // and a container that takes the focus itself wins over its contents.
    if (!c->Showing() || !c->EffectivelyEnabled()) continue;
    if (c->AcceptsFocus()) return c;
    if (auto* inner = dynamic_cast<Container*>(c))
      if (Control* found = FirstFocusable(*inner)) return found;
  }
  return nullptr;
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  app_.View().FormHidden(*this);
  app_.FormHidden(*this);
}

void Form::Close() {
  if (modal_) {
    // Nothing is asked here: CheckModalEnd runs FormCloseQuery and FormClose for a modal form, so
    // asking now would ask twice.
    SetModalResult(kMrCancel);
    return;
  }
  bool canClose = true;
  if (!FireForm(&className_, [&] { FormCloseQuery(canClose); }) || !canClose) return;
  CloseAction action = this == app_.MainForm() ? CloseAction::kFree : CloseAction::kHide;
  FireForm(&caption_, [&] { FormClose(action); });
  if (action == CloseAction::kNone) return;
  if (action == CloseAction::kMinimize) {
    Minimize();
    return;
  }
  // kHide and kFree both end up here, and on the main form either one terminates the program.
  // kNone and kMinimize have returned before that.
  Hide();
  if (this == app_.MainForm()) app_.Terminate(app_.ExitCode());
}

void Form::UserClose() {
  Form* modal = app_.ModalForm();
  if (modal && modal != this) return;
  Close();
}

int Form::ShowModal() {
  if (modal_ || visible_) return kMrCancel;  // the platform refuses this too
  // The old result is cleared before the showing starts, so a result set on the form earlier
  // cannot end it.
  modal_ = true;
  modalDone_ = false;
  modalResult_ = kMrNone;
  Form* before = app_.ActiveForm();
  app_.PushModal(*this);
  Show();
  app_.View().RunModal(*this);
  // The view may return without CheckModalEnd having agreed. The showing then ends unasked, with
  // the result that is set or else cancel.
  if (!modalDone_) ForceModalEnd(modalResult_ == kMrNone ? kMrCancel : modalResult_);
  int result = modalResult_;
  Hide();
  modal_ = false;
  app_.PopModal(*this);
  if (Transcript* t = app_.GetTranscript()) t->RecordModal(className_, result);
  // Back to the form beneath: it becomes the active window again.
  if (before && before != this && before->Visible() && !app_.Terminated()) app_.Activate(*before);
  return result;
}

void Form::SetModalResult(int r) {
  modalResult_ = r;
  // kMrNone is stored without waking the view, since it does not end a showing.
  if (modal_ && r != kMrNone) app_.View().ModalResultSet(*this);
}

bool Form::CheckModalEnd() {
  if (!modal_) return true;
  // Once agreed, later checks answer true without running the close handlers again.
  if (modalDone_) return true;
  if (app_.Terminated()) {
    ForceModalEnd(modalResult_ == kMrNone ? kMrCancel : modalResult_);
    return true;
  }
  if (modalResult_ == kMrNone) return false;
  bool canClose = true;
  if (!FireForm(&className_, [&] { FormCloseQuery(canClose); }) || !canClose) {
    // Clearing the refused result keeps the next check from asking again; the form stays up until
    // another result is set.
    modalResult_ = kMrNone;
    return false;
  }
  CloseAction action = CloseAction::kHide;
  FireForm(&caption_, [&] { FormClose(action); });
  if (action == CloseAction::kNone) {
    modalResult_ = kMrNone;
    return false;
  }
  modalDone_ = true;
  return true;
}

void Form::ForceModalEnd(int result) {
  modalResult_ = result;
  modalDone_ = true;
}

void Form::SetActiveControl(Control* c) {
  if (c == activeControl_) return;
  Control* before = activeControl_;
  // Stored before OnExit runs, so the handler already sees the new focus and a nested call for the
  // same control returns at once.
  activeControl_ = c;
  if (before && before->OnExit) app_.Invoke(&before->OnExit, before->OnExit);
  if (c && c->OnEnter) app_.Invoke(&c->OnEnter, c->OnEnter);
  // The view moves the keyboard there, unless a handler moved it on.
  if (c && activeControl_ == c) c->NotifyFocus();
}

void Form::Defocus(const Control& going) {
  // Climbs from the focused control through its parents, so hiding a panel also takes the focus
  // from an edit inside it.
  for (Control* c = activeControl_; c; c = c->Parent()->AsControl())
    if (c == &going) return SetActiveControl(nullptr);
}

Control* Form::FindControl(std::u16string_view name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

MenuItem* Form::FindMenuItem(std::u16string_view name) const {
  for (ui::Menu* m : menus_)
    if (MenuItem* i = m->Find(name)) return i;
  return nullptr;
}

Timer* Form::FindTimer(std::u16string_view name) const {
  for (Timer* t : timers_)
    if (t->Name() == name) return t;
  return nullptr;
}

StatusBar* Form::HintBar() const {
  for (Control* c : controls_)
    if (c->GetKind() == Control::Kind::kStatusBar && static_cast<StatusBar*>(c)->AutoHint())
      return static_cast<StatusBar*>(c);
  return nullptr;
}

bool Form::UserGesture(int id) {
  bool handled = false;
  return FireForm(&bounds_.left, [&] { FormGesture(id, handled); });
}

bool Form::UserContextMenu(int x, int y) {
  if (!popup_ || !popup_->AutoPopup()) return false;
  popup_->SetPopupComponent(nullptr);
  popup_->Popup(x, y);
  return true;
}

void Form::UserResize(int width, int height) {
  if (width == bounds_.width && height == bounds_.height) return;
  bounds_.width = width;
  bounds_.height = height;
  Notify(Aspect::kBounds);
  // Aligned once so that FormResize sees the bars in place, and again at the end because the
  // handler or the rescaling may have moved them.
  AlignStatusBars();
  FireForm(&bounds_, [this] { FormResize(); });
  if (resizeKit_ && resizeKit_->Enabled()) resizeKit_->Rescale();
  AlignStatusBars();
}

bool Form::UserKey(Control* target, int virtualKey, char16_t ch, int shift) {
  // A copy, because handlers may change or zero it while the shortcut test and the key up need the
  // original code.
  int key = virtualKey;
  bool shortcut = false;
  if (key != 0) {
    if (!UserKeyDown(target, key, shift)) return false;
    // Key 0 can mean a shortcut or a handler that swallowed it. Only a shortcut drops the
    // character: if OnKeyDown zeroes 13, KeyDefault is skipped but the '\r' still goes to
    // UserKeyPress.
    shortcut = key == 0 && FindShortCut(virtualKey | shift) != nullptr;
    if (key != 0 && target) target->KeyDefault(key, shift);
  }
  if (ch != 0 && !shortcut) {
    if (!UserKeyPress(target, ch)) return false;
    if (ch != 0 && !((ch == u'\r' || ch == 27) && PressDialogButton(target, ch)) && target) {
      // Escape is never typed, and Enter only into a control that wants it.
      if (ch != 27 && (ch != u'\r' || target->WantsReturn())) target->TypeChar(ch);
    }
  }
  if (virtualKey != 0) {
    int up = virtualKey;
    return UserKeyUp(target, up, shift);
  }
  return true;
}

MenuItem* Form::FindShortCut(int shortCut) const {
  if (shortCut == 0) return nullptr;
  for (ui::Menu* m : menus_)
    if (MenuItem* i = m->Root().FindShortCut(shortCut)) return i;
  return nullptr;
}

bool Form::UserKeyDown(Control* target, int& key, int shift) {
  if (key == 0) return true;
  if (MenuItem* item = FindShortCut(key | shift)) {
    // Cleared before the click, so the caller sees the key as taken whatever the item's handler
    // does.
    key = 0;
    return item->UserClick();
  }
  if (keyPreview_ && !FireForm(&keyPreview_, [&] { FormKeyDown(key); })) return false;
  if (key != 0 && target && target->OnKeyDown && !app_.Invoke(&target->OnKeyDown, [&] { target->OnKeyDown(key); }))
    return false;
  return true;
}

bool Form::UserKeyPress(Control* target, char16_t& ch) {
  if (ch == 0) return true;
  if (keyPreview_ && !FireForm(&taskbar_, [&] { FormKeyPress(ch); })) return false;
  if (ch != 0 && target && target->OnKeyPress && !app_.Invoke(&target->OnKeyPress, [&] { target->OnKeyPress(ch); }))
    return false;
  return true;
}

bool Form::PressDialogButton(Control* target, char16_t ch) {
  // Leaves Enter to a control such as a memo, even when the form has a default button.
  if (ch == u'\r' && target && target->WantsReturn()) return false;
  // A focused button is the one Enter presses, the default one or not.
  if (ch == u'\r' && target && IsButton(*target) && target->Showing() && target->EffectivelyEnabled()) {
    static_cast<Button*>(target)->UserPress();
    return true;
  }
  for (Control* c : controls_) {
    if (!IsButton(*c)) continue;
    auto* b = static_cast<Button*>(c);
    // Hidden or disabled buttons are passed over and the search goes on, so the first usable match
    // in registration order is pressed.
    if ((ch == u'\r' ? b->Default() : b->Cancel()) && b->Showing() && b->EffectivelyEnabled()) {
      b->UserPress();
      return true;
    }
  }
  // A dialog whose way out is its close button alone closes by Escape too.
  if (Button* close = ch == 27 && this != app_.MainForm() ? CloseButton() : nullptr) {
    close->UserPress();
    return true;
  }
  return false;
}

Button* Form::CloseButton() const {
  for (Control* c : controls_)
    if (IsButton(*c) && (c->Name() == u"BBclose" || c->Name() == u"Bclose") && c->Showing() && c->EffectivelyEnabled())
      return static_cast<Button*>(c);
  return nullptr;
}

bool Form::UserKeyUp(Control* target, int& key, int shift) {
  (void)shift;
  if (key == 0) return true;
  if (keyPreview_ && !FireForm(&designWidth_, [&] { FormKeyUp(key); })) return false;
  if (key != 0 && target && target->OnKeyUp && !app_.Invoke(&target->OnKeyUp, [&] { target->OnKeyUp(key); }))
    return false;
  return true;
}

void Form::Notify(Aspect aspect) {
  if (observer_) observer_->FormChanged(*this, aspect);
}

void Form::NotifyMenu(MenuItem& item) {
  if (observer_) observer_->MenuChanged(*this, item);
}

void Form::Register(Control* c) { controls_.push_back(c); }

void Form::Unregister(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  // The focus is dropped without OnExit, as the control is going away.
  if (activeControl_ == c) activeControl_ = nullptr;
}

void Form::RegisterTimer(Timer* t) { timers_.push_back(t); }

void Form::UnregisterTimer(Timer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

void Form::RegisterMenu(ui::Menu* m, bool isMain) {
  menus_.push_back(m);
  if (isMain) mainMenu_ = static_cast<MainMenu*>(m);
}

void Form::UnregisterMenu(ui::Menu* m) {
  menus_.erase(std::remove(menus_.begin(), menus_.end(), m), menus_.end());
  if (mainMenu_ == m) mainMenu_ = nullptr;
  // A pop-up menu that goes leaves no control pointing at it.
  if (popup_ == m) popup_ = nullptr;
  // Controls hold plain pointers to their pop-up menu, which would dangle once the menu is gone.
  for (Control* c : controls_)
    if (c->GetPopupMenu() == m) c->SetPopupMenu(nullptr);
}

// The key is just an address that tells one handler from another, as overrides have no Handler
// object of their own. The member it points at has nothing to do with the handler; a new handler
// needs an address not yet used.
bool Form::FireForm(const void* key, const std::function<void()>& fn) { return app_.Invoke(key, fn); }

// Timer

Timer::Timer(Form* form, std::u16string name) : form_(form), name_(std::move(name)) {
  form_->RegisterTimer(this);
  form_->App().View().TimerChanged(*this);
}

Timer::~Timer() {
  // The view lets go of the timer while it is still registered. Both calls go through form_, so
  // the form must outlive its timers.
  form_->App().View().TimerGone(*this);
  form_->UnregisterTimer(this);
}

void Timer::SetInterval(int ms) {
  interval_ = ms;
  form_->App().View().TimerChanged(*this);
}

void Timer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  form_->App().View().TimerChanged(*this);
}

bool Timer::Tick() {
  // An interval of 0 or less never ticks, even when enabled. An enabled timer without a handler
  // still counts as ticked.
  if (!enabled_ || interval_ <= 0) return false;
  if (!OnTimer) return true;
  return form_->App().Invoke(&OnTimer, OnTimer);
}

}  // namespace ui
