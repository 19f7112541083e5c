/*
 * Keeps a week of drive texts in a numbered file: loading turns the weekday digit of each line
 * into an array index, and saving writes all seven days in index order. Only saving checks the set
 * number.
 */
#include "settings/files/backup_set.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/file_rewrite.h"

namespace settings {

std::u16string BackupSetPath(int32_t set) {
  return u"C:\\BX41LENV\\セット" + text::IntToText(set) + u".txt";
}

int LoadBackupSet(int32_t set, BackupSet& days) {
  days = BackupSet{};
  const std::u16string path = BackupSetPath(set);
  if (!fs::FileExists(path)) return -1;
  text::StringList lines;
  if (fs::LoadStringList(path, lines) < 0) return -1;
  if (lines.Count() != 7) return -2;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    // A day whose line is skipped stays empty, and a repeated day keeps its last line. "2,E:" sets
    // days[2], Wednesday.
    if (f.size() != 2 || f[0].size() != 1) continue;
    const char16_t d = f[0][0];
    if (d >= u'0' && d <= u'6') days[d - u'0'] = f[1];
  }
  return 0;
}

int SaveBackupSet(int32_t set, const BackupSet& days) {
  if (set < kFirstBackupSet || set > kLastBackupSet) return -1;
  text::StringList lines;
  for (size_t d = 0; d < days.size(); ++d) {
    lines.Add(text::IntToText(static_cast<int64_t>(d)) + u"," + days[d]);
  }
  const std::u16string path = BackupSetPath(set);
  // Must come before the save, which would otherwise replace a file that could not be read.
  if (runtime::CheckRewritable(path) < 0) return -2;
  return fs::SaveStringList(path, lines) < 0 ? -2 : 0;
}

}  // namespace settings
