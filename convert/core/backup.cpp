#include "convert/core/backup.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"

namespace convert {
namespace {

auto TimeKey(const text::DateTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

std::u16string_view ReasonOf(int code) {
  switch (code) {
    case fs::kNotFound: return u"見つかりません";
    case fs::kCannotOpen: return u"開けません";
    case fs::kExists: return u"同名のフォルダーがあります";
    default: return u"書き込めません";
  }
}

// xcopy /D /S /C of one folder: every file newer than its copy, each
// subfolder made (with its parents) when a file goes there. A file that
// cannot be copied is named and the copy goes on. False when any failed.
bool CopyFiles(const std::u16string& from, const std::u16string& to, std::vector<BackupFailure>& failed) {
  bool ok = true;
  bool made = fs::DirectoryExists(to);
  for (const std::u16string& name : fs::List(from, u"*", fs::ListKind::kFiles)) {
    const std::u16string src = from + u"\\" + name, dst = to + u"\\" + name;
    text::DateTime a, b;
    if (fs::FileExists(dst) && fs::FileTime(dst, b) == fs::kOk && fs::FileTime(src, a) == fs::kOk &&
        !(TimeKey(a) > TimeKey(b)))
      continue;
    int rc = fs::kOk;
    if (!made) {
      rc = fs::CreateDirectories(to);
      made = rc == fs::kOk;
    }
    if (rc == fs::kOk) rc = fs::CopyFile(src, dst, false);
    if (rc != fs::kOk) {
      failed.push_back({src, std::u16string(ReasonOf(rc))});
      ok = false;
    }
  }
  for (const std::u16string& name : fs::List(from, u"*", fs::ListKind::kFolders))
    ok = CopyFiles(from + u"\\" + name, to + u"\\" + name, failed) && ok;
  return ok;
}

bool Within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  std::string a = inner.lexically_normal().native(), b = outer.lexically_normal().native();
  if (!b.ends_with('/')) b += '/';
  if (!a.ends_with('/')) a += '/';
  return a.starts_with(b);
}

// A copy onto its own source copies nothing and fails, as xcopy refuses to
// copy a file onto itself.
bool CopyFolder(std::u16string_view from, std::u16string_view drive, std::vector<BackupFailure>& failed) {
  const std::u16string source(from), target = std::u16string(drive) + source;
  if (!fs::DirectoryExists(source)) {
    failed.push_back({source, std::u16string(ReasonOf(fs::kNotFound))});
    return false;
  }
  const std::optional<std::filesystem::path> a = fs::ToHost(source), b = fs::ToHost(target);
  if (!a || !b || Within(*b, *a)) {
    failed.push_back({source, u"コピー先がコピー元と同じです"});
    return false;
  }
  return CopyFiles(source, target, failed);
}

}  // namespace

std::vector<std::u16string> ListBackupDrives() {
  std::vector<std::u16string> drives;
  for (const fs::DriveRoot& root : fs::Drives().Roots()) {
    const std::u16string& n = root.name;
    if (n.size() != 2 || n[1] != u':') continue;
    char16_t letter = n[0];
    if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
    if (letter < u'A' || letter > u'Z' || !fs::DrivePresent(n)) continue;
    std::u16string item{letter, u':'};
    if (std::find(drives.begin(), drives.end(), item) == drives.end()) drives.push_back(item);
  }
  std::sort(drives.begin(), drives.end());
  return drives;
}

std::u16string RunBackup(const ConverterTexts& texts, std::u16string_view drive,
                         const std::vector<std::u16string>& offered, bool withProgramFolder, const LogSink& log,
                         const std::function<bool()>& askOverwrite, std::vector<BackupFailure>* failures) {
  if (std::find(offered.begin(), offered.end(), drive) == offered.end()) return {};
  log(kLogBackup);
  const std::u16string d(drive);
  bool answer = true;
  if (fs::DirectoryExists(d + std::u16string(texts.dataFolder)) ||
      fs::DirectoryExists(d + std::u16string(texts.operationsFolder))) {
    answer = askOverwrite();
    if (answer) log(kLogBackupOverwrite);
  }
  if (!answer) {
    log(kLogBackupCancelled);
    return std::u16string(kBackupCancelled);
  }
  std::vector<BackupFailure> own;
  std::vector<BackupFailure>& failed = failures ? *failures : own;
  failed.clear();
  // The log names each file not copied below the line of its folder.
  auto copy = [&](std::u16string_view folder, std::u16string_view done) {
    const size_t before = failed.size();
    const bool ok = CopyFolder(folder, d, failed);
    log(done);
    for (size_t i = before; i < failed.size(); ++i)
      log(std::u16string(kLogBackupNotCopied) + failed[i].file + u"（" + failed[i].reason + u"）");
    return ok;
  };
  const bool dataOk = copy(texts.dataFolder, texts.dataCopied);
  const bool gyoOk = copy(texts.operationsFolder, texts.operationsCopied);
  bool progOk = true;
  if (withProgramFolder) progOk = copy(texts.programFolder, texts.programCopied);
  if (dataOk && gyoOk && progOk) return std::u16string(kBackupDone);
  if (!dataOk && !gyoOk && !progOk) return std::u16string(kBackupFailed);
  return std::u16string(kBackupPartly);
}

}  // namespace convert
