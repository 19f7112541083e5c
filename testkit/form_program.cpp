/*
 * Sets up process-wide state so that a program's forms can run inside the test: a fake clock,
 * command-line arguments, a harmless opener and an observer of opened targets. The constructor
 * lays out the folders and the log settings on the temporary drive before it builds the
 * application. Tests then drive the application through view and read results back from the log
 * file, the application's messages and opened. The destructor takes the application down first,
 * then clears the observer, opener and clock.
 */
#include "testkit/form_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"

namespace testkit {

FormProgram::FormProgram(const char* program, const char* menu, text::DateTime today)
    : clock(std::make_shared<proc::FakeClock>(today)), arguments_{program, menu} {
  proc::SetClock(clock);
  for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                     u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"}) {
    std::filesystem::create_directories(drive.Host(folder));
  }
  WriteLines(u"D:\\BXGYO\\BXI\\logenv41.txt", {u"1,1", text::FromUtf8(std::string(menu) + ",0,111111111,3")});
  char day[16];
  // Zero padding gives a fixed eight-digit name: 5 March 2024 becomes 20240305.log. Records reads
  // this one file, so records under another day's name are not seen.
  std::snprintf(day, sizeof day, "%04d%02d%02d", today.year, today.month, today.day);
  logFile_ = u"D:\\BXGYO\\BXLGS41\\" + text::FromUtf8(day) + u".log";
  // Nothing here may start a browser or reach a network.
  if (const char* opener = std::getenv("BX41_OPENER")) {
    // Remembers that the variable was set, even if to an empty text, so the destructor can tell
    // restoring it from unsetting it. The value is copied because setenv below may invalidate the
    // pointer.
    hadOpener_ = true;
    oldOpener_ = opener;
  }
  setenv("BX41_OPENER", "true", 1);
  shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) { opened.emplace_back(target); });
  // argv_ points into arguments_, so both are members and the object cannot be copied.
  argv_[0] = arguments_[0].c_str();
  argv_[1] = arguments_[1].c_str();
  proc::SetArguments(2, argv_);
  NewApp();
}

FormProgram::~FormProgram() {
  app.reset();
  shell::SetOpenObserver({});
  if (hadOpener_) setenv("BX41_OPENER", oldOpener_.c_str(), 1);
  else unsetenv("BX41_OPENER");
  proc::SetClock(nullptr);
}

// The old application is destroyed before the new one is built, so the two never overlap. The
// application owns the backend and view only borrows it: a view pointer kept from before this call
// is dangling.
void FormProgram::NewApp() {
  app.reset();
  auto backend = std::make_unique<ui::HeadlessBackend>();
  view = backend.get();
  app = std::make_unique<ui::Application>(std::move(backend));
}

std::string FormProgram::Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += text::ToCp932(line) + "\r\n";
  return bytes;
}

void FormProgram::WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const {
  drive.WriteBytes(path, Lines(lines));
}

std::vector<LoggedRecord> FormProgram::Records() const {
  text::StringList lines;
  lines.LoadFromBytes(drive.ReadBytes(logFile_));
  std::vector<LoggedRecord> records;
  for (const std::u16string& line : lines.Lines()) {
    // time,menu,event,code,message,detail,computer,user
    std::vector<std::u16string> f;
    size_t start = 0;
    for (size_t comma; (comma = line.find(u',', start)) != std::u16string::npos; start = comma + 1)
      f.push_back(line.substr(start, comma - start));
    f.push_back(line.substr(start));
    // With the time as field 0, fields 2 to 5 are event, code, message and detail. Shorter lines
    // are skipped. The split knows no quoting, so a comma inside the message would shift the
    // detail.
    if (f.size() >= 6) records.push_back({f[2], f[3], f[4], f[5]});
  }
  return records;
}

// Reads and splits the log file anew on each call, so it also sees records written since the last
// one.
bool FormProgram::HasRecord(std::u16string_view event) const {
  for (const LoggedRecord& r : Records())
    if (r.event == event) return true;
  return false;
}

std::vector<std::u16string> FormProgram::MessageTexts() const {
  std::vector<std::u16string> texts;
  for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
  return texts;
}

bool FormProgram::Shown(std::u16string_view text) const {
  for (const ui::MessageRecord& m : app->Messages())
    if (m.text == text) return true;
  return false;
}

}  // namespace testkit
