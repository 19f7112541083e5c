/*
 * Keeps two shared text files up to date, one list of menus per terminal and one log of terminal
 * events. Both updates take the same path: leave early on a read-only terminal, then load, edit
 * and save the lines inside one RunLockedFor call. The load has to stay under the lock, or lines
 * saved by another terminal in between would be lost.
 */
#include "runtime/services/start_menu_registry.h"

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"

namespace runtime {
namespace {

constexpr std::u16string_view kRegistryLock = u"kidoumenu";
constexpr std::u16string_view kActivityLock = u"kidoutanmatu";

// ReadOnlyTerminal counts only for programs whose profile tests it; elsewhere the value 1 does not
// stop a write.
bool SkipsWrites(const ProgramServices& program) {
  return program.Profile().registryReadOnlyTest && program.values.ReadOnlyTerminal == 1;
}

// Zero padding makes text order equal time order: 9:05:07 becomes "090507" and sorts before
// "100000".
std::u16string SixDigitTime(const text::DateTime& t) {
  return text::ZeroPad(t.hour, 2) + text::ZeroPad(t.minute, 2) + text::ZeroPad(t.second, 2);
}

}  // namespace

std::u16string RegistryFilePath(int32_t terminal) {
  return std::u16string(kRegistryFolder) + u"\\kidoumenu" + text::IntToText(terminal) + u".txt";
}

int32_t UpdateStartMenuRegistry(ProgramServices& program, int32_t terminal, int32_t menu,
                                int32_t mode) {
  const std::u16string path = RegistryFilePath(terminal);
  const std::u16string entry =
      text::IntToText(menu) + u"," + std::u16string(program.Profile().menuTitle);
  if (SkipsWrites(program)) return -1;

  return RunLockedFor(program, kRegistryLock, 1, terminal, [&] {
    text::StringList lines;
    // Leaving here without a save keeps a file that could not be read from being overwritten by an
    // empty list.
    if (LoadForRewrite(path, lines) < 0) return kCannotOpen;
    // The leading number of a line is its menu ("abc,x" counts as menu 0).
    for (int i = lines.Count() - 1; i >= 0; --i) {
      // Running from the end, a deletion moves only lines already checked. Whole numbers are
      // compared, so menu 12 leaves "120,x" alone.
      if (text::ToIntC(lines[i]) == menu) lines.Delete(i);
    }
    if (mode == 1) lines.Add(entry);
    return fs::SaveStringList(path, lines) < 0 ? kCannotOpen : kOk;
  });
}

int32_t LogTerminalActivity(ProgramServices& program, int32_t terminal, int32_t event) {
  if (SkipsWrites(program)) return -1;
  const std::u16string entry = SixDigitTime(proc::TheClock().Now()) + u"," +
                               text::IntToText(terminal) + u"," + text::IntToText(event);

  return RunLockedFor(program, kActivityLock, 1, terminal, [&] {
    text::StringList lines;
    if (LoadForRewrite(kActivityLogFile, lines) < 0) return kCannotOpen;
    lines.SetSorted(true);
    if (event == kActivityBoardClosed) {
      // The board's close replaces its terminal's lines and drops broken ones.
      for (int i = lines.Count() - 1; i >= 0; --i) {
        const std::vector<std::u16string> fields = text::SplitCommaText(lines[i]);
        // The size test must come first, as a line such as "090507" has no fields[1].
        if (fields.size() != 3 || text::ToIntC(fields[1]) == terminal) lines.Delete(i);
      }
    }
    lines.Add(entry);
    return fs::SaveStringList(kActivityLogFile, lines) < 0 ? kCannotOpen : kOk;
  });
}

}  // namespace runtime
