#include "settings/system/tests/form_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"

namespace settings::system::testing {

SystemForm::SystemForm()
    : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
  proc::SetClock(clock);
  for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                     u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"}) {
    std::filesystem::create_directories(drive.Host(folder));
  }
  WriteLines(u"D:\\BXGYO\\BXI\\logenv41.txt", {u"1,1", u"15,0,111111111,3"});
  WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,3", u"2,0"});
  WriteLines(kSchoolFile, {u"1,7", u"2,テスト小学校"});
  // The build check finds no newer build; nothing here may reach a network.
  const char* opener = std::getenv("BX41_OPENER");
  oldOpener_ = opener ? opener : "";
  setenv("BX41_OPENER", "true", 1);
  shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) {
    opened.emplace_back(target);
  });
  static const char* const kArgs[] = {"bx41system", "15"};
  proc::SetArguments(2, kArgs);
  NewApp();
}

void SystemForm::NewApp() {
  app.reset();
  auto backend = std::make_unique<ui::HeadlessBackend>();
  view = backend.get();
  app = std::make_unique<ui::Application>(std::move(backend));
}

SystemForm::~SystemForm() {
  app.reset();
  shell::SetOpenObserver({});
  if (oldOpener_.empty()) unsetenv("BX41_OPENER");
  else setenv("BX41_OPENER", oldOpener_.c_str(), 1);
  proc::SetClock(nullptr);
}

std::string SystemForm::Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += text::ToCp932(line) + "\r\n";
  return bytes;
}

void SystemForm::WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const {
  drive.WriteBytes(path, Lines(lines));
}

TMainForm* SystemForm::Start() {
  CreateForms(*app);
  if (app->Terminated()) return nullptr;
  auto* form = static_cast<TMainForm*>(app->MainForm());
  form->Show();
  return form;
}

std::vector<Logged> SystemForm::Records() const {
  text::StringList lines;
  lines.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
  std::vector<Logged> records;
  for (const std::u16string& line : lines.Lines()) {
    // time,menu,event,code,message,detail,computer,user
    std::vector<std::u16string> f;
    size_t start = 0;
    for (size_t comma; (comma = line.find(u',', start)) != std::u16string::npos; start = comma + 1)
      f.push_back(line.substr(start, comma - start));
    f.push_back(line.substr(start));
    if (f.size() >= 6) records.push_back({f[2], f[3], f[4], f[5]});
  }
  return records;
}

bool SystemForm::HasRecord(std::u16string_view event) const {
  for (const Logged& r : Records())
    if (r.event == event) return true;
  return false;
}

std::vector<std::u16string> SystemForm::MessageTexts() const {
  std::vector<std::u16string> texts;
  for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
  return texts;
}

bool SystemForm::Shown(std::u16string_view text) const {
  for (const ui::MessageRecord& m : app->Messages())
    if (m.text == text) return true;
  return false;
}

}  // namespace settings::system::testing
