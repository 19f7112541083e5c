/*
 * Loads a text file for a saver that will write it back whole, refusing what it could not
 * reproduce, and turns the lines into bytes again in the form they came in. A saver takes the
 * TextForm from LoadForRewrite and hands it to RewriteBytes.
 */
#include "runtime/files/file_rewrite.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "runtime/files/result.h"

namespace runtime {
namespace {

// A text of ours never holds U+0000, and bad bytes decode to U+FFFD: either
// means the file is something else (binary, broken, another encoding) and
// its bytes must stay.
bool IsOurText(const text::StringList& lines) {
  for (const std::u16string& line : lines.Lines()) {
    // The length is given because the literal starts with U+0000; measured as a C string it would
    // be empty and match nothing.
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
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // something in the place.
  const std::filesystem::file_type type = std::filesystem::symlink_status(*host, ec).type();
  return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none;
}

TextForm FormOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return TextForm::kUtf8;
  if (bytes.starts_with("\xFF\xFE")) return TextForm::kUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return TextForm::kUtf16Be;
  return TextForm::kCp932;
}

}  // namespace

int LoadForRewrite(std::u16string_view path, text::StringList& lines) {
  TextForm form = TextForm::kCp932;
  return LoadForRewrite(path, lines, form);
}

int LoadForRewrite(std::u16string_view path, text::StringList& lines, TextForm& form) {
  lines.Clear();
  // Set before the early returns, so a missing or unreadable file leaves kCp932 and not the
  // caller's old value.
  form = TextForm::kCp932;
  if (!fs::FileExists(path)) return NothingAt(path) ? kOk : kCannotOpen;
  std::string bytes;
  if (fs::ReadFile(path, bytes) != fs::kOk) return kCannotOpen;
  form = FormOf(bytes);
  lines.LoadFromBytes(bytes);
  if (!IsOurText(lines)) {
    lines.Clear();
    return kCannotOpen;
  }
  return kOk;
}

int CheckRewritable(std::u16string_view path) {
  // The whole file is read and decoded as for a load; only the lines are dropped.
  text::StringList lines;
  return LoadForRewrite(path, lines);
}

std::string RewriteBytes(const text::StringList& lines, TextForm form) {
  switch (form) {
    case TextForm::kCp932: return lines.SaveToBytes(text::Encoding::kCp932);
    case TextForm::kUtf16Le: return lines.SaveToBytes(text::Encoding::kUtf16Le);
    case TextForm::kUtf8: return "\xEF\xBB\xBF" + text::ToUtf8(lines.Text());
    case TextForm::kUtf16Be: {
      std::string bytes = lines.SaveToBytes(text::Encoding::kUtf16Le);
      // Swapping each pair turns little-endian units into big-endian ones, a leading FF FE mark
      // into FE FF with them.
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
      return bytes;
    }
  }
  return lines.SaveToBytes();
}

}  // namespace runtime
