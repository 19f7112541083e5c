// A print's start as the person sees it: the template opened, and the
// hourglass shown until the office suite's window is there. Starting the
// office takes long on a busy machine; without a sign a person asks for
// the print again.
#pragma once
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/text/search.h"
#include "platform/ui/application.h"
#include "runtime/prints/print_output.h"

namespace runtime {

// Opens the template (StartPrintTemplate) and waits with the hourglass
// until PrintTemplateShown, or kPrintMacroGraceMs after the office has
// opened the print's document (its macros may be blocked), at most
// kPrintStartLimitMs. The program's events are handled meanwhile, so its
// windows are drawn; the handler that asked for the print is still running
// then, so the same print asked for again is refused (Application::Invoke).
// A close the system asks for (a log-out) ends the wait at once: the
// program's close waits for this handler. The shell's result, or the
// opener's when it gave up while the office started.
inline int OpenPrintTemplate(ui::Application& app, std::u16string_view programFolder, std::u16string_view baseName,
                             int spreadsheetKind) {
  using Clock = std::chrono::steady_clock;
  ui::BusyCursor busy(app);
  shell::Opening opening;
  const int rc = StartPrintTemplate(programFolder, baseName, spreadsheetKind, &opening);
  if (rc != 0) return rc;
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(kPrintStartLimitMs);
  bool taken = false;
  int result = 0;
  while (!app.Terminated() && Clock::now() < until) {
    if (PrintTemplateShown(baseName, opening, &result)) return result;
    if (!taken && opening.DocumentTaken()) {
      taken = true;
      until = std::min(until, Clock::now() + std::chrono::milliseconds(kPrintMacroGraceMs));
    }
    app.ProcessMessages();
    app.PollSystemClose();
    if (app.SystemCloseRequested()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// The end every print shares once its data is written (`written`: the
// writer's result): a result other than 0 shows kNoPrintDataMessage with
// it and opens nothing; otherwise `macroMessage` (run the template's
// macro), then the template opened with the hourglass (above), and
// "<template> を開けませんでした！" when that failed. `written`, or the
// open's result.
inline int FinishPrint(ui::Application& app, int written, std::u16string_view macroMessage,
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
