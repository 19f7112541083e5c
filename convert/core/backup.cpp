#include "convert/core/backup.h"

#include <algorithm>
#include <cerrno>

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"

namespace convert {
namespace {

constexpr std::u16string_view kSameAsSource = u"コピー先がコピー元の中にあります";

std::u16string_view ReasonOf(int code) {
  switch (code) {
    case fs::kNotFound: return u"見つかりません";
    case fs::kCannotOpen: return u"開けません";
    case fs::kExists: return u"同名のフォルダーがあります";
    default: return u"書き込めません";
  }
}

// The copy of one folder (xcopy /D /S /C: newer files, no empty folders,
// on after a failed file), each file not copied named with its reason. The
// tree copy follows no link and copies nothing into its own source.
bool CopyFolder(std::u16string_view from, std::u16string_view drive, std::vector<BackupFailure>& failed,
                std::vector<std::u16string>& skipped) {
  const std::u16string source(from), target = std::u16string(drive) + source;
  std::vector<fs::TreeCopyFailure> files;
  const int rc = fs::CopyTree(source, target,
                              fs::TreeCopy{.newerOnly = true, .emptyFolders = false, .skippedLinks = &skipped}, &files);
  if (rc == fs::kNotFound) {
    failed.push_back({source, std::u16string(ReasonOf(fs::kNotFound))});
    return false;
  }
  if (rc == fs::kCannotOpen && files.empty()) {
    // The copy refuses a target inside its source; any other refusal is the
    // drive's (a write-protected or full stick), told as such.
    if (fs::Within(source, target)) {
      failed.push_back({source, std::u16string(kSameAsSource)});
    } else {
      const std::u16string why = fs::RefusalText(fs::WriteRefusal(target));
      failed.push_back({source, why.empty() ? std::u16string(ReasonOf(rc)) : why});
    }
    return false;
  }
  // A file the drive refused is told with the drive's reason (a full or
  // write-protected stick), not only "cannot write".
  int refusal = -1;
  for (const fs::TreeCopyFailure& f : files) {
    std::u16string why(ReasonOf(f.code));
    if (f.code != fs::kNotFound && f.code != fs::kExists) {
      if (refusal < 0) refusal = fs::WriteRefusal(target);
      if (refusal > 0 && refusal != ENOENT) why = fs::RefusalText(refusal);
    }
    failed.push_back({f.file, why});
  }
  return rc >= 0;
}

// A target inside one of the folders to copy (the backup drive mapped
// through a link below the data folder) would copy the data into itself:
// the folder it lies in, or empty when there is none.
std::u16string SourceHoldingTarget(const std::vector<std::u16string_view>& folders, std::u16string_view drive) {
  for (std::u16string_view from : folders)
    for (std::u16string_view other : folders)
      if (fs::DirectoryExists(from) && fs::Within(from, std::u16string(drive) + std::u16string(other)))
        return std::u16string(from);
  return {};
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
  std::vector<std::u16string_view> folders = {texts.dataFolder, texts.operationsFolder};
  if (withProgramFolder) folders.push_back(texts.programFolder);
  // Refused before anything is copied.
  if (const std::u16string holding = SourceHoldingTarget(folders, d); !holding.empty()) {
    failed.push_back({holding, std::u16string(kSameAsSource)});
    log(std::u16string(kLogBackupNotCopied) + holding + u"（" + std::u16string(kSameAsSource) + u"）");
    return std::u16string(kBackupFailed);
  }
  // The log names each file not copied below the line of its folder.
  auto copy = [&](std::u16string_view folder, std::u16string_view done) {
    const size_t before = failed.size();
    std::vector<std::u16string> skipped;
    const bool ok = CopyFolder(folder, d, failed, skipped);
    log(done);
    for (size_t i = before; i < failed.size(); ++i)
      log(std::u16string(kLogBackupNotCopied) + failed[i].file + u"（" + failed[i].reason + u"）");
    // A link to a file outside the folder is not copied, and no failure.
    for (const std::u16string& link : skipped) log(std::u16string(kLogBackupLinkSkipped) + link);
    return ok;
  };
  const bool dataOk = copy(texts.dataFolder, texts.dataCopied);
  const bool gyoOk = copy(texts.operationsFolder, texts.operationsCopied);
  bool progOk = true;
  if (withProgramFolder) progOk = copy(texts.programFolder, texts.programCopied);
  if (dataOk && gyoOk && progOk) return std::u16string(kBackupDone);
  // "Partly" only when a folder asked for was copied: the program folder
  // not asked for is no success.
  if (!dataOk && !gyoOk && (!withProgramFolder || !progOk)) return std::u16string(kBackupFailed);
  return std::u16string(kBackupPartly);
}

}  // namespace convert
