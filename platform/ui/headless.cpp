/*
 * Runs an application without a window, answering its questions from queues or the script and
 * moving time by hand. Run and RunModal take one script step at a time, let system closes and due
 * activations in before each, and close the form when no step is left. Timers run only inside
 * AdvanceMs, which Sleep also calls, against the virtual clock now_.
 */
#include "platform/ui/headless.h"

#include <chrono>
#include <thread>

#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/script.h"

namespace ui {

HeadlessBackend* Headless(Application& app) { return dynamic_cast<HeadlessBackend*>(&app.View()); }

void HeadlessBackend::Run() {
  Application& app = *app_;
  while (!app.Terminated()) {
    app.PollSystemClose();
    // Polling and activation can each end the program, so Terminated is asked again after both.
    if (app.Terminated()) break;
    app.FireDueActivation();
    if (app.Terminated()) break;
    ScriptRunner* script = app.Script();
    if (script && script->Step()) continue;
    // Nothing left to do: close as by the close box, and end even when the
    // form refuses, so a headless program never hangs.
    if (Form* main = app.MainForm()) main->UserClose();
    if (!app.Terminated()) app.Terminate(app.ExitCode());
  }
}

void HeadlessBackend::RunModal(Form& form) {
  Application& app = *app_;
  auto it = modal_.find(form.ClassName());
  if (it == modal_.end()) it = modal_.find(u"");
  if (it != modal_.end()) {
    // The copy keeps the running callback alive if it calls OnModal for the same class and so
    // replaces the stored one.
    auto fn = it->second;
    app.Invoke(&it->second, [&] { fn(form); });
    if (!form.CheckModalEnd()) form.ForceModalEnd(form.GetModalResult() ? form.GetModalResult() : kMrCancel);
    return;
  }
  ScriptRunner* script = app.Script();
  while (!form.CheckModalEnd()) {
    app.PollSystemClose();
    if (form.CheckModalEnd()) break;
    app.FireDueActivation();
    if (script && script->Step()) continue;
    form.Close();
    // The form may refuse to close, so the end is forced; otherwise this loop would not finish.
    if (!form.CheckModalEnd()) form.ForceModalEnd(kMrCancel);
  }
}

Answer HeadlessBackend::AskMessage(const MessageRecord& message) {
  if (!answers_.empty()) {
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  Answer a;
  if (ScriptRunner* script = app_->Script(); script && script->TakeAnswer(a)) return a;
  return NthButton(message.buttons, message.defaultButton);
}

void HeadlessBackend::OnModal(std::u16string className, std::function<void(Form&)> fn) {
  modal_[std::move(className)] = std::move(fn);
}

void HeadlessBackend::TimerChanged(Timer& timer) {
  // The interval counts from now_, so a change restarts the wait: an interval of 1000 set at 300
  // is due at 1300.
  if (timer.Enabled() && timer.Interval() > 0) due_[&timer] = now_ + timer.Interval();
  else due_.erase(&timer);
}

void HeadlessBackend::TimerGone(Timer& timer) { due_.erase(&timer); }

void HeadlessBackend::AdvanceMs(int ms) {
  int64_t until = now_ + ms;
  for (;;) {
    Timer* next = nullptr;
    int64_t when = until + 1;
    // The earliest due timer is sought afresh after each tick, as a tick may change the map.
    // Advancing 300 from 0 with timers of 100 and 250 ticks at 100, 200, 250 and 300.
    for (auto& [t, d] : due_) {
      if (d < when) {
        when = d;
        next = t;
      }
    }
    if (!next) break;
    now_ = when;
    // Set before the tick, so that a TimerChanged or TimerGone made by the handler has the last
    // word.
    due_[next] = when + next->Interval();
    next->Tick();
  }
  now_ = until;
}

bool HeadlessBackend::RunFileDialog(FileDialog& dialog) {
  fileDialogs_.push_back({dialog.InitialDir(), dialog.Title()});
  std::u16string name;
  if (!fileNames_.empty()) {
    name = std::move(fileNames_.front());
    fileNames_.pop_front();
  } else if (ScriptRunner* script = app_->Script(); !script || !script->TakeFileName(name)) {
    return false;
  }
  if (name.empty()) return false;
  dialog.SetFileName(dialog.GetMode() == FileDialog::Mode::kSave ? dialog.WithDefaultExt(name) : name);
  return true;
}

bool HeadlessBackend::RunColorDialog(ColorDialog& dialog) {
  std::optional<Color> c;
  if (!colors_.empty()) {
    c = colors_.front();
    colors_.pop_front();
  } else if (ScriptRunner* script = app_->Script(); !script || !script->TakeColor(c)) {
    return false;
  }
  if (!c) return false;
  dialog.SetColor(*c);
  return true;
}

void HeadlessBackend::ShowPopup(PopupMenu& menu, int x, int y) { popups_.push_back({menu.Name(), x, y}); }

void HeadlessBackend::Sleep(int ms) {
  // Other programs may be working meanwhile; the wait is real but short,
  // and a close the system asks for ends it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(ms, 10000));
  while (std::chrono::steady_clock::now() < until) {
    if (app_ && (app_->PollSystemClose(), app_->SystemCloseRequested())) break;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(),
                                                                             std::chrono::milliseconds(20)));
  }
  // Virtual time moves by the full amount even if the real wait was capped or cut short: 60000
  // waits at most about 10 seconds but advances the timers by 60.
  AdvanceMs(ms);
}

}  // namespace ui
