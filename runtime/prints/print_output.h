// The outputs a list or detail of the suite shares: a file written whole,
// the print data folder C:\BX4FPTMP, the spreadsheet template of the program
// folder and the messages that report them. Plain lines in; no window.
#pragma once
#include <string>
#include <string_view>

#include "platform/shell/open.h"

#include "platform/text/date_time.h"
#include "platform/text/string_list.h"

namespace runtime {

inline constexpr std::u16string_view kPrintDataFolder = u"C:\\BX4FPTMP";
inline constexpr std::u16string_view kSavedSuffix = u" に保存しました。";
inline constexpr std::u16string_view kNotSavedSuffix = u" に保存できませんでした！";
inline constexpr std::u16string_view kNoPrintDataMessage = u"仮ﾌｧｲﾙを作成できませんでした！ ercode=";
inline constexpr std::u16string_view kNotOpenedSuffix = u" を開けませんでした！";

// TodayText: year/month/day without leading zeros (2019/8/5).
std::u16string TodayTextOf(const text::DateTime& t);

// Writes the lines whole (CP932, CR LF; a temporary file renamed over the
// target). A file of the print data folder makes the folder when it is
// missing. 0, or -1 when the file was not written: success is the write's
// own result, never a file that was there before.
int WriteOutputFile(std::u16string_view path, const text::StringList& lines);
// Its pieces, for a caller that makes its lines one by one: a line's bytes
// and CR LF onto `bytes`, then the whole write of them.
void AppendOutputLine(std::u16string_view line, std::string& bytes);
int WriteOutputBytes(std::u16string_view path, std::string_view bytes);

// The template of a base name ("BX4fpmoku"): ".ods" when `spreadsheetKind`
// is 1, else ".xls".
std::u16string PrintTemplateName(std::u16string_view baseName, int spreadsheetKind);
// Opens that template of the program folder: ".ods" with the verb "Open",
// ".xls" with the default one. The shell's result (0, or a refusal or
// failure code, also for a template that is missing).
int OpenPrintTemplate(std::u16string_view programFolder, std::u16string_view baseName, int spreadsheetKind);

// The mark a template's macro leaves when the office suite has shown a print
// of it and read all it reads of its data (C:\BX4FPTMP\<base name>.opened),
// so that the program knows the office's window is there and the next
// print may write its data.
std::u16string PrintShownMark(std::u16string_view baseName);
// The mark the macro leaves once the document's window is on the screen
// (C:\BX4FPTMP\<base name>.shown): the hourglass lasts until then. Apart
// from PrintShownMark, which gives the next print its turn.
std::u16string PrintWindowMark(std::u16string_view baseName);
// How long the hourglass stays after the data mark without the window
// mark: a headless office or a window the macro could not watch shows no
// window mark, and the hourglass is not held for the whole start limit.
inline constexpr int kPrintWindowGraceMs = 3000;
// How long a program shows that the office suite is starting at most: a
// start takes half a minute on a busy machine.
inline constexpr int kPrintStartLimitMs = 90000;
// How long the wait goes on once the office has opened the print's document
// (shell::Opening::DocumentTaken), or the opener has handed it to an office
// already running, without the mark. Its macro reads the print data then:
// a next print before that would write over the data the first sheet has
// still to read. An office whose macros are blocked never marks, and the
// next print is not held for the whole start limit. Counted from the end of
// the office's work (shell::Opening::OfficeBusy), not from its first open.
inline constexpr int kPrintMacroGraceMs = 10000;
// Starts a print: both marks removed, then ".ods" opened as a new document
// of its own (shell::OpenAsNewDocument), ".xls" as OpenPrintTemplate does.
// The shell's result; `opening` follows the opener afterwards.
int StartPrintTemplate(std::u16string_view programFolder, std::u16string_view baseName, int spreadsheetKind,
                       shell::Opening* opening);
// Whether the office suite is there for the print: the mark left, or the
// opener gave up (`result` is then the opener's). False while the office
// still starts or loads the document, also after an opener that handed it
// to an office already running has ended.
bool PrintTemplateShown(std::u16string_view baseName, const shell::Opening& opening, int* result);

}  // namespace runtime
