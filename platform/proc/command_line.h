// The process's command line as UTF-16, set once from main's argv.
// Knows nothing of menu numbers or mode words.
#pragma once
#include <string>
#include <vector>

namespace proc {

// Keeps main's arguments (UTF-8 on the host); a later call replaces them.
void SetArguments(int argc, const char* const* argv);

// The arguments after the program name: the first argument is element 0.
// Empty until SetArguments was called.
std::vector<std::u16string> Arguments();

// Argument n counted as the command line does: 0 is the program as started,
// 1 the first argument; "" when there is no such argument.
std::u16string Argument(int n);

}  // namespace proc
