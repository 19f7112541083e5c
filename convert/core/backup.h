// The backup offer's work: the drive list and the copy of the source
// version's folders to the same paths on the chosen drive. Knows no window.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/log_texts.h"
#include "convert/core/run_state.h"

namespace convert {

// "C:", "D:", ... for each mapped drive letter whose folder is there, in
// letter order (the data drive included).
std::vector<std::u16string> ListBackupDrives();

// A file the backup could not copy, and why (for the person).
struct BackupFailure {
  std::u16string file;
  std::u16string reason;
};

// Runs the backup to `drive`, which must be one of `offered`: the question
// when the data or operations folder is there already (`askOverwrite`
// answers it), the copies (xcopy /D /S /C: newer files, no empty folders,
// on after a failed file) and
// their log lines, each file not copied logged with its reason and left in
// `failures`. The text for Lbkup; empty when `drive` is not offered
// (nothing is done).
std::u16string RunBackup(const ConverterTexts& texts, std::u16string_view drive,
                         const std::vector<std::u16string>& offered, bool withProgramFolder, const LogSink& log,
                         const std::function<bool()>& askOverwrite, std::vector<BackupFailure>* failures = nullptr);

}  // namespace convert
