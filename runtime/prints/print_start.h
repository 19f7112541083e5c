// A print's start as the person sees it, one print after another: the next
// print of a template waits until the office has read the previous one's
// data, the template opened, and the hourglass shown until the office's
// window is there. Every print of a template writes the same data file
// (deleted and written anew for every print), so a print that wrote it
// while the office still had to read the previous one would give both
// sheets its data; and starting the office takes long on a busy machine:
// without a sign a person asks for the print again.
//
// Rule: a print handler calls AwaitPrintTurn before its writer, and
// FinishPrint (or OpenPrintTemplate) after it, with the template's base
// name. The office's side is the template's macro leaving its mark
// (PrintShownMark) once it has read all it reads of the data file, and
// another (PrintWindowMark) once the document's window is on the screen.
//
// Error handling: AwaitPrintTurn refuses (kPrintRefused) with a message
// while another print already waits for its turn, and without one when the
// program is closing; the wait for the office ends at a bound, with
// kPrintNotReadMessage when the office never read the data.
#pragma once
#include <string_view>

#include "platform/ui/application.h"
#include "runtime/prints/print_output.h"

namespace runtime {

inline constexpr int kPrintRefused = -5;
inline constexpr std::u16string_view kPrintWaitingMessage =
    u"前の印刷の準備をしています。\n前の印刷が表示されてから、もう一度印刷して下さい。";
inline constexpr std::u16string_view kPrintNotReadMessage =
    u"Excel/LibreOfficeが印刷データを読み込みませんでした。\n"
    u"マクロを実行してから、次の印刷をして下さい。";

// Before a print of the template writes its data: waits with the hourglass
// until the office has read the data of the template's previous print (its
// mark), or that print's wait has ended at its bound. The program's events
// are handled meanwhile. 0 when the print may write; kPrintRefused when
// another print of the template already waits here (kPrintWaitingMessage
// shown) or the program is being closed.
int AwaitPrintTurn(ui::Application& app, std::u16string_view baseName);

// Opens the template (StartPrintTemplate) and waits with the hourglass
// until the office has read the print's data (its macro's mark), or
// kPrintMacroGraceMs after the office has opened the print's document
// without the mark, at most kPrintStartLimitMs. An opener that ends (as
// the office's program does once it has handed the document to an office
// already running) is not the print shown: the office opens the document
// a moment later; when nothing has opened it shell::kOpenerSettleMs after
// the opener's end, nothing is there to wait for. Both graces count from
// the last moment the office was at work (shell::Opening::OfficeBusy: the
// document held open, a processor used): its first start on a new profile
// opens the document to find its type and loads it only after its own
// checks and its restart, tens of seconds on a busy machine. After the data mark the
// next print may write, and the hourglass stays until the document's
// window is there (PrintWindowMark), kPrintWindowGraceMs without it. The program's events are handled meanwhile,
// so its windows are drawn; another print asked then waits in
// AwaitPrintTurn, and the same print asked again is refused
// (Application::Invoke). A close the system asks for (a log-out) ends the
// wait at once: the program's close waits for this handler. A wait that
// ends at its bound shows kPrintNotReadMessage. The shell's result, or the
// opener's when it gave up.
int OpenPrintTemplate(ui::Application& app, std::u16string_view programFolder, std::u16string_view baseName,
                      int spreadsheetKind);

// The end every print shares once its data is written (`written`: the
// writer's result): a result other than 0 shows kNoPrintDataMessage with
// it and opens nothing; otherwise `macroMessage` (run the template's
// macro), then the template opened with the hourglass (above), and
// "<template> を開けませんでした！" when that failed. `written`, or the
// open's result.
int FinishPrint(ui::Application& app, int written, std::u16string_view macroMessage,
                std::u16string_view programFolder, std::u16string_view baseName, int spreadsheetKind);

}  // namespace runtime
