// Opening a web address, a document or a spreadsheet template with the
// desktop's opener (xdg-open, or the command BX41_OPENER names). An office
// document goes to xdg-open only when a desktop entry opens its type, else
// to the office suite's own program where that can show a window; with
// neither the open fails at once (kCannotOpen) rather than silently later.
// The target is one argument of the opener, never a shell's text. Open
// waits a moment only to see whether the opener gives up at once.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr int kCannotOpen = -1;  // the opener could not be started, or gave up
inline constexpr int kNotFound = -2;    // a document that is not there
inline constexpr int kRefusedAddress = -3;  // an address of another scheme

// How long Open watches a started opener: xdg-open that finds nothing for
// the address gives up within this, even on a loaded machine.
inline constexpr int kOpenerSettleMs = 2000;

// `target` is a web address ("https://...", "http://...") passed on as it
// is, or a Windows path ("\BX41\マニュアル\x.pdf", "D:\BX41\Bin\list.ods")
// resolved through the drive map, which must name an existing file. An
// address of any other scheme ("mailto:", "file:", a scheme of two or more
// letters and a colon) is refused with kRefusedAddress and nothing runs.
// `verb` ("open", "Open") is recorded only: the desktop's opener knows one
// action. 0 once the opener runs and has not failed within kOpenerSettleMs
// (one still running then, such as a browser in the foreground, counts as
// started); kCannotOpen when there is none for it, or when it ends with a
// non-zero status within that time (xdg-open's 3 or 4: nothing takes the
// address). The caller's thread waits at most kOpenerSettleMs.
int Open(std::u16string_view target, std::u16string_view verb = u"open");

// A started opener as its caller watches it after the open has returned.
class Opening {
 public:
  struct State;
  Opening();
  // True once the opener has ended (or none was started).
  bool Ended() const;
  // Its end: 0, or kCannotOpen for an opener that ended non-zero. 0 while
  // it still runs.
  int Result() const;
  // True once another process has opened the document since the open
  // started: the office suite is up (its splash on the screen) and loads
  // it, whether or not its macros may run then, while the office's program
  // may run on for as long as the office does. Only
  // an open as a new document by the office's own program (or a configured
  // opener) is watched so; false for any other.
  bool DocumentTaken() const;
  // Whether the office is at work for the open: OfficeAtWork for the
  // document of an open watched as DocumentTaken is, else for none.
  bool OfficeBusy() const;
  struct DocumentWatch;
  // Internal: the state the opener's thread sets, and the document's watch.
  void Watch(std::shared_ptr<State> state) { state_ = std::move(state); }
  void WatchDocument(std::shared_ptr<DocumentWatch> watch) { document_ = std::move(watch); }

 private:
  std::shared_ptr<State> state_;
  // Not the thread's: the watch ends with the last copy of this Opening,
  // not with an office that may run all day.
  std::shared_ptr<DocumentWatch> document_;
};

// Opens an office document for one print as a new document of its own made
// from it (the office suite's "-n"), so that the same template or an
// earlier print already open in the office never stands in for this print,
// and closing it never offers to save over the file. The office suite's
// interface is Japanese whatever the machine's locale. Without the office
// suite's own program on the PATH it goes to xdg-open as Open sends it (a
// desktop entry opens the file itself then), and a configured BX41_OPENER
// gets it as with Open. Results, checks and the observer as Open's; when
// `opening` is given the call returns once the opener is started, without
// Open's wait, and `opening` follows it (an opener that gives up at once
// shows there; the office's program ends once a running office has taken
// the document, or with the office when it started one: DocumentTaken
// tells the office's start from then on).
int OpenAsNewDocument(std::u16string_view target, std::u16string_view verb = u"Open", Opening* opening = nullptr);

// The environment assignments (NAME=value) that give the office suite a
// Japanese interface over the environment's own locale: LC_ALL, which would
// override them, is left out, its value kept for the other categories.
std::vector<std::string> JapaneseInterfaceVariables();

// Called before every Open (also one that fails) with the caller's values,
// so a headless view can record it; an empty function removes it.
using OpenObserver = std::function<void(std::u16string_view target, std::u16string_view verb)>;
void SetOpenObserver(OpenObserver observer);

// True for a target that names a scheme (an address, not a path).
bool IsWebAddress(std::u16string_view target);
// True for an address Open passes on: http or https, in any case.
bool IsOpenableAddress(std::u16string_view target);

}  // namespace shell
