#include "convert/core/backup.h"

#include <algorithm>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"

namespace convert {
namespace {

// A copy onto its own source copies nothing and fails, as xcopy refuses to
// copy a file onto itself.
bool CopyFolder(std::u16string_view from, std::u16string_view drive) {
  const std::u16string to = std::u16string(drive) + std::u16string(from);
  return fs::CopyTree(from, to, fs::TreeCopy{.newerOnly = true, .emptyFolders = false}) >= 0;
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
                         const std::function<bool()>& askOverwrite) {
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
  const bool dataOk = CopyFolder(texts.dataFolder, d);
  log(texts.dataCopied);
  const bool gyoOk = CopyFolder(texts.operationsFolder, d);
  log(texts.operationsCopied);
  bool progOk = true;
  if (withProgramFolder) {
    progOk = CopyFolder(texts.programFolder, d);
    log(texts.programCopied);
  }
  if (dataOk && gyoOk && progOk) return std::u16string(kBackupDone);
  if (!dataOk && !gyoOk && !progOk) return std::u16string(kBackupFailed);
  return std::u16string(kBackupPartly);
}

}  // namespace convert
