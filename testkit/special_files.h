// Entries of a drive that are not files, for the tests of readers that must
// pass them over.
#pragma once
#include <filesystem>

namespace testkit {

// A Unix socket bound at `at`, by its name from its folder (so a path longer
// than the 108 bytes of a socket's address binds too); its descriptor, or -1.
// The caller closes it.
int BoundSocket(const std::filesystem::path& at);

}  // namespace testkit
