// A print's start as the person sees it: the template opened, and the
// hourglass shown until the office suite's window is there. Starting the
// office takes long on a busy machine; without a sign a person asks for
// the print again.
#pragma once
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/ui/application.h"
#include "runtime/print_output.h"

namespace runtime {

// Opens the template (StartPrintTemplate) and waits with the hourglass
// until PrintTemplateShown, at most kPrintStartLimitMs. The program's events
// are handled meanwhile, so its windows are drawn; the handler that asked
// for the print is still running then, so the same print asked for again is
// refused (Application::Invoke). A close the system asks for (a log-out)
// ends the wait at once: the program's close waits for this handler. The
// shell's result, or the opener's when it gave up while the office started.
inline int OpenPrintTemplate(ui::Application& app, std::u16string_view programFolder, std::u16string_view baseName,
                             int spreadsheetKind) {
  ui::BusyCursor busy(app);
  shell::Opening opening;
  const int rc = StartPrintTemplate(programFolder, baseName, spreadsheetKind, &opening);
  if (rc != 0) return rc;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPrintStartLimitMs);
  int result = 0;
  while (!app.Terminated() && std::chrono::steady_clock::now() < until) {
    if (PrintTemplateShown(baseName, opening, &result)) return result;
    app.ProcessMessages();
    app.PollSystemClose();
    if (app.SystemCloseRequested()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

}  // namespace runtime
