// The code tables of \BXGYO\BXI (SIRYOU.csv ... HAIBUN.csv): their one
// format, readers of every table, and the creators of the four tables the
// school settings program makes when they are missing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/services/program_services.h"

namespace settings {

enum class CodeTable {
  kMaterialTypes,     // SIRYOU.csv
  kAcquisitionTypes,  // SYUBETU.csv
  kExpenseItems,      // HIMOKU.csv
  kBookshops,         // MISE.csv
  kAffiliations,      // KYOUKA.csv
  kSeparateShelving,  // BETU.csv
  kShelves,           // TANA.csv
  kBookSizes,         // HANSIZE.csv
  kDistributionRatios,  // HAIBUN.csv: bare numbers, not a code list
};

// \BXGYO\BXI\<NAME>.csv
std::u16string CodeTablePath(CodeTable table);

struct CodeEntry {
  std::u16string code;
  std::u16string name;
};

// Entries in file order; lines of fewer than two fields are not entries and
// fields after the name (MISE.csv's tax fields) are passed over.
// 0 read, -1 missing or unreadable.
int LoadCodeTable(CodeTable table, std::vector<CodeEntry>& entries);
// HAIBUN.csv: one number per non-empty line, read the C way. 0 or -1.
int LoadDistributionRatios(std::vector<int32_t>& ratios);

inline constexpr int kCodeTableLockNotObtained = -3;
inline constexpr int kCodeTableStillMissing = -999;
inline constexpr int kCodeTableNotWritten = -2;   // the old file stays as it was
inline constexpr int kCodeTableUnreadable = -4;   // a file there that cannot be read

// Overwrites one of SIRYOU, SYUBETU, HAIBUN, HANSIZE with its defaults under
// its own lock (ExclusiveMode 2 or more). 0 written, -999 the file does not
// exist afterwards, -3 lock not obtained, -2 the write failed over an old
// file, -4 a file is there that cannot be read (left as it is). Other tables
// are not ours to create: -999.
int InitCodeTable(runtime::ProgramServices& program, CodeTable table);
inline int InitMaterialTypes(runtime::ProgramServices& p) {
  return InitCodeTable(p, CodeTable::kMaterialTypes);
}
inline int InitAcquisitionTypes(runtime::ProgramServices& p) {
  return InitCodeTable(p, CodeTable::kAcquisitionTypes);
}
inline int InitDistributionRatios(runtime::ProgramServices& p) {
  return InitCodeTable(p, CodeTable::kDistributionRatios);
}
inline int InitBookSizes(runtime::ProgramServices& p) {
  return InitCodeTable(p, CodeTable::kBookSizes);
}

// The school settings program's start-up step: each of the four tables that
// is missing is created, and a created one logged. Returns how many were
// created; a failure is passed over (the next start tries again).
int CreateMissingCodeTables(runtime::ProgramServices& program);

}  // namespace settings
