#include "runtime/file_rewrite.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/fs/drive_map.h"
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

// Nothing at all in the file's place: no folder, pipe or dangling link.
bool NothingAt(std::u16string_view path) {
  const std::optional<std::filesystem::path> host = fs::ToHost(path);
  if (!host) return true;
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::symlink_status(*host, ec).type();
  return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none;
}

}  // namespace

int LoadForRewrite(std::u16string_view path, text::StringList& lines) {
  lines.Clear();
  if (!fs::FileExists(path)) return NothingAt(path) ? kOk : kCannotOpen;
  std::string bytes;
  if (fs::ReadFile(path, bytes) != fs::kOk) return kCannotOpen;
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
