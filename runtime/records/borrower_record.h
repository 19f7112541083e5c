// The borrower record of one user, \BXGYO\KASIDASI\<kind letter><yy>\<user
// id>: ANSI lines of a key and values (comma-text rule). Paths are built
// only from well-formed ids, so a record name never leaves its folder.
#pragma once
#include <string>
#include <string_view>

#include "platform/fs/write_batch.h"
#include "platform/text/string_list.h"

namespace runtime {

inline constexpr std::u16string_view kBorrowerFolder = u"\\BXGYO\\KASIDASI";
// The status lines that the grade preparation writes (key 0).
inline constexpr std::u16string_view kStatusUpdatedLine = u"0,1";
inline constexpr std::u16string_view kStatusNotUpdatedLine = u"0,2,未更新";

// The record of a 10-digit user id of kind 1 (S), 2 (T) or 3 (E), in the
// folder of its kind letter and characters 5 and 6; empty for any other id.
std::u16string BorrowerRecordPath(std::u16string_view userId);
// A student's record: id "1" + school + yy (two digits) + serial (four
// digits) in the folder "S" + yy. Empty when the school text is not all
// digits, yy is outside 0..99 or the serial outside 1..9999.
std::u16string StudentRecordPath(std::u16string_view schoolNumber, int entryYear, int serial);

struct BorrowerRecord {
  text::StringList lines;

  // The first line from `from` whose first field is `key` (as text); -1.
  int LineOf(std::u16string_view key, int from = 0) const;
  // Field `field` of a line (0 is the key); empty when absent.
  std::u16string Field(int line, int field) const;
  // The value of a numeric key as the loan desk reads it: lines with fewer
  // than two fields skipped, a later line of the key winning; empty if none.
  std::u16string ValueOf(int key) const;
};

// 0 loaded; fs::kNotFound or fs::kCannotOpen.
int LoadBorrowerRecord(std::u16string_view path, BorrowerRecord& record);
// Rewrites the whole file (CP932, CR LF); 0 or an fs code.
int SaveBorrowerRecord(std::u16string_view path, const BorrowerRecord& record);
// The same held back by a run's batch (fs::WriteBatch), durable at its close.
int SaveBorrowerRecord(std::u16string_view path, const BorrowerRecord& record, fs::WriteBatch& batch);

}  // namespace runtime
