/*
 * Holds the fixed tables of menu numbers, programs and command lines, and carries out the start of
 * another program. A caller finds its row with FindCommandLine and gives it to the row overload of
 * LaunchProgram, which writes the row's fields over the caller's request and passes that on to the
 * overload that calls proc::Spawn. Lookups scan a table from the top, so the first match wins. The
 * tables are constant with static storage, so the pointers, spans and texts handed out stay valid
 * until the process ends.
 */
#include "runtime/frame/launch.h"

#include "platform/fs/drive_map.h"
#include "platform/proc/close_request.h"

namespace runtime {
namespace {

using proc::LaunchMode;
constexpr LaunchMode kWait = LaunchMode::Wait, kNoWait = LaunchMode::NoWait, kOverlay = LaunchMode::Overlay;

// Row order matters where a number repeats: ProgramOfMenu(9) gives bx41kantan because that row
// stands before the other two with 9.
constexpr MenuProgram kMenus[] = {
    {4, u"bx41helpcenter", false},   {5, u"bx41menuindex", true},     {9, u"bx41kantan", false},
    {9, u"bx41kensakumenu", false},  {9, u"bx41category", false},     {13, u"bx41message", true},
    {14, u"bx41school", true},       {15, u"bx41system", true},       {16, u"bx41tanmatu", true},
    {19, u"bx41ztouroku", false},    {20, u"bx41ikkatusyosi", false}, {23, u"bx41skensaku", true},
    {24, u"bx41siryou", true},       {26, u"bx41zhaiki", false},      {28, u"bx41mkindex", true},
    {29, u"bx41dictionary", false},  {30, u"bx41counter", false},   {35, u"bx41sougo", true},        {39, u"bx41menu", true},
    {40, u"bx41bkup", false},        {41, u"bx41restore", true},      {44, u"bx41webkensaku", false},
    {48, u"bx41kztou", false},       {56, u"bx41ztksyuukei", false},  {59, u"bx41ninsyou", true},
    {61, u"bx41tokei", false},       {66, u"bx41notice", true},
};

// The same fourteen names that have inSystem false in kMenus. Neither table is derived from the
// other, so a change to such a program has to be made in both.
constexpr std::u16string_view kOutside[] = {
    u"bx41helpcenter", u"bx41kantan",     u"bx41kensakumenu", u"bx41category",
    u"bx41ztouroku",   u"bx41ikkatusyosi", u"bx41zhaiki",     u"bx41dictionary",
    u"bx41bkup",       u"bx41webkensaku", u"bx41kztou",       u"bx41ztksyuukei",
    u"bx41tokei",      u"bx41counter",
};

// The pair (caller, when) is the key and must stay unique, or the later row could not be found. An
// appending row keeps its own closing blank, since the tail is joined without one: "19 si " with
// the tail "123" becomes "19 si 123".
constexpr CommandLineRow kLines[] = {
    {u"bx41start", u"school-missing", u"bx41school.exe", u"14 0", kWait},
    {u"bx41start", u"system-missing", u"bx41system.exe", u"15 0", kWait},
    {u"bx41start", u"clock", u"bx41tokei.exe", u"61", kNoWait},
    {u"bx41start", u"notices", u"bx41notice.exe", u"66", kNoWait},
    {u"bx41start", u"launcher-1", u"bx41kantan.exe", u"9", kOverlay},
    {u"bx41start", u"launcher-2", u"bx41kensakumenu.exe", u"9", kOverlay},
    {u"bx41start", u"launcher-other", u"bx41category.exe", u"9", kOverlay},
    {u"bx41menuindex", u"school-missing", u"bx41school.exe", u"14 0", kWait},
    {u"bx41menuindex", u"system-missing", u"bx41system.exe", u"15 0", kWait},
    {u"bx41menuindex", u"terminal-missing", u"bx41tanmatu.exe", u"16 0", kWait},
    {u"bx41menuindex", u"easy-start", u"bx41kantan.exe", u"0", kOverlay},
    {u"bx41menuindex", u"category", u"bx41category.exe", u"0", kOverlay},
    {u"bx41menuindex", u"help-ka", u"bx41helpcenter.exe", u"4 ka", kOverlay},
    {u"bx41menuindex", u"help-ca", u"bx41helpcenter.exe", u"4 ca", kOverlay},
    {u"bx41menuindex", u"close-ka", u"bx41kantan.exe", u"", kOverlay, false, true},
    {u"bx41menuindex", u"close-ca", u"bx41category.exe", u"", kOverlay, false, true},
    {u"bx41siryou", u"edit-record", u"bx41ztouroku.exe", u"19 si ", kWait, true},
    {u"bx41siryou", u"statistics", u"bx41ztksyuukei.exe", u"56", kWait},
    {u"bx41skensaku", u"web-search", u"bx41webkensaku.exe", u"44 0", kWait},
    {u"bx41skensaku", u"rebuild-index", u"bx41mkindex.exe", u"28 sk", kOverlay},
    {u"bx41skensaku", u"dictionary", u"bx41dictionary.exe", u"29", kWait},
    {u"bx41skensaku", u"discard", u"bx41zhaiki.exe", u"26", kWait},
    {u"bx41skensaku", u"edit-record", u"bx41ztouroku.exe", u"19 sk ", kWait, true},
    {u"bx41sougo", u"group-missing", u"bx41school.exe", u"14 so", kOverlay},
    {u"bx41sougo", u"edit-group", u"bx41school.exe", u"14 so", kWait},
    {u"bx41school", u"close-system", u"bx41system.exe", u"15", kWait},
    {u"bx41school", u"close-access", u"bx41ninsyou.exe", u"59", kWait},
    {u"bx41tanmatu", u"after-login", u"bx41ninsyou.exe", u"59 0 ", kWait},
    {u"bx41tanmatu", u"access-settings", u"bx41ninsyou.exe", u"59", kOverlay},
    {u"bx41menu", u"close-code", u"bx41start.exe", u"", kOverlay, true},
    {u"bx41menu", u"close", u"bx41start.exe", u"0", kOverlay},
    {u"bx41mkindex", u"close-14", u"bx41ztouroku.exe", u"19 1", kOverlay},
    {u"bx41mkindex", u"close-15", u"bx41ikkatusyosi.exe", u"20 1", kOverlay},
    {u"bx41mkindex", u"close-18", u"bx41skensaku.exe", u"23 1", kOverlay},
    {u"bx41mkindex", u"close-43", u"bx41kztou.exe", u"48 1", kOverlay},
    {u"bx41mkindex", u"single-kanji", u"bx41dictionary.exe", u"29 9", kWait},
    {u"bx41mkindex", u"dictionary", u"bx41dictionary.exe", u"29", kWait},
    {u"bx41restore", u"backup", u"bx41bkup.exe", u"40", kOverlay},
    {u"bx41message", u"borrow", u"bx41sougo.exe", u"35 0", kWait},
    {u"bx41syosiconvert", u"statistics", u"bx41ztksyuukei.exe", u"56 cvt", kWait},
    {u"bx41syosiconvert", u"close-index", u"bx41mkindex.exe", u"28 cvt", kOverlay},
    {u"bx41syosiconvert", u"close", u"bx41start.exe", u"", kOverlay, false, true},
    {u"bx41syosiconvert32", u"statistics", u"bx41ztksyuukei.exe", u"56 cvt", kWait},
    {u"bx41syosiconvert32", u"close-index", u"bx41mkindex.exe", u"28 cvt", kOverlay},
    {u"bx41syosiconvert32", u"close", u"bx41start.exe", u"", kOverlay, false, true},
};

}  // namespace

std::span<const MenuProgram> MenuPrograms() { return kMenus; }

std::u16string_view ProgramOfMenu(int32_t menuId) {
  for (const MenuProgram& m : kMenus)
    if (m.menuId == menuId) return m.program;
  return {};
}

std::span<const std::u16string_view> OutsidePrograms() { return kOutside; }

std::span<const CommandLineRow> CommandLines() { return kLines; }

// Both keys are compared exactly, case included. The row overload of LaunchProgram takes a
// reference, so test the result for null before dereferencing it.
const CommandLineRow* FindCommandLine(std::u16string_view caller, std::u16string_view when) {
  for (const CommandLineRow& r : kLines)
    if (r.caller == caller && r.when == when) return &r;
  return nullptr;
}

FinderStart FinderStartOf(int32_t menu) {
  std::string n = std::to_string(menu);
  // The digits are plain ASCII, so copying them char by char gives valid UTF-16. Menu 39 yields
  // "39" with Overlay, 14 yields "14" with Wait, and 50 yields "43 j" with Wait.
  FinderStart s{menu == 50 ? std::u16string(u"43 j") : std::u16string(n.begin(), n.end()), kWait};
  if ((menu >= 1 && menu <= 5) || menu == 39) s.mode = kOverlay;
  return s;
}

// The log record and the close steps come before the spawn because a successful overlay never
// returns here. After a failed overlay the caller therefore goes on with its close steps already
// done. A refusal because of a close request also gives -1, the same value as a failed start.
int LaunchProgram(const LaunchRequest& request) {
  // The system closes the program: nothing is started, nor logged as called.
  if (proc::CloseRequested()) return -1;
  if (!request.startDirectory.empty()) fs::SetCurrentDirectory(request.startDirectory);
  if (request.log && request.record) request.log->WriteLog(*request.record);
  bool waits = request.mode == proc::LaunchMode::Wait && request.window;
  if (waits) request.window->MinimizeForWait();
  if (request.mode == proc::LaunchMode::Overlay && request.beforeOverlay) request.beforeOverlay();
  // The one-text argument; no argument at all is an empty text.
  int rc = proc::Spawn(request.mode, request.program, request.noArgument ? u"" : request.commandLine);
  // Runs whatever the result was, so a start that failed does not leave the caller's window
  // minimised.
  if (waits) request.window->RestoreAfterWait();
  // Without waiting, every negative result becomes -1; for Wait the value carries the exit code
  // and passes unchanged. A result of -5 is thus -1 for NoWait but stays -5 for Wait.
  return rc < 0 && request.mode != proc::LaunchMode::Wait ? -1 : rc;
}

// The request is taken by value, so the caller's own copy keeps its fields. Its commandLine is
// only a view, so `line` has to live until the inner call is done. A tail given with a row that
// does not append is ignored.
int LaunchProgram(const CommandLineRow& row, LaunchRequest request, std::u16string_view tail) {
  std::u16string line(row.commandLine);
  if (row.appends) line += tail;
  request.program = row.program;
  request.commandLine = line;
  request.mode = row.mode;
  request.noArgument = row.noArgument;
  return LaunchProgram(request);
}

}  // namespace runtime
