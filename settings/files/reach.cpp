#include "settings/files/reach.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/text/unicode.h"

namespace settings {
namespace {

namespace sfs = std::filesystem;

std::u16string Host(const sfs::path& p) { return text::FromUtf8(p.string()); }

// The drive map file every program reads, and whether it is there.
std::u16string MapFileText() {
  const sfs::path file = fs::DriveMapFile();
  if (file.empty()) return u"ドライブの割り当てファイルが決まりません（BX41_DRIVES も HOME もありません）。";
  std::error_code ec;
  const std::u16string name = Host(sfs::absolute(file, ec));
  if (!sfs::exists(file, ec)) return u"ドライブの割り当てファイル「" + name + u"」がありません。";
  return u"ドライブの割り当てファイル「" + name + u"」を確認して下さい。";
}

std::u16string SystemMessage(int error) { return text::FromUtf8(std::strerror(error)); }

// The errno of a look at a path when it is another than "not there"
// (an I/O error, no permission); 0 when it is there or simply missing.
int LookError(const sfs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR) return 0;
  return errno;
}

// The drive a path lies on: "D:", "\\server\share", or the current one.
std::u16string DriveOf(std::u16string_view winPath) {
  if (winPath.size() >= 2 && winPath[1] == u':') return std::u16string(winPath.substr(0, 2));
  if (winPath.rfind(u"\\\\", 0) == 0) {
    const size_t server = winPath.find(u'\\', 2);
    if (server == std::u16string_view::npos) return std::u16string(winPath);
    const size_t share = winPath.find(u'\\', server + 1);
    return std::u16string(winPath.substr(0, share));
  }
  return fs::CurrentDrive();
}

}  // namespace

std::u16string WhyNotReached(std::u16string_view winPath) {
  const std::u16string drive = DriveOf(winPath);
  if (drive.empty()) {
    std::error_code ec;
    return u"このプログラムのフォルダー「" + Host(sfs::current_path(ec)) +
           u"」は、どのドライブにも割り当てられていません。\n" + MapFileText();
  }
  const fs::DriveRoot* root = fs::Drives().Find(drive);
  if (root == nullptr) return u"ドライブ " + drive + u" が割り当てられていません。\n" + MapFileText();
  std::error_code ec;
  if (!sfs::is_directory(root->folder, ec)) {
    // A folder the drive cannot answer for (an I/O error of a share) is no
    // missing folder: the system's reason is told.
    if (const int err = LookError(root->folder); err != 0)
      return u"ドライブ " + drive + u" のフォルダー「" + Host(root->folder) + u"」を読めません：" + SystemMessage(err);
    return u"ドライブ " + drive + u" のフォルダー「" + Host(root->folder) + u"」がありません。\n" + MapFileText();
  }
  const std::optional<sfs::path> host = fs::ToHost(winPath);
  if (!host) return u"「" + std::u16string(winPath) + u"」の場所が分かりません。";
  // The nearest folder of the path that is missing, as the drive names it.
  sfs::path folder = host->parent_path();
  std::optional<sfs::path> missing;
  for (sfs::path p = folder; p.string().size() > root->folder.string().size(); p = p.parent_path()) {
    if (!sfs::is_directory(p, ec)) missing = p;
  }
  if (missing) {
    if (const int err = LookError(*missing); err != 0) {
      const std::u16string name = fs::FromHost(*missing);
      return u"フォルダー「" + (name.empty() ? Host(*missing) : name) + u"」を読めません：" + SystemMessage(err);
    }
    const std::u16string name = fs::FromHost(*missing);
    return u"フォルダー「" + (name.empty() ? Host(*missing) : name) + u"」がありません。";
  }
  if (sfs::is_directory(*host, ec)) return u"「" + std::u16string(winPath) + u"」はフォルダーです。";
  const bool exists = sfs::exists(*host, ec);
  const sfs::path probe = exists ? *host : folder;
  if (::access(probe.c_str(), exists ? (R_OK | W_OK) : (W_OK | X_OK)) != 0)
    return u"「" + (exists ? std::u16string(winPath) : fs::FromHost(folder)) + u"」：" + SystemMessage(errno);
  if (!exists) return u"ファイル「" + std::u16string(winPath) + u"」がありません。";
  return {};
}

std::u16string WithReason(std::u16string_view message, std::u16string_view winPath) {
  const std::u16string why = WhyNotReached(winPath);
  if (why.empty()) return std::u16string(message);
  return std::u16string(message) + u"\n\n" + why;
}

}  // namespace settings
