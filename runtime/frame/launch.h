// Starting another program of the suite: the menu numbers, every command
// line a program of this system passes, and LaunchProgram on proc::Spawn
// (wait, no wait, overlay). The caller's window is seen only through
// LaunchWindow.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/proc/spawn.h"
#include "runtime/services/operation_log.h"

namespace runtime {

struct MenuProgram {
  int32_t menuId;
  std::u16string_view program;  // bare name, no ".exe"
  bool inSystem;                // false: a menu program outside this system
};
// Every (number, program) pair known to the system; 9 has three launchers.
std::span<const MenuProgram> MenuPrograms();
// The first program of a number, or empty.
std::u16string_view ProgramOfMenu(int32_t menuId);
// The menu programs outside this system, each once.
std::span<const std::u16string_view> OutsidePrograms();

// One start made by a program of this system. `commandLine` is the whole
// text, or its fixed head where the caller appends a number (`appends`).
struct CommandLineRow {
  std::u16string_view caller;
  std::u16string_view when;     // a short key of the occasion
  std::u16string_view program;  // with ".exe"
  std::u16string_view commandLine;
  proc::LaunchMode mode;
  bool appends = false;
  bool noArgument = false;      // started with no argument at all
};
std::span<const CommandLineRow> CommandLines();
// The row of a caller's occasion, or null.
const CommandLineRow* FindCommandLine(std::u16string_view caller, std::u16string_view when);

// The menu finder's start of menu n (its program comes from the menu
// list): the decimal number, "43 j" for 50; Overlay for 1 to 5 and 39,
// Wait for every other number.
struct FinderStart {
  std::u16string commandLine;
  proc::LaunchMode mode;
};
FinderStart FinderStartOf(int32_t menu);

// What a Wait start does to the caller's window: minimised before, then
// set back to normal, restored and brought to the front.
class LaunchWindow {
 public:
  virtual ~LaunchWindow() = default;
  virtual void MinimizeForWait() = 0;
  virtual void RestoreAfterWait() = 0;
};

struct LaunchRequest {
  std::u16string_view program{};        // "bx41school.exe"
  std::u16string_view commandLine{};    // empty with noArgument
  proc::LaunchMode mode = proc::LaunchMode::Wait;
  bool noArgument = false;
  std::u16string_view startDirectory{}; // set back to it first; empty: stay
  const OperationLog* log = nullptr;    // the caller's record, written first
  const LogRecord* record = nullptr;
  LaunchWindow* window = nullptr;       // minimised around a Wait start
  std::function<void()> beforeOverlay{};  // the caller's close steps
};

// Wait: the started program's exit code, or -1 when it cannot be started.
// NoWait: 0 or -1. Overlay: does not return when the start succeeded;
// -1 and the caller goes on when it failed.
int LaunchProgram(const LaunchRequest& request);
// The same from a table row, with `tail` appended to an appending row.
int LaunchProgram(const CommandLineRow& row, LaunchRequest request, std::u16string_view tail = {});

}  // namespace runtime
