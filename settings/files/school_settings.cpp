/*
 * Turns the school settings file into a table with one row per key and back into lines. A load
 * puts default lines on disk when nothing is there, then parses; FieldsOf hands values to the
 * form, ApplySchoolFields takes edits back, and SaveSchoolSettings rewrites the whole file from
 * the table under a lock. The table is the only source of a save, so load successfully before
 * saving, or keys that were not read are lost.
 */
#include "settings/files/school_settings.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "settings/files/free_text.h"

namespace settings {

text::StringList SchoolDefaultLines(SchoolDefaultWriter writer) {
  text::StringList lines;
  if (writer == SchoolDefaultWriter::kSchoolProgram) {
    for (auto line : {u"1,---", u"2,--------", u"3,3", u"4,10", u"5,50"}) lines.Add(line);
  } else {
    for (auto line : {u"1,1", u"2,学校名未入力", u"3,3", u"4,10", u"5,50", u"8,0"}) {
      lines.Add(line);
    }
  }
  return lines;
}

SchoolTable ParseSchoolSettings(const text::StringList& lines) {
  SchoolTable table;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    const int32_t key = text::ToIntC(f[0]);
    if (key < 0 || key >= kSchoolKeys) continue;
    // Only the second field is kept, so further fields of a line do not survive a save. The row is
    // replaced whole: a later line with an empty value clears the key.
    table.rows[key] = {f[0], f[1]};
    if (key == 1) table.loadedSchoolNumber = text::ToIntC(f[1]);
  }
  return table;
}

text::StringList SchoolSettingsLines(const SchoolTable& table) {
  text::StringList lines;
  for (const SchoolRow& row : table.rows) {
    if (row.value.empty()) continue;
    lines.Add(row.key + u"," + StoreFreeText(row.value));
  }
  return lines;
}

SchoolFields FieldsOf(const SchoolTable& table) {
  return {table.Value(1), table.Value(2), table.Value(3), table.Value(4), table.Value(5)};
}

void ApplySchoolFields(SchoolTable& table, const SchoolFields& fields) {
  const std::u16string* texts[] = {&fields.SchoolNumber, &fields.SchoolName, &fields.GradeCount,
                                   &fields.ClassesPerGrade, &fields.StudentsPerClass};
  for (int key = 1; key <= 5; ++key) {
    const std::u16string& text = *texts[key - 1];
    // An empty field cannot delete a key; it leaves the row, and so the saved line, as loaded.
    if (!text.empty()) table.rows[key] = {text::IntToText(key), text};
  }
}

int LoadSchoolSettings(SchoolTable& table) {
  // Reset first, so a failed load leaves an empty table and not the previous contents.
  table = SchoolTable{};
  if (!fs::FileExists(kSchoolSettingsPath)) {
    (void)fs::SaveStringList(kSchoolSettingsPath,
                             SchoolDefaultLines(SchoolDefaultWriter::kSchoolProgram));
  }
  text::StringList lines;
  // A missing file loads as no lines without an error, so the second test is what turns a failed
  // default write into -1.
  if (runtime::LoadForRewrite(kSchoolSettingsPath, lines) < 0 || !fs::FileExists(kSchoolSettingsPath)) {
    return -1;
  }
  table = ParseSchoolSettings(lines);
  return 0;
}

int WriteSchoolDefaultBySystem(runtime::ProgramServices& program) {
  if (fs::FileExists(kSchoolSettingsPath)) return 0;
  if (fs::SaveStringList(kSchoolSettingsPath,
                         SchoolDefaultLines(SchoolDefaultWriter::kSystemProgram)) < 0) {
    return -1;
  }
  program.log.WriteLog({5, u"001", u"507", u"学校設定ファイルを初期化", u"－"});
  return 1;
}

int SaveSchoolSettings(runtime::ProgramServices& program, const SchoolTable& table) {
  const text::StringList lines = SchoolSettingsLines(table);
  const int rc = runtime::RunLocked(program, kSchoolSettingsLock, 1, [&] {
    if (lines.Count() == 0) return 0;
    // Checked inside the lock, directly before the write, so the answer still holds for programs
    // that take the same lock.
    if (runtime::CheckRewritable(kSchoolSettingsPath) < 0) return -2;
    return fs::SaveStringList(kSchoolSettingsPath, lines) < 0 ? -2 : 0;
  });
  return rc == runtime::kLockNotObtained ? kSchoolLockNotObtained : rc;
}

int SaveSchoolFiles(runtime::ProgramServices& program, int type, const SchoolTable& table,
                    const MasterAccountEdit& account) {
  switch (type) {
    case 0: return SaveSchoolSettings(program, table);
    case 1: return SaveMasterAccount(program, account);
    default: return 0;
  }
}

}  // namespace settings
