/*
 * Writes print data as CP932 bytes and opens the spreadsheet template that goes with it.
 * WriteOutputFile gathers its lines through AppendOutputLine into one buffer for WriteOutputBytes;
 * a caller making its own lines can use the same two steps. StartPrintTemplate and
 * PrintTemplateShown are a start and a poll, tied together by the base name, the caller's Opening
 * and the mark files in the print data folder.
 */
#include "runtime/prints/print_output.h"

#include "platform/fs/files.h"
#include "platform/shell/open.h"
#include "runtime/index/index_tree.h"
#include "platform/text/search.h"

namespace runtime {
namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// The path names a file directly in C:\BX4FPTMP (any case, either slash).
bool InPrintDataFolder(std::u16string_view path) {
  const std::u16string_view folder = kPrintDataFolder;
  // The folder is 11 units long, so a path needs at least 13: a separator and one unit of name.
  if (path.size() <= folder.size() + 1) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    // Only the path is folded, so kPrintDataFolder must stay upper-case with backslashes or
    // nothing would match.
    const char16_t a = path[i] == u'/' ? u'\\' : Upper(path[i]);
    if (a != folder[i]) return false;
  }
  const char16_t sep = path[folder.size()];
  return sep == u'\\' || sep == u'/';
}

}  // namespace

std::u16string TodayTextOf(const text::DateTime& t) {
  return text::IntToText(t.year) + u"/" + text::IntToText(t.month) + u"/" + text::IntToText(t.day);
}

void AppendOutputLine(std::u16string_view line, std::string& bytes) {
  AppendCp932(line, bytes);
  bytes += "\r\n";
}

int WriteOutputBytes(std::u16string_view path, std::string_view bytes) {
  if (InPrintDataFolder(path) && !fs::DirectoryExists(kPrintDataFolder)) fs::CreateDirectories(kPrintDataFolder);
  return fs::WriteFile(path, bytes) == 0 ? 0 : -1;
}

int WriteOutputFile(std::u16string_view path, const text::StringList& lines) {
  // One buffer sized once (at most two bytes a character, and CR LF); the
  // code page's bytes from the runtime's tables (those of text::ToCp932).
  size_t size = 0;
  // An upper bound: "ABC" reserves 8 bytes and fills 5.
  for (const std::u16string& line : lines.Lines()) size += line.size() * 2 + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::u16string& line : lines.Lines()) AppendOutputLine(line, bytes);
  return WriteOutputBytes(path, bytes);
}

std::u16string PrintTemplateName(std::u16string_view baseName, int spreadsheetKind) {
  return std::u16string(baseName) + (spreadsheetKind == 1 ? u".ods" : u".xls");
}

int OpenPrintTemplate(std::u16string_view programFolder, std::u16string_view baseName, int spreadsheetKind) {
  std::u16string path(programFolder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += PrintTemplateName(baseName, spreadsheetKind);
  return shell::Open(path, spreadsheetKind == 1 ? u"Open" : u"open");
}

std::u16string PrintShownMark(std::u16string_view baseName) {
  return std::u16string(kPrintDataFolder) + u"\\" + std::u16string(baseName) + u".opened";
}

std::u16string PrintWindowMark(std::u16string_view baseName) {
  return std::u16string(kPrintDataFolder) + u"\\" + std::u16string(baseName) + u".shown";
}

int StartPrintTemplate(std::u16string_view programFolder, std::u16string_view baseName, int spreadsheetKind,
                       shell::Opening* opening) {
  if (opening) *opening = shell::Opening();
  // This way out leaves the marks alone and `opening` in its fresh state.
  if (spreadsheetKind != 1) return OpenPrintTemplate(programFolder, baseName, spreadsheetKind);
  // The marks go before the opener starts: one left by an earlier print of this base name would
  // end the wait at once.
  fs::DeleteFile(PrintShownMark(baseName));
  fs::DeleteFile(PrintWindowMark(baseName));
  std::u16string path(programFolder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += PrintTemplateName(baseName, spreadsheetKind);
  return shell::OpenAsNewDocument(path, u"Open", opening);
}

bool PrintTemplateShown(std::u16string_view baseName, const shell::Opening& opening, int* result) {
  if (result) *result = 0;
  // The mark outranks the opener: once it exists the result stays 0, whatever the opener returned.
  if (fs::FileExists(PrintShownMark(baseName))) return true;
  // An opener that ended well may have handed the document to an office
  // that is up: that office has yet to read the data.
  if (!opening.Ended() || opening.Result() == 0) return false;
  // Here the opener has ended with a non-zero code, so true means the wait is over, not that a
  // window is up.
  if (result) *result = opening.Result();
  return true;
}

}  // namespace runtime
