// The check every saver of these files makes before it writes: a file that
// is there but cannot be read, or is not text this system writes, is never
// written over. The same rule as runtime::LoadForRewrite (file_rewrite.h),
// which it calls.
#pragma once
#include <string_view>

#include "platform/text/string_list.h"

namespace settings {

// fs::kOk with the file's lines (none when nothing is there);
// fs::kCannotOpen, `lines` empty, when something is there that does not read
// (a folder, a pipe, no right, a failed read) or whose bytes are not our text
// (a NUL, bytes that decode to no character).
int LoadForReplace(std::u16string_view path, text::StringList& lines);
int CheckReplaceable(std::u16string_view path);

}  // namespace settings
