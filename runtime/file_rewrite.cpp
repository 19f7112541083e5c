#include "runtime/file_rewrite.h"

#include "platform/fs/files.h"
#include "runtime/result.h"

namespace runtime {
namespace {

// A text of ours never holds U+0000, and bad bytes decode to U+FFFD: either
// means the file is something else (binary, broken, another encoding) and
// its bytes must stay.
bool IsOurText(const text::StringList& lines) {
  for (const std::u16string& line : lines.Lines()) {
    if (line.find_first_of(std::u16string_view(u"\u0000\uFFFD", 2)) != std::u16string::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

int LoadForRewrite(std::u16string_view path, text::StringList& lines) {
  lines.Clear();
  std::string bytes;
  const int rc = fs::ReadFile(path, bytes);
  if (rc == fs::kNotFound) return fs::DirectoryExists(path) ? kCannotOpen : kOk;
  if (rc < 0) return kCannotOpen;
  lines.LoadFromBytes(bytes);
  if (!IsOurText(lines)) {
    lines.Clear();
    return kCannotOpen;
  }
  return kOk;
}

int CheckRewritable(std::u16string_view path) {
  text::StringList lines;
  return LoadForRewrite(path, lines);
}

}  // namespace runtime
