/*
 * Plays a text script against the application's forms, line by line. ReadLines turns the file into
 * lines, Step takes the next one and Execute carries it out, by way of the view or, failing that,
 * PerformOnModel. Dialogs get their replies through the Take functions, from a queue or from the
 * line that comes next. All of these share the cursor next_, which moves past a line before the
 * line is run, so a dialog opened by an action finds the lines after it. Failures end in Error and
 * do not stop the script.
 */
#include "platform/ui/script.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/unicode.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/state_line.h"
#include "platform/ui/transcript.h"

namespace ui {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes the next word off `rest`; the rest keeps what follows one blank.
std::u16string_view NextWord(std::u16string_view& rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::u16string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  // Only one blank goes, so the text of a `set` line can begin with blanks: two blanks after the
  // target leave one in the text.
  if (!rest.empty()) rest.remove_prefix(1);
  return word;
}

// A whole decimal number, optionally negative.
bool ParseInt(std::u16string_view s, int& v) {
  if (s.empty()) return false;
  bool neg = s[0] == u'-';
  if (neg) s.remove_prefix(1);
  // Nine digits at most keep n below 1,000,000,000, so the sum cannot overflow a 32-bit int. A
  // lone "-" is refused here as well.
  if (s.empty() || s.size() > 9) return false;
  int n = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  v = neg ? -n : n;
  return true;
}

std::u16string Str(std::u16string_view s) { return std::u16string(s); }

// waitfor FILE [LIMIT_MS]: the script goes on once the host file exists;
// a test's hand-over point, so it need not guess how long a step takes on a
// busy machine. The program keeps working (events, timers) meanwhile.
// Returns the error, empty when the file came.
std::u16string WaitForFile(Application& app, std::u16string_view rest) {
  constexpr int kDefaultLimitMs = 60000, kPollMs = 20;
  std::u16string_view file = Trim(rest);
  int limitMs = kDefaultLimitMs;
  // The last word is a limit only when it is a non-negative number; otherwise it belongs to the
  // path, which may contain blanks. "out dir/a.txt 500" waits 500 ms for "out dir/a.txt", and
  // without the 500 the whole text is the path and the default holds.
  if (size_t blank = file.find_last_of(u" \t"); blank != std::u16string_view::npos) {
    int n = 0;
    if (ParseInt(file.substr(blank + 1), n) && n >= 0) {
      limitMs = n;
      file = Trim(file.substr(0, blank));
    }
  }
  if (file.empty()) return u"waitfor: no file";
  const std::filesystem::path path(text::ToUtf8(file));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    // With an error code exists() does not throw; a path that cannot be examined counts as not
    // there yet and is tried again.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return {};
    // A program that ended meanwhile, or that the system closes, waits no more.
    if (app.Terminated() || app.SystemCloseRequested()) return {};
    // Tested after the file has been looked for, so a limit of 0 still checks once.
    if (std::chrono::steady_clock::now() >= deadline) break;
    app.View().Sleep(kPollMs);
  }
  return u"waitfor: " + std::u16string(file) + u" did not appear within " + text::FromUtf8(std::to_string(limitMs)) +
         u" ms";
}

}  // namespace

bool ParseKey(std::u16string_view word, int& virtualKey, char16_t& ch, int* shift) {
  virtualKey = 0;
  ch = 0;
  int held = 0;
  for (;;) {
    // The strict comparison wants at least one character after the prefix: "Ctrl++" is Ctrl with
    // the key "+", while "Ctrl+" alone stays whole and is refused further down. The loop accepts
    // the prefixes in any order.
    if (word.size() > 5 && word.substr(0, 5) == u"Ctrl+") held |= kCtrlKey, word.remove_prefix(5);
    else if (word.size() > 6 && word.substr(0, 6) == u"Shift+") held |= kShiftKey, word.remove_prefix(6);
    else if (word.size() > 4 && word.substr(0, 4) == u"Alt+") held |= kAltKey, word.remove_prefix(4);
    else break;
  }
  // A caller that passes no `shift` could not learn of the held keys, so the word is refused
  // rather than taken as the bare key.
  if (held && !shift) return false;
  if (shift) *shift = held;
  struct Named {
    std::u16string_view name;
    int vk;
    char16_t ch;
  };
  static constexpr Named kNamed[] = {
      {u"Enter", kKeyEnter, u'\r'}, {u"Escape", kKeyEscape, 27},   {u"Up", kKeyUp, 0},
      {u"Down", kKeyDown, 0},        {u"Left", kKeyLeft, 0},        {u"Right", kKeyRight, 0},
      {u"Home", kKeyHome, 0},        {u"End", kKeyEnd, 0},          {u"PageUp", kKeyPageUp, 0},
      {u"PageDown", kKeyPageDown, 0}, {u"Space", kKeySpace, u' '},  {u"Tab", kKeyTab, 0},
      {u"Backspace", kKeyBack, 8},   {u"Delete", kKeyDelete, 0},    {u"Insert", kKeyInsert, 0},
  };
  bool found = false;
  for (const Named& n : kNamed) {
    if (word == n.name) {
      virtualKey = n.vk;
      ch = n.ch;
      found = true;
    }
  }
  // Two characters at least, so that a plain "F" falls through to the single-character case. "F5"
  // gives kKeyF1 + 4; "F0" and "F13" fail.
  if (!found && word.size() >= 2 && word[0] == u'F') {
    int n = 0;
    if (!ParseInt(word.substr(1), n) || n < 1 || n > 12) return false;
    virtualKey = kKeyF1 + n - 1;
    found = true;
  }
  if (!found && word.size() == 1) {
    // The character keeps its case while both cases share one virtual key: "a" gives ch 'a' and
    // key 'A'. Characters other than letters, digits and the blank leave virtualKey at 0, and only
    // ch carries them.
    ch = word[0];
    if (ch >= u'a' && ch <= u'z') virtualKey = ch - u'a' + u'A';
    else if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')) virtualKey = ch;
    else if (ch == u' ') virtualKey = kKeySpace;
    found = true;
  }
  if (!found) return false;
  // This covers the named keys too: "Ctrl+Enter" keeps its virtual key but loses '\r'. Shift alone
  // leaves ch as written, so "Shift+a" still carries a small 'a'.
  if (held & (kCtrlKey | kAltKey)) ch = 0;
  return true;
}

ScriptRunner::ScriptRunner(Application& app, std::vector<std::u16string> lines) : app_(app), lines_(std::move(lines)) {}

bool ScriptRunner::ReadLines(const std::string& hostPath, std::vector<std::u16string>& lines) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  std::stringstream all;
  all << in.rdbuf();
  std::string bytes = all.str();
  // A byte order mark left in place would become part of the first line's verb, which would then
  // match no action.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  lines.clear();
  size_t start = 0;
  // The bound includes size() so that the piece after the last newline is looked at too; it is
  // added only when not empty. "a\nb\n" and "a\nb" both give two lines, while empty lines in
  // between are kept.
  while (start <= bytes.size()) {
    size_t nl = bytes.find('\n', start);
    std::string line = bytes.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (nl == std::string::npos) {
      if (!line.empty()) lines.push_back(text::FromUtf8(line));
      break;
    }
    lines.push_back(text::FromUtf8(line));
    start = nl + 1;
  }
  return true;
}

void ScriptRunner::SkipBlank() {
  while (next_ < lines_.size()) {
    std::u16string_view t = Trim(lines_[next_]);
    if (!t.empty() && t[0] != u'#') return;
    ++next_;
  }
}

// Moves the cursor over blank lines and `#` comments as a side effect. After a false result
// lines_[next_] is a real action, which is why the functions that peek at the next line call this
// first.
bool ScriptRunner::AtEnd() {
  SkipBlank();
  return next_ >= lines_.size();
}

bool ScriptRunner::Step() {
  if (AtEnd()) return false;
  // The cursor moves before the action runs: a click may open a message box, and TakeAnswer must
  // then see the following line, not the click itself.
  std::u16string line = lines_[next_++];
  Execute(line);
  return true;
}

bool ScriptRunner::StepInWait() {
  if (AtEnd() || inWait_) return true;
  std::u16string_view first = lines_[next_];
  if (NextWord(first) != u"waiting") return true;
  ++next_;
  // Stays set until EndWait, so further calls during the same wait do nothing and a second
  // `waiting` line is left for a later wait.
  inWait_ = true;
  // Only reading: nothing a person does reaches a window that waits.
  while (!AtEnd()) {
    std::u16string_view rest = lines_[next_];
    const std::u16string_view verb = NextWord(rest);
    if (verb != u"state" && verb != u"screenshot") break;
    Execute(lines_[next_++]);
  }
  return true;
}

// Answers queued by earlier lines go first, in script order. The next line is only peeked at
// through a local view, so a line with another verb stays untouched for Step.
bool ScriptRunner::TakeAnswer(Answer& answer) {
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
    return true;
  }
  if (AtEnd()) return false;
  std::u16string_view rest = lines_[next_];
  if (NextWord(rest) != u"answer") return false;
  // Consumed before the button name is checked: a bad answer is reported once, and Step does not
  // run the line again.
  ++next_;
  std::u16string_view word = NextWord(rest);
  if (!ParseAnswer(word, answer)) {
    Error(u"answer: unknown button " + Str(word));
    return false;
  }
  return true;
}

// There is nothing to refuse here: blanks inside the path stay, those around it go, and an empty
// name is a valid reply.
bool ScriptRunner::ParseFile(std::u16string_view rest, std::u16string& name) {
  name = Str(Trim(rest));
  return true;
}

bool ScriptRunner::ParseColor(std::u16string_view rest, std::optional<Color>& color) {
  std::u16string_view word = Trim(rest);
  color.reset();
  // An empty word is a valid reply without a colour, so the result is true; false is kept for text
  // that cannot be read.
  if (word.empty()) return true;
  std::u16string_view digits = word[0] == u'#' ? word.substr(1) : word;
  Color c = 0;
  bool ok = digits.size() == 6;
  for (char16_t ch : digits) {
    int v = ch >= u'0' && ch <= u'9' ? ch - u'0'
            : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10
            : ch >= u'A' && ch <= u'F' ? ch - u'A' + 10 : -1;
    if (v < 0) ok = false;
    // Each digit pushes the earlier ones up four bits, so "FF8000" ends as 0xFF8000. A bad digit
    // counts as 0, but ok already bars the result from use.
    c = (c << 4) | static_cast<Color>(v < 0 ? 0 : v);
  }
  if (!ok) {
    Error(u"color: not RRGGBB: " + Str(word));
    return false;
  }
  color = c;
  return true;
}

bool ScriptRunner::TakeFileName(std::u16string& name) {
  if (!fileNames_.empty()) {
    name = std::move(fileNames_.front());
    fileNames_.pop_front();
    return true;
  }
  if (AtEnd()) return false;
  std::u16string_view rest = lines_[next_];
  if (NextWord(rest) != u"file") return false;
  ++next_;
  return ParseFile(rest, name);
}

// Works as TakeFileName does. A queued entry may itself hold no colour; that returns true with an
// empty `color`, unlike false, where the script had no reply at all.
bool ScriptRunner::TakeColor(std::optional<Color>& color) {
  if (!colors_.empty()) {
    color = colors_.front();
    colors_.pop_front();
    return true;
  }
  if (AtEnd()) return false;
  std::u16string_view rest = lines_[next_];
  if (NextWord(rest) != u"color") return false;
  ++next_;
  return ParseColor(rest, color);
}

void ScriptRunner::Error(std::u16string text) {
  if (Transcript* t = app_.GetTranscript()) t->RecordError(text);
  errors_.push_back(std::move(text));
}

void ScriptRunner::WriteState(const Form& form, std::u16string_view target, std::u16string_view name) {
  // Comes before anything is read, so changes it brings about show in the lines written below.
  app_.View().RunPending();
  Transcript* t = app_.GetTranscript();
  auto write = [t](const std::string& line) {
    if (t) t->RecordState(line);
  };
  if (name.empty()) return write(FormStateLine(form));
  if (name == u"*") {
    for (const Control* c : form.AllControls()) write(ControlStateLine(*c));
    return;
  }
  // Controls are searched before menu items, so a control wins when both bear the name.
  if (const Control* c = form.FindControl(name)) return write(ControlStateLine(*c));
  if (const MenuItem* item = form.FindMenuItem(name)) return write(MenuItemStateLine(form, *item));
  Error(Str(target) + u": no such control");
}

// The casts are unchecked. Execute chooses kCheckItem, kRow and kCell only after testing the
// control's kind, and another caller must do the same.
bool PerformOnModel(const ControlAction& a) {
  using V = ControlAction::Verb;
  Control* c = a.control;
  switch (a.verb) {
    case V::kClick: return c->UserClick();
    case V::kDblClick: return c->UserDblClick();
    case V::kSet: return c->UserSetText(a.text);
    case V::kCheckItem: return static_cast<CheckListBox*>(c)->UserSetItemChecked(a.index, a.checked);
    case V::kCheck: return c->UserSetChecked(a.checked);
    case V::kSelect: return c->UserSelect(a.index);
    case V::kRow: return static_cast<StringGrid*>(c)->UserSelectRow(a.row);
    case V::kCell: {
      auto* grid = static_cast<StringGrid*>(c);
      bool editing = grid->Editing();
      grid->SetEditing(true);  // the script types into the cell as into its editor
      bool ok = grid->UserEditCell(a.col, a.row, a.text);
      // Puts back the earlier editing state whether or not the edit was accepted.
      grid->SetEditing(editing);
      return ok;
    }
    case V::kKey: return c->UserKey(a.virtualKey, a.ch, a.shift);
  }
  return false;
}

void ScriptRunner::Execute(std::u16string_view line) {
  // Only line ends are cut from the back, not blanks, so `set` and `cell` can enter text that ends
  // in blanks.
  std::u16string_view rest = line;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == u'\r' || rest.back() == u'\n')) rest.remove_suffix(1);
  const std::u16string_view verb = NextWord(rest);

  // Run as a step, the line stands before the action that opens its box, so the answer is queued
  // for TakeAnswer. `file` and `color` work the same way.
  if (verb == u"answer") {
    Answer a;
    std::u16string_view word = NextWord(rest);
    if (ParseAnswer(word, a)) answers_.push_back(a);
    else Error(u"answer: unknown button " + Str(word));
    return;
  }
  if (verb == u"file") {
    std::u16string name;
    if (ParseFile(rest, name)) fileNames_.push_back(std::move(name));
    return;
  }
  if (verb == u"color") {
    std::optional<Color> c;
    if (ParseColor(rest, c)) colors_.push_back(c);
    return;
  }
  if (verb == u"activate") {
    app_.UserReturns();
    return;
  }
  if (verb == u"sleep") {
    int ms = 0;
    if (!ParseInt(Trim(rest), ms) || ms < 0) return Error(u"sleep: not a number: " + Str(rest));
    app_.View().Sleep(ms);
    return;
  }

  // StepInWait consumes this line during a wait, so one that arrives here was reached outside it.
  if (verb == u"waiting") return Error(u"waiting: the program did not wait for a server");

  if (verb == u"waitfor") {
    if (std::u16string error = WaitForFile(app_, rest); !error.empty()) Error(std::move(error));
    return;
  }

  // Every other action names FORM or FORM.NAME.
  const std::u16string_view target = NextWord(rest);
  // Split at the first dot: "Main.List" gives form "Main" and name "List". Without a dot the whole
  // word is the form and the name is empty.
  size_t dot = target.find(u'.');
  std::u16string_view formName = target.substr(0, dot);
  std::u16string_view name = dot == std::u16string_view::npos ? std::u16string_view() : target.substr(dot + 1);
  Form* form = app_.FindForm(formName);
  if (!form) return Error(Str(target) + u": no such form");
  // Reading is no action of a person's: hidden or disabled forms and
  // controls, and forms below a modal one, can be read.
  if (verb == u"state") return WriteState(*form, target, name);
  if (Form* modal = app_.ModalForm(); modal && modal != form)
    return Error(Str(target) + u": the modal form " + modal->ClassName() + u" is open");
  if (!form->Visible()) return Error(Str(target) + u": the form is not shown");

  if (verb == u"close") return form->UserClose();
  if (verb == u"gesture") {
    int id = 0;
    // The number may follow the form or the dot: `gesture Main 5` and `gesture Main.5` are the
    // same.
    if (!ParseInt(Trim(name.empty() ? rest : name), id)) return Error(Str(line) + u": not a gesture number");
    form->UserGesture(id);
    return;
  }
  if (verb == u"screenshot") {
    std::u16string_view file = Trim(rest);
    if (file.empty()) return Error(Str(line) + u": no file");
    app_.View().Screenshot(*form, file);
    return;
  }
  if (verb == u"menu") {
    MenuItem* item = form->FindMenuItem(name);
    if (!item) return Error(Str(target) + u": no such menu item");
    if (!item->UserClick()) Error(Str(target) + u": the menu item is disabled or hidden");
    return;
  }
  if (verb == u"tick") {
    Timer* timer = form->FindTimer(name);
    if (!timer) return Error(Str(target) + u": no such timer");
    if (!timer->Tick()) Error(Str(target) + u": the timer is not enabled");
    return;
  }

  Control* c = form->FindControl(name);
  if (!c) return Error(Str(target) + u": no such control");
  // The branches below only fill in the action; the control is not touched until the whole line
  // has been read without error.
  ControlAction a;
  a.control = c;
  using V = ControlAction::Verb;
  if (verb == u"click") {
    a.verb = V::kClick;
  } else if (verb == u"dblclick") {
    a.verb = V::kDblClick;
  } else if (verb == u"set") {
    a.verb = V::kSet;
    a.text = Str(rest);
  } else if (verb == u"check" && c->GetKind() == Control::Kind::kCheckListBox) {
    // check FORM.LIST INDEX 0|1: one item's box.
    std::u16string_view v = rest;
    if (!ParseInt(NextWord(v), a.index)) return Error(Str(line) + u": an item index expected");
    v = Trim(v);
    if (v != u"0" && v != u"1") return Error(Str(line) + u": 0 or 1 expected");
    a.verb = V::kCheckItem;
    a.checked = v == u"1";
  } else if (verb == u"check") {
    std::u16string_view v = Trim(rest);
    if (v != u"0" && v != u"1") return Error(Str(line) + u": 0 or 1 expected");
    a.verb = V::kCheck;
    a.checked = v == u"1";
  } else if (verb == u"select") {
    if (!ParseInt(Trim(rest), a.index)) return Error(Str(line) + u": not an index");
    a.verb = V::kSelect;
  } else if (verb == u"cell" || verb == u"row") {
    if (c->GetKind() != Control::Kind::kStringGrid) return Error(Str(target) + u": not a grid");
    if (verb == u"row") {
      if (!ParseInt(Trim(rest), a.row)) return Error(Str(line) + u": not a row");
      a.verb = V::kRow;
    } else {
      // The order matters: each NextWord shortens `rest`, so column, row and then the text come
      // off in turn. `cell Main.Grid 1 2 abc` puts "abc" in column 1, row 2.
      if (!ParseInt(NextWord(rest), a.col) || !ParseInt(NextWord(rest), a.row))
        return Error(Str(line) + u": column and row expected");
      a.verb = V::kCell;
      a.text = Str(rest);
    }
  } else if (verb == u"key") {
    if (!ParseKey(Trim(rest), a.virtualKey, a.ch, &a.shift)) return Error(Str(line) + u": unknown key");
    a.verb = V::kKey;
  } else {
    return Error(Str(line) + u": unknown action");
  }
  // An empty result hands the action to the model. A false one is a refusal and is not tried again
  // there.
  std::optional<bool> done = app_.View().Perform(a);
  bool ok = done ? *done : PerformOnModel(a);
  if (!ok) Error(Str(line) + u": refused (hidden, disabled or not that kind of control)");
}

}  // namespace ui
