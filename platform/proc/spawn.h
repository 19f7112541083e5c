// Starting other programs: by bare name from the current directory (the
// program folder), in one of the three launch modes. Never through a shell.
// Knows nothing of the system's programs.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proc {

enum class LaunchMode { Wait = 0, NoWait = 1, Overlay = 2 };

// "wait", "nowait" or "overlay", as records of starts name the modes.
std::string_view LaunchModeName(LaunchMode mode);

inline constexpr int kCannotStart = -1;

// Starts `program` ("bx41school.exe" finds the file bx41school; ".exe" is
// dropped regardless of case, and the name is matched regardless of case)
// from the current directory only, with `args` split at blanks ("59 0 "
// gives "59" and "0"); argument 0 is the program file's name.
// Wait: the program's exit code (128 + signal when killed), kCannotStart
// when it cannot be started. NoWait: 0 once it runs on its own (it is no
// child of ours, so no zombie is left), kCannotStart. Overlay: no return
// when the process was replaced; kCannotStart and the caller goes on.
// A name holding a path separator is refused with kCannotStart, and so is
// every start once the system asked for the close (close_request.h).
int Spawn(LaunchMode mode, std::u16string_view program, std::u16string_view args);

// Called about every 20 ms on this thread while a Wait start of this
// thread waits for its program, so a window keeps painting (it must not
// start another program meanwhile); an empty function waits blocked, as
// every thread does until it sets one.
using WaitPump = std::function<void()>;
void SetWaitPump(WaitPump pump);

// Called before every Spawn (also one that fails) with the caller's values,
// so a headless view can record it; an empty function removes it.
using SpawnObserver =
    std::function<void(LaunchMode mode, std::u16string_view program, std::u16string_view args)>;
void SetSpawnObserver(SpawnObserver observer);

// The one-text argument split at blanks and tabs; no quoting.
std::vector<std::u16string> SplitArguments(std::u16string_view args);

// The file Spawn would run for `program`, relative to the current directory
// ("./bx41school"), or empty when there is none.
std::string FindProgramFile(std::u16string_view program);

// The environment of every program started from here (Spawn and
// StartCommand): the process's own, with `name` set to `value`, or left out
// when `value` is empty (nullopt). The process's environment itself is never
// changed, since other threads (the window library's) may read it at any
// time. A later call for the same name replaces the earlier one.
void SetChildVariable(std::string name, std::optional<std::string> value);
// The value a started program gets for `name`: the one set above, else the
// process's own; nullopt when it has none.
std::optional<std::string> ChildVariable(const std::string& name);

// Runs a configured command: argv[0] with a "/" is taken as is, otherwise
// looked up on PATH (never in the current directory). Results as Spawn's.
// Not seen by the spawn observer.
int StartCommand(LaunchMode mode, const std::vector<std::u16string>& argv);

}  // namespace proc
