// The weekly backup sets C:\BX41LENV\セット<n>.txt (n 1..5): seven lines,
// one per weekday from Monday, each "d," and the day's drive text.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace settings {

inline constexpr int32_t kFirstBackupSet = 1;
inline constexpr int32_t kLastBackupSet = 5;

// Drive cell per weekday, 0 Monday .. 6 Sunday; empty means no backup.
using BackupSet = std::array<std::u16string, 7>;

std::u16string BackupSetPath(int32_t set);

// Empties `days` first in every case. 0 loaded; -1 the file does not exist;
// -2 it does not have exactly seven lines. Lines of other than two fields
// or naming no weekday 0..6 are passed over.
int LoadBackupSet(int32_t set, BackupSet& days);

// Writes the seven lines, replacing the file. 0 written; -1 a set number
// outside 1..5 (nothing written); -2 the file could not be written, or is
// there but cannot be read (left as it is).
int SaveBackupSet(int32_t set, const BackupSet& days);

}  // namespace settings
