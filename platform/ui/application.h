// The application object of a program: its forms (created at start, in
// order, kept until the end), the run loop through a view, message boxes,
// the hourglass cursor, the exception display, the activation rule and the
// guard against re-entering a handler that is still running.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/types.h"

namespace ui {

class FileDialog;
class ColorDialog;
class PopupMenu;
class ScriptRunner;
class Transcript;

// One message box as shown and answered.
struct MessageRecord {
  std::u16string caption, text;
  Buttons buttons = Buttons::kOk;
  Icon icon = Icon::kNone;
  int defaultButton = 0;  // 0-based
  Answer answer = Answer::kOk;
};

// The kinds of the message dialog; each brings its caption and icon.
enum class DialogKind { kWarning, kError, kInformation, kConfirmation, kCustom };

// One action of a script on a control, for a view that does it through its
// widgets as a person would (script.h parses it).
struct ControlAction {
  enum class Verb { kClick, kDblClick, kSet, kCheck, kCheckItem, kSelect, kCell, kRow, kKey };
  Verb verb = Verb::kClick;
  Control* control = nullptr;
  std::u16string text;
  int index = 0, col = 0, row = 0;
  bool checked = false;
  int virtualKey = 0, shift = 0;
  char16_t ch = 0;
};

// A view of the model: the headless one (headless.h) or the Qt one. The
// application calls it; it calls the model's User... actions.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Attach(Application& app) { app_ = &app; }
  // The forms are about to go: a view drops what it holds of them.
  virtual void Detach() {}
  // The loop until the application terminates.
  virtual void Run() = 0;
  virtual void ProcessMessages() {}
  // Runs what is already queued (deferred clicks, posted events) and what
  // that queues in turn, so a script reads what the earlier actions caused.
  // The headless view queues nothing.
  virtual void RunPending() {}
  virtual void Quit() {}
  virtual void FormShown(Form& form) { (void)form; }
  virtual void FormHidden(Form& form) { (void)form; }
  // The nested loop of a modal showing; returns when form.CheckModalEnd()
  // says the showing is over (or the application terminates).
  virtual void RunModal(Form& form) = 0;
  // A modal result was set: a view may leave its nested loop now.
  virtual void ModalResultSet(Form& form) { (void)form; }
  virtual Answer AskMessage(const MessageRecord& message) = 0;
  virtual void CursorChanged(Cursor cursor) { (void)cursor; }
  virtual Rect WorkArea() const { return {0, 0, 1920, 1040}; }
  // The whole desktop, task bar included: what saved window bounds are
  // checked against.
  virtual Rect DesktopRect() const { return {0, 0, 1920, 1080}; }
  virtual void TimerChanged(Timer& timer) { (void)timer; }
  virtual void TimerGone(Timer& timer) { (void)timer; }
  // True when the person chose a file (its name set in the dialog).
  virtual bool RunFileDialog(FileDialog& dialog) { (void)dialog; return false; }
  virtual bool RunColorDialog(ColorDialog& dialog) { (void)dialog; return false; }
  // 0, or -1 when the view cannot take pictures.
  virtual int Screenshot(Form& form, std::u16string_view file) { (void)form, (void)file; return -1; }
  // Shows a pop-up menu at the screen point; a person's choice reaches the
  // item's UserClick.
  virtual void ShowPopup(PopupMenu& menu, int x, int y) { (void)menu, (void)x, (void)y; }
  // A script's pause.
  virtual void Sleep(int ms) { (void)ms; }
  // Services the windows until `done` says so (Application::WaitServiced):
  // what the window system asks to be drawn is drawn, a person's input and
  // the program's timer ticks wait until the handler is over. The headless
  // view only polls.
  virtual void ServiceUntil(const std::function<bool()>& done);
  // Does a script's action through the view's widgets: true done, false
  // impossible (as a refused User... call); empty when the view leaves it
  // to the model's User... calls (the headless view).
  virtual std::optional<bool> Perform(const ControlAction& action) { (void)action; return std::nullopt; }

 protected:
  Application* app_ = nullptr;
};

class Application {
 public:
  // Takes the view; null gives the headless view.
  explicit Application(std::unique_ptr<Backend> backend = nullptr);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Backend& View() { return *backend_; }
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string t) { title_ = std::move(t); }
  bool MainFormOnTaskbar() const { return onTaskbar_; }
  void SetMainFormOnTaskbar(bool v) { onTaskbar_ = v; }

  // Creates a form and runs its FormCreate (through the exception display).
  // The first form created is the main form. Forms live until the end.
  template <typename T, typename... Args>
  T& CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *form;
    AddForm(std::move(form));
    return ref;
  }
  void AddForm(std::unique_ptr<Form> form);
  Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  const std::vector<std::unique_ptr<Form>>& Forms() const { return forms_; }
  // The first form of that class name, or null.
  Form* FindForm(std::u16string_view className) const;

  // Shows the main form and runs the view's loop until the end.
  void Run();
  // Ends the loop once the current handler has finished.
  void Terminate(int exitCode = 0);
  bool Terminated() const { return terminated_; }
  int ExitCode() const { return exitCode_; }
  void ProcessMessages() { backend_->ProcessMessages(); }
  // Runs each job on a thread of its own and services the windows until
  // every one has returned, so a handler that waits for a server leaves its
  // window drawn (what it shows before the call is what the person sees)
  // and its jobs share one wait. The jobs touch no form or control; an
  // exception one throws comes out here once all have ended. A script's
  // `waiting` line and the `state` lines after it run inside the wait.
  void WaitServiced(std::vector<std::function<void()>> jobs);
  // True while a handler waits in WaitServiced.
  bool WaitingServiced() const { return waiting_ > 0; }

  Rect WorkArea() const { return backend_->WorkArea(); }
  Rect DesktopRect() const { return backend_->DesktopRect(); }
  Cursor ScreenCursor() const { return cursor_; }
  void SetScreenCursor(Cursor c);

  // The message box: buttons, icon and the default button (0-based). The
  // answer is the button chosen.
  Answer MessageBox(std::u16string_view text, std::u16string_view caption,
                    Buttons buttons = Buttons::kOk, Icon icon = Icon::kNone, int defaultButton = 0);
  // The plain message: OK, no icon, the application title as caption.
  void ShowMessage(std::u16string_view text);
  // The message dialog: caption and icon by kind.
  Answer MessageDlg(std::u16string_view text, DialogKind kind, Buttons buttons, int defaultButton = 0);
  // Every message box shown so far, in order.
  const std::vector<MessageRecord>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }

  // The exception display: a message box with the text, the title as
  // caption and the stop icon; the program goes on.
  void ShowException(std::u16string_view message);

  // Runs a handler: refused (false) while the same handler is still running
  // (an event that arrives while it processes pending events); an escaped
  // exception goes to the exception display.
  bool Invoke(const void* key, const std::function<void()>& fn);
  // Runs `fn` with the running handler of `key` open to be entered again
  // meanwhile, for a handler that waits long and itself tells a changed
  // request from a repeat (the catalogue's one print button for two
  // layouts); the guard is back once `fn` returns.
  void RunReentrant(const void* key, const std::function<void()>& fn);
  int HandlerDepth() const { return static_cast<int>(running_.size()); }
  // True when the innermost loop waits for the user: no handler of it runs.
  bool Idle() const;

  // Activation: the form that is the program's active window.
  Form* ActiveForm() const { return active_; }
  // Makes `form` the active window and runs its FormActivate.
  void Activate(Form& form);
  // The user comes back to the window from another program.
  void UserReturns();
  // A waited child ended: the window becomes active again at the next wait
  // for the user (the view calls FireDueActivation then).
  void ActivationDue() { activationDue_ = true; }
  void FireDueActivation();

  // The top modal form, or null.
  Form* ModalForm() const { return modal_.empty() ? nullptr : modal_.back(); }
  void PushModal(Form& form);
  void PopModal(Form& form);
  void FormHidden(Form& form);

  // The close the system asks for (a log-out or shutdown, proc's close
  // request): every modal form ends as cancelled and every message box, file
  // and colour dialog from now on answers as cancelled; once no handler is
  // running, the main form closes (its FormCloseQuery, then FormEndSession
  // whatever that answered) and the program ends. Views call PollSystemClose
  // where they wait; it takes a request proc has noted.
  void RequestSystemClose();
  void PollSystemClose();
  bool SystemCloseRequested() const { return closeRequested_; }
  // The answer that stands for cancelling a box of these buttons.
  static Answer CancelAnswer(Buttons buttons);

  // The script of a headless or scripted run, or null.
  ScriptRunner* Script() const { return script_.get(); }
  void SetScript(std::unique_ptr<ScriptRunner> script);
  Transcript* GetTranscript() const { return transcript_.get(); }
  void SetTranscript(std::unique_ptr<Transcript> t);

 private:
  std::unique_ptr<Backend> backend_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::u16string title_;
  void RunDueSystemClose();

  bool onTaskbar_ = false, terminated_ = false, activationDue_ = false;
  bool closeRequested_ = false, closeRan_ = false;
  int exitCode_ = 0;
  int waiting_ = 0;
  Cursor cursor_ = Cursor::kDefault;
  std::vector<MessageRecord> messages_;
  std::vector<const void*> running_;
  std::vector<const void*> reentrant_;  // keys RunReentrant opened
  std::vector<int> loopBase_;  // handler depth at each modal loop's start
  std::vector<Form*> modal_;
  Form* active_ = nullptr;
  std::unique_ptr<ScriptRunner> script_;
  std::unique_ptr<Transcript> transcript_;
};

// The hourglass for as long as it lives; the cursor before it comes back on
// every way out of the scope.
class BusyCursor {
 public:
  explicit BusyCursor(Application& app) : app_(app), before_(app.ScreenCursor()) {
    app.SetScreenCursor(Cursor::kHourGlass);
  }
  ~BusyCursor() { app_.SetScreenCursor(before_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Application& app_;
  Cursor before_;
};

}  // namespace ui
