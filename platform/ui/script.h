// The script of a headless or scripted run: one action a line, run in order
// whenever the program waits for the user. Both views run the same script.
// A line naming a form or control that is not there is recorded as an error
// and the script goes on.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/types.h"

namespace ui {

class Application;
class Form;

class ScriptRunner {
 public:
  ScriptRunner(Application& app, std::vector<std::u16string> lines);
  // The lines of a UTF-8 file; false when it cannot be read.
  static bool ReadLines(const std::string& hostPath, std::vector<std::u16string>& lines);

  // Runs the next action. False when the script has run out.
  bool Step();
  // Inside a serviced wait (Application::WaitServiced): when the next line
  // is `waiting`, it and the `state` and `screenshot` lines after it run
  // now. True when it looked (once a wait is enough).
  bool StepInWait();
  void EndWait() { inWait_ = false; }
  bool AtEnd();
  // The answer for a message box being shown: a queued `answer`, or the
  // next line when it is one (taken). False: the box takes its default.
  bool TakeAnswer(Answer& answer);
  // The same for a file dialog (`file PATH`; an empty name cancels) and a
  // colour dialog (`color RRGGBB`; no colour cancels). False: nothing
  // queued, the dialog is cancelled.
  bool TakeFileName(std::u16string& name);
  bool TakeColor(std::optional<Color>& color);
  // Errors so far, as recorded (also in the transcript when there is one).
  const std::vector<std::u16string>& Errors() const { return errors_; }

 private:
  void SkipBlank();
  void Error(std::u16string text);
  void Execute(std::u16string_view line);
  // `state FORM`, `state FORM.NAME`, `state FORM.*`.
  void WriteState(const Form& form, std::u16string_view target, std::u16string_view name);
  Application& app_;
  std::vector<std::u16string> lines_;
  size_t next_ = 0;
  bool inWait_ = false;
  // A `file` or `color` line: its answer, or false (recorded) when unreadable.
  bool ParseFile(std::u16string_view rest, std::u16string& name);
  bool ParseColor(std::u16string_view rest, std::optional<Color>& color);
  std::deque<Answer> answers_;
  std::deque<std::u16string> fileNames_;
  std::deque<std::optional<Color>> colors_;
  std::vector<std::u16string> errors_;
};

// Key names of the `key` action: "Enter", "Escape", "F1".."F12", "Up",
// "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "Space",
// "Tab", "Backspace", "Delete", "Insert" or one character, after any of
// "Ctrl+", "Shift+", "Alt+" (held keys go to `shift`; a key with Ctrl or
// Alt types no character). False for anything else.
bool ParseKey(std::u16string_view word, int& virtualKey, char16_t& ch, int* shift = nullptr);

// A script's action done by the model's User... calls, as the headless view
// does it; false when a person could not do it.
bool PerformOnModel(const ControlAction& action);

}  // namespace ui
