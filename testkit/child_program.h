// Starting a program of the build's program folder from a test and reading
// the line files it writes (transcripts). Test support only.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

// Runs `name` from the folder BX41_BIN names (the build's program folder)
// with `env` ("NAME=value") and the test's own environment less every
// BX41_UI variable and every name `env` sets, so the test decides the view,
// the script and the transcript. Waits; the exit status, -1000 when the
// program could not be started, -1001 when it did not exit normally.
int RunBuiltProgram(const std::string& name, const std::vector<std::string>& env);
// The same with command-line arguments after the program's name.
int RunBuiltProgram(const std::string& name, const std::vector<std::string>& args,
                    const std::vector<std::string>& env);

// The lines of a file without their line ends; none when it is missing.
std::vector<std::string> FileLines(const std::filesystem::path& file);

}  // namespace testkit
