// The start-up readers of the shared settings files: system settings
// \BXGYO\BXI\bxsysenv41.txt, terminal settings C:\BX41LENV\bxtanmatu.txt,
// school settings \BXGYO\BXI\school41.txt and the read-only flag
// C:\BX41LENV\readonly.txt. One reader per family; the program's
// ServiceProfile says which keys it takes and what it shows. The readers
// write no failure record (the caller does) and show nothing themselves,
// except ReadTerminalNumber. A file that exists but cannot be read counts
// as missing. A program whose row has no reader of a family reads by that
// family's reference rules (data restore, search, inter-library loan).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/services/program_services.h"

namespace runtime {

inline constexpr std::u16string_view kSystemSettingsFile = u"\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kSchoolSettingsFile = u"\\BXGYO\\BXI\\school41.txt";
inline constexpr std::u16string_view kTerminalFolder = u"C:\\BX41LENV";
inline constexpr std::u16string_view kTerminalSettingsFile = u"C:\\BX41LENV\\bxtanmatu.txt";
inline constexpr std::u16string_view kReadOnlyFlagFile = u"C:\\BX41LENV\\readonly.txt";

// 0 read; -2 missing. The menu finder: lines of keys 1 and 2 minus 1; the
// start menu: lines taken minus 1 (both -1 for a file of none of them).
int32_t ReadSystemSettings(ProgramServices& program);

// 0 read; -1 missing (the start menu: -1 only when its default file could
// not be written either; `defaultWritten` then tells the caller to say so).
int32_t ReadTerminalSettings(ProgramServices& program, bool* defaultWritten = nullptr);

// The system settings program's reader of key 1 alone. Always 0; a missing
// file is logged {6,"003","605",...} and shown here.
int32_t ReadTerminalNumber(ProgramServices& program);

// 0 read; -1 missing.
int32_t ReadSchoolSettings(ProgramServices& program);

// ReadOnlyTerminal after the call: line 1 of readonly.txt converted, or
// unchanged when the file is missing or empty.
int32_t ReadReadOnlyFlag(ProgramServices& program);

// The text with every half-width blank replaced by "_".
std::u16string SpacesToUnderscores(std::u16string_view text);

// SchoolNumber + 1000 in decimal without its first character ("007").
std::u16string ThreeDigitSchoolNumber(int32_t schoolNumber);

}  // namespace runtime
