// The check every saver of these files makes before it writes: a file that
// is there but cannot be read, or is no plain file, is never written over.
#pragma once
#include <string_view>

namespace settings {

// 0 when nothing is at `path` or a file there reads; fs::kCannotOpen when
// something is there that does not read as a file (a folder, no right).
int CheckReplaceable(std::u16string_view path);

}  // namespace settings
