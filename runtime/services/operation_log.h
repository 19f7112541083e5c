// The daily operation log \BXGYO\BXLGS41\YYYYMMDD.log that every menu program
// appends to, and its environment file \BXGYO\BXI\logenv41.txt. Knows no form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// One record of the log; severity 0 ordinary, 1-2 commands, 5 defaults
// written, 6 files missing, 7-9 failures.
struct LogRecord {
  int32_t severity = 0;
  std::u16string event;    // three digits, numbered per call site
  std::u16string code;     // three digits, the kind of event
  std::u16string message;
  std::u16string detail;   // "－" when there is nothing to add
};

// The values WriteLog works from; fixed for the whole run.
struct LogEnvironment {
  int32_t LogEnabled = 1;
  int32_t LogLevel = 1;
  std::u16string LogFieldMask = u"000000000";
  std::u16string menuText;       // MenuId in decimal ("0" for the start menu)
  std::u16string logDate;        // "YYYYMMDD", the day the run started
  std::u16string dateSlash;      // "YYYY/MM/DD" of the same day
  std::u16string userName = u"----";
  std::u16string computerName = u"----";
};

// The names the log records; "----" for one that cannot be had.
struct MachineNames {
  std::u16string user = u"----";
  std::u16string computer = u"----";
};

// This host's logged-on user and computer name.
MachineNames HostMachineNames();

// The log environment file's path and the log folder (root-relative).
inline constexpr std::u16string_view kLogEnvironmentFile = u"\\BXGYO\\BXI\\logenv41.txt";
inline constexpr std::u16string_view kLogFolder = u"\\BXGYO\\BXLGS41";

class OperationLog {
 public:
  // Sets the environment for `menuId`: defaults, today's date from the
  // process clock, the names, then the lines of logenv41.txt (a missing or
  // unreadable file keeps the defaults).
  void InitLogEnvironment(int32_t menuId);
  void InitLogEnvironment(int32_t menuId, const MachineNames& names);

  // For a program with a log context of its own (the start menu).
  void SetEnvironment(LogEnvironment environment) { env_ = std::move(environment); }
  const LogEnvironment& Environment() const { return env_; }

  // Appends the record as one line in one write, when the environment lets
  // it through. Reports nothing: a missing folder or drive loses the record.
  void WriteLog(const LogRecord& record) const;

  // The line WriteLog would append for `record` at the given time
  // ("hh:mm:ss"), CR LF included; exposed for the record's layout. Each
  // field is stored without control characters (WithoutControls) and with
  // "," as "，", so no value can end the line or shift a field.
  std::u16string FormatLine(const LogRecord& record, std::u16string_view time) const;
  // Whether the level lets a record of `severity` through.
  bool Passes(int32_t severity) const;
  // \BXGYO\BXLGS41\<logDate>.log
  std::u16string LogFilePath() const;

 private:
  LogEnvironment env_;
};

}  // namespace runtime
