// The school settings file \BXGYO\BXI\school41.txt: its key table 0..19 as
// the school settings program edits it, its default files and writer.
// Knows no form; the program binds its fields to SchoolTable.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"
#include "settings/files/user_files.h"

namespace settings {

inline constexpr std::u16string_view kSchoolSettingsPath = u"\\BXGYO\\BXI\\school41.txt";
inline constexpr std::u16string_view kSchoolSettingsLock = u"school";
inline constexpr int kSchoolKeys = 20;  // keys 0..19 are kept, others dropped

inline constexpr int kSchoolLockNotObtained = -3;

inline constexpr std::u16string_view kSchoolDefaultBySystemMessage =
    u"学校設定ファイルを初期化しました。｛学校設定｝メニューを起動して正しい設定に変更して下さい。";

// One row per key; an empty value means the key is absent.
struct SchoolRow {
  std::u16string key;    // the key text as read, or the decimal key when set
  std::u16string value;
};

struct SchoolTable {
  std::array<SchoolRow, kSchoolKeys> rows{};
  // Key 1 converted when the file was loaded; not changed by later edits.
  int32_t loadedSchoolNumber = 0;

  const std::u16string& Value(int key) const { return rows[key].value; }
};

// The five form fields, keys 1..5; an empty field leaves its key as it was.
struct SchoolFields {
  std::u16string SchoolNumber, SchoolName, GradeCount, ClassesPerGrade, StudentsPerClass;
};

enum class SchoolDefaultWriter { kSchoolProgram, kSystemProgram };

text::StringList SchoolDefaultLines(SchoolDefaultWriter writer);

// Lines of two fields or more with a key 0..19 fill the table; a later line
// of a key wins.
SchoolTable ParseSchoolSettings(const text::StringList& lines);

// Ascending key order, rows with a value only, "key,value"; free text is
// stored so that it reads back whole.
text::StringList SchoolSettingsLines(const SchoolTable& table);

// The fields of the table for the form.
SchoolFields FieldsOf(const SchoolTable& table);
// Puts the non-empty fields into rows 1..5 with their decimal keys.
void ApplySchoolFields(SchoolTable& table, const SchoolFields& fields);

// The school settings program's load: its default file when missing (no lock,
// no log), then the file. 0 loaded, -1 missing even after the default write.
int LoadSchoolSettings(SchoolTable& table);

// The system settings program's default file when missing, with its record.
// 1 written (the caller shows kSchoolDefaultBySystemMessage), 0 already
// there, -1 missing afterwards.
int WriteSchoolDefaultBySystem(runtime::ProgramServices& program);

// Rewrites the file from the table under the lock "school" (ExclusiveMode
// above 0; released in every mode). 0 written (nothing is written when no
// row has a value), -3 lock not obtained (file untouched), -2 write failed
// or a file there that cannot be read (left as it is).
int SaveSchoolSettings(runtime::ProgramServices& program, const SchoolTable& table);

// The school settings program's save: type 0 the school settings file
// (SaveSchoolSettings), type 1 the master account line (SaveMasterAccount).
// Another type writes nothing and gives 0.
int SaveSchoolFiles(runtime::ProgramServices& program, int type, const SchoolTable& table,
                    const MasterAccountEdit& account);

}  // namespace settings
