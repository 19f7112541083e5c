#include "runtime/prints/print_start.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "platform/fs/files.h"
#include "platform/shell/open.h"
#include "platform/text/search.h"

namespace runtime {
namespace {

using Clock = std::chrono::steady_clock;

// The prints of one template in this program, numbered from 1 as they
// start. Only the last one started can still be unread: a print starts once
// the one before it is settled.
struct TemplatePrints {
  int started = 0;
  int settled = 0;         // the last print whose wait is over
  bool turnWaiting = false;  // a print waits in AwaitPrintTurn
  // The last print's watch.
  shell::Opening opening;
  Clock::time_point until;
  bool handedOver = false;  // the office has opened the document
  Clock::time_point handedAt;  // when that was first seen
  Clock::time_point openerEnded;  // when the opener was first seen ended
  Clock::time_point busyAt;  // when the office was last seen loading or at work
  // How the settled prints ended, until their own waits take it.
  struct End {
    int result = 0;
    bool unread = false;  // the bound passed without the mark
    bool marked = false;  // the macro's data mark seen: it watches the window
    Clock::time_point at;  // when it settled
  };
  std::map<int, End> ends;
};

// Per template, for the whole process: the mark and the data file are the
// terminal's, whichever form asked for the print.
TemplatePrints& PrintsOf(std::u16string_view baseName) {
  static std::map<std::u16string, TemplatePrints, std::less<>> prints;
  auto it = prints.find(baseName);
  if (it == prints.end()) it = prints.emplace(std::u16string(baseName), TemplatePrints()).first;
  return it->second;
}

void Settle(TemplatePrints& p, int result, bool unread, bool marked = false) {
  p.ends[p.started] = {result, unread, marked, Clock::now()};
  p.settled = p.started;
  p.opening = shell::Opening();
}

// Looks at the last print once: settled when the mark is there, when the
// opener gave up, or at its bound.
void Look(std::u16string_view baseName, TemplatePrints& p) {
  if (p.settled >= p.started) return;
  int result = 0;
  // With no result of the opener's, it is the macro's mark.
  if (PrintTemplateShown(baseName, p.opening, &result)) return Settle(p, result, false, result == 0);
  const Clock::time_point now = Clock::now();
  // An office that holds the document open or is at work has yet to load
  // it or run its macro: its first start on a new profile opens the
  // document to find its type, then runs its own checks with it open, tens
  // of seconds on a busy machine; an opener that found it starting may
  // have ended long before. The graces below count from the end of that;
  // only the start's bound ends a wait meanwhile.
  if (!p.handedOver && p.opening.DocumentTaken()) {
    p.handedOver = true;
    p.handedAt = now;
  }
  // Looked at only where a grace runs: the office's processes are looked
  // for among all of the machine's.
  if ((p.handedOver || p.opening.Ended()) && p.opening.OfficeBusy()) p.busyAt = now;
  if (p.handedOver) {
    if (now - std::max(p.handedAt, p.busyAt) >= std::chrono::milliseconds(kPrintMacroGraceMs))
      return Settle(p, 0, true);
  } else if (p.opening.Ended()) {
    // An opener that ended well handed the document to an office already
    // running, which opens it a moment later; one that never opens it
    // (no office behind the opener, or none at work) leaves nothing to
    // wait for.
    if (p.openerEnded == Clock::time_point()) p.openerEnded = now;
    if (now - std::max(p.openerEnded, p.busyAt) >= std::chrono::milliseconds(shell::kOpenerSettleMs))
      return Settle(p, 0, false);
  }
  if (now >= p.until) Settle(p, 0, true);
}

// Handles the program's events until print `number` is settled. False when
// the program is being closed.
bool WaitUntilSettled(ui::Application& app, std::u16string_view baseName, int number) {
  TemplatePrints& p = PrintsOf(baseName);
  while (true) {
    Look(baseName, p);
    if (p.settled >= number) return true;
    if (app.Terminated()) return false;
    app.ProcessMessages();
    app.PollSystemClose();
    if (app.SystemCloseRequested()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// After print `number`'s data mark: handles the program's events until its
// window mark, kPrintWindowGraceMs after the data mark without it, the
// start's bound, a later print of the template (which removed the marks),
// or the program's close.
void WaitForTheWindow(ui::Application& app, std::u16string_view baseName, int number, Clock::time_point marked,
                      Clock::time_point until) {
  TemplatePrints& p = PrintsOf(baseName);
  until = std::min(until, marked + std::chrono::milliseconds(kPrintWindowGraceMs));
  while (!fs::FileExists(PrintWindowMark(baseName)) && p.started == number && Clock::now() < until) {
    if (app.Terminated()) return;
    app.ProcessMessages();
    app.PollSystemClose();
    if (app.SystemCloseRequested()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

int AwaitPrintTurn(ui::Application& app, std::u16string_view baseName) {
  TemplatePrints& p = PrintsOf(baseName);
  Look(baseName, p);
  if (p.settled >= p.started) return 0;
  if (p.turnWaiting) {
    app.ShowMessage(kPrintWaitingMessage);
    return kPrintRefused;
  }
  // Over however the wait ends, a throw included: a flag left up would
  // refuse every later print that finds one waiting.
  struct Waiting {
    bool& flag;
    explicit Waiting(bool& f) : flag(f) { flag = true; }
    ~Waiting() { flag = false; }
  } waiting{p.turnWaiting};
  ui::BusyCursor busy(app);
  return WaitUntilSettled(app, baseName, p.started) ? 0 : kPrintRefused;
}

int OpenPrintTemplate(ui::Application& app, std::u16string_view programFolder, std::u16string_view baseName,
                      int spreadsheetKind) {
  TemplatePrints& p = PrintsOf(baseName);
  bool unread = false;
  int result = 0;
  {
    ui::BusyCursor busy(app);
    shell::Opening opening;
    const int rc = StartPrintTemplate(programFolder, baseName, spreadsheetKind, &opening);
    // The ".xls" form has no macro of ours that marks.
    if (rc != 0 || spreadsheetKind != 1) return rc;
    // A print that did not wait for its turn settles the one before it.
    if (p.settled < p.started) Settle(p, 0, false);
    const int number = ++p.started;
    p.opening = opening;
    p.handedOver = false;
    p.handedAt = Clock::time_point();
    p.openerEnded = Clock::time_point();
    p.busyAt = Clock::time_point();
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kPrintStartLimitMs);
    p.until = until;
    if (!WaitUntilSettled(app, baseName, number)) {
      // Closing: the office may still read it; the next print waits no more.
      if (p.settled < number) Settle(p, 0, false);
      p.ends.erase(number);
      return 0;
    }
    const auto end = p.ends.find(number);
    if (end != p.ends.end()) {
      const TemplatePrints::End settled = end->second;
      p.ends.erase(end);
      result = settled.result;
      unread = settled.unread;
      // The data is read, the next print may write; the hourglass stays
      // until the document's window is there.
      if (settled.marked) WaitForTheWindow(app, baseName, number, settled.at, until);
    }
  }
  if (unread) app.ShowMessage(kPrintNotReadMessage);
  return result;
}

int FinishPrint(ui::Application& app, int written, std::u16string_view macroMessage,
                std::u16string_view programFolder, std::u16string_view baseName, int spreadsheetKind) {
  if (written != 0) {
    app.ShowMessage(std::u16string(kNoPrintDataMessage) + text::IntToText(written));
    return written;
  }
  app.ShowMessage(macroMessage);
  const int rc = OpenPrintTemplate(app, programFolder, baseName, spreadsheetKind);
  if (rc != 0) app.ShowMessage(PrintTemplateName(baseName, spreadsheetKind) + std::u16string(kNotOpenedSuffix));
  return rc;
}

}  // namespace runtime
