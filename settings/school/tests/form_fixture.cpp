#include "settings/school/tests/form_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"

namespace settings::school::testing {

SchoolForm::SchoolForm()
    : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
  proc::SetClock(clock);
  for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                     u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"}) {
    std::filesystem::create_directories(drive.Host(folder));
  }
  WriteLines(u"D:\\BXGYO\\BXI\\logenv41.txt", {u"1,1", u"14,0,111111111,3"});
  // The build check finds no newer build; nothing here may reach a network.
  const char* opener = std::getenv("BX41_OPENER");
  oldOpener_ = opener ? opener : "";
  setenv("BX41_OPENER", "true", 1);
  shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view) { opened.emplace_back(target); });
  static const char* const kArgs[] = {"bx41school", "14"};
  proc::SetArguments(2, kArgs);
  auto backend = std::make_unique<ui::HeadlessBackend>();
  view = backend.get();
  app = std::make_unique<ui::Application>(std::move(backend));
}

SchoolForm::~SchoolForm() {
  app.reset();
  shell::SetOpenObserver({});
  if (oldOpener_.empty()) unsetenv("BX41_OPENER");
  else setenv("BX41_OPENER", oldOpener_.c_str(), 1);
  proc::SetClock(nullptr);
}

std::string SchoolForm::Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += text::ToCp932(line) + "\r\n";
  return bytes;
}

void SchoolForm::WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) const {
  drive.WriteBytes(path, Lines(lines));
}

TMainForm* SchoolForm::Start() {
  CreateForms(*app);
  if (app->Terminated()) return nullptr;
  auto* form = static_cast<TMainForm*>(app->MainForm());
  form->Show();
  return form;
}

std::vector<Logged> SchoolForm::Records() const {
  text::StringList lines;
  lines.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20260406.log"));
  std::vector<Logged> records;
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f;
    size_t start = 0;
    for (size_t comma; (comma = line.find(u',', start)) != std::u16string::npos; start = comma + 1)
      f.push_back(line.substr(start, comma - start));
    f.push_back(line.substr(start));
    if (f.size() >= 6) records.push_back({f[2], f[3], f[4], f[5]});
  }
  return records;
}

bool SchoolForm::HasRecord(std::u16string_view event) const {
  for (const Logged& r : Records())
    if (r.event == event) return true;
  return false;
}

bool SchoolForm::Shown(std::u16string_view text) const {
  for (const ui::MessageRecord& m : app->Messages())
    if (m.text == text) return true;
  return false;
}

}  // namespace settings::school::testing
