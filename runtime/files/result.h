// The suite's result codes in one table. A routine returns 0 or a count on
// success and a negative code on failure; a program ends with an exit code.
// The codes below are shared: every module tests a file call's, the lock's
// and a program's results by these names. The other codes are a routine's
// own, named in its header (the families table at the end), and each family
// counts from -1 again: -3 is a file that exists in fs_result.h but a short
// control record in control_record.h. So a code is only ever compared with
// the names of the routine that returned it, and a routine that passes on a
// code of another family says so in its header. No value here may change:
// the files, scripts and transcripts other programs read carry them.
#pragma once

#include "platform/fs/fs_result.h"

namespace runtime {

// The file calls' codes (platform/fs/fs_result.h), the same values.
inline constexpr int kOk = fs::kOk;                  // done; or a count
inline constexpr int kNotFound = fs::kNotFound;      // -1 file, folder or drive not there
inline constexpr int kCannotOpen = fs::kCannotOpen;  // -2 there, but cannot be read or written
inline constexpr int kExists = fs::kExists;          // -3 exclusive creation found a file
inline constexpr int kIoError = fs::kIoError;        // -4 a read or write failed part-way
inline constexpr int kTooLarge = fs::kTooLarge;      // -5 longer than the read's bound
inline constexpr int kLockLost = fs::kLockLost;      // -6 a held lock broken meanwhile: nothing held back landed

// The exclusive-control lock (lock_file.h) was not obtained: nothing was
// written. Every writer that takes the lock passes this on unchanged.
inline constexpr int kLockNotObtained = -999;
// The lock file could not be written at all (a full, write-protected or
// unwritable drive): no terminal holds it, and nothing was written.
inline constexpr int kLockNotWritable = -998;

// A program's exit code (program_entry.h): 0 after a normal run; -1 when
// another instance holds the program's name (its message shown); 2 for a
// name the program table does not hold (nothing shown). A headless run
// whose script cannot be read also ends with 2 (ui::kUnreadableScriptExit,
// platform/ui/run_program.h); proc::Spawn's wait gives 128 + the signal of
// a killed program and proc::kCannotStart (-1) when it could not start.
inline constexpr int kNormalExit = 0;
inline constexpr int kAlreadyRunningExit = -1;
inline constexpr int kUnknownProgramExit = 2;

// The families of a routine's own codes, where they are named:
//   platform/net/net_result.h             -1..-15  HTTP and FTP transfers
//   platform/net/curl_library.h           -1..-3   the transfer library's loading
//   platform/proc/named_mutex.h           -1..-2   the single-instance guard
//   platform/proc/spawn.h                 -1       a program that cannot start
//   platform/proc/shutdown.h              -1..-2   the shutdown command
//   platform/shell/open.h                 -1       the opener
//   runtime/services/lock_file.h          1..-1    the lock's own states (held,
//                                                  released, not obtained)
//   runtime/records/control_record.h      -1..-3   the control record
//   runtime/records/catalogue_records.h   -1..-4   a record's block file
//   runtime/records/record_address.h      -10      a registration number out of range
//   runtime/records/catalogue_record.h    -11      a record text too long for its slot
//   runtime/records/record_state.h        -1..-4   the record state files
//   runtime/records/book_loan_state.h     -1..-4   the loan state block files
//   runtime/records/region_list.h         -1..-2   the region lists
//   runtime/records/arrival_lists.h       -1..-2   the new-arrivals lists
//   runtime/index/search_key.h            -1       the key dictionaries
//   settings/files/*.h    the settings writers; user_files.h and
//                         terminal_settings.h pass the lock's -999 on, but
//                         code_tables.h and school_settings.h say -3 for the
//                         lock and code_tables.h's -999 is a table still missing
//   loans/circulation/*.h counters, user files, the on-loan file (fs's -3 when
//                         the item is on loan), the NDL lookup
//   loans/sougo/*.h       lending, returns (kLendNotDurable, kReturnNotDurable),
//                         the borrowed list
//   loans/messages/*.h    the inbox transport, the borrow entries
//   search/skensaku/*.h   saving the search options
// The operation log's records carry no result code: their severity (0
// ordinary, 1-2 commands, 5 defaults written, 6 files missing, 7-9
// failures) is in operation_log.h.

}  // namespace runtime
