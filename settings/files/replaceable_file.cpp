#include "settings/files/replaceable_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"

namespace settings {

int CheckReplaceable(std::u16string_view path) {
  if (fs::FileExists(path)) {
    std::string bytes;
    return fs::ReadFile(path, bytes) == fs::kOk ? fs::kOk : fs::kCannotOpen;
  }
  // A folder, a pipe or a dangling link in the file's place is not ours to replace.
  const std::optional<std::filesystem::path> host = fs::ToHost(path);
  if (!host) return fs::kOk;
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::symlink_status(*host, ec).type();
  const bool nothing =
      type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none;
  return nothing ? fs::kOk : fs::kCannotOpen;
}

}  // namespace settings
