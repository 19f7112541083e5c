/*
 * Sets up what the settings tests run on: a temporary drive with the suite's folders, program
 * services with fixed log settings, and a fake clock installed from constructor to destructor. The
 * helpers write and compare files as raw CP932 bytes, plant lock files, and read the log back as
 * records.
 */
#include "settings/files/tests/settings_fixture.h"

#include <filesystem>

#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/services/lock_file.h"
#include "runtime/services/service_profiles.h"
#include "testkit/bytes.h"

namespace settings::testing {

SettingsFiles::SettingsFiles()
    : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})),
      program(runtime::ServiceProfileOf(u"bx41school")) {
  proc::SetClock(clock);
  for (std::u16string_view folder :
       {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"}) {
    std::filesystem::create_directories(drive.Host(folder));
  }
  runtime::LogEnvironment env;
  env.LogLevel = 3;
  env.LogFieldMask = u"111111111";
  env.menuText = u"14";
  // Logged() opens 20260406.log, so this date and that file name must be changed together; it is
  // also the fake clock's day.
  env.logDate = u"20260406";
  program.log.SetEnvironment(env);
  program.values.LockWaitSeconds = 2;
  program.values.TerminalNumber = 1;
}

// Takes the fake clock out again so that it does not carry over into later tests.
SettingsFiles::~SettingsFiles() { proc::SetClock(nullptr); }

std::string SettingsFiles::Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += text::ToCp932(line) + "\r\n";
  return bytes;
}

void SettingsFiles::WriteLines(std::u16string_view path,
                               const std::vector<std::u16string>& lines) const {
  drive.WriteBytes(path, Lines(lines));
}

void SettingsFiles::ExpectFile(std::u16string_view path,
                               const std::vector<std::u16string>& lines) const {
  EXPECT_TRUE(drive.Exists(path));
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(path)), testkit::Hex(Lines(lines)));
}

void SettingsFiles::HoldLock(std::u16string_view name) const {
  // The lock path comes without a drive, so D: is put in front. Owner 7 differs from the fixture's
  // TerminalNumber 1, which makes the lock someone else's.
  WriteLines(u"D:" + runtime::LockFilePath(name), {u"7"});
}

bool SettingsFiles::LockFileExists(std::u16string_view name) const {
  return drive.Exists(u"D:" + runtime::LockFilePath(name));
}

std::vector<LoggedRecord> SettingsFiles::Logged() const {
  text::StringList lines;
  lines.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
  std::vector<LoggedRecord> records;
  for (const std::u16string& line : lines.Lines()) {
    // time,menu,event,code,message,detail,computer,user
    std::vector<std::u16string> f;
    size_t start = 0;
    // Empty fields are kept, and the rest after the last comma is added below the loop: "a,,b"
    // gives three fields.
    for (size_t comma; (comma = line.find(u',', start)) != std::u16string::npos;
         start = comma + 1) {
      f.push_back(line.substr(start, comma - start));
    }
    f.push_back(line.substr(start));
    // Lines with fewer than six fields are skipped. The time and menu are left out, and a comma
    // inside the detail would cut it short.
    if (f.size() >= 6) records.push_back({f[2], f[3], f[4], f[5]});
  }
  return records;
}

}  // namespace settings::testing
