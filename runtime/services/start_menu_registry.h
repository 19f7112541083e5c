// Which menus run on which terminal (\BXGYO\KIDOU41\kidoumenu<n>.txt, lock
// kidoumenu) and when terminals start and close (\BXGYO\kidoutanmatu.txt,
// lock kidoutanmatu). Both files are rewritten whole under their lock.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/services/program_services.h"

namespace runtime {

inline constexpr std::u16string_view kRegistryFolder = u"\\BXGYO\\KIDOU41";
inline constexpr std::u16string_view kActivityLogFile = u"\\BXGYO\\kidoutanmatu.txt";

// Activity events.
inline constexpr int32_t kActivityBoardClosed = 0;      // message board closed
inline constexpr int32_t kActivityFinderStarted = 1;    // menu finder started
inline constexpr int32_t kActivityFinderNoSettings = 5; // ...without terminal settings

// \BXGYO\KIDOU41\kidoumenu<terminal>.txt
std::u16string RegistryFilePath(int32_t terminal);

// Mode 1 adds the line "<menu>,<MenuTitle>" at the end (an old line of the
// menu removed first); any other mode removes the menu's lines.
// 0 done; -1 read-only terminal (where the program tests it); -999 lock not
// obtained; kCannotOpen when the file cannot be read or written (unchanged).
int32_t UpdateStartMenuRegistry(ProgramServices& program, int32_t terminal, int32_t menu,
                                int32_t mode);

// Adds "HHMMSS,<terminal>,<event>" in sorted position; event 0 first removes
// the terminal's lines and every line not of three fields.
// 0 done; -1 read-only terminal; -999 lock not obtained; kCannotOpen as above.
int32_t LogTerminalActivity(ProgramServices& program, int32_t terminal, int32_t event);

}  // namespace runtime
