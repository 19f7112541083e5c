/*
 * Carries a program from its first form to its end. Handlers go through Invoke, which tracks the
 * running ones, shows exceptions that escape and then tries a pending system close. The view
 * supplies the loops, the dialogs and the servicing of waits. Modal showings keep two parallel
 * stacks, modal_ and loopBase_, whose entries must be added and removed together. A system close
 * first ends the modal forms; the main form is closed once no handler runs and no modal form is
 * left.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/proc/close_request.h"
#include "platform/text/unicode.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/script.h"
#include "platform/ui/transcript.h"

namespace ui {

Application::Application(std::unique_ptr<Backend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<HeadlessBackend>()) {
  // The members all have their initial values by now, so the view may already query the
  // application.
  backend_->Attach(*this);
}

// Forms go newest first, the main form last. The transcript is left to the member destructors and
// so outlives the view.
Application::~Application() {
  // The view lets go of the forms, the forms go (their timers tell the
  // view), then the view itself.
  backend_->Detach();
  while (!forms_.empty()) forms_.pop_back();
  script_.reset();
  backend_.reset();
}

void Application::AddForm(std::unique_ptr<Form> form) {
  forms_.push_back(std::move(form));
  // Refers to the form, not to its slot in the vector, so FormCreate may add further forms. The
  // new form is already listed when its handler runs.
  Form& f = *forms_.back();
  // Once a start-up has ended the program, later forms are made but their
  // creation handlers no longer run.
  if (!terminated_) Invoke(&f, [&f] { f.FormCreate(); });
}

Form* Application::FindForm(std::u16string_view className) const {
  for (const auto& f : forms_)
    if (f->ClassName() == className) return f.get();
  return nullptr;
}

void Application::Run() {
  if (terminated_ || !MainForm()) return;
  // Showing the form can run handlers that terminate the program, hence the second test.
  MainForm()->Show();
  if (!terminated_) backend_->Run();
}

// A later call still replaces the exit code but does not tell the view to quit again.
void Application::Terminate(int exitCode) {
  exitCode_ = exitCode;
  if (terminated_) return;
  terminated_ = true;
  backend_->Quit();
}

void Application::SetScreenCursor(Cursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  backend_->CursorChanged(c);
}

Answer Application::MessageBox(std::u16string_view text, std::u16string_view caption, Buttons buttons, Icon icon,
                               int defaultButton) {
  MessageRecord m;
  m.text = std::u16string(text);
  m.caption = std::u16string(caption);
  m.buttons = buttons;
  m.icon = icon;
  // With three buttons, 5 becomes 2 and -1 becomes 0.
  m.defaultButton = std::clamp(defaultButton, 0, ButtonCount(buttons) - 1);
  // A box up when the system asks for the close is closed as cancelled.
  if (!closeRequested_) m.answer = backend_->AskMessage(m);
  // Read again because the request may arrive while the view is asking. If it came earlier, the
  // view is not asked at all.
  if (closeRequested_) m.answer = CancelAnswer(buttons);
  // An answer that this set of buttons lacks counts as the default button.
  if (!Offers(buttons, m.answer)) m.answer = NthButton(buttons, m.defaultButton);
  messages_.push_back(m);
  if (transcript_) transcript_->RecordMessage(m);
  return m.answer;
}

void Application::ShowMessage(std::u16string_view text) { MessageBox(text, title_, Buttons::kOk, Icon::kNone); }

Answer Application::MessageDlg(std::u16string_view text, DialogKind kind, Buttons buttons, int defaultButton) {
  // Indexed by DialogKind, so the rows must follow the order of that enum. A null caption stands
  // for the application title.
  static constexpr struct {
    const char16_t* caption;
    Icon icon;
  } kKinds[] = {
      {u"警告", Icon::kWarning}, {u"エラー", Icon::kStop}, {u"情報", Icon::kInformation},
      {u"確認", Icon::kQuestion}, {nullptr, Icon::kNone},
  };
  const auto& k = kKinds[static_cast<int>(kind)];
  return MessageBox(text, k.caption ? std::u16string_view(k.caption) : std::u16string_view(title_), buttons, k.icon,
                    defaultButton);
}

void Application::ShowException(std::u16string_view message) {
  MessageBox(message, title_, Buttons::kOk, Icon::kStop);
}

// False means refused; a handler that threw still gives true, as does an empty one.
bool Application::Invoke(const void* key, const std::function<void()>& fn) {
  if (!fn) return true;
  if (std::find(running_.begin(), running_.end(), key) != running_.end() &&
      std::find(reentrant_.begin(), reentrant_.end(), key) == reentrant_.end())
    return false;
  running_.push_back(key);
  // The handler is left where it threw; the loop goes on.
  std::u16string shown;
  // Kept apart from the text, so an exception with no message, or one not derived from
  // std::exception, still brings up the box.
  bool thrown = false;
  try {
    fn();
  } catch (const std::exception& e) {
    shown = text::FromUtf8(e.what());
    thrown = true;
  } catch (...) {
    thrown = true;
  }
  // Removed before the box is shown, so the handler counts as finished while the box waits.
  running_.erase(std::find(running_.begin(), running_.end(), key));
  if (thrown) ShowException(shown);
  // Inside another handler this does nothing; the outermost one to return lets the close go ahead.
  RunDueSystemClose();
  return true;
}

void Application::RunReentrant(const void* key, const std::function<void()>& fn) {
  reentrant_.push_back(key);
  // Takes the key out again even when fn throws. Nested calls unwind in reverse order, so the last
  // entry is the call's own.
  struct Back {
    std::vector<const void*>& open;
    ~Back() { open.pop_back(); }
  } back{reentrant_};
  fn();
}

// The first of these that the box offers wins: a yes/no box gives No, a plain OK box gives OK.
Answer Application::CancelAnswer(Buttons buttons) {
  for (Answer a : {Answer::kCancel, Answer::kNo, Answer::kAbort, Answer::kOk})
    if (Offers(buttons, a)) return a;
  return NthButton(buttons, 0);
}

void Application::PollSystemClose() {
  if (!closeRequested_ && proc::CloseRequested()) RequestSystemClose();
}

// Only the first request counts. A modal form that already has a result keeps it; the others get
// kMrCancel.
void Application::RequestSystemClose() {
  if (closeRequested_) return;
  closeRequested_ = true;
  if (transcript_) transcript_->RecordCloseRequest();
  // The innermost showing ends first; each one beneath follows when the
  // handler that showed the inner one returns (PopModal).
  for (Form* f : modal_) f->ForceModalEnd(f->GetModalResult() ? f->GetModalResult() : kMrCancel);
  if (!modal_.empty()) backend_->ModalResultSet(*modal_.back());
  RunDueSystemClose();
}

void Application::RunDueSystemClose() {
  if (!closeRequested_ || closeRan_ || terminated_ || !running_.empty() || !modal_.empty()) return;
  // Set before closing, because the handlers run below come back here through Invoke.
  closeRan_ = true;
  if (Form* main = MainForm()) {
    main->Close();
    // The address of closeRan_ serves as a key of its own, so no running handler of the form can
    // block this one.
    Invoke(&closeRan_, [main] { main->FormEndSession(); });
  }
  if (!terminated_) Terminate(exitCode_);
}

// A modal form opened from a handler at depth 1 has base 1: it is idle at depth 1 and busy at 2.
// Without the base it would seem busy for its whole showing.
bool Application::Idle() const {
  int base = loopBase_.empty() ? 0 : loopBase_.back();
  return HandlerDepth() <= base;
}

// All forms share one key, so activating a form from within a FormActivate changes active_ but
// does not run the second handler.
void Application::Activate(Form& form) {
  active_ = &form;
  Invoke(&active_, [&form] { form.FormActivate(); });
}

void Application::UserReturns() {
  Form* f = ModalForm();
  if (!f) f = active_ && active_->Visible() ? active_ : MainForm();
  if (f && f->Visible()) Activate(*f);
}

void Application::FireDueActivation() {
  if (!activationDue_) return;
  // Cleared first, so an activation that falls due during FormActivate is kept for the next wait.
  activationDue_ = false;
  UserReturns();
}

void Application::PushModal(Form& form) {
  modal_.push_back(&form);
  loopBase_.push_back(HandlerDepth());
}

// A form that is not on the stack is ignored. Its index serves both vectors, so loopBase_ is
// trimmed while the iterator is still valid.
void Application::PopModal(Form& form) {
  auto it = std::find(modal_.begin(), modal_.end(), &form);
  if (it == modal_.end()) return;
  loopBase_.erase(loopBase_.begin() + (it - modal_.begin()));
  modal_.erase(it);
  // Closing for the system: the showing beneath ends too.
  if (closeRequested_ && !modal_.empty()) {
    Form* below = modal_.back();
    below->ForceModalEnd(below->GetModalResult() ? below->GetModalResult() : kMrCancel);
    backend_->ModalResultSet(*below);
  }
}

// Hiding a form that is not active changes nothing. When the main form itself is hidden, no form
// is active afterwards.
void Application::FormHidden(Form& form) {
  if (active_ != &form) return;
  active_ = nullptr;
  // A modeless form's hiding gives the window back to the main form; the
  // return from a modal showing is handled by ShowModal itself.
  if (!form.Modal() && MainForm() && MainForm() != &form && MainForm()->Visible()) Activate(*MainForm());
}

// Tests done before sleeping, so a finished wait returns at once; otherwise the end is noticed
// about 5 ms late at most, plus the time of a poll.
void Backend::ServiceUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (app_) app_->PollSystemClose();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Application::WaitServiced(std::vector<std::function<void()>> jobs) {
  std::atomic<size_t> left{jobs.size()};
  std::exception_ptr thrown;
  std::mutex m;
  std::vector<std::thread> threads;
  threads.reserve(jobs.size());
  for (auto& job : jobs)
    threads.emplace_back([&, fn = std::move(job)] {
      try {
        if (fn) fn();
      } catch (...) {
        // The first exception is kept and later ones are dropped.
        std::lock_guard<std::mutex> lock(m);
        if (!thrown) thrown = std::current_exception();
      }
      // Outside the try, so a job that threw is counted too; otherwise the wait would not end.
      left.fetch_sub(1);
    });
  ++waiting_;
  // The script's look inside the wait comes first, so it meets even a wait
  // that is over at once.
  bool looked = false;
  backend_->ServiceUntil([&] {
    if (script_ && !looked) looked = script_->StepInWait();
    return left.load() == 0;
  });
  --waiting_;
  // The threads refer to locals of this function, and thrown is read below without the lock, so
  // they must have ended first.
  for (std::thread& t : threads) t.join();
  if (script_) script_->EndWait();
  if (thrown) std::rethrow_exception(thrown);
}

void Application::SetScript(std::unique_ptr<ScriptRunner> script) { script_ = std::move(script); }

void Application::SetTranscript(std::unique_ptr<Transcript> t) { transcript_ = std::move(t); }

// Dialogs run through the view; the current directory is left alone.

FileDialog::FileDialog(Form* form, std::u16string name, Mode mode) : form_(form), name_(std::move(name)), mode_(mode) {
  if (form_) form_->RegisterFileDialog(this);
}

FileDialog::~FileDialog() {
  if (form_) form_->UnregisterFileDialog(this);
}

// Needs a form. A file chosen while a system close came in counts as cancelled.
bool FileDialog::Execute() {
  if (form_->App().SystemCloseRequested()) return false;
  const bool chosen = form_->App().View().RunFileDialog(*this);
  return chosen && !form_->App().SystemCloseRequested();
}

std::u16string FileDialog::WithDefaultExt(std::u16string_view name) const {
  std::u16string out(name);
  if (defaultExt_.empty() || out.empty()) return out;
  size_t slash = out.find_last_of(u"\\/");
  size_t dot = out.find_last_of(u'.');
  // A dot counts only after the last separator: "v1.2\list" with "txt" becomes "v1.2\list.txt",
  // while "list." is left as it is.
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) return out;
  std::u16string ext = defaultExt_;
  // The extension may be set as "txt" or ".txt"; both add a single dot.
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  return out + u"." + ext;
}

// Follows the same rule on a system close as the file dialog.
bool ColorDialog::Execute() {
  if (form_->App().SystemCloseRequested()) return false;
  const bool chosen = form_->App().View().RunColorDialog(*this);
  return chosen && !form_->App().SystemCloseRequested();
}

}  // namespace ui
