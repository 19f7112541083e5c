// The circulation files of a school year: the month's text and binary loan
// histories, the school's counters kasi_info and the users' counters
// userkasi.bxi, with the loan desk's writers over them. Every writer takes
// the date of the event; nothing here reads the clock or shows a message.
// The appends take no lock; the counters' read and write of a record in
// place run under the file's lock when exclusive control is on, so two
// terminals never lose each other's count. None syncs on its own: the
// desk's operation that calls them (a lend, a return) syncs the files and
// folders it wrote before it says done (fs::SyncAll, platform/fs/durability.h),
// each on its own: a sync of the whole drive waits for every other writer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "loans/circulation/circulation_records.h"
#include "runtime/services/program_services.h"

namespace loans {

inline constexpr std::u16string_view kTextHistoryRoot = u"\\BXGYO\\KASIKIROKU_A";
inline constexpr std::u16string_view kBinaryHistoryRoot = u"\\BXGYO\\KASIKIROKU_B";
inline constexpr std::u16string_view kLoanStateRoot = u"\\BXGYO\\KASIKIROKU41";
inline constexpr std::u16string_view kCountersRoot = u"\\BXGYO\\KASITOUKEI41";

// <root>\<school year>\kasikirokuA.<month> (month 1..12 without a zero).
std::u16string TextHistoryPath(int32_t schoolYear, int32_t month);
std::u16string BinaryHistoryPath(int32_t schoolYear, int32_t month);
// The counters file the loan desk updates: \BXGYO\KASITOUKEI41\<year>\kasi_info.
// (The converter's own kasi_info.<year> beside the folders is not this file.)
std::u16string SchoolCountersPath(int32_t schoolYear);
// The converter's counters file of a school year, \BXGYO\KASITOUKEI41\kasi_info.<year>;
// nothing here writes it.
std::u16string ConvertedCountersPath(int32_t schoolYear);

// The four paths the loan desk holds for the life of its window; an empty
// one means its folder could not be made, and what needs it does nothing.
struct CirculationPaths {
  std::u16string textHistory;
  std::u16string binaryHistory;
  std::u16string counters;
  std::u16string userCountersRoot;  // \BXGYO\KASITOUKEI41\<school year>
  // Whose exclusive-control mode, terminal and wait the counters' writers
  // lock by; none (a tool, a converter) takes no lock.
  runtime::ProgramServices* program = nullptr;
};

// The locks of the counters' read-modify-writes (\BXGYO\HAITA41\<name>_H.txt).
inline constexpr std::u16string_view kCountersLockName = u"kasi_info";
inline constexpr std::u16string_view kUserCountersLockName = u"userkasi";

// Makes the four roots and their school-year folders (KASIKIROKU41's has
// no path of its own) and S, T, E below the counters' year, then gives the
// paths for the school year and month of `date`; a year folder that is not
// there afterwards empties the paths built on it. A month outside 1..12
// gives empty paths and makes nothing.
CirculationPaths BuildCirculationPaths(int32_t date);

inline constexpr int32_t kLendEvent = 3;
inline constexpr int32_t kReturnEvent = 4;

// One lend or return as the history records it.
struct LoanEvent {
  int32_t kind = kLendEvent;  // 3 lend, 4 return
  std::u16string barcode;
  int32_t date = 0;           // yyyymmdd of the event
  std::u16string userId;
  int16_t grade = 0;          // a return passes 0 and 0
  int16_t classNumber = 0;
  std::u16string classText;   // the item's class number; gives the class group
};

// The history line of an event.
LoanHistoryLine HistoryLineOf(const LoanEvent& event);

// Appends the event's line to the text history (UTF-16LE, no byte-order
// mark) and its record to the binary history, each in one write. 0, also
// when a file could not be opened (the other is still written); -1 with
// nothing written when the barcode is empty or not IsItemBarcode, or the
// user id holds anything but digits.
int WriteLoanHistory(const CirculationPaths& paths, const LoanEvent& event);

inline constexpr int kCountersMissing = -1;     // no path, no file, or it cannot be opened
inline constexpr int kCountersCannotRead = -2;  // shorter than 808 bytes or unreadable
inline constexpr int kCountersCannotWrite = -3;
inline constexpr int kCountersBadLend = -9;     // lend neither 0 nor 1

// kasi_info for a lend (1) or a return (0) on `date`. A lend adds 1 to the
// year's loans, the items on loan and the count-table entry of the date's
// DayOfSchoolYear (no entry for a bad date); a return takes 1 from the
// items on loan, never below 0. The file is never created. The record is
// read and written back under kCountersLockName from exclusive-control
// mode 1. 0, runtime::kLockNotObtained (nothing changed) or a code above.
int UpdateLoanCounters(const CirculationPaths& paths, int32_t lend, int32_t date);

inline constexpr int kUserFileRefused = -1;       // id, serial, kind, lend, counter or root
inline constexpr int kUserFileCannotCreate = -2;
inline constexpr int kUserFileCannotOpen = -3;
inline constexpr int kUserFileCannotRead = -4;    // the record lies beyond the file (serial > 2000)
inline constexpr int kUserFileCannotWrite = -5;

// <root>\<S, T or E>\userkasi.<cc>\userkasi.bxi, cc characters 5 and 6 of
// the id; empty for a kind outside 1..3, a malformed id or an empty root.
std::u16string UserCountersPath(std::u16string_view root, int32_t kind, std::u16string_view userId);

// The user's record of userkasi.bxi for a lend (1) or a return (0). A lend
// adds 1 to the items on loan and to counter `counter` (1..12: SchoolMonthOf
// the lend date; any other gives -1); a return takes 1 from the items on
// loan, never below 0, and ignores `counter`. A missing file is created
// whole (2001 zero records) by exclusive creation, so one that another
// terminal has just made is used, never replaced. The record is read and
// written back under kUserCountersLockName from exclusive-control mode 1.
// 0, runtime::kLockNotObtained (nothing changed) or a code above.
int WriteUserLoanFile(const CirculationPaths& paths, int32_t kind, std::u16string_view userId, int32_t lend,
                      int32_t counter);

}  // namespace loans
