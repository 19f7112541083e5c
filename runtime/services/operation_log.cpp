#include "runtime/services/operation_log.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/proc/host_info.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/date_time.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/tagged_fields.h"

namespace runtime {
namespace {

// The last two digits of value + 100, as the log writes dates and times.
std::u16string TwoDigits(int value) {
  std::u16string text = text::IntToText(value + 100);
  return text.size() > 2 ? text.substr(text.size() - 2) : text;
}

std::u16string LogDate(const text::DateTime& t) {
  return text::IntToText(t.year) + TwoDigits(t.month) + TwoDigits(t.day);
}

std::u16string LogTime(const text::DateTime& t) {
  return TwoDigits(t.hour) + u":" + TwoDigits(t.minute) + u":" + TwoDigits(t.second);
}

// A field of a log line: no control character (a line break would forge a
// record) and no comma (it would shift the fields after it).
std::u16string LogField(std::u16string_view value) {
  std::u16string field = WithoutControls(value);
  for (char16_t& c : field) {
    if (c == u',') c = u'\uFF0C';
  }
  return field;
}

}  // namespace

MachineNames HostMachineNames() {
  MachineNames names;  // "----" for a name the host cannot give
  if (std::u16string user = proc::UserName(); !user.empty()) names.user = std::move(user);
  if (std::u16string host = proc::ComputerName(); !host.empty()) names.computer = std::move(host);
  return names;
}

void OperationLog::InitLogEnvironment(int32_t menuId) {
  InitLogEnvironment(menuId, HostMachineNames());
}

void OperationLog::InitLogEnvironment(int32_t menuId, const MachineNames& names) {
  LogEnvironment env;  // LogEnabled 1, LogLevel 1, mask of nine zeros
  env.menuText = text::IntToText(menuId);
  const text::DateTime today = proc::TheClock().Now();
  env.logDate = LogDate(today);
  env.dateSlash = text::FormatYmdSlash(today);
  env.userName = names.user.empty() ? u"----" : names.user;
  env.computerName = names.computer.empty() ? u"----" : names.computer;

  text::StringList lines;
  if (fs::FileExists(kLogEnvironmentFile) &&
      fs::LoadStringList(kLogEnvironmentFile, lines) >= 0) {
    for (const std::u16string& line : lines.Lines()) {
      const std::vector<std::u16string> fields = text::SplitCommaText(line);
      if (fields.size() == 2) {
        env.LogEnabled = (fields[0] == u"0" && fields[1] == u"9") ? 0 : 1;
      } else if (fields.size() == 4 && text::ToIntC(fields[0]) == menuId) {
        env.LogLevel = text::ToIntC(fields[3]);
        env.LogFieldMask = fields[2];
        break;
      }
    }
  }
  env_ = std::move(env);
}

bool OperationLog::Passes(int32_t severity) const {
  switch (env_.LogLevel) {
    case 0: return false;
    case 1: return severity >= 6;
    case 2: return severity >= 1;
    default: return true;
  }
}

std::u16string OperationLog::LogFilePath() const {
  return std::u16string(kLogFolder) + u"\\" + env_.logDate + u".log";
}

std::u16string OperationLog::FormatLine(const LogRecord& record,
                                        std::u16string_view time) const {
  // A mask shorter than its seven positions leaves the missing ones off.
  auto on = [this](size_t position) {
    return position <= env_.LogFieldMask.size() && env_.LogFieldMask[position - 1] == u'1';
  };
  const std::u16string_view fields[8] = {
      time,           env_.menuText,  record.event,      record.code,
      record.message, record.detail,  env_.computerName, env_.userName};
  const size_t maskOf[8] = {1, 2, 3, 4, 5, 5, 6, 7};

  std::u16string line;
  for (size_t i = 0; i < 8; ++i) {
    if (i > 0) line += u',';
    if (on(maskOf[i])) line += LogField(fields[i]);
  }
  line += u"\r\n";
  return line;
}

void OperationLog::WriteLog(const LogRecord& record) const {
  if (env_.LogEnabled == 0 || !Passes(record.severity)) return;
  const std::u16string line = FormatLine(record, LogTime(proc::TheClock().Now()));
  // One append of the whole line, so terminals sharing the file never mix
  // their lines; a failure loses the record, as it must not stop the program.
  (void)fs::AppendFile(LogFilePath(), text::ToCp932(line));
}

}  // namespace runtime
