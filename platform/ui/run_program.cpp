#include "platform/ui/run_program.h"

#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "platform/proc/close_request.h"
#include "platform/proc/spawn.h"
#include "platform/shell/open.h"
#include "platform/text/unicode.h"
#include "platform/ui/script.h"
#include "platform/ui/transcript.h"

namespace ui {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

const char16_t* ModeWord(proc::LaunchMode mode) {
  switch (mode) {
    case proc::LaunchMode::Wait: return u"wait";
    case proc::LaunchMode::NoWait: return u"nowait";
    case proc::LaunchMode::Overlay: return u"overlay";
  }
  return u"wait";
}

// Records spawns in the transcript while the program runs; a waited child
// hands the window back when it ends, so activation is due.
class SpawnRecording {
 public:
  explicit SpawnRecording(Application& app) {
    proc::SetSpawnObserver([&app](proc::LaunchMode mode, std::u16string_view program, std::u16string_view args) {
      if (Transcript* t = app.GetTranscript()) t->RecordSpawn(ModeWord(mode), program, args);
      if (mode == proc::LaunchMode::Wait) app.ActivationDue();
    });
    shell::SetOpenObserver([&app](std::u16string_view target, std::u16string_view verb) {
      if (Transcript* t = app.GetTranscript()) t->RecordOpen(target, verb);
    });
  }
  ~SpawnRecording() {
    proc::SetSpawnObserver(nullptr);
    shell::SetOpenObserver(nullptr);
  }
  SpawnRecording(const SpawnRecording&) = delete;
  SpawnRecording& operator=(const SpawnRecording&) = delete;
};

}  // namespace

ViewChoice ViewFromEnvironment() {
  ViewChoice c;
  c.headless = Env("BX41_UI") == "headless";
  c.script = Env("BX41_UI_SCRIPT");
  c.transcript = Env("BX41_UI_TRANSCRIPT");
  return c;
}

std::string TakeScriptFromEnvironment(std::u16string_view program) {
  const std::string own = "BX41_UI_SCRIPT_" + text::ToUtf8(program);
  std::string script = program.empty() ? std::string() : Env(own.c_str());
  if (script.empty()) script = Env("BX41_UI_SCRIPT");
  // Left out of what children get, never unset here: the window library's
  // threads may be reading the environment already.
  if (!program.empty()) proc::SetChildVariable(own, std::nullopt);
  proc::SetChildVariable("BX41_UI_SCRIPT", std::nullopt);
  return script;
}

int RunApplication(Application& app, const ViewChoice& choice, const FormsFactory& factory) {
  if (!choice.transcript.empty()) {
    auto t = std::make_unique<Transcript>(choice.transcript);
    if (t->Ok()) app.SetTranscript(std::move(t));
    else std::fprintf(stderr, "BX41_UI_TRANSCRIPT: cannot open %s\n", choice.transcript.c_str());
  }
  if (!choice.script.empty()) {
    std::vector<std::u16string> lines;
    if (!ScriptRunner::ReadLines(choice.script, lines)) {
      // Without its actions the run would wait for ever or act unasked:
      // nothing is shown, and the caller learns which file was tried.
      std::error_code ec;
      std::string tried = std::filesystem::absolute(choice.script, ec).string();
      if (ec) tried = choice.script;
      std::fprintf(stderr, "BX41_UI_SCRIPT: cannot read %s\n", tried.c_str());
      if (Transcript* t = app.GetTranscript()) {
        t->RecordError(u"cannot read the script " + text::FromUtf8(tried));
        t->RecordExit(kUnreadableScriptExit);
      }
      return kUnreadableScriptExit;
    }
    app.SetScript(std::make_unique<ScriptRunner>(app, std::move(lines)));
  }
  SpawnRecording spawns(app);
  // The main form first, then the dialogs; a start-up that ends the
  // program stops there.
  factory(app);
  app.Run();
  int code = app.ExitCode();
  if (Transcript* t = app.GetTranscript()) t->RecordExit(code);
  return code;
}

int RunProgram(int argc, char** argv, const ProgramInfo& info, const FormsFactory& factory,
               std::unique_ptr<Backend> backend) {
  (void)argc, (void)argv;
  // A log-out or shutdown closes the program as its close box does.
  proc::WatchCloseRequests();
  Application app(std::move(backend));
  app.SetTitle(info.title);
  app.SetMainFormOnTaskbar(true);
  ViewChoice choice = ViewFromEnvironment();
  choice.script = TakeScriptFromEnvironment(info.title);
  // A headless program records what it opens and opens nothing, unless an
  // opener is named for it.
  if (choice.headless && proc::ChildVariable("BX41_OPENER").value_or("").empty()) {
    proc::SetChildVariable("BX41_OPENER", "true");
  }
  return RunApplication(app, choice, factory);
}

}  // namespace ui
