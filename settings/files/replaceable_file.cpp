#include "settings/files/replaceable_file.h"

#include "runtime/files/file_rewrite.h"

namespace settings {

// The one rule of every saver lives in the runtime, which the registry
// shares; these are the sharing savers' names for it.
int LoadForReplace(std::u16string_view path, text::StringList& lines) {
  return runtime::LoadForRewrite(path, lines);
}

int CheckReplaceable(std::u16string_view path) { return runtime::CheckRewritable(path); }

}  // namespace settings
