/*
 * Shows the window that takes a menu program's place, and lets it act in two cases: as the
 * statistics program started with its converter arguments it offers a count button, and as a
 * launcher it offers a grid of menu buttons. Those buttons lead to StartMenu, which blocks until
 * the started program ends while a wait pump keeps the window's messages moving. RecordStart is
 * independent of the form and logs a start to the transcript.
 */
#include "tools/standin/standin_form.h"

#include <cstdio>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/proc/spawn.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/transcript.h"
#include "runtime/frame/launch.h"
#include "runtime/services/program_profile.h"
#include "tools/standin/collection_statistics.h"
#include "platform/text/search.h"

namespace standin {
namespace {

// Lets the launch code minimize and restore a form through the LaunchWindow interface. It holds
// only a reference, so the form must outlive it.
class WindowOf : public runtime::LaunchWindow {
 public:
  explicit WindowOf(ui::Form& f) : form_(f) {}
  void MinimizeForWait() override { form_.Minimize(); }
  void RestoreAfterWait() override { form_.Restore(); }

 private:
  ui::Form& form_;
};

}  // namespace

std::u16string ProgramName(const char* argv0) {
  std::string_view s = argv0 ? argv0 : "";
  size_t slash = s.find_last_of('/');
  if (slash != std::string_view::npos) s.remove_prefix(slash + 1);
  return text::FromUtf8(s);
}

bool IsLauncher(std::u16string_view program) {
  return program == u"bx41kantan" || program == u"bx41kensakumenu" || program == u"bx41category";
}

// The program parameter is moved into program_ first, so the body must read program_ and not the
// parameter.
TMainForm::TMainForm(ui::Application& app, std::u16string program, std::u16string commandLine)
    : ui::Form(app, u"TMainForm"), program_(std::move(program)) {
  SetCaption(u"BibriumV4.1  " + program_ + u"（代替プログラム）");
  SetBounds(160, 100, 640, 480);
  Lprogram.SetCaption(u"このウィンドウは " + program_ + u" の代わりに表示されています。");
  Lprogram.SetBounds(16, 16, 600, 20);
  Largs.SetCaption(u"コマンドライン：" + commandLine);
  Largs.SetBounds(16, 44, 600, 20);
  // Both texts must match exactly; otherwise Bztoukei stays null. The button can share its place
  // with the first menu button, since this program is not a launcher.
  if (program_ == u"bx41ztksyuukei" && commandLine == u"56 cvt") {
    Bztoukei = std::make_unique<ui::Button>(this, u"Bztoukei");
    Bztoukei->SetCaption(u"蔵書統計集計（代替）");
    Bztoukei->SetBounds(16, 80, 290, 28);
    // A complete count: the record state files of the catalogue, then the
    // marker; a count that could not write them leaves no marker.
    Bztoukei->OnClick = [this] {
      const int rc = WriteRecordStateFiles();
      if (rc < 0) {
        App().ShowMessage(u"蔵書統計を集計できませんでした。（" + text::IntToText(rc) + u"）");
        return;
      }
      (void)WriteStatisticsMarker();
    };
  }
  if (!IsLauncher(program_)) return;
  int i = 0;
  for (const runtime::MenuProgram& m : runtime::MenuPrograms()) {
    if (!m.inSystem) continue;
    const runtime::ProgramProfile* p = runtime::FindProfile(m.program);
    std::u16string title = p && !p->menuTitle.empty() ? std::u16string(p->menuTitle) : std::u16string(m.program);
    auto b = std::make_unique<ui::Button>(this, u"B" + text::IntToText(m.menuId));
    b->SetCaption(text::IntToText(m.menuId) + u" " + title);
    // Two columns filled row by row: i = 3 lands at x = 316, y = 114. Skipped programs do not
    // advance i, so they leave no gaps.
    b->SetBounds(16 + (i % 2) * 300, 80 + (i / 2) * 34, 290, 28);
    int32_t id = m.menuId;
    b->OnClick = [this, id] { StartMenu(id); };
    menuButtons.push_back(std::move(b));
    ++i;
  }
}

void TMainForm::StartMenu(int32_t menuId) {
  std::u16string program = std::u16string(runtime::ProgramOfMenu(menuId)) + u".exe";
  std::u16string line = text::IntToText(menuId);
  // The pump below dispatches messages during the launch, so this method can be entered again
  // before it returns; the flag turns such a call away.
  if (waiting_) return;
  waiting_ = true;
  for (auto& b : menuButtons) b->SetEnabled(false);
  proc::SetWaitPump([this] { App().ProcessMessages(); });
  WindowOf window(*this);
  // Returns only after the wait, which is why the window adapter can live on the stack.
  runtime::LaunchProgram({.program = program, .commandLine = line, .mode = proc::LaunchMode::Wait,
                          .window = &window});
  // The pump captures this form, so it is removed as soon as the wait is over.
  proc::SetWaitPump(nullptr);
  for (auto& b : menuButtons) b->SetEnabled(true);
  waiting_ = false;
}

void RecordStart(const std::string& transcript, std::u16string_view program, std::u16string_view args) {
  if (transcript.empty()) return;
  // Append mode keeps the lines of earlier starts. A file that cannot be opened is passed over,
  // and the program starts without a record.
  std::FILE* f = std::fopen(transcript.c_str(), "a");
  if (!f) return;
  std::string line = R"({"event":"standin","program":)" + ui::JsonString(program) + R"(,"args":)" +
                     ui::JsonString(args) + "}\n";
  std::fputs(line.c_str(), f);
  std::fclose(f);
}

}  // namespace standin
