// A window of the form model. Programs derive their forms from it, lay the
// controls out in the constructor and override the handlers they need
// (FormCreate, FormActivate, FormCloseQuery, ...). Bounds are the outer
// frame; the client area lies inside the frame, below the menu bar.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class Application;
class Button;
class FileDialog;
class Menu;
class MainMenu;
class MenuItem;
class PopupMenu;
class Timer;
class ResizeKit;
class StatusBar;

enum class CloseAction { kNone, kHide, kFree, kMinimize };
enum class WindowState { kNormal, kMinimized, kMaximized };
enum class FormPosition { kDesigned, kScreenCenter, kDesktopCenter };

// The frame the platform draws around the client area.
inline constexpr int kFrameWidth = 16;    // both side borders together
inline constexpr int kFrameHeight = 39;   // caption bar and bottom border
inline constexpr int kMenuBarHeight = 20;

class FormObserver {
 public:
  virtual ~FormObserver() = default;
  virtual void FormChanged(Form& form, Aspect aspect) = 0;
  virtual void MenuChanged(Form& form, MenuItem& item) { (void)item; FormChanged(form, Aspect::kAll); }
};

class Form : public Container {
 public:
  // `className` is the form's class name ("TMainForm"), by which scripts
  // address it.
  Form(Application& app, std::u16string className);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& App() const { return app_; }
  const std::u16string& ClassName() const { return className_; }
  Form& ContainerForm() override { return *this; }

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string c);

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  const Rect& Bounds() const { return bounds_; }
  // Code's change of the bounds; runs FormResize when the size changes.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, bounds_.top, bounds_.width, bounds_.height); }
  void SetTop(int v) { SetBounds(bounds_.left, v, bounds_.width, bounds_.height); }
  void SetWidth(int v) { SetBounds(bounds_.left, bounds_.top, v, bounds_.height); }
  void SetHeight(int v) { SetBounds(bounds_.left, bounds_.top, bounds_.width, v); }
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);
  // The client size the controls were laid out for; taken at the first
  // showing unless set.
  int DesignClientWidth() const { return designWidth_; }
  int DesignClientHeight() const { return designHeight_; }
  void SetDesignClientSize(int width, int height) { designWidth_ = width; designHeight_ = height; }
  FormPosition Position() const { return position_; }
  void SetPosition(FormPosition p) { position_ = p; }
  // Centres the form on the desktop's work area.
  void CenterOnDesktop();
  WindowState State() const { return state_; }
  void Minimize();
  // The program's own restore of its minimised window (a timer's) while
  // another program is in front leaves the keyboard there: a window view
  // shows the window at its normal size without activating it and marks
  // it as wanting attention. The person's restore activates it.
  void Restore();
  void Maximize();
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  bool ShowInTaskbar() const { return taskbar_; }
  void SetShowInTaskbar(bool v) { taskbar_ = v; }

  bool Visible() const { return visible_; }
  // Shows the form; a form that was hidden becomes the active window.
  void Show();
  void Hide();
  // As the window's close box: FormCloseQuery may refuse; then FormClose.
  // Closing the main form ends the program; closing a modal form ends its
  // showing with the cancel result.
  void Close();
  // Shows the form modally and returns its modal result once it closes.
  int ShowModal();
  bool Modal() const { return modal_; }
  int GetModalResult() const { return modalResult_; }
  // A result other than 0 ends the modal showing (FormCloseQuery may refuse).
  void SetModalResult(int r);
  // For views: ends the modal showing when a result is set and the close is
  // allowed. True when the showing is over.
  bool CheckModalEnd();
  // Ends the modal showing with `result` without asking (a script that ran
  // out at a form that refuses to close).
  void ForceModalEnd(int result);

  // Focus.
  Control* ActiveControl() const { return activeControl_; }
  // Moves the focus: OnExit of the control before, OnEnter of this one,
  // and the view gives it the keyboard.
  void SetActiveControl(Control* c);
  // The first control in tab order a person could focus, or null.
  static Control* FirstFocusable(Container& in);
  // A control hidden or disabled while it (or a control inside it) has the
  // focus: the form itself takes the keyboard, as in the window library,
  // never the next control in tab order, so a key after a button that
  // turned itself off reaches the form (Enter: its default button only).
  void Defocus(const Control& going);

  // Controls, menu items and timers by name (scripts and views).
  Control* FindControl(std::u16string_view name) const;
  MenuItem* FindMenuItem(std::u16string_view name) const;
  // The item of the form's menus whose shortcut that is, or null.
  MenuItem* FindShortCut(int shortCut) const;
  Timer* FindTimer(std::u16string_view name) const;
  const std::vector<Control*>& AllControls() const { return controls_; }
  const std::vector<Timer*>& Timers() const { return timers_; }
  MainMenu* Menu() const { return mainMenu_; }
  // The form's own pop-up menu (a right click where no control has one).
  ui::PopupMenu* GetPopupMenu() const { return popup_; }
  void SetPopupMenu(ui::PopupMenu* menu) { popup_ = menu; }
  const std::vector<ui::Menu*>& Menus() const { return menus_; }
  ResizeKit* Rescaler() const { return resizeKit_; }
  // The status bar that shows hints automatically, or null.
  StatusBar* HintBar() const;

  // A person's actions on the window.
  // Refused while a modal form other than this one is up: that form holds
  // the program's windows until it returns.
  void UserClose();
  bool UserGesture(int id);
  // A right click on the form itself: its pop-up menu; false for none.
  bool UserContextMenu(int x, int y);
  // A resize by dragging the frame: the new outer size, FormResize, then at
  // the end of the resize the rescaling component.
  void UserResize(int width, int height);
  // A whole key stroke reaching `target` (or the form), as the headless
  // view and scripts deliver it: UserKeyDown, the control's own handling
  // of the key (KeyDefault), UserKeyPress with the typed character (then
  // an unswallowed Enter presses the default button, Escape the cancel
  // button, any other character is typed into the control), UserKeyUp.
  bool UserKey(Control* target, int virtualKey, char16_t ch, int shift = 0);
  // The steps one by one, as a window view delivers them. A key going
  // down: a menu shortcut of the form takes it first (key set to 0), then
  // the key preview and the control's OnKeyDown, which may swallow it (0).
  // False when a handler refused to re-enter.
  bool UserKeyDown(Control* target, int& key, int shift = 0);
  // A typed character: the key preview and the control's OnKeyPress, which
  // may change it or swallow it (0).
  bool UserKeyPress(Control* target, char16_t& ch);
  // Enter or Escape nobody swallowed: true when a button took it (and was
  // clicked). Enter presses the focused button, else the default button
  // unless the focused control takes Enter itself (a memo); Escape presses
  // the cancel button, else on a dialog (never the main form) its close
  // button (CloseButton).
  bool PressDialogButton(Control* target, char16_t ch);
  // The shown and enabled button that closes the window, by the suite's
  // names for it (`BBclose`, `Bclose`); null for none.
  Button* CloseButton() const;
  bool UserKeyUp(Control* target, int& key, int shift = 0);

  // Handlers; the program overrides the ones it uses.
  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormActivate() {}
  virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
  virtual void FormClose(CloseAction& action) { (void)action; }
  // The main form's close for the system (Application::RequestSystemClose),
  // after FormCloseQuery whatever it answered: what must happen before the
  // program ends although the close was refused.
  virtual void FormEndSession() {}
  virtual void FormResize() {}
  virtual void FormGesture(int id, bool& handled) { (void)id, (void)handled; }
  virtual void FormKeyPress(char16_t& key) { (void)key; }
  virtual void FormKeyDown(int& key) { (void)key; }
  virtual void FormKeyUp(int& key) { (void)key; }
  virtual void FormDestroy() {}

  void SetObserver(FormObserver* o) { observer_ = o; }
  FormObserver* Observer() const { return observer_; }
  void Notify(Aspect aspect);

  // For the model's own parts.
  void Register(Control* c);
  void Unregister(Control* c);
  void RegisterTimer(Timer* t);
  void RegisterFileDialog(FileDialog* d) { fileDialogs_.push_back(d); }
  void UnregisterFileDialog(FileDialog* d) { std::erase(fileDialogs_, d); }
  // The open and save dialogs the form holds.
  const std::vector<FileDialog*>& FileDialogs() const { return fileDialogs_; }
  void UnregisterTimer(Timer* t);
  void RegisterMenu(ui::Menu* m, bool isMain);
  void UnregisterMenu(ui::Menu* m);
  void RegisterResizeKit(ResizeKit* k) { resizeKit_ = k; }
  void UnregisterResizeKit(ResizeKit* k) { if (resizeKit_ == k) resizeKit_ = nullptr; }
  void NotifyMenu(MenuItem& item);
  // Runs one of the form's own handlers through the application.
  bool FireForm(const void* key, const std::function<void()>& fn);

 private:
  void TakeDesignSize();
  // A status bar lies at the bottom of the client area, across its width,
  // at its own height.
  void AlignStatusBars();
  Application& app_;
  std::u16string className_, caption_;
  Rect bounds_{0, 0, 640, 480};
  int designWidth_ = 0, designHeight_ = 0;
  FormPosition position_ = FormPosition::kDesigned;
  WindowState state_ = WindowState::kNormal;
  bool keyPreview_ = false, taskbar_ = false, visible_ = false, shownOnce_ = false;
  bool modal_ = false, modalDone_ = false;
  int modalResult_ = kMrNone;
  Control* activeControl_ = nullptr;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  std::vector<FileDialog*> fileDialogs_;
  std::vector<ui::Menu*> menus_;
  MainMenu* mainMenu_ = nullptr;
  ResizeKit* resizeKit_ = nullptr;
  FormObserver* observer_ = nullptr;
  ui::PopupMenu* popup_ = nullptr;
};

// A timer of a form: OnTimer every interval while enabled. The headless view
// fires it only when the test advances time or a script ticks it.
class Timer {
 public:
  Timer(Form* form, std::u16string name);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  const std::u16string& Name() const { return name_; }
  Form& OwnerForm() const { return *form_; }
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  Handler OnTimer;
  // One tick, as the view delivers it; false when disabled or re-entered.
  bool Tick();

 private:
  Form* form_;
  std::u16string name_;
  int interval_ = 1000;
  bool enabled_ = true;
};

}  // namespace ui
